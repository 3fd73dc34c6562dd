#include "models/capacitor.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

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

double Charge(const CapacitorLoad& load, double cbase, double v) {
  if (!load.nonlinear) return cbase * v;
  const CapacitorDevice& c = *load.device;
  return cbase * (v + 0.5 * c.vc1 * v * v + c.vc2 * v * v * v / 3.0);
}

// The base capacitance of a working value: times the temperature factor, and with a model times
// its multiplier.
double CapacitanceOfValue(const CapacitorDevice& c, double value) {
  const double cbase = value * c.temperatureFactor;
  return c.hasModel ? cbase * c.modelCapacitance : cbase;
}

// The base capacitance a load works from. The working value (a value expression evaluated anew
// unless a step entry sets the value) is kept off zero and written back.
int WorkingCapacitance(CapacitorDevice& c, double& cbase) {
  if (c.valueExpression != nullptr && !c.valueIsStepTarget) {
    Complex result;
    if (const int error = EvaluateExpression(*c.valueExpression, &result); error != kOk) return error;
    c.nominalValue = c.value = ClampTinyValue(result.re);
  } else {
    c.value = ClampTinyValue(c.value);
  }
  cbase = CapacitanceOfValue(c, c.value);
  return kOk;
}

// Takes every capacitor's load fields from its record, in list order; a constant value's base
// capacitance is worked out here, once for all the loads until the next gathering, and so is
// the capacitance of a linear one.
CapacitorLoadFields& GatherCapacitorLoads(DeviceList& list) {
  if (list.loadFields == nullptr) list.loadFields = std::make_unique<CapacitorLoadFields>();
  auto& fields = static_cast<CapacitorLoadFields&>(*list.loadFields);
  fields.devices.clear();
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& c = static_cast<CapacitorDevice&>(*node);
    CapacitorLoad load{&c, c.plusNode, c.minusNode, c.stateIndex, c.valueExpression != nullptr, c.nonlinear, 0.0};
    if (!load.valueByExpression) {
      (void)WorkingCapacitance(c, load.baseCapacitance);  // no expression, no error
      if (!load.nonlinear) c.capacitance = load.baseCapacitance;
    }
    fields.devices.push_back(load);
  }
  return fields;
}

#ifndef NDEBUG
// Whether a gathered base capacitance and linearity are still the ones the record gives: a change
// of values that no gathering load followed would leave stale ones.
bool GatheredCapacitanceHolds(const CapacitorLoad& load) {
  const CapacitorDevice& c = *load.device;
  const double cbase = CapacitanceOfValue(c, ClampTinyValue(c.value));
  return c.nonlinear == load.nonlinear &&
         std::bit_cast<uint64_t>(cbase) == std::bit_cast<uint64_t>(load.baseCapacitance);
}
#endif

}  // namespace

void UpdateCapacitorTemperature(CapacitorDevice& c, double tdev) {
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
    auto* c = static_cast<CapacitorDevice*>(node);
    state.BeginDevice(c);
    if (const int error = ReserveVsourceElements(state, c->plusNode, c->minusNode); error != kOk) {
      return error;
    }
  }
  // Room for the load fields, which the first load gathers.
  auto fields = std::make_unique<CapacitorLoadFields>();
  fields->devices.reserve(static_cast<size_t>(list.items.count));
  list.loadFields = std::move(fields);
  return kOk;
}

int LoadCapacitors(EngineState& state, DeviceList& list) {
  const LoadFlags& flags = state.flags;
  auto* fields = static_cast<CapacitorLoadFields*>(list.loadFields.get());
  if (fields == nullptr || fields->devices.size() != static_cast<size_t>(list.items.count) ||
      state.LoadMayFollowValueChange()) {
    fields = &GatherCapacitorLoads(list);
  }
  for (const CapacitorLoad& load : fields->devices) {
    CapacitorDevice& c = *load.device;
    state.BeginDevice(&c);
    double cbase = load.baseCapacitance;
    if (load.valueByExpression) {
      if (const int error = WorkingCapacitance(c, cbase); error != kOk) return error;
    } else {
      assert(GatheredCapacitanceHolds(load));
    }
    const auto plus = static_cast<size_t>(load.plusNode);
    const auto minus = static_cast<size_t>(load.minusNode);

    double v = 0.0;
    if (flags.useSolution) {
      v = state.solution[plus] - state.solution[minus];
      if (v != 0.0 && std::fabs(v) <= kVoltageFloor) v = std::copysign(kVoltageFloor, v);
    } else {
      v = c.initialVoltage;
    }
    const double capacitance = load.nonlinear ? cbase * (1.0 + c.vc1 * v + c.vc2 * v * v) : cbase;
    // A linear capacitor's capacitance is the base one, written when the fields were gathered.
    if (load.valueByExpression || load.nonlinear) c.capacitance = capacitance;

    double* q = &state.charges[static_cast<size_t>(load.stateIndex)];
    double* current = &state.chargeCurrents[static_cast<size_t>(load.stateIndex)];
    if (state.EngineInitMode == kLoadPredictor) {
      q[0] = q[1];
    } else if (state.EngineInitMode == kLoadTransientInit) {
      if (state.UicFlag != 0) {
        // Without IC= the capacitor starts from its nodes' initial voltages (.IC, or 0).
        const double start = c.initialVoltageGiven ? c.initialVoltage : state.solution[plus] - state.solution[minus];
        q[0] = Charge(load, cbase, start);
      } else if (load.nonlinear) {
        q[0] = Charge(load, cbase, v);
      }
      q[1] = q[0];
    } else {
      q[0] = Charge(load, cbase, v);
    }

    double geq = 0.0;
    double ceq = 0.0;
    if (flags.integrate) {
      if (const int error = IntegrateChargeState(state, capacitance, load.stateIndex, geq, ceq);
          error != kOk) {
        return error;
      }
      if (load.nonlinear) ceq = ceq - geq * v + state.ag[0] * q[0];
    }
    if (state.EngineInitMode == kLoadTransientInit) current[1] = current[0];
    if (ceq != 0.0) {
      if (std::fabs(ceq) >= kCurrentCeiling) ceq = std::copysign(kCurrentCeiling, ceq);
      state.rightHandSide[plus] -= ceq;
      state.rightHandSide[minus] += ceq;
    }

    if (load.valueByExpression) {
      const double last = c.lastValue;
      if (CheckValueChange(state, capacitance, c.lastValue) != 0) {
        RecordNonConvergence(state, &c, kNonConvergenceCapacitor, last);
      }
    }
    // At an operating point nothing is integrated: the elements keep the zeros the load pass
    // cleared them to.
    if (geq != 0.0) {
      StampConductance(state, load.plusNode, load.minusNode, geq);
    } else {
      SkipConductance(state, load.plusNode, load.minusNode);
    }
    if (list.flagB != 0) {
      c.power = current[0] * v;
      state.powerStored += c.power;
    }
  }
  return kOk;
}
