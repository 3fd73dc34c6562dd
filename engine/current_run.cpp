#include "engine/current_run.h"

#include "engine/run_context.h"
#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "engine/run_status.h"

namespace {

// The results of a point where no run is bound: nothing is kept, nothing is plotted.
class DiscardedRunResults : public RunResults {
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
// Keeps no state, so every thread may share it.
DiscardedRunResults discarded_results;

}  // namespace

const RunInputs& NoRunInputs() { return kNoRunInputs; }

RunResults& NoRunResults() { return discarded_results; }

const RunInputs& RunContext::Inputs() const { return boundInputs != nullptr ? *boundInputs : kNoRunInputs; }

RunResults& RunContext::Results() const { return boundResults != nullptr ? *boundResults : discarded_results; }

RunStatus& RunContext::Status() const { return boundStatus != nullptr ? *boundStatus : ProgramRunStatus(); }

CurrentRunScope::CurrentRunScope(RunContext& run, const RunInputs& inputs, RunResults& results)
    : run_(run),
      previous_inputs_(run.boundInputs),
      previous_results_(run.boundResults),
      previous_status_(run.boundStatus) {
  // The status is chosen once, where the run starts: its inputs', else the one its context shows
  // on as it starts, which stays though a thread's binding changes later.
  RunStatus& status = inputs.status != nullptr ? *inputs.status : run_.Status();
  run_.boundInputs = &inputs;
  run_.boundResults = &results;
  run_.boundStatus = &status;
}

CurrentRunScope::~CurrentRunScope() {
  run_.boundInputs = previous_inputs_;
  run_.boundResults = previous_results_;
  run_.boundStatus = previous_status_;
}
