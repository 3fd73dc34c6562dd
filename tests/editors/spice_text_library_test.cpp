/*
 * Checks how SPICE text is turned into a model library. Each test passes a text and the fixture's
 * library to ConvertModelStatementsToLibrary, then compares the returned number with the library's
 * entry count; the first test also walks the entry list from its head to check names and parameter
 * values.
 */
#include "editors/spice_text_library.h"

#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"

namespace {

class SpiceTextLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    // The message routes still point at sink_, so they are reset here, while the fixture that owns
    // the sink is alive.
    ResetMessageRoutes();
    ResetProgramState();
  }
  RecordingMessageSink sink_;
  ModelLibrary library_;
};

TEST_F(SpiceTextLibraryTest, ModelsOutsideSubcircuitsBecomeEntriesWithEveryParameter) {
  const char* text =
      "Models\r\n"
      ".model dx D(IS=2E-14\r\n"
      "+ RS=5) ; a diode\r\n"
      ".SUBCKT INNER 1 2\r\n"
      ".MODEL HIDDEN D(IS=1E-9)\r\n"
      ".ENDS\r\n"
      ".MODEL QN NPN(BF=80)\r\n"
      ".MODEL BAD NOSUCHTYPE(X=1)\r\n";
  // Two of the four .MODEL statements count: HIDDEN lies between .SUBCKT and .ENDS, and BAD names
  // a type that is not known.
  EXPECT_EQ(ConvertModelStatementsToLibrary(text, library_), 2);
  ASSERT_EQ(library_.entries.count, 2);
  const ModelEntry* diode = library_.entries.head;
  EXPECT_EQ(diode->name, "DX");
  const int is_row = FindModelParamIndex(diode->type, "IS");
  const int rs_row = FindModelParamIndex(diode->type, "RS");
  const int n_row = FindModelParamIndex(diode->type, "N");
  ASSERT_GE(is_row, 0);
  EXPECT_DOUBLE_EQ(diode->values[static_cast<size_t>(is_row)], 2e-14);
  EXPECT_DOUBLE_EQ(diode->values[static_cast<size_t>(rs_row)], 5.0) << "from the continuation line";
  EXPECT_DOUBLE_EQ(diode->values[static_cast<size_t>(n_row)], 1.0) << "a parameter not given has its default";
  // An entry has a value for each library parameter of its type, not just for the ones given.
  EXPECT_EQ(static_cast<int>(diode->values.size()), ModelTypeOf(diode->type).libraryCount);
  EXPECT_EQ(diode->next->name, "QN");
  EXPECT_TRUE(library_.modified);
}

TEST_F(SpiceTextLibraryTest, AModelInsideASubcircuitOnlyGivesAnEmptyLibrary) {
  EXPECT_EQ(ConvertModelStatementsToLibrary("T\n.SUBCKT A 1\n.MODEL DX D\n.ENDS A\n", library_), 0);
  EXPECT_EQ(library_.entries.count, 0);
}

}  // namespace
