#include "models/function_source.h"

#include <algorithm>
#include <cmath>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/noise_sources.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_math_fault.h"
#include "models/behavioural_checks.h"

namespace {

constexpr int kReasonFunctionSource = 31;

bool IsBranchRow(const EngineState& state, int index) { return index > state.nodeCount; }

// The expression's value at the present solution; the error code of a failed evaluation.
int EvaluateFunctionSource(FunctionSource& s, double& value) {
  Complex result{};
  const int error = EvaluateExpression(*s.expression, &result);
  value = result.re;
  return error;
}

// Shows an evaluation error against the source's part: the pass then ends quietly.
int ReportFunctionSourceError(const FunctionSource& s, int error) {
  if (error == kErrorReported) return error;
  ShowMessage("EN", error == kErrorOutOfMemory ? kErrorOutOfMemory : 15060, s.owner);
  return kErrorReported;
}

// The slope of the expression by one unknown, from steps of 1e-6 up to 1e-2 (absolute near 0,
// relative elsewhere) until the value moves by more than 1e-14 of itself.
int FunctionSourceSlope(FunctionSource& s, double& entry, double f, double& slope) {
  double x0 = entry;
  const bool absolute = x0 == 0.0 || std::fabs(x0) < 1e-12;
  if (std::fabs(x0) < 1.1e-20) x0 = x0 <= 0.0 ? -1e-20 : 1e-20;
  double h = 1e-7;
  slope = 1e-20;
  for (int tries = 0; tries < 5; ++tries) {
    h *= 10.0;
    const double d = absolute ? h : h * x0;
    entry = x0 + d;
    double moved = 0.0;
    if (const int error = EvaluateFunctionSource(s, moved); error != kOk) return error;
    const double df = moved - f;
    slope = df == 0.0 ? 1e-20 : df / d;
    if (std::fabs(df) / std::max({std::fabs(moved), std::fabs(f), 1e-50}) >= 1e-14) break;
  }
  const double magnitude = std::clamp(std::fabs(slope), 1e-20, 1e30);
  slope = std::copysign(magnitude, slope);
  return kOk;
}

}  // namespace

int SetupFunctionSources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FunctionSource*>(node);
    state.BeginDevice(s);
    const int br = s->branch;
    int error = kOk;
    if (s->VoltageOutput()) error = ReserveBranchElements(state, br, s->outPlus, s->outMinus);
    for (const FunctionSourceDependency& d : s->dependencies) {
      if (error != kOk) break;
      const int b = d.index;
      if (s->VoltageOutput()) {
        error = ReserveMatrixElement(state, br, b);
      } else if (IsBranchRow(state, b)) {
        error = ReserveMatrixElement(state, s->outPlus, b);
        if (error == kOk) error = ReserveMatrixElement(state, s->outMinus, b);
      } else {
        for (const auto& [row, column] : {std::pair{s->outPlus, b}, std::pair{s->outPlus, 0},
                                          std::pair{s->outMinus, b}, std::pair{s->outMinus, 0}}) {
          if (error == kOk) error = ReserveMatrixElement(state, row, column);
        }
      }
    }
    if (error != kOk) return error;
  }
  return kOk;
}

namespace {

// The source's value at the present solution and its slope by each unknown it reads (kept in the
// dependencies); the unknowns are put back.
int EvaluateWithSlopes(EngineState& state, FunctionSource& s, double& f) {
  if (const int error = EvaluateFunctionSource(s, f); error != kOk) return error;
  for (FunctionSourceDependency& d : s.dependencies) {
    double& entry = state.solution[static_cast<size_t>(d.index)];
    const double x0 = entry;
    const int error = FunctionSourceSlope(s, entry, f, d.slope);
    entry = x0;
    if (error != kOk) return error;
  }
  return kOk;
}

// A load pass's evaluations failed or raised a floating-point fault by the source `last`: its
// sources up to that one are evaluated again, each checked on its own, and the first that fails
// is shown, as a pass that checked after each evaluation would have. A fault no expression raises
// again (the stamps' own arithmetic) is dropped, as the next evaluation would have dropped it.
int BlameFunctionSource(EngineState& state, DeviceList& list, const DeviceRecord* last, int error) {
  ClearMathError(state.run.expr);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FunctionSource*>(node);
    state.BeginDevice(s);
    double f = 0.0;
    if (const int again = EvaluateWithSlopes(state, *s, f); again != kOk) return ReportFunctionSourceError(*s, again);
    if (node == last) break;
  }
  if (error == kOk) return kOk;
  return ReportFunctionSourceError(*static_cast<const FunctionSource*>(last), error);
}

}  // namespace

