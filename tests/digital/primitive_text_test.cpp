// The LOGIC, PINDELAY and CONSTRAINT texts read into their run records, and the texts refused
// with the message and the particulars the user sees.
#include "digital/primitive_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/program_state.h"

namespace {

using Args = std::vector<std::string>;

class PrimitiveTextTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }
};

PrimitivePins Pins(std::vector<std::string> names, int inputs, int enables = 0, int references = 0) {
  PrimitivePins pins;
  pins.names = std::move(names);
  pins.inputs = inputs;
  pins.enables = enables;
  pins.references = references;
  return pins;
}

TEST_F(PrimitiveTextTest, LogicTextsBuildOneAssignmentPerTarget) {
  LogicExpPrimitive record;
  PrimitiveTextError error;
  ASSERT_EQ(ParseLogicExpPrimitive(Pins({"a", "B", "Y", "Z"}, 2),
                                   "LOGIC: T = { A ^ B }\n  Y = {T & a}   Z={~T}  ", record, error),
            kOk)
      << error.id;
  ASSERT_EQ(record.assignments.size(), 3u);
  // The pins first (upper-cased), then the temporary at its first assignment.
  ASSERT_EQ(record.names.Count(), 5);
  EXPECT_EQ(record.names.names[0].name, "A");
  EXPECT_EQ(record.names.names[4].name, "T");
  EXPECT_EQ(record.names.names[4].kind, kPrimitiveNameTemporary);
  EXPECT_EQ(record.assignments[0].target, 4);
  EXPECT_EQ(record.assignments[1].target, 2);
  EXPECT_EQ(record.assignments[2].target, 3);
  EXPECT_EQ(record.inputCount, 2);
  EXPECT_EQ(record.locals.size(), 5u);
}

TEST_F(PrimitiveTextTest, CheckSectionsFillTheirEntries) {
  ConstraintPrimitive record;
  PrimitiveTextError error;
  ASSERT_EQ(ParseConstraintPrimitive(Pins({"CLK", "D0", "D1", "RST"}, 4),
                                     "SETUP_HOLD: CLOCK LH = CLK DATA(2) = D0 D1 SETUPTIME = 5n HOLDTIME_LO=2NS\n"
                                     "  WHEN = { RST == '0 } MESSAGE = \"data too late\" ERRORLIMIT = 0\n"
                                     "WIDTH: NODE = CLK MIN_HI = 10n MIN_LO = 12n\n"
                                     "FREQ: NODE = CLK MAXFREQ = 100MEG MINFREQ=1MEG\n"
                                     "GENERAL: WHEN = { RST == '1 } ERRORLIMIT = 3\n"
                                     "BOOLEAN: OK = { RST == '0 }",
                                     record, error),
            kOk)
      << error.id << " " << (error.args.empty() ? "" : error.args[0]);
  ASSERT_EQ(record.entries.size(), 5u);
  const TimingCheckEntry& setup = record.entries[0];
  EXPECT_EQ(setup.kind, kCheckSetupHold);
  EXPECT_EQ(setup.clockEdge, 1);
  EXPECT_EQ(setup.clockPin, 0);
  ASSERT_EQ(setup.data.size(), 2u);
  EXPECT_EQ(setup.data[1].pin, 2);
  EXPECT_DOUBLE_EQ(setup.times[kSetupTime].seconds, 5e-9);
  EXPECT_DOUBLE_EQ(setup.times[kHoldTimeLow].seconds, 2e-9);
  EXPECT_FALSE(setup.ops.empty());
  EXPECT_EQ(setup.message, "data too late");
  EXPECT_EQ(setup.errorLimit, INT_MAX);  // 0: no limit
  const TimingCheckEntry& width = record.entries[1];
  EXPECT_EQ(width.kind, kCheckWidth);
  EXPECT_EQ(width.nodePin, 0);
  EXPECT_DOUBLE_EQ(width.minLow.seconds, 12e-9);
  const TimingCheckEntry& freq = record.entries[2];
  EXPECT_DOUBLE_EQ(freq.minPeriod.seconds, 1e-8);
  EXPECT_DOUBLE_EQ(freq.maxPeriod.seconds, 1e-6);
  EXPECT_EQ(record.entries[3].errorLimit, 3);
  EXPECT_EQ(record.entries[4].kind, kCheckBoolean);
  EXPECT_EQ(record.entries[4].target, 4);  // the temporary OK after the four pins
  EXPECT_EQ(record.entries[0].reports, 0);
  EXPECT_EQ(record.histories.size(), 4u);
}

TEST_F(PrimitiveTextTest, PinDelayRulesNameTheirOutputsAndEnable) {
  PinDelayPrimitive record;
  PrimitiveTextError error;
  ASSERT_EQ(ParsePinDelayPrimitive(Pins({"A", "B", "EN", "Y", "Z"}, 2, 1),
                                   "PINDLY: Y Z = { CASE(TRN_LH, DELAY(1n,2n,3n), DELAY(4n,5n,6n)) }\n"
                                   "TRISTATE: ENABLE LO=EN\n  Y = { DELAY(1n,1n,1n) } Z = { DELAY(2n,2n,2n) }",
                                   record, error),
            kOk)
      << error.id;
  EXPECT_EQ(record.pathCount, 2);
  EXPECT_EQ(record.inputLikeCount, 3);
  ASSERT_EQ(record.entries.size(), 3u);
  EXPECT_EQ(record.entries[0].kind, kCheckPinDelay);
  EXPECT_EQ(record.entries[0].outputPins, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(record.entries[0].enablePin, -1);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(record.entries[i].kind, kCheckTristate);
    EXPECT_EQ(record.entries[i].enableMode, kEnableLow);
    EXPECT_EQ(record.entries[i].enablePin, 2);
  }
  EXPECT_EQ(record.paths.size(), 2u);
  EXPECT_EQ(record.histories.size(), 3u);
}

