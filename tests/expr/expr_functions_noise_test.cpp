#include "expr/expr_functions_noise.h"

#include <gtest/gtest.h>

#include <vector>

#include "expr/expr_engine_values.h"
#include "expr/expr_functions.h"
#include "tests/expr/expr_test_support.h"

namespace {

TEST(ExprNoiseTest, OutputAndInputNoiseFromTheNoiseData) {
  // One source of density 2 from node 1 to ground, whose adjoint value is 3 + 4j: ONOISE 10.
  // Gain: |1 x 2| + |j x 2j| = 4, over an input reference of 2: INOISE 10 / 2 = 5.
  const NoiseSourceTerm sources[] = {{1, 0, 2.0}};
  const std::vector<double> adjoint = {0, 0, 3, 4};
  const std::vector<double> solution = {0, 0, 1, 0, 0, 1};
  const std::vector<double> output = {0, 0, 2, 0, 0, 2};
  ExprNoiseData data{sources, adjoint.data(), solution.data(), output.data(), 4, 2.0};
  EXPECT_DOUBLE_EQ(NoiseValue(data, false), 10.0);
  EXPECT_DOUBLE_EQ(NoiseValue(data, true), 5.0);

  // No sources: the sum counts as 1e-50; no gain counts as 1e-30.
  ExprNoiseData quiet{{}, nullptr, nullptr, nullptr, 0, 0.0};
  EXPECT_DOUBLE_EQ(NoiseValue(quiet, false), 1e-25);
  EXPECT_DOUBLE_EQ(NoiseValue(quiet, true), 1e5);

  InstallExprFunctionHooks();
  SetExprNoiseData(&data);
  CRPNHeader expr;
  ASSERT_EQ(CompileQuietly("ONOISE + INOISE", expr, kExprInAc | kExprInPlotLimits), kOk);
  Complex value;
  EXPECT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_DOUBLE_EQ(value.re, 15.0);
  SetExprNoiseData(nullptr);
  EXPECT_EQ(EvaluateExpression(expr, &value), kErrorPendingText);
}

}  // namespace
