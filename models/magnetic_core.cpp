/*
 * Turns winding currents into the field, magnetisation, inductance and flux of shared hysteretic
 * cores. LoadMagneticCores drives a load: it moves each core to the present time point, sums the
 * ampere-turns, updates the core once and then loads its windings. The accepted values in a core
 * are the base from which UpdateCore measures every field change, so repeated loads at one time do
 * not add up their changes. SetCoreState alone moves values between the present and accepted sets,
 * apart from the initial-current start and the reading of saved values.
 */
#include "models/magnetic_core.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/inductor.h"

namespace {


constexpr double kMu0 = 1.2566370614359173e-6;
constexpr int kAnhystereticSteps = 50;

// Zero counts as positive, so a factor built from this sign never vanishes; UpdateCore divides by
// such a factor even when the field has not moved.
double FieldSign(double x) { return x < 0.0 ? -1.0 : 1.0; }

double BranchCurrent(const EngineState& state, const InductorInstance& l) {
  return state.solution[static_cast<size_t>(l.BranchRow(state.nodeCount))];
}

// The windings of a coupling (the second is null for a K part with one inductor).
std::array<InductorInstance*, 2> Windings(MutualInductance& k) { return {k.inductor1, k.inductor2}; }

// A new point after an accepted one starts from it; a retry after a rejected one goes back to
// the last accepted point. The loads of one point all see the same time.
void FollowTimePoint(const EngineState& state, MagneticCore& core) {
  if (state.setupDone == 0) {
    // The first load of a run.
    SetCoreState(core, kCoreClear);
    core.pointTime = state.time;
    return;
  }
  // A load calls this once for each winding of each coupling. The exact time match makes the later
  // calls do nothing, so a core with two windings accepts its point once, not twice.
  if (state.time == core.pointTime) return;
  SetCoreState(core, state.time > core.pointTime ? kCoreAccept : kCoreRestore);
  core.pointTime = state.time;
}

// The Jiles-Atherton update of the core at its applied field. False when the anhysteretic
// iteration or the air-gap iteration does not settle.
bool UpdateCore(EngineState& state, MagneticCore& core) {
  const double* p = core.model;
  const double ms = p[core_slot::kMs];
  const double a = p[core_slot::kA];
  const double c = p[core_slot::kC];
  const double alpha = p[core_slot::kAlpha];
  // Zero doubles as the mark for a core without a gap.
  const double gap_ratio = p[core_slot::kGap] > 0.0 ? p[core_slot::kPath] / p[core_slot::kGap] : 0.0;
  const double h = core.appliedField;
  const double tol = state.reltol / 100.0;
  const double abstol = state.abstol;
  const int passes = std::max(state.run.options.ITL4, 1);
  // With a gap the material's field is found by iteration; the last load's value starts it, so
  // that a field the pass limit cuts short is finished by the next loads instead of being
  // restarted from H each time. Without a gap, or from an unmagnetised core, it starts at H.
  double hw = gap_ratio != 0.0 && core.coreField != 0.0 ? core.coreField : h;
  double man = core.anhystereticM;
  double m = core.magnetization;
  double slope = core.slope;
  bool settled = false;
  for (int pass = 0; pass < passes; ++pass) {
    Langevin lx{0.0, 0.0};
    bool converged = false;
    // Newton's method on Man = MS L((Hw + ALPHA Man) / A), where Man stands on both sides because
    // the magnetisation adds to the field that produces it.
    for (int step = 0; step < kAnhystereticSteps; ++step) {
      const double x = (hw + FieldSign(hw) * std::fabs(alpha * man)) / a;
      lx = LangevinFunction(x);
      const double f = man - ms * lx.value;
      const double df = 1.0 - alpha * ms * lx.slope / a;
      if (df == 0.0) break;
      const double d = f / df;
      man -= d;
      // The floor of abstol keeps the test defined for an unmagnetised core: with Man and the step
      // both 0 it compares 0 and passes.
      if (std::fabs(d) / std::max(std::fabs(man), abstol) < tol) {
        converged = true;
        break;
      }
    }
    // Leaves the core's fields as they were, unlike the air-gap failure below, which keeps its
    // progress.
    if (!converged) return false;
    // The total derivative of Man by Hw, with the feedback through ALPHA included.
    const double dman_dh = 1.0 / (1.0 / (ms * lx.slope / a) - alpha);
    const double dh = hw - core.acceptedCoreField;
    // The pinning term takes the sign of the field change, so kd + dh below cannot cancel to zero.
    const double kd = FieldSign(dh) * p[core_slot::kK] * (1.0 + c);
    const double r = c * dman_dh / (1.0 + c);
    // The implicit step M = acceptedM + dh ((Man - M) / kd + r), solved for M. With acceptedM = 0,
    // dh = 10, kd = 40, Man = 100 and r = 2 it gives M = 1800 / 50 = 36; the slope is then 64 / 40
    // + 2 = 3.6, and 3.6 times 10 is 36 again.
    m = ((r * kd + man) * dh + kd * core.acceptedM) / (kd + dh);
    double irreversible = (man - m) / kd;
    // A negative pinned part would move M against the field change, so M then takes only the
    // reversible step.
    if (irreversible < 0.0) {
      m = dh * r + core.acceptedM;
      irreversible = (man - m) / kd;
    }
    slope = irreversible + r;
    if (gap_ratio == 0.0) {
      settled = true;
      break;
    }
    // The gap carries H - Hw over its length: M = (H - Hw) PATH / GAP.
    const double f = m - (h - hw) * gap_ratio;
    // Both the magnetisation and the gap term rise with Hw, hence the sum as Newton's derivative.
    const double df = gap_ratio + slope;
    if (df == 0.0 || hw == 0.0) {
      settled = true;
      break;
    }
    const double old = hw;
    hw -= f / df;

    if (std::fabs(hw - old) / std::max({std::fabs(old), std::fabs(hw), abstol}) <= tol) {
      settled = true;
      break;
    }
  }
  // Stored before the check for settling, because the next load resumes from this coreField.
  core.anhystereticM = man;
  core.magnetization = m;
  core.slope = slope;
  core.coreField = hw;
  if (!settled) return false;

  const bool test = state.iterationCount > 0 || state.AnalysisPhase == kAnalysisDc;
  if (test) {
    if (state.EngineInitMode != kLoadInitFix &&
        CountVoltageNonConvergence(state, m, core.iterationM) != 0) {
      RecordNonConvergence(state, &core, kNonConvergenceCoreMagnetization, core.iterationM);
    }
    // Limits the growth of the time step by the share of MS that M moved since the accepted point,
    // but only while nothing has failed to converge. With a tolerance of 0.05, a move of 0.1 gives
    // a limit of 0.5, and a move of 0.5 gives 0.1, raised to 0.2. An unmoved M is left out, as it
    // would divide by zero.
    if (state.NonConvergenceCount == 0 && m != core.acceptedM) {
      const double moved = std::fabs((m - core.acceptedM) / ms);
      state.generalGrowthLimit =
          std::min(state.generalGrowthLimit, std::max(state.coreTolerance / moved, 0.2));
    }
  }
  core.iterationM = m;
  return true;
}

// A winding's inductance and flux from its core.
void LoadWinding(EngineState& state, InductorInstance& l, double k) {
  MagneticCore& core = *l.core;
  const double* p = core.model;
  const double area = p[core_slot::kArea] * 1e-4;
  const double length = p[core_slot::kPath] * 0.01;
  const double n = l.turns;
  // The given current sets the present and accepted fields together, so the next field change is
  // measured from it. The winding's inductance, flux and stored charge stay untouched here.
  if (state.flags.initialTransientWithUic && l.hasInitialCurrent != 0) {
    core.appliedField = core.acceptedAppliedField = n * 100.0 / p[core_slot::kPath] * l.initialCurrent;
    core.magnetization = core.acceptedM = l.inductance * l.initialCurrent / (area * kMu0);
    return;
  }
  const double dh = core.appliedField - core.acceptedAppliedField;
  // The chord from the accepted point matches the finite change over the time step; the local
  // slope serves only when the field has not moved and the chord would be 0 / 0.
  const double slope = dh != 0.0 ? (core.magnetization - core.acceptedM) / dh : core.slope;
  l.inductance = slope * kMu0 * n * n * area / length;
  l.flux = n * k * kMu0 * core.magnetization * area;
  state.charges[static_cast<size_t>(l.stateIndex)] = l.flux;
}

}  // namespace

