/*
 * Stamps each source into the small-signal system as fixed real gains and, after the solve, works
 * out its complex output current. The gains are the slopes the last ordinary load left in the
 * inputs, so that load must have been made at the operating point; the polynomial is not evaluated
 * again here.
 */
#include <array>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "models/poly_source.h"

int LoadPolySourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* s = static_cast<const PolySource*>(node);
    const int br = s->outBranch;
    // A voltage output needs its branch equation as well as the gains; a failure here skips the
    // inputs and ends the whole load.
    int error = s->VoltageOutput() ? AddAcBranch(state, br, s->outPlus, s->outMinus) : kOk;
    for (int i = 1; i <= s->inputCount && error == kOk; ++i) {
      const PolyInput& in = s->inputs[static_cast<size_t>(i)];
      const double g = in.slope;
      switch (s->polyKind) {
        case kPolyKindG:
          error = AddAcTransconductance(state, s->outPlus, s->outMinus, in.ctrlPlus, in.ctrlMinus, g, 0.0);
          break;
        case kPolyKindF:
          error = AddAcMatrixReal(state, s->outPlus, in.ctrlPlus, g);
          if (error == kOk) error = AddAcMatrixReal(state, s->outMinus, in.ctrlPlus, -g);
          break;
        case kPolyKindE:
          // Same signs as in the ordinary load: the gains stand on the left of the branch
          // equation.
          error = AddAcMatrixReal(state, br, in.ctrlPlus, -g);
          if (error == kOk) error = AddAcMatrixReal(state, br, in.ctrlMinus, g);
          break;
        default:
          error = AddAcMatrixReal(state, br, in.ctrlPlus, -g);
          break;
      }
    }
    if (error != kOk) return error;
  }
  return kOk;
}

int ComputePolySourceAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<PolySource*>(node);
    // The branch current is an unknown of the solved system, so it is read directly.
    if (s->VoltageOutput()) {
      const AcValue current = AcSolutionValue(state, s->outBranch);
      s->acCurrent = {current.real, current.imaginary};
      continue;
    }
    std::array<double, 2> sum{};
    for (int i = 1; i <= s->inputCount; ++i) {
      const PolyInput& in = s->inputs[static_cast<size_t>(i)];
      // For F the plus row is the controlling branch and the minus row is 0.
      const AcValue x = AcSolutionDifference(state, in.ctrlPlus, in.ctrlMinus);
      sum[0] += in.slope * x.real;
      sum[1] += in.slope * x.imaginary;
    }
    s->acCurrent = sum;
  }
  return kOk;
}
