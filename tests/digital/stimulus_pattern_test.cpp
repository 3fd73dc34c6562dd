// Pattern stimuli: the patterns refused with their messages, and the changes a pattern queues.
#include "digital/stimulus_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/digital/digital_fixture.h"

namespace {

struct PatternCase {
  const char* pattern;
  const char* format;
  int pins;
  int id;
};

TEST(StimulusPattern, MalformedPatternsAreRefusedWithTheirMessage) {
  const std::vector<PatternCase> cases = {
      {"0NS 0", "", 1, 13200},                       // no format
      {"0NS 0", "2", 1, 13190},                      // a digit other than 1, 3, 4
      {"0NS 0", "11", 1, 13181},                     // two bits for one output
      {"0NS 0", "4444444441", 37, 13193},            // more than 32 bits
      {"0NS 0", "444444441", 33, 13193},             // 33 bits for 33 outputs
      {"0NS 0", "444444441", 32, 13193},             // the width is checked before the pins
      {"0NS 2", "1", 1, 13192},                      // 2 is no bit
      {"0NS G", "4", 4, 11903},                      // G is no value
      {"REPEAT 2 0NS 1 ENDREPEAT", "1", 1, 13204},   // TIMES missing
      {"REPEAT ONCE", "1", 1, 13197},
      {"ENDREPEAT", "1", 1, 13198},
      {"REPEAT FOREVER +1NS 1", "1", 1, 13199},
      {"5NS GOTO NOWHERE 1 TIMES", "1", 1, 13183},
      {"LABEL=L 5NS GOTO L 1 TIMES", "1", 1, 13182},  // a jump to itself
      {"LABEL=L 5NS 1 6NS GOTO L TWICE", "1", 1, 13186},
      {"5NS INCR 1", "1", 1, 13201},
      {"+", "1", 1, 13202},
      {"5NS", "1", 1, 13185},
      {"5C 1", "1", 1, 13207},                       // clock cycles without TIMESTEP
      {"QUIT", "1", 1, 11903},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    StimulusGenerator generator;
    std::string argument;
    EXPECT_EQ(ParseStimulusPattern(c.pattern, c.format, c.pins, 0.0, generator, argument), c.id);
  }
}

// The changes of one node driven by a pattern, up to 100 ns.
std::vector<std::string> PatternChanges(const char* pattern, const char* format = "1", double timestep = 0.0,
                                        int* expansion = nullptr) {
  DigitalCircuit circuit(1);
  const int source = circuit.AddSource(1);
  circuit.Build();
  StimulusGenerator generator;
  generator.device = source;
  std::string argument;
  EXPECT_EQ(ParseStimulusPattern(pattern, format, 1, timestep, generator, argument), 0) << argument;
  const int expanded = ExpandStimulus(circuit.engine, generator, 100e-9);
  if (expansion != nullptr) *expansion = expanded;
  return RunTo(circuit, 100, {1});
}

TEST(StimulusPattern, RepeatsJumpsAndCountsQueueTheirChanges) {
  // (The node starts at 0: the first value changes nothing.)
  const std::vector<std::string> square = {"5:1=1", "10:1=0", "15:1=1", "20:1=0", "25:1=1", "30:1=0"};
  EXPECT_EQ(PatternChanges("0NS 0 REPEAT 3 TIMES +5NS 1 +5NS 0 ENDREPEAT"), square);
  // A jump takes the label's value at the time of the GOTO.
  EXPECT_EQ(PatternChanges("0NS 0 LABEL=L +5NS 1 +5NS 0 +5NS GOTO L 2 TIMES"),
            square);
  // Clock cycles of TIMESTEP, and a pattern that goes on for ever stops at the end of the run.
  const std::vector<std::string> forever = PatternChanges("0C 1 REPEAT FOREVER +2C 0 +2C 1 ENDREPEAT", "1", 10e-9);
  ASSERT_EQ(forever.size(), 6u);
  EXPECT_EQ(forever.front(), "0:1=1");
  EXPECT_EQ(forever.back(), "100:1=0");
  // Times that go back are refused when the pattern is expanded.
  int expanded = 0;
  PatternChanges("10NS 1 5NS 0", "1", 0.0, &expanded);
  EXPECT_EQ(expanded, 13194);
}

TEST(StimulusPattern, HexadecimalAndRelativeValuesExpandToBits) {
  EXPECT_EQ(StimulusFormatBitCount("41"), 5);
  EXPECT_EQ(StimulusFormatBitCount("5"), -1);
  StimulusGenerator generator;
  std::string argument;
  ASSERT_EQ(ParseStimulusPattern("0NS A 5NS INCR BY 3 10NS Z", "4", 4, 0.0, generator, argument), 0);
  ASSERT_EQ(generator.commands.size(), 3u);
  EXPECT_EQ(generator.commands[0].value, "1010");
  EXPECT_EQ(generator.commands[1].flags & kStimIncrement, kStimIncrement);
  EXPECT_EQ(generator.commands[1].value, "0011");
  EXPECT_EQ(generator.commands[2].value, "ZZZZ");
}

}  // namespace
