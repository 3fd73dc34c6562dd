/*
 * Checks the text handling behind DC sweep fields: splitting a field into name and parameter,
 * composing it again, and finding the model type a name starts with. That type index then selects
 * the parameter names on offer, with -1 standing for no model type.
 */
#include "plots/dc_sweep_names.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "models/model_type_table.h"

namespace {

TEST(DcSweepNamesTest, AFieldSplitsIntoNameAndParameterAndIsPutBackTogether) {
  struct Case {
    const char* field;
    const char* name;
    const char* parameter;
    const char* composed;
  } cases[] = {
      {"NPN Q2N2222(BF)", "NPN Q2N2222", "BF", "NPN Q2N2222(BF)"},
      {" V1 ", "V1", "", "V1"},
      {"NPN QX( IS )", "NPN QX", "IS", "NPN QX(IS)"},
      {"NPN QX(BF", "NPN QX", "BF", "NPN QX(BF)"},
      {"", "", "", ""},
  };
  // Composing normalizes rather than echoes: outer and inner spaces go, "NPN QX(BF" gains its
  // closing parenthesis, and an empty parameter adds no parentheses.
  for (const Case& c : cases) {
    const SweepField field = SplitSweepField(c.field);
    EXPECT_EQ(field.name, c.name) << c.field;
    EXPECT_EQ(field.parameter, c.parameter) << c.field;
    EXPECT_EQ(ComposeSweepField(field.name, field.parameter), c.composed) << c.field;
  }
  // A name longer than the combo keeps is cut.
  EXPECT_EQ(ComposeSweepField(std::string(150, 'A'), "").size(), kSweepNameLimit);
}

TEST(DcSweepNamesTest, AModelNameSelectsItsTypesNumericParameters) {
  const int npn = SweepNameModelType("npn Q2N2222");
  ASSERT_GE(npn, 0);
  EXPECT_EQ(npn, FindModelTypeByName("NPN"));
  const std::vector<std::string> parameters = SweepParameterNames(npn);
  EXPECT_NE(std::find(parameters.begin(), parameters.end(), "BF"), parameters.end());
  EXPECT_EQ(SweepNameModelType("V1"), -1);
  EXPECT_EQ(SweepNameModelType(""), -1);
  // Two words are not enough; the first must be a model type.
  EXPECT_EQ(SweepNameModelType("PARAM RLOAD"), -1);
  // The -1 result can be passed straight on and gives an empty list.
  EXPECT_TRUE(SweepParameterNames(-1).empty());
  EXPECT_TRUE(SweepsTemperature(" temp "));
  EXPECT_FALSE(SweepsTemperature("TEMPX"));
}

}  // namespace
