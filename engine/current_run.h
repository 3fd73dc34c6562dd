// The analysis run in progress on this thread: its inputs and its results. The run loops hand
// both to what they call directly; the code deep inside a run that reports to the user (key
// polling, run error reports) finds them here. A run binds itself for as long as it lasts, so
// two runs on two threads each see their own.
#pragma once

class RunResults;
struct RunInputs;

// The inputs of the run bound on this thread; default inputs (a visible run in the normal run
// mode) when none is.
const RunInputs& CurrentRunInputs();
// The results of the run bound on this thread; when none is, a results object that keeps
// nothing.
RunResults& CurrentRunResults();

// Binds a run's inputs and results to the calling thread while it lives; the run bound before
// comes back after.
class CurrentRunScope {
 public:
  CurrentRunScope(const RunInputs& inputs, RunResults& results);
  ~CurrentRunScope();
  CurrentRunScope(const CurrentRunScope&) = delete;
  CurrentRunScope& operator=(const CurrentRunScope&) = delete;

 private:
  const RunInputs* previous_inputs_;
  RunResults* previous_results_;
};
