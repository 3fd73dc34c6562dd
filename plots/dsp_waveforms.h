// The DSP functions of plotted expressions, applied after a run. While the run goes, a graph
// whose Y expression holds a DSP function (FFT(V(OUT)), HARM(V(1)), THD(HARM(V(2)),1K) ...)
// records, point by point, every value its expression pushes (the expression evaluator's vector
// context) with the main variable of the point (time, frequency, sweep value). After the run the
// recorded values are resampled on N evenly spaced points, N the power of two nearest to the
// run's number of intervals, and the expression is reduced stage by stage: it is evaluated
// sample by sample up to its next DSP function, the function is applied to the whole arrays of
// its operands, and its result takes the place of the part of the expression that made it.
#pragma once

#include <vector>

#include "core/real_complex_math.h"
#include "expr/expr_vector_context.h"
#include "plots/dsp_operations.h"

struct CRPNHeader;
struct ExprEngineValues;

// What a graph records during a run for its DSP expression.
struct DspRecording {
  ExprVectorContext vectors;
  std::vector<double> mainValues;  // the main variable of each recorded point, by its index
  int firstIndex = 0;              // the first recorded point (1 in a transient run)

  // A run begins: nothing is recorded.
  void BeginRun(int analysis_kind);
  // The point's expression is about to be evaluated with the main variable's value, over the
  // values of the run it reads: keeps the value at the index the evaluation records the point at.
  void NoteMainValue(int analysis_kind, double main_value, const ExprEngineValues& values);
  // The points recorded.
  int PointCount() const { return vectors.recordedPointCount - firstIndex; }
};

// The grid of the resampled values: sample i at lower + i × step.
struct DspGrid {
  int points = 0;
  double lower = 0.0;
  double step = 0.0;
};

// Resamples every recorded array on the grid (linear interpolation between the two recorded
// points around each grid value; the first or last value beyond them) and reduces the
// expression. `values` receives the N complex results. 0, 15002, or the evaluation's error.
int ReduceDspExpression(const CRPNHeader& expression, DspRecording& recording, const DspGrid& grid,
                        const DspSteps& sampling, std::vector<Complex>& values);

// The linear interpolation of (x, y) at the grid's values, from `first` on; the search goes on
// from the interval found for the previous grid value.
std::vector<double> ResampleDspColumn(const std::vector<double>& x, const std::vector<double>& y, const DspGrid& grid);
