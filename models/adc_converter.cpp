/*
 * Samples the input and reference voltage of every ADC in the list, both relative to its ground
 * pin, and passes them to the digital engine in a single call. It writes nothing to the matrix or
 * the right-hand side.
 */
#include "models/adc_converter.h"

#include <vector>

#include "core/error_codes.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

double AdcPinVoltage(const std::vector<double>& solution, int node) {
  // Node 0 and nodes beyond the solution read as 0 V, so an unsized solution vector is not
  // indexed.
  return node > 0 && static_cast<size_t>(node) < solution.size() ? solution[static_cast<size_t>(node)] : 0.0;
}

}  // namespace

AdcDevice* FindAdcConverter(const DeviceLists& lists, const void* component) {
  for (DeviceRecord* node = lists[kAdcList].items.head; node != nullptr; node = node->next) {
    auto* adc = static_cast<AdcDevice*>(node);
    if (component != nullptr && adc->component == component) return adc;
  }
  return nullptr;
}

int EvaluateAdcDevices(EngineState& state, DeviceList& list) {
  DigitalRun* digital = state.run.digital.get();
  // A run without a digital engine has nothing to convert, which counts as success.
  if (digital == nullptr) return kOk;
  std::vector<AdcReading> readings;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* adc = static_cast<const AdcDevice*>(node);
    const double ground = AdcPinVoltage(state.solution, adc->ground);
    readings.push_back({adc->digitalDevice, AdcPinVoltage(state.solution, adc->input) - ground,
                        AdcPinVoltage(state.solution, adc->reference) - ground});
  }
  // The last argument is true in every phase but the transient one.
  return digital->ConvertAdcs(readings, state.time, state.AnalysisPhase != kAnalysisTransient);
}
