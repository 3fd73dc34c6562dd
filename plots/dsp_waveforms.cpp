/*
 * Keeps the main variable of each recorded point during a run, and afterwards reduces the
 * expression to N values on an even grid. BeginRun comes first, then NoteMainValue before each
 * evaluation, so that main values and recorded arrays share their indices. The reduction resamples
 * the arrays in place and then reuses them as the evaluator's stack and as DSP operands. It
 * therefore consumes the recording: a second reduction needs a newly recorded run.
 */
#include "plots/dsp_waveforms.h"

#include <algorithm>
#include <new>

#include "core/error_codes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_opcodes.h"

void DspRecording::BeginRun(int analysis_kind) {
  vectors.recordedPointCount = 0;
  vectors.replay = false;
  mainValues.clear();
  // A transient run records its first point at index 1.
  firstIndex = analysis_kind == 0 ? 1 : 0;
}

void DspRecording::NoteMainValue(int analysis_kind, double main_value, const ExprEngineValues& values) {
  // The index EvaluateExpression records at: a transient run's first time point starts at 1
  // again; a repeated first point writes over it.
  const bool restart = analysis_kind == 0 && values.atFirstTimePoint && !values.repeatingFirstPoint;
  const size_t index = static_cast<size_t>(restart ? 1 : vectors.recordedPointCount);
  // Growing fills gaps with 0. In a transient run index 0 is such a gap, and firstIndex skips it.
  if (mainValues.size() <= index) mainValues.resize(index + 1, 0.0);
  mainValues[index] = main_value;
}

// Both x and the grid must rise, since the search index j moves forward and does not go back. With
// x = 0, 2 and y = 0, 10, a grid value of 0.5 gives t = 0.25 and a result of 2.5.
std::vector<double> ResampleDspColumn(const std::vector<double>& x, const std::vector<double>& y, const DspGrid& grid) {
  std::vector<double> out(static_cast<size_t>(grid.points), 0.0);
  const size_t count = std::min(x.size(), y.size());
  if (count == 0) return out;
  size_t j = 0;
  for (int i = 0; i < grid.points; ++i) {
    const double at = grid.lower + i * grid.step;
    while (j + 1 < count && x[j + 1] < at) ++j;
    // The loop moves j only past values below the grid value, so the second test can hold only at
    // j = 0, before the data; the first means the data has run out.
    if (j + 1 >= count || at <= x[j]) {
      out[static_cast<size_t>(i)] = at <= x[0] ? y[0] : y[count - 1];
      continue;
    }
    const double span = x[j + 1] - x[j];
    const double t = span > 0.0 ? (at - x[j]) / span : 0.0;
    out[static_cast<size_t>(i)] = y[j] + t * (y[j + 1] - y[j]);
  }
  return out;
}

namespace {

// One array of the context as a DSP operand, and back.
DspArray ArrayOf(ExprVectorContext& vectors, int array, int points) {
  DspArray a(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i) {
    const Complex& v = vectors.At(array, i);
    a.re[static_cast<size_t>(i)] = v.re;
    a.im[static_cast<size_t>(i)] = v.im;
  }
  return a;
}

void StoreArray(ExprVectorContext& vectors, int array, const DspArray& a) {
  for (size_t i = 0; i < a.Size(); ++i) vectors.At(array, static_cast<int>(i)) = Complex{a.re[i], a.im[i]};
}

ExprOp ArrayReference(int array) {
  ExprOp op;
  op.opcode = kOpVectorElement;
  op.pushesValue = 1;
  op.operand = ExprOperand::Index(array);
  return op;
}

// Every recorded array resampled on the grid, in place.
int ResampleArrays(DspRecording& recording, const DspGrid& grid) {
  ExprVectorContext& vectors = recording.vectors;
  const int first = recording.firstIndex;
  const int last = vectors.recordedPointCount;  // one past the last recorded point
  std::vector<double> x;
  // Bounded by both counts, so that each x has a recorded point to go with it.
  for (int j = first; j < last && j < static_cast<int>(recording.mainValues.size()); ++j) {
    x.push_back(recording.mainValues[static_cast<size_t>(j)]);
  }
  const int count = static_cast<int>(x.size());
  // The results wait in buffers of their own: writing grid values straight into the arrays would
  // overwrite recorded points that are still to be read.
  std::vector<std::vector<Complex>> resampled(vectors.arrays.size());
  // Recorded values start at array 1, so entry 0 is left alone.
  for (size_t k = 1; k < vectors.arrays.size(); ++k) {
    std::vector<double> re(static_cast<size_t>(count));
    std::vector<double> im(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
      const Complex& v = vectors.At(static_cast<int>(k), first + j);
      re[static_cast<size_t>(j)] = v.re;
      im[static_cast<size_t>(j)] = v.im;
    }
    const std::vector<double> r = ResampleDspColumn(x, re, grid);
    const std::vector<double> i = ResampleDspColumn(x, im, grid);
    resampled[k].resize(static_cast<size_t>(grid.points));
    for (size_t n = 0; n < r.size(); ++n) resampled[k][n] = Complex{r[n], i[n]};
  }
  // The argument is the highest index needed, hence the −1; the larger of grid and recording is
  // covered.
  if (vectors.EnsureComplexBlocks(std::max(grid.points, last) - 1) != kOk) return kErrorOutOfMemory;
  for (size_t k = 1; k < vectors.arrays.size(); ++k) {
    for (int n = 0; n < grid.points; ++n) vectors.At(static_cast<int>(k), n) = resampled[k][static_cast<size_t>(n)];
  }
  return kOk;
}

}  // namespace

