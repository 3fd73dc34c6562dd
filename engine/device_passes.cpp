#include "engine/device_passes.h"

#include <array>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/node_conditions.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_math_fault.h"

namespace {

// "A device of the kind '%s' loaded matrix elements other than those it reserved."
constexpr int kElementOrderMessage = 13994;

int ElementOrderError(int list_row) {
  return SetLastErrorFromId(kElementOrderMessage, DeviceListTable[list_row].kind);
}

// One kind's load. A kind without a load routine always fails (a device left out would give a
// wrong answer); a routine's own error counts only for the checked kinds.
int LoadKind(EngineState& state, int list_row, bool checked) {
  const DeviceKindRow* kind = DeviceKindOf(list_row);
  const bool missing = kind == nullptr || kind->load == nullptr;
  const int result = RunDeviceKindPass(state, list_row, &DeviceKindRow::load);
  state.BeginDevice(nullptr);
  const bool counts = checked || missing || result == kKindCannotBeSimulatedMessage;
  if (counts && result != kOk) return result;
  if (state.ElementOrderFault()) return ElementOrderError(list_row);
  return kOk;
}

}  // namespace

int SetupAllDevices(EngineState& state) {
  ClearMatrix(state, true);
  state.ForgetElements();
  state.reserving = true;
  int result = kOk;
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kSetup)) {
    result = RunDeviceKindPass(state, row, &DeviceKindRow::setup);
    if (result != kOk) break;
  }
  if (result == kOk) result = SetupNodeConditions(state);
  state.reserving = false;
  state.EndSetupPass();
  return result;
}

// No bound on the growth of the next time step until a device of this load sets one.
void ResetDeviceStepBound(EngineState& state) {
  state.generalGrowthLimit = 1e30;
  state.deviceGrowthBound = 1e30;
  state.adInterfaceGrowthBound = 1e30;
  state.interfaceEvent = false;
  state.interfaceStepCut = false;
  state.interfaceCrossingFraction = 1e30;
}

int LoadAllDevices(EngineState& state) {
  state.powerGenerated = 0.0;
  state.powerDissipated = 0.0;
  state.powerStored = 0.0;
  state.deviceFatal = 0;
  ResetDeviceStepBound(state);
  state.flags = DeriveLoadFlags(state.AnalysisPhase, state.OperatingPointKind, state.EngineInitMode,
                                state.UicFlag != 0);
  state.ClearElementOrderFault();
  ++state.loadCount;

  int result = kOk;
  if (state.setupDone == 0) {
    result = SetupAllDevices(state);
    ClearMatrix(state, true);
    // A reservation that failed leaves the element list short of what the loads take.
    if (result != kOk) return result;
  } else {
    ClearMatrix(state, false);
  }

  // Kinds that load "only when there are any" need no rule of their own: an empty list is
  // never loaded. Most of the kinds have no devices in a given circuit, and a small circuit
  // loads often: the empty ones are passed over before anything else is looked up.
  const std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kLoad)) {
    if (lists[static_cast<size_t>(row)].items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    const LoadRule rule = kind != nullptr ? kind->loadRule : LoadRule::kUnchecked;
    if (rule == LoadRule::kAfterSetupOnly && state.setupDone == 0) continue;
    if (rule == LoadRule::kOperatingPointOnly && state.OperatingPointFlag == 0) continue;
    const bool checked = rule != LoadRule::kUnchecked && rule != LoadRule::kUncheckedThenFatalCheck;
    result = LoadKind(state, row, checked);
    if (result != kOk) return result;
    if (rule == LoadRule::kUncheckedThenFatalCheck && state.deviceFatal != 0) return kErrorReported;
  }
  result = LoadNodeConditions(state);
  if (result != kOk) return result;
  state.EndLoadPass();
  if (state.ElementOrderFault()) return SetLastErrorFromId(kElementOrderMessage, "initial conditions");

  state.run.expr.values.powerGenerated = state.powerGenerated;
  state.run.expr.values.powerDissipated = state.powerDissipated;
  state.run.expr.values.powerStored = state.powerStored;
  return CheckMathError(state.run.expr);
}

int TestDeviceConvergence(EngineState& state) {
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  const int before = state.NonConvergenceCount;
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->convergenceTest == nullptr) continue;
    (void)kind->convergenceTest(state, list);
  }
  return state.NonConvergenceCount - before;
}

void FinishSimulationRun(EngineState& state) {
  ClearAllDeviceLists(state.run.deviceLists);
  state.DestroyMatrix();
  for (std::vector<double>* vector :
       {&state.solution, &state.previousIteration, &state.newerTimePoint, &state.olderTimePoint,
        &state.rightHandSide, &state.charges, &state.chargeCurrents}) {
    vector->clear();
    vector->shrink_to_fit();
  }
}