int LoadFunctionSources(EngineState& state, DeviceList& list) {
  std::vector<double>& x = state.solution;
  // The floating-point status is read once for the whole pass: reading it after each of many
  // small expressions cost as much as evaluating them.
  DeferredFaultCheck faults;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FunctionSource*>(node);
    state.BeginDevice(s);
    double f = 0.0;
    if (s->expression == nullptr) return kErrorMatrixBadRequest;
    if (const int error = EvaluateWithSlopes(state, *s, f); error != kOk) {
      faults.FaultRaised();
      return BlameFunctionSource(state, list, node, error);
    }
    if (s->transferInput) f += 1e-6;
    s->value = f;
    const int br = s->branch;
    if (s->VoltageOutput()) {
      state.TakeElement(br, s->outPlus) += 1.0;
      state.TakeElement(br, s->outMinus) -= 1.0;
      state.TakeElement(s->outPlus, br) += 1.0;
      state.TakeElement(s->outMinus, br) -= 1.0;
    }
    double c = f;
    double p = s->previousValue;
    for (const FunctionSourceDependency& d : s->dependencies) {
      const int b = d.index;
      const double entry = x[static_cast<size_t>(b)];
      const double slope = d.slope;
      p += slope * (entry - state.previousIteration[static_cast<size_t>(b)]);
      if (!CheckSourceValue(state, s->sourceKind, f, p)) RecordNonConvergence(state, s, kReasonFunctionSource, f);
      c -= slope * entry;
      if (s->VoltageOutput()) {
        state.TakeElement(br, b) -= slope;
      } else if (IsBranchRow(state, b)) {
        state.TakeElement(s->outPlus, b) += slope;
        state.TakeElement(s->outMinus, b) -= slope;
      } else {
        state.TakeElement(s->outPlus, b) += slope;
        state.TakeElement(s->outPlus, 0) -= slope;
        state.TakeElement(s->outMinus, b) -= slope;
        state.TakeElement(s->outMinus, 0) += slope;
      }
    }
    s->previousValue = f;
    if (s->VoltageOutput()) {
      state.rightHandSide[static_cast<size_t>(br)] = c;
      s->outputCurrent = x[static_cast<size_t>(br)];
    } else {
      state.rightHandSide[static_cast<size_t>(s->outPlus)] -= c;
      state.rightHandSide[static_cast<size_t>(s->outMinus)] += c;
      s->outputCurrent = f;
    }
    s->generatedPower =
        -s->outputCurrent * (x[static_cast<size_t>(s->outPlus)] - x[static_cast<size_t>(s->outMinus)]);
    state.powerGenerated += s->generatedPower;
  }
  if (faults.FaultRaised()) return BlameFunctionSource(state, list, nullptr, kOk);
  return kOk;
}

