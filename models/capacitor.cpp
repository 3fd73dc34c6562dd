#include "models/capacitor.h"

#include <cmath>

#include "core/error_codes.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/state_integration.h"
#include "expr/expr_evaluator.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"

namespace {

constexpr double kVoltageFloor = 1e-50;
constexpr double kCurrentCeiling = 1e50;

double Charge(const Capacitor& c, double cbase, double v) {
  if (!c.nonlinear) return cbase * v;
  return cbase * (v + 0.5 * c.vc1 * v * v + c.vc2 * v * v * v / 3.0);
}

}  // namespace

void UpdateCapacitorTemperature(Capacitor& c, double tdev) {
  constexpr int kC = 0, kVc1 = 1, kVc2 = 2, kTc1 = 3, kTc2 = 4, kTMeasured = 5;
  double* model = c.modelValues;
  if (model == nullptr) {
    c.temperatureFactor = 1.0;
    c.nonlinear = false;
    c.tc1 = c.tc2 = 0.0;
    return;
  }
  c.hasModel = true;
  c.modelCapacitance = model[kC];
  c.temperatureFactor = PolynomialTemperatureFactor({c.tc1, c.tc1Given, c.tc2, c.tc2Given}, model,
                                                    kTc1, kTc2, tdev - model[kTMeasured]);
  auto given_nonzero = [&](int row) { return !IsNotGivenValue(model[row]) && model[row] != 0.0; };
  c.nonlinear = given_nonzero(kVc1) || given_nonzero(kVc2);
  for (const int row : {kVc1, kVc2}) {
    if (IsNotGivenValue(model[row])) model[row] = 0.0;
  }
  c.vc1 = model[kVc1];
  c.vc2 = model[kVc2];
}

int SetupCapacitors(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* c = static_cast<Capacitor*>(node);
    state.BeginDevice(c);
    if (const int error = ReserveVsourceElements(state, c->plusNode, c->minusNode); error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadCapacitors(EngineState& state, DeviceList& list) {
  const LoadFlags& flags = state.flags;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* c = static_cast<Capacitor*>(node);
    state.BeginDevice(c);
    const bool expression = c->valueExpression != nullptr;
    if (expression && !c->valueIsStepTarget) {
      Complex result;
      if (const int error = EvaluateExpression(*c->valueExpression, &result); error != kOk) {
        return error;
      }
      c->nominalValue = c->value = ClampTinyValue(result.re);
    } else {
      c->value = ClampTinyValue(c->value);
    }
    double cbase = c->value * c->temperatureFactor;
    if (c->hasModel) cbase *= c->modelCapacitance;

    double v = c->initialVoltage;
    if (flags.useSolution) {
      v = state.solution[static_cast<size_t>(c->plusNode)] -
          state.solution[static_cast<size_t>(c->minusNode)];
      if (v != 0.0 && std::fabs(v) <= kVoltageFloor) v = std::copysign(kVoltageFloor, v);
    }
    const double capacitance =
        c->nonlinear ? cbase * (1.0 + c->vc1 * v + c->vc2 * v * v) : cbase;
    c->capacitance = capacitance;

    double* q = &state.charges[static_cast<size_t>(c->stateIndex)];
    double* current = &state.chargeCurrents[static_cast<size_t>(c->stateIndex)];
    if (state.loadMode == kLoadPredictor) {
      q[0] = q[1];
    } else if (state.loadMode == kLoadTransientInit) {
      if (state.useInitialConditions != 0) {
        // Without IC= the capacitor starts from its nodes' initial voltages (.IC, or 0).
        const double start = c->initialVoltageGiven ? c->initialVoltage
                                                    : state.solution[static_cast<size_t>(c->plusNode)] -
                                                          state.solution[static_cast<size_t>(c->minusNode)];
        q[0] = Charge(*c, cbase, start);
      } else if (c->nonlinear) {
        q[0] = Charge(*c, cbase, v);
      }
      q[1] = q[0];
    } else {
      q[0] = Charge(*c, cbase, v);
    }

    double geq = 0.0;
    double ceq = 0.0;
    if (flags.integrate) {
      if (const int error = IntegrateChargeState(state, capacitance, c->stateIndex, geq, ceq);
          error != kOk) {
        return error;
      }
      if (c->nonlinear) ceq = ceq - geq * v + state.ag[0] * q[0];
    }
    if (state.loadMode == kLoadTransientInit) current[1] = current[0];
    if (ceq != 0.0) {
      if (std::fabs(ceq) >= kCurrentCeiling) ceq = std::copysign(kCurrentCeiling, ceq);
      state.rightHandSide[static_cast<size_t>(c->plusNode)] -= ceq;
      state.rightHandSide[static_cast<size_t>(c->minusNode)] += ceq;
    }

    if (expression) {
      const double last = c->lastValue;
      if (CheckValueChange(state, capacitance, c->lastValue) != 0) {
        RecordNonConvergence(state, c, kNonConvergenceCapacitor, last);
      }
    }
    // At an operating point nothing is integrated: the elements keep the zeros the load pass
    // cleared them to.
    if (geq != 0.0) {
      StampConductance(state, c->plusNode, c->minusNode, geq);
    } else {
      SkipConductance(state, c->plusNode, c->minusNode);
    }
    if (list.flagB != 0) {
      c->power = current[0] * v;
      state.powerStored += c->power;
    }
  }
  return kOk;
}
