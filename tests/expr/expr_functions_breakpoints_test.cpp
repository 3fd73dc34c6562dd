#include "expr/expr_functions_breakpoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "tests/expr/expr_test_support.h"

namespace {

TEST(ExprBreakpointsTest, StepsAndImpulsesScheduleTheirCorners) {
  ResetProgramState();
  std::vector<int64_t> ticks;
  // Ticks of a quarter second from 0; scheduling tick 13 fails.
  BreakpointTarget target{0.0, 0.25, [&](int64_t tick) {
                            ticks.push_back(tick);
                            return tick == 13 ? kErrorOutOfMemory : kOk;
                          }};
  struct Case {
    const char* text;
    std::vector<int64_t> ticks;
    int result;
  };
  const Case cases[] = {
      {"STP(1.5)", {6}, kOk},
      {"2*STP(1.5) + STP(TMAX)", {6, 0}, kOk},  // TMAX, a bound value, is 0 here
      {"STP(T - 1)", {}, kOk},                  // not right after an operand
      {"IMPULSE(0.5)", {0, 8, 8}, kOk},         // corners at 0.2 ms, 2.0002 s and 2.0004 s
      {"STP(3.25) + STP(1)", {13}, kErrorOutOfMemory},  // the first error stops the walk
      {"SIN(1.5)", {}, kOk},
  };
  for (const Case& c : cases) {
    ticks.clear();
    CRPNHeader expr;
    ASSERT_EQ(CompileQuietly(c.text, expr, kExprInTransient | kExprInPlotLimits), kOk) << c.text;
    EXPECT_EQ(ScheduleExpressionBreakpoints(expr, target), c.result) << c.text;
    EXPECT_EQ(ticks, c.ticks) << c.text;
  }

  CRPNHeader step;
  ASSERT_EQ(CompileQuietly("STP(0.5)", step, kExprInTransient), kOk);
  const CRPNHeader* expressions[] = {&step, &step};
  ExprEngineValues run_values;
  run_values.runningAnalysisKind = 0;
  ticks.clear();
  EXPECT_EQ(ScheduleAllExpressionBreakpoints(run_values, expressions, target), kOk);
  EXPECT_EQ(ticks, (std::vector<int64_t>{2, 2}));
  run_values.runningAnalysisKind = 1;  // not a transient run: nothing
  ticks.clear();
  EXPECT_EQ(ScheduleAllExpressionBreakpoints(run_values, expressions, target), kOk);
  EXPECT_TRUE(ticks.empty());
  ResetProgramState();
}

}  // namespace
