/*
 * Tests the edits made to a model library: valid and unique names, copies, typed parameter values,
 * the SPICE text and the searches. Each test works on the fixture's own library_ and adds models
 * through a helper that sets the name directly, so unusual or empty names can be set up. The
 * library's modified flag is checked where a value is stored.
 */
#include "libraries/models/model_library_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "models/model_library_file.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"

namespace {

class ModelLibraryEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    ResetMessageRoutes();
    ResetProgramState();
  }
  ModelEntry& Model(int type, const char* name) {
    ModelEntry* m = AddModel(library_, type);
    m->name = name;
    return *m;
  }
  ModelLibrary library_;
  RecordingMessageSink sink_;
};

TEST_F(ModelLibraryEditsTest, NamesAreMadeValidAndUnique) {
  std::string name = "  q 2n#22 ";
  // The outer blanks are removed, while the inner blank and the # each become an underscore.
  MakeValidName(name);
  EXPECT_EQ(name, "q_2n_22");
  Model(kModelNpn, "Q2N2222");
  Model(kModelNpn, "Q2N22221");
  name = "Q2N2222";
  // Q2N2222 is taken and so is the name with 1 appended, which leaves the one with 2.
  MakeUniqueName(library_, name, kModelNpn);
  EXPECT_EQ(name, "Q2N22222");
  const ModelEntry& source = Model(kModelNpn, "BC547B");
  EXPECT_EQ(CopyModel(library_, source, true)->name, "BC547B_copy");
  EXPECT_EQ(CopyModel(library_, source, true)->name, "BC547B_copy1");
  const ModelEntry& long_name = Model(kModelNpn, "ABCDEFGHIJKLMNOPQRSTUVW");
  // The source name has 23 characters. It is cut to 18 so that the five of _copy still fit in 23.
  EXPECT_EQ(CopyModel(library_, long_name, true)->name, "ABCDEFGHIJKLMNOPQR_copy");
}

TEST_F(ModelLibraryEditsTest, TypedValuesAreStoredAndUndefinedOnlyWhereTheDefaultIsUndefined) {
  ModelEntry& d = Model(kModelDiode, "D1");
  // Cleared here so that the mark seen below can only come from storing the value.
  library_.modified = false;
  const int is = FindModelParamIndex(kModelDiode, "IS");
  EXPECT_EQ(StoreParamValue(library_, d, is, "1e-12"), 1);
  EXPECT_EQ(d.values[static_cast<size_t>(is)], 1e-12);
  EXPECT_TRUE(library_.modified);
  // A change below the shown precision is stored without marking the library.
  library_.modified = false;
  EXPECT_EQ(StoreParamValue(library_, d, is, "1.0000000000000001e-12"), 1);
  EXPECT_FALSE(library_.modified);
  // Searches the type table for a parameter with an undefined default, so the test does not depend
  // on a certain parameter name.
  int undefined_row = -1;
  for (int row = 0; row < ModelTypeOf(kModelDiode).libraryCount && undefined_row < 0; ++row) {
    if (ModelTypeOf(kModelDiode).params[row].defaultValue == NotGivenValue) undefined_row = row;
  }
  ASSERT_GE(undefined_row, 0);
  // A real value is put in first, so the marker found afterwards must have been stored by the
  // call.
  d.values[static_cast<size_t>(undefined_row)] = 300;
  EXPECT_EQ(StoreParamValue(library_, d, undefined_row, "UNDEFINED"), 1);
  EXPECT_EQ(d.values[static_cast<size_t>(undefined_row)], NotGivenValue);
  // Typed into a parameter with a real default, the word is read as a value, not the marker.
  StoreParamValue(library_, d, is, "undefined");
  EXPECT_NE(d.values[static_cast<size_t>(is)], NotGivenValue);
}

TEST_F(ModelLibraryEditsTest, TheSpiceTextOfALibraryWithoutNamesIsItsHeader) {
  // A model without a name adds no line to the text, which leaves the header: three lines, or four
  // with a date.
  Model(kModelDiode, "");
  const std::vector<std::pair<std::string, size_t>> cases{{"Date 12/15/26 Time 08:00", 4}, {"", 3}};
  for (const auto& [date, lines] : cases) {
    const std::string text = ModelLibrarySpiceText(library_, "x.LIB", "Co", "Ann", date);
    size_t count = 0;
    // Counts the line ends, going on two characters after each one found.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
    EXPECT_EQ(count, lines) << text;
  }
  Model(kModelDiode, "DX").memo = "fast";
  const std::string text = ModelLibrarySpiceText(library_, "x.LIB", "Co", "Ann", "");
  // The memo goes on a comment line directly before the model it belongs to.
  EXPECT_NE(text.find("*** fast\r\n.MODEL DX D"), std::string::npos) << text;
}

TEST_F(ModelLibraryEditsTest, TheTypeShownFirstHasTheMostModels) {
  EXPECT_EQ(TypeWithMostModels(library_), 0);
  Model(kModelPnp, "Q1");
  Model(kModelDiode, "D1");
  // With one model each the types are tied, and the diode wins although the PNP was added first.
  EXPECT_EQ(TypeWithMostModels(library_), kModelDiode);
  EXPECT_EQ(OfferedModelTypes().size(), 24u);
  // An exact search ignores case and outer blanks.
  EXPECT_EQ(FindModel(library_, " d1 ", kModelDiode), library_.entries.tail);
  EXPECT_EQ(FindModelMatching(library_, "Q*", kModelPnp), library_.entries.head);
}

}  // namespace
