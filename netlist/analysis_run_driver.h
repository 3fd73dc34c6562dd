// The analysis run driver: the one way an analysis of a circuit is set up and the one way it is
// torn down. Starting an analysis makes the circuit current, builds the simulator's circuit
// from it (the netlist build), readies the engine and the analysis window, and measures how
// long that took; the runs of the analysis (the Run command of its window) go through the
// driver while it is set up; ending it frees the run's vectors, device lists and matrix, brings
// back the windows the start hid and sets the running analysis kind back to none.
//
// The driver owns the run context of the circuit's analysis (engine/run_context.h) and the state
// of its netlist builds (netlist/netlist_build_state.h): from the start of an analysis to its end
// both are current on the driver's thread, and each call of the driver works in them, so that
// two drivers in two threads run without sharing anything.
//
// The driver is headless. Its status texts go to the run status (engine/run_status.h); what only
// a window has goes through the circuit window's side (CircuitRunWindow below), whose default
// does nothing, so that batch runs and tests drive analyses without windows. Each run of the
// analysis reads its inputs from the plot view that starts it and gives its results to that
// plot view (engine/run_inputs.h, engine/run_results.h).
#pragma once

#include <functional>
#include <memory>

#include "engine/ac_run.h"
#include "engine/run_context.h"

class Circuit;
class EngineState;
struct NetlistBuildState;
class RunResults;
struct RunInputs;
struct TransientLoop;

// Values of the expression variable ANALYSIS for the quiet runs.
constexpr double kAnalysisDynamicDc = 3.0;
constexpr double kAnalysisTransferFunction = 4.0;
constexpr double kAnalysisSensitivity = 5.0;

// The circuit window's side of an analysis start and end: what only a window has. Every
// operation does nothing by default; the windowed circuit view overrides them.
class CircuitRunWindow {
 public:
  virtual ~CircuitRunWindow() = default;

  // Whether the circuit has a frame window (a circuit read for a batch run has none).
  virtual bool HasWindow() const { return false; }
  // The current-circuit globals: this window, its frame, its analysis frame and plot view.
  virtual void MakeCurrent() {}
  virtual void ClearCurrent() {}
  // The transfer-function or sensitivity dialog of the circuit is open.
  virtual bool TransferFunctionDialogOpen() const { return false; }
  virtual bool SensitivityDialogOpen() const { return false; }
  // A batch run or the demonstration player is going (notices are not shown then).
  virtual bool BatchOrDemonstrationActive() const { return false; }

  // Before the build: the schematic's region rectangle is reset; the frame's placement is kept
  // for the end; the document windows marked to close when a run starts (or ends) are closed.
  virtual void ResetRegionRectangle() {}
  virtual void SavePlacement() {}
  virtual void CloseDocumentWindowsAtRunStart() {}
  virtual void CloseDocumentWindowsAtRunEnd() {}
  // After a successful visible build: the region selection is reset and the text area becomes
  // read-only (and writable again at the end).
  virtual void ResetRegionSelection() {}
  virtual void SetTextReadOnly(bool read_only) { (void)read_only; }

  // The numeric output file of the run (the analysis window's numeric output).
  virtual bool OpenNumericOutput() { return true; }
  virtual void WriteNumericOutput() {}
  virtual void CloseNumericOutput() {}
  virtual void DeleteNumericOutputFile() {}

  // The analysis window of the kind is readied (its option word set to its default when 0, its
  // display switched to the kind) and its Analysis Limits dialog opened; 0 or an error code.
  virtual int PrepareTransient() { return 0; }
  virtual int PrepareAc() { return 0; }
  virtual int PrepareDc() { return 0; }
  // For a quiet run, only the limits fields and the default plot expressions of the kind.
  virtual void PrepareQuietLimits(int kind) { (void)kind; }
  // "Check Numeric Output window for warnings." shown while the Analysis Limits dialog opens.
  virtual void ShowWarningsNotice() {}

