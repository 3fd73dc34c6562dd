/*
 * Checks that models written as text read back with the same values, that long lists break at the
 * width asked for, and that added statements get the right place in a circuit's text. The round
 * trip parses a statement, takes the values of its object, lets WriteModelStatement format them,
 * joins the lines and parses the result under a new name. With no flags set, a row whose value
 * equals the type's default is left out, which is why a default model has an empty list.
 */
#include "netlist/model_text_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "engine/simulation_options.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

// A written statement as a reader meets it: line breaks and "+" marks joined.
std::string Joined(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      // The break becomes a blank so that the parameters on both sides stay apart. A plus sign is
      // dropped only directly after a break; one inside a value is kept.
      out.push_back(' ');
      if (i + 1 < text.size() && text[i + 1] == '+') ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

class ModelTextWriterTest : public ModelStatementTest {
 protected:
  // The values of a statement's model object, parameter rows only.
  std::vector<double> ValuesOf(const std::string& statement) {
    EXPECT_EQ(Parse(statement), kOk) << statement;
    // Parse appends, so the statement just read is the last row.
    const int row = static_cast<int>(defs_.modelStatements.size()) - 1;
    SimModel* model = ModelFor(row);
    EXPECT_NE(model, nullptr) << statement;
    // The null needs its own test because EXPECT goes on after a failure, and ASSERT can't be used
    // in a function that returns a value.
    if (model == nullptr) return {};
    // The row count comes from the object's type, since LEVEL can give a statement's object
    // another type than the one it names.
    const int type = ObjectModelType(LastRow());
    return std::vector<double>(model->values.begin(), model->values.begin() + ModelTypeOf(type).rowCount);
  }
};

TEST_F(ModelTextWriterTest, WrittenModelsReadBackEqual) {
  struct Case {
    const char* statement;
    const char* written_name;
  };
  const Case cases[] = {
      {".MODEL DX D (IS=2.5n N=1.75 RS=0.6 BV=100 IBV=100u CJO=2p VJ=0.7 M=0.33 TT=5n)", "DX_W"},
      {".MODEL QX NPN (IS=14f BF=200 VAF=74 IKF=0.3 ISE=14f NE=1.5 BR=4 RB=10 RC=1 CJE=22p CJC=7p TF=0.4n "
       "TR=50n XTB=1.5)",
       "QX_W"},
      {".MODEL QP PNP (IS=10f BF=150 VAF=100)", "QP_W"},
      {".MODEL MX NMOS (LEVEL=1 VTO=0.8 KP=50u LAMBDA=0.02 GAMMA=0.4 PHI=0.65 CGSO=1n TOX=20n)", "MX_W"},
      {".MODEL MP PMOS (LEVEL=3 VTO=-0.9 KP=20u THETA=0.1)", "MP_W"},
      {".MODEL JX NJF (VTO=-2 BETA=1m LAMBDA=0.01 CGS=2p CGD=2p)", "JX_W"},
      {".MODEL OX OPA (LEVEL=2 A=100k GBW=3meg PM=55 ROUTAC=50 ROUTDC=150 SRP=10meg SRN=10meg)", "OX_W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::vector<double> values = ValuesOf(c.statement);
    // Taken before the inner loop, whose own calls of ValuesOf add rows and so change what LastRow
    // returns.
    const int type = ObjectModelType(LastRow());
    for (const int flags : {0, kWritePlusContinuation, kWriteEveryParam | kWritePlusContinuation}) {
      // The flags make the name unique. A second DX_W of the same type and scope would be refused
      // as a duplicate.
      const std::string name = c.written_name + std::to_string(flags);
      const std::string text = WriteModelStatement(type, flags, 0, values, name, {}, {});
      SCOPED_TRACE(text);
      EXPECT_EQ(text.rfind(".MODEL " + name + " ", 0), 0u);
      const std::vector<double> again = ValuesOf(Joined(text));
      ASSERT_EQ(again.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        // The tolerance is relative, so a value of 0 has to come back as exactly 0.
        EXPECT_NEAR(again[i], values[i], 1e-14 * std::fabs(values[i])) << GetModelParamName(type, static_cast<int>(i));
      }
    }
  }
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelTextWriterTest, DefaultsWriteAnEmptyListAndAlwaysWrittenRows) {
  const ModelTypeInfo& diode = ModelTypeOf(kModelDiode);
  std::vector<double> values;
  for (int row = 0; row < diode.rowCount; ++row) values.push_back(diode.params[row].defaultValue);
  EXPECT_EQ(WriteModelStatement(kModelDiode, 0, 0, values, "DEF", {}, {}), ".MODEL DEF D ( )");
  // A type's defaults: nothing differs, and a row left not given is never written "undefined".
  EXPECT_EQ(WriteModelStatementWithAko(defs_, kModelNmos, 0, "mdef", nullptr, false, nullptr, nullptr),
            ".MODEL MDEF NMOS ( )");
  // A row text replaces the formatted value.
  std::vector<std::string> texts(static_cast<size_t>(diode.rowCount));
  // IS still has its default here, but a row with a text is written all the same; the rows with
  // empty texts go by their numbers.
  texts[static_cast<size_t>(FindModelParamIndex(kModelDiode, "IS"))] = "{ISVAL}";
  EXPECT_EQ(WriteModelStatement(kModelDiode, 0, 0, values, "T", {}, texts), ".MODEL T D (IS={ISVAL})");
}

TEST_F(ModelTextWriterTest, LongListsBreakBeforeTheWidth) {
  const std::vector<double> values =
      ValuesOf(".MODEL QX NPN (IS=14f BF=200 VAF=74 IKF=0.3 ISE=14f NE=1.5 BR=4 RB=10 RC=1 CJE=22p CJC=7p TF=0.4n)");
  // The width the caller's run gives; 0 (WIDTH not set) breaks before 80.
  for (const auto& [width, limit] : {std::pair{0, 80u}, std::pair{80, 80u}, std::pair{40, 40u}}) {
    SCOPED_TRACE(width);
    const std::string text = WriteModelStatement(kModelNpn, kWritePlusContinuation, width, values, "QX", {}, {});
    size_t start = 0;
    int lines = 0;
    size_t longest = 0;
    // Steps over the two characters of each line break. The last line has none, so its end is the
    // text's size, and the step past it ends the loop.
    for (size_t end = 0; start < text.size(); start = end + 2, ++lines) {
      end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      EXPECT_LE(line.size(), limit) << line;
      longest = std::max(longest, line.size());
      // The first line begins with .MODEL; the mark is due on the continuation lines only.
      if (lines > 0) {
        EXPECT_EQ(line.rfind("+ ", 0), 0u) << line;
      }
    }
    EXPECT_GE(lines, 2);
    // Lines are filled up to the width, not broken early.
    EXPECT_GT(longest, limit - 12);
  }
}

TEST_F(ModelTextWriterTest, TheSettingsWidthIsReadFromItsTextAndLeavesTheTextAlone) {
  const int row = FindSimulationOption("WIDTH");
  ASSERT_GE(row, 0);
  // The option texts are shared by the whole program, so the old one is put back at the end. The
  // loop uses only EXPECT, which does not return early, so the restoring line is reached.
  const std::string saved = SimulationOptionTexts[static_cast<size_t>(row)];
  // An empty text reads as the default, a value out of range as its limit.
  for (const auto& [text, width] : {std::pair{"", 80}, std::pair{"132", 132}, std::pair{"5", 10}, std::pair{"2k", 1000}}) {
    SCOPED_TRACE(text);
    SimulationOptionTexts[static_cast<size_t>(row)] = text;
    EXPECT_EQ(OptionSettingsWidth(), width);
    EXPECT_EQ(SimulationOptionTexts[static_cast<size_t>(row)], text);
  }
  SimulationOptionTexts[static_cast<size_t>(row)] = saved;
}

TEST_F(ModelTextWriterTest, StatementOfTheTableKeepsItsAkoClauseAndComment) {
  ASSERT_EQ(Parse(".MODEL BASE D (IS=1n)"), kOk);
  ASSERT_EQ(Parse(".MODEL CHILD AKO:BASE D (N=2)"), kOk);
  // Filled beforehand so that a string the writer leaves untouched would show.
  std::string source = "x";
  std::string comment = "x";
  const std::string text = WriteModelStatementWithAko(defs_, kModelDiode, 0, "CHILD", nullptr, true, &source, &comment);
  EXPECT_EQ(text.rfind(".MODEL CHILD AKO:BASE D (", 0), 0u) << text;
  EXPECT_NE(text.find("N=2"), std::string::npos) << text;
  EXPECT_EQ(text.back(), ')');
  EXPECT_EQ(source, "");
  EXPECT_EQ(comment, "");

  // The second half takes the model from a library entry instead of the table. All its values are
  // defaults except IS, so the list must come out as IS=7N alone, and the entry's memo becomes the
  // comment.
  ModelEntry entry;
  entry.type = kModelDiode;
  entry.memo = "library memo";
  for (int row = 0; row < ModelTypeOf(kModelDiode).rowCount; ++row) {
    entry.values.push_back(ModelTypeOf(kModelDiode).params[row].defaultValue);
  }
  entry.values[static_cast<size_t>(FindModelParamIndex(kModelDiode, "IS"))] = 7e-9;
  const std::string from_library =
      WriteModelStatementWithAko(defs_, kModelDiode, 0, "libd", &entry, false, nullptr, &comment);
  EXPECT_EQ(from_library, ".MODEL LIBD D (IS=7N)");
  EXPECT_EQ(comment, "library memo");
}

TEST(FindTextEndLineTest, AddedStatementsGoBeforeTheEndLine) {
  struct Case {
    std::vector<std::string> lines;
    bool schematic;
    int expected;
  };
  // The result is the index of the line to insert before. .ENDS does not count as .END, so the
  // second text gives 3, its last line. In a schematic .END has no effect: with .END at 0 the
  // answer is still 1, again the last line.
  const Case cases[] = {
      {{"* title", "R1 1 0 1k", ".END", "* after"}, false, 2},
      {{"* title", ".SUBCKT A 1", ".ENDS", "R1 1 0 1"}, false, 3},
      {{"* title", ".end", ".ends"}, false, 1},
      {{"* title", ".END"}, true, 1},
      {{".END", "R1 1 0 1"}, true, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindTextEndLine(c.lines, c.schematic), c.expected);
}

}  // namespace