// The texts refused: each with the message a user gets and its particulars.
TEST_F(PrimitiveTextTest, TextsRefusedWithTheirMessages) {
  struct Case {
    int code;  // 120 LOGICEXP, 121 PINDLY, 122 CONSTRAINT
    const char* text;
    int id;
    Args args;
  };
  const Case cases[] = {
      {120, "Y = { A }", 13221, {}},
      {120, "LOGIC: A = { B }", 13222, {"A"}},
      {120, "LOGIC: Y { A }", 13225, {"=", "{", "Y"}},
      {120, "LOGIC: Y = A", 13225, {"{", "A", "Y"}},
      {120, "LOGIC: Y = { A & B", 13225, {"}", "Nothing", "Y"}},
      {120, "LOGIC: Y = { A & Q }", kErrorPendingText, {}},  // the compiler's own message
      {120, "LOGIC: ( = { A }", 13243, {}},
      {121, "Y = { DELAY(1n,2n,3n) }", 13229, {}},
      {121, "PINDLY: A = { DELAY(1n,2n,3n) }", 13223, {"A"}},
      {121, "PINDLY: ( = { DELAY(1n,2n,3n) }", 13245, {}},
      {121, "TRISTATE: Y = { DELAY(1n,2n,3n) }", 13228, {}},
      {121, "TRISTATE: ENABLE HI =EN Y = { DELAY(1n,2n,3n) }", 13225, {"=", "=", "HI"}},
      {121, "TRISTATE: ENABLE HI=A Y = { DELAY(1n,2n,3n) }", 13233, {"A"}},
      {121, "TRISTATE: ENABLE HI=( Y = { DELAY(1n,2n,3n) }", 13244, {}},
      {121, "BOOLEAN: A = { EN == '1 }", 13222, {"A"}},
      {121, "BOOLEAN: ( = { EN == '1 }", 13248, {}},
      {122, "CLOCK LH = A", 13230, {}},
      {122, "SETUP_HOLD: CLOCK XX = A", 13225, {"LH or HL", "XX", "CLOCK"}},
      {122, "SETUP_HOLD: DATA(0) = A", 13232, {"0"}},
      {122, "SETUP_HOLD: DATA(-2) = A", 13232, {"-2"}},
      {122, "SETUP_HOLD: DATA(2) = A", 13225, {"values", "Nothing", "DATA"}},
      {122, "SETUP_HOLD: DATA(1) = (", 13247, {}},
      {122, "SETUP_HOLD: CLOCK LH = Q", 13231, {"Q"}},
      {122, "WIDTH: NODE = (", 13246, {}},
      {122, "WIDTH: MIN_HI 5n", 13225, {"=", "5n", "MIN_HI"}},
      {122, "WIDTH: MIN_HI =", 13225, {"=", "Nothing", "MIN_HI"}},
      {122, "FREQ: SETUPTIME = 1n", 13227, {"SETUPTIME"}},
      {122, "GENERAL: MESSAGE = no quotes", 13225, {"\"", "no", "MESSAGE"}},
      {122, "GENERAL: MESSAGE = \"open", 13225, {"\"", "Nothing", "MESSAGE"}},
      {122, "GENERAL: ERRORLIMIT = lots", 13225, {"=", "lots", "ERRORLIMIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PrimitiveTextError error;
    int rc = kOk;
    if (c.code == 120) {
      LogicExpPrimitive record;
      rc = ParseLogicExpPrimitive(Pins({"A", "B", "Y"}, 2), c.text, record, error);
    } else if (c.code == 121) {
      PinDelayPrimitive record;
      rc = ParsePinDelayPrimitive(Pins({"A", "EN", "Y"}, 1, 1), c.text, record, error);
    } else {
      ConstraintPrimitive record;
      rc = ParseConstraintPrimitive(Pins({"A", "B"}, 2), c.text, record, error);
    }
    EXPECT_EQ(rc, kErrorReported);
    EXPECT_EQ(error.id, c.id);
    EXPECT_EQ(error.args, c.args);
  }
}

TEST_F(PrimitiveTextTest, APinNameThatIsNoNameIsRefused) {
  LogicExpPrimitive record;
  PrimitiveTextError error;
  EXPECT_EQ(ParseLogicExpPrimitive(Pins({"A", "B(1)", "Y"}, 2), "LOGIC: Y = { A }", record, error), kErrorReported);
  EXPECT_EQ(error.id, 13226);
  EXPECT_EQ(error.args, (Args{"B(1)"}));
}

TEST(TransitionCode, ByLevels) {
  struct Case {
    int new_state, old_state, code;
  };
  const Case cases[] = {
      {3, 3, 4}, {1, 0, 1}, {3, 0, 1}, {0, 3, 2}, {2, 3, 2}, {4, 0, 1}, {4, 2, 1}, {4, 3, 2}, {5, 0, 3}, {6, 3, 3},
      {504 | 3, 504 | 0, 1},  // strengths do not count
  };
  for (const Case& c : cases) EXPECT_EQ(TransitionCode(c.new_state, c.old_state), c.code) << c.new_state << " " << c.old_state;
}

}  // namespace
