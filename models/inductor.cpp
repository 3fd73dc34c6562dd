/*
 * Turns each inductor into a branch equation, voltage equals rate of change of flux, and couples
 * those equations for K parts. A load first computes every inductance and own flux, then adds the
 * mutual fluxes, lets the magnetic cores do their part, and only then integrates the total flux
 * and stamps the branches and mutual terms. The steps communicate through the inductance and flux
 * fields of each record and through the engine's charge vector, so their order matters.
 * SetupInductors reserves beforehand the matrix elements that these stamps use.
 */
#include "models/inductor.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/convergence.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "engine/state_integration.h"
#include "expr/expr_evaluator.h"
#include "models/magnetic_core.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"

namespace {

constexpr double kInductanceFloor = 1e-30;

DeviceList& Couplings(EngineState& state) { return state.run.deviceLists[kInductorCouplingList]; }

double Current(const EngineState& state, const InductorInstance& l) {
  return state.solution[static_cast<size_t>(l.BranchRow(state.nodeCount))];
}

// Keeps the sign and lifts a tiny magnitude to the floor, so that the ratios in AddMutualFluxes
// never divide by zero. An inductance of 0 becomes 1e-30, while 1e-6 passes unchanged.
double RaisedMagnitude(double value) {
  return std::fabs(value) < kInductanceFloor ? std::copysign(kInductanceFloor, value) : value;
}

bool IsOperatingPoint(const EngineState& state) { return state.AnalysisPhase == kAnalysisDc; }

}  // namespace

void UpdateInductorTemperature(InductorInstance& l, double tdev) {
  constexpr int kL = 0, kIl1 = 1, kIl2 = 2, kTc1 = 3, kTc2 = 4, kTMeasured = 5;
  const double* model = l.modelValues;
  if (model == nullptr) {
    l.temperatureFactor = 1.0;
    l.isLinear = 1;
    l.tc1 = l.tc2 = 0.0;
    return;
  }
  l.hasModel = true;
  l.modelInductance = model[kL];
  // The temperature difference is taken from the model's own measuring temperature, so at that
  // temperature it is zero.
  l.temperatureFactor = PolynomialTemperatureFactor({l.tc1, l.tc1Given, l.tc2, l.tc2Given}, model,
                                                    kTc1, kTc2, tdev - model[kTMeasured]);
  auto given_value = [&](int row) { return IsNotGivenValue(model[row]) ? 0.0 : model[row]; };
  l.il1 = given_value(kIl1);
  l.il2 = given_value(kIl2);
  // A coefficient that is not given has become 0 above. With IL1 = 0.1 and no IL2 the inductor
  // therefore counts as linear, and LoadInductorValues leaves il1 out.
  l.isLinear = l.il1 != 0.0 && l.il2 != 0.0 ? 0 : 1;
}

int SetupInductors(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* l = static_cast<InductorInstance*>(node);
    state.BeginDevice(l);
    const int b = l->BranchRow(state.nodeCount);
    // These are the five positions LoadInductorBranches stamps. The diagonal one is reserved too,
    // although its term is zero at the operating point, so that the later transient load finds it.
    for (const auto& [row, column] : {std::array{b, b}, std::array{l->plusNode, b},
                                      std::array{b, l->plusNode}, std::array{b, l->minusNode},
                                      std::array{l->minusNode, b}}) {
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
  }
  for (DeviceRecord* node = Couplings(state).items.head; node != nullptr; node = node->next) {
    auto* k = static_cast<MutualInductance*>(node);
    state.BeginDevice(k);
    // A single winding on a core has no second branch row, hence no mutual elements. The other
    // coupling loops here skip it for the same reason.
    if (k->inductor2 == nullptr) continue;
    const int b1 = k->inductor1->BranchRow(state.nodeCount);
    const int b2 = k->inductor2->BranchRow(state.nodeCount);
    if (const int error = ReserveMatrixElement(state, b1, b2); error != kOk) return error;
    if (const int error = ReserveMatrixElement(state, b2, b1); error != kOk) return error;
  }
  return kOk;
}

// A constant factor, or one being stepped, is returned as stored; evaluating the expression for a
// stepped factor would override the step's value. Otherwise the real part of the result is used
// and couplingFactor itself stays unchanged.
int EvaluateCouplingFactor(MutualInductance& coupling, double& factor) {
  factor = coupling.couplingFactor;
  if (coupling.isConstant != 0 || coupling.factorExpression == nullptr ||
      coupling.factorIsStepTarget) {
    return kOk;
  }
  Complex result;
  if (const int error = EvaluateExpression(*coupling.factorExpression, &result); error != kOk) {
    return error;
  }
  factor = result.re;
  return kOk;
}

