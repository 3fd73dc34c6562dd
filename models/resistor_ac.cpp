// The small-signal stamp of resistors: the conductance of the operating point, or of the value
// expression evaluated again at the frequency point (it may read F). Resistors without an
// expression are stamped once per sweep.
#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "expr/expr_evaluator.h"
#include "models/resistor.h"

namespace {

// A resistance without a value expression is the same at every frequency (an expression may
// read F).
bool FixedAcResistance(const ResistorDevice& r) { return r.valueExpression == nullptr || r.valueIsStepTarget; }

}  // namespace

AcFrequencyUse ResistorsAcFrequency(DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    if (!FixedAcResistance(*static_cast<ResistorDevice*>(node))) return AcFrequencyUse::kByDevice;
  }
  return AcFrequencyUse::kFixed;
}

int LoadResistorsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* r = static_cast<ResistorDevice*>(node);
    PrefetchDeviceRecord(node->next, sizeof(ResistorDevice));
    if (!AcPassStampsDevice(state, FixedAcResistance(*r))) {
      SkipAcCalls(state, 4);  // AddAcConductance's
      continue;
    }
    double resistance = r->resistance;
    if (r->valueExpression != nullptr && !r->valueIsStepTarget) {
      Complex result;
      if (const int error = EvaluateExpression(*r->valueExpression, &result); error != kOk) return error;
      resistance = r->temperatureFactor * ClampToRmin(state, result.re);
      if (r->hasModel) resistance *= r->modelMultiplier;
      resistance = ClampToRmin(state, resistance);
    }
    resistance = ClampToRmin(state, resistance);
    if (const int error = AddAcConductance(state, r->plusNode, r->minusNode, 1.0 / resistance); error != kOk) {
      return error;
    }
  }
  return kOk;
}
