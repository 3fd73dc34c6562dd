// Waveform import: the calls cut out of expressions, the blocks and columns read from numeric
// text files, and the interpolation at the run's points.
#include "plots/waveform_import.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(WaveformImportTest, CallsAreCutOutOfTheExpression) {
  // For a failing text only the result is compared, so its rewritten text is null and its records
  // are empty.
  struct Case {
    const char* text;
    int result;
    const char* rewritten;  // when the result is 0
    std::vector<std::pair<std::string, std::string>> records;
  };
  // A call shrinks to its name and one space, and its arguments move to a record. In the first
  // text the bracket closing V(OUT) belongs to the argument, and the next one ends the call.
  // MYIMPORT is left alone because the name must not be the tail of a longer one. IMPORT takes
  // bare arguments, while WaveformX and WaveformY need both in quotes with a comma between.
  const Case cases[] = {
      {"IMPORT(out.tno,V(OUT))*2", 0, "IMPORT *2", {{"out.tno", "V(OUT)"}}},
      {"WaveformY(\"sine\", \"v(1)\") + WAVEFORMX ( \"f\" , \"l\" )", 0, "WaveformY  + WAVEFORMX ",
       {{"sine", "v(1)"}, {"f", "l"}}},
      {"MYIMPORT(1)+V(1)", 0, "MYIMPORT(1)+V(1)", {}},
      {"IMPORT V(1)", kImportMissingOpenId, nullptr, {}},
      {"IMPORT(a,b", kImportMissingCloseId, nullptr, {}},
      {"IMPORT(a)", kImportIllegalId, nullptr, {}},
      {"WaveformX(a,\"b\")", kImportExpectingId, nullptr, {}},
      {"WaveformX(\"a\" \"b\")", kImportExpectingId, nullptr, {}},
      {"WaveformX(\"a\",\"b\"", kImportMissingCloseId, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The parser rewrites its text in place, so each case works on its own copy.
    std::string text = c.text;
    std::vector<ImportRecord> records;
    std::string argument;
    EXPECT_EQ(ParseImportCalls(text, records, argument), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(text, c.rewritten);
    ASSERT_EQ(records.size(), c.records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].fileName, c.records[i].first);
      EXPECT_EQ(records[i].name, c.records[i].second);
    }
  }
  // Position 2 is just after "2*". The search ignores case and allows a blank before the bracket,
  // but with the flag set the same text gives no match.
  EXPECT_EQ(FindImportCall("2*import (x,y)", false), 2u);
  EXPECT_EQ(FindImportCall("2*import (x,y)", true), std::string::npos);
}

