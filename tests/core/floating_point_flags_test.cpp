#include "core/floating_point_flags.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

// The flags raised before the kept work are those raised after it, whatever the work raised or
// cleared.
TEST(KeepFloatingPointFlags, TheFlagsAfterTheWorkAreThoseBeforeIt) {
  struct Case {
    const char* name;
    int before;  // raised before the work
    int raise;   // the work raises these
    bool clear;  // the work clears every flag first
  };
  const Case cases[] = {
      {"nothing raised, nothing done", 0, 0, false},
      {"the work raises", 0, FE_INVALID | FE_INEXACT, false},
      {"the work raises what was raised", FE_DIVBYZERO, FE_DIVBYZERO, false},
      {"the work raises more", FE_OVERFLOW, FE_INVALID, false},
      {"the work clears", FE_INVALID | FE_DIVBYZERO, 0, true},
      {"the work clears and raises others", FE_UNDERFLOW, FE_INEXACT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(c.before);
    {
      const KeepFloatingPointFlags keep;
      if (c.clear) std::feclearexcept(FE_ALL_EXCEPT);
      std::feraiseexcept(c.raise);
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), c.before);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
