// Stimulus files: the header's signals and groups, the pins mapped to them by name, the times
// with their scale, and the files refused with the message that names the fault.
#include "digital/stimulus_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Signals = std::vector<std::string>;

struct ReadCommand {
  uint16_t flags;
  double time;
  const char* value;
};

void ExpectCommands(const StimulusGenerator& generator, const std::vector<ReadCommand>& expected) {
  ASSERT_EQ(generator.commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(generator.commands[i].flags, expected[i].flags);
    EXPECT_DOUBLE_EQ(generator.commands[i].time, expected[i].time);
    EXPECT_EQ(generator.commands[i].value, expected[i].value);
  }
}

// HEX(A3 A2 A1 A0) then B: the data "0 F1" drives A3 to A0 with 1 and B with 1; the pins take
// their signals by name, in whatever order the device lists them.
TEST(StimulusFileTest, GroupsExpandToTheirBitsAndPinsTakeTheirSignalsByName) {
  const std::string file = "HEX(A3 A2 A1 A0) B\n\n0 F1\n+10NS 50\n30NS A1\n";
  StimulusGenerator generator;
  StimulusFileError error;
  ASSERT_EQ(ParseStimulusFile(file, {"A3", "A2", "A1", "A0", "B"}, "S.STM", generator, error), 0);
  EXPECT_EQ(generator.format, "11111");
  EXPECT_EQ(generator.width, 5);
  ExpectCommands(generator, {{kStimAbsolute, 0.0, "11111"}, {kStimRelative, 10e-9, "01010"}, {kStimAbsolute, 30e-9, "10101"}});
  ASSERT_EQ(ParseStimulusFile(file, {"B", "A0"}, "S.STM", generator, error), 0);
  ExpectCommands(generator, {{kStimAbsolute, 0.0, "11"}, {kStimRelative, 10e-9, "01"}, {kStimAbsolute, 30e-9, "10"}});
}

// Octal groups, a time scale, comments after ";" and "*", commas between words, and the letters
// of a group repeated over its bits.
TEST(StimulusFileTest, TimescaleCommentsAndLettersInGroups) {
  const std::string file = "* clock and data\nTIMESCALE = 1NS\nOCT(C2 C1 C0), D ; the names\n\n0 0,0\n5 7Z ; five ns\n+ 5 X1\n";
  StimulusGenerator generator;
  StimulusFileError error;
  ASSERT_EQ(ParseStimulusFile(file, {"C2", "C1", "C0", "D"}, "S.STM", generator, error), 0) << error.id;
  ExpectCommands(generator, {{kStimAbsolute, 0.0, "0000"}, {kStimAbsolute, 5e-9, "111Z"}, {kStimRelative, 5e-9, "XXX1"}});
}

struct RefusedFile {
  const char* text;
  Signals pins;
  int id;
  int line;
};

TEST(StimulusFileTest, MalformedFilesAreRefusedNamingTheFaultAndItsLine) {
  const std::vector<RefusedFile> cases = {
      {"A\n0 1\n", {"A"}, 13261, 0},                        // no empty line after the header
      {"A\n\n", {"A"}, 13261, 0},                           // no data
      {"HEX(A B C)\n\n0 0\n", {"A"}, 13252, 1},             // a group short of names
      {"HEX A B C D\n\n0 0\n", {"A"}, 11901, 1},            // "(" missing
      {"OCT(A B C D\n\n0 0\n", {"A"}, 11901, 1},            // ")" missing
      {"A B\n\n0 1\n", {"A", "B"}, 13254, 3},               // too few values
      {"A B\n\n0 123\n", {"A", "B"}, 13254, 3},             // too many values
      {"HEX(A B C D)\n\n0 G\n", {"A"}, 13192, 3},           // no hexadecimal digit
      {"OCT(A B C)\n\n0 8\n", {"A"}, 13192, 3},             // no octal digit
      {"A\n\n0 2\n", {"A"}, 13192, 3},                      // no bit
      {"A B\n\n0 11\n", {"Q"}, 13255, 2},                   // a pin's signal is not in the header
      {"TIMESCALE 2\nA\n\n0 1\n", {"A"}, 13257, 1},
      {"TIMESCALE = 2 3\nA\n\n0 1\n", {"A"}, 13253, 1},
  };
  for (const RefusedFile& c : cases) {
    SCOPED_TRACE(c.text);
    StimulusGenerator generator;
    StimulusFileError error;
    EXPECT_EQ(ParseStimulusFile(c.text, c.pins, "S.STM", generator, error), c.id);
    EXPECT_EQ(error.id, c.id);
    EXPECT_EQ(error.line, c.line);
  }
  // 257 names on lines of 16.
  std::string many;
  for (int i = 0; i < 257; ++i) many += "S" + std::to_string(i) + (i % 16 == 15 ? "\n" : " ");
  StimulusGenerator generator;
  StimulusFileError error;
  EXPECT_EQ(ParseStimulusFile(many + "\n\n0 1\n", {"S0"}, "S.STM", generator, error), 13256);
  EXPECT_EQ(error.number, 256);
}

}  // namespace
