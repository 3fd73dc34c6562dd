// Schematics built by the netlist build from their parts and run on the engine: operating points
// and transients against closed forms and ngspice.
#include <gtest/gtest.h>

#include "models/inductor.h"

#include <cmath>
#include <string>

#include "core/error_codes.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

using NetlistBuildCircuitsTest = SchematicCircuitTest;

// The divider gives 10 * 3K / (1K + 3K) = 7.5 V at node 2.
TEST_F(NetlistBuildCircuitsTest, DividerOperatingPoint) {
  V("V1", 1, 0, "DC 10");
  R("R1", 1, 2, "1K");
  R("R2", 2, 0, "3K");
  ASSERT_EQ(Build(), kOk);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 2);
  EXPECT_EQ(run_.deviceLists[kIndependentSourceList].items.count, 1);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(1), 10.0, 1e-9);
  EXPECT_NEAR(V(2), 7.5, 1e-6);
}

// The time constant is 1K * 1U = 1 ms. The 1 ns rise is negligible beside it, and the 10 ms pulse
// outlasts the 5 ms run, so the source acts as a plain 1 V step.
TEST_F(NetlistBuildCircuitsTest, RcFilterFollowsItsStepResponse) {
  V("V1", 1, 0, "PULSE 0 1 0 1N 1N 10M 20M");
  R("R1", 1, 2, "1K");
  C("C1", 2, 0, "1U");
  ASSERT_EQ(Build(), kOk);
  // Set after Build, because the build loads the options from the settings' texts and would
  // overwrite an earlier value.
  run_.options.RELTOL = 1e-5;
  ASSERT_EQ(Transient("5m", "20u"), kOk);
  const auto v2 = Waveform(2);
  // Stops here on a short waveform: back() needs a point, and the loop below would pass on an
  // empty one without checking anything.
  ASSERT_GT(v2.size(), 20u);
  EXPECT_NEAR(v2.back().first, 5e-3, 1e-12);
  for (const auto& [t, v] : v2) EXPECT_NEAR(v, 1.0 - std::exp(-t / 1e-3), 2e-3) << "t=" << t;
}

TEST_F(NetlistBuildCircuitsTest, BridgeRectifierMatchesNgspice) {
  V("V1", 1, 2, "SIN 0 10 1K");
  D("D1", 1, 3, "DX");
  D("D2", 2, 3, "DX");
  D("D3", 0, 1, "DX");
  D("D4", 0, 2, "DX");
  R("RL", 3, 0, "1K");
  R("RS", 2, 0, "100MEG");  // keeps the source's minus side near ground when the bridge is off
  circuit_.textArea = ".MODEL DX D(IS=1E-14 RS=1 CJO=1P)";
  ASSERT_EQ(Build(), kOk) << (sink_.Messages().empty() ? "" : sink_.Messages()[0].text);
  // Each diode's series resistance adds an internal node.
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 3 + 4);
  run_.options.RELTOL = 1e-5;
  ASSERT_EQ(Transient("2m", "2u"), kOk);
  const auto out = Waveform(3);
  // The same circuit as text, with the same tolerance and step limit; interp puts the printed rows
  // on the even 20 us grid.
  NGSPICE_ROWS(reference,
               "bridge\nV1 1 2 SIN(0 10 1K)\nD1 1 3 DX\nD2 2 3 DX\nD3 0 1 DX\nD4 0 2 DX\nRL 3 0 1K\nRS 2 0 100MEG\n"
               ".model DX D(IS=1E-14 RS=1 CJO=1P)\n.options reltol=1e-5 interp\n.tran 20u 2m 0 2u\n"
               ".print tran v(3)\n.end\n");
  double peak = 0.0;
  for (const auto& [t, v] : reference) {
    EXPECT_NEAR(At(out, t), v, 2e-2) << "t=" << t;
    peak = std::max(peak, v);
  }
  // Also fails when the reference has no rows, in which case the loop compared nothing and the
  // peak is still 0.
  EXPECT_GT(peak, 8.0);  // two diode drops below the 10 V peak
}

