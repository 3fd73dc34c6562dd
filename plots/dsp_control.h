// The DSP settings of an analysis kind, as the DSP Parameters dialog edits them: whether the DSP
// window is on, its upper and lower limits (time in a transient or DC analysis, frequency in AC)
// and the number of points, each a text of up to 19 characters evaluated when a run uses it.
// While the window is off, a DSP pass takes the whole run and the power of two nearest to its
// number of intervals.
#pragma once

#include <string>

constexpr int kDspPointCountMessage = 10155;  // the number of points is no allowed power of 2
constexpr int kCommandDspParameters = 17142;
constexpr size_t kDspFieldLength = 19;

struct DspControl {
  bool on = false;
  std::string upper;
  std::string lower;
  std::string points;
  bool operator==(const DspControl&) const = default;
};

// The control's texts are numbers or constant expressions, read in the expression context given
// (the analysis's).
struct ExprContext;

// Whether a run may start: with the window on, the number of points (its whole part) must be one
// of 64, 128, ..., 262144.
bool DspPointCountAllowed(const DspControl& control, ExprContext& context);

// The window a run's DSP pass uses when the control is on: the lower limit (0 in AC), the span
// upper − lower and the number of points. False when the control is off or its texts give no
// positive span or no allowed count.
struct DspWindow {
  double lower = 0.0;
  double span = 0.0;
  int points = 0;
};
bool DspWindowOf(const DspControl& control, bool ac, DspWindow& window, ExprContext& context);

// The texts a new window shows: the limits from the transient time range text (the part before
// its first comma; the part after it, or "0") and 1024 points. Only empty texts are filled.
void FillDspDefaults(DspControl& control, const std::string& time_range);
