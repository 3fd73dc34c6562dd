#include "expr/expr_functions_history.h"

#include <cmath>

#include "expr/expr_engine_values.h"
#include "expr/expr_opcodes.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kInverseTwoPi = 0.15915494309189535;
constexpr double kLargestUnwrap = 57600;

enum AnalysisKind { kTransient = 0, kAc = 1, kDc = 2 };

bool Restarting(const ExprFunctionCall& call) { return call.expr.restartHistory != 0; }
bool Resetting(const ExprFunctionCall& call) {
  return Restarting(call) && call.expr.evaluationMode == kHistoryReset;
}
bool Committing(const ExprFunctionCall& call) {
  return Restarting(call) && call.expr.evaluationMode == kHistoryCommit;
}

void SetSlot(ExprOperand* slot, double re, double im) {
  slot->re = re;
  slot->im = im;
}

void CopySlot(ExprOperand* to, const ExprOperand* from) { SetSlot(to, from->re, from->im); }

// The reset of DEL, PH and GD: their committed slots become 1 + 0j.
void ResetCommitted(ExprFunctionCall& call, int committed) {
  for (int i = 0; i < committed; ++i) SetSlot(call.slots[i], 1, 0);
}

// DEL(x): x minus its value at the last accepted point.
// Slots: committed x, tentative x.
void Del(ExprFunctionCall& call) {
  if (Resetting(call)) return ResetCommitted(call, 1);
  const Complex x = call.Arg(0);
  call.result = {x.re - call.slots[0]->re, x.im - call.slots[0]->im};
  SetSlot(call.slots[1], x.re, x.im);
  if (Committing(call)) CopySlot(call.slots[0], call.slots[1]);
}

// PH(x): the phase in degrees, kept continuous from point to point.
// Slots: committed (phase, 1 once there is one), tentative (phase, 1).
void Ph(ExprFunctionCall& call) {
  if (Resetting(call)) return ResetCommitted(call, 1);
  const ExprOperand* committed = call.slots[0];
  const double phase = PhaseDegreesUnwrapped(call.Arg(0), committed->re, committed->im != 0);
  call.result = {phase, 0};
  SetSlot(call.slots[1], phase, 1);
  if (Committing(call)) CopySlot(call.slots[0], call.slots[1]);
}

// GD(x): the group delay from the phase change between accepted points.
// Slots: committed (phase, frequency), committed (delay, delay before), committed (frequency
// before, accepted points), tentative (phase, frequency), tentative (delay, 0).
void Gd(ExprFunctionCall& call) {
  if (Resetting(call)) return ResetCommitted(call, 3);
  ExprOperand* const* s = call.slots;
  const GroupDelayHistory history{s[0]->re, s[0]->im, s[1]->re, s[1]->im, s[2]->re,
                                  static_cast<int>(s[2]->im)};
  const double phase = PhaseDegreesUnwrapped(call.Arg(0), history.phase, history.points > 0);
  const double frequency = call.context.values.analysisX;
  const double delay = GroupDelayValue(phase, frequency, history);
  call.result = {delay, 0};
  SetSlot(s[3], phase, frequency);
  SetSlot(s[4], delay, 0);
  if (Committing(call)) {
    SetSlot(s[2], history.frequency, history.points + 1);
    SetSlot(s[1], delay, history.delay);
    CopySlot(s[0], s[3]);
  }
}

// SUM(x, v, start): the trapezoidal integral of x over v from where v passes start.
// Slots: committed (sum, x), committed (v, 0), tentative (sum, x), tentative (v, 0).
void Sum(ExprFunctionCall& call) {
  ExprOperand* const* s = call.slots;
  const double x = call.Real(0);
  const double v = call.Real(1);
  double sum = 0;
  if (!Resetting(call) && IsBeyondStart(call.context.values, v, call.Real(2))) {
    sum = s[0]->re + (x + s[0]->im) * 0.5 * (v - s[1]->re);
  }
  call.result = {sum, 0};
  SetSlot(s[2], sum, x);
  SetSlot(s[3], v, 0);
  if (Restarting(call)) {
    CopySlot(s[0], s[2]);
    CopySlot(s[1], s[3]);
  }
}

// The start of the span a running mean covers up to X: the last accepted X, or the start when
// that point lay before it (so the first point past the start covers only start to X).
double CoveredFrom(const ExprEngineValues& values, double committed_x, double start) {
  return IsBeyondStart(values, committed_x, start) ? committed_x : start;
}

