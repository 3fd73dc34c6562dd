// The inputs, results and status of the analysis run in progress. The run loops bind them to
// their run's context (RunContext::Inputs, RunContext::Results, RunContext::Status) for as long
// as the run lasts, and hand them to what they call directly; the code deep inside a run that
// reports to the user (key polling, status texts, run error reports) reads them from the context
// or engine state it is given. Two runs on two threads each see their own.
#pragma once

class RunContext;
class RunResults;
class RunStatus;
struct RunInputs;

// Default inputs, and a results object that keeps nothing: what a context with no run bound
// gives.
const RunInputs& NoRunInputs();
RunResults& NoRunResults();

// Binds a run's inputs and results to a context while it lives, with the status the inputs name
// (else the one the context shows on as the run starts: RunContext::Status()); the run bound
// before comes back after.
class CurrentRunScope {
 public:
  CurrentRunScope(RunContext& run, const RunInputs& inputs, RunResults& results);
  ~CurrentRunScope();
  CurrentRunScope(const CurrentRunScope&) = delete;
  CurrentRunScope& operator=(const CurrentRunScope&) = delete;

 private:
  RunContext& run_;
  const RunInputs* previous_inputs_;
  RunResults* previous_results_;
  RunStatus* previous_status_;
};
