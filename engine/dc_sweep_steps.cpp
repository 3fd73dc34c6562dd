#include "engine/dc_sweep.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"

namespace {

constexpr int kLogFromToSigns = 13585;  // "%EIn log stepping, from and to must have the same sign."
constexpr int kLogStepValue = 13586;    // "%EIn log stepping, step can not be 0.0 or 1.0 and must be positive."
constexpr int kLogFromToZero = 13587;   // "%EIn log stepping, from or to can not be 0.0."
constexpr int kRangeFormat = 13583;     // "%EFormat error."

// The share of a nominal step within which the value counts as at the end.
constexpr double kEndTolerance = 1e-4;

int CountOf(double points) {
  if (!(points >= 0.0)) return 1;
  return points >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(points);
}

}  // namespace

double NormalizeStepValue(double from, double to, double step, bool log) {
  if (!log) {
    const double s = std::fabs(step);
    const double span = to - from;
    if (span <= 0.0) return -std::min(s, std::fabs(span));
    return std::min(s, span);
  }
  if (!(step > 0.0)) return step;
  // A ratio below 1 would run away from the end however the range points.
  const double s = step < 1.0 ? 1.0 / step : step;
  if (from == 0.0) return s;
  const double range = to / from;
  if (range < 1.0) return std::max(1.0 / s, range);
  return std::min(s, range);
}

int CheckLogStepRange(double from, double to, double step) {
  if (!(step > 0.0) || step == 1.0) return kLogStepValue;
  if (from == 0.0 || to == 0.0) return kLogFromToZero;
  if ((from < 0.0) != (to < 0.0)) return kLogFromToSigns;
  return kOk;
}

int SetupSweepStep(DcSweepVariable& v, bool first_variable) {
  if (v.method == kDcSweepList) return kOk;
  if (!std::isfinite(v.end) || !std::isfinite(v.start) || std::isnan(v.nominalStep)) return kRangeFormat;
  const bool log = v.method == kDcSweepLogarithmic;
  if (v.end == v.start) {
    // One point: the step never moves the value.
    v.nominalStep = v.step = log ? 1.0 : 0.0;
    return kOk;
  }
  if (v.nominalStep == 0.0) {
    v.nominalStep = log ? std::pow(v.end / v.start, 0.1) : (v.end - v.start) * (first_variable ? 0.02 : 0.1);
  }
  if (log) {
    if (const int error = CheckLogStepRange(v.start, v.end, v.nominalStep); error != kOk) return error;
  }
  if (log || v.method == kDcSweepLinear) {
    v.nominalStep = NormalizeStepValue(v.start, v.end, v.nominalStep, log);
  } else {
    // Auto: the step points from the start towards the end.
    v.nominalStep = std::copysign(std::fabs(v.nominalStep), v.end - v.start);
  }
  v.step = v.nominalStep;
  return kOk;
}

void CountSweepPoints(DcSweepVariable& v) {
  switch (v.method) {
    case kDcSweepLinear:
      v.count = v.step == 0.0 ? 1 : CountOf(std::round(std::fabs((v.end - v.start) / v.step)) + 1.0);
      break;
    case kDcSweepLogarithmic:
      v.count = v.step > 0.0 && v.step != 1.0 ? CountOf(std::trunc(std::log(v.end / v.start) / std::log(v.step)) + 2.0)
                                              : 1;
      break;
    case kDcSweepList:
      break;
    default:
      v.count = 1;
      break;
  }
}

int PrepareSweepStep(DcSweepVariable& v) {
  v.step = v.nominalStep;
  if (v.method != kDcSweepLogarithmic) return kOk;
  if (v.start == 0.0 || v.end == 0.0) return kLogFromToZero;
  if ((v.start < 0.0) != (v.end < 0.0)) return kLogFromToSigns;
  return kOk;
}

void InitSweepValue(DcSweepVariable& v) {
  switch (v.method) {
    case kDcSweepList:
      v.index = 0;
      v.value = v.list.empty() ? 0.0 : v.list.front();
      break;
    case kDcSweepLogarithmic:
      v.value = v.start / v.step;
      break;
    case kDcSweepLinear:
      v.value = v.start - v.step;
      break;
    default:
      v.step = v.nominalStep / 100.0;
      v.value = v.start - v.step;
      break;
  }
}

void AdvanceSweepValue(DcSweepVariable& v) {
  switch (v.method) {
    case kDcSweepList:
      if (v.index >= 0 && static_cast<size_t>(v.index) < v.list.size()) v.value = v.list[static_cast<size_t>(v.index)];
      ++v.index;
      break;
    case kDcSweepLogarithmic:
      v.value *= v.step;
      break;
    default:
      v.value += v.step;
      break;
  }
}

void ClampSweepValue(DcSweepVariable& v) {
  if (v.method == kDcSweepList) return;
  v.value = std::clamp(v.value, std::min(v.end, v.start), std::max(v.end, v.start));
}

bool HasMoreSweepValues(const DcSweepVariable& v) {
  if (v.method == kDcSweepList) return v.index < v.count;
  if (v.method == kDcSweepLogarithmic) {
    if (v.end == 0.0 || v.start == v.end) return false;
    const double ratio = v.value / v.end;
    const double start_ratio = v.start / v.end;
    if ((ratio < 1.0) != (start_ratio < 1.0) || !(ratio > 0.0)) return false;
    return std::fabs(std::log(ratio)) > kEndTolerance * std::fabs(std::log(v.nominalStep));
  }
  const double direction = v.end - v.start;
  if (direction == 0.0) return false;
  const double left = (v.end - v.value) * (direction > 0.0 ? 1.0 : -1.0);
  return left > kEndTolerance * std::fabs(v.nominalStep);
}

bool StepToNextSweepValue(DcSweepVariable& v, int done) {
  const bool list = v.method == kDcSweepList;
  if (done > 0) {
    if (!list && v.end == v.start) return false;
    if (!HasMoreSweepValues(v)) return false;
  }
  const double previous = v.value;
  AdvanceSweepValue(v);
  ClampSweepValue(v);
  // A step too small to move the value (a range far from 0 with a tiny step) ends the sweep.
  return done == 0 || list || v.value != previous;
}
