/*
 * Lets several SingleInstance objects in one test process claim the same folder and checks which
 * of them runs, which only activates the running one, and that destroying the holder frees the
 * folder.
 */
#include "app/single_instance.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    folder_ = (std::filesystem::temp_directory_path() /
               ("qntr_instance_" + std::to_string(::getpid())))
                  .string();
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirstAndTheLockEndsWithIt) {
  auto first = std::make_unique<SingleInstance>();
  ASSERT_EQ(first->Claim(folder_), SingleInstance::Outcome::kFirst);
  // The mask drops the set-id and sticky bits; what remains must be rwx for the owner and nothing
  // for others, 0700.
  EXPECT_EQ(std::filesystem::status(folder_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_FALSE(first->TakeActivationRequests());

  SingleInstance second;
  EXPECT_EQ(second.Claim(folder_), SingleInstance::Outcome::kActivatedRunning);
  EXPECT_TRUE(first->TakeActivationRequests());
  // Taking the requests clears them, so one second start is reported once.
  EXPECT_FALSE(first->TakeActivationRequests());

  // Once the first instance is gone, the next start runs on its own.
  first.reset();
  SingleInstance third;
  EXPECT_EQ(third.Claim(folder_), SingleInstance::Outcome::kFirst);
}

TEST_F(SingleInstanceTest, WithoutRuntimeFolderTheProgramRunsUnchecked) {
  SingleInstance instance;
  EXPECT_EQ(instance.Claim(""), SingleInstance::Outcome::kUnavailable);
  EXPECT_EQ(instance.ListenDescriptor(), -1);
}

}  // namespace
