#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/plot_view_keys.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <type_traits>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include "app/new_window_defaults.h"
#include "circuit/circuit.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/plot_object_sections.h"
#include "core/error_codes.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/number_format.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/run_control.h"
#include "engine/run_status.h"
#include "engine/transient_run.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/window_list.h"
#include "platform/system/clock.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/analysis_run_inputs.h"
#include "plots/state/state_variables_file.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_setups_target.h"
#include "plots/open_analysis.h"
#include "plots/ui/stepping_dialog.h"
#include "plots/circuit_plot_names.h"
#include "plots/digital_warning_summary.h"
#include "plots/plot_scaling.h"
#include "plots/ui/analysis_menus.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/state_variables_dialog.h"
#include "plots/ui/plot_print.h"
#include "plots/ui/plot_properties_sheet.h"

namespace {

constexpr PlotViewKey kAnalysisPlotKeys[] = {
    {Qt::NoModifier, Qt::Key_F2, kCommandRun},
    {Qt::NoModifier, Qt::Key_F6, kCommandAutoScale},
    {Qt::NoModifier, Qt::Key_F10, kCommandProperties},
};

}  // namespace

std::span<const PlotViewKey> AnalysisPlotKeys() { return kAnalysisPlotKeys; }

namespace {

constexpr int kAnalysisTitleId = 13983;  // "Transient Analysis", "AC Analysis", "DC Analysis"
constexpr const char* kAnalysisTitles[] = {"Transient Analysis", "AC Analysis", "DC Analysis"};

CG2DDraw* SetUpPlotView = nullptr;

// How often a run from the plot window handles the window's events and draws its new points.
constexpr double kRunEventSeconds = 0.04;

// A number of a legend: two digits in the engineering form, without the blank an unscaled
// number ends in.
std::string FormatLegendNumber(double v) {
  std::string s = FormatNumber(v, 2, 0, 0x11);
  if (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// The plot window's side of a run: what the analysis gives out goes to the view's data (and
// from there, point by point, to the view's drawing) and to the numeric output; a run error
// erases at once and opens the Analysis Limits dialog at the field or row it names.
class PlotRunResults : public AnalysisRunResults {
 public:
  explicit PlotRunResults(CG2DDraw& view) : AnalysisRunResults(view.analysis), view_(view) { KeepSolutions(false); }

  int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) override {
    const int result = AnalysisRunResults::BeginAnalysis(begin, plan);
    const KeepFloatingPointFlags keep;
    // The empty axes are drawn when the window's events first run, with the points stored by
    // then (or not at all when the analysis is over before: its end draws the whole plot).
    if (result == kOk) view_.HoldRunDrawing();
    return result;
  }
  void BeginRun(const RunBegin& run) override {
    AnalysisRunResults::BeginRun(run);
    const KeepFloatingPointFlags keep;
    view_.BeginRunDrawing();
    DrawContext dc;
    // A held picture only lays out.
    if (view_.RunDrawingHeld()) {
      view_.GetMeasuringDC(dc);
    } else {
      view_.GetWindowDC(dc);
    }
    // The layout again for the run (the graphs' shared ranges go with it); a held picture draws
    // its title line when it is drawn.
    if (!view_.LayoutGraphsForRun(dc) || view_.RunDrawingHeld()) return;
    // Only the title line changed (the analysis's beginning drew the rest).
    view_.DrawRunTitleLine(dc);
  }
  void AcceptPoint(double x, std::span<const double> values) override {
    AnalysisRunResults::AcceptPoint(x, values);
    // The State Variables editor follows the run; an animation waits after the point.
    if (CStateDlg* editor = StateVariablesEditor()) editor->FillPage();
    view_.AnimationWait();
    if (view_.legendUpdates) {
      const KeepFloatingPointFlags keep;
      DrawContext dc;
      view_.GetWindowDC(dc);
      view_.DrawGraphLabels(dc, true, -1);
    }
  }
  void TogglePlotUpdates(RunDrawTarget* target) override {
    AnalysisRunResults::TogglePlotUpdates(target);
    view_.legendUpdates = !view_.legendUpdates;
  }
  MessageWindow* RunErrorFound(const RunErrorDisplay& display) override {
    AnalysisRunResults::RunErrorFound(display);
    view_.DropHeldRunDrawing();
    view_.EraseNow();
    // Nothing more is drawn in this run (the graphs stay: the data may be building them now).
    if (display.stopPlotting) view_.plottingStopped = true;
    // A probe replot's rows are the probe waveforms', not the limits' rows: the message is shown
    // over the plot, and the failed waveform is dropped by the probe code.
    if (!display.openLimitsDialog || view_.probeState != kProbeStateNone) return nullptr;
    view_.OpenAnalysisLimitsDialog();
    if (view_.limitsDialog != nullptr) view_.limitsDialog->FocusErrorItem(display.locatorKind, display.locatorIndex);
    return view_.limitsDialog;
  }

 private:
  CG2DDraw& view_;
};

// The status side of a run from the plot window: texts and progress go to the status the
// program has (the main window's status bar); polling the keys handles the waiting window
// events (the window stays usable, Pause runs its loop from here) and returns a key the view
// took during the run.
class PlotRunStatus : public RunStatus {
 public:
  PlotRunStatus(CG2DDraw& view, RunStatus& outer) : view_(view), outer_(outer) {
    // The first pass of events comes an interval after the start, so that a shorter run is
    // drawn once, at its end, and not also as a held picture of its first points. A probe run
    // and a view not yet shown at its size take their first pass at once: the windows the
    // analysis just arranged are laid out before the run's end looks at them (a probe click
    // needs the schematic's pane).
    if (view.probeState == kProbeStateNone && view.isVisible() && view.ImageSize() == view.size()) {
      events_.StartInterval();
    }
  }

  bool StatusBarShown() const override { return outer_.StatusBarShown(); }
  // The status bar redraws itself at once; what its drawing raises is none of the run's faults.
  void ShowModeText() override {
    const KeepFloatingPointFlags keep;
    outer_.ShowModeText();
  }
  void ShowStatusPrompt(const std::string& text) override {
    const KeepFloatingPointFlags keep;
    outer_.ShowStatusPrompt(text);
  }
  std::string StatusText() const override { return outer_.StatusText(); }
  void SetStatusText(const std::string& text) override {
    const KeepFloatingPointFlags keep;
    outer_.SetStatusText(text);
  }
  // The bar is painted only by the window's events, so the indicator's beginning waits for the
  // next pass of events as well: a run that is over before it (a run of a quick series, a short
  // analysis) shows no indicator, and the bar is not rebuilt twice for nothing.
  void BeginProgress(int count) override {
    lastPosition_ = -1;
    keptPosition_ = -1;
    keptBegin_ = count;
  }
  // A transient gives its position in whole percent at every time point: the position is kept
  // and the newest goes on to the bar at each pass of events (and at the progress's end), if it
  // is a new one.
  void SetProgressPosition(int position) override { keptPosition_ = position; }
  void EndProgress() override {
    if (keptBegin_) {
      keptBegin_.reset();
      keptPosition_ = -1;
      return;
    }
    const KeepFloatingPointFlags keep;
    PassProgressOn();
    outer_.EndProgress();
  }
  // The window's events (and with them the new points' drawing) are handled a few tens of times
  // a second, however often the run polls: each round costs far more than a Newton iteration,
  // and a key waits no longer than one interval. The run polls at every few Newton iterations:
  // the interval is read on the coarse clock, whose reads cost a tenth of the fine clock's.
  int PollKeyPress() override {
    if (events_.Due()) {
      const KeepFloatingPointFlags keep;
      PassProgressOn();
      view_.ShowNewPoints();
      QApplication::processEvents(QEventLoop::AllEvents);
    }
    return view_.TakeRunKey();
  }
  double NowSeconds() override { return outer_.NowSeconds(); }

 private:
  void PassProgressOn() {
    if (keptBegin_) {
      const KeepFloatingPointFlags keep;
      outer_.BeginProgress(*keptBegin_);
      keptBegin_.reset();
    }
    if (keptPosition_ < 0 || keptPosition_ == lastPosition_) return;
    lastPosition_ = keptPosition_;
    outer_.SetProgressPosition(keptPosition_);
  }

  CG2DDraw& view_;
  RunStatus& outer_;
  UpdatePacer events_{kRunEventSeconds, PacerClock::kCoarse};
  int lastPosition_ = -1;  // the position the bar was given last
  int keptPosition_ = -1;  // the run's newest position
  std::optional<int> keptBegin_;  // the count of a progress not yet shown
};

AnalysisSessionEvents* ProgramAnalysisEvents = nullptr;

// What the windows do around the analysis of a circuit window: the circuit becomes the current
// one when the start begins; once the analysis is set up, the document windows marked to close
// at a run's start close, the other document windows are hidden, the circuit's text is read-only
// and the analysis window opens; at the end everything comes back and the circuit window is the
// active one again; a failed build shows the place of its error in the circuit window.
class PlotSessionEvents final : public AnalysisSessionEvents {
 public:
  PlotSessionEvents(CCTDraw& circuit, CG2DDraw& plot) : circuit_(circuit), plot_(plot) {}

  void Starting(int kind) override {
    circuitWasMaximized_ = circuit_.frame != nullptr && circuit_.frame->isMaximized();
    circuit_.MakeCurrent();
    CurrentAnalysisFrame = plot_.frame;
    CurrentPlotView = &plot_;
    UpdateDocumentWindows(nullptr, kUpdateCloseAtRunStart);
    if (ProgramAnalysisEvents != nullptr) ProgramAnalysisEvents->Starting(kind);
  }
  void Started(int kind, bool windows_arranged) override {
    // Placing and showing the windows lays out their bars and views; that is none of the run's
    // faults.
    const KeepFloatingPointFlags keep;
    if (windows_arranged) {
      if (circuit_.frame != nullptr) HideOtherDocumentWindows(circuit_.frame);
      circuit_.textArea->SetReadOnly(true);
    }
    if (ProgramAnalysisEvents != nullptr) ProgramAnalysisEvents->Started(kind, windows_arranged);
    if (circuit_.HasWindow()) static_cast<CG2DFrame*>(plot_.frame)->SetAnalysisDisplay(kind);
  }
  void Point(double x) override {
    if (ProgramAnalysisEvents != nullptr) ProgramAnalysisEvents->Point(x);
  }
  void RunEnded(int result) override {
    if (ProgramAnalysisEvents != nullptr) ProgramAnalysisEvents->RunEnded(result);
  }
  void Ended(const AnalysisEnd& end) override {
    const KeepFloatingPointFlags keep;
    circuit_.textArea->SetReadOnly(false);
    // A text circuit's analysis statements were written back into its text.
    if (end.statementsRewritten && circuit_.textArea->GetText() != circuit_.circuit.textArea) {
      circuit_.textArea->SetText(circuit_.circuit.textArea);
      circuit_.Edit(kEditCircuit);
    }
    UpdateDocumentWindows(nullptr, kUpdateCloseAtAnalysisEnd);
    if (end.windowsArranged) UpdateDocumentWindows(nullptr, kUpdateShow);
    if (ProgramAnalysisEvents != nullptr) ProgramAnalysisEvents->Ended(end);
    // The circuit window that opened the analysis is the active one again.
    if (circuit_.frame != nullptr && !end.final) {
      if (plot_.frame != nullptr && plot_.frame->isVisible()) plot_.frame->hide();
      ActivateDocumentFrame(*circuit_.frame);
      // It comes back as it was before the analysis: a maximized window maximized.
      if (circuitWasMaximized_ && !circuit_.frame->isMaximized()) circuit_.frame->ShowMaximized();
      circuit_.setFocus();
    }
  }
  void Failed(const AnalysisFailure& failure) override {
    circuit_.ClearCurrent();
    // The values of the run before are no longer shown on a circuit that failed to start.
    circuit_.ResetResultDisplays();
    if (ProgramAnalysisEvents != nullptr) ProgramAnalysisEvents->Failed(failure);
    if (!circuit_.HasWindow()) return;
    // The place of the build's error: the part, or the line of the circuit's text.
    FoundItem item;
    item.view = &circuit_;
    SchematicItem* part = nullptr;
    // Only a part of the circuit itself (a part inside a macro's expansion is gone by now).
    for (SchematicItem* p = circuit_.circuit.items.head; p != nullptr && failure.place.part != nullptr; p = p->next) {
      if (p == failure.place.part) part = p;
    }
    if (part != nullptr) {
      item.kind = kFoundComponent;
      item.component = part;
    } else if (failure.place.textLine >= 0) {
      item.kind = kFoundTextPosition;
      item.textPos = circuit_.textArea->LineIndex(failure.place.textLine);
    } else {
      return;
    }
    GoToFoundItem(item);
  }

 private:
  CCTDraw& circuit_;
  CG2DDraw& plot_;
  bool circuitWasMaximized_ = false;  // the circuit window's state when the analysis began
};

// ---- CG2DDraw

CG2DDraw::CG2DDraw() {
  data = &analysis;
  analysis.pointListener = this;
  // A plot starts with the colours and text font of new plots.
  TakeNewPlotColors();
  analysis.sameYScales = NewPlotViewDefaults().sameYScales;
  MapPlotPrintCommands(*this);
  MapProbeCommands();
  MapCommand(kCommandAnimateOptions, [this](int) { OnAnimateOptions(); });
  MapUpdate(kCommandAnimateOptions, [this](CommandState& state) {
    state.Enable(AnalysisSetUp() && circuitView != nullptr && circuitView->circuit.IsSchematic() && !runActive_);
  });
  MapCommand(kCommandRun, [this](int) { OnRun(); });
  MapUpdate(kCommandRun, [this](CommandState& state) { state.Enable(AnalysisSetUp() && !runActive_ && !paused_); });
  MapCommand(kCommandPause, [this](int) { OnPause(); });
  MapUpdate(kCommandPause, [this](CommandState& state) { state.Enable(runActive_ || paused_); });
  MapCommand(kCommandStop, [this](int) { OnStop(); });
  MapUpdate(kCommandStop, [this](CommandState& state) { state.Enable(runActive_ && !paused_); });
  MapCommand(kCommandAutoScale, [this](int) { AutoScalePlotCurves(); });
  MapUpdate(kCommandAutoScale, [this](CommandState& state) { state.Enable(!runActive_ && !analysis.Graphs().empty()); });
  MapCommand(kCommandProperties, [this](int) { ShowPlotProperties(*this); });
  MapUpdate(kCommandProperties, [this](CommandState& state) { state.Enable(!runActive_ && !paused_); });
  // F3 closes the analysis window (a run in progress stops first).
  MapCommand(kCommandExitAnalysis, [this](int) {
    if (frame != nullptr) QTimer::singleShot(0, frame, [f = QPointer<CMDIFrame>(frame)] {
        if (f) f->close();
      });
  });
}

CG2DDraw::~CG2DDraw() {
  // The windows are going: the analysis ends without their events.
  if (session_ != nullptr) session_->SetEvents(nullptr);
  if (AnalysisSetUp()) EndAnalysis();
  delete limitsDialog;
  analysis.pointListener = nullptr;
}

uint32_t& CG2DDraw::DisplayOptions() {
  return analysis.Setups().kinds[static_cast<size_t>(std::clamp(analysisKind, 0, kAnalysisKindCount - 1))].options;
}

std::string CG2DDraw::GetTemperatureLegend(bool range) const {
  std::string text;
  const WaveformStore& store = const_cast<AnalysisData&>(analysis).Store();
  double low = analysis.Temperature();
  double high = low;
  for (int run = 0; run < store.RunCount(); ++run) {
    low = std::min(low, store.Run(run).temperature);
    high = std::max(high, store.Run(run).temperature);
  }
  const auto number = [](double v) { return FormatLegendNumber(v); };
  if (range && low != high) {
    text = "Temperature = " + number(low) + "..." + number(high) + " ";
  } else {
    text = "Temperature = " + number(analysis.Temperature()) + " ";
  }
  const int run = analysis.RunCounter();
  if (run > 1 || !range) text += GetStepLegend(run, range);
  return text;
}

std::string CG2DDraw::GetStepLegend(int run, bool range) const {
  const AnalysisStepping& stepping = analysis.Setups().kinds[static_cast<size_t>(analysisKind)].stepping;
  const WaveformStore& store = const_cast<AnalysisData&>(analysis).Store();
  std::string text;
  for (int j = 0; j < kStepEntryCount; ++j) {
    const StepEntryTexts& entry = stepping.entries[static_cast<size_t>(j)];
    if ((entry.flags & kStepOn) == 0 || store.RunCount() == 0) continue;
    // The entry's name: "Name.Param", or the name alone for a part's value.
    std::string name = entry.name;
    if (!entry.param.empty() && !EqualsNoCase(entry.param, "VALUE")) name += "." + entry.param;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    double low = store.Run(0).stepValues[static_cast<size_t>(j)];
    double high = low;
    for (int r = 0; r < store.RunCount(); ++r) {
      low = std::min(low, store.Run(r).stepValues[static_cast<size_t>(j)]);
      high = std::max(high, store.Run(r).stepValues[static_cast<size_t>(j)]);
    }
    if (!text.empty()) text += " ";
    text += name;
    if (range && low != high) {
      text += " = " + FormatLegendNumber(low) + "..." + FormatLegendNumber(high);
    } else {
      text += " = " + FormatLegendNumber(store.Run(store.RunCount() - 1).stepValues[static_cast<size_t>(j)]);
    }
  }
  if (text.empty()) text = "Case= " + std::to_string(std::max(1, run));
  return text;
}

std::string CG2DDraw::GetGraphLabel(bool with_legend, bool range) const {
  if (!with_legend) return title;
  const std::string circuit_title = circuitView != nullptr ? circuitView->GetFrameTitle() : std::string();
  // The title the user typed in place of the circuit's name.
  const std::string name = autoTitle ? PathFileTitle(circuit_title) + PathExtension(circuit_title) : userTitle;
  return name + " " + GetTemperatureLegend(range);
}

void CG2DDraw::keyPressEvent(QKeyEvent* event) {
  // Any key ends an animation wait (Esc also stops the run).
  if (animationWaiting_) {
    animationKey_ = event->key() == Qt::Key_Escape ? kEscapeKey : std::max(event->key(), 1);
    return;
  }
  if (runActive_ && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_P)) {
    runKeys_.push_back(event->key() == Qt::Key_Escape ? kEscapeKey : 'P');
    return;
  }
  if (const int command = PlotKeyCommand(AnalysisPlotKeys(), event->modifiers(), event->key()); command != 0) {
    ExecuteCommand(*this, command);
    return;
  }
  CAPDraw::keyPressEvent(event);
}

int CG2DDraw::TakeRunKey() {
  if (runKeys_.empty()) return 0;
  const int key = runKeys_.front();
  runKeys_.pop_front();
  return key;
}

bool CG2DDraw::StartAnalysis(CCTDraw& circuit_view, int kind, bool probe) {
  if (AnalysisSetUp() || OpenAnalysisKind() != -1) return false;
  circuitView = &circuit_view;
  analysisKind = kind;
  title = kAnalysisTitles[kind];
  (void)kAnalysisTitleId;
  circuit_view.CommitTextArea();
  CircuitDocument& document = circuit_view.Document();
  Circuit& circuit = circuit_view.circuit;
  // The plot, the Limits dialog and the runs read and write the document's settings.
  analysis.UseSetups(document.analyses);
  analysis.circuitPath = document.path.empty() ? circuit_view.GetFrameTitle() : document.path;
  analysis.schematic = circuit.kind != kWindowTextCircuit;
  analysis.nodeNames.clear();
  analysis.partNames.clear();
  // The objects drawn over the plots, as the circuit keeps them, and the window's title and
  // numeric output header.
  plotObjects = DocumentPlotObjects(document);
  objectFont = document.windowData.analysisObjectFont;
  UseDocumentPlotColors(document);
  // The plot's own font as the Font command left it when the circuit was saved; the labels take
  // it once it is not the font of new plots.
  const FontSpec& kept_font = document.windowData.analysisTextFont;
  if (kept_font.height != 0 && FontSpec::Differs(kept_font, textFont)) {
    textFont = kept_font;
    CFont2 font;
    CreateFontFromSpec(font, textFont);
    labelFont = font.Font();
  }
  const AnalysisWindowSettings& window_settings = document.analysisFile.window;
  autoTitle = window_settings.autoTitle != 0;
  userTitle = window_settings.title;
  const auto& headers = window_settings.numericOutputHeaders;
  if (!headers[0].empty() || !headers[1].empty() || !headers[2].empty()) {
    numericOutputHeader = {headers[0], headers[1], headers[2]};
  }
  const int delimiter = window_settings.numericOutputDelimiter;
  numericOutputDelimiter = delimiter > 0 && delimiter < 256 ? static_cast<char>(delimiter) : ' ';
  for (size_t k = 0; k < horizontalCursor.size(); ++k) horizontalCursor[k] = window_settings.horizontalCursor[k] != 0;
  // The DSP windows the circuit file keeps.
  for (size_t k = 0; k < static_cast<size_t>(kDspKindCount); ++k) {
    const DspSettings& dsp = document.analysisFile.dsp[k];
    analysis.dspControls[k] = DspControl{dsp.on != 0, dsp.maximum, dsp.minimum, dsp.points};
  }
  // A text circuit's plot starts from the rows its window had; its statements write over them.
  if (!analysis.schematic) EnsureDefaultWaveformRows(analysis.Setups().kinds[static_cast<size_t>(kind)], kind);
  sessionEvents_ = std::make_unique<PlotSessionEvents>(circuit_view, *this);
  session_ = std::make_unique<AnalysisSession>(circuit, analysis, sessionEvents_.get());
  // The program's windows work around this analysis while it is open (the session names itself
  // off when it goes).
  SetProgramAnalysisSession(session_.get());
  if (!session_->Start(kind, probe)) {
    session_.reset();
    sessionEvents_.reset();
    if (frame != nullptr && frame->isVisible()) frame->hide();
    return false;
  }
  SetUpPlotView = this;
  InstallAnalysisMenus(kind, probe);
  if (probe) {
    EnterProbeMode();
    return SetUpPlotView == this;
  }
  OpenAnalysisLimitsDialog();
  // The performance and Monte Carlo windows the circuit keeps for this kind open again.
  if (SavedDependentPlots* saved = CurrentSavedDependentPlots()) saved->OpenSaved(*this);
  return true;
}

bool CG2DDraw::AnalysisSetUp() const { return session_ != nullptr && session_->SetUp(); }

AnalysisRunDriver* CG2DDraw::RunDriver() { return AnalysisSetUp() ? &session_->Driver() : nullptr; }

void CG2DDraw::EndAnalysis() {
  if (!AnalysisSetUp()) return;
  CloseLimitsDialog(*this);
  StoreWindowStateInDocument();
  CloseStateVariablesEditor();
  // Probe mode ends with its analysis.
  probeState = kProbeStateNone;
  probeWaveforms.clear();
  analysis.probe = false;
  CloseDependentPlots();
  // The menus go back first: the end makes the circuit window active again.
  if (SetUpPlotView == this) {
    SetUpPlotView = nullptr;
    RestoreMainMenus();
  }
  session_->End(false);
  session_.reset();
  sessionEvents_.reset();
}

void CG2DDraw::CloseDependentPlots() {
  // The dependent windows go with the analysis; their records stay with the circuit.
  for (DependentPlot* dependent : std::vector<DependentPlot*>(dependentPlots)) dependent->CloseWithAnalysis();
  dependentPlots.clear();
}

void CG2DDraw::RedrawDependentPlots() {
  // A window may close while it rebuilds: the list is walked as it was.
  for (DependentPlot* dependent : std::vector<DependentPlot*>(dependentPlots)) dependent->RebuildData();
}

void CG2DDraw::DetachFromCircuit() {
  // The circuit is gone: nothing of the analysis may reach it any more.
  circuitView = nullptr;
  analysis.KeepOwnSetups();
  delete limitsDialog;
  // The engine data go; the circuit they were built from is gone already.
  session_.reset();
  sessionEvents_.reset();
  if (SetUpPlotView == this) {
    SetUpPlotView = nullptr;
    RestoreMainMenus();
  }
}

void CG2DDraw::StoreWindowStateInDocument() {
  if (circuitView == nullptr) return;
  StoreWindowSettingsInDocument();
  StoreDependentPlotsInDocument();
}

void CG2DDraw::StoreDependentPlotsInDocument() {
  if (circuitView == nullptr || !AnalysisSetUp()) return;
  // The records of this kind are the open windows, in their order; the other kinds' stay.
  AnalysisFileData& file = circuitView->Document().analysisFile;
  const int kind = analysisKind;
  std::erase_if(file.performanceWindows, [kind](const PerformanceWindowRecord& w) { return w.kind == kind; });
  std::erase_if(file.monteCarloWindows, [kind](const MonteCarloWindowRecord& w) { return w.kind == kind; });
  std::erase_if(file.graph3dWindows, [kind](const Graph3DWindowRecord& w) { return w.kind == kind; });
  for (DependentPlot* dependent : dependentPlots) dependent->StoreRecord(file);
}

void CG2DDraw::StoreWindowSettingsInDocument() {
  if (circuitView == nullptr) return;
  AnalysisWindowSettings& w = circuitView->Document().analysisFile.window;
  w.autoTitle = autoTitle ? 1 : 0;
  w.title = userTitle;
  w.numericOutputHeaders = {numericOutputHeader.left, numericOutputHeader.centre, numericOutputHeader.right};
  w.numericOutputDelimiter = static_cast<unsigned char>(numericOutputDelimiter);
  for (size_t k = 0; k < horizontalCursor.size(); ++k) w.horizontalCursor[k] = horizontalCursor[k] ? 1 : 0;
}

void CG2DDraw::PlotObjectsChanged() {
  if (circuitView == nullptr) return;
  StoreDocumentPlotObjects(circuitView->Document(), plotObjects);
  circuitView->Edit(kEditSettings);
}

void CG2DDraw::ViewSettingsChanged() {
  if (circuitView == nullptr) return;
  // The circuit keeps the plot's font with its analysis settings.
  circuitView->Document().windowData.analysisTextFont = textFont;
  circuitView->Edit(kEditSettings);
}

void CG2DDraw::PlotColorsChanged(const PlotColorValues& before) {
  if (circuitView == nullptr) return;
  CircuitDocument& document = circuitView->Document();
  CircuitWindowData& c = document.windowData;
  AnalysisWindowSettings& w = document.analysisFile.window;
  const PlotColorValues now = PlotColors();
  bool changed = false;
  const auto keep = [&](int value, int was, auto& field, uint32_t key) {
    if (value == was) return;
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    w.colorKeys |= key;
    changed = true;
  };
  keep(now.gridSlot, before.gridSlot, c.analysisGridColor, kPlotKeyGrid);
  keep(now.graphBackgroundSlot, before.graphBackgroundSlot, c.analysisGraphBackground, kPlotKeyGraphBackground);
  keep(now.windowBackgroundSlot, before.windowBackgroundSlot, c.analysisWindowBackground, kPlotKeyWindowBackground);
  keep(now.selectSlot, before.selectSlot, w.selectColor, kPlotKeySelect);
  keep(now.selectBoxSlot, before.selectBoxSlot, w.selectBoxColor, kPlotKeySelectBox);
  // The fonts carry their colours; the text font comes back when it differs from a new plot's.
  if (FontSpec::Differs(now.textFont, before.textFont)) {
    c.analysisTextFont = now.textFont;
    changed = true;
  }
  if (FontSpec::Differs(now.objectFont, before.objectFont)) {
    c.analysisObjectFont = now.objectFont;
    changed = true;
  }
  if (changed) circuitView->Edit(kEditSettings);
}

void CG2DDraw::UseDocumentPlotColors(const CircuitDocument& document) {
  const CircuitWindowData& c = document.windowData;
  const AnalysisWindowSettings& w = document.analysisFile.window;
  PlotColorValues colors = PlotColors();
  if ((w.colorKeys & kPlotKeyGrid) != 0) colors.gridSlot = c.analysisGridColor;
  if ((w.colorKeys & kPlotKeyGraphBackground) != 0) colors.graphBackgroundSlot = c.analysisGraphBackground;
  if ((w.colorKeys & kPlotKeyWindowBackground) != 0) colors.windowBackgroundSlot = c.analysisWindowBackground;
  if ((w.colorKeys & kPlotKeySelect) != 0) colors.selectSlot = w.selectColor;
  if ((w.colorKeys & kPlotKeySelectBox) != 0) colors.selectBoxSlot = w.selectBoxColor;
  SetPlotColors(colors);
}

void CG2DDraw::OpenAnalysisLimitsDialog() {
  if (limitsDialog == nullptr) {
    limitsDialog = new CLimitDlg(*this, window());
    QObject::connect(limitsDialog, &QObject::destroyed, this, [this] { limitsDialog = nullptr; });
  }
  limitsDialog->LimitDlgSyncRows();
  limitsDialog->show();
  limitsDialog->raise();
}

bool CG2DDraw::LimitsDialogOpen() const { return limitsDialog != nullptr && limitsDialog->isVisible(); }

void CG2DDraw::OpenSteppingDialog() {
  if (!AnalysisSetUp() || runActive_ || paused_) return;
  if (limitsDialog != nullptr) limitsDialog->ApplyToView();
  // The names come from the circuit the analysis built.
  SteppableNames names;
  if (circuitView != nullptr) RunDriver()->InContext([&] { names = CollectSteppableNames(RunDriver()->Context(), RunDriver()->Build(), circuitView->circuit, false); });
  RunSteppingDialog(*this, names);
  if (limitsDialog != nullptr) limitsDialog->LimitDlgSyncRows();
}

bool CG2DDraw::NumericOutputExists() const {
  std::error_code error;
  return !numericOutputPath.empty() && std::filesystem::is_regular_file(numericOutputPath, error);
}

void CG2DDraw::OnRun() {
  if (!AnalysisSetUp() || paused_ || runActive_) return;
  // In probe mode Run is New Run.
  if (probeState != kProbeStateNone) {
    ProbeNewRun();
    return;
  }
  RunAnalysisKind();
}

void CG2DDraw::OnPause() {
  if (paused_) {
    resume_ = true;
    return;
  }
  resume_ = false;
  if (!runActive_) return;
  runActive_ = false;
  paused_ = true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
    if (resume_ || closeWhilePaused_) loop.quit();
  });
  poll.start(10);
  loop.exec();
  paused_ = false;
  resume_ = false;
  runActive_ = true;
  if (closeWhilePaused_) {
    closeWhilePaused_ = false;
    runKeys_.push_back(kEscapeKey);
    closeAfterRun = true;
  }
}

