#include "engine/newton_iteration.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <span>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/string_table.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/non_convergence.h"
#include "engine/convergence.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/run_status.h"
#include "engine/solve_underflow_guard.h"
#include "expr/expr_math_fault.h"

namespace {

// "Calculating operating point, iteration %d"
constexpr int kIterationStatusText = 13995;
constexpr int kPollPeriodNewtonIteration = 6;

int CountOfNewtonIteration(const EngineState& state, int list_row) {
  return state.run.deviceLists[static_cast<size_t>(list_row)].items.count;
}

// A Newton step can leave the range of the numbers without any fault of the circuit: linearised
// where its stages amplify (a long chain of inverters near their switching point, each with a
// gain of tens), the step at the end of the chain is the product of the gains and overflows. Such
// a solve is only a bad step. Its values are brought back into a range the devices can take (a
// huge step in a device's voltages is what its limiting cuts down), the iteration counts as not
// converged, and the floating-point faults the factor and solve raised are forgotten. Faults
// raised before them (a load that overflowed) still count.
constexpr double kOverflowedStepBound = 1e30;
constexpr int kSolveRangeFaults = FE_OVERFLOW | FE_INVALID;
constexpr int kSolveFaultsBefore = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID;

// Bounds the solution of an overflowed solve: an infinite or huge value becomes the bound with its
// sign, a value that is not a number takes the previous iteration's. Returns the first node
// changed, 0 when none.
int BoundOverflowedStep(EngineState& state) {
  int first_bounded = 0;
  for (size_t i = 1; i < state.solution.size(); ++i) {
    double& value = state.solution[i];
    if (std::isnan(value)) {
      value = state.previousIteration[i];
    } else if (std::fabs(value) > kOverflowedStepBound) {
      value = std::copysign(kOverflowedStepBound, value);
    } else {
      continue;
    }
    if (first_bounded == 0) first_bounded = static_cast<int>(i);
  }
  return first_bounded;
}

// FactorAndSolve for the iteration: `bounded_node` is the first node of an overflowed solve that
// was brought back into range (0 when the solve stayed in range).
int SolveNewtonStep(EngineState& state, double gmin, int& bounded_node) {
  bounded_node = 0;
  const bool faults_before = std::fetestexcept(kSolveFaultsBefore) != 0;
  const int result = FactorAndSolve(state, gmin);
  if (faults_before) return result;
  const int raised = std::fetestexcept(kSolveRangeFaults);
  if (raised == 0) return result;
  std::feclearexcept(raised);
  if (result == kOk) bounded_node = BoundOverflowedStep(state);
  return result;
}

void ShowIterationStatus(EngineState& state) {
  if (state.sourceSteppingFlag != 0 || state.runningAnalysis == kRunningDc) return;
  RunStatus& status = state.run.Status();
  if (!status.StatusBarShown()) return;
  char text[96];
  std::snprintf(text, sizeof text, FindStringText(kIterationStatusText), state.iterationCount);
  state.statusText.assign(text);
  status.ShowStatusPrompt(state.statusText);
}

// One pass of the iteration proper (the work between two digital settles); returns the result.
//
// The convergence test after each load counts the devices that failed in that load plus the
// node test of the solve before it. The nodes are compared only when every device of the load
// settled; when a device failed, the nodes count as not settled either, since nothing compared
// them. (Letting an uncompared solve pass as settled would declare convergence every other
// iteration while a node is still moving.)
int Iterate(EngineState& state, RunDrawTarget* poll_target, int iteration_limit, double gmin) {
  int ipass = 0;
  int node_failure = 0;
  // The pivots are chosen anew for the solve after the junction-initialisation load. The order
  // the matrix keeps was chosen from the values of some earlier load (the very first one of the
  // analysis: devices at their starting guesses, where a transistor that is off conducts
  // nothing); kept for the real operating conditions, such an order can divide by a pivot that
  // has become tiny next to the rest of its column, and the solve then is noise (a ring of
  // inverters jumps to hundreds of kilovolts and never settles).
  bool order_after_this_solve = false;
  bool order_this_solve = false;
  state.rejectFlag = 0;
  state.NonConvergenceCount = 0;
  state.iterationCount = 0;
  const std::span<double> solution(state.solution);
  ClearNonConvergence(state);
  for (;;) {
    if (PollRunKeys(state.run, poll_target, kPollPeriodNewtonIteration) == kEscapeKey) return kErrorStoppedByUser;
    state.NonConvergenceCount = 0;
    int load_result = kOk;
    {
      const TimedSection timed(state.timing.enabled, state.timing.load);
      load_result = LoadAllDevices(state);
    }
    if (load_result != kOk) return load_result;
    const int load_mode = state.EngineInitMode;
    const int device_failures = state.NonConvergenceCount;
    state.NonConvergenceCount += node_failure;
    if (state.OperatingPointFlag != 0) ShowIterationStatus(state);
    if (state.AnalysisPhase == kAnalysisDc && state.OperatingPointKind == kDcTransientOperatingPoint &&
        state.UicFlag != 0) {
      return kOk;
    }
    ++state.iterationCount;
    switch (state.EngineInitMode) {
      case kLoadFloat:
        if (state.AnalysisPhase == kAnalysisDc && state.nodeSetPresent != 0) {
          if (ipass != 0) state.NonConvergenceCount = ipass;
          ipass = 0;
        }
        if (state.NonConvergenceCount == 0 &&
            (state.AnalysisPhase == kAnalysisTransient || state.OperatingPointKind == kDcSweep ||
             state.iterationCount > 2)) {
          return kOk;
        }
        break;
      case kLoadJunctionInit:
        state.EngineInitMode = state.NonConvergenceCount == 0 ? kLoadFloat : kLoadInitFix;
        ipass = 1;
        order_after_this_solve = true;
        break;
      case kLoadInitFix:
        if (state.NonConvergenceCount == 0) state.EngineInitMode = kLoadFloat;
        ipass = 1;
        break;
      default:
        state.EngineInitMode = kLoadFloat;
        break;
    }
    if (state.runningAnalysis == kRunningAc && state.OperatingPointFlag == 0) return kOk;
    if (state.iterationCount >= iteration_limit) {
      state.rejectFlag = 1;
      return state.AnalysisPhase == kAnalysisDc ? kErrorFailedToConverge : kOk;
    }
    if (order_this_solve && state.Matrix() != nullptr) state.Matrix()->RequestOrdering();
    order_this_solve = order_after_this_solve;
    order_after_this_solve = false;
    int bounded_node = 0;
    if (const int error = SolveNewtonStep(state, gmin, bounded_node); error != kOk) return error;

    // The list starts afresh here, so that it always holds what the next convergence test will
    // count: the node that moved in this solve and the devices that fail in the next load. The
    // first node that moved is enough.
    state.NonConvergenceCount = 0;
    ClearNonConvergence(state);
    node_failure = 0;
    if (bounded_node != 0) {
      RecordNodeNonConvergence(state, bounded_node, state.previousIteration[static_cast<size_t>(bounded_node)]);
      node_failure = 1;
    } else if (state.iterationCount > 1 && device_failures != 0) {
      node_failure = 1;
    } else if (state.iterationCount > 1) {
      for (int node = 1; node <= state.nodeCount; ++node) {
        const double previous = state.previousIteration[static_cast<size_t>(node)];
        if (CountVoltageNonConvergence(state, solution[static_cast<size_t>(node)], previous) != 0) {
          RecordNodeNonConvergence(state, node, previous);
          node_failure = 1;
          break;
        }
      }
    }
    // In a transient run the kinds that test their currents against the new solution (BSIM3) do
    // so here, after every solve whose nodes settled, the first of a time point included: until
    // they pass, the next load is not the last.
    if (state.AnalysisPhase == kAnalysisTransient && node_failure == 0 && TestDeviceConvergence(state) != 0) {
      node_failure = 1;
    }
    std::copy(solution.begin(), solution.end(), state.previousIteration.begin());
    // A time point is taken at this solve when the floating load before it found every device
    // settled and the solve moved no node beyond tolerance: a further load would only confirm
    // what both tests already say.
    if (state.AnalysisPhase == kAnalysisTransient && load_mode == kLoadFloat && state.iterationCount > 1 &&
        device_failures == 0 && node_failure == 0) {
      return kOk;
    }
  }
}

}  // namespace

