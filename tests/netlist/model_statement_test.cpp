/*
 * Tests the table of .MODEL statements: how a text becomes a row, which texts are refused, how
 * rows are found by type, scope and name, and how tolerance words and amounts are read. An
 * accepted statement is appended to defs_.modelStatements, and a search returns an index into it
 * or -1, so the expected numbers follow from the order of the Parse calls. A refused statement
 * must return kErrorReported, leave one message in sink_ and add no row.
 */
#include "netlist/model_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "models/model_type_table.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

TEST_F(ModelStatementTest, StatementsBecomeRows) {
  struct Case {
    const char* text;
    const char* name;
    int type;
    int levelType;
    const char* ako;  // null: no AKO clause
    const char* params;
  };
  // The stored list is upper-cased and loses its outer brackets. The closing one and a separating
  // comma each turn into a blank, hence the trailing blank of D2 and the two blanks in Q1, while
  // F(1,2) keeps its own brackets and comma. LEVEL affects levelType alone: M4 stays kModelPmos
  // but gets kModelBsim1P, and LEVEL=2 leaves both the same.
  const Case cases[] = {
      {".MODEL D1 D", "D1", kModelDiode, kModelDiode, nullptr, ""},
      {".model d2 d(is=1e-14 n=1.5)", "D2", kModelDiode, kModelDiode, nullptr, "IS=1E-14 N=1.5 "},
      {".MODEL Q1 NPN BF=100, VAF=50", "Q1", kModelNpn, kModelNpn, nullptr, "BF=100  VAF=50"},
      {".MODEL Q2 NPN (BF=F(1,2)) X=1", "Q2", kModelNpn, kModelNpn, nullptr, "BF=F(1,2)  X=1"},
      {".MODEL Q3 AKO : Q1 NPN (BF=20)", "Q3", kModelNpn, kModelNpn, "Q1", "BF=20 "},
      {".MODEL M1 NMOS (LEVEL=2 KP=1E-5)", "M1", kModelNmos, kModelNmos, nullptr, "LEVEL=2 KP=1E-5 "},
      {".MODEL M4 PMOS (LEVEL = 4)", "M4", kModelPmos, kModelBsim1P, nullptr, "LEVEL = 4 "},
      {".MODEL M5 NMOS LEVEL=5", "M5", kModelNmos, kModelBsim2N, nullptr, "LEVEL=5"},
      {".MODEL M8 NMOS (TOX=1N LEVEL=8)", "M8", kModelNmos, kModelBsim3N, nullptr, "TOX=1N LEVEL=8 "},
      {".MODEL L1 LPNP", "L1", kModelLateralPnp, kModelLateralPnp, nullptr, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Parse(c.text), kOk) << c.text;
    const ModelStatement& row = LastRow();
    EXPECT_EQ(row.name, c.name) << c.text;
    EXPECT_EQ(row.type, c.type) << c.text;
    EXPECT_EQ(row.levelType, c.levelType) << c.text;
    EXPECT_EQ(row.akoName.has_value(), c.ako != nullptr) << c.text;
    if (c.ako) {
      EXPECT_EQ(*row.akoName, c.ako) << c.text;
    }
    EXPECT_EQ(row.paramText, c.params) << c.text;
    EXPECT_EQ(row.scope, kCircuitScope);
    // Holds for Q3 too, although its base Q1 is already in the table: parsing notes the AKO name
    // and does not look it up.
    EXPECT_EQ(row.akoIndex, -1);
  }
  EXPECT_TRUE(sink_.Messages().empty());
}

// kOk here means that the text is not a model statement and was passed over. .MODELX shows that
// the keyword has to end after .MODEL.
TEST_F(ModelStatementTest, OtherTextsAreNotModelStatements) {
  for (const char* text : {".MODELX D1 D", ".PARAM X=1", "R1 1 2 10", ""}) {
    EXPECT_EQ(Parse(text), kOk) << text;
  }
  EXPECT_TRUE(defs_.modelStatements.empty());
}

