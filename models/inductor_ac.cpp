// The small-signal stamps of inductors (a branch row with -j omega L on its diagonal) and of the
// couplings between two inductors (-j omega M between their branch rows, M = k sqrt(L1 L2)).
#include <cmath>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "expr/expr_evaluator.h"
#include "models/inductor.h"

namespace {

// The inductance of the operating point, or the value expression evaluated again.
int AcInductance(const EngineState& state, InductorInstance& l, double& inductance) {
  inductance = l.inductance;
  if (l.core != nullptr || l.valueExpression == nullptr || l.valueIsStepTarget) return kOk;
  Complex result;
  if (const int error = EvaluateExpression(*l.valueExpression, &result); error != kOk) return error;
  l.value = l.baseInductance = result.re;
  inductance = (l.hasModel ? l.modelInductance : 1.0) * l.baseInductance * l.temperatureFactor;
  if (l.isLinear == 0) {
    const double i = state.solution[static_cast<size_t>(l.BranchRow(state.nodeCount))];
    inductance *= 1.0 + l.il1 * i + l.il2 * i * i;
  }
  return kOk;
}

}  // namespace

int LoadInductorsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* l = static_cast<InductorInstance*>(node);
    double inductance = 0.0;
    if (const int error = AcInductance(state, *l, inductance); error != kOk) return error;
    l->inductance = inductance;
    const int branch = l->BranchRow(state.nodeCount);
    int result = AddAcBranch(state, branch, l->plusNode, l->minusNode);
    if (result == kOk) result = AddAcMatrixImag(state, branch, branch, -state.ac.omega * inductance);
    if (result != kOk) return result;
  }
  return kOk;
}

int LoadMutualInductancesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* k = static_cast<MutualInductance*>(node);
    // A winding coupled to a core alone has no partner branch.
    if (k->inductor1 == nullptr || k->inductor2 == nullptr) continue;
    double factor = 0.0;
    if (const int error = EvaluateCouplingFactor(*k, factor); error != kOk) return error;
    const double m = factor * std::sqrt(std::fabs(k->inductor1->inductance * k->inductor2->inductance));
    const int b1 = k->inductor1->BranchRow(state.nodeCount);
    const int b2 = k->inductor2->BranchRow(state.nodeCount);
    const double x = -state.ac.omega * m;
    int result = AddAcMatrixImag(state, b1, b2, x);
    if (result == kOk) result = AddAcMatrixImag(state, b2, b1, x);
    if (result != kOk) return result;
  }
  return kOk;
}
