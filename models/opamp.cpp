/*
 * Turns an opamp's model into values for its parts and puts its transconductance stages into the
 * circuit matrix. SetupOpampForRun computes stageGm and fills the resistors, capacitors and
 * sources for a run. SetupOpamps reserves the matrix entries of each stage, and LoadOpamps stamps
 * the same stages between the same nodes, so a change to the topology of one must be made in the
 * other. A level-3 opamp gets only element values and a state word here.
 */
#include "models/opamp.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <utility>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/independent_source.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/opamp_model_check.h"
#include "models/poly_source.h"
#include "models/resistor.h"

namespace {

// Replaces G of a slew-limited first stage: the stamp still goes to its reserved entries but adds
// practically no dependence on the inputs.
constexpr double kCutOffConductance = 1e-50;

int LevelOpamp(const OpampDevice& op) { return static_cast<int>(std::lround(op.level)); }

// The stage from (a, b) into output c (ground is the second output): the output current is
// G (v(a) - v(b)) into c.
int ReserveStage(EngineState& state, int a, int b, int c) {
  return ReserveTransconductanceElements(state, a, b, c, 0);
}

// The sign is turned because G is defined as driving current into c, while c is passed as the
// first output node.
void StampStage(EngineState& state, int a, int b, int c, double g) {
  StampTransconductance(state, a, b, c, 0, -g);
}

// An empty slot is skipped, so the set-up can write a fixed list of slots. The cast is unchecked:
// the slot must hold a resistor.
void SetResistor(DeviceRecord* element, double ohms) {
  if (element == nullptr) return;
  auto* r = static_cast<ResistorDevice*>(element);
  r->nominalValue = r->value = ohms;
}

void SetCapacitor(DeviceRecord* element, double farads) {
  if (element == nullptr) return;
  auto* c = static_cast<CapacitorDevice*>(element);
  c->nominalValue = c->value = farads;
}

void SetSource(DeviceRecord* element, double value) {
  if (element == nullptr) return;
  static_cast<TimeSource*>(element)->wave.dcValue = value;
}

// The coefficients of a POLY source's inputs (its constant term stays 0).
void SetPolyCoefficients(DeviceRecord* element, std::initializer_list<double> gains) {
  if (element == nullptr) return;
  auto& coefs = static_cast<PolySource*>(element)->coefs;
  // Input gains start at index 2; the entries before it stay untouched, and gains past the end of
  // the array are dropped.
  size_t j = 2;
  for (const double gain : gains) {
    if (j < coefs.size()) coefs[j] = gain;
    ++j;
  }
}

}  // namespace

int SetupOpampForRun(OpampDevice& op, double celsius, double tnom, double gmin,
                     std::array<double, 25>& macro) {
  using namespace opamp_slot;
  if (op.model == nullptr) return kOk;
  double* model = op.model;
  const double r = model[kRoutAc] + model[kRoutDc];
  const double a = model[kA];
  auto& e = op.elements;
  switch (static_cast<int>(std::trunc(model[kLevel]))) {
    case 1:
      op.stageGm = a / r;
      return kOk;
    case 2: {
      const double gbw = model[kGbw];
      // Places the second pole so that the phase left at GBW is PM. With A = 200000 and PM = 60
      // the angle is about 30 degrees, its tangent 0.577, and f2 about 1.73 GBW. A PM above
      // roughly 90 makes the tangent, and with it c2, negative.
      const double f2 = gbw / std::tan(std::numbers::pi - std::atan(a) - model[kPm] / 57.29577951308232);
      const double c2 = 1.0 / (2.0 * std::numbers::pi * f2 * r);
      // The first pole lies at GBW / A: with A = 200000, GBW = 1e6 and R = 100 the capacitor is
      // about 3.18e-4 F, a pole at 5 Hz.
      SetCapacitor(e[kOpampC1], a / (2.0 * std::numbers::pi * gbw * r));
      SetCapacitor(e[kOpampCe], c2);
      for (const int slot : {kOpampRc1, kOpampRc2, kOpampRe1}) SetResistor(e[slot], r);
      // Each stage has the gain stageGm * R = A^(1/3), so the three in a row give A.
      op.stageGm = std::pow(a, 0.3333333333333) / r;
      // The elements already hold the new values when this error comes back.
      return c2 > 0.0 ? kOk : SetLastErrorFromId(kOpampNegativeC2Message, op.partName);
    }
    case 3:
      break;
    default:
      return kOk;
  }
  if (IsNotGivenValue(model[kTMeasured])) model[kTMeasured] = tnom;
  // A negative value tells the model check that Q1 has no saturation current to offer, and it then
  // uses its own default.
  double q1_is = -1.0;
  if (const auto* q1 = static_cast<const BjtDevice*>(e[kOpampQ1]); q1 != nullptr && q1->model != nullptr) {
    q1_is = q1->model[bjt_slot::kIs];
  }
  const int check = CheckOpampModel(std::span<const double>(model, kOpampParams.size()), macro,
                                    celsius, q1_is, gmin, op.partName);
  if (check != kOk) return check;
  SetSource(e[kOpampTailSource], macro[2]);
  SetSource(e[kOpampVc], macro[3]);
  SetSource(e[kOpampVe], macro[4]);
  SetSource(e[kOpampVlp], macro[5]);
  SetSource(e[kOpampVln], macro[6]);
  SetPolyCoefficients(e[kOpampF1], {macro[7], macro[8], macro[9], macro[9], macro[8]});
  SetPolyCoefficients(e[kOpampGcm], {macro[10]});
  SetPolyCoefficients(e[kOpampGa], {macro[11]});
  SetCapacitor(e[kOpampC1], macro[12]);
  SetCapacitor(e[kOpampC2], macro[13]);
  SetCapacitor(e[kOpampCe], macro[14]);
  // Pairs of element slot and index into macro. RO2 takes entry 0 and ROUTAC entry 22, which
  // together add up to ROUTDC.
  constexpr std::array<std::pair<int, int>, 9> kResistors = {{{kOpampRc1, 15}, {kOpampRc2, 16},
      {kOpampRe1, 17}, {kOpampRe2, 18}, {kOpampRe, 19}, {kOpampRp, 20}, {kOpampR2, 21},
      {kOpampRo2, 0}, {kOpampRoutAc, 22}}};
  for (const auto& [slot, value] : kResistors) SetResistor(e[slot], macro[static_cast<size_t>(value)]);
  return kOk;
}

