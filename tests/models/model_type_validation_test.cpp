/*
 * Runs ValidateModelParameter over model types, parameter rows and values, and compares both its
 * return code and the message it sends. The fixture points the program's message route at a
 * recording sink, so a test calls the check and then reads what arrived there. Messages pile up in
 * that sink during one test, so the table test compares counts around each call, while the other
 * tests look at the whole list.
 */
#include "models/model_type_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "models/model_type_table.h"

namespace {

// gtest builds a new fixture for each test, so sink_ starts empty, but the route and the program
// state are global and are reset on both sides of a test.
class ModelTypeValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    ResetProgramState();
  }
  void TearDown() override {
    // The route was given the address of sink_, which dies with the fixture, so the reset has to
    // happen before that.
    ResetMessageRoutes();
    ResetProgramState();
  }

  RecordingMessageSink sink_;
};

TEST_F(ModelTypeValidationTest, LevelRulesAndCheckLettersByTable) {
  struct Case {
    int type;
    int row;
    double number;
    const char* text;
    int dialog;
    int message;  // 0 valid
  };
  const Case cases[] = {
      // LEVEL of levels 1 to 3: a range outside the dialog, the simulated levels inside it.
      {kModelNmos, 0, 2.5, "", 0, 0},
      {kModelNmos, 0, 2.5, "", 1, 0},
      {kModelNmos, 0, 4, "", 0, 14076},
      {kModelNmos, 0, 6, "", 1, 14081},
      {kModelPmos, 0, 8.9, "", 1, 0},
      {kModelNmos, 0, NotGivenValue, "", 0, 0},
      // BSIM levels are exact outside the dialog.
      {kModelBsim1N, 0, 4, "", 0, 0},
      {kModelBsim1P, 0, 4.5, "", 0, 14077},
      {kModelBsim2N, 0, 3, "", 0, 14078},
      {kModelBsim3P, 0, 5, "", 0, 14079},
      {kModelBsim3P, 0, 5, "", 1, 0},
      // The diode's LEVEL is 1 or 2; unset passes.
      {kModelDiode, 0, 3, "", 0, 14080},
      {kModelDiode, 0, 2, "", 0, 0},
      {kModelDiode, 0, NotGivenValue, "", 0, 0},
      // Check letters.
      {kModelDiode, 1, 0, "", 0, 14070},        // IS +
      {kModelDiode, 6, -1, "", 0, 14071},       // BV G
      {kModelDiode, 6, 0, "", 0, 0},
      {kModelNpn, 27, 1.5, "", 0, 14072},       // XCJC 1
      {kModelNpn, 27, 1, "", 0, 0},
      {kModelNpn, 14, -1, "", 0, 0},            // ISS has no check
      {kModelOpamp, 0, 0.5, "", 0, 14074},      // LEVEL L
      {kModelOpamp, 0, 3, "", 0, 0},
      {kModelDigitalInput, 14, 0, "Q", 0, 14075},  // S3NAME D
      {kModelDigitalInput, 14, 0, "", 0, 0},
      {kModelDigitalInput, 14, 0, "z", 0, 14075},  // letters as they are
      {kModelDigitalInput, 14, 0, "Z", 0, 0},
  };
  for (const Case& c : cases) {
    // Earlier rows have already left messages: a valid row must keep this count, a refused one
    // must raise it by exactly one.
    const size_t before = sink_.Messages().size();
    const ModelCheckReport report{nullptr, -1, "ctx"};
    const int result = ValidateModelParameter(&report, c.type, c.row, c.number, c.text, c.dialog != 0);
    const std::string where = std::string(ModelTypeOf(c.type).spiceName) + " row " + std::to_string(c.row) +
                              " value " + std::to_string(c.number) + " " + c.text;
    EXPECT_EQ(result, c.message == 0 ? kOk : kErrorReported) << where;
    if (c.message == 0) {
      EXPECT_EQ(sink_.Messages().size(), before) << where;
    } else {
      // ASSERT ends the test on a wrong count, because back() on an empty list is undefined.
      ASSERT_EQ(sink_.Messages().size(), before + 1) << where;
      EXPECT_EQ(sink_.Messages().back().message_id, c.message) << where;
    }
  }
}

TEST_F(ModelTypeValidationTest, MessagesNameTheParameterAndItsValue) {
  const ModelCheckReport report{nullptr, -1, ".model Q1 NPN(...)"};
  ValidateModelParameter(&report, kModelNpn, 27, 1.5, "", false);
  // Two characters go in, but the expected text shows S3NAME=Q: the message quotes just the first.
  ValidateModelParameter(&report, kModelDigitalInput, 14, 0, "QX", false);
  ASSERT_EQ(sink_.Messages().size(), 2u);
  EXPECT_EQ(sink_.Messages()[0].text, "XCJC=1.5 Value must be >=0 and <=1.\nText:\t.model Q1 NPN(...)");
  EXPECT_EQ(sink_.Messages()[0].caption_kind, "Error");
  EXPECT_EQ(sink_.Messages()[1].text,
            "S3NAME=Q Value must be \"0\",\"1\",\"R\",\"F\",\"X\",\"Z\",\"\".\nText:\t.model Q1 NPN(...)");
}

TEST_F(ModelTypeValidationTest, WithoutAReportTheCheckIsSilent) {
  // With a null report the refusal of IS = -1 comes back through the return code alone.
  EXPECT_EQ(ValidateModelParameter(nullptr, kModelDiode, 1, -1, "", false), kErrorReported);
  EXPECT_TRUE(sink_.Messages().empty());
}

}  // namespace
