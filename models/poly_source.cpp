/*
 * Evaluates each source's polynomial and its partial derivatives at the present inputs and stamps
 * the result into the matrix as a linear source. Setup reserves the elements and must come first,
 * once the branch rows are known, because the load writes to those same positions. Each load picks
 * the input values by load mode, evaluates the output, tests it against the previous output and
 * then stamps one slope per input. The exponents of the terms are not stored: they are stepped
 * along with the coefficients, so the two must advance together. The slopes left in the inputs
 * serve the small-signal code.
 */
#include "models/poly_source.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/error_codes.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"

namespace {

constexpr int kReasonValue = 23;   // the output moved more than the tolerance
constexpr int kReasonForced = 24;  // an input was forced (start of a point, prediction)

constexpr double kSmallest = 1e-30;
constexpr double kLargest = 1e30;

// Zero stays exactly zero, but any other tiny value is raised to 1e-30 with its sign kept, and an
// infinity becomes 1e30. A NaN fails both comparisons and passes through.
double Clamp(double value) {
  if (value == 0.0) return 0.0;
  const double magnitude = std::fabs(value);
  if (magnitude < kSmallest) return std::copysign(kSmallest, value);
  if (magnitude > kLargest) return std::copysign(kLargest, value);
  return value;
}

// Row 0 has no unknown and reads as 0, as does a row beyond the vector. This lets F and H inputs,
// whose minus row is 0, share the difference below.
double AtPolySource(const std::vector<double>& x, int row) {
  return row > 0 && static_cast<size_t>(row) < x.size() ? x[static_cast<size_t>(row)] : 0.0;
}

double InputDifference(const std::vector<double>& x, const PolyInput& input) {
  return AtPolySource(x, input.ctrlPlus) - AtPolySource(x, input.ctrlMinus);
}

// The value of input i for this load, by the load mode; `forced` is set when the value is not
// the solution's own, so that the iteration goes on.
double ControlValue(const EngineState& state, const PolyInput& input, bool& forced) {
  const double v = InputDifference(state.solution, input);
  switch (state.EngineInitMode) {
    case kLoadJunctionInit:
      forced = true;
      return input.initialValue;
    case kLoadSmallSignal:
      forced = true;
      return v;
    case kLoadTransientInit:
      forced = true;
      return InputDifference(state.newerTimePoint, input);
    // Extrapolates from the last two time points, then limits the step away from the present
    // solution. With u1 = 2, u2 = 1 and r = 0.5 the prediction is 2.5; if v is 1, the change of
    // 1.5 is cut to 0.1 and the input becomes 1.1. Predictions of magnitude 1 or less are taken
    // whole.
    case kLoadPredictor: {
      const double u1 = InputDifference(state.newerTimePoint, input);
      const double u2 = InputDifference(state.olderTimePoint, input);
      const double r = state.predictorFactor;
      double w = u1 * (1.0 + r) - r * u2;
      const double change = w - v;
      if (std::fabs(w) > 1.0 && std::fabs(change) > 0.1) {
        const double limit = std::min(std::fabs(change), std::max(0.1 * std::fabs(v), 0.1));
        w = v + std::copysign(limit, change);
        forced = true;
      }
      return w;
    }
    default:
      return v;
  }
}

// The current test of G and F outputs: values below VNTOL have settled.
bool CurrentSettled(const EngineState& state, double now, double before) {
  if (std::fabs(now) < state.vntol && std::fabs(before) < state.vntol) return true;
  const double tolerance = state.reltol * std::max(std::fabs(now), std::fabs(before)) + state.abstol;
  return std::fabs(now - before) <= tolerance;
}

int Reserve(EngineState& state, int row, int column) { return ReserveMatrixElement(state, row, column); }

}  // namespace

void PolySource::SetFirstBranchRow(int row) { outBranch = row; }