void CG2DDraw::OnStop() {
  if (runActive_ && !paused_) runKeys_.push_back(kEscapeKey);
}

bool CG2DDraw::CheckDspPointCount() {
  // A DSP window whose number of points is no allowed power of 2 keeps the run from starting;
  // the DSP Parameters dialog opens for it.
  if (DspPointCountAllowed(analysis.dspControls[static_cast<size_t>(analysisKind)], FieldExpressionContext())) return true;
  ShowMessage("E", kDspPointCountMessage);
  QTimer::singleShot(0, [] {
    if (UiApplication::Current() != nullptr && UiApplication::Current()->MainWindow() != nullptr) {
      UiApplication::Current()->MainWindow()->OnCommand(kCommandDspParameters);
    }
  });
  return false;
}

int CG2DDraw::RunAnalysisKind() {
  if (!AnalysisSetUp()) return 0;
  if (limitsDialog != nullptr) limitsDialog->ApplyToView();
  if (!CheckDspPointCount()) {
    lastResult = kErrorReported;
    return kErrorReported;
  }
  // The run rewrites the numeric output file: a window that shows it closes.
  if (numericOutputWindow != nullptr) numericOutputWindow->close();
  runActive_ = true;
  plottingStopped = false;
  // The run stores new values: no graph is normalised any more.
  normalizations.clear();
  runKeys_.clear();
  legendUpdates = false;
  running = true;
  // The points are drawn by the run's passes of events (its key polls) and at its end.
  drawAtEventPasses = true;
  setFocus();
  PlotRunResults results(*this);
  PlotRunStatus status(*this, ProgramRunStatus());
  const double start = NowSeconds();
  int result = kOk;
  {
    if (probeState != kProbeStateNone) BeginProbeRows(probeState == kProbeStateFirstRun);
    AnalysisRunRequest request;
    // A probe run writes no numeric output: the file of the last ordinary run stays.
    request.numericOutput = probeState == kProbeStateNone;
    // The circuit's window names its analysis files after its own title.
    if (circuitView != nullptr) request.numericOutputPath = circuitView->MakeAnalysisFileName(analysisKind, "NO", false);
    request.title = numericOutputHeader;
    request.delimiter = numericOutputDelimiter;
    // The run's keys (Esc, Pause, P) and progress go through this window.
    request.status = &status;
    // State variables the State Variables editor changed (edited, cleared, read or written):
    // this transient run starts from them as they stand, whatever its State Variables option.
    const std::unique_ptr<StateVariablesSnapshot> edited_state =
        analysisKind == kKindTransient ? TakeChangedStateVariables(session_->Driver().Context()) : nullptr;
    if (edited_state != nullptr) {
      request.adjustInputs = [&edited_state](RunInputs& inputs) {
        inputs.stateVariables = edited_state.get();
        inputs.options = (inputs.options & ~kLimitsStateVariablesMask) |
                         (static_cast<uint32_t>(kStateVariablesRead) << kLimitsStateVariablesShift);
      };
    }
    runLoop_ = &session_->Loop();
    result = session_->Run(results, request);
    runLoop_ = nullptr;
    EndProbeRows();
  }
  lastRunSeconds = NowSeconds() - start;
  if (probeState == kProbeStateNone) numericOutputPath = session_->NumericOutputPath();
  FinishRun(result);
  return result;
}

