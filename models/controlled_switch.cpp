/*
 * Models each switch as a resistance recomputed from its control value at every load and stamped
 * as a conductance between the two switched nodes. Set-up reserves the matrix elements that the
 * loads later fill. The S and W loads share one body and differ only in reading a node voltage
 * difference or a branch current from the solution. State word and resistance persist between
 * loads, so that a load can tell whether the iteration has settled.
 */
#include "models/controlled_switch.h"

#include <cmath>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"

double SwitchResistance(const ControlledSwitch& sw, double x, int& state) {
  bool is_on;
  bool is_off;
  // With on below off the switch closes as the control falls, so both comparisons flip. With equal
  // thresholds a numeric x always meets one of them, which keeps a zero xd out of the divisions
  // below.
  if (sw.on < sw.off) {
    is_on = x <= sw.on;
    is_off = x >= sw.off;
  } else {
    is_on = x >= sw.on;
    is_off = x <= sw.off;
  }
  if (is_on) {
    state = kSwitchOn;
    return sw.ron;
  }
  if (is_off) {
    state = kSwitchOff;
    return sw.roff;
  }
  state = kSwitchBetween;
  // The exponent runs from log(roff) at off to log(ron) at on with zero slope at both ends, so the
  // resistance meets its fixed values without a kink. With ron 1, roff 1e6, on 1 and off 0, x =
  // 0.5 gives d = 0 and exp(lm) = 1000. Both resistances must be positive.
  const double lm = 0.5 * std::log(sw.ron * sw.roff);
  const double lr = std::log(sw.ron / sw.roff);
  const double xm = (sw.on + sw.off) / 2.0;
  const double xd = sw.on - sw.off;
  const double d = x - xm;
  return SafeExp(lm + 3.0 * lr * d / (2.0 * xd) - 2.0 * lr * d * d * d / (xd * xd * xd));
}

namespace {

// Both kinds reserve the conductance pattern between their two switched nodes.
int ReserveSwitchElements(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<ControlledSwitch*>(node);
    state.BeginDevice(sw);
    if (const int error = ReserveVsourceElements(state, sw->plusNode, sw->minusNode);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

}  // namespace

int SetupSSwitches(EngineState& state, DeviceList& list) { return ReserveSwitchElements(state, list); }

int SetupWSwitches(EngineState& state, DeviceList& list) { return ReserveSwitchElements(state, list); }

namespace {

template <bool kCurrentControlled>
int LoadSwitchesOf(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<ControlledSwitch*>(node);
    state.BeginDevice(sw);
    const double control =
        kCurrentControlled
            ? x[static_cast<size_t>(sw->controlBranch)]
            : x[static_cast<size_t>(sw->controlPlus)] - x[static_cast<size_t>(sw->controlMinus)];
    int word = 0;
    const double resistance = SwitchResistance(*sw, control, word);
    // A fresh record holds state 0, which is no state word, so its first load always counts as not
    // converged.
    if (word != sw->state) {
      ++state.NonConvergenceCount;
      RecordNonConvergence(state, sw, kNonConvergenceSwitch, 0.0);
      sw->state = word;
    } else if (word == kSwitchBetween) {
      // Between its thresholds the resistance follows the control: a resistance that moved
      // since the last load was solved with a stale value (a DC sweep point would otherwise be
      // taken after one solve with the previous point's resistance).
      double last = sw->resistance;
      if (CheckValueChange(state, resistance, last) != 0) {
        RecordNonConvergence(state, sw, kNonConvergenceSwitch, sw->resistance);
      }
    }
    const double g = 1.0 / resistance;
    StampConductance(state, sw->plusNode, sw->minusNode, g);
    // Stored only now because the check above needs the previous load's value.
    sw->resistance = resistance;
    if (list.flagB != 0) {
      const double v = x[static_cast<size_t>(sw->plusNode)] - x[static_cast<size_t>(sw->minusNode)];
      sw->current = g * v;
      sw->power = v * sw->current;
    }
  }
  return kOk;
}

}  // namespace

int LoadSSwitches(EngineState& state, DeviceList& list) {
  return LoadSwitchesOf<false>(state, list);
}

int LoadWSwitches(EngineState& state, DeviceList& list) {
  return LoadSwitchesOf<true>(state, list);
}

void ControlledSwitchDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const ControlledSwitch&>(device);
  sink.Join(s.plusNode, s.minusNode);
}
