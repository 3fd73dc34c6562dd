/*
 * Checks how file names and file kinds determine each other: completing a name for saving, finding
 * an existing file for opening, matching extensions against filters, numbering new files and
 * deleting a list. The data and current directories are two different temporary folders, so an
 * expected path also proves which directory was used. Bare names are saved in the current folder,
 * while the opened file and new names belong to the data folder. Directories and counters are
 * program state, which the fixture resets around each test.
 */
#include "framework/file_kinds.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/program_state.h"
#include "tests/support/temporary_folder.h"

namespace {

class FileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetDataDirectory(data_.path() + "/");
    SetProgramCurrentDirectory(current_.path() + "/");
  }
  void TearDown() override { ResetProgramState(); }

  TemporaryFolder data_;
  TemporaryFolder current_;
};

TEST_F(FileKindsTest, SavingCompletesTheNameByItsKind) {
  // An extension the kind does not own is replaced by its default, so "a.txt" becomes "a.CIR",
  // while "a.mac" stays because MAC is a schematic extension too. SPICE text keeps whatever
  // extension it is given.
  const struct {
    const char* name;
    int kind;
    const char* completed;  // in the current folder
    int result;
  } cases[] = {
      {"a", kFileSchematic, "a.CIR", kFileSchematic},
      {"a.txt", kFileSchematic, "a.CIR", kFileSchematic},
      {"a.mac", kFileSchematic, "a.mac", kFileSchematic},
      {"x.abc", kFileModelLibrary, "x.LBR", kFileModelLibrary},
      {"x", kFileModelLibrary, "x.LBR", kFileModelLibrary},
      {"x.abc", kFileSpiceText, "x.abc", kFileSpiceText},
      {"m.lib", kFileSpiceText, "m.lib", kFileSpiceText},
      {"d.txt", kFileModelData, "d.MDL", kFileModelData},
  };
  for (const auto& c : cases) {
    // ResolveFileName writes the completed path into its argument, so each case needs its own
    // string.
    std::string name = c.name;
    EXPECT_EQ(ResolveFileName(name, kResolveSave, c.kind), c.result) << c.name;
    EXPECT_EQ(name, current_.Path(c.completed)) << c.name;
  }
}

TEST_F(FileKindsTest, OpeningANameWithoutExtensionFindsTheFirstKindThatExists) {
  data_.Write("part7.MDL", "");
  std::string name = "part7";
  // With -1 no kind is asked for, and the result tells which kind was found. When nothing matches,
  // the result is -1 and the name keeps its text.
  EXPECT_EQ(ResolveFileName(name, kResolveOpen, -1), kFileModelData);
  EXPECT_EQ(name, data_.Path("part7.MDL"));

  std::string missing = "nothing";
  EXPECT_EQ(ResolveFileName(missing, kResolveOpen, -1), -1);
  EXPECT_EQ(missing, "nothing");
}

TEST_F(FileKindsTest, FilterExtensionsTakeFiveDistinctOnes) {
  // The order and letter case of the filter text are kept in the list.
  EXPECT_EQ(FilterExtensions(LoadFilterText(12)), (std::vector<std::string>{"cir", "mac", "ckt", "lib", "stm"}));
  EXPECT_EQ(FilterExtensions(LoadFilterText(1)), (std::vector<std::string>{"CIR", "MAC"}));
  EXPECT_EQ(JoinExtensionsForMessage({"CIR", "MAC", "CKT"}), "'CIR', 'MAC' or 'CKT'");
  EXPECT_EQ(JoinExtensionsForMessage({"LBR"}), "'LBR'");
  // The joined filter of all documents ends with the filter files.
  const std::string all = LoadFilterText(kFilterAllDocuments);
  EXPECT_EQ(all.rfind("Schematic (*.CIR;*.MAC)|", 0), 0u);
  EXPECT_NE(all.find("All Files (*.*)|*.*|Filter (*.RES;*.CAP;*.IND)|"), std::string::npos);

  const std::vector<std::string> schematic = {"CIR", "MAC"};
  // Case is ignored when comparing. A name without an extension and a wildcard pattern both pass,
  // even though TXT is not in the list.
  EXPECT_TRUE(NameHasListedExtension("a.cir", schematic));
  EXPECT_TRUE(NameHasListedExtension("a", schematic));
  EXPECT_TRUE(NameHasListedExtension("*.txt", schematic));
  EXPECT_FALSE(NameHasListedExtension("a.txt", schematic));
}

TEST_F(FileKindsTest, NewFileNamesCountPerKindAndStartAgainAfterAReset) {
  EXPECT_EQ(MakeNewFileName(1), data_.Path("circuit1.cir"));
  EXPECT_EQ(MakeNewFileName(1), data_.Path("circuit2.cir"));
  // Each kind has its own counter: the first .ckt name gets number 1 although two .cir names with
  // the same stem were handed out before it.
  EXPECT_EQ(MakeNewFileName(2), data_.Path("circuit1.ckt"));
  EXPECT_EQ(MakeNewFileName(3), data_.Path("lib1.lbr"));
  ResetNewFileCounters();
  EXPECT_EQ(MakeNewFileName(1), data_.Path("circuit1.cir"));
}

TEST_F(FileKindsTest, DeletingAListReportsEveryFileThatCouldNotBeDeleted) {
  const std::string a = current_.Write("a.cir", "x");
  const std::string b = current_.Write("b.cir", "x");
  std::filesystem::create_directories(current_.Path("folder"));
  // A failure must not end the loop: "b.cir" comes after the missing file and is still deleted.
  // Failures keep the order of the list, and a folder counts as one.
  const auto failures = DeleteListedFiles({a, current_.Path("gone.cir"), b, current_.Path("folder")});
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].path, current_.Path("gone.cir"));
  EXPECT_EQ(failures[1].path, current_.Path("folder"));
}

}  // namespace
