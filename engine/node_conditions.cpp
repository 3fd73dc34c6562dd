#include "engine/node_conditions.h"

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"

namespace {

constexpr double kHoldingConductance = 1e6;
constexpr double kIdleConductance = 1e-20;

}  // namespace

int SetupNodeConditions(EngineState& state) {
  state.BeginDevice(nullptr);
  for (const NodeCondition& entry : state.nodeConditions) {
    if (entry.kind != 'V') continue;
    if (const int error = ReserveVsourceElements(state, entry.node, entry.secondNode);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

bool NodeConditionsApplied(const EngineState& state) {
  if (state.analysisMode != kAnalysisDc) return false;
  if (state.initialConditionsPresent != 0 && state.useInitialConditions == 0) return true;
  return state.nodeSetPresent != 0 &&
         (state.runningAnalysis == kRunningDc || state.totalIterations == 0) &&
         (state.loadMode == kLoadJunctionInit || state.loadMode == kLoadInitFix);
}

int LoadNodeConditions(EngineState& state) {
  state.BeginDevice(nullptr);
  const bool applied = NodeConditionsApplied(state);
  std::vector<double>& rhs = state.rightHandSide;
  for (const NodeCondition& entry : state.nodeConditions) {
    const size_t node = static_cast<size_t>(entry.node);
    const size_t second = static_cast<size_t>(entry.secondNode);
    switch (entry.kind) {
      case 'V': {
        double g = kIdleConductance;
        if (applied) {
          g = kHoldingConductance;
          rhs[node] += kHoldingConductance * entry.value;
          rhs[second] -= kHoldingConductance * entry.value;
        }
        StampConductance(state, entry.node, entry.secondNode, g);
        break;
      }
      case 'I':
        if (applied) {
          rhs[node] -= entry.value;
          rhs[second] += entry.value;
        }
        break;
      case 'D':
        // The digital states belong to the digital engine, which this build does not have.
        if (applied) return SetLastErrorFromId(kKindCannotBeSimulatedMessage, "digital initial states");
        break;
      default:
        break;
    }
  }
  rhs[0] = 0.0;
  return kOk;
}