  // After a successful visible build: the windows a run puts aside (the palettes) are put aside;
  // after the run they come back.
  virtual void ArrangeRunWindows() {}
  virtual void RestoreWindowsAfterRun() {}

  // A failed start: the item the build found the error at is shown, and a schematic's result
  // displays are turned off.
  virtual void ShowErrorLocation() {}
  // A successful probe start enters probe mode.
  virtual void EnterProbeMode() {}
  // A help context left by a message of the start is opened.
  virtual void OpenHelp(int context) { (void)context; }

  // The end: the State Variables editor closes, the Analysis Limits dialog is refreshed, the
  // graphs and probe waveforms are cleared, the main window's redraw is switched, the text
  // circuit's analysis statements are rewritten from the limits, and the circuit frame comes
  // back in its saved placement with the analysis window hidden.
  virtual void CloseStateVariablesEditor() {}
  virtual void RefreshLimitsDialog() {}
  virtual void ClearGraphs() {}
  virtual void FreeProbeWaveforms() {}
  virtual void SetMainRedraw(bool on) { (void)on; }
  virtual void UpdateTextAnalysisStatements() {}
  virtual void RestoreCircuitFrame() {}
};

// One circuit's analysis set-up, from a start to its end.
class AnalysisRunDriver {
 public:
  // The window side may be null (a circuit without windows).
  AnalysisRunDriver(Circuit& circuit, CircuitRunWindow* window = nullptr);
  ~AnalysisRunDriver();
  AnalysisRunDriver(const AnalysisRunDriver&) = delete;
  AnalysisRunDriver& operator=(const AnalysisRunDriver&) = delete;

  // Starts an analysis of the kind (0 transient, 1 AC, 2 DC), in its probe form when `probe`
  // is set; every failure is reported inside and ends the analysis again.
  void RunAnalysis(int kind, bool probe);
  // The fixed order of the start; 0 or the error code (the caller shows it).
  int StartAnalysis(int kind);
  // Builds the simulator's circuit; 0 or the build's error.
  int BuildRunCircuit();
  // Tears the analysis down. `final` is set when it ends for good after a failed start or by its
  // window; clear when its window closes normally (the numeric output file is deleted then).
  void EndAnalysis(bool final);

  // One run of the analysis that is set up, with the models and devices brought to each run's
  // temperature: the run reads `inputs` once, at its start (the driver's quietRun holds over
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

  // Runs `work` with the analysis's run context and netlist build current, so that it reads the
  // built circuit's parts, models and defines (a dialog between runs).
  void InContext(const std::function<void()>& work);

  // The engine state of the analysis that is set up; null when none is.
  EngineState* Engine() { return context_.engine.get(); }
  // The run context of the circuit's analyses.
  RunContext& Context() { return context_; }
  Circuit& CircuitOf() { return circuit_; }

  // A quiet analysis (Dynamic DC, transfer function, sensitivity, the filter designer): no
  // analysis window, limits dialog, window changes or status texts. Set before the start.
  bool quietRun = false;
  bool probeRequested = false;
  bool probeRun = false;
  int buildError = 0;
  bool windowsHidden = false;
  double setupSeconds = 0.0;    // wall-clock seconds of the last RunAnalysis
  double runTimeSeconds = 0.0;  // wall-clock seconds of the last run
  int runRebuilds = 0;          // circuit rebuilds between the runs of the last analysis run
  int pendingHelpContext = 0;
  // What the AC runs of the analysis remember between runs (operating point, matrix); forgotten
  // whenever the circuit is built again.
  AcRunMemory acMemory;

 private:
  // EndAnalysis in the run's context.
  void EndAnalysisInContext(bool final);
  // The step of the start that prepares the engine and the window for the kind.
  int PrepareKind(int kind);

  Circuit& circuit_;
  CircuitRunWindow default_window_;
  CircuitRunWindow* window_;
  RunContext context_;
  // The state of the circuit's netlist builds, current with the context.
  std::unique_ptr<NetlistBuildState> build_;
  // Set while the context is current for the analysis that is set up.
  bool context_current_ = false;
};