void CG2DDraw::AutoScalePlotCurves() {
  // The current graph's plot group; the other groups keep their scales.
  const int current = CurrentGraph();
  if (runActive_ || current < 0) return;
  const int group = analysis.Graphs()[static_cast<size_t>(current)].plotGroup;
  AutoScaleGroup(analysis.MutableGraphs(), group, analysis.ScaleContext(false), analysis.AllGraphsHaveData());
  InvalidateAll();
}

bool CG2DDraw::UpdatePlotAfterRun() {
  std::vector<PlotGraph>& graphs = analysis.MutableGraphs();
  if (!analysis.AllGraphsHaveData()) return false;
  SetAutoAxesToData(graphs);
  PlotScaleContext context = analysis.ScaleContext(true);
  ShareGroupRanges(graphs, context);
  ComputeNiceRanges(graphs, context, true, true, true);
  return true;
}

void CG2DDraw::FinishRun(int error) {
  running = false;
  drawAtEventPasses = false;
  runActive_ = false;
  legendUpdates = false;
  lastResult = error;
  // The run's prompt ("Running AC Analysis.") goes with the run, as a transient's goes with its
  // progress bar.
  ProgramRunStatus().ShowStatusPrompt(std::string());
  if (error != kOk && error != kErrorReported && error != kErrorStoppedByUser) {
    ShowMessage("dE", nullptr, MessageIdForFailure(error));
    lastResult = kErrorReported;
  }
  // The layout the run drew its points for, before the end rescales the graphs to their data.
  const std::vector<GraphLayout> run_layouts = Layouts();
  if (error == kOk || error == kErrorStoppedByUser) UpdatePlotAfterRun();
  RedrawDependentPlots();
  // The cursors go to the ends of the new data.
  if (analysis.AllGraphsHaveData()) PlaceAllCursors(analysis, alignCursors);
  // What the run drew is the final picture where nothing of it changed; else it is drawn afresh
  // (straight into the window, where the run left nothing to draw over it).
  if (error != kOk) {
    InvalidateAll();
  } else if (!FinishRunPicture(run_layouts)) {
    InvalidateAllWhenShown();
  }
  // The circuit window takes the run's values (a schematic's currents, powers and conditions)
  // while the engine still holds them.
  if (circuitView != nullptr && RunDriver() != nullptr && RunDriver()->Engine() != nullptr) {
    const KeepFloatingPointFlags keep;
    const bool probe = probeState != kProbeStateNone;
    RunDriver()->InContext([&] { circuitView->AnalysisRunEnded(*RunDriver(), error, probe); });
  }
  // A schematic's LED and seven-segment displays show the states the run left (a text circuit's
  // window shows nothing of the run: it is not drawn again).
  if (circuitView != nullptr && circuitView->circuit.IsSchematic()) circuitView->InvalidateAll();
  StoreWindowStateInDocument();
  if (limitsDialog != nullptr) limitsDialog->LimitDlgSyncRows();
  // The count of the run's digital warnings, in the self-closing note (a probe run shows none).
  if (probeState == kProbeStateNone && RunDriver() != nullptr) {
    if (const std::string summary = DigitalWarningSummary(*RunDriver()); !summary.empty()) CTimerDialog note(this, summary);
  }
  if (closeAfterRun && frame != nullptr) {
    closeAfterRun = false;
    QTimer::singleShot(0, frame, [f = QPointer<CMDIFrame>(frame)] {
      if (f) f->close();
    });
  }
}

