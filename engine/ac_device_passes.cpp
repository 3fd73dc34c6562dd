#include "engine/ac_device_passes.h"

#include <algorithm>
#include <array>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/sparse_matrix.h"

namespace {

AcFrequencyUse FrequencyUseOf(EngineState& state, int row) {
  const DeviceKindRow* kind = DeviceKindOf(row);
  if (kind == nullptr || kind->acFrequency == nullptr) return AcFrequencyUse::kEveryPoint;
  return kind->acFrequency(state.run.deviceLists[static_cast<size_t>(row)]);
}

// Runs the kinds' stamps for the pass the state names. The first pass of a record notes where
// each kind's calls begin and end; a later pass places the cursor at the start of each kind it
// runs (the pass over the fixed entries and the pass over the rest leave kinds out) and checks
// that the kind made the calls of the first pass. The pass over the fixed entries asks each kind
// how its stamps follow the frequency; the passes over the rest go by its answer.
int StampKinds(EngineState& state, AcStampState::ElementRecord& record) {
  AcStampState& ac = state.ac;
  const bool recording = !record.recorded;
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kAc)) {
    const auto at = static_cast<size_t>(row);
    if (recording) {
      record.kindBegin[at] = ac.cursor;
    } else if (ac.pass != AcStampState::Pass::kAll) {
      if (ac.pass == AcStampState::Pass::kFixed) ac.kindUse[at] = FrequencyUseOf(state, row);
      const AcFrequencyUse use = ac.kindUse[at];
      if (ac.pass == AcStampState::Pass::kFixed ? use == AcFrequencyUse::kEveryPoint
                                                 : use == AcFrequencyUse::kFixed) {
        continue;
      }
      ac.cursor = record.kindBegin[at];
    }
    if (const int error = RunDeviceKindPass(state, row, &DeviceKindRow::acLoad); error != kOk) return error;
    if (recording) {
      record.kindEnd[at] = ac.cursor;
    } else if (ac.cursor != record.kindEnd[at]) {
      return kErrorOutOfMemory;
    }
  }
  if (!recording && ac.pass != AcStampState::Pass::kAll) ac.cursor = record.elements.size();
  return kOk;
}

// Every stamp, on a cleared matrix.
int StampEverything(EngineState& state, AcStampState::ElementRecord& record) {
  if (record.recorded && state.Matrix() != nullptr) state.Matrix()->Clear();
  BeginAcPass(state);
  return StampKinds(state, record);
}

// The point's matrix from the fixed entries the matrix keeps and the stamps of the rest. When the
// matrix refuses to restore them (the first point, or its storage changed with an ordering),
// the fixed entries are stamped anew at omega = 1 on a cleared matrix and kept.
int StampAcPoint(EngineState& state, SparseMatrix& matrix, AcStampState::ElementRecord& record) {
  AcStampState& ac = state.ac;
  const double omega = ac.omega;
  if (!matrix.RestoreValues(omega)) {
    matrix.Clear();
    BeginAcPass(state);
    ac.omega = 1.0;
    ac.pass = AcStampState::Pass::kFixed;
    const int result = StampKinds(state, record);
    ac.omega = omega;
    ac.pass = AcStampState::Pass::kAll;
    if (result != kOk) return result;
    matrix.SaveValues();
    // A save that found no memory leaves this point to stamp everything.
    if (!matrix.RestoreValues(omega)) return StampEverything(state, record);
  }
  BeginAcPass(state);
  ac.pass = AcStampState::Pass::kVarying;
  const int result = StampKinds(state, record);
  ac.pass = AcStampState::Pass::kAll;
  return result;
}

}  // namespace

int LoadAcDevices(EngineState& state) {
  AcStampState& ac = state.ac;
  std::fill(ac.rightHandSide.begin(), ac.rightHandSide.end(), 0.0);
  AcStampState::ElementRecord& record = ac.records[ac.transposed ? 1 : 0];
  SparseMatrix* matrix = state.Matrix();
  const int result = ac.keepFixedStamps && record.recorded && matrix != nullptr
                         ? StampAcPoint(state, *matrix, record)
                         : StampEverything(state, record);
  if (result != kOk) return result;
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
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (const int row : DeviceKindPassOrderOf(DeviceKindPass::kAcCurrents)) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->acCurrents == nullptr) continue;
    if (const int error = kind->acCurrents(state, list); error != kOk) return error;
  }
  return kOk;
}
