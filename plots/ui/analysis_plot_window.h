// The analysis plot window of a circuit window: the frame CG2DFrame with its view CG2DDraw. The
// window stays hidden until the user chooses an analysis (Transient, AC or DC) for the circuit;
// it then opens beside the circuit window with the title of the analysis and the modeless
// Analysis Limits dialog. Run (F2, or the dialog's Run button) runs the analysis: the engine
// hands every accepted point to the view's AnalysisData, which evaluates, thins and stores the
// graphs, and the view draws each new segment at once; stepped and temperature runs are drawn
// one after the other as they finish. Pause holds a run in a nested event loop, Stop and Esc end
// it with the points so far. After each analysis the automatic axes are rescaled and the plot
// repainted from the stored points. Closing the window ends the analysis.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>
#include <QPointer>

#include "framework/ui/circuit_window.h"
#include "plots/analysis_numeric_output.h"
#include "plots/analysis_session.h"
#include "plots/tools/probe_selection.h"
#include "plots/tools/probe_waveforms.h"
#include "plots/ui/dependent_plot.h"
#include "plots/ui/plot_view.h"

class CG2DFrame;
class CLimitDlg;
class PlotRunResults;
class PlotRunStatus;
class PlotSessionEvents;
struct TransientLoop;

// Commands of the analysis plot window.
constexpr int kCommandRun = 16063;
constexpr int kCommandPause = 16062;
constexpr int kCommandStop = 18613;
constexpr int kCommandNumericOutput = 17140;
constexpr int kCommandLimits = 16064;
constexpr int kCommandStepping = 18100;
constexpr int kCommandAnalysisWindow = 17141;
constexpr int kCommandProperties = 15678;
constexpr int kCommandAnalysisTransient = 17600;
constexpr int kCommandAnalysisAc = 17601;
constexpr int kCommandAnalysisDc = 17602;
constexpr int kCommandProbeTransient = 17603;
constexpr int kCommandProbeAc = 17604;
constexpr int kCommandProbeDc = 17605;
constexpr int kCommandExitProbe = 17143;
constexpr int kCommandAnimateOptions = 17171;

// What a probe click on a schematic hit: the node of a pin, a wire or a two-pin part; the part,
// with its device classes, the two pins of a transistor nearest to the click, and whether it is
// a macro, subcircuit or digital part (whose variables are chosen from a list); the click's
// screen point, where the Power choices open.
struct ProbeClickTarget {
  int node = -1;
  bool digital = false;
  bool onPart = false;
  std::string partName;
  uint32_t deviceClasses = 0;
  char pinLetters[2] = {' ', ' '};
  bool selectVariables = false;
  std::vector<ProbeSelectionNode> pins;
  QPoint screenPoint;
  int circuitRight = 0;  // the circuit window's right edge on the screen
};

class CG2DDraw : public CAPDraw {
 public:
  CG2DDraw();
  ~CG2DDraw() override;

  uint32_t& DisplayOptions() override;
  std::string GetGraphLabel(bool with_legend, bool range) const override;
  // The temperature part of the legend followed by the step part.
  std::string GetTemperatureLegend(bool range) const;
  // The stepped entries' values ("R1 = 1K...3K"), or the case number without stepping.
  std::string GetStepLegend(int run, bool range) const;

  // ---- Printing (plots/ui/plot_print.cpp): the window prints into its tile of the circuit's
  // page of windows, or alone on a page in a batch run.
  int PrintTileCount() const override;
  PrintPreviewSetting* PrintTileArrangement(int tile, int kind) override;
  void PrintTile(QPainter& painter, const QRect& rect, double to_printer, int tile, bool monochrome) override;