// ---- CG2DFrame

CG2DFrame::CG2DFrame() {
  kind = kWindowPlot2D;
  view = &view_;
  view_.frame = this;
  SetView(&view_);
  // The window's own tool bar: the drawing, scale and cursor modes, the Go To sheets, the
  // display options and the rest of the plot's commands.
  SetupWindowToolBar(view_);
}

CG2DFrame::~CG2DFrame() = default;

void CG2DFrame::SetAnalysisDisplay(int kind_of_analysis) {
  view_.analysisKind = kind_of_analysis;
  SetTitle(kAnalysisTitles[kind_of_analysis]);
  if (MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr) {
    if (mdiArea() == nullptr) main->CreateDocumentFrame(this);
    // Beside the circuit window: the plot takes the right part of the client area.
    const QSize area = main->MdiClient().viewport()->size();
    setGeometry(area.width() / 3, 0, area.width() - area.width() / 3, area.height());
  }
  show();
  raise();
  view_.setFocus();
}

void CG2DFrame::closeEvent(QCloseEvent* event) {
  if (view_.Paused()) {
    view_.OnPause();  // ends the pause; the run then stops and the window closes
    view_.closeAfterRun = true;
    view_.OnStop();
    event->ignore();
    return;
  }
  if (view_.Running()) {
    view_.closeAfterRun = true;
    view_.OnStop();
    event->ignore();
    return;
  }
  // The window goes with its analysis; the circuit keeps the settings, and its next analysis
  // opens a new window.
  view_.EndAnalysis();
  if (view_.circuitView != nullptr && view_.circuitView->plotFrame == this) view_.circuitView->plotFrame = nullptr;
  CAPFrame::closeEvent(event);
}

