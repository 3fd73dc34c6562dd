/*
 * Checks how short file names turn into full paths and how names are taken apart. The fixture
 * points the data directory into a temporary folder, and tests write files there to see which
 * folder a lookup finds first. Other tests work on plain strings, or set environment variables and
 * program directories to see which setting decides the folder. The data directory, the program
 * directories and the recent file list are shared by the whole process, so a test that changes
 * them affects the next one unless they are reset.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>

#include "core/last_used.h"
#include "core/error_codes.h"
#include "platform/system/locations.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

// A data directory and two further folders for VU6RUZI, reset after the test.
class DataFolders : public ::testing::Test {
 protected:
  void SetUp() override { SetDataDirectory(data.Path("data")); }
  void TearDown() override { SetDataDirectory(""); }

  TemporaryFolder data;
};

}  // namespace

TEST_F(DataFolders, DataFilesAreSearchedInTheDataDirectoryThenInVu6ruzi) {
  data.Write("data/in_data.lib", "");
  data.Write("first/in_data.lib", "");
  data.Write("second/in_second.lib", "");
  data.Write("second/Mixed.Lib", "");
  // Semicolons separate the folders, and the blank after one is not part of the folder name.
  ScopedEnvironment search("VU6RUZI", data.Path("first") + "; " + data.Path("second"));
  struct Case {
    std::string name;
    std::string path;
    bool exists;
  };
  // in_data.lib lies in both data and first, and the data directory wins. Blanks around a name are
  // dropped, a match that ignores case gives the spelling on disk, and a name found nowhere still
  // becomes a path in the data directory. A full path skips the search, which is how the copy in
  // first is reached.
  const Case cases[] = {
      {"in_data.lib", data.Path("data/in_data.lib"), true},
      {" in_second.lib ", data.Path("second/in_second.lib"), true},
      {"MIXED.LIB", data.Path("second/Mixed.Lib"), true},
      {"nowhere.lib", data.Path("data/nowhere.lib"), false},
      {data.Path("first/in_data.lib"), data.Path("first/in_data.lib"), true},
  };
  for (const Case& c : cases) {
    std::string path = c.name;
    int result = ResolveDataPath(path);
    EXPECT_EQ(path, c.path) << c.name;
    EXPECT_EQ(result == kOk, c.exists) << c.name;
    if (!c.exists) {
      EXPECT_EQ(result, SystemErrorCode(ENOENT));
    }
  }
  // A name with a folder is only normalised, never searched for.
  std::string with_folder = data.Path("data/../second/./in_second.lib");
  EXPECT_EQ(ResolveDataPath(with_folder), kOk);
  EXPECT_EQ(with_folder, data.Path("second/in_second.lib"));
}

TEST_F(DataFolders, CircuitSavedInLowerCaseIsFoundWhenAskedInUpperCase) {
  data.Write("data/amp.cir", "");
  std::string path;
  EXPECT_EQ(CircuitFilePath(path, "AMP.CIR", kCircuitSchematic), kOk);
  EXPECT_EQ(path, data.Path("data/amp.cir"));
}

TEST_F(DataFolders, CircuitAndMacroExtensionRules) {
  struct Case {
    const char* name;
    bool macro_name;
    int result;
    const char* ends_with;
  };
  // CircuitFilePath, used where macro_name is false, reports ENOENT because no file was written,
  // yet still fills in the path: .TXT gives way to .CIR, while .MAC stays in either case.
  // CircuitFileName succeeds without the file: it gives a bare name .MAC, keeps .cir and refuses
  // .TXT.
  const Case cases[] = {
      {"AMP.TXT", false, SystemErrorCode(ENOENT), "/data/AMP.CIR"},
      {"AMP.MAC", false, SystemErrorCode(ENOENT), "/data/AMP.MAC"},
      {"amp.mac", false, SystemErrorCode(ENOENT), "/data/amp.mac"},
      {"AMP", false, SystemErrorCode(ENOENT), "/data/AMP.CIR"},
      {"AMP", true, kOk, "/data/AMP.MAC"},
      {"AMP.cir", true, kOk, "/data/AMP.cir"},
      {"AMP.TXT", true, kErrorNotCircuitFileName, "AMP.TXT"},
  };
  for (const Case& c : cases) {
    std::string path;
    int result = c.macro_name ? CircuitFileName(path, c.name)
                              : CircuitFilePath(path, c.name, kCircuitSchematic);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_TRUE(path.ends_with(c.ends_with)) << c.name << " gave " << path;
  }
}

TEST(FileNames, ExtensionsOnlyAfterTheLastSeparator) {
  struct Case {
    const char* path;
    const char* title;
    const char* extension;
    const char* replaced;
  };
  // Only a dot after the last slash or backslash starts an extension. In C:\A.B\FILE the dot
  // belongs to the folder, so .CIR is added at the end and nothing is cut. With several dots the
  // last one counts, and a closing dot is itself the extension, so "amp." becomes "amp.CIR"
  // without a double dot.
  const Case cases[] = {
      {"C:\\A.B\\FILE", "FILE", "", "C:\\A.B\\FILE.CIR"},
      {"dir.x/amp.cir", "amp", ".cir", "dir.x/amp.CIR"},
      {"amp.tar.gz", "amp.tar", ".gz", "amp.tar.CIR"},
      {"amp.", "amp", ".", "amp.CIR"},
      {"", "", "", ".CIR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFileTitle(c.path), c.title) << c.path;
    EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
    std::string replaced = c.path;
    ReplaceExtension(replaced, "CIR");
    EXPECT_EQ(replaced, c.replaced) << c.path;
  }
  std::string path = "C:\\A.B\\FILE";
  EXPECT_FALSE(CutExtension(path).has_value());
  path = "a/b.c";
  EXPECT_EQ(CutExtension(path), "c");
  EXPECT_EQ(path, "a/b");
  std::string text = "in ";
  PathAppendNameExt(text, "/x/y/amp.cir");
  EXPECT_EQ(text, "in amp.cir");
  std::string macro = "amp";
  // The result tells whether .MAC was added, so a second call on the same name gives 0.
  EXPECT_EQ(DefaultMacroExtension(macro), 1);
  EXPECT_EQ(DefaultMacroExtension(macro), 0);
  EXPECT_EQ(macro, "amp.MAC");
}

TEST(FileNames, ProgramTemporaryAndConfigFoldersHonourTheEnvironment) {
  // Of a list in TMP the first folder is taken; TMPDIR is used once TMP is unset.
  ScopedEnvironment tmp("TMP", "/first/tmp;/second/tmp");
  EXPECT_EQ(TempFilePath("spill.dat"), "/first/tmp/spill.dat");
  ScopedEnvironment no_tmp("TMP", std::nullopt);
  ScopedEnvironment tmpdir("TMPDIR", "/var/tmpdir");
  EXPECT_EQ(TempFilePath("spill.dat"), "/var/tmpdir/spill.dat");

  ScopedEnvironment config("QUANTEREL_CONFIG_DIR", "/home/me/cfg");
  ScopedEnvironment data("QUANTEREL_DATA_DIR", "/home/me/data");
  SetProgramDataDirectory("/opt/q/data");
  // With no directory set by the program, DataDirectory takes the one from QUANTEREL_DATA_DIR.
  SetDataDirectory("");
  EXPECT_EQ(ProgramFilePath("Standard.shp"), "/opt/q/data/Standard.shp");
  EXPECT_EQ(ProgramDirPath("qntr.dat"), "/home/me/cfg/qntr.dat");
  EXPECT_EQ(DataDirectory(), "/home/me/data/");
  std::string bare = "QNTR.INC";
  EXPECT_EQ(NormalisePath(bare, kBaseProgramDirectory), 0);
  EXPECT_EQ(bare, "/opt/q/data/QNTR.INC");

  // Folders recorded at start-up stay until they are freed.
  InitProgramDirectory();
  ScopedEnvironment other_config("QUANTEREL_CONFIG_DIR", "/elsewhere");
  EXPECT_EQ(ProgramDirPath("qntr.dat"), "/home/me/cfg/qntr.dat");
  FreeProgramDirectory();
  EXPECT_EQ(ProgramDirPath("qntr.dat"), "/elsewhere/qntr.dat");
  SetProgramDataDirectory("");
  SetDataDirectory("");
}

TEST(FileNames, RecentFilesAreNotRecordedDuringABatchRunOrPlayback) {
  // This is the list that AddRecentFile fills, so the additions below can be read back through the
  // reference.
  CLastUsed& recent = RecentFileList();
  EXPECT_EQ(recent.key_prefix(), "FILE_");
  recent.Init(8, "FILE_", "");
  AddRecentFile("/data/a.cir");
  SetBatchRunActive(true);
  AddRecentFile("/data/batch.cir");
  SetBatchRunActive(false);
  SetDemoPlaybackActive(true);
  AddRecentFile("/data/demo.cir");
  SetDemoPlaybackActive(false);
  EXPECT_EQ(recent.Text(0), "/data/a.cir");
  EXPECT_EQ(recent.Text(1), "");
  EXPECT_EQ(recent.capacity(), 8);
}