  // ---- The analysis of the circuit.
  // Starts an analysis of the kind for the circuit view: the circuit is built, the window opens
  // with its title and the Limits dialog beside it. False when the start failed (reported).
  bool StartAnalysis(CCTDraw& circuit_view, int kind, bool probe = false);
  // Ends the analysis (closing the window): the engine's data go, the settings stay with the
  // circuit.
  void EndAnalysis();
  bool AnalysisSetUp() const;
  // The driver of the analysis that is set up (its engine and run context), or null.
  AnalysisRunDriver* RunDriver();
  // The circuit window the analysis set up belongs to, or null.
  CCTDraw* AnalysedCircuit() const { return AnalysisSetUp() ? circuitView : nullptr; }
  // The circuit window was destroyed before its plot window.
  void DetachFromCircuit();

  // ---- Probe mode (plots/ui/probe_mode.cpp). The analysis runs once with every point kept in
  // its run-data file; each click on the circuit window then adds a probe waveform, and all of
  // them are replotted from the kept points without simulating again.
  // Whether the view probes the circuit of `view` now.
  bool ProbesCircuit(const CCTDraw& view) const;
  // Runs or replots for the probe state: a first run (state 1 or 4) simulates and keeps every
  // point; a replot reads the kept points. The state is idle (5) afterwards. 0 or the error.
  int StartProbeRun();
  // A click on a node: its waveform is added (alone in One Trace mode) and every probe waveform
  // replotted. A failed replot drops the new waveform and replots the others.
  int ProbeNode(int node, bool digital);
  // A click on a word of the text circuit: a node's name plots its voltage; a part's name offers
  // the part's variables of the Y axis's letter (Select Variables).
  int ProbePlotVariable(const std::string& word);
  // A click on the schematic: in noise mode the noise; on a macro, subcircuit or digital part its
  // variables from a list; with Power chosen the power of the part or the circuit's totals;
  // else the node or the part's quantity. 0 or the error of the replot.
  int ProbeClick(const ProbeClickTarget& target);
  // Add Plot (index -1) or the edit of waveform index's Y expression, typed in the Add
  // Expression dialog.
  int AddProbeExpression(int index);
  // The Add Plot command.
  void OnAddPlot() { AddProbeExpression(-1); }
  // Delete Plots...: the chosen waveforms go and the rest are replotted.
  void DeleteProbePlots();
  // Removes probe waveform `index` (nothing for an index out of range); the graphs follow at the
  // next replot.
  void DeleteProbeWaveform(int index);
  // The probe waveforms plotted again from the kept run (with none left, the plot is emptied).
  int ReplotProbe();
  // The Power dialog with two or three choices at the click; 0 and the chosen text, or 15055.
  int ChooseProbePower(std::string& target, const std::vector<std::string>& choices, const QPoint& screen_point,
                       int circuit_right);
  // The Select Variables dialogs: the pins, inner nodes and devices of a macro, subcircuit or
  // digital part; the expression functions of a device part. Each chosen line is a waveform.
  int ProbeSelectVariables(const std::string& part, const std::vector<ProbeSelectionNode>& pins);
  int ProbeSelectDeviceVariables(const std::string& part, uint32_t device_classes);
  // Whether the AC plots noise (Inoise or Onoise chosen on an axis).
  bool ProbeIsNoiseMode() const;
  // New Run: the analysis is simulated again and the probe plots emptied.
  void ProbeNewRun();
  // Delete All Plots.
  void OnDeleteAllPlots();
  // Leaves probe mode: the analysis ends and its window closes.
  void ExitProbeMode();
  int probeState = kProbeStateNone;
  std::vector<ProbeWaveform> probeWaveforms;

  // ---- Run animation (plots/ui/run_animation.cpp): after every accepted point of a run of a
  // schematic the run waits (not at all, for a key, or for a time delay) with the schematic
  // showing the present node values.
  int animateWaitMode = 0;   // 0 Don't Wait, 1 Wait for Key Press, 2 Wait for Time Delay
  int animateDelayMs = 0;
  // The wait after an accepted point; Esc during it stops the run at its next poll.
  void AnimationWait();
  // Animate Options...: the wait mode and delay, in a modal dialog.
  void OnAnimateOptions();
  bool AnimationWaiting() const { return animationWaiting_; }
  // A click on a DIGITAL SWITCH during a run: the switch's node goes high (or low) one maximum
  // step after the present point. False when no run of a circuit with that switch is going on.
  bool FlipSwitchDuringRun(const std::string& part_name, bool high);

