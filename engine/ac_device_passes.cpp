#include "engine/ac_device_passes.h"

#include <algorithm>
#include <array>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/sparse_matrix.h"

namespace {

// The order the kinds stamp in: passive parts, switches, semiconductors, controlled and
// independent sources, opamps, lines and the behavioural sources. The magnetic cores and the
// sample-and-hold sources have no small-signal stamps: a circuit that holds them fails with the
// kind's message rather than being solved without them.
constexpr std::array kStampOrder = {
    kCapacitorList,          kInductorList,           kInductorCouplingList,     kMutualInductanceList,
    kResistorList,           kSwitchList,             kVoltageSwitchList,        kCurrentSwitchList,
    kDiodeList,              kBipolarTransistorList,  kJfetList,                 kGaAsFetList,
    kMosfetList,             kLinearDependentSourceList, kSineSourceList,        kPulseSourceList,
    kUserSourceList,         kIndependentSourceList,  kPolynomialSourceList,     kOpampList,
    kIdealTransmissionLineList, kLossyTransmissionLineList, kLaplaceFormulaSourceList,
    kLaplaceTableSourceList, kFunctionSourceList,     kTableSourceList,          kSampleAndHoldList,
};

// The order of the current passes.
constexpr std::array kCurrentOrder = {
    kCapacitorList,      kDiodeList,          kBipolarTransistorList,     kJfetList,
    kGaAsFetList,        kMosfetList,         kLinearDependentSourceList, kPolynomialSourceList,
    kLaplaceFormulaSourceList, kIndependentSourceList, kFunctionSourceList, kLaplaceTableSourceList,
    kTableSourceList,
};

}  // namespace

int LoadAcDevices(EngineState& state) {
  AcStampState& ac = state.ac;
  std::fill(ac.rightHandSide.begin(), ac.rightHandSide.end(), 0.0);
  const bool recorded = ac.records[ac.transposed ? 1 : 0].recorded;
  if (recorded && state.Matrix() != nullptr) state.Matrix()->Clear();
  BeginAcPass(state);
  for (const int row : kStampOrder) {
    if (const int error = RunDeviceKindPass(state, row, &DeviceKindRow::acLoad); error != kOk) return error;
  }
  if (const int error = EndAcPass(state); error != kOk) return error;
  if (ac.transposed) {
    ac.excitation = ac.rightHandSide;
    std::fill(ac.rightHandSide.begin(), ac.rightHandSide.end(), 0.0);
    AddAcExcitation(state, ac.outputPlus, -1.0, 0.0);
    AddAcExcitation(state, ac.outputMinus, 1.0, 0.0);
  }
  return kOk;
}

int ComputeAcDeviceCurrents(EngineState& state) {
  if (state.ac.transposed) return kOk;
  for (const int row : kCurrentOrder) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    DeviceList& list = RunDeviceLists()[static_cast<size_t>(row)];
    if (kind == nullptr || kind->acCurrents == nullptr || list.items.head == nullptr) continue;
    if (const int error = kind->acCurrents(state, list); error != kOk) return error;
  }
  return kOk;
}
