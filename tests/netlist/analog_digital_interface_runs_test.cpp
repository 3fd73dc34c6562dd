// Runs through the analog/digital interfaces: the default library's interface and supply
// subcircuits read the analog side and drive it, the D/A interfaces ramp their resistances over
// the switching time in small steps, and a model without a start state stops the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/analysis_limits.h"
#include "engine/analysis_runs.h"
#include "engine/engine_state.h"
#include "engine/simulation_options.h"
#include "platform/system/locations.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

// 50 ohm to one rail and 1 Mohm to the other, into a load: the default D/A interface's levels.
double DividerVolts(double to_high, double to_low, double load) {
  const double low_side = 1.0 / (1.0 / to_low + 1.0 / load);
  return 5.0 * low_side / (to_high + low_side);
}

// The interface and supply subcircuits come from the program's default library.
class InterfaceRunTest : public TextCircuitTest {
 protected:
  void SetUp() override {
    TextCircuitTest::SetUp();
    SetProgramDataDirectory(QNTR_DATA_DIR);
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    TextCircuitTest::TearDown();
  }
};

// An inverter between two analog nodes: the library's A/D interface reads V1 and its D/A
// interface drives the 1 kohm load to the inverse level.
TEST_F(InterfaceRunTest, TheDefaultInterfacesReadTheInputAndDriveTheLoad) {
  struct Case {
    const char* input;
    double output;
  } cases[] = {
      {"3", DividerVolts(1e6, 50.0, 1e3)},    // input 1: output 0
      {"0.5", DividerVolts(50.0, 1e6, 1e3)},  // input 0: output 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(BuildText(std::string("Inverter between analog nodes\nV1 A 0 ") + c.input +
                        "\nU1 INV $G_DPWR $G_DGND A Y DLY IO\nR1 Y 0 1K\n.MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
              0);
    ASSERT_EQ(RunOperatingPoint(), 0);
    EXPECT_NEAR(NodeVoltage("Y"), c.output, 1e-9 + 1e-6 * c.output);
    EXPECT_NEAR(NodeVoltage("$G_DPWR"), 5.0, 1e-9);
  }
}