  // ---- Run control.
  void OnRun();
  void OnPause();
  void OnStop();
  // Runs the analysis that is set up; the run function's result (shown when it is an error).
  int RunAnalysisKind();
  // Auto Scale (F6): the current graph's plot group is scaled to its data; the other groups keep
  // their scales.
  void AutoScalePlotCurves();
  // Whether the DSP window's number of points allows a run; when it does not, the message is
  // shown and the DSP Parameters dialog opens.
  bool CheckDspPointCount();
  bool Running() const { return runActive_; }
  bool Paused() const { return paused_; }
  // The keys a run reads (Esc stops it, P toggles the legend updates).
  int TakeRunKey();
  // The last run's result and its numeric output file.
  int lastResult = 0;
  std::string numericOutputPath;
  double lastRunSeconds = 0.0;

  // The data of the circuit's analyses (limits, rows, graphs, store).
  AnalysisData analysis;
  CCTDraw* circuitView = nullptr;
  CLimitDlg* limitsDialog = nullptr;
  // The performance and Monte Carlo windows that measure this view's runs, rebuilt after each.
  std::vector<DependentPlot*> dependentPlots;
  // The end of the analysis closes them (their records stay with the circuit); the end of each
  // run has them measure the runs again.
  void CloseDependentPlots();
  void RedrawDependentPlots();
  // Set by P during a run: the value read-outs of the labels follow every point.
  bool legendUpdates = false;
  bool closeAfterRun = false;

  void OpenAnalysisLimitsDialog();
  bool LimitsDialogOpen() const;
  // Stepping (F11): the Limits dialog's edits go to the settings first, then the stepping
  // entries are edited.
  void OpenSteppingDialog();
  // Whether the last run left a numeric output file to show.
  bool NumericOutputExists() const;
  // The window that shows the numeric output file; it closes when the next run begins (the run
  // rewrites the file).
  QPointer<QWidget> numericOutputWindow;
  // Copies the window's settings and its dependent windows' records into the circuit's document
  // (the analysis settings need no copy: the view works on the document's own).
  void StoreWindowStateInDocument();
  // The circuit's performance and Monte Carlo window records of the analysis kind become those of
  // the dependent windows open now (nothing while no analysis is set up).
  void StoreDependentPlotsInDocument();
  // The plot objects go into the circuit's document at once, which is then modified.
  void PlotObjectsChanged() override;
  // The Font command changed the view's font: the circuit is modified.
  void ViewSettingsChanged() override;
  // The colours the Colors page changed go into the circuit's document, which then carries their
  // keys and is modified; an analysis started later takes them back (UseDocumentPlotColors).
  void PlotColorsChanged(const PlotColorValues& before) override;
  // The colours the circuit carries replace those of a new plot; the others stay.
  void UseDocumentPlotColors(const CircuitDocument& document);
  // The title the user typed, shown in place of the circuit's name while the automatic title
  // is off.
  std::string userTitle;
  bool autoTitle = true;
  // The numeric output file's header and column delimiter.
  TitleText numericOutputHeader = DefaultOutputTitle();
  char numericOutputDelimiter = ' ';
  // Range edits of the Properties sheet go into the waveform rows (per analysis kind).
  std::array<bool, kAnalysisKindCount> saveRangeEdits{};
  // The window's title, header and delimiter into the circuit's document.
  void StoreWindowSettingsInDocument();

