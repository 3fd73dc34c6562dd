// The mapping of a plot axis between values and pixels, and what its grid and scale numbers are
// made of: the number of divisions and the values of a logarithmic axis's grid lines. On a
// logarithmic axis the mapping works on log10 of the value.
#pragma once

#include <vector>

struct AxisMapping {
  double scale = 1.0;   // pixels per unit (per decade on a logarithmic axis)
  double offset = 0.0;  // pixel = scale x v + offset
  bool linear = true;
};

// The mapping of an axis shown from `minimum` to `maximum` over `length` pixels ending at
// `origin` (X passes the negative length and the plot's right edge, Y the height and the top).
// Equal ends and non-positive logarithmic ends are replaced so the mapping never divides by 0;
// the ends are updated with what was used.
AxisMapping SetAxisMapping(double& minimum, double& maximum, bool linear, int length, int origin);
// The unclamped pixel of a value.
double ScaleValue(const AxisMapping& mapping, double value);
// The pixel, limited to the int32 range.
int MapValueToPixel(const AxisMapping& mapping, double value);
// The value at a pixel.
double PixelToValue(const AxisMapping& mapping, int pixel);

// Divisions of an axis: linear X 10; linear Y 10, or 5 when the plot is 6 to 10 lines tall and
// 2 below; logarithmic the number of decades, at least 1.
int DivisionCount(bool linear, bool y_axis, double minimum, double maximum, int plot_height, int line_height);
// The grid values of a logarithmic axis from the decade below the minimum to the maximum: each
// decade's start and the last value, or with `minor` every 1..9 multiple.
std::vector<double> LogGridValues(double minimum, double maximum, bool minor);
// Whether v starts a decade other than the one of `previous`.
bool StartsNewDecade(double previous, double v);
