// BSIM1 and BSIM2 devices against ngspice on the model cards of tests/models/data/bsim1_cards.lib
// and bsim2_cards.lib: output and transfer characteristics (ngspice's currents, less its drain
// junction leakage), the conductances and capacitance coefficients as the slopes of the current
// and the charges, the BSIM2 gate drive across its three regions, the size-dependent parameters
// with their clamps, and the checks with their messages.
#include <cstdio>

#include "models/bsim1_eval.h"
#include "models/bsim2_eval.h"
#include "models/bsim3_messages.h"
#include "tests/models/bsim_ngspice_reference.h"

namespace {

// ngspice's kT/q at 27 degrees from its own Boltzmann constant and electron charge: its BSIM1
// subthreshold current and its junctions take it. The program takes kT/q from its constants,
// 2.8e-5 smaller, which moves a subthreshold current by about 3e-4 of itself; the BSIM1
// equations are compared at ngspice's value.
constexpr double kNgspiceThermalVoltage27 = 1.38064852e-23 * 300.15 / 1.6021766208e-19;

// ngspice's drain current holds the reverse-biased drain junction's leakage too: linear, of its
// 1e-15 A saturation current for a junction without area.
double NgspiceDrainLeakage(double vd, double vb) { return 1e-15 / kNgspiceThermalVoltage27 * (vd - vb); }

const std::map<std::string, BsimSize> kBsim1Sizes = {{"b1n", {10e-6, 2e-6}}, {"b1p", {20e-6, 3e-6}}};
const std::map<std::string, BsimSize> kBsim2Sizes = {{"b2n", {10e-6, 2e-6}}, {"b2p", {20e-6, 3e-6}}};

using Bsim1Test = BsimDeviceTest;
using Bsim2Test = BsimDeviceTest;
using Bsim12Test = BsimDeviceTest;

TEST_F(Bsim1Test, CharacteristicsFollowNgspice) {
  const auto devices = MakeBsimDevices(kBsim1Level, "bsim1_cards.lib", kBsim1Sizes);
  ExpectCurrentsFollowNgspice(
      "bsim1_ngspice.txt", devices,
      [](const BsimDevice& device, double vg, double vd, double vb) {
        Bsim1InstanceData p = *device.record.bsim1;
        EXPECT_NEAR(p.vt, 300.15 * 8.617086918058125e-5, 1e-15);
        p.vt = kNgspiceThermalVoltage27;
        return bsim1::EvaluateBsim1<double>(p, vg, vd, vb, false).ids;
      },
      NgspiceDrainLeakage);
}

TEST_F(Bsim2Test, CharacteristicsFollowNgspice) {
  const auto devices = MakeBsimDevices(kBsim2Level, "bsim2_cards.lib", kBsim2Sizes);
  ExpectCurrentsFollowNgspice(
      "bsim2_ngspice.txt", devices,
      [](const BsimDevice& device, double vg, double vd, double vb) {
        const Bsim2InstanceData& p = *device.record.bsim2;
        EXPECT_DOUBLE_EQ(p.vtm, 8.625e-5 * 300.15);
        return bsim2::EvaluateBsim2<double>(p, vg, vd, vb, false).ids;
      },
      NgspiceDrainLeakage);
}

// The conductances are the slopes of the current and the capacitance coefficients the slopes of
// the charges, in every region of both levels and both BSIM1 partitions; the gate sees at most
// the whole oxide capacitance. BSIM1's drain charge of the 0/100 partition is zero in saturation;
// BSIM2's partition is 40/60 there.
TEST_F(Bsim12Test, ConductancesAndChargesAreTheSlopes) {
  struct Case {
    int level;
    std::string file, card;
    BsimSize size;
    double xpart;
  };
  const Case cases[] = {{kBsim1Level, "bsim1_cards.lib", "b1n", {10e-6, 2e-6}, 0.0},
                        {kBsim1Level, "bsim1_cards.lib", "b1p", {20e-6, 3e-6}, 1.0},
                        {kBsim2Level, "bsim2_cards.lib", "b2n", {10e-6, 2e-6}, 0.0},
                        {kBsim2Level, "bsim2_cards.lib", "b2p", {20e-6, 3e-6}, 1.0}};
  for (const Case& c : cases) {
    const auto device = MakeBsimDevice(c.level, ReadBsimCards(c.file).at(c.card), c.size.w, c.size.l, {{"XPART", c.xpart}});
    ASSERT_EQ(device->status, kOk);
    const Bsim12InstanceData& p = *Bsim12Of(device->record);
    auto eval = [&](auto vg, auto vd, auto vb) {
      using T = decltype(vg);
      if (c.level == kBsim1Level) {
        const auto r = bsim1::EvaluateBsim1<T>(*device->record.bsim1, vg, vd, vb, true);
        return std::array<T, 4>{r.ids, r.qgate, r.qbulk, r.qdrn};
      }
      const auto r = bsim2::EvaluateBsim2<T>(*device->record.bsim2, vg, vd, vb, true);
      return std::array<T, 4>{r.ids, r.qgate, r.qbulk, r.qdrn};
    };
    for (const double vg : {-1.0, 0.5, 0.95, 1.3, 3.0, 5.0}) {
      for (const double vd : {0.05, 0.8, 2.5, 6.0}) {
        for (const double vb : {0.0, -2.0, 0.3}) {
          SCOPED_TRACE(testing::Message() << c.card << " xpart " << c.xpart << " vg " << vg << " vd " << vd << " vb " << vb);
          const auto r = eval(MosDual(vg, 1, 0, 0), MosDual(vd, 0, 1, 0), MosDual(vb, 0, 0, 1));
          const double h = 1e-7;
          const auto gp = eval(vg + h, vd, vb), gn = eval(vg - h, vd, vb);
          const auto dp = eval(vg, vd + h, vb), dn = eval(vg, vd - h, vb);
          const auto bp = eval(vg, vd, vb + h), bn = eval(vg, vd, vb - h);
          const double scale = 1e-3 * std::fabs(r[0].v) + 1e-12;
          // A BSIM1 conductance that would come out negative is taken as zero, as published.
          auto slope = [&](double up, double down) {
            const double s = (up - down) / (2 * h);
            return c.level == kBsim1Level ? std::fmax(s, 0.0) : s;
          };
          // BSIM1's body effect turns flat at vbs = 0, where its bulk slopes have a corner.
          const bool bulkSlopes = c.level == kBsim2Level || vb != 0.0;
          EXPECT_NEAR(r[0].dg, slope(gp[0], gn[0]), scale);
          // BSIM2's drain conductance is kept at 1e-20 S or more, as published.
          EXPECT_NEAR(r[0].dd, std::fmax(slope(dp[0], dn[0]), c.level == kBsim2Level ? 1e-20 : 0.0), scale);
          if (bulkSlopes) {
            EXPECT_NEAR(r[0].db, slope(bp[0], bn[0]), scale);
          }
          const double cscale = 1e-3 * p.wlCox;
          for (size_t q = 1; q < 4; ++q) {
            EXPECT_NEAR(r[q].dg, (gp[q] - gn[q]) / (2 * h), cscale) << "charge " << q;
            EXPECT_NEAR(r[q].dd, (dp[q] - dn[q]) / (2 * h), cscale) << "charge " << q;
            if (bulkSlopes) {
              EXPECT_NEAR(r[q].db, (bp[q] - bn[q]) / (2 * h), cscale) << "charge " << q;
            }
          }
          EXPECT_LE(r[1].dg, p.wlCox * (1.0 + 1e-9));
          EXPECT_GE(r[1].dg, -1e-18);
          if (c.level == kBsim1Level && c.xpart >= 1.0 && vd >= 6.0 && vg <= 3.0) {
            EXPECT_EQ(r[3].v, 0.0);
          }
          if (c.level == kBsim2Level && vd >= 6.0 && vg >= 3.0) {
            // Saturation: the drain holds 40 % of the inversion charge, two thirds of Cox W L.
            EXPECT_NEAR(r[3].dg, -0.4 * 2.0 / 3.0 * p.wlCox, 1e-9 * p.wlCox);
          }
        }
      }
    }
  }
}

// The BSIM2 gate drive follows the subthreshold exponential below VGLOW and the gate drive
// itself above VGHIGH; the cubic between them meets both with their values and slopes. Across
// VGHIGH the current and gm are continuous; across VGLOW the current changes from the
// strong-inversion form to the subthreshold exponential, which leaves out the mobility and
// velocity-saturation factors (a step of a few tenths of a per cent, as published).
TEST_F(Bsim2Test, GateDriveJoinsItsRegionsAtVglowAndVghigh) {
  const auto device = MakeBsimDevice(kBsim2Level, ReadBsimCards("bsim2_cards.lib").at("b2n"), 10e-6, 2e-6);
  ASSERT_EQ(device->status, kOk);
  const Bsim2InstanceData& p = *device->record.bsim2;
  for (const double vd : {0.1, 3.0}) {
    // The threshold at this bias: the gate voltage where vgs - vth is the bound.
    const double vth = bsim2::EvaluateBsim2<double>(p, 0.0, vd, 0.0, false).von;
    struct Bound {
      double vgst, tolerance;
    };
    for (const Bound bound : {Bound{p.vglow, 1e-2}, Bound{p.vghigh, 1e-6}}) {
      SCOPED_TRACE(testing::Message() << "vd " << vd << " bound " << bound.vgst);
      const double h = 1e-9;
      const auto below = bsim2::EvaluateBsim2<MosDual>(p, MosDual(vth + bound.vgst - h, 1, 0, 0), MosDual(vd), MosDual(0.0), false);
      const auto above = bsim2::EvaluateBsim2<MosDual>(p, MosDual(vth + bound.vgst + h, 1, 0, 0), MosDual(vd), MosDual(0.0), false);
      EXPECT_NEAR(below.ids.v, above.ids.v, bound.tolerance * above.ids.v);
      EXPECT_NEAR(below.ids.dg, above.ids.dg, std::fmax(bound.tolerance, 1e-4) * above.ids.dg);
    }
  }
  // Without subthreshold conduction (N0 = 0) the gate drive is vgs - vth everywhere, also
  // between 0 and a positive VGLOW.
  const auto strong = MakeBsimDevice(kBsim2Level, ReadBsimCards("bsim2_cards.lib").at("b2n"), 10e-6, 2e-6,
                                     {{"N0", 0.0}, {"LN0", 0.0}, {"VGLOW", 0.1}, {"LVGLOW", 0.0}, {"VGHIGH", 0.3}});
  ASSERT_EQ(strong->status, kOk);
  const Bsim2InstanceData& s = *strong->record.bsim2;
  const double vth = bsim2::EvaluateBsim2<double>(s, 0.0, 3.0, 0.0, false).von;
  EXPECT_LE(bsim2::EvaluateBsim2<double>(s, vth - 0.01, 3.0, 0.0, false).ids, 1e-50);
  const double low = bsim2::EvaluateBsim2<double>(s, vth + 0.05, 3.0, 0.0, false).ids;
  const double high = bsim2::EvaluateBsim2<double>(s, vth + 0.5, 3.0, 0.0, false).ids;
  EXPECT_GT(low, 1e-7);
  EXPECT_LT(low, high);
}

// The published size dependence: P + PL / Leff + PW / Weff with the sizes in micrometres after
// DL and DW, the mobilities as beta terms of Cox Weff / Leff, and each level's clamps.
TEST_F(Bsim12Test, SizeDependentParametersFollowTheEffectiveSize) {
  const BsimCard b1{false, {{"TOX", 0.025}, {"DL", 0.5}, {"DW", 1.0}, {"VFB", -0.7}, {"LVFB", 0.3}, {"WVFB", -0.9},
                            {"PHI", 0.7}, {"K1", 1.0}, {"K2", 0.05}, {"MUZ", 600}, {"MUS", 500}, {"X3MS", -4},
                            {"VDD", 5}, {"U0", 0.05}}};
  const auto device = MakeBsimDevice(kBsim1Level, b1, 10e-6, 2e-6);
  ASSERT_EQ(device->status, kOk);
  const Bsim1InstanceData& p = *device->record.bsim1;
  // Leff 1.5 um, Weff 9 um.
  EXPECT_NEAR(p.vfb, -0.7 + 0.3 / 1.5 - 0.9 / 9.0, 1e-12);
  const double cox = 3.453e-13 / (0.025e-4);
  EXPECT_NEAR(p.cox, cox, 1e-12 * cox);
  EXPECT_NEAR(p.betaZero, 600 * cox * 9.0 / 1.5, 1e-9 * p.betaZero);
  EXPECT_NEAR(p.betaVdd, 500 * cox * 9.0 / 1.5, 1e-9 * p.betaVdd);
  EXPECT_EQ(p.betaVddD, 0.0);  // a negative X3MS term is taken as 0
  EXPECT_NEAR(p.vth0, p.vfb + 0.7 + std::sqrt(0.7) - 0.05 * 0.7, 1e-12);
  EXPECT_NEAR(p.wlCox, cox * 1.5e-6 * 9e-6 * 1e4, 1e-25);
  const auto clamped = MakeBsimDevice(kBsim1Level, {false, {{"TOX", 0.025}, {"PHI", 0.05}, {"K1", -0.2}, {"K2", -0.1}, {"VDD", 5}}},
                                      10e-6, 2e-6);
  ASSERT_EQ(clamped->status, kOk);
  EXPECT_EQ(clamped->record.bsim1->phi, 0.1);
  EXPECT_EQ(clamped->record.bsim1->k1, 1e-50);
  EXPECT_EQ(clamped->record.bsim1->k2, 1e-50);

  // BSIM2: the defaults of a card that gives little (TOX 0.03 um, MU0 400, VDD = VGG = 5), MU0
  // without size terms, MUS0 raised to 1.01 MU0, MUSB lowered until the mobility at VBB stays
  // above MU0, N0 below 0 taken as 0; the bias limits and the thermal voltage of the model.
  const BsimCard b2{false, {{"DL", 0.5}, {"VFB", -0.7}, {"LVFB", 0.3}, {"WVFB", -1.0}, {"MUS0", 300}, {"LMUS0", 0},
                            {"MUSB", 30}, {"VBB", -5}, {"N0", -1}, {"MU20", 1.2}, {"LMU20", 0.3}}};
  const auto two = MakeBsimDevice(kBsim2Level, b2, 10e-6, 2e-6);
  ASSERT_EQ(two->status, kOk);
  const Bsim2InstanceData& q = *two->record.bsim2;
  const double cox2 = 3.453e-13 / (0.03e-4);
  const double scale = cox2 * 10.0 / 1.5;  // Leff 1.5 um, Weff 10 um
  EXPECT_NEAR(q.vfb, -0.7 + 0.3 / 1.5 - 1.0 / 10.0, 1e-12);
  EXPECT_NEAR(q.beta0, 400 * scale, 1e-9 * q.beta0);
  EXPECT_NEAR(q.betas0, 404 * scale, 1e-9 * q.betas0);
  EXPECT_NEAR(q.betasB, (404.0 - 400.0) / 5.0 * scale, 1e-9 * q.betas0);
  EXPECT_NEAR(q.beta20, 1.2 + 0.3 / 1.5, 1e-12);  // the tanh term stays a number
  EXPECT_EQ(q.n0, 0.0);
  EXPECT_DOUBLE_EQ(q.vbb2, -10.0);
  EXPECT_DOUBLE_EQ(q.vdd2, 10.0);
  EXPECT_DOUBLE_EQ(q.vtm, 8.625e-5 * 300.15);
  EXPECT_NEAR(q.wlCox, cox2 * 1.5e-6 * 10e-6 * 1e4, 1e-25);
}

// Every check of the two levels' updates, in the order they are made, with its message and the
// value it names; the update stops at the first.
TEST_F(Bsim12Test, ChecksShowTheirMessages) {
  struct Case {
    int level;
    std::map<std::string, double> values;
    int id;  // 0: no message
    double value;
  };
  const Case cases[] = {
      {kBsim1Level, {{"TOX", 0.02}}, 0, 0.0},
      {kBsim1Level, {{"TOX", 0.02}, {"DW", 12.0}}, kBsim3WeffMessage, 10e-6 - 12e-6},
      {kBsim1Level, {{"TOX", 0.02}, {"DL", 2.5}}, kBsim3LeffMessage, 2e-6 - 2.5e-6},
      {kBsim1Level, {{"TOX", 0.02}, {"DL", 2.5}, {"DW", 12.0}}, kBsim3WeffMessage, 10e-6 - 12e-6},
      // BSIM1's TOX defaults to 0: a card without it would divide by zero.
      {kBsim1Level, {}, kBsim12ToxMessage, 0.0},
      {kBsim2Level, {}, 0, 0.0},
      {kBsim2Level, {{"TOX", -0.01}}, kBsim12ToxMessage, -0.01},
      {kBsim2Level, {{"TOX", -0.01}, {"DL", 2.5}}, kBsim3LeffMessage, 2e-6 - 2.5e-6},
      // PHI 0.3 less its length term 1 / 2 um.
      {kBsim2Level, {{"PHI", 0.3}, {"LPHI", -1.0}}, kBsim12PhiMessage, 0.3 - 0.5},
      {kBsim2Level, {{"VGHIGH", 0.1}, {"VGLOW", 0.1}}, kBsim12VghighMessage, 0.0},
      {kBsim2Level, {{"VGHIGH", 0.1}, {"VGLOW", 0.2}, {"PHI", -1.0}}, kBsim12PhiMessage, -1.0},
      {kBsim2Level, {{"VGHIGH", 0.1}, {"VGLOW", 0.2}, {"LVGLOW", -0.2}}, kBsim12VghighMessage, 0.0},
      {kBsim2Level, {{"VGHIGH", 0.1}, {"VGLOW", 0.3}, {"LVGLOW", -0.6}}, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " case " << (&c - cases));
    const size_t before = sink_.Messages().size();
    const auto device = MakeBsimDevice(c.level, {false, c.values}, 10e-6, 2e-6);
    if (c.id == 0) {
      EXPECT_EQ(device->status, kOk);
      EXPECT_EQ(sink_.Messages().size(), before);
      continue;
    }
    EXPECT_EQ(device->status, kErrorReported);
    ASSERT_EQ(IdsSince(before), std::vector<int>{c.id});
    char value[32];
    std::snprintf(value, sizeof value, "%g", c.value);
    const std::string& text = sink_.Messages().back().text;
    EXPECT_NE(text.find(value), std::string::npos) << text;
  }
}

}  // namespace
