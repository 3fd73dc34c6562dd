#include "engine/ac_device_passes.h"

#include <algorithm>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/sparse_matrix.h"

int LoadAcDevices(EngineState& state) {
  AcStampState& ac = state.ac;
  std::fill(ac.rightHandSide.begin(), ac.rightHandSide.end(), 0.0);
  const bool recorded = ac.records[ac.transposed ? 1 : 0].recorded;
  if (recorded && state.Matrix() != nullptr) state.Matrix()->Clear();
  BeginAcPass(state);
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kAc)) {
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
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kAcCurrents)) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    DeviceList& list = RunDeviceLists()[static_cast<size_t>(row)];
    if (kind == nullptr || kind->acCurrents == nullptr || list.items.head == nullptr) continue;
    if (const int error = kind->acCurrents(state, list); error != kOk) return error;
  }
  return kOk;
}
