// BSIM3 devices against ngspice on the model cards of tests/models/data/bsim3_cards.lib: output
// and transfer characteristics (the reference currents are ngspice's, stored in
// tests/models/data/bsim3_ngspice.txt, which tests/corpus/bsim3_characteristics.py writes), the
// conductances as the slopes of the current, and the parameter checks with their messages.
#include "models/bsim3_eval.h"
#include "models/bsim3_messages.h"
#include "tests/models/bsim_ngspice_reference.h"

namespace {

// Each size is W then L in metres, so b3n is 10 um wide and 0.5 um long. The keys have to match
// card names in the library and the first word of the reference lines, because both are looked up
// with at(), which throws on an unknown name.
const std::map<std::string, BsimSize> kBsim3Sizes = {{"b3n", {10e-6, 0.5e-6}}, {"b3p", {20e-6, 0.6e-6}}};

using Bsim3Test = BsimDeviceTest;

// The comparison also requires more than 800 compared points over both devices together, so an
// absent or cut-off reference file fails the test instead of passing with nothing checked.
TEST_F(Bsim3Test, CharacteristicsFollowNgspice) {
  const auto devices = MakeBsimDevices(kBsim3Level, "bsim3_cards.lib", kBsim3Sizes);
  // The drain takes the channel current and the substrate current.
  ExpectCurrentsFollowNgspice("bsim3_ngspice.txt", devices, [](const BsimDevice& device, double vg, double vd, double vb) {
    // The reference voltages are already in the channel's sense, so the p-channel device takes
    // them without a change of sign.
    const auto r = bsim3::Evaluate<double>(*device.record.bsim3, vg, vd, vb, false);
    return r.ids + r.isub;
  });
}

// The conductances the load stamps are the slopes of the drain current in every region, and the
// capacitance coefficients the slopes of the charges.
TEST_F(Bsim3Test, ConductancesAreTheSlopesOfTheCurrent) {
  const auto cards = ReadBsimCards("bsim3_cards.lib");
  for (const auto& [name, g] : kBsim3Sizes) {
    // CAPMOD goes in as a change, which is set after the card's own values and so overrides any
    // CAPMOD there. Each model gets a freshly updated device.
    for (const int capmod : {0, 1, 2, 3}) {
      const auto device = MakeBsimDevice(kBsim3Level, cards.at(name), g.w, g.l, {{"CAPMOD", capmod}});
      ASSERT_EQ(device->status, kOk);
      const Bsim3InstanceData& p = *device->record.bsim3;
      for (const double vg : {0.2, 0.7, 1.5, 3.0}) {
        for (const double vd : {0.05, 0.4, 2.0}) {
          for (const double vb : {0.0, -1.0}) {
            // Each voltage carries a derivative of 1 with respect to itself and 0 to the other
            // two, so this single evaluation returns the currents and charges together with their
            // slopes at the bias point.
            const auto r = bsim3::Evaluate<MosDual>(p, MosDual(vg, 1, 0, 0), MosDual(vd, 0, 1, 0),
                                                    MosDual(vb, 0, 0, 1), true);
            // The reference slopes are central differences: the values 1 uV above and below the
            // bias are subtracted and divided by 2 uV, which cancels the error of first order in
            // h.
            const double h = 1e-6;
            auto at = [&](double dg, double dd, double db) {
              return bsim3::Evaluate<double>(p, vg + dg, vd + dd, vb + db, true);
            };
            const auto gp = at(h, 0, 0), gm = at(-h, 0, 0), dp = at(0, h, 0), dm = at(0, -h, 0);
            // The tolerance follows the size of the current: 1 mA gives a scale of 0.01 S and so
            // an allowance of 1e-6 S. The 1e-12 term keeps the allowance above zero when the
            // device carries almost no current.
            const double scale = std::fabs(r.ids.v) / 0.1 + 1e-12;
            EXPECT_NEAR(r.ids.dg, (gp.ids - gm.ids) / (2 * h), 1e-4 * scale) << name << " " << vg << " " << vd;
            EXPECT_NEAR(r.ids.dd, (dp.ids - dm.ids) / (2 * h), 1e-4 * scale) << name << " " << vg << " " << vd;
            // The 1e-16 F floor outweighs the relative part for coefficients below 1 pF.
            const double cscale = 1e-16 + std::fabs(r.qgate.dg) * 1e-4;
            EXPECT_NEAR(r.qgate.dg, (gp.qgate - gm.qgate) / (2 * h), cscale) << name << " capmod " << capmod;
          }
        }
      }
    }
  }
}

TEST_F(Bsim3Test, ParameterChecksShowTheirMessages) {
  const auto cards = ReadBsimCards("bsim3_cards.lib");
  struct Case {
    std::map<std::string, double> changes;
    double w, l;
    // A message does not imply a failure: NOFF = 5 ends in kErrorReported, while NOFF = 0.05 shows
    // its message and still returns kOk.
    int status;
    // The whole list is compared, so an extra, missing or reordered message fails the case. The
    // order is the one in which the update shows them, not the one in which the changes are
    // written.
    std::vector<int> ids;
  };
  // The first row is the control: the unchanged card must show nothing. The geometry rows work
  // because the offset comes off both sides: WINT = 6 um leaves 10 - 12 = -2 um of width, and LINT
  // = 0.3 um leaves 0.5 - 0.6 = -0.1 um of length.
  const Case cases[] = {
      {{}, 10e-6, 0.5e-6, kOk, {}},
      {{{"WINT", 6e-6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3WeffMessage}},
      {{{"LINT", 0.3e-6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3LeffMessage}},
      {{{"DWC", 5.1e-6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3WeffCvMessage}},
      {{{"DLC", 0.26e-6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3LeffCvMessage}},
      {{{"NGATE", -1e20}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3NgateMessage}},
      {{{"PSCBE2", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3Pscbe2Message}},
      {{{"NLX", -1e-6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3NlxFatal}},
      {{{"TOXM", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3ToxmFatal}},
      {{{"XJ", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3XjFatal}},
      {{{"DVT1", -1}, {"DVT1W", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3Dvt1Fatal, kBsim3Dvt1wFatal}},
      {{{"DSUB", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3DsubFatal}},
      {{{"U0", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3U0Fatal}},
      {{{"DELTA", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3DeltaFatal}},
      {{{"VSAT", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3VsatFatal}},
      {{{"PCLM", 0}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3PclmFatal}},
      {{{"DROUT", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3DroutFatal}},
      {{{"NOFF", 5}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3NoffTooLarge}},
      {{{"NOFF", 0.05}}, 10e-6, 0.5e-6, kOk, {kBsim3NoffTooSmall}},
      {{{"VOFFCV", -0.6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3VoffcvTooSmall}},
      {{{"VOFFCV", 0.6}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3VoffcvTooLarge}},
      {{{"IJTH", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3IjthFatal}},
      {{{"CLC", -1}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3ClcFatal}},
      {{{"MOIN", 4}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3MoinTooSmall}},
      {{{"MOIN", 26}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3MoinTooLarge}},
      {{{"ACDE", 0.3}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3AcdeTooSmall}},
      {{{"ACDE", 1.7}}, 10e-6, 0.5e-6, kErrorReported, {kBsim3AcdeTooLarge}},
      {{{"PARAMCHK", 1}, {"A2", 0.001}}, 10e-6, 0.5e-6, kOk, {kBsim3A2Small}},
      {{{"PARAMCHK", 1}, {"A2", 2}}, 10e-6, 0.5e-6, kOk, {kBsim3A2Large}},
      {{{"PARAMCHK", 1}, {"RDSW", -5}}, 10e-6, 0.5e-6, kOk, {kBsim3RdswWarning}},
      {{{"PARAMCHK", 1}, {"TOX", 0.9e-9}}, 10e-6, 0.5e-6, kOk, {kBsim3ToxWarning}},
      {{{"PARAMCHK", 1}, {"ETA0", -0.1}, {"CDSC", -1}}, 10e-6, 0.5e-6, kOk, {kBsim3CdscWarning, kBsim3Eta0Warning}},
      {{{"PARAMCHK", 1}, {"W0", 1e-8}, {"B1", 1e-8}}, 0.15e-6, 0.08e-6, kOk, {kBsim3LeffWarning, kBsim3LeffCvWarning, kBsim3WeffWarning,
                                                  kBsim3WeffCvWarning, kBsim3W0Warning, kBsim3B1Warning}},
      {{{"CGDO", -1e-10}, {"CGSO", -1e-10}, {"CGBO", -1e-12}}, 10e-6, 0.5e-6, kOk,
       {kBsim3CgdoMessage, kBsim3CgsoMessage, kBsim3CgboMessage}},
  };
  for (const Case& c : cases) {
    std::ostringstream label;
    for (const auto& [name, value] : c.changes) label << name << "=" << value << " ";
    SCOPED_TRACE(label.str());
    // The sink keeps collecting through all the cases, so the count is taken before the device is
    // made, and IdsSince then returns just this case's messages.
    const size_t before = sink_.Messages().size();
    const auto device = MakeBsimDevice(kBsim3Level, cards.at("b3n"), c.w, c.l, c.changes);
    EXPECT_EQ(device->status, c.status);
    EXPECT_EQ(IdsSince(before), c.ids);
  }
}

// K1 given without K2 takes K2 = -0.0186 and lists the warning naming the model; a card without
// VERSION is version 3.2; NCH above 1e20 is read per cubic metre.
TEST_F(Bsim3Test, DefaultsAndModelWarnings) {
  // This card is written in place as n-channel with three parameters; all the others keep the
  // defaults of the parameter table.
  const auto device = MakeBsimDevice(kBsim3Level, {false, {{"K1", 0.6}, {"NSUB", 1e17}, {"NCH", 2e23}}}, 10e-6, 1e-6);
  ASSERT_EQ(device->status, kOk);
  const Bsim3InstanceData& p = *device->record.bsim3;
  EXPECT_DOUBLE_EQ(p.k2, -0.0186);
  // 2e23 per cubic metre times 1e-6 is 2e17 per cubic centimetre.
  EXPECT_DOUBLE_EQ(p.npeak, 2e17);
  // These texts come from the list handed to the device update, not from the message sink. Q is
  // the model name that MakeBsimDevice gives its BSIM3 devices, and the order of the two warnings
  // counts.
  const std::vector<std::string> expected = {"%Wk2 should be specified with k1 in model 'Q'.\n",
                                             "%Wnsub is ignored because k1 or k2 is given in model 'Q'.\n"};
  EXPECT_EQ(device->warnings, expected);
  // The junction of a source without area or perimeter leaks 1e-14 A at saturation.
  EXPECT_DOUBLE_EQ(p.sourceSatCurrent, 1e-14);
}

}  // namespace
