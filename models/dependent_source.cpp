/*
 * Stamps the four linear controlled sources through one shared routine selected by the type
 * number, then derives each source's output current and power from the solution vector. Set-up
 * passes the same nodes and branch row to reserve the elements that the load fills. Branch rows
 * must be assigned before either pass runs.
 */
#include "models/dependent_source.h"

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"

// Only upper-case letters match. The numbers also select the branch row count, the stamps and the
// current formula, so they must change together.
int DependentSourceType(char letter) {
  switch (letter) {
    case 'G': return 0;
    case 'F': return 1;
    case 'E': return 2;
    case 'H': return 3;
    default: return -1;
  }
}

int SetupDependentSources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<LinearControlledSource*>(node);
    state.BeginDevice(s);
    if (const int error = ReserveControlledSourceElements(state, s->type, s->branchRow,
                                                          s->controlPlus, s->controlMinus,
                                                          s->outputPlus, s->outputMinus);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadDependentSources(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<LinearControlledSource*>(node);
    state.BeginDevice(s);
    StampControlledSource(state, s->type, s->branchRow, s->controlPlus, s->controlMinus,
                          s->outputPlus, s->outputMinus, s->gain);
    const size_t branch = static_cast<size_t>(s->branchRow);
    // G and F have no branch carrying their output current, so it is the gain times the control
    // quantity. E reads its own branch, while H reads the second of its two rows because the first
    // senses the control current.
    switch (s->type) {
      case 0:
        s->current = s->gain * (x[static_cast<size_t>(s->controlPlus)] -
                                x[static_cast<size_t>(s->controlMinus)]);
        break;
      case 1: s->current = s->gain * x[branch]; break;
      case 2: s->current = x[branch]; break;
      case 3: s->current = x[branch + 1]; break;
      default: s->current = 0.0; break;
    }
    // The minus sign makes delivered power positive: 5 V across the output with -2 mA gives +10
    // mW. The total is added to and not cleared here.
    s->power = -(x[static_cast<size_t>(s->outputPlus)] - x[static_cast<size_t>(s->outputMinus)]) *
               s->current;
    state.powerGenerated += s->power;
  }
  return kOk;
}

// The output, and for F and H the branch between the control nodes through which they sense
// their control current.
void DependentSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const LinearControlledSource&>(device);
  sink.Join(s.outputPlus, s.outputMinus);
  // G and E only read a control voltage, so their control nodes need a DC path from elsewhere.
  if (s.type == 1 || s.type == 3) sink.Join(s.controlPlus, s.controlMinus);
}
