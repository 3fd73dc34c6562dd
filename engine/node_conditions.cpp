/*
 * Turns the state's table of node conditions into matrix and right-hand-side stamps for a load,
 * and into starting values for a run. SetupNodeConditions has to run before LoadNodeConditions,
 * since it reserves the matrix elements the 'V' stamps use. Both walk the same table, where an
 * entry's kind letter decides what is done with it.
 */
#include "engine/node_conditions.h"

#include "core/error_codes.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/run_context.h"

namespace {

// Paired with a current of conductance times voltage: 5 V gives 5e6 A into 1e6 S, so a circuit
// current of 1 A moves the node by only about 1e-6 V.
constexpr double kHoldingConductance = 1e6;
constexpr double kIdleConductance = 1e-20;
// A digital state code: its level in the low three bits, its strength in the bits 0x1F8.
constexpr int kLevelBits = 0x7;
constexpr int kFullStrengthBits = 0x1F8;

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
  if (state.AnalysisPhase != kAnalysisDc) return false;
  // With UicFlag set, initial conditions do not settle the answer: the node sets below can still
  // apply.
  if (state.initialConditionsPresent != 0 && state.UicFlag == 0) return true;
  return state.nodeSetPresent != 0 &&
         (state.runningAnalysis == kRunningDc || state.totalIterations == 0) &&
         (state.EngineInitMode == kLoadJunctionInit || state.EngineInitMode == kLoadInitFix);
}

int LoadNodeConditions(EngineState& state) {
  state.BeginDevice(nullptr);
  const bool applied = NodeConditionsApplied(state);
  std::vector<double>& rhs = state.rightHandSide;
  DigitalRun* digital = state.run.digital.get();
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
          // A positive value leaves the first node and enters the second, the reverse of the 'V'
          // current above.
          rhs[node] -= entry.value;
          rhs[second] += entry.value;
        }
        break;
      case 'D':
        if (applied && digital != nullptr) {
          // A state of 0x0A keeps level 2 and becomes 0x1FA.
          const auto held = static_cast<uint16_t>((entry.digitalState & kLevelBits) | kFullStrengthBits);
          digital->SetNodeStateOf(kPresentStates, entry.node, held);
          digital->SetNodeStateOf(kNextStates, entry.node, held);
        }
        break;
      default:
        break;
    }
  }
  // Entries against node 0 have written into the ground row, so it is cleared after the loop.
  rhs[0] = 0.0;
  return kOk;
}

void ApplyInitialConditions(EngineState& state) {
  for (const NodeCondition& entry : state.nodeConditions) {
    // A voltage between two nodes fixes neither of them alone, so only entries against ground give
    // a node's value.
    if (entry.kind != 'V' || entry.secondNode != 0 || entry.node <= 0) continue;
    const auto node = static_cast<size_t>(entry.node);
    for (std::vector<double>* vector :
         {&state.solution, &state.previousIteration, &state.newerTimePoint, &state.olderTimePoint}) {
      if (node < vector->size()) (*vector)[node] = entry.value;
    }
  }
}

std::vector<DigitalInitialState> DigitalInitialStates(const EngineState& state) {
  std::vector<DigitalInitialState> states;
  for (const NodeCondition& entry : state.nodeConditions) {
    if (entry.kind == 'D') states.push_back({entry.node, entry.digitalState & kLevelBits});
  }
  return states;
}
