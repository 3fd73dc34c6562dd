/*
 * Checks how noise sources get their density and how they are added to the engine state's list.
 * One test calls the density formula directly; the others go through an EngineState, whose ac part
 * holds the source list and the frequency.
 */
#include "engine/noise_sources.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

TEST(NoiseSources, DensitiesByKind) {
  struct Case {
    int kind;
    double value, kelvin, expected;
  };
  // The negative shot-noise value must give a positive density, so its magnitude counts; a unit
  // source ignores both value and temperature.
  for (const Case c : {Case{kShotNoise, -2e-3, 300.0, 3.2043836e-19 * 2e-3},
                       Case{kThermalNoise, 1e-3, 300.15, 5.5224904e-23 * 300.15 * 1e-3},
                       Case{kUnitNoise, 123.0, 300.0, 1.0}}) {
    EXPECT_DOUBLE_EQ(NoiseDensity(c.kind, c.value, c.kelvin), c.expected) << c.kind;
  }
}

TEST(NoiseSources, SourcesBetweenOneNodeAreLeftOutAndNegativeNodesAreGround) {
  RunContext run;
  EngineState state(run);
  AddNoiseSource(state, 3, 3, 1.0);
  AddNoiseSource(state, -1, 2, 2.0);
  // Flicker is divided by 2 raised to the last argument: sqrt(4 + 6/2) here, sqrt(4 + 6/4) for the
  // next source.
  AddShotFlickerSource(state, 1, 2, 4.0, 2.0, 3.0, 2.0, 1.0);
  AddShotFlickerSource(state, 1, 0, 4.0, 2.0, 3.0, 2.0, 2.0);
  AddShotFlickerSource(state, 0, 0, 4.0, 2.0, 3.0, 2.0, 2.0);
  ASSERT_EQ(state.ac.noiseSources.size(), 3u);
  EXPECT_EQ(state.ac.noiseSources[0].nodeA, 0);
  EXPECT_EQ(state.ac.noiseSources[0].nodeB, 2);
  EXPECT_DOUBLE_EQ(state.ac.noiseSources[1].density, std::sqrt(4.0 + 2.0 * 3.0 / 2.0));
  EXPECT_DOUBLE_EQ(state.ac.noiseSources[2].density, std::sqrt(4.0 + 2.0 * 3.0 / 4.0));
}

TEST(NoiseSources, FlickerFrequencyIsNeverZero) {
  RunContext run;
  EngineState state(run);
  state.ac.frequency = 0.0;
  EXPECT_EQ(FlickerFrequency(state), 1e-6);
  state.ac.frequency = 50.0;
  EXPECT_EQ(FlickerFrequency(state), 50.0);
}

}  // namespace