TEST_F(ModelStatementTest, MalformedStatementsAreReportedAndLeaveTheTableAsItWas) {
  // KEEP serves twice: the last case collides with it, and it fixes the row count at 1, so that a
  // row left behind by a refused statement shows.
  ASSERT_EQ(Parse(".MODEL KEEP D"), kOk);
  struct Case {
    const char* text;
    int message;
  };
  const Case cases[] = {
      {".MODEL", 11859},
      {".MODEL D9", 11859},
      {".MODEL (D9) D", 11859},
      {".MODEL D9 DIODE", 11855},
      {".MODEL PI D", 10889},
      {".MODEL D9 D(IS=1 N=2", 11900},
      {".MODEL D9 D((IS=1)", 11900},
      {".MODEL KEEP D(IS=2)", 10896},
  };
  for (const Case& c : cases) {
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(Parse(c.text), kErrorReported) << c.text;
    ASSERT_EQ(sink_.Messages().size(), before + 1) << c.text;
    EXPECT_EQ(sink_.Messages().back().message_id, c.message) << c.text;
    EXPECT_EQ(sink_.Messages().back().caption_kind, "Error") << c.text;
    EXPECT_EQ(defs_.modelStatements.size(), 1u) << c.text;
  }
  // Each case adds exactly one message, so message and case share an index. The short form shows
  // only what was understood: DIODE is no type, so none stands after D9.
  EXPECT_EQ(sink_.Messages()[3].text, "Illegal model type 'DIODE'.\nText:\t.model D9 (...)");
  EXPECT_EQ(sink_.Messages()[5].text, "Expecting ')'.\nText:\t.model D9 D(...)");
  EXPECT_EQ(sink_.Messages()[7].text, "Duplicate definition.\nText:\tKEEP");
}

// A definition is a duplicate only if name, type and scope all agree; a change in scope or in type
// alone is enough for a new row.
TEST_F(ModelStatementTest, TheSameNameMayBeDefinedInAnotherScopeOrWithAnotherType) {
  ASSERT_EQ(Parse(".MODEL X1 D"), kOk);
  EXPECT_EQ(Parse(".MODEL X1 D", kGlobalIncludeScope), kOk);
  EXPECT_EQ(Parse(".MODEL X1 NPN"), kOk);
  EXPECT_EQ(defs_.modelStatements.size(), 3u);
  // Names are kept whole: two long names that differ only at their ends are two models.
  const std::string long_name(120, 'N');
  ASSERT_EQ(Parse(".MODEL " + long_name + "A D"), kOk);
  ASSERT_EQ(Parse(".MODEL " + long_name + "B D"), kOk);
  // The three X1 rows are 0 to 2, so the long names take 3 and 4. If names were cut at 120
  // characters, the second would count as a duplicate of the first.
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, kCircuitScope, long_name + "B"), 4);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelStatementTest, ContinuationAndCommentLinesOfMultiLineTexts) {
  StatementSource file;
  file.origin = kOriginTextFile;
  file.line = 12;
  file.fileName = "LIB.CIR";
  // The open bracket in the comment line must not be counted, or the one after N=2 would close it
  // and leave the list unbalanced. The text from the semicolon on is dropped as well.
  ASSERT_EQ(ParseModelStatement(defs_, ".MODEL D1 D\n+ (IS=1\n* a comment (\n+ N=2) ; done", 1, file), kOk);
  // The row keeps the line handed in with the source, although the statement runs over four lines.
  EXPECT_EQ(LastRow().source.line, 12);
  EXPECT_EQ(LastRow().source.fileName, "LIB.CIR");
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->values[1], 1.0);
  EXPECT_EQ(model->values[2], 2.0);
}

