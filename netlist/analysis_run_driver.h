// The analysis run driver: the one way an analysis of a circuit is set up and the one way it is
// torn down. Starting an analysis builds the simulator's circuit from the circuit (the netlist
// build), readies the engine for the kind and measures how long that took; the runs of the
// analysis go through the driver while it is set up; ending it frees the run's vectors, device
// lists and matrix and sets the running analysis kind back to none.
//
// The driver owns the run context of the circuit's analysis (engine/run_context.h) and the state
// of its netlist builds (netlist/netlist_build_state.h) and hands them to the builds and runs it
// starts. While it builds, runs or tears the analysis down the context is also active on the
// driver's thread, for the readers of the build's value texts that name no run (ScopedRunContext,
// engine/run_context.h); from the start of an analysis to its end the build is bound to the
// thread for the messages shown there (ThreadMessageBuild), so that two drivers in two threads run
// without sharing anything. A window that reads a field while the analysis is open asks the
// analysis open in the program for its run (plots/open_analysis.h).
//
// The driver is headless and calls into no window: its status texts go to the run status its
// owner gave it (engine/run_status.h), and what a window does around a start and an end (placement, the
// windows a run puts aside, the error's place) is the analysis session's events
// (plots/analysis_session.h), raised by the session that drives it. Each run of the analysis
// reads its inputs and gives its results through engine/run_inputs.h and engine/run_results.h.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ac_run.h"
#include "engine/run_context.h"

class Circuit;
class EngineState;
struct NetlistBuildState;
class RunResults;
class RunStatus;
struct SchematicItem;
struct RunInputs;
struct TransientLoop;

// Values of the expression variable ANALYSIS for the quiet runs.
constexpr double kAnalysisDynamicDc = 3.0;
constexpr double kAnalysisTransferFunction = 4.0;
constexpr double kAnalysisSensitivity = 5.0;

// Where the failed build of a start found its error: a schematic's part, a line of the
// circuit's own text, or a line of another file (an include or library file). Empty when the
// build named no place.
struct ErrorLocation {
  const SchematicItem* part = nullptr;
  int textLine = -1;     // line of the circuit's own text, counted from 0; -1 when none
  std::string fileName;  // another file's name, with fileLine
  int fileLine = 0;
  bool Empty() const { return part == nullptr && textLine < 0 && fileName.empty(); }
};

// One circuit's analysis set-up, from a start to its end.
class AnalysisRunDriver {
 public:
  // The analyses show their texts and read their keys on `status`, which outlives the driver (a
  // batch run's own, a quiet run's that keeps the status bar's text); null: on the program's
  // status as it stands when each starts (engine/run_status.h).
  explicit AnalysisRunDriver(Circuit& circuit, RunStatus* status = nullptr);
  ~AnalysisRunDriver();
  AnalysisRunDriver(const AnalysisRunDriver&) = delete;
  AnalysisRunDriver& operator=(const AnalysisRunDriver&) = delete;

  // Starts an analysis of the kind (0 transient, 1 AC, 2 DC), in its probe form when `probe`
  // is set; every failure is reported inside and ends the analysis again (errorPlace then says
  // where a failed build found its error).
  void RunAnalysis(int kind, bool probe);
  // The fixed order of the start; 0 or the error code (the caller shows it).
  int StartAnalysis(int kind);
  // Builds the simulator's circuit; 0 or the build's error.
  int BuildRunCircuit();
  // Tears the analysis down: the run's vectors, device lists and matrix go and no analysis is
  // running any more. `final` is set when it ends for good after a failed start or a batch or
  // quiet run, clear when its window closes normally; the teardown is the same, what differs
  // (a text circuit's analysis statements written back) is the session's (plots/analysis_session.h).
  void EndAnalysis(bool final);

  // One run of the analysis that is set up, with the models and devices brought to each run's
  // temperature: the run reads `inputs` once, at its start (the driver's QuietRun holds over
  // theirs), and gives its points to `results`. Returns 0 or the run's error; 15055 when no
  // analysis of a kind that can run is set up.
  int RunSetUpAnalysis(const RunInputs& inputs, RunResults& results);
  // The same, leaving the transient loop's counts in `loop`.
  int RunSetUpAnalysis(const RunInputs& inputs, RunResults& results, TransientLoop& loop);

  // Builds the simulator's circuit again into the engine state of the analysis that is set up,
  // between two runs of a stepped or Monte Carlo analysis: the device lists, vectors and matrix
  // are made anew and readied for the running kind as the start readied them. 0 or the build's
  // error (reported).
  int RebuildRunCircuit(EngineState& state);

  // Runs `work` with the analysis's run context active on the thread and its netlist build bound
  // to it for messages, so that what it reaches through the thread is the built circuit's (a
  // dialog between runs).
  void InContext(const std::function<void()>& work);

  // Whether an analysis is open: from the start of its build until its teardown ended (a
  // failed start has ended it before its message is shown).
  bool AnalysisOpen() const { return context_current_; }
  // The engine state of the analysis that is set up; null when none is.
  EngineState* Engine() { return context_.engine.get(); }
  // The run context of the circuit's analyses.
  RunContext& Context() { return context_; }
  const RunContext& Context() const { return context_; }
  // The build state of the analysis: its model objects, its stepping and Monte Carlo runs.
  NetlistBuildState& Build() { return *build_; }
  Circuit& CircuitOf() { return circuit_; }

  // A quiet analysis (Dynamic DC, transfer function, sensitivity, the filter designer): no
  // analysis window, limits dialog, window changes or status texts. Set before the start.
  bool QuietRun = false;
  // The value of ANALYSIS a quiet start sets: Dynamic DC, unless a transfer-function or
  // sensitivity run sets its own.
  double quietAnalysisValue = kAnalysisDynamicDc;
  bool ProbeRequested = false;
  bool ProbeRun = false;
  // Set by the program's analyses (the analysis session): once a text circuit is built for a
  // run, before the run's matrix and vectors are made, the parts its lines made go
  // (ReleaseTextCircuitParts). Unset, the parts stay until the next build.
  bool releaseTextParts = false;
  int BuildError = 0;
  ErrorLocation errorPlace;
  // Set after a visible start built the circuit: the windows a run puts aside are put aside
  // until the end (the session's window side does it).
  bool WindowsHidden = false;
  double SetupSeconds = 0.0;    // wall-clock seconds of the last RunAnalysis
  double RunTimeSeconds = 0.0;  // wall-clock seconds of the last run
  int runRebuilds = 0;          // circuit rebuilds between the runs of the last analysis run
  // What the AC runs of the analysis remember between runs (operating point, matrix); forgotten
  // whenever the circuit is built again.
  AcRunMemory acMemory;

 private:
  // EndAnalysis in the run's context.
  void EndAnalysisInContext(bool final);
  // After a failed build: where the build found its error.
  void NoteErrorPlace();
  // The step of the start that prepares the engine for the kind.
  int PrepareKind(int kind);

  Circuit& circuit_;
  // The status given (null: the program's).
  RunStatus* status_ = nullptr;
  RunContext context_;
  // The state of the circuit's netlist builds, active with the context.
  std::unique_ptr<NetlistBuildState> build_;
  // Set while the context is active for the analysis that is set up.
  bool context_current_ = false;
};