int CheckCoreModel(const double* model) {
  // A K part without a CORE model has no values to check.
  if (model == nullptr) return kOk;
  for (const int row : {core_slot::kArea, core_slot::kPath, core_slot::kMs, core_slot::kA, core_slot::kK}) {
    // Written as a negated comparison so that a NaN is refused too.
    if (!(model[row] > 0.0)) return kCoreModelValuesMessage;
  }
  for (const int row : {core_slot::kC, core_slot::kGap}) {
    if (!(model[row] >= 0.0)) return kCoreModelValuesMessage;
  }
  return kOk;
}

Langevin LangevinFunction(double x) {
  // Near zero coth(x) and 1/x are both huge and nearly equal, so their difference loses its
  // digits; the first series term x/3 replaces it and also covers x = 0.
  if (std::fabs(x) < 0.01) return {x / 3.0, 1.0 / 3.0};
  // Keeps sinh and its square finite, while 1/x still uses the real argument: x = 200 gives 1 -
  // 0.005 = 0.995 and a slope of 0.000025.
  const double clamped = std::clamp(x, -100.0, 100.0);
  double tanh_x = std::tanh(clamped);
  if (tanh_x == 0.0) tanh_x = 1e-50;
  double sinh_x = std::sinh(clamped);
  if (sinh_x == 0.0) sinh_x = 1e-50;
  return {1.0 / tanh_x - 1.0 / x, 1.0 / (x * x) - 1.0 / (sinh_x * sinh_x)};
}

