/*
 * Turns axis values into pixels and back, and finds how many divisions an axis gets and where
 * logarithmic grid lines fall. SetAxisMapping may change the ends it is given, and the three
 * conversion functions then work from its mapping alone, so it has to run again when the ends or
 * the plot size change. The grid functions take the ends directly; they match the pixels when
 * given the updated ends.
 */
#include "plots/plot_axis.h"

#include <algorithm>
#include <cmath>

#include "core/real_complex_math.h"

AxisMapping SetAxisMapping(double& minimum, double& maximum, bool linear, int length, int origin) {
  AxisMapping mapping;
  mapping.linear = linear;
  if (linear) {
    if (minimum == maximum) {
      minimum = 0.0;
      maximum = 1.0;
    }
    // The maximum lands on origin and the minimum on origin + length: 0 to 10 with length 200 and
    // origin 20 gives scale -20 and offset 220, so 10 maps to 20 and 0 to 220.
    mapping.scale = length / (minimum - maximum);
    mapping.offset = origin - mapping.scale * maximum;
  } else {
    if (maximum <= 0.0) maximum = 0.0001;
    if (minimum <= 0.0) minimum = maximum * 1e-5;
    if (minimum == maximum) maximum += 0.1;
    mapping.scale = length / std::log10(minimum / maximum);
    mapping.offset = origin - mapping.scale * std::log10(maximum);
  }
  return mapping;
}

double ScaleValue(const AxisMapping& mapping, double value) {
  if (!mapping.linear) value = Log10Abs(value);
  return mapping.scale * value + mapping.offset;
}

int MapValueToPixel(const AxisMapping& mapping, double value) {
  const double pixel = ScaleValue(mapping, value);
  // The negated test also catches NaN, which becomes 0; converting an out-of-range double to int
  // would be undefined.
  if (!(pixel <= 2147483647.0)) return pixel != pixel ? 0 : 2147483647;
  if (pixel < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(pixel);
}

double PixelToValue(const AxisMapping& mapping, int pixel) {
  const double v = (pixel - mapping.offset) / mapping.scale;
  return mapping.linear ? v : std::pow(10.0, v);
}

int DivisionCount(bool linear, bool y_axis, double minimum, double maximum, int plot_height, int line_height) {
  if (!linear) {
    if (minimum <= 0.0 || maximum <= 0.0) return 1;
    return std::max(1, static_cast<int>(std::fabs(std::log10(maximum / minimum)) + 0.5));
  }
  if (!y_axis || line_height <= 0) return 10;
  const int lines = (plot_height + 1) / line_height;
  if (lines > 10) return 10;
  return lines >= 6 ? 5 : 2;
}

bool StartsNewDecade(double previous, double v) {
  const double a = DecadeFloor(previous);
  const double b = DecadeFloor(v);
  return std::fabs(a - b) > 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

std::vector<double> LogGridValues(double minimum, double maximum, bool minor) {
  std::vector<double> values;
  double low = std::min(minimum, maximum);
  const double high = std::max(minimum, maximum) * 1.000001;
  if (!(low > 0.0) || !(high > 0.0)) return values;
  double v = DecadeFloor(low);
  double previous = 0.0;
  for (int guard = 0; v <= high && guard < 4000; ++guard) {
    const double step = DecadeFloor(v);
    // The last value is kept even inside a decade: 20 to 300 without minor gives 10, 100 and 300.
    const bool last = v + step > high;
    if (minor || previous == 0.0 || StartsNewDecade(previous, v) || last) values.push_back(v);
    previous = v;
    v += step;
    // Sums of decades drift: snap to the multiple of the decade.
    v = std::round(v / DecadeFloor(v) * 1e9) / 1e9 * DecadeFloor(v);
  }
  return values;
}
