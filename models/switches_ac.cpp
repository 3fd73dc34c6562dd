// The small-signal stamps of the switches: the conductance of the resistance each had at the
// operating point.
#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "models/controlled_switch.h"
#include "models/schematic_switch.h"

namespace {

// Both device types must supply resistance, plusNode and minusNode. The cast below is unchecked,
// so the list passed in must hold devices of the Switch type alone.
template <class Switch>
int LoadSwitchConductances(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<Switch*>(node);
    // The clamp has to come before the division, since the conductance is the reciprocal of the
    // clamped value: 1000 ohms, if left unchanged, stamps 0.001.
    const double resistance = ClampToRmin(state, sw->resistance);
    if (const int error = AddAcConductance(state, sw->plusNode, sw->minusNode, 1.0 / resistance); error != kOk) {
      return error;
    }
  }
  return kOk;
}

}  // namespace

int LoadSwitchesAc(EngineState& state, DeviceList& list) { return LoadSwitchConductances<SwitchDevice>(state, list); }

int LoadControlledSwitchesAc(EngineState& state, DeviceList& list) {
  return LoadSwitchConductances<ControlledSwitch>(state, list);
}
