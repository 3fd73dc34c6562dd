/*
 * Turns a temperature field into either a list or a low, high and step range, then hands out one
 * temperature per call. Read and SetSingle fill the values and rewind the position; NextSweepValue
 * moves index_ through a list or taken_ through a range, and Restart rewinds both while keeping
 * the values.
 */
#include "engine/temperature_sweep.h"

#include <cmath>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/value_list.h"

namespace {

// "Illegal temperature."
constexpr int kIllegalTemperature = 13541;
constexpr double kTemperatureBound = 10000.0;
// Temperatures this close to the top of the range count as reaching it.
constexpr double kSweepTolerance = 0.001;

}  // namespace

int TemperatureSweep::Read(RunContext& run, const RunInputs& inputs, int analysis_kind, int field) {
  const LimitsFieldTexts& texts = inputs.limits;
  const std::span<const LimitsFieldRow> rows = LimitsFieldTable(analysis_kind);
  // Serves the list parser and the error reports; the range branch evaluates from the field texts
  // instead.
  const std::string text = texts[static_cast<size_t>(field)].empty() && static_cast<size_t>(field) < rows.size()
                               ? std::string(rows[static_cast<size_t>(field)].defaultText)
                               : texts[static_cast<size_t>(field)];
  is_list_ = inputs.temperatureIsList;
  list_.clear();
  index_ = 0;
  taken_ = 0;
  double first = 0.0;
  if (is_list_) {
    int count = 0;
    int error = 0;
    list_ = ParseNumberList(text, count, error);
    if (error == kOk && count == 0) error = kIllegalTemperature;
    if (error != kOk) {
      ReportRunError(run, kLocateLimitsField, field, text, error);
      return kErrorReported;
    }
    list_.resize(static_cast<size_t>(count));
    first = list_.front();
  } else {
    double high = 0.0;
    double low = 0.0;
    double step = 0.0;
    int count = 0;
    if (EvaluateLimitsField(run, analysis_kind, texts, field, &high, &low, &step, &count) != kOk) return kErrorReported;
    if (run.control.fatalError != 0) return kErrorReported;
    if (count < 2) low = high;
    // A reversed range collapses to its low value: high 20 and low 50 give one run at 50.
    if (high < low) high = low;
    // Without a positive step the whole span is one step, so 100 and 0 run at 0, then 100.
    if (step <= 0.0) step = high - low;
    low_ = low;
    high_ = high;
    step_ = step;
    first = low;
  }
  // Written as a negated comparison so that NaN is rejected too.
  if (!(std::fabs(first) <= kTemperatureBound)) {
    ReportRunError(run, kLocateLimitsField, field, text, kIllegalTemperature);
    return kErrorReported;
  }
  return kOk;
}

void TemperatureSweep::SetSingle(double celsius) {
  is_list_ = false;
  list_.clear();
  low_ = high_ = celsius;
  // A zero step makes NextSweepValue stop after one value.
  step_ = 0.0;
  Restart();
}

void TemperatureSweep::Restart() {
  index_ = 0;
  taken_ = 0;
}

bool TemperatureSweep::NextSweepValue(double& celsius) {
  if (is_list_) {
    if (index_ >= list_.size()) return false;
    celsius = list_[index_++];
    return true;
  }
  // The range runs low, low + step, ... while the value stays within the top of the range; a
  // step that does not meet the top exactly stops at the last value below it.
  if (taken_ > 0) {
    const double previous = low_ + step_ * (taken_ - 1);
    if (step_ <= 0.0 || previous >= high_ - kSweepTolerance) return false;
  }
  // Multiplying from low_ keeps rounding errors from adding up over many steps. With low 0, high
  // 100 and step 30 the runs are 0, 30, 60 and 90, as 120 is past the top.
  const double value = low_ + step_ * taken_;
  if (taken_ > 0 && value > high_ + kSweepTolerance) return false;
  celsius = value;
  ++taken_;
  return true;
}
