#include "models/resistor.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "core/error_codes.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "expr/expr_evaluator.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"

namespace {

// The resistance of a working value: times the temperature factor, and with a model times its
// multiplier, kept at least RMIN.
double ResistanceOfValue(const EngineState& state, const ResistorDevice& r, double value) {
  const double resistance = r.temperatureFactor * value;
  return r.hasModel ? ClampToRmin(state, resistance * r.modelMultiplier) : resistance;
}

// The resistance a load stamps. The working value (a value expression evaluated anew unless a
// step entry sets the value) is kept at least RMIN and written back.
int WorkingResistance(EngineState& state, ResistorDevice& r, double& resistance) {
  if (r.valueExpression != nullptr && !r.valueIsStepTarget) {
    Complex result;
    if (const int error = EvaluateExpression(*r.valueExpression, &result); error != kOk) return error;
    r.nominalValue = r.value = ClampToRmin(state, result.re);
  } else {
    r.value = ClampToRmin(state, r.value);
  }
  resistance = ResistanceOfValue(state, r, r.value);
  r.resistance = resistance;
  return kOk;
}

// Takes every resistor's load fields from its record, in list order; a constant value's
// conductance is worked out here, once for all the loads until the next gathering.
ResistorLoadFields& GatherResistorLoads(EngineState& state, DeviceList& list) {
  if (list.loadFields == nullptr) list.loadFields = std::make_unique<ResistorLoadFields>();
  auto& fields = static_cast<ResistorLoadFields&>(*list.loadFields);
  fields.devices.clear();
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& r = static_cast<ResistorDevice&>(*node);
    ResistorLoad load{&r, r.plusNode, r.minusNode, 0.0, r.valueExpression != nullptr || r.valueSetByInterface};
    if (!load.fromRecord) {
      double resistance = 0.0;
      (void)WorkingResistance(state, r, resistance);  // no expression, no error
      load.conductance = 1.0 / resistance;
    }
    fields.devices.push_back(load);
  }
  return fields;
}

#ifndef NDEBUG
// Whether a gathered conductance is still the one the record gives: a change of values that no
// gathering load followed would leave a stale one.
bool GatheredConductanceHolds(const EngineState& state, const ResistorLoad& load) {
  const ResistorDevice& r = *load.device;
  const double g = 1.0 / ResistanceOfValue(state, r, ClampToRmin(state, r.value));
  return std::bit_cast<uint64_t>(g) == std::bit_cast<uint64_t>(load.conductance);
}
#endif

}  // namespace

int SetupResistors(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* r = static_cast<ResistorDevice*>(node);
    state.BeginDevice(r);
    if (const int error = ReserveVsourceElements(state, r->plusNode, r->minusNode); error != kOk) {
      return error;
    }
  }
  // Room for the load fields, which the first load gathers.
  auto fields = std::make_unique<ResistorLoadFields>();
  fields->devices.reserve(static_cast<size_t>(list.items.count));
  list.loadFields = std::move(fields);
  return kOk;
}

void UpdateResistorTemperature(ResistorDevice& r, double t, double tnom, double tdev) {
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
  auto* fields = static_cast<ResistorLoadFields*>(list.loadFields.get());
  if (fields == nullptr || fields->devices.size() != static_cast<size_t>(list.items.count) ||
      state.LoadMayFollowValueChange()) {
    fields = &GatherResistorLoads(state, list);
  }
  for (const ResistorLoad& load : fields->devices) {
    ResistorDevice& r = *load.device;
    state.BeginDevice(&r);
    double g = load.conductance;
    if (load.fromRecord) {
      double resistance = 0.0;
      if (const int error = WorkingResistance(state, r, resistance); error != kOk) return error;
      g = 1.0 / resistance;
      StampConductance(state, load.plusNode, load.minusNode, g);
      if (r.valueExpression != nullptr) {
        const double last = r.lastValue;
        if (CheckValueChange(state, resistance, r.lastValue) != 0) {
          RecordNonConvergence(state, &r, kNonConvergenceResistor, last);
        }
      }
    } else {
      assert(GatheredConductanceHolds(state, load));
      StampConductance(state, load.plusNode, load.minusNode, g);
    }
    double v = std::fabs(state.solution[static_cast<size_t>(load.plusNode)] -
                         state.solution[static_cast<size_t>(load.minusNode)]);
    if (v < 1e-50) v = 1e-50;
    r.current = v * g;
    r.power = v * r.current;
    state.powerDissipated += r.power;
  }
  return kOk;
}

void ResistorDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& r = static_cast<const ResistorDevice&>(device);
  sink.Join(r.plusNode, r.minusNode);
}
