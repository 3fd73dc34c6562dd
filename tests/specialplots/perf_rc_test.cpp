#include <gtest/gtest.h>

#include <cmath>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "specialplots/perf_search.h"
#include "tests/specialplots/rc_step_fixture.h"

namespace {

// 10 % to 90 % of an RC charge: RC ln 9.
double RcRiseTime(double r, double c) { return r * c * std::log(9.0); }

TEST_F(RcStepTest, RiseTimeOfTheStoredChargeIsTheClosedForm) {
  ASSERT_EQ(Run(), kOk);
  PerfSearch search;
  search.view = &data;
  ASSERT_EQ(search.Evaluate(kPerfRiseTime, 1, 0.1, 0.9), kOk);
  EXPECT_NEAR(search.result.value, RcRiseTime(1e3, 1e-6), 1e-3 * RcRiseTime(1e3, 1e-6));
  // The crossings themselves: RC ln(1/0.9) and RC ln 10.
  EXPECT_NEAR(search.result.x1, 1e-3 * std::log(1 / 0.9), 2e-6);
  EXPECT_NEAR(search.result.x2, 1e-3 * std::log(10.0), 2e-6);
}

// Performance functions are for the Monte Carlo Report When expression and the performance
// windows: a plot row that calls one is refused when the run compiles it, in the analysis's
// words, and the run does not start.
TEST_F(RcStepTest, PerformanceFunctionInAPlotRowIsRefused) {
  Transient().rows.push_back(PlotRow("T", "Rise_Time(V(N2),1,1,0.1,0.9)", '2'));
  RecordingMessageSink sink;
  ResetMessageRoutes();
  ProgramMessageRoutes().sink = &sink;
  const int result = Run();
  ResetMessageRoutes();
  EXPECT_EQ(result, kErrorReported);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find("Can't use expression 'RISE_TIME' in Transient analysis."), std::string::npos)
      << sink.Messages()[0].text;
}

}  // namespace