// Does not touch pointTime, which FollowTimePoint sets itself after the change.
void SetCoreState(MagneticCore& core, CoreStateChange change) {
  switch (change) {
    case kCoreAccept: {
      core.acceptedCoreField = core.coreField;
      core.acceptedAppliedField = core.appliedField;
      core.iterationM = core.acceptedM = core.magnetization;
      core.savedAnhystereticM = core.anhystereticM;
      ++core.acceptedPoints;
      const double n = std::max(core.acceptedPoints, 1);
      core.slopeMemory = (core.slope + core.slopeMemory * n) / n;
      break;
    }
    case kCoreRestore:
      core.coreField = core.acceptedCoreField;
      core.appliedField = core.acceptedAppliedField;
      core.iterationM = core.magnetization = core.acceptedM;
      core.anhystereticM = core.savedAnhystereticM;
      core.slope = core.slopeMemory;
      break;
    case kCoreClear:
      core.anhystereticM = core.savedAnhystereticM = core.magnetization = core.acceptedM = 0.0;
      core.coreField = core.acceptedCoreField = core.appliedField = 0.0;
      core.acceptedAppliedField = core.slope = core.iterationM = core.slopeMemory = 0.0;
      core.updated = 0;
      core.acceptedPoints = 0;
      break;
  }
}

void SetCoreStates(DeviceList& cores, CoreStateChange change) {
  for (DeviceRecord* node = cores.items.head; node != nullptr; node = node->next) {
    SetCoreState(*static_cast<MagneticCore*>(node), change);
  }
}

int SaveRestoreCoreStates(DeviceList& cores, std::vector<double>& values, int mode, bool* ok) {
  constexpr int kPerCore = 5;
  int count = 0;
  size_t at = 0;
  if (ok != nullptr) *ok = true;
  for (DeviceRecord* node = cores.items.head; node != nullptr; node = node->next) {
    auto* core = static_cast<MagneticCore*>(node);
    double* fields[kPerCore] = {&core->anhystereticM, &core->acceptedAppliedField,
                                &core->acceptedCoreField, &core->acceptedM, &core->slopeMemory};
    count += kPerCore;
    if (mode == 0) {
      for (double* field : fields) values.push_back(*field);
    } else if (mode == 1) {
      // A core whose five values are not all there keeps its state, and the count still covers it.
      // For three cores and 12 values, two are read, the third is left alone, ok becomes false and
      // 15 is returned.
      if (at + kPerCore > values.size()) {
        if (ok != nullptr) *ok = false;
        continue;
      }
      for (double* field : fields) *field = values[at++];
    }
  }
  return count;
}

int LoadMagneticCores(EngineState& state, DeviceList& couplings) {
  // Reset: the windings' flags, and each core's applied field.
  for (DeviceRecord* node = couplings.items.head; node != nullptr; node = node->next) {
    auto* k = static_cast<MutualInductance*>(node);
    for (InductorInstance* l : Windings(*k)) {
      if (l == nullptr) continue;
      l->ampereTurnsAdded = 0;
      l->inductanceDone = 0;
      if (l->core == nullptr) continue;
      FollowTimePoint(state, *l->core);
      l->core->updated = 0;
    }
    // Must come after FollowTimePoint, which on acceptance copies the last point's applied field
    // into the accepted one. Only the second inductor of a coupling may be null.
    if (k->inductor1->core != nullptr) k->inductor1->core->appliedField = 0.0;
  }
  // The ampere-turns of every winding, once each.
  for (DeviceRecord* node = couplings.items.head; node != nullptr; node = node->next) {
    // Runs after the reset of the whole list, since a winding may stand in several couplings and
    // its flag must not be cleared between them.
    for (InductorInstance* l : Windings(*static_cast<MutualInductance*>(node))) {
      if (l == nullptr || l->core == nullptr || l->ampereTurnsAdded != 0) continue;
      l->ampereTurnsAdded = 1;
      // The factor 100 turns PATH from cm into m: 10 turns on 5 cm carrying 2 A add 400 A/m.
      l->core->appliedField += l->turns * 100.0 / l->core->model[core_slot::kPath] * BranchCurrent(state, *l);
    }
  }
  for (DeviceRecord* node = couplings.items.head; node != nullptr; node = node->next) {
    auto* k = static_cast<MutualInductance*>(node);
    MagneticCore* core = k->inductor1->core;
    if (core == nullptr) continue;
    // Couplings that share a core find it already updated, so its magnetisation is solved once per
    // load from the complete field.
    if (core->updated == 0) {
      core->updated = 1;
      if (!UpdateCore(state, *core)) {
        // A core that does not settle is no error: it counts as non-convergence, and its windings
        // are still loaded from the values it holds.
        ++state.NonConvergenceCount;
        RecordNonConvergence(state, core, kNonConvergenceCore, core->magnetization);
      }
    }
    double factor = 0.0;
    if (const int error = EvaluateCouplingFactor(*k, factor); error != kOk) return error;
    for (InductorInstance* l : Windings(*k)) {
      if (l == nullptr || l->core == nullptr || l->inductanceDone != 0) continue;
      // A winding in several couplings is loaded with the factor of the first one in the list.
      l->inductanceDone = 1;
      LoadWinding(state, *l, factor);
    }
  }
  return kOk;
}
