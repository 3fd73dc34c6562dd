// Stands in until the devices' noise routines come: noise analyses stop with a message.
#include "engine/noise_sources.h"

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/engine_state.h"

namespace {
// "%EAnalyses of this kind cannot be run yet."
constexpr int kNoiseCannotRunYet = 13591;
}  // namespace

int AllocNoiseSources(EngineState& state) {
  return state.ac.noiseOn ? SetLastErrorFromId(kNoiseCannotRunYet) : kOk;
}

int ComputeNoise(EngineState& state) {
  return state.ac.noiseOn ? SetLastErrorFromId(kNoiseCannotRunYet) : kOk;
}

void AddNoiseSource(EngineState& state, int node1, int node2, double density) {
  if (node1 == node2) return;
  state.ac.noiseSources.push_back({node1 < 0 ? 0 : node1, node2 < 0 ? 0 : node2, density});
}

void FreeNoiseSources(EngineState& state) {
  state.ac.noiseSources.clear();
  state.ac.noiseSources.shrink_to_fit();
}