TEST(WaveformImportTest, HeaderLinesMatchTheRun) {
  // The temperature is left at its default, which the 27 in the header lines has to match.
  ImportRunMatch stepped;
  stepped.stepping = true;
  stepped.steps = {{"R1", 2000.0}};
  ImportRunMatch second;
  second.runNumber = 2;
  // A stepped name must match as a whole word, so XR1 is not R1, and its value as a whole number,
  // so 20000 is not 2000. Further names such as R2 do no harm. The "* ANY" line matches without
  // giving a temperature or a step value.
  const struct {
    const char* line;
    const ImportRunMatch* match;
    bool matches;
  } cases[] = {
      {"TEMPERATURE = 27 R1 = 2000", &stepped, true},
      {"TEMPERATURE = 27 R1=2000 R2 = 5", &stepped, true},
      {"TEMPERATURE = 27 R1 = 1000", &stepped, false},
      {"TEMPERATURE = 27 XR1 = 2000", &stepped, false},
      {"TEMPERATURE = 27 R1 = 20000", &stepped, false},
      {"* ANY", &stepped, true},
      {"TEMPERATURE = 27 CASE = 2", &second, true},
      {"TEMPERATURE = 27 CASE = 3", &second, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportBlockMatchesRun(c.line, *c.match), c.matches) << c.line;
}

// A numeric output of two runs: the block of the run's temperature is read by the column
// positions of its column line, with the units line's scales.
constexpr const char* kTwoRuns =
    "Transient Analysis\r\n"
    "Temperature = 27\r\n"
    "T         V(OUT)    V(IN)\r\n"
    "(MS)      (MV)      (V)\r\n"
    "0.0000    0.0000    1.000\r\n"
    "0.1000    50.0000   1.000\r\n"
    "0.2000    90.0000   1.000\r\n"
    "\r\n"
    "Temperature = 50\r\n"
    " T V(OUT)\r\n"
    " 0 7\r\n"
    " 1 8\r\n";

TEST(WaveformImportTest, TheRunsBlockIsReadWithItsUnits) {
  ImportRecord record;
  record.name = "v(out)";
  std::istringstream in(kTwoRuns);
  // The list holds the accepted names of the main column; here the file's T matches its second
  // entry. The waveform's name is found whatever its case.
  ASSERT_EQ(ReadImportColumns(in, {"TIME", "T"}, ImportRunMatch{}, false, record), 0);
  ASSERT_EQ(record.points.size(), 3u);
  // The units line scales both columns: 0.1 ms becomes 1e-4 and 50 mV becomes 0.05.
  EXPECT_NEAR(record.points[1].main, 1e-4, 1e-18);
  EXPECT_NEAR(record.points[1].re, 0.05, 1e-15);
  EXPECT_TRUE(record.ascending);

  ImportRunMatch hot;
  hot.temperature = 50;
  // The first read has consumed its stream, so the second needs a new one. The record is reused on
  // purpose: it must end with 2 points, not 3 + 2.
  std::istringstream again(kTwoRuns);
  ASSERT_EQ(ReadImportColumns(again, {"TIME", "T"}, hot, false, record), 0);
  ASSERT_EQ(record.points.size(), 2u);
  // This block has no units line, so its numbers are taken unscaled.
  EXPECT_EQ(record.points[1].re, 8.0);
}

// A numeric output file heads only its later runs' tables: its first table is the first run's.
TEST(WaveformImportTest, TheUnheadedFirstTableOfANumericOutputIsTheFirstRuns) {
  // The "Linear 27,50" line lists the temperatures of the analysis and does not head a block. Only
  // the second table has a heading of its own, with its temperature and case number.
  const char* file =
      "Quanterel\r\n\r\nTransient Analysis of rc\r\n\r\n"
      "Temperature          Linear 27,50\r\n\r\n"
      "       T V(OUT)\r\n  (mSec)    (V)\r\n  0.0000  1.0000\r\n  1.0000  3.0000\r\n\r\n"
      "                 Temperature = 50 Case= 2\r\n\r\n"
      "       T V(OUT)\r\n  (mSec)    (V)\r\n  0.0000  5.0000\r\n  1.0000  7.0000\r\n";
  struct Case {
    double temperature;
    int run;
    bool unheaded;
    int result;
    double second;  // the second point's value
  };
  // With the flag set, run 1 gets the unheaded table and its second value 3, while run 2 still
  // skips to its headed table and reads 7. Without the flag, run 1 finds no block and run 2 is
  // unaffected.
  for (const Case& c : {Case{27, 1, true, 0, 3.0}, Case{50, 2, true, 0, 7.0}, Case{27, 1, false, kImportNoBlockId, 0.0},
                        Case{50, 2, false, 0, 7.0}}) {
    SCOPED_TRACE(c.run);
    ImportRunMatch match;
    match.temperature = c.temperature;
    match.runNumber = c.run;
    match.unheadedFirstBlock = c.unheaded;
    ImportRecord record;
    record.name = "V(OUT)";
    std::istringstream in(file);
    ASSERT_EQ(ReadImportColumns(in, {"TIME", "T"}, match, false, record), c.result);
    if (c.result != 0) continue;
    ASSERT_EQ(record.points.size(), 2u);
    // The main column is in mSec, so 1.0 is read as 1e-3, while the V column keeps its value.
    EXPECT_DOUBLE_EQ(record.points[1].main, 1e-3);
    EXPECT_DOUBLE_EQ(record.points[1].re, c.second);
  }
}

TEST(WaveformImportTest, FilesWithoutTheWaveformAreRefused) {
  // The first two cases differ in what is lacking: a block that matches but has no such column, or
  // no matching block at all.
  const struct {
    const char* text;
    const char* name;
    int result;
    size_t points;
  } cases[] = {
      {"TEMP = 27\nT V(1)\n0 1\n1 2\n", "V(2)", kImportNotFoundId, 0},        // no such column
      {"TEMP = 30\nT V(1)\n0 1\n1 2\n", "V(1)", kImportNoBlockId, 0},         // no block of 27
      {"TEMP = 27\nT V(1)\n0 1\n-1 2\n3 4\n", "V(1)", 0, 1},                  // "-" ends the block
      {"TEMP = 27\nT V(1)\n(US) (V)\n5 1\n", "V(1)", 0, 1},                    // microseconds
      {"TEMP = 27\nT V(1)\n0 1\n1\n2 3\n", "V(1)", 0, 1},                      // a short line empties
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ImportRecord record;
    record.name = c.name;
    std::istringstream in(c.text);
    EXPECT_EQ(ReadImportColumns(in, {"T"}, ImportRunMatch{}, false, record), c.result);
    EXPECT_EQ(record.points.size(), c.points);
  }
  // The table above compares only point counts, so the microsecond case is read again for its
  // value: 5 becomes 5e-6.
  ImportRecord micro;
  micro.name = "V(1)";
  std::istringstream in("TEMP = 27\nT V(1)\n(US) (V)\n5 1\n");
  ReadImportColumns(in, {"T"}, ImportRunMatch{}, false, micro);
  EXPECT_NEAR(micro.points[0].main, 5e-6, 1e-20);
}

TEST(WaveformImportTest, InterpolationFollowsTheRunsPoints) {
  ImportRecord record;
  record.points = {{0.0, 0.0, 0.0}, {1.0, 10.0, 0.0}, {3.0, 30.0, 0.0}};
  // Between points the value is linear: x = 2 lies halfway from (1, 10) to (3, 30) and gives 20.
  // Outside the points the nearest end value holds, so -1 gives 0 and 9 gives 30. The last x goes
  // back to 0.25 after 9, so lookups on one record need not ascend.
  const struct {
    double x;
    double value;
  } analog[] = {{-1, 0}, {0.5, 5}, {2, 20}, {3, 30}, {9, 30}, {0.25, 2.5}};
  for (const auto& c : analog) {
    InterpolateImportedData(record, c.x, false);
    EXPECT_DOUBLE_EQ(record.result.re, c.value) << c.x;
  }
  // A digital import holds each state until the next point's time.
  ImportRecord states;
  states.points = {{0.0, 0.0, 0.0}, {1e-6, 3.0, 0.0}, {2e-6, 5.0, 0.0}};
  // A new state counts from its own time, so 1e-6 already gives 3. At 1.5e-6 the state is still 3,
  // where a linear reading would give 4.
  const struct {
    double x;
    double state;
  } digital[] = {{0.5e-6, 0}, {1e-6, 3}, {1.5e-6, 3}, {2.5e-6, 5}};
  for (const auto& c : digital) {
    InterpolateImportedData(states, c.x, true);
    EXPECT_EQ(states.result.re, c.state) << c.x;
  }
}

}  // namespace