TEST_F(ModelStatementTest, ParameterNamesAndAliases) {
  struct Case {
    int type;
    const char* name;
    int row;
  };
  const Case cases[] = {
      {kModelNpn, "VAF", 3},      {kModelNpn, "va", 3},       {kModelPnp, "IK", 4},
      {kModelLateralPnp, "PT", 40}, {kModelNpn, "CCS", 28},    {kModelDiode, "VA", -1},
      {kModelTransmissionLine, "Z0", 0}, {kModelTransmissionLine, "ZO", 0},
      {kModelBsim3N, "JSW", 11},  {kModelBsim2N, "JSW", -1},  {kModelBsim1P, "TEMP", 29},
      {kModelBsim1N, "WDF", 2},   {kModelBsim2P, "LPHI", 39}, {kModelBsim2P, "WDF", -1},
      {kModelDiode, "NOPE", -1},  {kModelDiode, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", -1},
  };
  for (const Case& c : cases) {
    // Aliases belong to a type: VA finds row 3 for NPN but nothing for a diode, and JSW exists for
    // BSIM3 but not for BSIM2. Case does not matter, and an unknown name, however long, gives -1.
    EXPECT_EQ(FindModelParamIndex(c.type, c.name), c.row) << ModelTypeOf(c.type).spiceName << " " << c.name;
  }
}

TEST_F(ModelStatementTest, ScopeSearchClimbsToTheIncludeFile) {
  // Scope 3 is called from scope 2, which is called from the circuit.
  defs_.scopes.resize(4);
  defs_.scopes[2].parentScope = kCircuitScope;
  defs_.scopes[3].parentScope = 2;
  // Rows in order: G is 0, SUB of scope 2 is 1, SUB of scope 3 is 2, and B is 3.
  ASSERT_EQ(Parse(".MODEL G D", kGlobalIncludeScope), kOk);
  ASSERT_EQ(Parse(".MODEL SUB D", 2), kOk);
  ASSERT_EQ(Parse(".MODEL SUB D", 3), kOk);
  ASSERT_EQ(Parse(".MODEL B NMOS (LEVEL=8)"), kOk);
  // The search goes up from scope 3 through 2 and the circuit before it reaches the include scope
  // that holds G.
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, 3, "G"), 0);
  // The nearest scope wins, and the search never goes down: scope 3 sees its own SUB, scope 2 sees
  // row 1, and the circuit sees neither.
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, 3, "SUB"), 2);
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, 2, "SUB"), 1);
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, kCircuitScope, "SUB"), -1);
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, kGlobalIncludeScope, "G"), 0);
  EXPECT_EQ(FindModelStatement(defs_, kModelDiode, 3, ""), -1);
  // A BSIM3 model is searched as the NMOS statement that chose it.
  EXPECT_EQ(FindModelStatement(defs_, kModelBsim3N, 3, "B"), 3);
  EXPECT_EQ(defs_.modelStatements[3].levelType, kModelBsim3N);
}

// A part with just enough behind it for a model search. It is also its own message component, so
// that a missing model is reported under the part name D7.
class FakePart : public ModelNamingPart, public MessageComponent {
 public:
  FakePart(std::string model, int type) : model_(std::move(model)), type_(type) {}
  // Any attribute other than the model name answers with io_, so a test sets io_ to give the part
  // an I/O model.
  std::string AttributeValue(int attributeId) const override { return attributeId == kAttrModel ? model_ : io_; }
  int DefinitionModelType() const override { return type_; }
  int ScopeIndex() const override { return kCircuitScope; }
  const MessageComponent* Component() const override { return this; }
  std::optional<std::string> PartName() const override { return "D7"; }

  std::string io_;

 private:
  std::string model_;
  int type_;
};

