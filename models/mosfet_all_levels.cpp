// The MOSFET kind's passes over every level: the routines of levels 1 to 3 (models/mosfet.cpp,
// models/mosfet_ac.cpp), then those of BSIM1 and BSIM2 (models/bsim12*.cpp), then those of BSIM3
// (models/bsim3*.cpp). Each skips the others' devices.
#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "models/bsim12.h"
#include "models/bsim3.h"
#include "models/mosfet.h"

namespace {

// Counts the list's BSIM devices (BSIM1, BSIM2 and BSIM3), and its level 2 and 3 devices, afresh
// when its membership changed since the last count; with no BSIM device, the passes of every
// iteration skip the BSIM walks.
int BsimDevicesIn(DeviceList& list) {
  if (list.bsimCountedOf != list.items.count) {
    int count = 0, levels23 = 0;
    for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
      const int level = static_cast<MosfetDevice*>(node)->level;
      if (level == kBsim1Level || level == kBsim2Level || level == kBsim3Level) ++count;
      if (level == 2 || level == 3) ++levels23;
    }
    list.bsimCount = count;
    list.mosLevel23Count = levels23;
    list.bsimCountedOf = list.items.count;
  }
  return list.bsimCount;
}

}  // namespace

int SetupMosfetsAllLevels(EngineState& state, DeviceList& list) {
  if (const int error = SetupMosfets(state, list); error != kOk) return error;
  list.bsimCountedOf = -1;
  if (BsimDevicesIn(list) == 0) return kOk;
  if (const int error = SetupBsim12Matrix(state, list); error != kOk) return error;
  return SetupBsim3Matrix(state, list);
}

int LoadMosfetsAllLevels(EngineState& state, DeviceList& list) {
  const int bsim_devices = BsimDevicesIn(list);
  if (const int error = LoadMosfets(state, list); error != kOk) return error;
  if (bsim_devices == 0) return kOk;
  if (const int error = LoadBsim12Devices(state, list); error != kOk) return error;
  return LoadBsim3Devices(state, list);
}

int ShiftDeviceHistory(EngineState& state, DeviceList& list, const AcceptedTimePoint& point) {
  if (const int error = AcceptMosfets(state, list, point); error != kOk) return error;
  if (BsimDevicesIn(list) == 0) return kOk;
  return AcceptBsim12Devices(state, list, point);
}

int TestMosfetConvergenceAllLevels(EngineState& state, DeviceList& list) {
  if (BsimDevicesIn(list) == 0) return kOk;
  return TestBsim3Convergence(state, list);
}

int UpdateMosfetTemperaturesAllLevels(EngineState& state, DeviceList& list) {
  if (const int error = UpdateMos123InstanceTemps(state, list); error != kOk) return error;
  if (const int error = UpdateBsim1InstanceTemps(state, list); error != kOk) return error;
  if (const int error = UpdateBsim2InstanceTemps(state, list); error != kOk) return error;
  return UpdateBsim3InstanceTemps(state, list);
}

AcFrequencyUse MosfetsAcFrequency(DeviceList& list) {
  return BsimDevicesIn(list) == 0 ? AcFrequencyUse::kFixed : AcFrequencyUse::kByDevice;
}

int LoadMosfetsAcAllLevels(EngineState& state, DeviceList& list) {
  {
    // Levels 1 to 3 stamp the conductances and capacitances of their operating point.
    const AcDeviceWrites writes(state, true);
    if (const int error = LoadMosfetsAc(state, list); error != kOk) return error;
  }
  if (BsimDevicesIn(list) == 0) return kOk;
  const AcDeviceWrites writes(state, false);
  if (const int error = LoadBsim12Ac(state, list); error != kOk) return error;
  return LoadBsim3Ac(state, list);
}

int ComputeMosfetAcCurrentsAllLevels(EngineState& state, DeviceList& list) {
  if (const int error = ComputeMosfetAcCurrents(state, list); error != kOk) return error;
  if (const int error = ComputeBsim12AcCurrents(state, list); error != kOk) return error;
  return ComputeBsim3AcCurrents(state, list);
}

int AddMosfetNoiseAllLevels(EngineState& state, DeviceList& list) {
  if (const int error = AddMosfetNoise(state, list); error != kOk) return error;
  if (const int error = AddBsim12Noise(state, list); error != kOk) return error;
  return AddBsim3NoiseSources(state, list);
}
