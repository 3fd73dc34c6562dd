// RunHost: what a simulation run needs of the program around it. A run executes on the
// user-interface thread; through this interface it shows its status, reads keys and lets
// waiting window events be handled, reads the clock its CPU-time limit is measured by, arranges
// the windows around the run, and hands each accepted point to the plot view.
//
// The windowed layer implements it with the analysis plot window and the main frame. The
// headless implementation (RecordingRunHost) records every accepted point, so tests and batch
// runs can read the waveforms, and takes its keys from a script.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/analysis_limits.h"
#include "engine/analysis_stepping.h"

class EngineState;
class MessageWindow;

// The drawing context of the plot view that a run draws through (windowed layer only).
class RunDrawTarget;

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Status bar.
  virtual bool StatusBarShown() const = 0;
  // Shows the mode text of the main window's status bar.
  virtual void ShowModeText() = 0;
  // Shows a text in the status bar's prompt pane (an empty text clears it).
  virtual void ShowStatusPrompt(const std::string& text) = 0;
  // The text of the status bar's message pane, and setting it (the netlist build shows its
  // progress there and puts the text back when it ends).
  virtual std::string StatusText() const = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // The status bar's progress indicator: a range 0..count begins (the indicator appears), the
  // run's position within it, and the end of the range (the indicator goes).
  virtual void BeginProgress(int count) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void EndProgress() = 0;

  // The run's surroundings.
  // Whether the run is quiet: no analysis window, limits dialog, window changes or status texts
  // (Dynamic DC, transfer function, sensitivity and filter designer runs).
  virtual bool QuietRun() const = 0;
  // The run mode of the current plot view: 0 normal, 3 reads no keys.
  virtual int PlotRunMode() const = 0;
  // Handles the waiting window events one by one until a key is pressed; returns that key's
  // code without handling it, or 0 when no key is waiting.
  virtual int PollKeyPress() = 0;
  // The clock of the CPU-time limit, in seconds.
  virtual double NowSeconds() = 0;

  // Windows around a run.
  virtual MessageWindow* MainWindow() = 0;
  // The analysis plot window, the owner of messages about the run; null when there is none.
  virtual MessageWindow* PlotWindow() = 0;
  // Before a run: the windows that a run hides are hidden and the analysis windows placed.
  virtual void ArrangeRunWindows() = 0;
  // After a run: the hidden windows come back.
  virtual void RestoreWindowsAfterRun() = 0;

  // The plot view's side of a run.
  // The limits field texts of an analysis kind (0 transient, 1 AC, 2 DC); a run fills empty
  // fields with their defaults before it reads them.
  virtual LimitsFieldTexts& LimitsFields(int analysis_kind) = 0;
  // The option word of an analysis kind (the limits' bits: Operating Point, state variables...).
  virtual uint32_t AnalysisOptions(int analysis_kind) const = 0;
  // Whether the kind's temperature field is a list of temperatures (the plot view's
  // temperature type List) rather than one value or a range.
  virtual bool TemperatureIsList(int analysis_kind) const = 0;
  // The stepping entries and the Monte Carlo options of an analysis kind; null when the host
  // keeps none (a run then makes one run per temperature).
  virtual AnalysisStepping* Stepping(int analysis_kind) {
    (void)analysis_kind;
    return nullptr;
  }
  virtual MonteCarloOptions* MonteCarlo(int analysis_kind) {
    (void)analysis_kind;
    return nullptr;
  }
  // Before the first run of an analysis, once its limits were read and the engine state of the
  // circuit is sized: the plot view builds its graphs from the waveform rows and opens the
  // run-data file. Returns 0, or the error (already reported) that ends the analysis.
  virtual int BeginAnalysis(int analysis_kind, EngineState& state) {
    (void)analysis_kind;
    (void)state;
    return 0;
  }
  // After the last run: the run-data file is closed. Returns the analysis's result, which the
  // plot view may replace by an error of its own.
  virtual int EndAnalysis(int result) { return result; }
  // The DC sweep method of sweep variable 0 or 1 (kDcSweepAuto... kDcSweepList; variable 2 may
  // be kDcSweepNone).
  virtual int DcSweepMethod(int variable) const { return variable == 0 ? kDcSweepLinear : kDcSweepNone; }
  // The first plotted curve at the present solution, without storing anything: its Y value and
  // the span of its Y range (the range the row fixes, else the values of the curve so far).
  // False when there is no such curve; an automatic DC sweep then keeps its nominal step.
  virtual bool FirstCurveValue(double& y, double& range) {
    (void)y;
    (void)range;
    return false;
  }
  // Whether the runs of the analysis replay the points of a run-data file instead of solving.
  virtual bool RetrievingRunData() const { return false; }
  // In a replay: reads the next saved point into the engine state and gives its independent
  // value. Returns 0 and sets `end` after the last point; any other result is an error.
  virtual int ReadRunDataPoint(EngineState& state, double& x, bool& end) {
    (void)state;
    (void)x;
    end = true;
    return 0;
  }
  // After BeginAnalysis of an AC analysis: 1 when its waveform expressions use the output or
  // input noise, 0 when they do not, -1 when noise is plotted together with other quantities
  // (which a noise analysis cannot give: its solves are of the adjoint system).
  virtual int AcNoiseUse() const { return 0; }
  // The AC run's automatic step control: evaluates the first plotted curve at the point just
  // solved and gives its X and Y as fractions of the plot's width and height. False when there
  // is no plotted curve (the step control then takes the response as flat).
  virtual bool StepControlPoint(double& x, double& y) {
    (void)x;
    (void)y;
    return false;
  }
  // Right before BeginRun: the values of the ten stepping entries in the run (0 for an entry
  // that is off), which the plot view keeps with the run.
  virtual void SetRunStepValues(const std::array<double, kStepEntryCount>& values) { (void)values; }
  // Between two runs the simulator's circuit was built again (a stepped value changed its
  // structure): the device records and the engine state's vectors are new, so the plot view
  // compiles its expressions again. Returns 0, or an error already reported.
  virtual int CircuitRebuilt(EngineState& state) {
    (void)state;
    return 0;
  }
  // A run of an analysis kind (0 transient, 1 AC, 2 DC) at a temperature (degrees Celsius)
  // begins; the models and devices are at that temperature.
  virtual void BeginRun(int analysis_kind, double temperature) = 0;
  // The run's operating point was found (transient and AC runs whose Operating Point option is
  // on): the device records and the solution hold it. The plot view writes its report.
  virtual void OperatingPointFound(const EngineState& state) { (void)state; }
  // An accepted point: the X value (time, frequency or sweep value) and the values of the
  // plotted quantities at it.
  virtual void AcceptPoint(double x, std::span<const double> values) = 0;
  // The run ended with the result code (0 or an error).
  virtual void EndRun(int result) = 0;
  // Toggles the plot view's plot-updates flag and redraws every graph with the new flag.
  virtual void TogglePlotUpdates(RunDrawTarget* target) = 0;

  // The plot view's side of a run error.
  // Erases the plot view at once.
  virtual void EraseNow() = 0;
  // Sets the plot view's graph count to 0, so that nothing more is plotted.
  virtual void StopPlotting() = 0;
  // Opens the Analysis Limits dialog, or brings it to the front (with the pending help texts
  // put aside while it opens); returns it, or null when it could not be opened.
  virtual MessageWindow* OpenLimitsDialog() = 0;
  // Focuses a field of the open Analysis Limits dialog (its limits field index), or scrolls a
  // waveform row into view and focuses it.
  virtual void FocusLimitsField(int field_index) = 0;
  virtual void FocusWaveformRow(int row_index) = 0;
  // Clears the plot view's last-run-completed flag.
  virtual void ClearLastRunCompleted() = 0;
};

// The host that runs use. Without one installed, a program-wide RecordingRunHost serves.
RunHost& CurrentRunHost();
// Installs a host (null: back to the program-wide recording host).
void SetRunHost(RunHost* host);
