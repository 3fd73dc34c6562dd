/*
 * Checks the order in which the program picks its temporary, configuration and data folders from
 * the environment. Each test sets or unsets the variables through ScopedEnvironment objects, whose
 * scopes decide which settings are in force at each check. Folders come back without a trailing
 * slash.
 */
#include "platform/system/locations.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_environment.h"

TEST(Locations, TemporaryFolderIsTmpsFirstFolderThenTmpdirThenSlashTmp) {
  struct Case {
    std::optional<std::string> tmp;
    std::optional<std::string> tmpdir;
    const char* expected;
  };
  // TMP may hold several folders separated by semicolons. In ";/b" the first entry is blank, so
  // the choice moves on to TMPDIR and not to /b.
  const Case cases[] = {
      {"/a/first;/b/second", "/c", "/a/first"},
      {"/a/only/", std::nullopt, "/a/only"},
      {std::nullopt, "/c/dir", "/c/dir"},
      {"", "/c/dir", "/c/dir"},
      {";/b", "/c/dir", "/c/dir"},
      {std::nullopt, std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment tmp("TMP", c.tmp);
    ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(TemporaryDirectory(), c.expected) << c.tmp.value_or("(unset)");
  }
}

TEST(Locations, UserFoldersHonourOverridesThenXdgThenHome) {
  ScopedEnvironment home("HOME", "/home/user");
  {
    // An override is used as it stands, while the XDG and home folders get "quanterel" appended.
    ScopedEnvironment config("QUANTEREL_CONFIG_DIR", "/over/config/");
    ScopedEnvironment data("QUANTEREL_DATA_DIR", "/over/data");
    ScopedEnvironment xdg_config("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(UserConfigDirectory(), "/over/config");
    EXPECT_EQ(UserDataDirectory(), "/over/data");
  }
  // Unset explicitly, so that variables of the account running the tests cannot decide the result.
  ScopedEnvironment config("QUANTEREL_CONFIG_DIR", std::nullopt);
  ScopedEnvironment data("QUANTEREL_DATA_DIR", std::nullopt);
  {
    ScopedEnvironment xdg_config("XDG_CONFIG_HOME", "/xdg/config");
    ScopedEnvironment xdg_data("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(UserConfigDirectory(), "/xdg/config/quanterel");
    EXPECT_EQ(UserDataDirectory(), "/xdg/data/quanterel");
  }
  // XDG folders count only as absolute paths.
  ScopedEnvironment xdg_config("XDG_CONFIG_HOME", "relative");
  ScopedEnvironment xdg_data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(UserConfigDirectory(), "/home/user/.config/quanterel");
  EXPECT_EQ(UserDataDirectory(), "/home/user/.local/share/quanterel");
}

TEST(Locations, ProgramDataFolderCanBeSetAndFoundAgain) {
  SetProgramDataDirectory("/opt/quanterel/data/");
  EXPECT_EQ(ProgramDataDirectory(), "/opt/quanterel/data");
  SetProgramDataDirectory("");
  std::string found = ProgramDataDirectory();
  // Where the data is found depends on how the program is installed, so either place is accepted.
  EXPECT_TRUE(found == ExecutableDirectory() + "/data" || found.ends_with("share/quanterel"))
      << found;
}
