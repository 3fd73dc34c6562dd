#include "netlist/model_libraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/open_text_source.h"
#include "engine/recording_run_status.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "netlist/library_index.h"
#include "platform/system/locations.h"
#include "tests/netlist/model_statement_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class ModelLibrariesTest : public ModelStatementTest {
 protected:
  void SetUp() override {
    ModelStatementTest::SetUp();
    SetDataDirectory(folders_.Path("data"));
    SetProgramDataDirectory(QNTR_DATA_DIR);
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    ModelStatementTest::TearDown();
  }

  // A fresh build's definitions with the libraries registered.
  void NewBuild(const std::vector<std::string>& libraries) {
    FreeLibraryFileList(defs_);
    defs_.modelStatements.clear();
    for (const std::string& library : libraries) FindLibraryFileIndex(defs_, library);
  }

  int Find(int type, const std::string& name) { return FindLibraryModel(defs_, type, name); }

  // Moves the file's time stamp forward, as an edit a moment later would.
  static void Touch(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
  }

  static std::vector<LibraryIndexRecord> IndexOnDisk(const std::string& library) {
    std::ifstream in(MakeLibraryIndexName(library), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<LibraryIndexRecord> records;
    if (!ParseLibraryIndex(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), records)) {
      records.clear();
    }
    return records;
  }

  TemporaryFolder folders_;
  ScopedEnvironment cache_{"QUANTEREL_CACHE_DIR", folders_.Path("cache")};
};

// A model the scopes do not hold is looked for in the libraries; a lateral PNP takes a PNP
// statement of the circuit.
TEST_F(ModelLibrariesTest, LibrariesAfterScopesAndLateralPnpAsPnp) {
  NewBuild({folders_.Write("inlib.lib", ".MODEL INLIB NPN (BF=50)\n")});
  ASSERT_EQ(ParseModelStatement(defs_, ".MODEL P1 PNP", kCircuitScope, StatementSource()), kOk);
  EXPECT_EQ(FindModelStatement(defs_, kModelLateralPnp, kCircuitScope, "P1"), 0);
  const int row = FindModelStatement(defs_, kModelNpn, kCircuitScope, "INLIB");
  ASSERT_GT(row, 0);
  EXPECT_EQ(defs_.modelStatements[static_cast<size_t>(row)].name, "INLIB");
  EXPECT_EQ(FindModelStatement(defs_, kModelNpn, kCircuitScope, "NOWHERE"), -1);
}