namespace {

// Evaluates a function source's AC-run expression on the operating point's real solution (the
// AC run otherwise points node operands at its complex solution).
int EvaluateOnOperatingPoint(ExprEngineValues& values, CRPNHeader& expression, Complex& value) {
  const bool real_in_use = values.realSolutionInUse;
  values.realSolutionInUse = true;
  value = Complex{};
  const int error = EvaluateExpression(expression, &value);
  values.realSolutionInUse = real_in_use;
  return error;
}

// The FREQ expression's stamps at the present frequency: for each unknown it reads, the complex
// slope (value at the operating point raised by a relative step of 1e-6, or 1e-6 at 0, less the
// value there, over the step) as a controlled source; what the slopes leave of the value at the
// operating point is the excitation.
int LoadFunctionSourceFrequencyForm(EngineState& state, FunctionSource& s) {
  std::vector<double>& x = state.solution;
  Complex f0{};
  if (const int error = EvaluateOnOperatingPoint(state.run.expr.values, *s.acExpression, f0); error != kOk) {
    return ReportFunctionSourceError(s, error);
  }
  double constant_re = f0.re;
  double constant_im = f0.im;
  int result = kOk;
  if (s.VoltageOutput()) result = AddAcBranch(state, s.branch, s.outPlus, s.outMinus);
  for (FunctionSourceDependency& d : s.acDependencies) {
    if (result != kOk) return result;
    double& entry = x[static_cast<size_t>(d.index)];
    const double x0 = entry;
    double input = x0;
    if (input != 0.0 && std::fabs(input) < 1e-50) input = std::copysign(1e-50, input);
    const double step = input == 0.0 ? 1e-6 : input * 1e-6;
    entry = input + step;
    Complex f1{};
    const int error = EvaluateOnOperatingPoint(state.run.expr.values, *s.acExpression, f1);
    entry = x0;
    if (error != kOk) return ReportFunctionSourceError(s, error);
    const double slope_re = (f1.re - f0.re) / step;
    const double slope_im = (f1.im - f0.im) / step;
    d.slope = slope_re;
    d.slopeImaginary = slope_im;
    constant_re -= slope_re * x0;
    constant_im -= slope_im * x0;
    if (s.VoltageOutput()) {
      result = AddAcMatrixReal(state, s.branch, d.index, -slope_re);
      if (result == kOk) result = AddAcMatrixImag(state, s.branch, d.index, -slope_im);
    } else {
      for (const auto& [row, sign] : {std::pair{s.outPlus, 1.0}, std::pair{s.outMinus, -1.0}}) {
        if (result == kOk) result = AddAcMatrixReal(state, row, d.index, sign * slope_re);
        if (result == kOk) result = AddAcMatrixImag(state, row, d.index, sign * slope_im);
      }
    }
  }
  if (result != kOk) return result;
  s.acConstant[0] = constant_re;
  s.acConstant[1] = constant_im;
  if (s.VoltageOutput()) {
    AddAcExcitation(state, s.branch, constant_re, constant_im);
  } else {
    AddAcExcitation(state, s.outPlus, -constant_re, -constant_im);
    AddAcExcitation(state, s.outMinus, constant_re, constant_im);
  }
  return kOk;
}

}  // namespace

int LoadFunctionSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FunctionSource*>(node);
    if (s->acExpression != nullptr) {
      if (const int error = LoadFunctionSourceFrequencyForm(state, *s); error != kOk) return error;
      continue;
    }
    int result = kOk;
    if (s->VoltageOutput()) result = AddAcBranch(state, s->branch, s->outPlus, s->outMinus);
    for (const FunctionSourceDependency& d : s->dependencies) {
      if (result != kOk) break;
      if (s->VoltageOutput()) {
        result = AddAcMatrixReal(state, s->branch, d.index, -d.slope);
      } else {
        result = AddAcMatrixReal(state, s->outPlus, d.index, d.slope);
        if (result == kOk) result = AddAcMatrixReal(state, s->outMinus, d.index, -d.slope);
      }
    }
    if (result != kOk) return result;
  }
  return kOk;
}

int ComputeFunctionSourceAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FunctionSource*>(node);
    AcValue current;
    if (s->VoltageOutput()) {
      current = AcSolutionValue(state, s->branch);
    } else if (s->acExpression != nullptr) {
      current.real = s->acConstant[0];
      current.imaginary = s->acConstant[1];
      for (const FunctionSourceDependency& d : s->acDependencies) {
        const AcValue v = AcSolutionValue(state, d.index);
        current.real += d.slope * v.real - d.slopeImaginary * v.imaginary;
        current.imaginary += d.slope * v.imaginary + d.slopeImaginary * v.real;
      }
    } else {
      for (const FunctionSourceDependency& d : s->dependencies) {
        const AcValue v = AcSolutionValue(state, d.index);
        current.real += d.slope * v.real;
        current.imaginary += d.slope * v.imaginary;
      }
    }
    s->acCurrent[0] = current.real;
    s->acCurrent[1] = current.imaginary;
  }
  return kOk;
}

int AddFunctionSourceNoise(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FunctionSource*>(node);
    if (s->noiseExpression == nullptr) continue;
    Complex density{};
    if (const int error = EvaluateOnOperatingPoint(state.run.expr.values, *s->noiseExpression, density); error != kOk) {
      return ReportFunctionSourceError(*s, error);
    }
    if (density.re != 0.0) AddNoiseSource(state, s->outPlus, s->outMinus, density.re);
  }
  return kOk;
}

void FunctionSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const FunctionSource&>(device);
  if (s.VoltageOutput()) sink.Join(s.outPlus, s.outMinus);
}
