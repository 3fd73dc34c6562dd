// The value tables of the numeric output file: at the end of each run, the waveforms marked for
// output are printed in columns, sampled at N evenly spaced points of the analysis range (or
// N points of the newest run as stored, for the spectra of a transient or the time responses of
// an AC analysis). Each distinct expression gets one column; the first two lines are the
// expressions and their units.
#pragma once

#include <cstdint>
#include <functional>

class AnalysisData;
class CIO;

// y1 + (y2 - y1) / (x2 - x1) * (x - x1); the mean of y1 and y2 when x2 equals x1.
double LinearInterpolate(double y2, double y1, double x, double x2, double x1);

// Log flags of a crossing search.
constexpr int kCrossingLogX = 1;  // interpolate in log10 |x|
constexpr int kCrossingLogY = 2;  // and in log10 |y|, the result ten to the power

// Reads one stored value of a row by point index.
using StoredRowReader = std::function<double(int32_t index)>;

// The value of a curve at x, searching the stored X row forward from `start` up to `last` for
// the first interval that holds x (in either direction). `exact` takes the sample at the lower
// end of the interval (the upper one when x equals it), as digital curves are read; otherwise
// the two samples are interpolated. `x_is_independent` says the X row is the analysis's own
// variable: a target within its range that no interval holds takes the first interval after
// the start. Returns the interval's lower index (the last index when none holds x).
int32_t FindCurveCrossing(double& value, double x, bool exact, const StoredRowReader& x_row,
                          const StoredRowReader& y_row, bool x_is_independent, int32_t last,
                          int32_t start, int log_flags);

// What the tables need besides the analysis data.
struct NumericTableSetup {
  int points = 0;           // N, the kind's Number of Points (at least 2)
  double start = 0.0;       // the sweep range
  double stop = 0.0;
  bool logSweep = false;    // an AC analysis with a logarithmic frequency sweep
  char delimiter = ' ';     // between columns
};

// Writes the tables of the newest run into the open stream: the standard table, then the
// alternate one, each measured before it is written. Returns false when a write failed (the
// caller then stops writing tables for the analysis).
bool WriteNumericOutputTables(CIO& out, AnalysisData& data, const NumericTableSetup& setup);
