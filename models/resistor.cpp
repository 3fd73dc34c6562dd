#include "models/resistor.h"

#include <cmath>

#include "core/error_codes.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "expr/expr_evaluator.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"

int SetupResistors(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* r = static_cast<Resistor*>(node);
    state.BeginDevice(r);
    if (const int error = ReserveVsourceElements(state, r->plusNode, r->minusNode); error != kOk) {
      return error;
    }
  }
  return kOk;
}

void UpdateResistorTemperature(Resistor& r, double t, double tnom, double tdev) {
  constexpr int kR = 0, kTc1 = 1, kTc2 = 2, kTce = 3, kTMeasured = 5;
  const double* model = r.modelValues;
  if (model == nullptr) {
    const double dT = t - tnom;
    r.temperatureFactor = 1.0;
    if (r.tc1Given != 0) r.temperatureFactor += r.tc1 * dT;
    if (r.tc2Given != 0) r.temperatureFactor += r.tc2 * dT * dT;
    return;
  }
  r.hasModel = true;
  r.modelMultiplier = model[kR];
  const double dT = tdev - model[kTMeasured];
  const bool part_given = r.tc1Given != 0 || r.tc2Given != 0;
  r.temperatureFactor =
      PolynomialTemperatureFactor({r.tc1, r.tc1Given, r.tc2, r.tc2Given}, model, kTc1, kTc2, dT);
  if (!part_given && !IsNotGivenValue(model[kTce]) && model[kTce] != 0.0) {
    r.temperatureFactor = std::pow(1.01, model[kTce] * dT);
  }
}

int LoadResistors(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* r = static_cast<Resistor*>(node);
    state.BeginDevice(r);
    const bool expression = r->valueExpression != nullptr;
    if (expression && !r->valueIsStepTarget) {
      Complex result;
      if (const int error = EvaluateExpression(*r->valueExpression, &result); error != kOk) {
        return error;
      }
      r->nominalValue = r->value = ClampToRmin(state, result.re);
    } else {
      r->value = ClampToRmin(state, r->value);
    }
    double resistance = r->temperatureFactor * r->value;
    if (r->hasModel) resistance = ClampToRmin(state, resistance * r->modelMultiplier);
    r->resistance = resistance;
    const double g = 1.0 / resistance;
    StampConductance(state, r->plusNode, r->minusNode, g);
    if (expression) {
      const double last = r->lastValue;
      if (CheckValueChange(state, resistance, r->lastValue) != 0) {
        RecordNonConvergence(state, r, kNonConvergenceResistor, last);
      }
    }
    double v = std::fabs(state.solution[static_cast<size_t>(r->plusNode)] -
                         state.solution[static_cast<size_t>(r->minusNode)]);
    if (v < 1e-50) v = 1e-50;
    r->current = v * g;
    r->power = v * r->current;
    state.powerDissipated += r->power;
  }
  return kOk;
}

void ResistorDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& r = static_cast<const Resistor&>(device);
  sink.Join(r.plusNode, r.minusNode);
}
