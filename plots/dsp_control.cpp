/*
 * Evaluates the DSP texts and turns them into a window that a run can use. Limits and point count
 * share one reader, which rejects blank, faulty and non-finite input, and the same count check
 * serves both the test before a run and the window itself.
 */
#include "plots/dsp_control.h"

#include <cmath>

#include "core/text_edit.h"
#include "expr/constant_expression.h"
#include "plots/dsp_operations.h"

namespace {

bool DspTextValue(const std::string& text, double& value, ExprContext& context) {
  std::string trimmed = text;
  Trim(trimmed);
  if (trimmed.empty()) return false;
  int error = 0;
  value = ParseValueEx(trimmed, &error, context);
  // The value may already be overwritten when this is false, so callers test the result first.
  return error == 0 && std::isfinite(value);
}

// The whole part of the points text when it is an allowed count, else 0.
int AllowedPointCount(const std::string& text, ExprContext& context) {
  double value = 0.0;
  // The range is tested on the double, before the cast to int: 1024.9 passes as 1024, while 1000
  // fails the power-of-two search below.
  if (!DspTextValue(text, value, context) || value < kDspMinPoints || value > kDspMaxPoints) return 0;
  const int n = static_cast<int>(value);
  for (int allowed = kDspMinPoints; allowed <= kDspMaxPoints; allowed *= 2) {
    if (n == allowed) return n;
  }
  return 0;
}

}  // namespace

bool DspPointCountAllowed(const DspControl& control, ExprContext& context) {
  return !control.on || AllowedPointCount(control.points, context) != 0;
}

bool DspWindowOf(const DspControl& control, bool ac, DspWindow& window, ExprContext& context) {
  if (!control.on) return false;
  double upper = 0.0;
  double lower = 0.0;
  if (!DspTextValue(control.upper, upper, context)) return false;
  // In AC the lower text is not even evaluated; elsewhere an empty one leaves the limit at 0.
  if (!ac && !control.lower.empty() && !DspTextValue(control.lower, lower, context)) return false;
  window.lower = ac ? 0.0 : lower;
  window.span = upper - window.lower;
  window.points = AllowedPointCount(control.points, context);
  return window.span > 0.0 && window.points != 0;
}

void FillDspDefaults(DspControl& control, const std::string& time_range) {
  const size_t comma = time_range.find(',');
  // Without a comma the whole text is the upper limit: "1m" gives 1m and 0, "1m,0.2m" gives 1m and
  // 0.2m.
  std::string upper = time_range.substr(0, comma);
  std::string lower = comma == std::string::npos ? std::string("0") : time_range.substr(comma + 1);
  Trim(upper);
  Trim(lower);
  if (lower.empty()) lower = "0";
  if (control.upper.empty()) control.upper = upper.substr(0, kDspFieldLength);
  if (control.lower.empty()) control.lower = lower.substr(0, kDspFieldLength);
  if (control.points.empty()) control.points = "1024";
}
