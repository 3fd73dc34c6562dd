// The polynomial of the controlled sources: the order of its terms, its value and its partial
// derivatives against hand-computed values, and the clamps.
#include "models/poly_source.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

namespace {

PolySource Source(std::initializer_list<double> inputs, std::initializer_list<double> coefficients) {
  PolySource source;
  source.inputCount = static_cast<int>(inputs.size());
  source.inputs.assign(inputs.size() + 1, PolyInput());
  int i = 1;
  for (const double x : inputs) source.inputs[static_cast<size_t>(i++)].controlValue = x;
  source.coefs.assign(coefficients.size() + 1, 0.0);
  int j = 1;
  for (const double p : coefficients) source.coefs[static_cast<size_t>(j++)] = p;
  source.coefCount = static_cast<int>(coefficients.size());
  return source;
}

std::vector<std::vector<int>> Terms(int n, int count) {
  std::vector<int> e(static_cast<size_t>(n) + 1, 0);
  std::vector<std::vector<int>> terms;
  for (int k = 0; k < count; ++k) {
    NextPolyExponents(e, n);
    terms.emplace_back(e.begin() + 1, e.end());
  }
  return terms;
}

TEST(PolySourceTest, TermsComeByRisingDegreeAndFallingLeadingExponents) {
  EXPECT_EQ(Terms(1, 4), (std::vector<std::vector<int>>{{1}, {2}, {3}, {4}}));
  EXPECT_EQ(Terms(2, 9), (std::vector<std::vector<int>>{{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1},
                                                         {1, 2}, {0, 3}}));
  EXPECT_EQ(Terms(3, 10), (std::vector<std::vector<int>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {1, 1, 0},
                                                          {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}, {3, 0, 0}}));
}

TEST(PolySourceTest, ValuesAndSlopesMatchTheWrittenPolynomials) {
  struct Case {
    PolySource source;
    std::vector<double> expected;  // F, then dF/dx1 ...
  };
  const Case cases[] = {
      // A single gain of 2 stored as the linear term: no offset.
      {Source({3.0}, {0.0, 2.0}), {6.0, 2.0}},
      // 1 + 2x + 0.5x^2 at x = 2.
      {Source({2.0}, {1.0, 2.0, 0.5}), {7.0, 4.0}},
      // x1 * x2 at (2, 3): slopes x2 and x1.
      {Source({2.0, 3.0}, {0, 0, 0, 0, 1}), {6.0, 3.0, 2.0}},
      // x1 + x2 + x3 + x3^2 at (1, 2, 3).
      {Source({1.0, 2.0, 3.0}, {0, 1, 1, 1, 0, 0, 0, 0, 0, 1}), {15.0, 1.0, 1.0, 7.0}},
      // 4 + x1 x3 at (2, 5, -1): x1 x3 is the third term of degree two.
      {Source({2.0, 5.0, -1.0}, {4, 0, 0, 0, 0, 0, 1}), {2.0, -1.0, 0.0, 2.0}},
  };
  for (const Case& c : cases) {
    for (size_t k = 0; k < c.expected.size(); ++k) {
      EXPECT_DOUBLE_EQ(PolyValue(c.source, static_cast<int>(k)), c.expected[k]) << "k=" << k;
    }
  }
}

TEST(PolySourceTest, ResultsAreHeldBetweenTheClampsAndPowersOfZeroAreExact) {
  EXPECT_EQ(PolyValue(Source({1e20}, {0.0, 1e20}), 0), 1e30);
  EXPECT_EQ(PolyValue(Source({-1e20}, {0.0, 1e20}), 0), -1e30);
  EXPECT_EQ(PolyValue(Source({1e-20}, {0.0, 1e-20}), 0), 1e-30);
  // A slope of exactly zero stays zero.
  EXPECT_EQ(PolyValue(Source({0.0}, {0.0, 0.0, 1.0}), 1), 0.0);
  EXPECT_EQ(PolyPower(0.0, 0), 1.0);
  EXPECT_EQ(PolyPower(0.0, 5), 0.0);
  EXPECT_DOUBLE_EQ(PolyPower(2.0, 5), 32.0);
  EXPECT_DOUBLE_EQ(PolyPower(-3.0, 4), 81.0);
}

}  // namespace