TEST_F(ModelStatementTest, PartsFindTheirModelsOrSayWhichIsMissing) {
  ASSERT_EQ(Parse(".MODEL D1N4148 D"), kOk);
  ASSERT_EQ(Parse(".MODEL IO_STD UIO"), kOk);
  // The blanks and the lower case are deliberate: the name must still match D1N4148.
  FakePart part(" d1n4148 ", kModelDiode);
  part.io_ = "IO_STD";
  EXPECT_EQ(FindPartModel(defs_, part, kAttrModel), 0);
  // The part's own type is diode, yet the UIO row is found: for this attribute the attribute
  // decides the type that is searched.
  EXPECT_EQ(FindPartModel(defs_, part, kAttrIoModel), 1);
  FakePart missing("D99", kModelDiode);
  missing.io_ = "IO_X";
  EXPECT_EQ(FindPartModel(defs_, missing, kAttrModel), -1);
  EXPECT_EQ(FindPartModel(defs_, missing, kAttrIoModel), -1);
  // One message per failed search, with a number that depends on the attribute: 10834 for the
  // model, 10852 for the I/O model.
  EXPECT_EQ(MessageIds(), (std::vector<int>{10834, 10852}));
  EXPECT_EQ(sink_.Messages()[0].text, "Missing model statement 'D99'.\nPart:\tD7");
}

TEST_F(ModelStatementTest, ToleranceWords) {
  struct Case {
    const char* word;
    size_t used;
    bool lot;
    const char* track;
    int distribution;
  };
  const Case cases[] = {
      {"LOT", 3, true, "", 0},          {"dev", 3, false, "", 0},
      {"DEV/5", 5, false, "5", 0},      {"LOT/2/GAUSS", 11, true, "2", 1},
      {"DEV/UNIFORM", 11, false, "", 2}, {"lot/3/wcase", 11, true, "3", 3},
      {"LOT/2/GAUSSX", 6, true, "2", 0}, {"LOTX", 3, true, "", 0},
      {"LO", 0, false, "", 0},          {"RS", 0, false, "", 0},
  };
  for (const Case& c : cases) {
    ToleranceSpec spec;
    // The result is the number of characters used, 0 if the word is no tolerance. LOT/2/GAUSSX
    // stops at 6, after the second slash, and leaves GAUSSX to the caller. A distribution may also
    // follow without a track, as in DEV/UNIFORM.
    EXPECT_EQ(ParseToleranceSpec(c.word, spec), c.used) << c.word;
    EXPECT_EQ(spec.isLot, c.lot) << c.word;
    // The track stays text at this stage; its range is checked when the record is set.
    EXPECT_EQ(spec.trackText, c.track) << c.word;
    EXPECT_EQ(spec.distribution, c.distribution) << c.word;
  }
}

TEST_F(ModelStatementTest, ToleranceValuesArePercentagesOfTheNominalOrAbsolute) {
  ToleranceSpec lot;
  ParseToleranceSpec("LOT/4/UNIFORM", lot);
  ToleranceRecord record;
  // 5% of the nominal 10 is stored as 0.5; the blank after the percent sign does no harm.
  EXPECT_EQ(SetToleranceRecord(record, 10, "5% ", lot), kOk);
  EXPECT_DOUBLE_EQ(record.lot, 0.5);
  EXPECT_EQ(record.lotTrack, 4);
  EXPECT_EQ(record.lotDistribution, 2);
  // A LOT word fills only the LOT half of the record, so DEV still reads -1, not given.
  EXPECT_EQ(record.dev, -1.0);

  ToleranceSpec dev;
  ParseToleranceSpec("DEV", dev);
  EXPECT_EQ(SetToleranceRecord(record, 10, "-0.25", dev), kOk);
  // A tolerance is a distance, so its sign is dropped: -0.25 becomes 0.25.
  EXPECT_EQ(record.dev, 0.25);
  // A zero percentage comes out as 0 even when the nominal value is not given.
  EXPECT_EQ(SetToleranceRecord(record, NotGivenValue, "0%", dev), kOk);
  EXPECT_EQ(record.dev, 0.0);

  ParseToleranceSpec("DEV/12", dev);
  EXPECT_EQ(SetToleranceRecord(record, 10, "1", dev), kErrorToleranceTrackRange);
  // The refused 12 is not kept: 255 lies outside the 0 to 9 that a typed track can have.
  EXPECT_EQ(record.devTrack, 255);
}

}  // namespace