TEST_F(NetlistBuildCircuitsTest, BjtAmplifierMatchesNgspice) {
  V("VCC", 5, 0, "DC 12");
  // The operating point uses the DC value 0; the 10 mV sine acts in the transient. CIN keeps the
  // source from shifting the bias set by R1 and R2.
  V("VIN", 1, 0, "DC 0 SIN 0 10M 1K");
  C("CIN", 1, 2, "10U");
  R("R1", 5, 2, "47K");
  R("R2", 2, 0, "10K");
  R("RC", 5, 3, "4.7K");
  R("RE", 4, 0, "1K");
  Q("Q1", 3, 2, 4, "QN");
  circuit_.textArea = ".MODEL QN NPN(IS=1E-14 BF=100 VAF=80 RB=10 RE=0.5 RC=1 CJE=1P CJC=1P)";
  ASSERT_EQ(Build(), kOk) << (sink_.Messages().empty() ? "" : sink_.Messages()[0].text);
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 5 + 3);  // base, emitter and collector inside
  ASSERT_EQ(OperatingPoint(), kOk);
  const auto op = NgspiceOperatingPoint(
      "VCC 5 0 DC 12\nVIN 1 0 DC 0 SIN(0 10M 1K)\nCIN 1 2 10U\nR1 5 2 47K\nR2 2 0 10K\nRC 5 3 4.7K\nRE 4 0 1K\n"
      "Q1 3 2 4 QN\n.model QN NPN(IS=1E-14 BF=100 VAF=80 RB=10 RE=0.5 RC=1 CJE=1P CJC=1P)\n",
      {"v(2)", "v(3)", "v(4)"}, 27.0);
  // Without a reference the test ends here, failed or skipped, and the transient below is not run.
  if (!op) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  EXPECT_NEAR(V(2), op->at("v(2)"), 1e-3);
  // The collector gets a wider tolerance: 1 mV across the 1K emitter resistor is 1 uA, which makes
  // 4.7 mV across the 4.7K one.
  EXPECT_NEAR(V(3), op->at("v(3)"), 5e-3);
  EXPECT_NEAR(V(4), op->at("v(4)"), 1e-3);

  run_.options.RELTOL = 1e-5;
  ASSERT_EQ(Transient("2m", "5u"), kOk);
  const auto out = Waveform(3);
  NGSPICE_ROWS(reference,
               "amp\nVCC 5 0 DC 12\nVIN 1 0 DC 0 SIN(0 10M 1K)\nCIN 1 2 10U\nR1 5 2 47K\nR2 2 0 10K\nRC 5 3 4.7K\n"
               "RE 4 0 1K\nQ1 3 2 4 QN\n.model QN NPN(IS=1E-14 BF=100 VAF=80 RB=10 RE=0.5 RC=1 CJE=1P CJC=1P)\n"
               ".options reltol=1e-5 interp\n.tran 20u 2m 0 5u\n.print tran v(3)\n.end\n");
  // The gain is roughly RC / RE, so the 10 mV input swings the collector by somewhat under 47 mV;
  // 5 mV is about a tenth of that.
  for (const auto& [t, v] : reference) EXPECT_NEAR(At(out, t), v, 5e-3) << "t=" << t;
}

// A transformer and two coupled inductors: the coupled secondary sees k * sqrt(L2/L1) of the
// primary's voltage when lightly loaded.
TEST_F(NetlistBuildCircuitsTest, CoupledInductorsTransferBySqrtOfTheirRatio) {
  V("V1", 1, 0, "SIN 0 1 1K");
  R("RS", 1, 2, "1");
  L("L1", 2, 0, "10M");
  L("L2", 3, 0, "40M");
  // At 1 kHz the 40 mH secondary has a reactance of about 251 ohms, so 1 megohm hardly loads it.
  R("RL", 3, 0, "1MEG");
  K("K1", "L1 L2", "0.99");
  ASSERT_EQ(Build(), kOk) << (sink_.Messages().empty() ? "" : sink_.Messages()[0].text);
  EXPECT_EQ(run_.deviceLists[kInductorCouplingList].items.count, 1);
  ASSERT_EQ(Transient("2m", "2u"), kOk);
  const auto primary = Waveform(2);
  const auto secondary = Waveform(3);
  // These are peaks of the 1 kHz sine, of both signs; near a zero crossing a wrong ratio would
  // hardly show.
  for (const double t : {0.25e-3, 0.75e-3, 1.25e-3}) {
    // The factor 2 is sqrt(40 mH / 10 mH), so the secondary should carry 1.98 times the primary's
    // voltage.
    EXPECT_NEAR(At(secondary, t), 0.99 * 2.0 * At(primary, t), 2e-2) << t;
  }
}

}  // namespace