TEST_F(ModelLibrariesTest, ModelOfTheDefaultLibraryIsFoundThroughItsIndex) {
  NewBuild({"NOM.LIB"});
  const int row = Find(kModelDiode, "1N4148");
  ASSERT_GE(row, 0);
  const ModelStatement& found = defs_.modelStatements[static_cast<size_t>(row)];
  EXPECT_EQ(found.name, "1N4148");
  EXPECT_EQ(found.source.origin, kOriginTextFile);
  EXPECT_EQ(found.source.fileName, std::string(QNTR_DATA_DIR) + "/NOM.LIB");
  EXPECT_EQ(found.source.line, 12);
  // The index lies in the user's cache folder, never beside the library.
  const std::string index = MakeLibraryIndexName(found.source.fileName);
  EXPECT_EQ(index.rfind(folders_.Path("cache") + "/library-index/NOM-", 0), 0u) << index;
  EXPECT_TRUE(fs::exists(index));
  EXPECT_FALSE(IndexOnDisk(found.source.fileName).empty());
  // A name of another type, or unknown, is not found; nothing was reported.
  EXPECT_EQ(Find(kModelNpn, "1N4148"), -1);
  EXPECT_EQ(Find(kModelDiode, "NO_SUCH_DIODE"), -1);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelLibrariesTest, IndexIsMadeAgainWhenTheLibraryOrAnIncludedFileChanges) {
  const std::string lib = folders_.Write("lib/parts.lib", ".MODEL DA D (IS=1n)\n.LIB inner.lib\n");
  const std::string inner = folders_.Write("lib/inner.lib", ".MODEL QA NPN (BF=50)\n");
  NewBuild({lib});
  EXPECT_GE(Find(kModelDiode, "DA"), 0);
  EXPECT_GE(Find(kModelNpn, "QA"), 0);
  EXPECT_EQ(Find(kModelDiode, "DB"), -1);

  folders_.Write("lib/parts.lib", ".MODEL DA D (IS=1n)\n.MODEL DB D (IS=2n)\n.LIB inner.lib\n");
  Touch(lib, 5);
  NewBuild({lib});
  const int db = Find(kModelDiode, "DB");
  ASSERT_GE(db, 0);
  EXPECT_EQ(defs_.modelStatements[static_cast<size_t>(db)].source.line, 2);

  // Only the included file changes: the library's index is still made again.
  folders_.Write("lib/inner.lib", "* moved down\n.MODEL QA NPN (BF=50)\n.MODEL QB NPN (BF=80)\n");
  Touch(inner, 10);
  NewBuild({lib});
  EXPECT_GE(Find(kModelNpn, "QB"), 0);
  const int qa = Find(kModelNpn, "QA");
  ASSERT_GE(qa, 0);
  EXPECT_EQ(defs_.modelStatements[static_cast<size_t>(qa)].source.line, 2);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelLibrariesTest, DamagedIndexIsNeverTrustedButMadeAgain) {
  const std::string lib = folders_.Write("parts.lib", "* parts\n.MODEL DA D (IS=1n)\n.MODEL DB D (IS=2n)\n");
  NewBuild({lib});
  ASSERT_GE(Find(kModelDiode, "DB"), 0);
  const std::string index = MakeLibraryIndexName(lib);
  std::ifstream in(index, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 20u);

  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string bad_kind = bytes;
  bad_kind[bytes.size() - 14] = '\x7f';  // the last record's kind byte
  std::string wrong_position = bytes;
  wrong_position[bytes.size() - 8] = '\x01';  // the last model's position points elsewhere
  std::string interrupted = bytes;
  interrupted[0] = '\xff';
  interrupted[1] = '\xff';  // version -1: a generation that never ended
  const Damage damages[] = {
      {"truncated records", bytes.substr(0, bytes.size() - 7)},
      {"truncated header", bytes.substr(0, 3)},
      {"empty", ""},
      {"bytes after the records", bytes + "xyz"},
      {"corrupt record", bad_kind},
      {"interrupted", interrupted},
      {"wrong position", wrong_position},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    {
      std::ofstream out(index, std::ios::binary | std::ios::trunc);
      out << damage.bytes;
    }
    NewBuild({lib});
    const int row = Find(kModelDiode, "DB");
    ASSERT_GE(row, 0);
    EXPECT_EQ(defs_.modelStatements[static_cast<size_t>(row)].name, "DB");
  }
  // The last damage left a well-formed index that pointed to the wrong statement: the
  // statement read is checked against the index, so the model is not taken from elsewhere.
  EXPECT_EQ(IndexOnDisk(lib).size(), 3u);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelLibrariesTest, FileInTheIndexPlaceThatIsNoIndexIsLeftAlone) {
  const std::string lib = folders_.Write("parts.lib", ".MODEL DA D (IS=1n)\n");
  const std::string index = MakeLibraryIndexName(lib);
  const std::string foreign = "This file is somebody else's and must stay.\n";
  fs::create_directories(fs::path(index).parent_path());
  { std::ofstream(index, std::ios::binary) << foreign; }
  NewBuild({lib});
  EXPECT_GE(Find(kModelDiode, "DA"), 0);
  EXPECT_EQ(MessageIds(), (std::vector<int>{30501}));
  std::ifstream in(index, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), foreign);
}

TEST_F(ModelLibrariesTest, LibraryWithAStrayEndsFailsAndLeavesNoIndex) {
  const std::string lib = folders_.Write("bad.lib", ".MODEL DA D (IS=1n)\n.ENDS\n");
  NewBuild({lib});
  EXPECT_EQ(Find(kModelDiode, "DA"), -1);
  EXPECT_TRUE(defs_.buildError);
  EXPECT_EQ(MessageIds(), (std::vector<int>{30500}));
  EXPECT_FALSE(fs::exists(MakeLibraryIndexName(lib)));
}

TEST_F(ModelLibrariesTest, MissingLibraryIsReported) {
  NewBuild({folders_.Path("nowhere.lib")});
  EXPECT_EQ(Find(kModelDiode, "DA"), -1);
  EXPECT_EQ(MessageIds(), (std::vector<int>{15022}));
}

TEST_F(ModelLibrariesTest, NameWithANulByteIsReportedAsNoFile) {
  // The system would cut such a name at the NUL, at the data folder or the index folder.
  fs::create_directories(folders_.Path("cache") + "/library-index");
  const std::string lib =
      folders_.Write("lib/parts.lib", std::string(".MODEL DA D (IS=1n)\n.LIB \0inner.lib\n", 36));
  // Two .LIB names of a circuit, then a library whose own .LIB line holds one.
  const std::string in_data = folders_.Path("data") + std::string("/\0x.lib", 7);
  for (const std::string& name : {std::string("\0NOM.LIB", 8), in_data, lib}) {
    const size_t before = sink_.Messages().size();
    NewBuild({name});
    EXPECT_EQ(Find(kModelDiode, "DA"), -1);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, kErrorFileNotFound);
  }
  EXPECT_TRUE(fs::is_directory(folders_.Path("cache") + "/library-index"));
}