int LoadInductorValues(EngineState& state, DeviceList& inductors) {
  for (DeviceRecord* node = inductors.items.head; node != nullptr; node = node->next) {
    auto* l = static_cast<InductorInstance*>(node);
    if (l->core != nullptr) {
      // The core pass sets a winding's inductance and flux; here only its voltage is tested.
      const double v = state.solution[static_cast<size_t>(l->plusNode)] -
                       state.solution[static_cast<size_t>(l->minusNode)];
      if (CountVoltageNonConvergence(state, v, l->lastVoltage) != 0) {
        RecordNonConvergence(state, l, kNonConvergenceWindingVoltage, l->lastVoltage);
      }
      l->lastVoltage = v;
      continue;
    }
    const bool expression = l->valueExpression != nullptr;
    // While the value is a step target, baseInductance keeps what was stored in it and the
    // expression is not evaluated.
    if (expression && !l->valueIsStepTarget) {
      Complex result;
      if (const int error = EvaluateExpression(*l->valueExpression, &result); error != kOk) {
        return error;
      }
      l->value = l->baseInductance = result.re;
    }
    // Without a model the multiplier is 1. A model L of 2, a part value of 1 mH and a temperature
    // factor of 1.1 give 2.2 mH.
    const double scale = (l->hasModel ? l->modelInductance : 1.0) * l->baseInductance *
                         l->temperatureFactor;
    const double current = Current(state, *l);
    double inductance = scale;
    double flux;
    if (l->isLinear != 0) {
      // In the first transient load with UIC, a given initial current replaces the solved one, so
      // the flux starts from it: 1 mH with 2 A gives 2 mWb.
      const bool start_from_ic =
          state.flags.initialTransientWithUic && l->hasInitialCurrent != 0;
      flux = inductance * (start_from_ic ? l->initialCurrent : current);
    } else {
      inductance *= 1.0 + l->il1 * current + l->il2 * current * current;
      flux = (current + 0.5 * l->il1 * current * current +
              l->il2 * current * current * current / 3.0) * scale;
    }
    l->inductance = inductance;
    l->flux = flux;
    // This assignment discards the mutual flux of the previous load; AddMutualFluxes then adds the
    // new one on top.
    state.charges[static_cast<size_t>(l->stateIndex)] = flux;
    if (expression) {
      // The old inductance is copied before the check, so the report names it even if the check
      // updates the field.
      const double last = l->lastInductance;
      if (CheckValueChange(state, inductance, l->lastInductance) != 0) {
        RecordNonConvergence(state, l, kNonConvergenceInductance, last);
      }
    }
  }
  return kOk;
}

int AddMutualFluxes(EngineState& state, DeviceList& couplings) {
  for (DeviceRecord* node = couplings.items.head; node != nullptr; node = node->next) {
    auto* k = static_cast<MutualInductance*>(node);
    if (k->inductor2 == nullptr) continue;
    InductorInstance& l1 = *k->inductor1;
    InductorInstance& l2 = *k->inductor2;
    if (l1.core != nullptr || l2.core != nullptr) continue;
    const double a = RaisedMagnitude(l1.inductance);
    const double b = RaisedMagnitude(l2.inductance);
    double factor = 0.0;
    if (const int error = EvaluateCouplingFactor(*k, factor); error != kOk) return error;
    // The root of the ratio turns the other inductor's flux into M times its current. For 4 mH and
    // 1 mH, k = 0.5 and 1 A in the second, its flux is 1 mWb and the first gains 2 * 0.5 * 1 mWb =
    // 1 mWb, which is M = 1 mH times 1 A. The flux fields are read rather than the charge vector,
    // which may already hold shares from other couplings.
    state.charges[static_cast<size_t>(l1.stateIndex)] += std::sqrt(a / b) * factor * l2.flux;
    state.charges[static_cast<size_t>(l2.stateIndex)] += std::sqrt(b / a) * factor * l1.flux;
  }
  return kOk;
}

