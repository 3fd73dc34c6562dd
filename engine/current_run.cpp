#include "engine/current_run.h"

#include "engine/run_inputs.h"
#include "engine/run_results.h"

namespace {

// The results of a point where no run is bound: nothing is kept, nothing is plotted.
class NoRunResults : public RunResults {
 public:
  int BeginAnalysis(const AnalysisBegin&, AnalysisPlan&) override { return 0; }
  void BeginRun(const RunBegin&) override {}
  void OperatingPointFound(const EngineState&) override {}
  void AcceptPoint(double, std::span<const double>) override {}
  void EndRun(int) override {}
  int EndAnalysis(int result, const RunInputs&) override { return result; }
  int CircuitRebuilt(EngineState&) override { return 0; }
  bool StepControlPoint(double&, double&) override { return false; }
  bool FirstCurveValue(double&, double&) override { return false; }
  MessageWindow* RunErrorFound(const RunErrorDisplay&) override { return nullptr; }
  void TogglePlotUpdates(RunDrawTarget*) override {}
};

const RunInputs kNoRunInputs{};
NoRunResults no_run_results;

thread_local const RunInputs* bound_inputs = nullptr;
thread_local RunResults* bound_results = nullptr;

}  // namespace

const RunInputs& CurrentRunInputs() { return bound_inputs != nullptr ? *bound_inputs : kNoRunInputs; }

RunResults& CurrentRunResults() { return bound_results != nullptr ? *bound_results : no_run_results; }

CurrentRunScope::CurrentRunScope(const RunInputs& inputs, RunResults& results)
    : previous_inputs_(bound_inputs), previous_results_(bound_results) {
  bound_inputs = &inputs;
  bound_results = &results;
}

CurrentRunScope::~CurrentRunScope() {
  bound_inputs = previous_inputs_;
  bound_results = previous_results_;
}
