/*
 * Checks how the texts of a sweep's limits fields become a sweep variable. ParseSweepVariableText
 * needs no run: it sorts a name text into source, temperature, define or model parameter and
 * returns any error number in its result. EvaluateSweepRange works in a run context, evaluates the
 * expressions of a range field into the variable and reports failures as messages, so its tests
 * use a fixture that records them.
 */
#include "engine/dc_sweep_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/dc_sweep.h"
#include "engine/run_control.h"
#include "engine/run_context.h"

namespace {

TEST(DcSweepTextTest, NameTextsSayWhatKindOfVariableTheyName) {
  struct Case {
    const char* text;
    int kind;
    const char* name;
    const char* model;
    const char* parameter;
    int error;
  };
  // Names come back trimmed and in upper case. A model parameter needs a type, a model and a
  // parameter in parentheses; "V1(X)" lacks the model and stays a source with an error. An
  // unclosed parenthesis gives 13582 and leaves the kind at 0.
  const Case cases[] = {
      {"V1", kSweepVariableSource, "V1", "", "", kOk},
      {"  vin ", kSweepVariableSource, "VIN", "", "", kOk},
      {"TEMP", kSweepVariableTemperature, "TEMP", "", "", kOk},
      {"temp x", kSweepVariableTemperature, "TEMP", "", "", 13583},
      {"TEMP(1)", kSweepVariableTemperature, "TEMP", "", "", 13583},
      {"PARAM rload", kSweepVariableParam, "RLOAD", "", "", kOk},
      {"PARAM", kSweepVariableParam, "", "", "", 13583},
      {"PARAM A B", kSweepVariableParam, "A B", "", "", 13583},
      {"NPN Q1(BF)", kSweepVariableModelParameter, "NPN", "Q1", "BF", kOk},
      {"npn q1 ( bf )", kSweepVariableModelParameter, "NPN", "Q1", "BF", kOk},
      {"NPN Q1()", kSweepVariableModelParameter, "NPN", "Q1", "", 13583},
      {"NPN Q1(BF) X", 0, "", "", "", 13583},
      {"V1(", 0, "", "", "", 13582},
      {"NPN Q1(BF", 0, "", "", "", 13582},
      {"V1 X", kSweepVariableSource, "V1", "", "", 13583},
      {"V1(X)", kSweepVariableSource, "V1", "", "", 13583},
      {"", 0, "", "", "", 13530},
      {"(BF)", 0, "", "", "", 13583},
  };
  for (const Case& c : cases) {
    const SweepVariableText parsed = ParseSweepVariableText(c.text);
    EXPECT_EQ(parsed.error, c.error) << '"' << c.text << '"';
    EXPECT_EQ(parsed.kind, c.kind) << '"' << c.text << '"';
    // After an error only the number and the kind are compared; the name columns of those rows are
    // not checked.
    if (c.error != kOk) continue;
    EXPECT_EQ(parsed.name, c.name) << c.text;
    EXPECT_EQ(parsed.modelName, c.model) << c.text;
    EXPECT_EQ(parsed.parameter, c.parameter) << c.text;
  }
}

class DcSweepRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunControl(run_);
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    // The routes are program-wide and point at this fixture's sink, so they must be reset before
    // the sink is destroyed with the fixture.
    ResetMessageRoutes();
    ResetRunControl(run_);
  }
  RecordingMessageSink sink_;
  RunContext run_;
};

TEST_F(DcSweepRangeTest, RangesGiveEndStartAndStepAndListsTheirValues) {
  LimitsFieldTexts texts{};
  texts[kDcVariable1Range] = "10,0,.5";
  texts[kDcVariable2Range] = "1k, 2*3 ,(1+1)*2";
  DcSweepVariable first;
  // The method must be set before the evaluation, because it decides whether the text is read as
  // end, start and step or as a list of any length.
  first.method = kDcSweepLinear;
  ASSERT_EQ(EvaluateSweepRange(run_, texts, kDcVariable1Range, first), kOk);
  EXPECT_EQ(first.end, 10.0);
  EXPECT_EQ(first.start, 0.0);
  EXPECT_EQ(first.nominalStep, 0.5);
  DcSweepVariable second;
  second.method = kDcSweepList;
  ASSERT_EQ(EvaluateSweepRange(run_, texts, kDcVariable2Range, second), kOk);
  // Each entry is an expression, and spaces around the commas do no harm: 1k is 1000, 2*3 is 6 and
  // (1+1)*2 is 4, kept in the order written.
  EXPECT_EQ(second.list, (std::vector<double>{1000, 6, 4}));
  EXPECT_EQ(second.count, 3);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DcSweepRangeTest, BadRangesAndEmptyListsAreReportedAgainstTheirField) {
  for (const auto& [text, method] : {std::pair{"", kDcSweepList}, std::pair{" ", kDcSweepList},
                                     std::pair{"1,x", kDcSweepList}, std::pair{"10,)", kDcSweepLinear}}) {
    // Clears the flags left by the previous text, so the fatalError checked below belongs to this
    // one. The sink is not cleared, hence the message count taken before the call.
    run_.control = RunControlFlags{};
    const size_t before = sink_.Messages().size();
    LimitsFieldTexts texts{};
    texts[kDcVariable1Range] = text;
    DcSweepVariable v;
    v.method = method;
    EXPECT_NE(EvaluateSweepRange(run_, texts, kDcVariable1Range, v), kOk) << '"' << text << '"';
    EXPECT_EQ(sink_.Messages().size(), before + 1) << '"' << text << '"';
    EXPECT_NE(run_.control.fatalError, 0);
  }
}

}  // namespace
