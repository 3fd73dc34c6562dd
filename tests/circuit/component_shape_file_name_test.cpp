/*
 * Checks over a table of paths that a component library name yields its shape library name,
 * through the extension or a leading COMP, and that other names give an error and an empty result.
 */
#include "circuit/component_shape_file_name.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"

namespace {

TEST(ComponentShapeFileNameTest, PairsComponentAndShapeLibraries) {
  struct Case {
    const char* component;
    int result;
    const char* shape;
  };
  // The extension rule wins over the prefix rule, so comp2.cmp keeps its "comp". Case is ignored,
  // and folder names stay untouched even when they contain ".cmp".
  for (const Case c : {Case{"LIB\\comp2.cmp", kOk, "LIB\\comp2.shp"},
                       Case{"/home/user/Parts.CMP", kOk, "/home/user/Parts.shp"},
                       Case{"COMP7.LIB", kOk, "SHAPE7.LIB"},
                       Case{"C:compx", kOk, "C:SHAPEx"},
                       Case{"old.cmp/Comp1.lib", kOk, "old.cmp/SHAPE1.lib"},
                       Case{"parts.lib", kErrorReported, ""},
                       Case{"LIB\\", kErrorReported, ""}}) {
    std::string shape;
    EXPECT_EQ(ComponentShapeFileName(shape, c.component), c.result) << c.component;
    EXPECT_EQ(shape, c.shape) << c.component;
  }
}

}  // namespace