int ReduceDspExpression(const CRPNHeader& expression, DspRecording& recording, const DspGrid& grid,
                        const DspSteps& sampling, std::vector<Complex>& values) {
  values.assign(static_cast<size_t>(grid.points), Complex{});
  try {
    if (const int error = ResampleArrays(recording, grid); error != kOk) return error;
    ExprVectorContext& vectors = recording.vectors;
    // The work expression: every value the run recorded becomes a reference to its array.
    CRPNHeader work = expression;
    int array = 0;
    for (ExprOp& op : work.ops) {
      // Arrays are numbered in the order the ops push: in V(1)*V(2) the operands become references
      // to arrays 1 and 2, and the multiplication stays.
      if (op.pushesValue != 0) op = ArrayReference(++array);
    }
    // From here evaluations read the arrays at replayPointIndex. The flag has to be cleared on
    // each way out, or the next run would still be replaying.
    vectors.replay = true;
    int result = kOk;
    while (result == kOk) {
      // Each pass removes the first DSP op left in the expression, so the loop ends once none
      // remains.
      const auto dsp = std::find_if(work.ops.begin(), work.ops.end(), [](const ExprOp& op) { return IsDspOpcode(op.opcode); });
      // Sample by sample up to the DSP function (or to the end); the evaluator leaves the stack
      // of each sample in the arrays 1 ... top.
      int top = 0;
      for (int n = 0; n < grid.points && result == kOk; ++n) {
        vectors.replayPointIndex = n;
        Complex value{};
        result = EvaluateExpression(work, &value, &vectors);
        values[static_cast<size_t>(n)] = value;
        top = vectors.lastIndex + 1;
      }
      // With no DSP op left, the pass just made has put the final results into values.
      if (result != kOk || dsp == work.ops.end()) break;
      const int code = dsp->opcode;
      const int operands = static_cast<int>(std::max<int64_t>(dsp->operand.index, 1));
      // The operands are the topmost stack entries: with top = 3 and two operands, x is array 2
      // and y is array 3.
      const int first = top - operands + 1;
      // Fewer stack entries than operands, or a top beyond the arrays, would index outside them.
      if (first < 1 || top >= static_cast<int>(vectors.arrays.size())) {
        result = kErrorReported;
        break;
      }
      DspArray x = ArrayOf(vectors, first, grid.points);
      DspArray y = operands > 1 ? ArrayOf(vectors, top, grid.points) : DspArray();
      result = ApplyDspOperation(code, x, y, sampling);
      if (result != kOk) break;
      StoreArray(vectors, first, x);
      // The stack below the result, the result, and the rest of the expression.
      std::vector<ExprOp> next;
      // With first = 2 the new expression starts with references to arrays 1 and 2, the second
      // being the result just stored, and goes on after the DSP op. It is built apart because dsp
      // points into work.ops, which the move replaces.
      for (int k = 1; k <= first; ++k) next.push_back(ArrayReference(k));
      next.insert(next.end(), dsp + 1, work.ops.end());
      work.ops = std::move(next);
    }
    vectors.replay = false;
    return result;
  } catch (const std::bad_alloc&) {
    recording.vectors.replay = false;
    return kErrorOutOfMemory;
  }
}
