// RunResults: what an analysis gives out as it runs. The transient, AC and DC run loops call it
// in one fixed order, each call carrying its values:
//
//   BeginAnalysis -> per run: BeginRun -> [OperatingPointFound] -> AcceptPoint... -> EndRun
//                 -> EndAnalysis
//
// with CircuitRebuilt between two runs whose stepped values rebuilt the simulator's circuit.
// When the plot view replays a run-data file (RunDataReplay, handed out by BeginAnalysis), the
// saved points come through the same calls as solved ones.
//
// The analysis plot window implements it (it draws the points); the headless plot view
// (plots/analysis_run_results.h) stores them and writes the numeric output; RecordingRunResults
// (engine/) records them for tests. Status texts, keys and the clock are RunStatus'; the windows
// around a run are the analysis session's events (plots/analysis_session.h).
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/analysis_stepping.h"

class EngineState;
class MessageWindow;
struct CRPNHeader;
class RunDataReplay;
class RunDrawTarget;
struct RunInputs;

// The start of an analysis, once its limits were read and the engine state of the circuit is
// sized.
struct AnalysisBegin {
  int analysisKind;         // 0 transient, 1 AC, 2 DC
  EngineState& state;       // the run's solution and device records
  const RunInputs& inputs;  // the inputs as the run read them (empty fields filled)
};

// What the plot view's expressions ask of the analysis that begins.
struct AnalysisPlan {
  // AC: 1 when the plotted expressions use the output or input noise, 0 when they do not, -1
  // when noise is plotted together with other quantities (which a noise analysis cannot give:
  // its solves are of the adjoint system).
  int acNoiseUse = 0;
  // The run-data file whose saved points the runs replay instead of solving; null: they solve.
  RunDataReplay* replay = nullptr;
};

// The start of one run.
struct RunBegin {
  int analysisKind;    // 0 transient, 1 AC, 2 DC
  double temperature;  // degrees Celsius; the models and devices are at it
  // The values of the ten stepping entries in the run (0 for an entry that is off).
  std::array<double, kStepEntryCount> stepValues{};
};

// The plot view's side of a run error, decided by the run's error report.
struct RunErrorDisplay {
  bool stopPlotting = false;            // the first error of the run: nothing more is plotted
  bool openLimitsDialog = false;        // the Analysis Limits dialog opens (or comes to the front)
  int locatorKind = 0;                  // kLocateNothing, kLocateLimitsField or kLocateWaveformRow
  int locatorIndex = 0;                 // the limits field or waveform row then focused
  bool clearLastRunCompleted = false;   // the plot view's last-run-completed flag clears
};

class RunResults {
 public:
  virtual ~RunResults() = default;

  // The analysis begins: the plot view builds its graphs from its waveform rows and opens its
  // run-data file; `plan` says what its expressions ask of the runs. Returns 0, or the error
  // (already reported) that ends the analysis before its first run.
  virtual int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) = 0;
  // A run begins.
  virtual void BeginRun(const RunBegin& run) = 0;
  // The run's operating point was found (transient and AC runs whose Operating Point option is
  // on): the device records and the solution hold it.
  virtual void OperatingPointFound(const EngineState& state) = 0;
  // An accepted point: the X value (time, frequency or sweep value) and the solution at it.
  virtual void AcceptPoint(double x, std::span<const double> values) = 0;
  // The run ended with the result code (0 or an error).
  virtual void EndRun(int result) = 0;
  // After the last run, whatever the analysis's result; `inputs` as the runs left them. Returns
  // the analysis's result, which the plot view may replace by an error of its own.
  virtual int EndAnalysis(int result, const RunInputs& inputs) = 0;

  // The simulator's circuit was built again (a stepped value changed its structure): the
  // device records and the engine state's vectors are new, so the plot view compiles its
  // expressions again. Returns 0, or an error already reported.
  virtual int CircuitRebuilt(EngineState& state) = 0;

  // The plotted curve that the automatic steps follow, at the point just solved, without
  // storing anything. For the AC run's step control: the first plotted curve's X and Y as
  // fractions of the plot's width and height. For the automatic DC sweep: the first curve's Y
  // and the span of its Y range. False when there is no such curve (the step control then
  // takes the response as flat; the sweep keeps its nominal step).
  virtual bool StepControlPoint(double& x, double& y) = 0;
  virtual bool FirstCurveValue(double& y, double& range) = 0;

  // A run error: the plot view erases at once and does what `display` says. Returns the
  // Analysis Limits dialog when it opened (the message is shown over it), else null.
  virtual MessageWindow* RunErrorFound(const RunErrorDisplay& display) = 0;
  // The P key: toggles the plot-updates flag and redraws every graph with the new flag.
  virtual void TogglePlotUpdates(RunDrawTarget* target) = 0;

  // Times at which the transient run that just began must place a point, besides its own
  // breakpoints (the changes of imported digital waveforms). Asked after BeginRun.
  virtual std::vector<double> RunStopTimes() const { return {}; }
  // The compiled expressions of the plot view's graphs (X and Y of each): the transient run that
  // just began places a point at each time their STP and IMPULSE functions step at, as it does
  // for the parts' value expressions. Asked after BeginRun.
  virtual std::vector<const CRPNHeader*> GraphExpressions() const { return {}; }
};

// A run-data file replayed by the runs of an analysis (handed out in AnalysisPlan).
class RunDataReplay {
 public:
  virtual ~RunDataReplay() = default;
  // Reads the next saved point into the engine state and gives its independent value. Returns 0
  // and sets `end` after the last point; any other result is an error.
  virtual int ReadRunDataPoint(EngineState& state, double& x, bool& end) = 0;
};
