// Nonlinear magnetic cores: a K coupling that names a CORE model winds its inductors on one core
// whose magnetisation follows the Jiles-Atherton hysteresis model. The field H is the sum of the
// windings' ampere-turns over the magnetic path; the magnetisation M lags the anhysteretic curve
// Man(H) by the irreversible pinning term K and adds the reversible part C. Each winding's flux is
// N mu0 M A and its differential inductance N^2 mu0 A / l times dM/dH. An air gap splits H between
// the core and the gap, found by iterating the core's own field Hw.
//
// A core keeps the values of the last accepted time point: a new point starts from them, and a
// rejected point goes back to them. The core records live in the list of the K parts (every K
// part has one, with or without a CORE model); the inductor kind loads them with the windings.
#pragma once

#include <vector>

#include "engine/device_list_table.h"

class EngineState;

// Slots of the CORE model's value array: AREA in cm^2, PATH and GAP in cm, MS, A and K in A/m,
// C and ALPHA without unit.
namespace core_slot {
constexpr int kArea = 0, kPath = 1, kGap = 2, kMs = 3, kA = 4, kC = 5, kK = 6, kAlpha = 7;
constexpr int kCount = 8;
}  // namespace core_slot

// "The CORE model %s needs AREA, PATH, MS, A and K above 0 and C and GAP not below 0."
constexpr int kCoreModelValuesMessage = 20404;

struct MagneticCore : DeviceRecord {
  const double* model = nullptr;  // the CORE model's values; null for a K part without a core
  double anhystereticM = 0.0;     // Man
  double savedAnhystereticM = 0.0;
  double magnetization = 0.0;     // M
  double acceptedM = 0.0;
  double coreField = 0.0;         // Hw, the field inside the core material
  double acceptedCoreField = 0.0;
  double appliedField = 0.0;      // H, the ampere-turns over the path
  double acceptedAppliedField = 0.0;
  double slope = 0.0;             // dM/dH
  double iterationM = 0.0;        // M of the last iteration, for the convergence test
  double slopeMemory = 0.0;       // the mean slope of the accepted points
  int updated = 0;
  // The time of the point the loads are solving, which tells a new point after an accepted one
  // (a later time) from a retry after a rejected one (an earlier time).
  double pointTime = 0.0;
  int acceptedPoints = 0;
};

// 0 when the CORE model's values make a working core, else kCoreModelValuesMessage.
int CheckCoreModel(const double* model);

// The core state transitions: clear (every value 0), accept the point just solved, or restore
// the last accepted point.
enum CoreStateChange : int { kCoreClear = 0, kCoreAccept = 1, kCoreRestore = 2 };
void SetCoreState(MagneticCore& core, CoreStateChange change);
void SetCoreStates(DeviceList& cores, CoreStateChange change);

// The five values of every core that a saved state keeps (Man, the accepted applied field, the
// accepted core field, the accepted M and the slope memory, in that order): mode 0 appends them
// to `values`, mode 1 reads them from `values` (false when it is too short), mode 2 counts them
// without touching `values`. Returns the number of values.
int SaveRestoreCoreStates(DeviceList& cores, std::vector<double>& values, int mode, bool* ok = nullptr);

// The core pass of the inductor load (after the inductor values, before the branches): the
// ampere-turns of every core, its magnetisation and each winding's inductance and flux.
int LoadMagneticCores(EngineState& state, DeviceList& couplings);

// The Langevin function coth(x) - 1/x and its derivative, as the core update takes them.
struct Langevin {
  double value;
  double slope;
};
Langevin LangevinFunction(double x);
