/*
 * Adds one thermal noise source across the two nodes of each resistive part, with an amplitude
 * taken from the resistance held in the part's record. For a resistor that is the value its last
 * load stored, so a load has to come before these calls. The three entry points walk different
 * device lists but share one helper, which turns a resistance and a kelvin temperature into a
 * source.
 */
#include "models/passive_noise.h"

#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "models/controlled_switch.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/resistor.h"
#include "models/schematic_switch.h"

namespace {

// Rows of the RES model's value array.
constexpr int kNoiseMultiplier = 4, kAbsoluteTemperature = 6, kRelativeTemperature = 7;

bool GivenPassiveNoise(double value) { return !IsNotGivenValue(value); }

// The temperature of a resistor's noise in kelvin: its model's T_ABS, or the analysis temperature
// (`celsius`) raised by the model's T_REL_GLOBAL, or the analysis temperature.
double ResistorKelvin(const ResistorDevice& r, double celsius) {
  if (const double* m = r.modelValues; m != nullptr) {
    // An absolute temperature wins over a relative one, and the two are not added. At 27 degrees
    // with a relative row of 10 the result is 37 plus kKelvinOffset.
    if (GivenPassiveNoise(m[kAbsoluteTemperature])) {
      celsius = m[kAbsoluteTemperature];
    } else if (GivenPassiveNoise(m[kRelativeTemperature])) {
      celsius += m[kRelativeTemperature];
    }
  }
  return celsius + kKelvinOffset;
}

void AddResistanceNoise(EngineState& state, int a, int b, double kelvin, double resistance, double factor) {
  // A zero resistance would make the conductance infinite, so such a part adds no source; an
  // infinite or NaN one is skipped too.
  if (resistance == 0.0 || !std::isfinite(resistance)) return;
  // The magnitude of the resistance keeps the square root real for a negative one. The factor
  // stands outside the root, so it scales the amplitude: a factor of 2 gives four times the noise
  // power.
  AddNoiseSource(state, a, b, std::sqrt(NoiseDensity(kThermalNoise, 1.0 / std::fabs(resistance), kelvin)) * factor);
}

}  // namespace

int AddResistorNoise(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* r = static_cast<const ResistorDevice*>(node);
    // The resistors the build adds for its own purposes are not parts of the circuit.
    if (!r->circuitPart) continue;
    const double factor =
        r->modelValues != nullptr && GivenPassiveNoise(r->modelValues[kNoiseMultiplier]) ? r->modelValues[kNoiseMultiplier] : 1.0;
    // A model multiplier of 0 switches the resistor's noise off without adding an empty source.
    if (factor == 0.0) continue;
    AddResistanceNoise(state, r->plusNode, r->minusNode, ResistorKelvin(*r, state.run.expr.values.temp), r->resistance, factor);
  }
  return kOk;
}

int AddSchematicSwitchNoise(EngineState& state, DeviceList& list) {
  // Switches take the analysis temperature alone, so one value serves the whole list.
  const double kelvin = state.run.expr.values.temp + kKelvinOffset;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* sw = static_cast<const SwitchDevice*>(node);
    AddResistanceNoise(state, sw->plusNode, sw->minusNode, kelvin, sw->resistance, 1.0);
  }
  return kOk;
}

int AddControlledSwitchNoise(EngineState& state, DeviceList& list) {
  const double kelvin = state.run.expr.values.temp + kKelvinOffset;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* sw = static_cast<const ControlledSwitch*>(node);
    AddResistanceNoise(state, sw->plusNode, sw->minusNode, kelvin, sw->resistance, 1.0);
  }
  return kOk;
}