  // ---- Linked cursor markers (plots/ui/linked_markers.cpp): small squares on the points of one
  // graph that the cursors of a 3D window stand for. The window that published them owns them;
  // they are drawn exclusive-or, so drawing them again takes them off, and every repaint of the
  // plot draws them anew.
  int linkedMarkerGraph = -1;
  QPointer<QObject> linkedMarkerOwner;
  std::array<std::array<double, 2>, 2> linkedPoints{};  // X and Y of the two points
  void ToggleLinkedCursorMarkers(DrawContext& dc);
  // The markers of a window's points on a graph: the old ones go, the new ones are drawn.
  void LinkCursorMarkers(QObject& owner, int graph, const std::array<std::array<double, 2>, 2>& points);
  // The markers go and the link is cleared, when `owner` owns it (null: whoever does).
  void ClearCursorMarkers(const QObject* owner);
  void OnDraw(DrawContext& dc) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class PlotRunResults;
  friend class PlotRunStatus;
  void FinishRun(int error);
  // The first probe run after the analysis started.
  void EnterProbeMode();
  // The probe menus' commands: enabled in probe mode while no run is in progress.
  void MapProbeCommands();
  // Adds a waveform made by `fill` and replots; the waveform is dropped again when that fails.
  int AddProbeWaveform(const std::function<void(ProbeWaveform&)>& fill);
  // Data older than the circuit or its limits are simulated again first. 0 or the run's error.
  int RefreshStaleProbeData();
  // Replots with the waveforms added after the first `kept`; when that fails they go again and
  // the others are replotted. 0 or the error.
  int ReplotProbeAdditions(size_t kept);
  // Adds the chosen lines of a selection as waveforms and replots.
  int AddProbeSelections(const std::vector<ProbeSelectionEntry>& entries, const std::vector<int>& chosen);
  // While a probe run goes, the kind's rows and option word are the probe list's and the
  // run-data mode; the user's are kept here and put back after the run.
  void BeginProbeRows(bool first_run);
  void EndProbeRows();
  std::vector<WaveformRow> probeKeptRows_;
  uint32_t probeKeptOptions_ = 0;
  bool probeRowsIn_ = false;
  bool animationWaiting_ = false;
  // The time loop of the run in progress (its time and maximum step), null between runs.
  const TransientLoop* runLoop_ = nullptr;
  int animationKey_ = 0;
  int64_t lastStepTick_ = 0;
  bool UpdatePlotAfterRun();

  std::unique_ptr<PlotSessionEvents> sessionEvents_;
  std::unique_ptr<AnalysisSession> session_;
  std::deque<int> runKeys_;
  bool runActive_ = false;
  bool paused_ = false;
  bool resume_ = false;
  bool closeWhilePaused_ = false;
};

class CG2DFrame : public CAPFrame {
 public:
  CG2DFrame();
  ~CG2DFrame() override;
  CG2DDraw& PlotView() { return view_; }

  // Opens the window for an analysis kind: the title ("Transient Analysis", "AC Analysis",
  // "DC Analysis"), placed beside its circuit window.
  void SetAnalysisDisplay(int kind);

 protected:
  // Closing while a run goes stops the run first and closes the window after it; closing ends
  // the analysis.
  void closeEvent(QCloseEvent* event) override;

 private:
  CG2DDraw view_;
};

// The analysis plot window of a circuit window, made on first use; it lives as long as the
// circuit window.
CG2DFrame* AnalysisPlotFrameOf(CCTDraw& circuit_view);
// The Analysis menu's Transient, AC and DC commands for a circuit window: the analysis is set up
// and its window opened; nothing while another analysis is set up.
void RunCircuitAnalysis(CCTDraw& circuit_view, int kind);
// The Analysis menu's Probe Transient, Probe AC and Probe DC: the analysis is set up in probe
// mode and run once.
void RunCircuitProbe(CCTDraw& circuit_view, int kind);
// The plot view of the analysis that is set up now, or null.
CG2DDraw* ActivePlotView();
// What the program does around every analysis of a circuit window besides what the windows of
// the circuit do (the main window's palettes); null: nothing. Set by the application.
void SetProgramAnalysisEvents(AnalysisSessionEvents* events);
