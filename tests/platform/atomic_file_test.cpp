/*
 * Checks that what is written through AtomicFile reaches the target at Commit and not before. Each
 * test opens a target in a temporary folder, writes to stream() and reads the folder back. Open
 * and Commit return 0 on success, and a failed Open returns the errno value. An object destroyed
 * without Commit must leave the old content and no extra file.
 */
#include "platform/system/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temporary_folder.h"

namespace {

void WriteText(AtomicFile& file, const char* text) { std::fputs(text, file.stream()); }

}  // namespace

// A save forced to the disk and a run's output that is not behave alike to every reader.
TEST(AtomicFile, TargetChangesOnlyWhenCommitted) {
  for (const bool synced : {true, false}) {
    SCOPED_TRACE(synced ? "synced" : "run output");
    TemporaryFolder folder;
    std::string target = folder.Write("settings.dat", "old");
    {
      AtomicFile file;
      file.set_synced(synced);
      ASSERT_EQ(file.Open(target), 0);
      WriteText(file, "new");
      EXPECT_EQ(folder.Read("settings.dat"), "old");
    }  // dropped without Commit
    EXPECT_EQ(folder.Read("settings.dat"), "old");
    // Listing the folder shows that no working file is left beside the target.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.dat"});

    AtomicFile file;
    file.set_synced(synced);
    ASSERT_EQ(file.Open(target), 0);
    WriteText(file, "new");
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_EQ(folder.Read("settings.dat"), "new");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.dat"});
  }
}

TEST(AtomicFile, KeepsTheReplacedFilesPermissionsAndSavesThroughALink) {
  TemporaryFolder folder;
  std::string target = folder.Write("real.cir", "old");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink(target, folder.Path("link.cir"));

  AtomicFile file;
  ASSERT_EQ(file.Open(folder.Path("link.cir")), 0);
  WriteText(file, "new");
  ASSERT_EQ(file.Commit(), 0);

  // Replacing the link's own path would turn the link into a plain file and leave real.cir with
  // its old content.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.cir")));
  EXPECT_EQ(folder.Read("real.cir"), "new");
  struct stat status;
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(AtomicFile, RefusesMissingFoldersAndFilesTheUserMayNotWrite) {
  TemporaryFolder folder;
  AtomicFile file;
  EXPECT_EQ(file.Open(folder.Path("no/such/folder/file.cir")), ENOENT);
  // A refused Open leaves no stream, and the same object can be opened again, as happens below.
  EXPECT_EQ(file.stream(), nullptr);

  std::string protected_file = folder.Write("locked.cir", "keep");
  ::chmod(protected_file.c_str(), 0444);
  if (::geteuid() != 0) {  // the superuser may write anything
    // Replacing a file by a rename needs write permission on the folder alone, so a read-only
    // target has to be refused explicitly.
    EXPECT_EQ(file.Open(protected_file), EACCES);
    EXPECT_EQ(folder.Read("locked.cir"), "keep");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked.cir"});
  }
}
