#include "specialplots/perf_expression_hooks.h"

#include <algorithm>
#include <array>

#include "expr/expr_evaluator_hooks.h"
#include "plots/analysis_data.h"
#include "plots/stored_waveform_binding.h"
#include "specialplots/perf_search.h"

namespace {

// The plot data the stored-waveform ops read. Reading a value may bring a spilled block of the
// store back into memory, which changes no value.
AnalysisData* WaveformData() { return const_cast<AnalysisData*>(StoredWaveformSource()); }

bool StoredWaveformValue(int waveform, int point_index, Complex& value) {
  AnalysisData* data = WaveformData();
  const int graph = waveform / 2;
  if (data == nullptr || waveform < 0 || static_cast<size_t>(graph) >= data->Store().Graphs().size()) return false;
  value.re = waveform % 2 == 0 ? data->StoredX(graph, point_index) : data->StoredY(graph, point_index);
  value.im = 0.0;
  return true;
}

// Arguments on the stack: the waveform number, the condition's sub-expression number, then the
// numbers. The measurement's value replaces them (0 when it does not exist in the run).
void RunPerformanceFunction(ExprEvalFrame& frame, int function) {
  const int count = PerfFunctionArgCount(function);
  if (count < 2 || count > frame.top) return;
  ExprStackEntry* first = &frame.stack[frame.top - count + 1];
  std::array<double, 3> numbers{};
  for (int k = 0; k < count - 2; ++k) numbers[static_cast<size_t>(k)] = first[2 + k].re;
  PerfSearch search;
  search.view = WaveformData();
  search.graph = static_cast<int>(first[0].re) / 2;
  const int condition = static_cast<int>(first[1].re);
  if (condition >= 0 && static_cast<size_t>(condition) < frame.expr.subExpressions.size()) {
    search.condition = &frame.expr.subExpressions[static_cast<size_t>(condition)];
  }
  double value = 0.0;
  if (search.view != nullptr) {
    search.run = std::max(0, search.view->Store().RunCount() - 1);
    search.Evaluate(function, numbers[0], numbers[1], numbers[2]);
    value = search.result.value;
  }
  first[0].re = value;
  first[0].im = 0.0;
  first[0].digital = 0;
  frame.top -= count - 1;
}

}  // namespace

void InstallPerformanceExpressionHooks() {
  ExprEvaluatorHooks hooks = CurrentExprEvaluatorHooks();
  hooks.storedWaveform = &StoredWaveformValue;
  hooks.performance = &RunPerformanceFunction;
  SetExprEvaluatorHooks(hooks);
}