CG2DFrame* AnalysisPlotFrameOf(CCTDraw& circuit_view) {
  if (circuit_view.plotFrame != nullptr) return static_cast<CG2DFrame*>(circuit_view.plotFrame);
  auto* frame = new CG2DFrame;
  frame->PlotView().circuitView = &circuit_view;
  circuit_view.plotFrame = frame;
  // The plot window goes with its circuit window.
  QObject::connect(&circuit_view, &QObject::destroyed, frame, [frame] {
    frame->PlotView().DetachFromCircuit();
    frame->deleteLater();
  });
  return frame;
}

void RunCircuitProbe(CCTDraw& circuit_view, int kind) {
  if (kind < 0 || kind >= kAnalysisKindCount || OpenAnalysisKind() != -1 || SetUpPlotView != nullptr) return;
  CG2DFrame* frame = AnalysisPlotFrameOf(circuit_view);
  frame->PlotView().StartAnalysis(circuit_view, kind, true);
}

void RunCircuitAnalysis(CCTDraw& circuit_view, int kind) {
  if (kind < 0 || kind >= kAnalysisKindCount || OpenAnalysisKind() != -1 || SetUpPlotView != nullptr) return;
  CG2DFrame* frame = AnalysisPlotFrameOf(circuit_view);
  frame->PlotView().StartAnalysis(circuit_view, kind);
}

CG2DDraw* ActivePlotView() { return SetUpPlotView; }

void SetProgramAnalysisEvents(AnalysisSessionEvents* events) { ProgramAnalysisEvents = events; }
