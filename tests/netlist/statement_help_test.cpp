#include "netlist/statement_help.h"

#include <gtest/gtest.h>

namespace {

TEST(StatementHelpTest, StatementsAndPartLinesGiveTheirTopics) {
  struct Case {
    const char* line;
    bool inSchematic;
    int topic;
  };
  const Case cases[] = {
      {".TRAN 1N 100N", false, 7006},
      {"   .tran 1n 100n", false, 7006},    // blanks skipped, case ignored
      {".TRAN 1N 100N", true, 7006},       // a text circuit's statement still finds its topic
      {".MODEL D1N4148 D(IS=2N)", true, 7000},
      {".OPTIONS RELTOL=1E-4", false, 7009},
      {".OPT", false, 7009},               // the keyword alone
      {".OPTIONAL", false, 0},             // not followed by a blank
      {".INC \"x.lib\"", false, 7016},
      {".INCLUDE x.lib", false, 7016},
      {".LIBRARY", true, 7015},
      {".MACRO AMP(GAIN) amp.mac", true, 7017},
      {".PROBE", false, 0},                // a statement without a topic
      {".NOSUCH 1", false, 0},
      {"R1 1 2 1K", false, 6002},
      {"c2 1 0 1u", false, 6004},
      {"Q1 c b e QN", false, 6006},
      {"X1 1 2 AMP", false, 6019},         // the first kind with the letter
      {"U1 STIM(1,0)", false, 6016},
      {"+ continued", false, 0},
      {"; comment", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementHelpId(c.line, c.inSchematic), c.topic) << c.line;
}

}  // namespace
