/*
 * Checks that an override holds for its block only and that nested ones unwind to the value before
 * them.
 */
#include "core/scoped_override.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Forty() { return 40; }
int Two() { return 2; }

TEST(ScopedOverride, ReplacesTheSlotAndPutsTheOldValueBackEvenWhenNested) {
  std::string service = "installed";
  int (*function)() = &Forty;
  {
    ScopedOverride<std::string> outer(service, "test");
    EXPECT_EQ(service, "test");
    {
      ScopedOverride<std::string> inner(service, "inner test");
      // A function pointer works as a slot too; both inner overrides end at the next brace.
      ScopedOverride<int (*)()> other(function, &Two);
      EXPECT_EQ(service, "inner test");
      EXPECT_EQ(function(), 2);
    }
    EXPECT_EQ(service, "test");
    EXPECT_EQ(function(), 40);
  }
  EXPECT_EQ(service, "installed");
}

}  // namespace
