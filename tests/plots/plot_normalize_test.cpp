#include "plots/plot_normalize.h"

#include <gtest/gtest.h>

// A graph of decibels is normalised by subtracting; every other graph by dividing.
TEST(PlotNormalizeTest, DecibelExpressionsAreRecognisedByTheirFunction) {
  const struct {
    const char* text;
    bool decibels;
  } cases[] = {
      {"DB(V(OUT))", true}, {"db (v(2)/v(1))", true}, {"2*dB(V(3))", true},
      {"V(DB)", false},     {"ADB(V(1))", false},     {"DBX", false},
      {"V(OUT)", false},    {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpressionUsesDecibels(c.text), c.decibels) << c.text;
}