// Entry 0 is unused, so the span needs n + 1 entries; otherwise nothing changes. For n = 2 the
// vectors run (0,0), (1,0), (0,1), (2,0), (1,1), (0,2), (3,0).
void NextPolyExponents(std::span<int> e, int n) {
  if (n <= 0 || static_cast<size_t>(n) >= e.size()) return;
  if (n == 1) {
    ++e[1];
    return;
  }
  int last = 0;
  for (int i = n; i >= 1; --i) {
    if (e[static_cast<size_t>(i)] != 0) {
      last = i;
      break;
    }
  }
  if (last == 0) {
    e[1] = 1;
    return;
  }
  // Moving one unit to the next position keeps the total degree and gives the next term in falling
  // order.
  if (last < n) {
    --e[static_cast<size_t>(last)];
    ++e[static_cast<size_t>(last + 1)];
    return;
  }
  // The last position is the last non-zero one: carry to the next non-zero position before it.
  int s = 0;
  for (int i = n - 1; i >= 1; --i) {
    if (e[static_cast<size_t>(i)] != 0) {
      s = i;
      break;
    }
  }
  // All of the degree sits in the last input, so this degree is used up and the next starts with
  // the first input: (0,0,2) becomes (3,0,0).
  if (s == 0) {
    e[1] = e[static_cast<size_t>(n)] + 1;
    e[static_cast<size_t>(n)] = 0;
    return;
  }
  // One unit leaves position s and joins everything behind it at s + 1, so the degree is kept:
  // (1,0,1) becomes (0,2,0). The sum has to be taken before the entries are overwritten.
  int after = 0;
  for (int i = s + 1; i <= n; ++i) after += e[static_cast<size_t>(i)];
  --e[static_cast<size_t>(s)];
  e[static_cast<size_t>(s + 1)] = after + 1;
  for (int i = s + 2; i <= n; ++i) e[static_cast<size_t>(i)] = 0;
}

double PolyPower(double x, int e) {
  switch (e) {
    case 0: return 1.0;
    case 1: return x;
    case 2: return x * x;
    case 3: return x * x * x;
    case 4: return (x * x) * (x * x);
    default: return x == 0.0 ? 0.0 : std::pow(x, e);
  }
}

double PolyValue(const PolySource& source, int k) {
  const int n = source.inputCount;
  // Slot 0 of the inputs is unused, so n inputs need n + 1 entries; a source without them
  // evaluates to 0.
  if (n <= 0 || static_cast<int>(source.inputs.size()) <= n) return 0.0;
  // The exponents of the present term, generated on the fly (one vector for every evaluation).
  static thread_local std::vector<int> e;
  e.assign(static_cast<size_t>(n) + 1, 0);
  // The constant p0 is in coefs[1] and counts only towards the output, since its derivative is 0.
  // The loop therefore starts at 2, where the first step of the exponents yields x1.
  double result = k == 0 && source.coefCount >= 1 && source.coefs.size() > 1 ? source.coefs[1] : 0.0;
  const int last = std::min(source.coefCount, static_cast<int>(source.coefs.size()) - 1);
  for (int j = 2; j <= last; ++j) {
    // The step comes before the zero test: skipping it for a zero coefficient would pair every
    // later coefficient with the wrong term.
    NextPolyExponents(e, n);
    const double p = source.coefs[static_cast<size_t>(j)];
    if (p == 0.0) continue;
    if (k == 0) {
      double term = p;
      for (int i = 1; i <= n; ++i) term *= PolyPower(source.inputs[static_cast<size_t>(i)].controlValue, e[static_cast<size_t>(i)]);
      result += term;
      continue;
    }
    const int ek = e[static_cast<size_t>(k)];
    if (ek == 0) continue;
    // Power rule for input k, the other factors unchanged. For 3 x1^2 x2 at x1 = 2, x2 = 5 and k =
    // 1 this gives 3 * 2 * 2 * 5 = 60.
    double term = p * ek * PolyPower(source.inputs[static_cast<size_t>(k)].controlValue, ek - 1);
    for (int i = 1; i <= n; ++i) {
      if (i != k) term *= PolyPower(source.inputs[static_cast<size_t>(i)].controlValue, e[static_cast<size_t>(i)]);
    }
    result += term;
  }
  return Clamp(result);
}

int SetupPolySources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<PolySource*>(node);
    state.BeginDevice(s);
    const int br = s->outBranch;
    int error = kOk;
    // The output branch needs its row for the voltage equation and its column for the branch
    // current in both output nodes.
    if (s->VoltageOutput()) {
      for (const auto& [row, column] : {std::pair{br, s->outPlus}, std::pair{br, s->outMinus},
                                        std::pair{s->outPlus, br}, std::pair{s->outMinus, br}}) {
        if (error == kOk) error = Reserve(state, row, column);
      }
    }
    for (int i = 1; i <= s->inputCount && error == kOk; ++i) {
      const PolyInput& in = s->inputs[static_cast<size_t>(i)];
      switch (s->polyKind) {
        case kPolyKindG:
          for (const auto& [row, column] : {std::pair{s->outPlus, in.ctrlPlus}, std::pair{s->outPlus, in.ctrlMinus},
                                            std::pair{s->outMinus, in.ctrlPlus}, std::pair{s->outMinus, in.ctrlMinus}}) {
            if (error == kOk) error = Reserve(state, row, column);
          }
          break;
        case kPolyKindF:
          error = Reserve(state, s->outPlus, in.ctrlPlus);
          if (error == kOk) error = Reserve(state, s->outMinus, in.ctrlPlus);
          break;
        case kPolyKindE:
          error = Reserve(state, br, in.ctrlPlus);
          if (error == kOk) error = Reserve(state, br, in.ctrlMinus);
          break;
        // Kind H: the controlling current is itself an unknown, so one element in the output's
        // branch row is enough.
        default:
          error = Reserve(state, br, in.ctrlPlus);
          break;
      }
    }
    if (error != kOk) return error;
  }
  return kOk;
}

