// The small-signal stamps of the linear dependent sources, with their real gain: G a
// transconductance, F a current gain on its sense branch, E a voltage gain on its output branch,
// H a transresistance from its sense branch to its output branch. G and F keep their complex
// output current.
#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "models/dependent_source.h"

int LoadDependentSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<LinearControlledSource*>(node);
    const double g = s->gain;
    const int branch = s->branchRow;
    int result = kOk;
    switch (s->type) {
      case 0:
        result = AddAcTransconductance(state, s->outputPlus, s->outputMinus, s->controlPlus, s->controlMinus, g, 0.0);
        break;
      case 1:
        result = AddAcBranch(state, branch, s->controlPlus, s->controlMinus);
        if (result == kOk) result = AddAcMatrixReal(state, s->outputPlus, branch, g);
        if (result == kOk) result = AddAcMatrixReal(state, s->outputMinus, branch, -g);
        break;
      case 2:
        result = AddAcBranch(state, branch, s->outputPlus, s->outputMinus);
        if (result == kOk) result = AddAcMatrixReal(state, branch, s->controlPlus, -g);
        if (result == kOk) result = AddAcMatrixReal(state, branch, s->controlMinus, g);
        break;
      case 3:
        result = AddAcBranch(state, branch, s->controlPlus, s->controlMinus);
        if (result == kOk) result = AddAcBranch(state, branch + 1, s->outputPlus, s->outputMinus);
        if (result == kOk) result = AddAcMatrixReal(state, branch + 1, branch, -g);
        break;
      default:
        break;
    }
    if (result != kOk) return result;
  }
  return kOk;
}

int ComputeDependentSourceAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<LinearControlledSource*>(node);
    AcValue current;
    switch (s->type) {
      case 0: current = AcSolutionDifference(state, s->controlPlus, s->controlMinus); break;
      case 1: current = AcSolutionValue(state, s->branchRow); break;
      case 2: current = AcSolutionValue(state, s->branchRow); break;
      case 3: current = AcSolutionValue(state, s->branchRow + 1); break;
      default: break;
    }
    const double scale = s->type <= 1 ? s->gain : 1.0;
    s->acCurrent[0] = scale * current.real;
    s->acCurrent[1] = scale * current.imaginary;
  }
  return kOk;
}