// AVG(x, start): the running mean of x over X from start.
// Slots: committed mean, tentative mean, (committed X, tentative X).
void Avg(ExprFunctionCall& call) {
  ExprOperand* const* s = call.slots;
  const double start = call.Real(1);
  const double x_now = call.context.values.analysisX;
  Complex mean{0, 0};
  if (!Resetting(call) && IsPastStart(call.context.values, start)) {
    const Complex x = call.Arg(0);
    const double from = CoveredFrom(call.context.values, s[2]->re, start);
    const double span = x_now - start;
    mean = {((x_now - from) * x.re + (from - start) * s[0]->re) / span,
            ((x_now - from) * x.im + (from - start) * s[0]->im) / span};
  }
  call.result = mean;
  SetSlot(s[1], mean.re, mean.im);
  s[2]->im = x_now;
  if (Restarting(call)) {
    CopySlot(s[0], s[1]);
    s[2]->re = s[2]->im;
  }
}

// RMS(x, start): the running root mean square of x over X from start.
// Slots: committed (rms, X), tentative (rms, X).
void Rms(ExprFunctionCall& call) {
  ExprOperand* const* s = call.slots;
  const double start = call.Real(1);
  const double x_now = call.context.values.analysisX;
  double rms = 0;
  if (!Resetting(call) && IsPastStart(call.context.values, start)) {
    const double magnitude = ComplexMag(call.Arg(0));
    const double from = CoveredFrom(call.context.values, s[0]->im, start);
    const double committed = s[0]->re;
    rms = std::sqrt((magnitude * magnitude * (x_now - from) + committed * committed * (from - start)) /
                    (x_now - start));
  }
  call.result = {rms, 0};
  SetSlot(s[1], rms, x_now);
  if (Restarting(call)) CopySlot(s[0], s[1]);
}

}  // namespace

void LoadAnalysisRange(ExprEngineValues& e) {
  switch (e.runningAnalysisKind) {
    case kTransient:
      e.analysisX = e.time;
      e.analysisStart = e.tMin;
      e.analysisEnd = e.tMax;
      break;
    case kAc:
      e.analysisX = e.frequency;
      e.analysisStart = e.fMin;
      e.analysisEnd = e.fMax;
      break;
    case kDc:
      e.analysisX = e.dcInput1;
      break;
    default:
      break;
  }
}

bool IsBeyondStart(const ExprEngineValues& values, double value, double start) {
  return values.analysisEnd >= values.analysisStart ? value > start : value < start;
}

bool IsPastStart(const ExprEngineValues& values, double start) {
  return IsBeyondStart(values, values.analysisX, start);
}

double PhaseDegreesUnwrapped(const Complex& z, double previous_phase, bool has_previous) {
  double phase = std::atan2(z.im, z.re) * kDegreesPerRadian;
  if (has_previous && std::fabs(phase - previous_phase) > 180) {
    const double turns = std::round((previous_phase - phase) / 360);
    phase += std::fmax(-kLargestUnwrap, std::fmin(kLargestUnwrap, turns * 360));
  }
  return phase;
}

double GroupDelayValue(double phase, double frequency, const GroupDelayHistory& history) {
  const double frequency_change = frequency - history.frequency;
  if (frequency_change == 0) return 1e-50;
  double delay = -((phase - history.phase) / kDegreesPerRadian) * kInverseTwoPi / frequency_change;
  if (history.points >= 2 && history.delay != 0) {
    const double ratio = std::fabs(delay / history.delay);
    const bool implausible = delay <= 0 || (delay >= history.delay && (ratio > 5 || ratio < 0.2));
    const double previous_step = history.frequency - history.frequencyBefore;
    if (implausible && previous_step != 0) {
      delay = history.delay + frequency_change * (history.delay - history.delayBefore) / previous_step;
    }
  }
  return delay;
}

void EvaluateHistoryFunction(ExprFunctionCall& call) {
  LoadAnalysisRange(call.context.values);
  switch (call.op.opcode) {
    case kOpDel: return Del(call);
    case kOpPh: return Ph(call);
    case kOpGd: return Gd(call);
    case kOpSum: return Sum(call);
    case kOpAvg: return Avg(call);
    case kOpRms: return Rms(call);
    default: return;
  }
}
