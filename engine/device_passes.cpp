#include "engine/device_passes.h"

#include <array>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/node_conditions.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_math_fault.h"

namespace {

// "A device of the kind '%s' loaded matrix elements other than those it reserved."
constexpr int kElementOrderMessage = 13994;

// The order in which the kinds reserve their elements. The inductor routines also reserve the
// mutual inductances.
constexpr std::array kSetupOrder = {
    kDiodeList,           kLossyTransmissionLineList, kLinearDependentSourceList,
    kPolynomialSourceList, kLaplaceFormulaSourceList, kLaplaceTableSourceList,
    kFunctionSourceList,  kSampleAndHoldList,         kTableSourceList,
    kBipolarTransistorList, kOpampList,               kMosfetList,
    kJfetList,            kGaAsFetList,               kIdealTransmissionLineList,
    kSineSourceList,      kPulseSourceList,           kIndependentSourceList,
    kUserSourceList,      kResistorList,              kVoltageSwitchList,
    kCurrentSwitchList,   kSwitchList,                kInductorList,
    kCapacitorList,
};

// How a kind's load takes part in the load pass.
enum LoadRule : int {
  kAlways = 0,          // result not checked
  kChecked = 1,         // an error ends the pass
  kAfterSetupOnly = 2,  // only when the set-up-done flag is set (checked)
  kFatalCheck = 3,      // not a kind: a device-fatal flag ends the pass with 15055
  kOperatingPointOnly = 4,  // only while an operating point is wanted (checked)
};

struct LoadStep {
  int list;  // DeviceListRow, or -1 for the fatal check
  LoadRule rule;
};

// The fixed order of the load routines. Kinds that load "only when there are any" need no rule
// of their own: an empty list is never loaded.
constexpr std::array kLoadOrder = {
    LoadStep{kDiodeList, kAlways},
    LoadStep{kLossyTransmissionLineList, kChecked},
    LoadStep{kLinearDependentSourceList, kAlways},
    LoadStep{kPolynomialSourceList, kAlways},
    LoadStep{kLaplaceFormulaSourceList, kAfterSetupOnly},
    LoadStep{kLaplaceTableSourceList, kAfterSetupOnly},
    LoadStep{kFunctionSourceList, kChecked},
    LoadStep{kSampleAndHoldList, kChecked},
    LoadStep{kTableSourceList, kAlways},
    LoadStep{kBipolarTransistorList, kAlways},
    LoadStep{-1, kFatalCheck},
    LoadStep{kOpampList, kAlways},
    LoadStep{kMosfetList, kAlways},
    LoadStep{kJfetList, kAlways},
    LoadStep{kGaAsFetList, kAlways},
    LoadStep{kIdealTransmissionLineList, kAlways},
    LoadStep{kSineSourceList, kAlways},
    LoadStep{kPulseSourceList, kAlways},
    LoadStep{kIndependentSourceList, kAlways},
    LoadStep{kUserSourceList, kAlways},
    LoadStep{kDtoAInterfaceList, kAlways},
    LoadStep{kResistorList, kChecked},
    LoadStep{kVoltageSwitchList, kAlways},
    LoadStep{kCurrentSwitchList, kAlways},
    LoadStep{kSwitchList, kAlways},
    LoadStep{kInductorList, kChecked},
    LoadStep{kCapacitorList, kChecked},
    LoadStep{kAtoDInterfaceList, kChecked},
    LoadStep{kAdcList, kOperatingPointOnly},
};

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
  for (const DeviceListRow row : kSetupOrder) {
    result = RunDeviceKindPass(state, row, &DeviceKindRow::setup);
    if (result != kOk) break;
  }
  if (result == kOk) result = SetupNodeConditions(state);
  state.reserving = false;
  state.EndSetupPass();
  return result;
}

int LoadAllDevices(EngineState& state) {
  state.powerGenerated = 0.0;
  state.powerDissipated = 0.0;
  state.powerStored = 0.0;
  state.deviceFatal = 0;
  // No bound on the growth of the next time step until a device sets one.
  state.generalGrowthLimit = 1e30;
  state.deviceGrowthBound = 1e30;
  state.adInterfaceGrowthBound = 1e30;
  state.flags = DeriveLoadFlags(state.analysisMode, state.dcSubMode, state.loadMode,
                                state.useInitialConditions != 0);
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

  for (const LoadStep& step : kLoadOrder) {
    switch (step.rule) {
      case kFatalCheck:
        if (state.deviceFatal != 0) return kErrorReported;
        continue;
      case kAfterSetupOnly:
        if (state.setupDone == 0) continue;
        break;
      case kOperatingPointOnly:
        if (state.operatingPointWanted == 0) continue;
        break;
      default:
        break;
    }
    result = LoadKind(state, step.list, step.rule != kAlways);
    if (result != kOk) return result;
  }
  result = LoadNodeConditions(state);
  if (result != kOk) return result;
  state.EndLoadPass();
  if (state.ElementOrderFault()) return SetLastErrorFromId(kElementOrderMessage, "initial conditions");

  ExprValues().powerGenerated = state.powerGenerated;
  ExprValues().powerDissipated = state.powerDissipated;
  ExprValues().powerStored = state.powerStored;
  return CheckMathError();
}

void FinishSimulationRun(EngineState& state) {
  ClearAllDeviceLists();
  state.DestroyMatrix();
  for (std::vector<double>* vector :
       {&state.solution, &state.previousIteration, &state.newerTimePoint, &state.olderTimePoint,
        &state.rightHandSide, &state.charges, &state.chargeCurrents}) {
    vector->clear();
    vector->shrink_to_fit();
  }
}