int InitAnalysisNumerics(EngineState& state, bool reset) {
  state.CopyTolerances();
  state.deviceFatal = 0;
  state.generalGrowthLimit = 1e30;
  state.deviceGrowthBound = 1e30;
  state.adInterfaceGrowthBound = 1e30;
  state.time = 0.0;
  state.EngineInitMode = kLoadTransientInit;
  state.chargeStateCount =
      4 * (CountOfNewtonIteration(state, kCapacitorList) + CountOfNewtonIteration(state, kInductorList) +
           CountOfNewtonIteration(state, kDiodeList) + 2 * CountOfNewtonIteration(state, kJfetList) +
           3 * CountOfNewtonIteration(state, kGaAsFetList));
  if (state.nodeCount == 0) {
    state.OperatingPointFlag = 0;
    return kOk;
  }
  if (const int error = state.EnsureMatrix(); error != kOk) return error;
  if (reset) {
    for (std::vector<double>* vector : {&state.solution, &state.newerTimePoint,
                                        &state.olderTimePoint, &state.previousIteration}) {
      std::fill(vector->begin(), vector->end(), 0.0);
    }
  }
  state.setupDone = 0;
  int result = LoadAllDevices(state);
  if (result == kOk) result = state.Matrix()->Preorder();
  if (result == kOk) state.setupDone = 1;
  return result;
}

int NewtonIterate(EngineState& state, RunDrawTarget* poll_target, int iteration_limit,
                  double gmin) {
  state.BypassAllowed =
      state.EngineInitMode != kLoadPredictor &&
      (state.OperatingPointFlag != 0 || state.iterationCount >= 2);
  if (state.digitalOnly != 0) {
    // No analog unknowns: the digital engine settles the circuit at each point of the run; here
    // only the keys are polled.
    if (PollRunKeys(state.run, poll_target, kPollPeriodNewtonIteration) == kEscapeKey) return kErrorStoppedByUser;
    return CheckMathError(state.run.expr);
  }
  const int result = Iterate(state, poll_target, iteration_limit, gmin);
  if (result != kOk) return result;
  return CheckMathError(state.run.expr);
}

int FactorAndSolve(EngineState& state, double gmin) {
  SparseMatrix* matrix = state.Matrix();
  if (matrix == nullptr) return kOk;
  int result = kOk;
  const SolveUnderflowGuard underflow_guard;
  {
    const TimedSection timed(state.timing.enabled, state.timing.factor);
    result = matrix->FactorReal(gmin, state.diagonalGminFlag != 0 && gmin != 0.0);
  }
  if (result == kOk) {
    const TimedSection timed(state.timing.enabled, state.timing.solve);
    result = matrix->Solve(state.rightHandSide, state.solution);
    ++state.solveCount;
  }
  state.solution[0] = 0.0;
  return result;
}

void SaveSolutionVectors(EngineState& state) {
  std::swap(state.newerTimePoint, state.olderTimePoint);
  std::copy(state.solution.begin(), state.solution.end(), state.newerTimePoint.begin());
  std::copy(state.solution.begin(), state.solution.end(), state.previousIteration.begin());
}