TEST_F(ModelLibrariesTest, SearchModesFindSubcircuitsMacrosAndListModels) {
  const std::string lib = folders_.Write("mixed.lib",
                                         ".SUBCKT AMP IN OUT\n"
                                         ".MODEL INSIDE D (IS=1n)\n"
                                         ".MACRO INNER(A B) A+B\n"
                                         ".ENDS AMP\n"
                                         ".MODEL M1 NMOS (LEVEL=1)\n"
                                         ".MODEL M2 NMOS (LEVEL=4)\n"
                                         ".MODEL Q1 PNP (BF=40)\n"
                                         ".MACRO DOUBLE(X) 2*X\n");
  NewBuild({"NOM.LIB", lib});
  LibrarySearch search;
  search.mode = kSearchSubcircuit;
  search.name = "AMP";
  EXPECT_EQ(SearchModelLibraries(defs_, search), 0);
  EXPECT_EQ(search.output, lib);

  search = LibrarySearch();
  search.mode = kSearchMacroText;
  search.name = "DOUBLE";
  EXPECT_EQ(SearchModelLibraries(defs_, search), 0);
  EXPECT_EQ(search.output, "(X) 2*X");
  search.name = "INNER";  // a macro inside a subcircuit is listed too
  EXPECT_EQ(SearchModelLibraries(defs_, search), 0);
  EXPECT_EQ(search.output, "(A B) A+B");

  // A model inside a subcircuit belongs to the subcircuit, not to the library.
  EXPECT_EQ(Find(kModelDiode, "INSIDE"), -1);

  // Listing: NMOS takes the BSIM records; LPNP lists PNP models too; only the given library.
  search = LibrarySearch();
  search.mode = kSearchModelNames;
  search.type = kModelNmos;
  SearchModelLibraries(defs_, search);
  EXPECT_NE(std::find(search.names.begin(), search.names.end(), "M1"), search.names.end());
  EXPECT_NE(std::find(search.names.begin(), search.names.end(), "M2"), search.names.end());
  search.type = kModelLateralPnp;
  SearchModelLibraries(defs_, search);
  EXPECT_NE(std::find(search.names.begin(), search.names.end(), "Q1"), search.names.end());

  search = LibrarySearch();
  search.mode = kSearchModelInLibrary;
  search.type = kModelDiode;
  search.name = "1N4148";
  search.libraryIndex = 1;
  EXPECT_EQ(SearchModelLibraries(defs_, search), -1);
  search.libraryIndex = 0;
  EXPECT_GE(SearchModelLibraries(defs_, search), 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelLibrariesTest, ModelOfABinaryLibraryBecomesAStatementOfItsValues) {
  ModelLibrary library;
  ModelEntry* entry = library.NewModelEntry(kModelDiode);
  ASSERT_NE(entry, nullptr);
  entry->name = "BinDiode";
  entry->memo = "from the binary library";
  entry->values.assign(static_cast<size_t>(ModelTypeOf(kModelDiode).libraryCount), 0.0);
  for (int row = 0; row < ModelTypeOf(kModelDiode).rowCount; ++row) {
    entry->values[static_cast<size_t>(row)] = ModelTypeOf(kModelDiode).params[row].defaultValue;
  }
  const auto is = static_cast<size_t>(FindModelParamIndex(kModelDiode, "IS"));
  const auto n = static_cast<size_t>(FindModelParamIndex(kModelDiode, "N"));
  entry->values[is] = 3.5e-9;
  entry->values[n] = 1.8;
  const std::string path = folders_.Path("models.lbr");
  ASSERT_EQ(WriteModelLibrary(library, path), kOk);

  NewBuild({path});
  const int row = Find(kModelDiode, "BINDIODE");
  ASSERT_GE(row, 0);
  const ModelStatement& found = defs_.modelStatements[static_cast<size_t>(row)];
  EXPECT_EQ(found.source.origin, kOriginBinaryLibrary);
  EXPECT_EQ(found.source.fileName, path);
  EXPECT_EQ(found.comment, "from the binary library");
  SimModel* model = ModelFor(row);
  ASSERT_NE(model, nullptr);
  EXPECT_DOUBLE_EQ(model->values[is], 3.5e-9);
  EXPECT_DOUBLE_EQ(model->values[n], 1.8);
  EXPECT_EQ(MakeLibraryIndexName(path).substr(MakeLibraryIndexName(path).size() - 4), ".IXL");
}

// An older binary library (version 5: a diode of three single-precision values) is converted as
// it is read for a search; the conversion shows on the status of the run the search serves: the
// run of the build at work on the definitions, else (no build serves one, as for an editor's
// search outside any build) the program's. Either way the model is found.
TEST_F(ModelLibrariesTest, AnOlderBinaryLibraryConvertsOnTheStatusOfTheRunTheSearchServes) {
  std::string bytes;
  const auto put = [&bytes](const void* value, size_t size) {  // little-endian, as the file
    bytes.append(static_cast<const char*>(value), size);
  };
  const auto i16 = [&put](int16_t value) { put(&value, 2); };
  const auto field = [&bytes](const std::string& text, size_t size) {
    bytes += text;
    bytes.append(size - text.size(), '\0');
  };
  i16(5);  // the version, the model count, an ignored word
  i16(1);
  i16(0);
  i16(3 * 4);
  field("OLDDIODE", 24);
  i16(static_cast<int16_t>(kModelDiode));
  field("", 42);
  for (const float value : {2e-14f, 0.5f, 1.5f}) put(&value, 4);
  const std::string path = folders_.Write("old.lbr", bytes);

  RecordingRunStatus program;
  SetRunStatus(&program);
  for (const bool build_serves_its_run : {true, false}) {
    SCOPED_TRACE(build_serves_its_run ? "the build's run" : "no run served");
    RecordingRunStatus run_status;
    run_.boundStatus = &run_status;
    build_.servedRun = build_serves_its_run ? &run_ : nullptr;
    program.ClearRecord();
    NewBuild({path});
    EXPECT_GE(Find(kModelDiode, "OLDDIODE"), 0) << ::testing::PrintToString(MessageIds());
    const std::string converting = "Converting library " + path;
    const std::vector<std::string>& shown = (build_serves_its_run ? run_status : program).StatusTexts();
    const std::vector<std::string>& not_shown = (build_serves_its_run ? program : run_status).StatusTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), converting), shown.end()) << ::testing::PrintToString(shown);
    EXPECT_TRUE(not_shown.empty()) << ::testing::PrintToString(not_shown);
    run_.boundStatus = nullptr;
  }
  build_.servedRun = &run_;
  SetRunStatus(nullptr);
}

