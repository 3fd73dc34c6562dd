// The path walk over the digital tables at sizes a schematic view never shows: a chain long
// enough to exhaust a recursive walk's stack, and a ladder whose paths double at every stage,
// which stops at the walk's memory bound with the paths found so far.
#include "digital/digital_paths.h"

#include <gtest/gtest.h>

#include "digital/primitive_codes.h"
#include "tests/digital/digital_fixture.h"

namespace {

TEST(DigitalPathWalkTest, AVeryLongChainIsOnePathTimedAsTheSumOfItsGates) {
  constexpr int kGates = 200000;
  DigitalCircuit circuit(kGates + 1);
  circuit.AddSource(1);
  // Each buffer rises in 1 ns and falls in 2 ns.
  for (int g = 1; g <= kGates; ++g) circuit.Add(kPrimitiveBuf, {g}, {g + 1}, {1, 1, 1, 2, 2, 2});
  DigitalEngine& engine = circuit.Build();
  PreparePathDelayTicks(engine, DigitalTimingScale{});
  const DigitalPathList all = BuildAllPaths(engine.tables);
  EXPECT_FALSE(all.outOfMemory);
  ASSERT_EQ(all.paths.size(), 1u);
  ASSERT_EQ(all.paths[0].size(), static_cast<size_t>(kGates) + 1);
  EXPECT_EQ(all.paths[0].back(), kGates + 1);
  const DigitalPathDelay delay = PathDelays(engine, all.paths[0]);
  EXPECT_NEAR(delay.rising, kGates * 1e-9, 1e-15 * kGates);
  EXPECT_NEAR(delay.falling, kGates * 2e-9, 1e-15 * kGates);
}

TEST(DigitalPathWalkTest, PathsThatDoubleAtEveryStageStopAtTheMemoryBoundWithThoseFound) {
  constexpr int kStages = 40;
  // Nodes 2s+1 and 2s+2 are stage s's outputs; an AND and an OR read both outputs of the stage
  // before.
  DigitalCircuit circuit(2 * kStages + 2);
  circuit.AddSource(1);
  circuit.Add(kPrimitiveBuf, {1}, {2});
  for (int s = 1; s <= kStages; ++s) {
    circuit.Add(kPrimitiveAnd, {2 * s - 1, 2 * s}, {2 * s + 1});
    circuit.Add(kPrimitiveOr, {2 * s - 1, 2 * s}, {2 * s + 2});
  }
  DigitalEngine& engine = circuit.Build();
  const DigitalPathList all = BuildAllPaths(engine.tables);
  EXPECT_TRUE(all.outOfMemory);
  ASSERT_FALSE(all.paths.empty());
  // Every path kept starts at the source and runs through gates of later stages only.
  for (const DigitalPath& path : all.paths) {
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), 1);
    for (size_t i = 1; i < path.size(); ++i) EXPECT_GT(path[i], path[i - 1]);
  }
}

}  // namespace