// A stimulus switches the buffer's input at 10 ns: its D/A interface moves both resistances
// linearly over the 1 ns switching time, and the time loop follows the ramp in steps of at most
// a twentieth of it.
TEST_F(InterfaceRunTest, ADtoATransitionRampsItsResistancesInSmallSteps) {
  ASSERT_EQ(BuildText("Ramp\nUS STIM(1,1) $G_DPWR $G_DGND IN IO\n+ 0NS 0 10NS 1\n"
                      "U1 BUF $G_DPWR $G_DGND IN Y DLY IO\nR1 Y 0 1K\n.MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
            0);
  ASSERT_EQ(RunTransient("20N", "5N"), 0);
  int in_ramp = 0;
  const std::vector<std::pair<double, double>> y = NodeWaveform("Y");
  for (size_t i = 0; i < y.size(); ++i) {
    const double t = y[i].first;
    const double f = std::clamp(1.0 - (t - 10e-9) / 1e-9, 0.0, 1.0);
    // Before the edge the low state, after the ramp the high state.
    const double to_low = t < 10e-9 ? 50.0 : 1e6 + (50.0 - 1e6) * f;
    const double to_high = t < 10e-9 ? 1e6 : 50.0 + f * (1e6 - 50.0);
    SCOPED_TRACE(t);
    EXPECT_NEAR(y[i].second, DividerVolts(to_high, to_low, 1e3), 1e-6);
    if (t > 10e-9 && t <= 11e-9) {
      ++in_ramp;
      EXPECT_LE(t - y[i - 1].first, 1e-9 / 20 * (1 + 1e-9));
    }
  }
  EXPECT_GE(in_ramp, 19);
}

// A D/A model needs an X or a 0 state to start in: the run ends with the message's code (the
// batch and the plot window show it).
TEST_F(InterfaceRunTest, ADtoAModelWithoutAStartStateStopsTheRun) {
  ASSERT_EQ(BuildText("No start state\nUS STIM(1,1) $G_DPWR $G_DGND D IO\n+ 0NS 1\n"
                      "N1 Y 0 VCC NOSTART DGTLNET=D IO\nVCC VCC 0 5\nR1 Y 0 1K\n"
                      ".MODEL NOSTART DINPUT (S0NAME=1 S0RLO=1MEG S0RHI=50 S1NAME=Z S1RLO=1MEG S1RHI=1MEG)\n"
                      ".MODEL IO UIO ()\n"),
            0);
  EXPECT_EQ(RunTransient("20N", "5N"), 15034);
}

// A 4-bit DAC against a 5 V reference: its inputs, the most significant first, give their code's
// sixteenth of the reference, an X bit half its weight.
TEST_F(InterfaceRunTest, ADacGivesItsCodesFractionOfTheReference) {
  struct Case {
    const char* code;
    double volts;
  } cases[] = {{"1000", 2.5}, {"X000", 1.25}, {"1111", 4.6875}, {"0001", 0.3125}, {"0000", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(BuildText(std::string("DAC\nUS STIM(4,1111) $G_DPWR $G_DGND D3 D2 D1 D0 IO\n+ 0NS ") + c.code +
                        "\nUDAC DAC(4) $G_DPWR $G_DGND OUT REF 0 D3 D2 D1 D0 DTIME IO\nVREF REF 0 5\nRL OUT 0 1K\n"
                        ".MODEL DTIME UDAC (TSWTY=10NS)\n.MODEL IO UIO ()\n"),
              0)
        << LastMessageText();
    ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
    EXPECT_NEAR(NodeVoltage("OUT"), c.volts, 1e-9);
  }
}

// A new code at 10 ns: the output ramps to it over the 10 ns switching time.
TEST_F(InterfaceRunTest, ADacRampsToANewCodeOverItsSwitchingTime) {
  ASSERT_EQ(BuildText("DAC ramp\nUS STIM(4,1111) $G_DPWR $G_DGND D3 D2 D1 D0 IO\n+ 0NS 0000 10NS 1000\n"
                      "UDAC DAC(4) $G_DPWR $G_DGND OUT REF 0 D3 D2 D1 D0 DTIME IO\nVREF REF 0 5\nRL OUT 0 1K\n"
                      ".MODEL DTIME UDAC (TSWTY=10NS)\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunTransient("40N", "2N"), 0) << LastMessageText();
  bool mid_ramp = false;
  for (const auto& [t, v] : NodeWaveform("OUT")) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(v, 2.5 * std::clamp((t - 10e-9) / 10e-9, 0.0, 1.0), 1e-6);
    mid_ramp = mid_ramp || (t > 12e-9 && t < 18e-9);
  }
  EXPECT_TRUE(mid_ramp);
}

// An 8-bit ADC converts at the convert pin's rising edge (10 ns) and its data drive a DAC on the
// same reference; a 1-bit DAC shows the over-range pin. The data settle 15 ns after the edge.
TEST_F(InterfaceRunTest, AnAdcConvertsAtItsConvertEdgeIntoTheDac) {
  struct Case {
    const char* input;
    int code;
    bool over;
  } cases[] = {{"2.5", 128, false}, {"1.23", 63, false}, {"6", 255, true}, {"-1", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(BuildText(std::string("ADC\nVIN IN 0 ") + c.input +
                        "\nVREF REF 0 5\nUCNV STIM(1,1) $G_DPWR $G_DGND CNV IO\n+ 0NS 0 10NS 1\n"
                        "UADC ADC(8) $G_DPWR $G_DGND IN REF 0 CNV STAT OVR D7 D6 D5 D4 D3 D2 D1 D0 ATIME IO\n"
                        "UDAC DAC(8) $G_DPWR $G_DGND OUT REF 0 D7 D6 D5 D4 D3 D2 D1 D0 DTIME IO\n"
                        "UOVR DAC(1) $G_DPWR $G_DGND OVOUT REF 0 OVR DTIME IO\nRL OUT 0 1K\nRO OVOUT 0 1K\n"
                        ".MODEL ATIME UADC (TPCSTY=5NS TPSDTY=10NS TPDSTY=5NS)\n.MODEL DTIME UDAC (TSWTY=1NS)\n"
                        ".MODEL IO UIO ()\n"),
              0)
        << LastMessageText();
    ASSERT_EQ(RunTransient("60N", "2N"), 0) << LastMessageText();
    const std::vector<std::pair<double, double>> out = NodeWaveform("OUT");
    EXPECT_NEAR(out.back().second, c.code * 5.0 / 256.0, 1e-9);
    EXPECT_NEAR(NodeWaveform("OVOUT").back().second, c.over ? 2.5 : 0.0, 1e-9);
    // Until the data come (25 ns) the DAC reads X bits, each half its weight.
    for (const auto& [t, v] : out) {
      if (t > 1e-9 && t < 25e-9) {
        EXPECT_NEAR(v, 255.0 / 512.0 * 5.0, 1e-9) << t;
      }
    }
  }
}

// A DC sweep settles the digital part at every point as a transient run's operating point does:
// the buffer's output follows its input's level, switching where the default interface's
// threshold says for the sweep's direction (1.6 V rising, 1.2 V falling: its hysteresis).
TEST_F(InterfaceRunTest, ADcSweepSettlesTheDigitalPartAtEveryPoint) {
  struct Case {
    const char* range;
    double threshold;
  } cases[] = {{"3,0,0.05", 1.6}, {"0,3,0.05", 1.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    circuit_.textArea = "DC through a buffer\nV1 IN 0 1\nU1 BUF $G_DPWR $G_DGND IN Y DLY IO\nRL Y 0 1K\n"
                        ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n";
    driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
    driver_->RunAnalysis(kKindDc, false);
    ASSERT_EQ(driver_->BuildError, 0) << LastMessageText();
    inputs_.limits[kDcVariable1Name] = "V1";
    inputs_.limits[kDcVariable1Range] = c.range;
    ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), 0) << LastMessageText();
    const RecordedRun& run = results_.Runs().back();
    ASSERT_GE(run.x.size(), 60u);
    const int y = NetOf("Y");
    for (size_t i = 0; i < run.x.size(); ++i) {
      const double x = run.x[i];
      const double v = run.values[i][static_cast<size_t>(y - 1)];
      SCOPED_TRACE(x);
      if (x > c.threshold + 1e-6) {
        EXPECT_NEAR(v, DividerVolts(50.0, 1e6, 1e3), 1e-6);
      }
      if (x < c.threshold - 1e-6) {
        EXPECT_NEAR(v, DividerVolts(1e6, 50.0, 1e3), 1e-6);
      }
    }
  }
  SetRunningAnalysis(TextRun(), -1, -1.0);
}

// An AC analysis settles the digital part at its operating point (the buffer's output is high,
// not the X it starts in), and the DAC passes its reference's small signal by its code's
// fraction.
TEST_F(InterfaceRunTest, AnAcAnalysisSettlesTheDigitalPartAndTheDacFollowsItsReference) {
  circuit_.textArea = "AC\nV1 IN 0 3\nU1 BUF $G_DPWR $G_DGND IN Y DLY IO\nRL Y 0 1K\n"
                      "US STIM(4,1111) $G_DPWR $G_DGND D3 D2 D1 D0 IO\n+ 0NS 1000\n"
                      "UDAC DAC(4) $G_DPWR $G_DGND OUT REF 0 D3 D2 D1 D0 DTIME IO\nVREF REF 0 DC 5 AC 1\nRO OUT 0 1K\n"
                      ".MODEL DLY UGATE ()\n.MODEL DTIME UDAC (TSWTY=10NS)\n.MODEL IO UIO ()\n";
  driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
  driver_->RunAnalysis(kKindAc, false);
  ASSERT_EQ(driver_->BuildError, 0) << LastMessageText();
  inputs_.options = kAcStepList | kLimitsOperatingPoint;
  inputs_.limits[kAcFrequencyRange] = "1000,1e6";
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("Y"), DividerVolts(50.0, 1e6, 1e3), 1e-6);
  const RecordedRun& run = results_.Runs().back();
  const size_t out = 2 * static_cast<size_t>(NetOf("OUT") - 1);
  for (const std::vector<double>& values : run.values) {
    EXPECT_NEAR(values[out], 0.5, 1e-9);
    EXPECT_NEAR(values[out + 1], 0.0, 1e-9);
  }
  SetRunningAnalysis(TextRun(), -1, -1.0);
}

// A run without an operating point starts from 0 V: the input's 3 V jump across the threshold at
// the first point, which no shorter step resolves. The run takes the jump and the buffer follows.
TEST_F(InterfaceRunTest, ARunWithoutAnOperatingPointTakesTheJumpOfItsFirstPoint) {
  ASSERT_EQ(BuildText("Jump\nV1 A 0 3\nU1 BUF $G_DPWR $G_DGND A Y DLY IO\nRL Y 0 1K\n"
                      ".MODEL DLY UGATE (TPLHTY=2NS)\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  inputs_.options = 0;
  inputs_.limits[kTransientTimeRange] = "20N";
  inputs_.limits[kTransientMaxStep] = "1N";
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), 0) << LastMessageText();
  EXPECT_NEAR(NodeWaveform("Y").back().second, DividerVolts(50.0, 1e6, 1e3), 1e-6);
}

// A STIM's format is a digit string of any length: eight one-bit digits drive eight pins, the
// pattern's second-last bit the buffer's input.
TEST_F(InterfaceRunTest, AStimulusFormatLongerThanSixDigitsIsRead) {
  ASSERT_EQ(BuildText("Byte\nUS STIM(8,11111111) $G_DPWR $G_DGND D7 D6 D5 D4 D3 D2 D1 D0 IO\n+ 0NS 00000010\n"
                      "U1 BUF $G_DPWR $G_DGND D1 Y DLY IO\nR1 Y 0 1K\n.MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("Y"), DividerVolts(50.0, 1e6, 1e3), 1e-6);
}

// An A/D model whose states leave a voltage gap between them (0 below 1 V, 1 from 2 V): a ramp
// across the gap takes the state change where it leaves the gap, without cutting its step again
// and again to land on an edge it has already passed. (CPTIME bounds the run should it creep.)
TEST_F(InterfaceRunTest, ARampAcrossAGapBetweenTwoStatesEndsTheRun) {
  ASSERT_EQ(BuildText("Gap\nV1 A 0 PULSE(0 5 1U 10U 10U 100U 200U)\nR1 A 0 1K\nO1 A 0 GAP DGTLNET=D IO_DEFAULT\n"
                      "U1 BUF $G_DPWR $G_DGND D Y DLY IO_DEFAULT\n"
                      ".MODEL GAP DOUTPUT (S0NAME=0 S0VLO=0 S0VHI=1 S1NAME=1 S1VLO=2 S1VHI=5)\n.MODEL DLY UGATE ()\n"),
            0)
      << LastMessageText();
  TextRun().options.CPTIME = 60.0;
  ASSERT_EQ(RunTransient("20U", "100N"), 0) << LastMessageText();
  const std::vector<std::pair<double, double>> a = NodeWaveform("A");
  EXPECT_NEAR(a.back().first, 20e-6, 1e-12);
  EXPECT_NEAR(a.back().second, 5.0, 1e-6);
  EXPECT_LT(a.size(), 2000U);
}

// A DAC whose switching time is below 10 ticks (one tick is the stop time / 1e9, here 4e-17 s)
// is timed with 10 ticks: the ramp that starts with the new code at the 10 ns point is over at
// the next point already, but the breakpoint at its end lands a point 10 ticks after the start
// (the steps that follow the change, 1, 2 and 4 ticks long, would pass from 7 to 15 ticks).
TEST_F(InterfaceRunTest, ADacRampEndsNoSoonerThanTenTicksAfterItsStart) {
  ASSERT_EQ(BuildText("Fast DAC\nUS STIM(4,1111) $G_DPWR $G_DGND D3 D2 D1 D0 IO\n+ 0NS 0000 10NS 1000\n"
                      "UDAC DAC(4) $G_DPWR $G_DGND OUT REF 0 D3 D2 D1 D0 DTIME IO\nVREF REF 0 5\nRL OUT 0 1K\n"
                      ".MODEL DTIME UDAC (TSWTY=1E-17)\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunTransient("40N", "2N"), 0) << LastMessageText();
  constexpr double kTick = 40e-9 / 1e9;
  const std::vector<std::pair<double, double>> out = NodeWaveform("OUT");
  // The point of the change (still at the old code) and the ones that follow it.
  const auto change = std::find_if(out.begin(), out.end(), [](const auto& p) { return p.first >= 10e-9 - 0.5 * kTick; });
  ASSERT_NE(change, out.end());
  EXPECT_NEAR(change->second, 0.0, 1e-9);
  std::vector<double> ticks_after;
  for (auto p = change + 1; p != out.end() && p->first < change->first + 20 * kTick; ++p) {
    ticks_after.push_back((p->first - change->first) / kTick);
    EXPECT_NEAR(p->second, 2.5, 1e-9);
  }
  EXPECT_TRUE(std::any_of(ticks_after.begin(), ticks_after.end(), [](double t) { return std::abs(t - 10.0) < 0.01; }))
      << ::testing::PrintToString(ticks_after);
}

// A digital node no part drives starts from the state of its .IC D(node)= entry: the buffer
// reading it drives its D/A interface to that level at the operating point of a transient run
// (the run's preparation sets the state) and of an AC analysis (its loads set it).
TEST_F(InterfaceRunTest, ADigitalInitialStateHoldsAnUndrivenNodeAtTheOperatingPoint) {
  struct Case {
    const char* state;
    double volts;
  } cases[] = {{"1", DividerVolts(50.0, 1e6, 1e3)}, {"0", DividerVolts(1e6, 50.0, 1e3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const std::string text = std::string("Held input\nU1 BUF $G_DPWR $G_DGND A Y DLY IO\nRL Y 0 1K\n.IC D(A)=") + c.state +
                             "\n.MODEL DLY UGATE ()\n.MODEL IO UIO ()\n";
    ASSERT_EQ(BuildText(text), 0) << LastMessageText();
    ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
    EXPECT_NEAR(NodeVoltage("Y"), c.volts, 1e-6);

    ASSERT_EQ(BuildAc(text), 0) << LastMessageText();
    inputs_.options = kAcStepList | kLimitsOperatingPoint;
    inputs_.limits[kAcFrequencyRange] = "1000,1e6";
    ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), 0) << LastMessageText();
    EXPECT_NEAR(NodeVoltage("Y"), c.volts, 1e-6);
    SetRunningAnalysis(TextRun(), -1, -1.0);
  }
}

// A text circuit with digital parts numbers its analog and its digital nodes apart, so a node's
// place among the names is not its number: with the digital names first, .IC V(B) still holds
// the capacitor's node B (not whichever node the name's place gives) and D(A) the digital A.
TEST_F(InterfaceRunTest, InitialConditionsFindTheirNodesWhenDigitalNamesComeFirst) {
  ASSERT_EQ(BuildText("Names\nUS STIM(1,1) $G_DPWR $G_DGND S IO\n+ 0NS 0\nU1 BUF $G_DPWR $G_DGND A Y DLY IO\n"
                      "RL Y 0 1K\nV1 IN 0 1\nR1 IN B 1K\nC1 B 0 1N\n.IC V(B)=0.5 D(A)=1\n"
                      ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunTransient("20N", "1N"), 0) << LastMessageText();
  EXPECT_NEAR(NodeWaveform("B").front().second, 0.5, 1e-9);
  EXPECT_NEAR(NodeWaveform("IN").front().second, 1.0, 1e-9);
  EXPECT_NEAR(NodeWaveform("Y").front().second, DividerVolts(50.0, 1e6, 1e3), 1e-6);
}

// D(node) names a digital node: an analog node's name is not one.
TEST_F(InterfaceRunTest, ADigitalInitialStateOfAnAnalogNodeIsRefused) {
  EXPECT_NE(BuildText("Analog\nV1 A 0 1\nU1 BUF $G_DPWR $G_DGND A Y DLY IO\nRL Y 0 1K\n.IC D(Y)=1\n"
                      ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
            0);
  EXPECT_EQ(sink_.Messages().back().message_id, 10924) << LastMessageText();
}

}  // namespace

namespace {

// A circuit of digital parts only has no analog unknowns: the engine is told so (its Newton
// iteration leaves the circuit to the digital engine) and the run goes through.
TEST_F(InterfaceRunTest, ACircuitWithoutAnalogNodesRunsAsDigitalOnly) {
  ASSERT_EQ(BuildText("Digital only\nUS STIM(1,1) 0 0 IN IO\n+ 0NS 0 10NS 1\nU1 BUF 0 0 IN Y DLY IO\n"
                      ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n.END\n"),
            kOk)
      << LastMessageText();
  ASSERT_EQ(RunTransient("20N", "1N"), kOk) << LastMessageText();
  ASSERT_NE(driver_->Engine(), nullptr);
  EXPECT_EQ(driver_->Engine()->nodeCount, 0);
  EXPECT_EQ(driver_->Engine()->digitalOnly, 1);
}

}  // namespace

namespace {

// Without an operating point (UIC) the run starts from the .IC values: the capacitor's node at
// 0.5 V and every other node at 0, in a circuit with digital parts as in one without.
TEST_F(InterfaceRunTest, InitialConditionsStartARunWithoutOperatingPoint) {
  for (const std::string digital : {"", "US STIM(1,1) $G_DPWR $G_DGND S IO\n+ 0NS 0\nU1 BUF $G_DPWR $G_DGND S Y DLY IO\nRL Y 0 1K\n"}) {
    SCOPED_TRACE(digital);
    ASSERT_EQ(BuildText("UIC\n" + digital + "R1 IN B 1K\nR2 IN 0 1K\nC1 B 0 1N\n.IC V(B)=0.5\n"
                        ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
              0)
        << LastMessageText();
    inputs_.options = 0;
    inputs_.limits[kTransientTimeRange] = "2U";
    inputs_.limits[kTransientMaxStep] = "10N";
    ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), 0) << LastMessageText();
    const auto b = NodeWaveform("B");
    ASSERT_GT(b.size(), 10u);
    EXPECT_NEAR(b.front().second, 0.5, 0.01);
    // 2 kohm and 1 nF: after 2 us the charge has fallen by e^-1.
    EXPECT_NEAR(b.back().second, 0.5 * std::exp(-1.0), 0.01);
  }
}

}  // namespace
