// Sample-and-hold sources on schematics: a periodic source holds its input between the sample
// instants the run lands on, a triggered one follows its input while the trigger is true, and
// the build refuses a source that says neither when to sample nor what.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "models/sampled_source.h"
#include "core/circuit_kinds.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

constexpr int kSampleAndHoldCode = 135;

class SampledSourceCircuitTest : public TextCircuitTest {
 protected:
  // Builds the schematic as a transient analysis's start does.
  int BuildSchematic() {
    circuit_.kind = kCircuitSchematic;
    return BuildText("");
  }
  double NodeValue(int described) const { return driver_->Engine()->solution[static_cast<size_t>(Node(described))]; }

  // A sample-and-hold part between the nodes with its input, trigger and period texts (empty
  // texts are left out).
  SchematicItem& SampleAndHold(const char* name, int plus, int minus, const char* input, const char* trigger,
                               const char* period) {
    SchematicItem& part = Part(kSampleAndHoldCode, name, {plus, minus});
    if (*input != '\0') SetAttribute(circuit_, part, kAttrInputExpression, input);
    if (*trigger != '\0') SetAttribute(circuit_, part, kAttrSampleExpression, trigger);
    if (*period != '\0') SetAttribute(circuit_, part, kAttrPeriod, period);
    return part;
  }
};

// Between two instants k * 100u the output is the input's value at the last of them, for a
// 1 kHz sine; the output follows no step of the input in between.
TEST_F(SampledSourceCircuitTest, APeriodicSourceHoldsItsInputBetweenTheSampleInstants) {
  V("V1", 1, 0, "SIN(0 1 1K)");
  SampleAndHold("SH1", 2, 0, "V(N1)", "", "100U");
  R("R2", 2, 0, "1K");
  NodeLabel(1, "N1");
  ASSERT_EQ(BuildSchematic(), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient("1M", "20U"), kOk) << LastMessageText();
  const auto out = Waveform(2);
  for (const double t : {0.05e-3, 0.13e-3, 0.27e-3, 0.31e-3, 0.38e-3, 0.52e-3, 0.66e-3, 0.74e-3, 0.99e-3}) {
    const double instant = std::floor(t / 100e-6 + 1e-9) * 100e-6;
    EXPECT_NEAR(At(out, t), std::sin(2.0 * std::numbers::pi * 1e3 * instant), 1e-6) << "t = " << t;
  }
  // The run landed on every instant and just before it.
  const RecordedRun& run = results_.Runs().back();
  for (int k = 1; k < 10; ++k) {
    const double instant = k * 100e-6;
    const bool landed = std::any_of(run.x.begin(), run.x.end(), [&](double t) { return std::fabs(t - instant) < 1e-12; });
    EXPECT_TRUE(landed) << "k = " << k;
  }
}

// A triggered source follows its input while the trigger is true and keeps the last value after;
// before the first trigger it holds 0.
TEST_F(SampledSourceCircuitTest, ATriggeredSourceTracksWhileTheTriggerIsTrue) {
  V("V1", 1, 0, "PWL(0 0 1M 1)");
  V("V3", 3, 0, "PULSE(0 1 0.2M 1N 1N 0.1M 0.5M)");
  SampleAndHold("SH1", 2, 0, "V(N1)", "V(N3) > 0.5", "");
  R("R2", 2, 0, "1K");
  NodeLabel(1, "N1");
  NodeLabel(3, "N3");
  ASSERT_EQ(BuildSchematic(), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient("1M", "5U"), kOk) << LastMessageText();
  const auto out = Waveform(2);
  struct Case {
    double t;
    double held;
  };
  for (const Case& c : {Case{0.1e-3, 0.0}, Case{0.25e-3, 0.25}, Case{0.45e-3, 0.3}, Case{0.75e-3, 0.75},
                        Case{0.95e-3, 0.8}}) {
    EXPECT_NEAR(At(out, c.t), c.held, 6e-3) << "t = " << c.t;
  }
}

// A constant input is sampled like any other: the output holds it from the operating point on.
// With a period of 0 the source samples every stop time / 1000.
TEST_F(SampledSourceCircuitTest, AConstantInputAndADefaultPeriod) {
  SampleAndHold("SH1", 1, 0, "2.5", "", "100U");
  R("R1", 1, 0, "1K");
  V("V2", 2, 0, "PWL(0 0 1M 1)");
  SampleAndHold("SH2", 3, 0, "V(N2)", "", "0");
  R("R3", 3, 0, "1K");
  NodeLabel(2, "N2");
  ASSERT_EQ(BuildSchematic(), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient("1M", "50U"), kOk) << LastMessageText();
  for (const auto& [t, v] : Waveform(1)) EXPECT_NEAR(v, 2.5, 1e-9) << "t = " << t;
  const auto ramp = Waveform(3);
  for (const double t : {0.2e-3, 0.5e-3, 0.8e-3}) {
    // The last instant k * 1u at or before t, where the ramp is k * 1u / 1m.
    EXPECT_NEAR(At(ramp, t), t * 1e3, 1.01e-3) << "t = " << t;
    EXPECT_LE(At(ramp, t), t * 1e3 + 1e-9) << "t = " << t;
  }
  for (DeviceRecord* d = TextRun().deviceLists[kSampleAndHoldList].items.head; d != nullptr; d = d->next) {
    if (static_cast<SampledSource*>(d)->sampleExpression != nullptr) continue;
    ADD_FAILURE() << "every source keeps its input expression";
  }
}

// In an operating point every load samples: the output is the input.
TEST_F(SampledSourceCircuitTest, TheOperatingPointSamplesTheInput) {
  V("V1", 1, 0, "1.25");
  SampleAndHold("SH1", 2, 0, "2*V(N1)", "V(N1) > 5", "");
  SampleAndHold("SH2", 3, 0, "V(N1)+1", "", "1U");
  R("R2", 2, 0, "1K");
  R("R3", 3, 0, "1K");
  NodeLabel(1, "N1");
  ASSERT_EQ(BuildSchematic(), kOk) << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
  EXPECT_NEAR(NodeValue(2), 0.0, 1e-12) << "its trigger is false";
  EXPECT_NEAR(NodeValue(3), 2.25, 1e-9);
}

TEST_F(SampledSourceCircuitTest, TextsThatCannotBeBuiltAreReported) {
  struct Case {
    const char* input;
    const char* trigger;
    const char* period;
    int id;
  };
  for (const Case& c : {Case{"V(N1)", "", "", 10864}, Case{"", "", "1U", kErrorExpecting},
                        Case{"V(N1)", "", "1U+", 0}, Case{"V(N1", "", "1U", 0}}) {
    SCOPED_TRACE(std::string(c.input) + " / " + c.trigger + " / " + c.period);
    ClearSchematic();
    V("V1", 1, 0, "1");
    SampleAndHold("SH1", 2, 0, c.input, c.trigger, c.period);
    R("R2", 2, 0, "1K");
    NodeLabel(1, "N1");
    EXPECT_EQ(BuildSchematic(), kErrorReported);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    if (c.id != 0) {
      EXPECT_EQ(ids.front(), c.id);
    }
    EXPECT_NE(LastMessageText().find("SH1"), std::string::npos) << LastMessageText();
  }
}

}  // namespace
