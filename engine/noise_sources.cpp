#include "engine/noise_sources.h"

#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"

// The table keeps its room from one frequency point to the next, so it is sized by the first
// collection; nothing needs counting beforehand.
int AllocNoiseSources(EngineState& state) {
  state.ac.noiseSources.clear();
  state.ac.noiseTableFailed = false;
  return kOk;
}

int ComputeNoise(EngineState& state) {
  if (!state.ac.noiseOn) return kOk;
  state.ac.noiseSources.clear();
  state.ac.noiseTableFailed = false;
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kNoise)) {
    if (state.run.deviceLists[row].items.count == 0) continue;
    // A kind whose noise routine has not come yet stops the analysis with a message rather than
    // leaving its sources out.
    if (const int result = RunDeviceKindPass(state, row, &DeviceKindRow::noise); result != kOk) return result;
  }
  // A source that could not be added would make the noise too small without a word.
  return state.ac.noiseTableFailed ? kErrorOutOfMemory : kOk;
}

void AddNoiseSource(EngineState& state, int node1, int node2, double density) {
  if (node1 == node2) return;
  try {
    state.ac.noiseSources.push_back({node1 < 0 ? 0 : node1, node2 < 0 ? 0 : node2, density});
  } catch (const std::bad_alloc&) {
    state.ac.noiseTableFailed = true;
  }
}

void AddShotFlickerSource(EngineState& state, int node1, int node2, double a, double b, double c,
                          double d, double e) {
  const double denominator = e == 1.0 ? d : std::pow(d, e);
  AddNoiseSource(state, node1, node2, std::sqrt(a + b * c / denominator));
}

void AddThermalNoiseSource(EngineState& state, int node1, int node2, double kelvin, double g) {
  AddNoiseSource(state, node1, node2, std::sqrt(NoiseDensity(kThermalNoise, g, kelvin)));
}

double NoiseDensity(int kind, double value, double kelvin) {
  switch (kind) {
    case kShotNoise:
      return kTwoElectronCharges * std::fabs(value);
    case kThermalNoise:
      return kFourBoltzmann * kelvin * value;
    default:
      return 1.0;
  }
}

double FlickerFrequency(const EngineState& state) {
  return state.ac.frequency > 0.0 ? state.ac.frequency : 1e-6;
}

void FreeNoiseSources(EngineState& state) {
  state.ac.noiseSources.clear();
  state.ac.noiseSources.shrink_to_fit();
}
