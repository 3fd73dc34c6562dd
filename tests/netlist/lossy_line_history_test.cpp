// The lossy line's history: the RLC and RC lines' recursive convolutions (fitted kernels)
// against the sums over the whole history at every point on the transmission-line examples, and the
// TRYTOCOMPACT option's thinning of the histories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/simulation_options.h"
#include "models/lossy_line.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

using LineWave = std::vector<std::pair<double, double>>;

// The wave's value at t, straight between its points.
double LineWaveAt(const LineWave& wave, double t) {
  const auto after = std::lower_bound(wave.begin(), wave.end(), t,
                                      [](const std::pair<double, double>& p, double x) { return p.first < x; });
  if (after == wave.begin()) return wave.front().second;
  if (after == wave.end()) return wave.back().second;
  const auto& [t1, v1] = *(after - 1);
  const auto& [t2, v2] = *after;
  return t2 == t1 ? v2 : v1 + (t - t1) / (t2 - t1) * (v2 - v1);
}

// The largest difference of two waves, read at the points of both, in parts of the first's range.
double LineWaveDifference(const LineWave& a, const LineWave& b) {
  double low = 1e300, high = -1e300;
  for (const auto& [t, v] : a) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  const double range = std::max(high - low, 1e-12);
  double worst = 0.0;
  for (const auto& [t, v] : a) worst = std::max(worst, std::fabs(v - LineWaveAt(b, t)) / range);
  for (const auto& [t, v] : b) worst = std::max(worst, std::fabs(v - LineWaveAt(a, t)) / range);
  return worst;
}

class LossyLineHistoryTest : public TextCircuitTest {
 protected:
  void TearDown() override {
    SetLossyLineConvolution(LossyLineConvolution::kRecursive);
    TextCircuitTest::TearDown();
  }
  // The example's circuit (its analyses and prints left out) run to `stop`; V(A) and V(B).
  // With `compact`, the run has the TRYTOCOMPACT option.
  std::pair<LineWave, LineWave> RunExample(const std::string& name, const char* stop, const char* max_step,
                                           bool compact = false) {
    std::string circuit;
    std::istringstream in(ExampleText(name));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] == '.' && !StartsWithDotKeyword(line, ".MODEL")) continue;
      circuit += line + "\n";
    }
    return RunCircuit(circuit, stop, max_step, compact);
  }
  std::pair<LineWave, LineWave> RunCircuit(const std::string& circuit, const char* stop, const char* max_step,
                                           bool compact) {
    EXPECT_EQ(BuildText(circuit + ".END\n"), kOk) << LastMessageText();
    TextRun().options.TRYTOCOMPACT = compact ? 1 : 0;
    EXPECT_EQ(RunTransient(stop, max_step), kOk) << LastMessageText();
    TextRun().options.TRYTOCOMPACT = 0;
    return {NodeWaveform("A"), NodeWaveform("B")};
  }
  LossyLine* FirstLossyLine() { return static_cast<LossyLine*>(TextRun().deviceLists[kLossyTransmissionLineList].items.head); }
};

// Every transmission-line example, and the RLC and RC examples over many of their delays and
// time constants, gives the same waves with the recursive convolutions as with the sums over
// the whole history, within 0.1 % of each wave's range.
TEST_F(LossyLineHistoryTest, RecursiveConvolutionMatchesTheWholeHistoryOnTheExamples) {
  struct Case {
    const char* example;
    const char* stop;
    const char* max_step;
  };
  const Case cases[] = {
      {"tline_matched.ckt", "20N", "0.01N"}, {"tline_mismatched.ckt", "30N", "0.01N"},
      {"tline_rc.ckt", "20N", "0.01N"},      {"tline_rlc.ckt", "40N", "0.005N"},
      {"tline_rlc.ckt", "320N", "0.05N"},  // 64 delays: the fits' long lags
      {"tline_rc.ckt", "100N", "0.05N"},    // 100 time constants, two pulses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.example << " to " << c.stop);
    SetLossyLineConvolution(LossyLineConvolution::kRecursive);
    const auto [recursive_a, recursive_b] = RunExample(c.example, c.stop, c.max_step);
    const bool lossy = std::string(c.example) == "tline_rlc.ckt" || std::string(c.example) == "tline_rc.ckt";
    if (lossy) {
      ASSERT_NE(FirstLossyLine(), nullptr);
      EXPECT_TRUE(FirstLossyLine()->model->recursive);
    }
    SetLossyLineConvolution(LossyLineConvolution::kWholeHistory);
    const auto [whole_a, whole_b] = RunExample(c.example, c.stop, c.max_step);
    if (lossy) {
      EXPECT_FALSE(FirstLossyLine()->model->recursive);
    }
    ASSERT_GT(recursive_a.size(), 100u);
    EXPECT_LT(LineWaveDifference(whole_a, recursive_a), 1e-3);
    EXPECT_LT(LineWaveDifference(whole_b, recursive_b), 1e-3);
    RecordProperty(std::string(c.example) + "_" + c.stop + "_percent",
                   std::to_string(100.0 * std::max(LineWaveDifference(whole_a, recursive_a),
                                                   LineWaveDifference(whole_b, recursive_b))));
  }
}