int LoadPolySources(EngineState& state, DeviceList& list) {
  std::vector<double>& rhs = state.rightHandSide;
  const auto add_rhs = [&rhs](int row, double value) {
    if (row > 0 && static_cast<size_t>(row) < rhs.size()) rhs[static_cast<size_t>(row)] += value;
  };
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<PolySource*>(node);
    state.BeginDevice(s);
    bool forced = false;
    // Every input is set before any evaluation, because the output and each slope can depend on
    // all of them.
    for (int i = 1; i <= s->inputCount; ++i) {
      PolyInput& in = s->inputs[static_cast<size_t>(i)];
      in.controlValue = ControlValue(state, in, forced);
    }
    const double f = PolyValue(*s, 0);

    // A predictor load counts as not converged even when no input was limited, so a further
    // iteration must confirm the point.
    if (forced || state.EngineInitMode == kLoadPredictor) {
      ++state.NonConvergenceCount;
      RecordNonConvergence(state, s, kReasonForced, f);
    } else if (s->VoltageOutput()) {
      if (CountVoltageNonConvergence(state, f, s->value) != 0) RecordNonConvergence(state, s, kReasonValue, s->value);
    } else if (!CurrentSettled(state, f, s->value)) {
      ++state.NonConvergenceCount;
      RecordNonConvergence(state, s, kReasonValue, s->value);
    }
    // Overwritten only after the tests above, which compare with the output of the previous load.
    s->value = f;

    const int br = s->outBranch;
    if (s->VoltageOutput()) {
      state.TakeElement(br, s->outPlus) += 1.0;
      state.TakeElement(br, s->outMinus) -= 1.0;
      state.TakeElement(s->outPlus, br) += 1.0;
      state.TakeElement(s->outMinus, br) -= 1.0;
    }
    // Becomes the constant of the linearised source, f minus the sum of slope times input. For F =
    // x^2 at x = 3, f is 9 and the slope 6, leaving 9 - 18 = -9, so the stamp stands for 6x - 9.
    double rhs_term = f;
    for (int i = 1; i <= s->inputCount; ++i) {
      PolyInput& in = s->inputs[static_cast<size_t>(i)];
      const double slope = PolyValue(*s, i);
      in.slope = slope;
      rhs_term -= slope * in.controlValue;
      switch (s->polyKind) {
        case kPolyKindG:
          // A positive output current leaves the plus node through the source and enters the minus
          // node, hence the opposite signs of the two rows. The right-hand side below follows the
          // same direction.
          state.TakeElement(s->outPlus, in.ctrlPlus) += slope;
          state.TakeElement(s->outPlus, in.ctrlMinus) -= slope;
          state.TakeElement(s->outMinus, in.ctrlPlus) -= slope;
          state.TakeElement(s->outMinus, in.ctrlMinus) += slope;
          break;
        case kPolyKindF:
          state.TakeElement(s->outPlus, in.ctrlPlus) += slope;
          state.TakeElement(s->outMinus, in.ctrlPlus) -= slope;
          break;
        case kPolyKindE:
          // The gains move to the left side of the branch equation V(plus) - V(minus) - sum of
          // slope times input = constant, so their signs are reversed.
          state.TakeElement(br, in.ctrlPlus) -= slope;
          state.TakeElement(br, in.ctrlMinus) += slope;
          break;
        default:
          state.TakeElement(br, in.ctrlPlus) -= slope;
          break;
      }
    }
    if (s->VoltageOutput()) {
      add_rhs(br, rhs_term);
      s->outputCurrent = AtPolySource(state.solution, br);
    } else {
      add_rhs(s->outPlus, -rhs_term);
      add_rhs(s->outMinus, rhs_term);
      s->outputCurrent = f;
    }
    // Positive when the source delivers power: 5 V across the output with a current of -2 A gives
    // 10 W.
    s->generatedPower = -(AtPolySource(state.solution, s->outPlus) - AtPolySource(state.solution, s->outMinus)) * s->outputCurrent;
    state.powerGenerated += s->generatedPower;
  }
  return kOk;
}

void PolySourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const PolySource&>(device);
  // G and F outputs are current sources and fix no voltage between their nodes, so they join
  // nothing.
  if (s.VoltageOutput()) sink.Join(s.outPlus, s.outMinus);
}