int LoadInductorBranches(EngineState& state, DeviceList& inductors, bool power_wanted) {
  for (DeviceRecord* node = inductors.items.head; node != nullptr; node = node->next) {
    auto* l = static_cast<InductorInstance*>(node);
    state.BeginDevice(l);
    const int b = l->BranchRow(state.nodeCount);
    const double current = Current(state, *l);
    // Both terms stay zero at the operating point, which leaves the row as V(plus) - V(minus) = 0:
    // the inductor is a short circuit.
    double req = 0.0;
    double veq = 0.0;
    if (!IsOperatingPoint(state)) {
      double* q = &state.charges[static_cast<size_t>(l->stateIndex)];
      // A predictor load starts from the flux of the previous time point instead of the one just
      // computed. The first transient load does the reverse and copies the present flux, mutual
      // share included, into the past, so integration sees no jump.
      if (state.EngineInitMode == kLoadPredictor) q[0] = q[1];
      if (state.EngineInitMode == kLoadTransientInit) q[1] = q[0];
      if (const int error = IntegrateChargeState(state, l->inductance, l->stateIndex, req, veq);
          error != kOk) {
        return error;
      }
      if (l->isLinear == 0 || l->core != nullptr) {
        // For a linear inductor the two added terms would cancel, since its flux is L times its
        // current. For a curved one they shift the line to pass through the present current and
        // flux: with req = 1.32 ag[0], 2 A and a flux of 2.28, the shift is -0.36 ag[0].
        veq = veq - req * current + state.ag[0] * l->flux;
      }
    }
    state.rightHandSide[static_cast<size_t>(b)] += veq;
    state.TakeElement(b, b) -= req;
    state.TakeElement(l->plusNode, b) += 1.0;
    state.TakeElement(b, l->plusNode) += 1.0;
    state.TakeElement(b, l->minusNode) -= 1.0;
    state.TakeElement(l->minusNode, b) -= 1.0;
    if (power_wanted) {
      l->storedPower = (state.solution[static_cast<size_t>(l->plusNode)] -
                        state.solution[static_cast<size_t>(l->minusNode)]) *
                       current;
      state.powerStored += l->storedPower;
    }
  }
  return kOk;
}

int LoadMutualInductances(EngineState& state, DeviceList& couplings) {
  for (DeviceRecord* node = couplings.items.head; node != nullptr; node = node->next) {
    auto* k = static_cast<MutualInductance*>(node);
    state.BeginDevice(k);
    if (k->inductor2 == nullptr) continue;
    InductorInstance& l1 = *k->inductor1;
    InductorInstance& l2 = *k->inductor2;
    const int b1 = l1.BranchRow(state.nodeCount);
    const int b2 = l2.BranchRow(state.nodeCount);
    double factor = 0.0;
    if (const int error = EvaluateCouplingFactor(*k, factor); error != kOk) return error;
    // With 4 mH, 1 mH, k = 0.5 and ag[0] = 1e6 this is 2e-3 * 1e6 * 0.5 = 1000 ohms. No floor is
    // needed as nothing is divided; a zero inductance just gives no coupling. Windings on a core
    // are stamped as well, although AddMutualFluxes passes over them.
    const double mutual = std::sqrt(l1.inductance * l2.inductance) * state.ag[0] * factor;
    state.TakeElement(b1, b2) -= mutual;
    state.TakeElement(b2, b1) -= mutual;
    // A nonlinear inductor's flux is not L times its current, so the mutual term the matrix
    // carries for it is moved to the other branch's right-hand side.
    const bool uic_point = state.flags.initialTransientWithUic;
    for (const auto& [self, other_row] : {std::pair{&l1, b2}, std::pair{&l2, b1}}) {
      if (self->isLinear != 0 && self->core == nullptr) continue;
      const double current = uic_point ? self->initialCurrent : Current(state, *self);
      state.rightHandSide[static_cast<size_t>(other_row)] -= mutual * current;
    }
  }
  return kOk;
}

int LoadInductorsAndCores(EngineState& state, DeviceList& list) {
  state.generalGrowthLimit = 1e30;
  // The mutual fluxes need the own flux of both inductors, so all values come first. The core pass
  // must precede the branches, which read the inductance and flux it sets for windings. An error
  // ends the load at once, possibly with some branches already stamped.
  if (const int error = LoadInductorValues(state, list); error != kOk) return error;
  if (const int error = AddMutualFluxes(state, Couplings(state)); error != kOk) return error;
  if (const int error = LoadMagneticCores(state, Couplings(state)); error != kOk) return error;
  if (const int error = LoadInductorBranches(state, list, list.flagB != 0); error != kOk) {
    return error;
  }
  return LoadMutualInductances(state, Couplings(state));
}

// The winding conducts at DC, so its two nodes count as connected whatever its inductance.
void InductorDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& l = static_cast<const InductorInstance&>(device);
  sink.Join(l.plusNode, l.minusNode);
}