// With TRYTOCOMPACT the lossy-line examples keep only part of their points, yet run within
// 0.1 % of each wave's range of the same run without compaction, with either convolution (the
// long run with the recursive one only: over the whole history it takes minutes). The
// straight-line test once took its absolute tolerance as an area (value times seconds), which
// at picosecond steps let nearly every point go; testing only the middle of the last three
// points let a slow curve be cut down to one chord, one small step at a time; and a parabola
// through kept points of very unequal spacing read a 0.5 V edge back as 2 V.
TEST_F(LossyLineHistoryTest, CompactedRunsStayWithinATenthOfAPercentOfTheFullOnes) {
  struct Case {
    const char* example;
    const char* stop;
    const char* max_step;
    bool wholeHistoryToo;
  };
  const Case cases[] = {
      {"tline_rc.ckt", "20N", "0.01N", true},
      {"tline_rlc.ckt", "40N", "0.005N", true},
      {"tline_rlc.ckt", "160N", "0.005N", false},  // 32 delays, 32,000 points
  };
  for (const LossyLineConvolution method : {LossyLineConvolution::kRecursive, LossyLineConvolution::kWholeHistory}) {
    SetLossyLineConvolution(method);
    for (const Case& c : cases) {
      if (method == LossyLineConvolution::kWholeHistory && !c.wholeHistoryToo) continue;
      SCOPED_TRACE(testing::Message() << c.example << " to " << c.stop << (method == LossyLineConvolution::kRecursive
                                                                                 ? " recursive"
                                                                                 : " whole history"));
      const auto [full_a, full_b] = RunExample(c.example, c.stop, c.max_step);
      const auto [compacted_a, compacted_b] = RunExample(c.example, c.stop, c.max_step, true);
      const LossyLine& line = *FirstLossyLine();
      const size_t kept = line.model->times.size();
      for (const std::vector<double>* h : {&line.v1History, &line.v2History, &line.i1History, &line.i2History}) {
        EXPECT_EQ(h->size(), kept);
      }
      EXPECT_TRUE(std::is_sorted(line.model->times.begin(), line.model->times.end()));
      EXPECT_LT(kept, compacted_b.size() / 2);
      EXPECT_GT(kept, compacted_b.size() / 100);
      const double difference = std::max(LineWaveDifference(full_a, compacted_a), LineWaveDifference(full_b, compacted_b));
      EXPECT_LT(difference, 1e-3);
      RecordProperty(std::string(c.example) + "_" + c.stop + "_kept",
                     std::to_string(kept) + " of " + std::to_string(compacted_b.size()) + ", " +
                         std::to_string(100.0 * difference) + " % of range");
    }
  }
}

// A slow sine on an RC line: each middle point lies within the tolerance of the chord from the
// last kept point to the newest, hundreds of steps on, while the chord strays percents from the
// points dropped before; the compaction keeps every dropped point within the tolerance.
TEST_F(LossyLineHistoryTest, CompactionFollowsASlowCurve) {
  const std::string circuit =
      "Slow sine on an RC line\nV1 IN 0 SIN(0.5 0.5 10MEG)\nRS IN A 100\nT1 A 0 B 0 RCLINE\nRL B 0 10K\n"
      ".MODEL RCLINE TRN (R=1K C=1P LEN=1)\n";
  const auto [full_a, full_b] = RunCircuit(circuit, "200N", "0.05N", false);
  const auto [compacted_a, compacted_b] = RunCircuit(circuit, "200N", "0.05N", true);
  EXPECT_LT(FirstLossyLine()->model->times.size(), compacted_b.size() / 2);
  EXPECT_LT(LineWaveDifference(full_a, compacted_a), 1e-3);
  EXPECT_LT(LineWaveDifference(full_b, compacted_b), 1e-3);
}

// A line whose waves stand still compacts to the two ends of its run.
TEST_F(LossyLineHistoryTest, CompactionKeepsOnlyTheEndsOfAWaveAtRest) {
  // A line at rest: every accepted point after the second replaces the one before it.
  ASSERT_EQ(BuildText("Line at rest\nV1 IN 0 DC 1\nRS IN A 50\nT1 A 0 B 0 RLCLINE\nRL B 0 100\n"
                      ".MODEL RLCLINE TRN (R=20 L=250N C=100P LEN=1)\n.END\n"),
            kOk)
      << LastMessageText();
  TextRun().options.TRYTOCOMPACT = 1;
  ASSERT_EQ(RunTransient("20N", "0.5N"), kOk) << LastMessageText();
  TextRun().options.TRYTOCOMPACT = 0;
  EXPECT_GT(NodeWaveform("B").size(), 20u);
  EXPECT_EQ(FirstLossyLine()->model->times.size(), 2u);
  EXPECT_NEAR(NodeWaveform("B").back().second, 100.0 / (50.0 + 20.0 + 100.0), 1e-6);
}

}  // namespace
