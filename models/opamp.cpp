#include "models/opamp.h"

#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "models/capacitor.h"

namespace {

constexpr double kCutOffConductance = 1e-50;

int Level(const Opamp& op) { return static_cast<int>(std::lround(op.level)); }

// The stage from (a, b) into output c (ground is the second output): the output current is
// G (v(a) - v(b)) into c.
int ReserveStage(EngineState& state, int a, int b, int c) {
  return ReserveTransconductanceElements(state, a, b, c, 0);
}

void StampStage(EngineState& state, int a, int b, int c, double g) {
  StampTransconductance(state, a, b, c, 0, -g);
}

}  // namespace

int SetupOpamps(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* op = static_cast<Opamp*>(node);
    state.BeginDevice(op);
    int error = kOk;
    switch (Level(*op)) {
      case 1:
        error = ReserveStage(state, op->inputPlus, op->inputMinus, op->output);
        break;
      case 2:
        error = ReserveStage(state, op->inputPlus, op->inputMinus, op->internal1);
        if (error == kOk) error = ReserveStage(state, op->internal1, 0, op->internal2);
        if (error == kOk) error = ReserveStage(state, op->internal2, 0, op->output);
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
    auto* op = static_cast<Opamp*>(node);
    state.BeginDevice(op);
    const double g = op->stageConductance;
    const int level = Level(*op);
    if (level != 3) op->stateWord = 6;
    if (level == 1) {
      StampStage(state, op->inputPlus, op->inputMinus, op->output, g);
    } else if (level == 2) {
      double first = g;
      if (state.operatingPointWanted == 0 && op->compensation != nullptr) {
        const double current = g * (x[static_cast<size_t>(op->inputPlus)] -
                                    x[static_cast<size_t>(op->inputMinus)]);
        const double bound = op->compensation->value / std::pow(op->openLoopGain, 2.0 / 3.0);
        double limited = 0.0;
        if (current > bound * op->slewRatePlus) {
          limited = bound * op->slewRatePlus;
        } else if (current < -bound * op->slewRateMinus) {
          limited = -bound * op->slewRateMinus;
        }
        if (limited != 0.0) {
          first = kCutOffConductance;
          state.rightHandSide[static_cast<size_t>(op->internal1)] += limited;
        }
      }
      StampStage(state, op->inputPlus, op->inputMinus, op->internal1, first);
      StampStage(state, op->internal1, 0, op->internal2, g);
      StampStage(state, op->internal2, 0, op->output, g);
    } else if (level == 3 && list.flagB != 0) {
      const double* a = op->linkedOutputs[0];
      const double* b = op->linkedOutputs[1];
      const bool on = (a != nullptr && *a > 1e-6) || (b != nullptr && *b > 1e-6);
      op->stateWord = on ? 1 : 6;
    }
  }
  return kOk;
}
