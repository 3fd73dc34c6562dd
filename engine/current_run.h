// The inputs and results of the analysis run in progress. The run loops bind both to their run's
// context (RunContext::Inputs, RunContext::Results) for as long as the run lasts, and hand them
// to what they call directly; the code deep inside a run that reports to the user (key polling,
// run error reports) reads them from the context it is given. Two runs on two threads each see
// their own.
#pragma once

class RunContext;
class RunResults;
struct RunInputs;

// Default inputs, and a results object that keeps nothing: what a context with no run bound
// gives.
const RunInputs& NoRunInputs();
RunResults& NoRunResults();

// Binds a run's inputs and results to a context while it lives; the run bound before comes back
// after. The form without a context binds them to the current one.
class CurrentRunScope {
 public:
  CurrentRunScope(RunContext& run, const RunInputs& inputs, RunResults& results);
  CurrentRunScope(const RunInputs& inputs, RunResults& results);
  ~CurrentRunScope();
  CurrentRunScope(const CurrentRunScope&) = delete;
  CurrentRunScope& operator=(const CurrentRunScope&) = delete;

 private:
  RunContext& run_;
  const RunInputs* previous_inputs_;
  RunResults* previous_results_;
};
