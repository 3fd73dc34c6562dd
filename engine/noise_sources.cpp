#include "engine/noise_sources.h"

#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"

namespace {

// The lists whose devices carry noise, in the order of the collection, with the number of
// sources each device can add.
struct NoisyList {
  DeviceListRow list;
  int sourcesPerDevice;
};
constexpr NoisyList kNoisyLists[] = {
    {kResistorList, 1},     {kSwitchList, 1}, {kVoltageSwitchList, 1}, {kCurrentSwitchList, 1},
    {kDiodeList, 3},        {kBipolarTransistorList, 5}, {kMosfetList, 5}, {kJfetList, 3},
    {kGaAsFetList, 3},      {kFunctionSourceList, 1},
};

}  // namespace

int AllocNoiseSources(EngineState& state) {
  if (!state.ac.noiseOn) return kOk;
  size_t capacity = 1;  // one spare entry
  for (const NoisyList& noisy : kNoisyLists) {
    capacity += static_cast<size_t>(noisy.sourcesPerDevice) *
                static_cast<size_t>(DeviceLists[noisy.list].items.count);
  }
  try {
    state.ac.noiseSources.clear();
    state.ac.noiseSources.reserve(capacity);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int ComputeNoise(EngineState& state) {
  if (!state.ac.noiseOn) return kOk;
  state.ac.noiseSources.clear();
  for (const NoisyList& noisy : kNoisyLists) {
    DeviceList& list = DeviceLists[noisy.list];
    if (list.items.count == 0) continue;
    // A kind whose noise routine has not come yet stops the analysis with a message rather than
    // leaving its sources out.
    if (const int result = RunDeviceKindPass(state, noisy.list, &DeviceKindRow::noise); result != kOk) {
      return result;
    }
  }
  return kOk;
}

void AddNoiseSource(EngineState& state, int node1, int node2, double density) {
  if (node1 == node2) return;
  try {
    state.ac.noiseSources.push_back({node1 < 0 ? 0 : node1, node2 < 0 ? 0 : node2, density});
  } catch (const std::bad_alloc&) {
    // The table was reserved for every source the devices can add; a source beyond it is lost
    // only when memory has run out altogether.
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