TEST(ModelTypeMatchesTest, BsimRecordsAnswerMosSearches) {
  struct Case {
    int searched;
    int record;
    bool match;
  };
  const Case cases[] = {
      {kModelDiode, kModelDiode, true},   {kModelNmos, kModelBsim1N, true}, {kModelNmos, kModelBsim3N, true},
      {kModelPmos, kModelBsim2P, true},   {kModelNmos, kModelBsim1P, false}, {kModelPmos, kModelNmos, false},
      {kModelBsim1N, kModelNmos, false},  {kModelPnp, kModelLateralPnp, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelTypeMatches(c.searched, c.record), c.match) << c.searched << " " << c.record;
}

}  // namespace

namespace {

// A library open in a window with unsaved edits: the window's text, not the file on disk, is what
// the user means, so its index is made only after the file is saved. The question comes once;
// OK saves the window (its text reaches the disk, the index names the new model), Cancel stops
// the search with nothing found and no index written.
class EditedLibraryWindow : public OpenTextSource, public OpenTextSourceFinder {
 public:
  EditedLibraryWindow(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}
  std::string Text() const override { return text_; }
  int WindowKind() const override { return 2; }
  int CachedLineCount() const override { return 0; }
  void SetCachedLineCount(int) override {}
  bool IsModified() const override { return modified_; }
  int SaveToItsFile() override {
    std::ofstream(path_, std::ios::binary) << text_;
    modified_ = false;
    ++saves;
    return kOk;
  }
  OpenTextSource* FindOpenTextSource(const std::string& file_name) override {
    return file_name == path_ ? this : nullptr;
  }
  int saves = 0;

 private:
  std::string path_;
  std::string text_;
  bool modified_ = true;
};

TEST_F(ModelLibrariesTest, ALibraryWithUnsavedEditsIsSavedBeforeItIsIndexed) {
  for (const int reply : {kButtonCancel, kButtonOk}) {
    SCOPED_TRACE(reply);
    const std::string library = folders_.Write(reply == kButtonOk ? "saved.lib" : "kept.lib", ".MODEL OLD D (IS=1F)\n");
    EditedLibraryWindow window(library, ".MODEL OLD D (IS=1F)\n.MODEL EDITED D (IS=2F)\n");
    SetOpenTextSourceFinder(&window);
    sink_.ScriptReplies({reply});
    NewBuild({library});
    const size_t asked_before = sink_.Messages().size();
    const int row = Find(kModelDiode, "EDITED");
    SetOpenTextSourceFinder(nullptr);
    ASSERT_EQ(sink_.Messages().size(), asked_before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, 10879);
    EXPECT_NE(sink_.Messages().back().text.find(library), std::string::npos);
    if (reply == kButtonOk) {
      EXPECT_EQ(window.saves, 1);
      EXPECT_GE(row, 0);
      EXPECT_FALSE(IndexOnDisk(library).empty());
    } else {
      EXPECT_EQ(window.saves, 0);
      EXPECT_EQ(row, -1);
      EXPECT_TRUE(IndexOnDisk(library).empty());
    }
  }
}

}  // namespace
