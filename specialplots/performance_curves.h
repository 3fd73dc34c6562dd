// The points of a performance plot, without its window: for each curve (a PlotSpec), one point
// per run along its X step variable with the other variables held, X the variable's value in
// that run and Y the performance function measured on the run's stored waveform. A run whose
// measurement does not exist leaves a gap; a curve without any point gets one dummy point.
#pragma once

#include <string>
#include <vector>

#include "expr/expr_compiled.h"
#include "specialplots/perf_search.h"
#include "specialplots/plot_spec.h"

// Where a curve without any measured point is drawn.
constexpr double kDummyPointX = 1e-5;

struct PerformancePoint {
  double x = 0.0;
  double y = 0.0;
  PerfResult marks;  // the waveform points the measurement used
};

struct PerformanceCurve {
  std::vector<PerformancePoint> points;
  bool hidden = false;
  bool dummy = false;  // holds only the dummy point
  bool xLinear = true;
  bool yLinear = true;
  std::string xLabel;  // the X step variable's name
  std::string yLabel;  // the short call text
  CRPNHeader condition;
};

// Whether the grid's runs repeat the analysis at all (a temperature list, stepping or Monte
// Carlo) and the plot view has graphs to measure.
bool PerformanceDataExists(const RunGrid& grid);

// Measures every curve. Updates each spec's graph index, its missing flag and, for an X
// variable naming a stepping entry that is off, its xData (the first enabled entry). Curves
// that are hidden, or whose waveform or condition is missing, get no points.
std::vector<PerformanceCurve> BuildPerformanceCurves(std::vector<PlotSpec>& specs, const RunGrid& grid);
