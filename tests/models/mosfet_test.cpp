// The MOSFET channel currents by their equations: levels 1 and 2 in each region at chosen biases,
// and the conductances of levels 1 and 3 against the slopes of their own currents.
#include "models/mosfet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/model_type_params.h"

namespace {


// A MOSFET model's value array with the table's defaults and the given rows, prepared and
// brought to 27 degrees as a run does (channel +1 for NMOS).
std::vector<double> MosModel(const std::map<int, double>& given, double channel = 1.0) {
  // Sized by kCount rather than by the table, since the slots are indexed by mos_slot constants;
  // slots outside the table's rows start at 0.
  std::vector<double> values(mos_slot::kCount, 0.0);
  for (size_t row = 0; row < kMosfetParams.size(); ++row) values[row] = kMosfetParams[row].defaultValue;
  // Applied after the defaults so that a given value wins; the map's key is the row itself,
  // written as a mos_slot constant.
  for (const auto& [row, value] : given) values[static_cast<size_t>(row)] = value;
  ModelPrepOptions options;
  // The preparation comes before the temperature update, which works on the prepared array. EXPECT
  // is used because gtest's ASSERT cannot return from a function that has a result.
  EXPECT_EQ(PrepareMosModel(values, 27.0, channel, options, false), 0);
  UpdateMosModelTemperature(values, 27.0, options);
  return values;
}

// A device of the model, sized W x L, after the temperature update.
MosfetDevice Device(const std::vector<double>& model, double w, double l, int level, double type = 1.0) {
  MosfetDevice d;
  // The device keeps a plain pointer into the caller's vector, so the vector must outlive the
  // device and must not be resized. Passing a temporary model would leave the pointer dangling.
  d.model = model.data();
  d.w = w;
  d.l = l;
  d.wGiven = d.lGiven = 1;
  d.level = level;
  d.typeSign = type;
  DeviceList list;
  // The temperature update walks a device list, so the device is hung into a list of one for the
  // call.
  list.items.head = &d;
  RunContext run;
  EngineState state(run);
  UpdateMos123InstanceTemps(state, list);
  // Unhooks the device before the list is destroyed, as it is a local object that the list does
  // not own.
  list.items.head = nullptr;
  return d;
}

// Any level other than 3 is evaluated with the level 1 equations. A level 2 device must therefore
// go to Mos2DrainCurrent directly, as the level 2 test does.
MosChannel Channel(const MosfetDevice& d, double vgs, double vds, double vbs) {
  return d.level == 3 ? Mos3DrainCurrent(d, vgs, vds, vbs) : Mos1DrainCurrent(d, vgs, vds, vbs);
}

TEST(MosfetLevel1, DrainCurrentInEachRegionFollowsTheSquareLaw) {
  const auto model = MosModel({{mos_slot::kVto, 1.0}, {mos_slot::kKp, 50e-6}, {mos_slot::kGamma, 0.5}, {mos_slot::kPhi, 0.6}, {mos_slot::kLambda, 0.02}});
  const MosfetDevice d = Device(model, 10e-6, 2e-6, 1);
  // KP W / L = 50e-6 * 5 = 2.5e-4 A/V2; LD is not given, so the expected value uses the drawn
  // length.
  const double beta = 50e-6 * 10e-6 / 2e-6;
  EXPECT_NEAR(d.mos.beta, beta, 1e-15);
  EXPECT_NEAR(d.vth0, 1.0, 1e-12);
  struct Case {
    double vgs, vds, vbs;
    int condition;
  };
  // The fourth case, worked through: at vbs = -2 the threshold rises to 1 + 0.5 * (1.612 - 0.775)
  // = 1.419, so vgst = 1.581 is below vds = 4 and the device saturates. With betap = 2.5e-4 * 1.08
  // = 2.7e-4 the current is about 3.37e-4 A.
  for (const Case c : {Case{0.5, 1.0, 0.0, kFetConditionOff}, Case{3.0, 0.5, 0.0, kFetConditionLinear},
                       Case{3.0, 4.0, 0.0, kFetConditionSaturated}, Case{3.0, 4.0, -2.0, kFetConditionSaturated},
                       Case{2.0, 0.3, -1.0, kFetConditionLinear}}) {
    const MosChannel ch = Mos1DrainCurrent(d, c.vgs, c.vds, c.vbs);
    const double sarg = std::sqrt(0.6 - c.vbs);
    const double vth = 1.0 + 0.5 * (sarg - std::sqrt(0.6));
    const double vgst = c.vgs - vth;
    const double betap = beta * (1.0 + 0.02 * c.vds);
    double id = 0.0, gm = 0.0, gds = 0.0;
    // At vgst equal to vds the saturated branch applies; both current formulas give the same value
    // there. With vgst at or below 0 neither branch runs and the expected values stay 0.
    if (vgst > 0.0 && vgst > c.vds) {
      id = betap * c.vds * (vgst - 0.5 * c.vds);
      gm = betap * c.vds;
      // By the product rule: the first term is the slope of the square law, the second comes from
      // the LAMBDA factor inside betap.
      gds = betap * (vgst - c.vds) + 0.02 * beta * c.vds * (vgst - 0.5 * c.vds);
    } else if (vgst > 0.0) {
      id = 0.5 * betap * vgst * vgst;
      gm = betap * vgst;
      gds = 0.5 * 0.02 * beta * vgst * vgst;
    }
    SCOPED_TRACE(testing::Message() << "vgs=" << c.vgs << " vds=" << c.vds << " vbs=" << c.vbs);
    EXPECT_EQ(ch.condition, c.condition);
    EXPECT_NEAR(ch.von, vth, 1e-12);
    // The absolute 1e-20 keeps a tolerance for the off case, where the relative part is 0.
    EXPECT_NEAR(ch.cdrain, id, 1e-12 * std::fabs(id) + 1e-20);
    EXPECT_NEAR(ch.gm, gm, 1e-12 * std::fabs(gm) + 1e-20);
    EXPECT_NEAR(ch.gds, gds, 1e-12 * std::fabs(gds) + 1e-20);
    // The bulk acts through the threshold alone, so gmbs is gm times GAMMA / (2 sarg), the slope
    // of vth against -vbs.
    EXPECT_NEAR(ch.gmbs, gm * 0.5 / (2.0 * sarg), 1e-12 * std::fabs(gm) + 1e-20);
  }
}

// Every conductance is the slope of the current it belongs to.
void ExpectConductancesAreSlopes(const MosfetDevice& d, double vgs, double vds, double vbs) {
  const double h = 1e-6;
  const MosChannel ch = Channel(d, vgs, vds, vbs);
  auto slope = [&](double dg, double dd, double db) {
    return (Channel(d, vgs + dg, vds + dd, vbs + db).cdrain - Channel(d, vgs - dg, vds - dd, vbs - db).cdrain) /
           (2.0 * h);
  };
  // The tolerance follows the size of the current; the added 1e-9 keeps it above zero where the
  // device is off.
  const double scale = std::fabs(ch.cdrain) + 1e-9;
  SCOPED_TRACE(testing::Message() << "level " << d.level << " vmax=" << d.model[mos_slot::kVmax] << " vgs=" << vgs << " vds=" << vds << " vbs=" << vbs);
  EXPECT_NEAR(ch.gm, slope(h, 0, 0), 1e-4 * scale);
  EXPECT_NEAR(ch.gds, slope(0, h, 0), 1e-4 * scale);
  EXPECT_NEAR(ch.gmbs, slope(0, 0, h), 1e-4 * scale);
}

// Without body effect, mobility reduction, velocity saturation and weak inversion, level 2 is the
// square law with the channel shortened by LAMBDA: the current divides by (1 - LAMBDA vds).
TEST(MosfetLevel2, PlainModelIsTheSquareLawOfTheShortenedChannel) {
  const auto model = MosModel({{mos_slot::kLevel, 2.0}, {mos_slot::kVto, 1.0}, {mos_slot::kKp, 50e-6}, {mos_slot::kPhi, 0.6}, {mos_slot::kLambda, 0.02}, {mos_slot::kUexp, 0.0}});
  const MosfetDevice d = Device(model, 10e-6, 2e-6, 2);
  const double beta = 50e-6 * 10e-6 / 2e-6;
  struct Case {
    double vgs, vds;
    int condition;
    double expected;
  };
  // The gate overdrive is 3 - 1 = 2 V in the conducting rows. Linear: 2.5e-4 / 0.99 * 1.75 * 0.5 =
  // 2.21e-4 A. Saturated: 2.5e-4 / 0.92 * 2 = 5.43e-4 A.
  const Case cases[] = {
      {0.5, 2.0, kFetConditionOff, 0.0},
      {3.0, 0.5, kFetConditionLinear, beta / (1.0 - 0.02 * 0.5) * (2.0 - 0.25) * 0.5},
      {3.0, 4.0, kFetConditionSaturated, beta / (1.0 - 0.02 * 4.0) * 2.0 * 2.0 / 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vgs=" << c.vgs << " vds=" << c.vds);
    const MosChannel ch = Mos2DrainCurrent(d, c.vgs, c.vds, 0.0);
    EXPECT_EQ(ch.condition, c.condition);
    // Scaled by beta and not by the expected current, which is 0 in the off row.
    EXPECT_NEAR(ch.cdrain, c.expected, 1e-9 * beta);
    EXPECT_NEAR(ch.von, 1.0, 1e-12);
  }
  // The slopes in saturation: gm = beta vgst / (1 - LAMBDA vds), gds from the shortening.
  const MosChannel sat = Mos2DrainCurrent(d, 3.0, 4.0, 0.0);
  // 0.92 is 1 - 0.02 * 4. Differentiating 2 beta / (1 - LAMBDA vds) by vds squares that divisor
  // and brings out a factor LAMBDA, which gives the gds below.
  EXPECT_NEAR(sat.gm, beta / 0.92 * 2.0, 1e-6 * beta);
  EXPECT_NEAR(sat.gds, beta * 2.0 * 0.02 / (0.92 * 0.92), 1e-6 * beta);
}

TEST(MosfetChannel, ConductancesAreTheSlopesOfTheCurrent) {
  const auto level1 = MosModel({{mos_slot::kVto, 0.8}, {mos_slot::kKp, 80e-6}, {mos_slot::kGamma, 0.4}, {mos_slot::kLambda, 0.05}});
  const MosfetDevice d1 = Device(level1, 4e-6, 1e-6, 1);
  const auto level3 = MosModel({{mos_slot::kLevel, 3.0}, {mos_slot::kVto, 0.7}, {mos_slot::kTox, 20e-9}, {mos_slot::kNsub, 1e16}, {mos_slot::kUo, 500.0},
                                {mos_slot::kTheta, 0.1}, {mos_slot::kVmax, 1.5e5}, {mos_slot::kKappa, 0.3}, {mos_slot::kEta, 0.05}, {mos_slot::kXj, 0.2e-6},
                                {mos_slot::kLd, 0.05e-6}, {mos_slot::kDelta, 0.5}, {mos_slot::kNfs, 1e11}});
  const MosfetDevice d3 = Device(level3, 4e-6, 1e-6, 3);
  // Leaves out THETA, VMAX, ETA, DELTA and NFS, so level 3 is also checked with those at their
  // table defaults; the next model instead keeps them and sets KAPPA to 0.
  const auto level3_plain = MosModel({{mos_slot::kLevel, 3.0}, {mos_slot::kVto, 0.7}, {mos_slot::kTox, 20e-9}, {mos_slot::kNsub, 1e16}, {mos_slot::kKappa, 0.3}});
  const MosfetDevice d3p = Device(level3_plain, 4e-6, 1e-6, 3);
  const auto level3_unmodulated = MosModel({{mos_slot::kLevel, 3.0}, {mos_slot::kVto, 0.7}, {mos_slot::kTox, 20e-9}, {mos_slot::kNsub, 1e16}, {mos_slot::kUo, 500.0},
                                            {mos_slot::kTheta, 0.1}, {mos_slot::kVmax, 1.5e5}, {mos_slot::kKappa, 0.0}, {mos_slot::kEta, 0.05},
                                            {mos_slot::kXj, 0.2e-6}, {mos_slot::kLd, 0.05e-6}, {mos_slot::kDelta, 0.5}, {mos_slot::kNfs, 1e11}});
  const MosfetDevice d3u = Device(level3_unmodulated, 4e-6, 1e-6, 3);
  for (const MosfetDevice* d : {&d1, &d3, &d3p, &d3u}) {
    // The points mix low and high drain voltages with and without back bias; the last gate
    // voltage, 0.6 V, lies below the VTO of all four models.
    for (const auto& [vgs, vds, vbs] : {std::array<double, 3>{2.0, 0.4, 0.0}, {2.0, 3.0, -1.0}, {3.5, 1.0, -0.5},
                                        {1.5, 4.0, 0.0}, {0.6, 2.0, 0.0}}) {
      ExpectConductancesAreSlopes(*d, vgs, vds, vbs);
    }
  }
}

TEST(MosfetTemperature, PolarityBelongsToTheDevice) {
  // One model object, an N and a P device: each has its own threshold sign.
  const auto model = MosModel({{mos_slot::kVto, 0.7}, {mos_slot::kGamma, 0.3}});
  const MosfetDevice n = Device(model, 10e-6, 1e-6, 1, 1.0);
  const MosfetDevice p = Device(model, 10e-6, 1e-6, 1, -1.0);
  // VTO = 0.7 is an enhancement N device and a depletion P device: in the P device's own
  // (sign-reversed) voltages it conducts from -0.7 V on.
  EXPECT_NEAR(Mos1DrainCurrent(n, 1.7, 5.0, 0.0).von, 0.7, 1e-12);
  EXPECT_NEAR(Mos1DrainCurrent(p, 0.3, 5.0, 0.0).von, -0.7, 1e-12);
  // Both devices have 1 V above their threshold, 1.7 - 0.7 and 0.3 + 0.7, and the same size and
  // drain voltage, so the currents must match.
  EXPECT_NEAR(Mos1DrainCurrent(n, 1.7, 5.0, 0.0).cdrain, Mos1DrainCurrent(p, 0.3, 5.0, 0.0).cdrain, 1e-18);
}

TEST(MosfetTemperature, DepletionThresholdIsFcTimesThePotentialAtTheDeviceTemperature) {
  // The slot after kTMeasured carries the 80 degrees, which take the place of the 27 that MosModel
  // passes.
  const auto model = MosModel({{mos_slot::kVto, 0.7}, {mos_slot::kPb, 0.8}, {mos_slot::kFc, 0.5}, {mos_slot::kCj, 1e-4}, {mos_slot::kTMeasured + 1, 80.0}});
  const MosfetDevice d = Device(model, 10e-6, 1e-6, 1);
  // Without this check the next one could also pass with PB still at 0.8, and would then show
  // nothing about temperature.
  EXPECT_NE(model[mos_slot::kPb], 0.8);  // moved to 80 degrees
  EXPECT_NEAR(d.mos.tDepCap, 0.5 * model[mos_slot::kPb], 1e-15);
}

TEST(MosfetModel, RefusesTox) {
  // Built by hand because MosModel expects the preparation to succeed, while here it has to
  // refuse.
  std::vector<double> values(mos_slot::kCount, 0.0);
  for (size_t row = 0; row < kMosfetParams.size(); ++row) values[row] = kMosfetParams[row].defaultValue;
  values[mos_slot::kTox] = -1.0;
  EXPECT_EQ(PrepareMosModel(values, 27.0, 1.0, {}, false), kMosToxMessage);
  // A valid TOX again, so that the second call gets as far as NSUB. The 1e9 there lies below
  // silicon's intrinsic carrier density of about 1e10 per cm3.
  values[mos_slot::kTox] = 1e-7;
  values[mos_slot::kNsub] = 1e9;
  EXPECT_EQ(PrepareMosModel(values, 27.0, 1.0, {}, false), kMosNsubMessage);
}

}  // namespace
