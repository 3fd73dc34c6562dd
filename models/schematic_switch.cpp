/*
 * Models each switch as a plain conductance between its two nodes, picked anew at every load from
 * the time, a node voltage difference or a branch current in the present solution. SetupSwitches
 * reserves the matrix elements that LoadSwitches later stamps into. The state word in the record
 * serves to notice a change between loads.
 */
#include "models/schematic_switch.h"

#include <limits>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "models/controlled_switch.h"

bool SchematicSwitchOn(double first, double second, double x) {
  if (first < second) return first <= x && x <= second;
  // The limits now bound a gap: with first 5 and second 2, x = 1 and x = 5 are on and x = 3 is
  // off.
  if (first > second) return x <= second || x >= first;
  return false;
}

int SetupSwitches(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<SwitchDevice*>(node);
    state.BeginDevice(sw);
    if (const int error = ReserveVsourceElements(state, sw->plusNode, sw->minusNode);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadSwitches(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<SwitchDevice*>(node);
    state.BeginDevice(sw);
    double control = state.time;
    if (sw->controlKind == kSwitchByVoltage) {
      control = x[static_cast<size_t>(sw->control2)] - x[static_cast<size_t>(sw->control1)];
    } else if (sw->controlKind == kSwitchByCurrent) {
      control = x[static_cast<size_t>(sw->controlBranch)];
    }
    const bool on = SchematicSwitchOn(sw->firstLimit, sw->secondLimit, control);
    const int word = on ? kSwitchOn : kSwitchOff;
    // The solution that chose the new state was computed with the old conductance, so a flip
    // counts as non-convergence.
    if (word != sw->state) {
      ++state.NonConvergenceCount;
      RecordNonConvergence(state, sw, kNonConvergenceSwitch, 0.0);
      sw->state = word;
    }
    const double g = on ? sw->onConductance : sw->offConductance;
    StampConductance(state, sw->plusNode, sw->minusNode, g);
    sw->resistance = g != 0.0 ? 1.0 / g : std::numeric_limits<double>::infinity();
    // With the flag at 0, current and power keep their earlier values.
    if (list.flagB != 0) {
      const double v = x[static_cast<size_t>(sw->plusNode)] - x[static_cast<size_t>(sw->minusNode)];
      sw->current = g * v;
      sw->power = v * sw->current;
    }
  }
  return kOk;
}

void SchematicSwitchDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const SwitchDevice&>(device);
  sink.Join(s.plusNode, s.minusNode);
}