int SetupOpamps(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* op = static_cast<OpampDevice*>(node);
    state.BeginDevice(op);
    int error = kOk;
    switch (LevelOpamp(*op)) {
      case 1:
        error = ReserveStage(state, op->plusInput, op->minusInput, op->outputNode);
        break;
      case 2:
        error = ReserveStage(state, op->plusInput, op->minusInput, op->stageNode1);
        if (error == kOk) error = ReserveStage(state, op->stageNode1, 0, op->stageNode2);
        if (error == kOk) error = ReserveStage(state, op->stageNode2, 0, op->outputNode);
        break;
      default:
        break;
    }
    if (error != kOk) return error;
  }
  return kOk;
}

int LoadOpamps(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* op = static_cast<OpampDevice*>(node);
    state.BeginDevice(op);
    const double g = op->stageGm;
    const int level = LevelOpamp(*op);
    if (level != 3) op->stateWord = 6;
    if (level == 1) {
      StampStage(state, op->plusInput, op->minusInput, op->outputNode, g);
    } else if (level == 2) {
      double first = g;
      // The operating point uses the plain linear stage; slewing matters only while the capacitor
      // is being charged.
      if (state.OperatingPointFlag == 0 && op->compensation != nullptr) {
        const double current = g * (x[static_cast<size_t>(op->plusInput)] -
                                    x[static_cast<size_t>(op->minusInput)]);
        // The two later stages multiply the first node's voltage by A^(2/3), so an output slope SR
        // needs only C * SR / A^(2/3) of first-stage current. With C = 3.18e-4, A = 200000 and SRP
        // = 1e6 the limit is about 0.093 A.
        const double bound = op->compensation->value / std::pow(op->openLoopGain, 2.0 / 3.0);
        double limited = 0.0;
        if (current > bound * op->slewRatePlus) {
          limited = bound * op->slewRatePlus;
        } else if (current < -bound * op->slewRateMinus) {
          limited = -bound * op->slewRateMinus;
        }
        // Beyond the limit the stage becomes a constant current on the right-hand side, with the
        // sign of the input difference. A slew rate of 0 gives limited = 0 and leaves the stage
        // linear.
        if (limited != 0.0) {
          first = kCutOffConductance;
          state.rightHandSide[static_cast<size_t>(op->stageNode1)] += limited;
        }
      }
      StampStage(state, op->plusInput, op->minusInput, op->stageNode1, first);
      StampStage(state, op->stageNode1, 0, op->stageNode2, g);
      StampStage(state, op->stageNode2, 0, op->outputNode, g);
    } else if (level == 3 && list.flagB != 0) {
      const double* a = op->linkedOutputs[0];
      const double* b = op->linkedOutputs[1];
      // Either linked output above the threshold is enough to mark the opamp as on; a null link
      // counts as off.
      const bool on = (a != nullptr && *a > 1e-6) || (b != nullptr && *b > 1e-6);
      op->stateWord = on ? 1 : 6;
    }
  }
  return kOk;
}
