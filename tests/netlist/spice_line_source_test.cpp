#include "netlist/spice_line_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "netlist/netlist_build_state.h"
#include "tests/support/temporary_folder.h"

namespace {

class SpiceLineSourceTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }

  // Every logical line of the text, read with the flags.
  std::vector<std::string> Statements(const std::string& text, int flags = 0) {
    OpenCircuitLineSource(stack_, text, "TEST.CKT");
    std::vector<std::string> lines;
    std::string line;
    while (SpiceReaderHasLine(stack_)) {
      EXPECT_EQ(ReadSpiceLogicalLine(build_, CurrentLineSource(stack_), line, flags), 0);
      lines.push_back(line);
    }
    return lines;
  }

  NetlistBuildState build_;  // the build whose out-of-memory exit a failed read takes
  LineSourceStack stack_;
};

using Lines = std::vector<std::string>;

// A circuit's text read from memory is a copy the line source holds: once the sources are closed
// its room goes back, so that a large circuit's text is not held twice through its run.
TEST_F(SpiceLineSourceTest, ClosedSourcesGiveBackTheTextTheyHeld) {
  const std::string text = "T\n" + std::string(1 << 20, '*') + "\nR1 1 0 1K\n";
  ASSERT_EQ(Statements(text), (Lines{"T", "R1 1 0 1K"}));
  PopAllLineSources(stack_);
  for (const CIO& source : stack_.sources) {
    EXPECT_FALSE(source.line_source.has_text_buffer);
    EXPECT_LT(source.line_source.text_buffer.capacity(), size_t{1024});
  }
}

TEST_F(SpiceLineSourceTest, ContinuationAndCommentLinesJoinTheStatementBeforeThem) {
  EXPECT_EQ(Statements("Title\nR1 1 2\n* a comment\n+ 10k\nc1 1 0 1u ; a remark\n; more\n\n  v1 1 0 5"),
            (Lines{"TITLE", "R1 1 2   10K", "C1 1 0 1U", "", "V1 1 0 5"}));
  // Carriage returns and tabs are blanks; trailing blanks go.
  EXPECT_EQ(Statements("r1\t1 2 1k \r\n+ tc=1\r\n"), (Lines{"R1 1 2 1K   TC=1"}));
}

TEST_F(SpiceLineSourceTest, StatementStartLinesCountPhysicalLines) {
  OpenCircuitLineSource(stack_, "T\nR1 1 2\n+ 1K\n* c\nC1 2 0 1U\n", "X");
  std::string line;
  std::vector<int> starts;
  while (SpiceReaderHasLine(stack_)) {
    ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
    starts.push_back(StatementStartLine(CurrentLineSource(stack_)));
  }
  EXPECT_EQ(starts, (std::vector<int>{0, 1, 4}));
}

TEST_F(SpiceLineSourceTest, RawReadsKeepMarksAndLineBreaks) {
  EXPECT_EQ(Statements("R1 1 2\n+ 10k ; note\n* gone\n", RawLogicalLines), (Lines{"R1 1 2\n+ 10k ; note"}));
  // Raw reads of the statements as written keep comment lines too.
  EXPECT_EQ(Statements("R1 1 2\n+ 10k ; note\n* kept\n", RawLogicalLines | kKeepCommentLines),
            (Lines{"R1 1 2\n+ 10k ; note\n* kept"}));
}

// Two reads (two builds, or a library read inside a pass) each keep their own place and names.
TEST_F(SpiceLineSourceTest, TwoStacksReadApart) {
  LineSourceStack other;
  OpenCircuitLineSource(stack_, "T1\nR1 1 0 1\nR2 2 0 1\n", "FIRST");
  OpenCircuitLineSource(other, "T2\nC1 1 0 1\n", "SECOND");
  std::string line;
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
  EXPECT_EQ(line, "R1 1 0 1");
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(other), line), 0);
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(other), line), 0);
  EXPECT_EQ(line, "C1 1 0 1");
  EXPECT_FALSE(SpiceReaderHasLine(other));
  PopAllLineSources(other);
  ASSERT_TRUE(SpiceReaderHasLine(stack_));
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
  EXPECT_EQ(line, "R2 2 0 1");
  EXPECT_EQ(StatementStartLine(CurrentLineSource(stack_)), 2);
  EXPECT_EQ(CurrentLineSourceName(stack_), "FIRST");
  EXPECT_EQ(other.level, -1);
}

TEST_F(SpiceLineSourceTest, DotStatementsOnlyConsumesOtherStatementsWhole) {
  EXPECT_EQ(Statements("R1 1 2\n+ 10k\n.model d1 d\n+ (is=1)\n", kDotStatementsOnly),
            (Lines{"", ".MODEL D1 D   (IS=1)"}));
}

TEST_F(SpiceLineSourceTest, LinesOfAnyLengthAreReadWhole) {
  const std::string value(5000, '9');
  EXPECT_TRUE(Statements("R1 1 2 " + value + "\n+ " + value) == (Lines{"R1 1 2 " + value + "   " + value}));
}

TEST_F(SpiceLineSourceTest, JoiningBlanksCommentLinesAndMarks) {
  std::string text = "A\n* one\n* two\n+B ;x\nC";
  JoinContinuationLines(text, false);
  EXPECT_EQ(text, "A" + std::string(12, ' ') + "\n B   \nC");
  text = "A\n+B ;x";
  JoinContinuationLines(text, true);
  EXPECT_EQ(text, "A\n+B ;x");
}

TEST_F(SpiceLineSourceTest, IncludeFilesAreFoundWithoutCaseAndEndIntoTheTextBelow) {
  TemporaryFolder folder;
  const std::string path = folder.Write("Parts.Inc", "R2 2 0 1K\nR3 3 0 1K");
  OpenCircuitLineSource(stack_, "T\nR1 1 2 1K\nC1 2 0 1U\n", "X");
  std::string line;
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
  ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
  // The reader upper-cases statements, so the name comes in upper case.
  std::string upper = folder.path() + "/PARTS.INC";
  ASSERT_EQ(PushIncludeSource(stack_, nullptr, upper), 0) << upper;
  Lines read;
  while (SpiceReaderHasLine(stack_)) {
    ASSERT_EQ(ReadStatement(build_, CurrentLineSource(stack_), line), 0);
    read.push_back(line);
  }
  EXPECT_EQ(read, (Lines{"R2 2 0 1K", "R3 3 0 1K", "C1 2 0 1U"}));
  EXPECT_EQ(stack_.level, 0);
  EXPECT_NE(PushIncludeSource(stack_, nullptr, folder.Path("missing.inc")), 0);
  EXPECT_EQ(stack_.level, 0);
  (void)path;
}

}  // namespace
