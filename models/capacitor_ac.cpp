// The small-signal stamp of capacitors, j omega C between their nodes, and their complex
// currents. C is the capacitance at the operating point, or the value expression evaluated again
// at the frequency point.
#include <cmath>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "expr/expr_evaluator.h"
#include "models/capacitor.h"

namespace {

int AcCapacitance(const EngineState& state, CapacitorDevice& c, double& capacitance) {
  capacitance = c.capacitance;
  if (c.valueExpression == nullptr || c.valueIsStepTarget) return kOk;
  Complex result;
  if (const int error = EvaluateExpression(*c.valueExpression, &result); error != kOk) return error;
  double cbase = ClampTinyValue(result.re) * c.temperatureFactor;
  if (c.hasModel) cbase *= c.modelCapacitance;
  if (c.nonlinear) {
    const double v = state.solution[static_cast<size_t>(c.plusNode)] - state.solution[static_cast<size_t>(c.minusNode)];
    cbase *= 1.0 + c.vc1 * v + c.vc2 * v * v;
  }
  capacitance = cbase;
  return kOk;
}

// A capacitance without a value expression is the same at every frequency.
bool FixedAcCapacitance(const CapacitorDevice& c) { return c.valueExpression == nullptr || c.valueIsStepTarget; }

}  // namespace

AcFrequencyUse CapacitorsAcFrequency(DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    if (!FixedAcCapacitance(*static_cast<CapacitorDevice*>(node))) return AcFrequencyUse::kByDevice;
  }
  return AcFrequencyUse::kFixed;
}

int LoadCapacitorsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* c = static_cast<CapacitorDevice*>(node);
    PrefetchDeviceRecord(node->next, sizeof(CapacitorDevice));
    if (!AcPassStampsDevice(state, FixedAcCapacitance(*c))) {
      SkipAcCalls(state, 4);  // AddAcSusceptance's
      continue;
    }
    double capacitance = 0.0;
    if (const int error = AcCapacitance(state, *c, capacitance); error != kOk) return error;
    c->acCapacitance = capacitance;
    if (const int error = AddAcSusceptance(state, c->plusNode, c->minusNode, state.ac.omega * capacitance);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int ComputeCapacitorAcCurrents(EngineState& state, DeviceList& list) {
  if (!list.acCurrentsRead) return kOk;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* c = static_cast<CapacitorDevice*>(node);
    PrefetchDeviceRecord(node->next, sizeof(CapacitorDevice));
    const AcValue v = AcSolutionDifference(state, c->plusNode, c->minusNode);
    const double b = state.ac.omega * c->acCapacitance;
    // j b (vr + j vi) = -b vi + j b vr
    c->acCurrent[0] = -b * v.imaginary;
    c->acCurrent[1] = b * v.real;
  }
  return kOk;
}
