// Probe mode of the analysis plot view: the first run keeps every point of the analysis in its
// run-data file; clicks on the circuit window add probe waveforms, which are then plotted from
// the kept points by a replay of the file (no simulation).
#include <algorithm>
#include <cctype>
#include <string>

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/run_control.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"
#include "plots/circuit_plot_names.h"
#include "plots/expression_menu_texts.h"
#include "plots/run_data_file.h"
#include "plots/tools/probe_expressions.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/probe_commands.h"

namespace {

// The menu choices of the view's analysis kind.
const ProbeMenuRecord& ProbeMenuOf(int kind) {
  // Kinds outside 0 to 2 use the nearest record, so the index stays within the table.
  return ProbeSettings[static_cast<size_t>(std::clamp(kind, 0, 2))];
}

constexpr int kAddExpressionTemplate = 16082;
constexpr int kAddExpressionEdit = 10;
constexpr int kPowerTemplate = 112;
constexpr int kPowerList = 1012;
constexpr int kSelectNodesTemplate = 16080;
constexpr int kSelectDeviceVariablesTemplate = 16083;
constexpr int kDeletePlotsTemplate = 12201;
constexpr int kDeletePlotsHelp = 16081;
// The Y power items of the transient and DC menus, and the X ones.
constexpr int kTransientYPower = 16010;
constexpr int kDcYPower = 16054;
constexpr int kTransientXPower = 16021;
constexpr int kDcXPower = 16057;

// The Add Expression dialog: one expression field whose right-click menu offers the circuit's
// node voltages and device variables.
class CAddExpressionDlg : public CDialog2 {
 public:
  // The menu builder keeps the circuit pointer and a reference to the run context, so both must
  // outlive the dialog. Without a circuit the field has no variables menu, but expressions can
  // still be typed.
  CAddExpressionDlg(const std::string& text, Circuit* circuit, const RunContext& run, int kind, QWidget* parent)
      : CDialog2(kAddExpressionTemplate, nullptr, parent) {
    setWindowTitle("Add Expression");
    helpId = kAddExpressionTemplate;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter an expression, or click the right mouse button in the edit field.", this));
    edit_ = new CEditExpr(this);
    SetControlId(*edit_, kAddExpressionEdit);
    edit_->setText(QString::fromStdString(text));
    edit_->setMinimumWidth(360);
    layout->addWidget(edit_);
    AddStandardButtons(*layout);
    if (circuit == nullptr) return;
    // The node voltages and the device variables of the circuit, as the Limits dialog offers them.
    edit_->buildVariablesMenu = [this, circuit, &run, kind](QMenu& menu) {
      // The numbering runs on across all submenus and in step with texts_: the third item has the
      // id kFirstDataCommand + 2 and its text is texts_[2]. Adding an item without its text would
      // shift every later choice.
      int next = kFirstDataCommand;
      const auto add_group = [&](const char* title, const std::vector<std::string>& items) {
        if (items.empty()) return;
        QMenu* popup = menu.addMenu(title);
        for (const std::string& item : items) {
          texts_.push_back(item);
          popup->addAction(QString::fromStdString(item))->setData(next++);
        }
      };
      std::vector<std::string> voltages;
      for (const std::string& node : CircuitAnalogNodeNames(*circuit)) voltages.push_back(NodeVoltageItem(node));
      add_group("Node Voltages", voltages);
      const std::vector<DeviceVariablePart> parts = CircuitDeviceVariableParts(run);
      for (const DeviceVariableGroup& group : DeviceVariableGroups()) {
        if (group.transientOnly && kind != kKindTransient) continue;
        add_group(group.title, DeviceVariableItems(group.symbolClass, parts));
      }
    };
    edit_->applyCommand = [this](CEditExpr& field, int command) {
      const size_t at = static_cast<size_t>(command - kFirstDataCommand);
      // The first test matters because a lower id would give a negative difference, which turns
      // into a huge index.
      if (command >= kFirstDataCommand && at < texts_.size()) field.insert(QString::fromStdString(texts_[at]));
    };
  }

  void OnOK() override {
    // The text is copied out before the dialog closes. A field of blanks becomes empty, which
    // AddProbeExpression treats like a cancel.
    text = edit_->text().trimmed().toStdString();
    CDialog2::OnOK();
  }

  CEditExpr* Edit() const { return edit_; }
  std::string text;

 private:
  CEditExpr* edit_ = nullptr;
  std::vector<std::string> texts_;
};

// The Power dialog: the two or three power functions a click may plot.
class CProbePowerDlg : public CDialog2 {
 public:
  CProbePowerDlg(const std::vector<std::string>& choices, QWidget* parent) : CDialog2(kPowerTemplate, nullptr, parent) {
    setWindowTitle("Power");
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    SetControlId(*list_, kPowerList);
    for (const std::string& choice : choices) list_->addItem(QString::fromStdString(choice));
    // The first function is selected beforehand, so OK without a click takes it.
    list_->setCurrentRow(0);
    layout->addWidget(list_);
    AddStandardButtons(*layout);
  }

  void OnOK() override {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    text = chosen.isEmpty() ? std::string() : chosen.front()->text().toStdString();
    CDialog2::OnOK();
  }

  std::string text;

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace

// A circuit window's clicks count as probes only if it is the circuit of this view, probing is on
// and no run is active or paused.
bool CG2DDraw::ProbesCircuit(const CCTDraw& view) const {
  return probeState != kProbeStateNone && circuitView == &view && AnalysisSetUp() && !runActive_ && !paused_;
}

void CG2DDraw::EnterProbeMode() {
  analysis.probe = true;
  probeWaveforms.clear();
  // The state must be set before StartProbeRun, which reads it to choose between filling the
  // run-data file and replaying it.
  probeState = kProbeStateFirstRun;
  const int result = StartProbeRun();
  if (result != kOk) {
    // The run showed its message; the analysis window closes.
    if (frame != nullptr) frame->close();
    return;
  }
  probeWaveforms.clear();
  probeState = kProbeStateIdle;
}

// Replaces the rows and run-data option of the current analysis kind with ones made from the probe
// waveforms, until EndProbeRows puts the user's back. Calls must come in pairs: a second call
// before the end would keep the probe rows as if they were the user's own.
void CG2DDraw::BeginProbeRows(bool first_run) {
  AnalysisKindSetup& setup = analysis.Setups().kinds[static_cast<size_t>(analysisKind)];
  probeKeptRows_ = setup.rows;
  probeKeptOptions_ = setup.options;
  probeRowsIn_ = true;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  ProbeNames names;
  names.nodeName = [this](int node, bool digital) {
    (void)digital;
    for (const auto& [name, net] : analysis.nodeNames) {
      if (net == node) return name;
    }
    // A node without a name is named by its number.
    return std::to_string(node);
  };
  // The sweep source comes from the DC setup whatever kind is being probed.
  names.dcSweepSource = analysis.Setups().kinds[static_cast<size_t>(kKindDc)].limits[kDcVariable1Name];
  std::vector<ProbeWaveform> plotted = probeWaveforms;
  if (first_run) {
    // The first run plots node 1 (or the lowest node with a name) while it fills the file.
    ProbeWaveform w = InitProbeWaveform(menu, 0);
    int lowest = -1;
    // Node 0 and negative numbers are passed over: from nodes 0, 5 and 3 this picks 3.
    for (const auto& [name, net] : analysis.nodeNames) {
      if (net > 0 && (lowest == -1 || net < lowest)) lowest = net;
    }
    w.node = lowest;
    // With no usable node the row plots F or T instead, so that the run still has an expression to
    // plot.
    if (lowest == -1) w.yExpression = analysisKind == kKindAc ? "F" : "T";
    plotted = {w};
  }
  setup.rows = ProbeWaveformRows(analysisKind, menu, plotted, names);
  const int mode = first_run ? kRunDataSave : kRunDataRetrieve;
  // Only the run-data bits are replaced: they are cleared by the mask, then the mode is shifted
  // into their place. The other options stay as the user set them.
  setup.options = (setup.options & ~kLimitsRunDataMask) | (static_cast<uint32_t>(mode) << kLimitsRunDataShift);
}

void CG2DDraw::EndProbeRows() {
  // The flag lets this be called when no rows were exchanged; without it, the user's rows would be
  // overwritten by an empty list.
  if (!probeRowsIn_) return;
  // The kind must be the one BeginProbeRows saw, or the kept rows would go into another analysis.
  AnalysisKindSetup& setup = analysis.Setups().kinds[static_cast<size_t>(analysisKind)];
  setup.rows = std::move(probeKeptRows_);
  setup.options = probeKeptOptions_;
  probeKeptRows_.clear();
  probeRowsIn_ = false;
}

// Carries out what probeState asks for. A new or first run performs the analysis and then drops
// its own plot, while any other state replays the kept points for the current waveforms. Once past
// the setup check, the state ends as idle, even when the run fails.
int CG2DDraw::StartProbeRun() {
  if (!AnalysisSetUp()) return kErrorReported;
  if (probeState == kProbeStateNewRun) probeState = kProbeStateFirstRun;
  const bool first_run = probeState == kProbeStateFirstRun;
  // Without waveforms a replay has nothing to plot, so the graphs are just emptied. This is how
  // deleting the last waveform clears the view.
  if (!first_run && probeWaveforms.empty()) {
    analysis.ClearGraphs();
    InvalidateAll();
    probeState = kProbeStateIdle;
    return kOk;
  }
  const int result = RunAnalysisKind();
  // Graph i plots probe waveform i; a hidden one is kept but not drawn.
  std::vector<PlotGraph>& graphs = analysis.MutableGraphs();
  // Both bounds are needed because a run need not leave one graph for each waveform.
  for (size_t i = 0; !first_run && i < graphs.size() && i < probeWaveforms.size(); ++i) {
    graphs[i].hidden = probeWaveforms[i].hidden;
  }
  if (first_run) {
    // The first run's own plot goes; the clicks choose what is plotted.
    analysis.ClearGraphs();
    InvalidateAll();
  }
  probeState = kProbeStateIdle;
  return result;
}

// The common way to add one waveform: it is set up from the menus, completed by the callback, and
// plotted together with those already there. Stale data is renewed first, as the replay reads the
// kept points.
int CG2DDraw::AddProbeWaveform(const std::function<void(ProbeWaveform&)>& fill) {
  if (probeState == kProbeStateNone || !AnalysisSetUp()) return kErrorReported;
  if (const int error = RefreshStaleProbeData(); error != kOk) return error;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  // In One Trace mode the old waveforms go before the count is taken, so kept is 0 and a failed
  // plot leaves no waveform at all.
  if (menu.traceMode == kCommandOneTrace) probeWaveforms.clear();
  const size_t kept = probeWaveforms.size();
  ProbeWaveform w = InitProbeWaveform(menu, static_cast<int>(probeWaveforms.size()));
  fill(w);
  probeWaveforms.push_back(std::move(w));
  return ReplotProbeAdditions(kept);
}

int CG2DDraw::ProbeNode(int node, bool digital) {
  // A negative number means no node; it adds nothing and is not an error.
  if (node < 0) return kOk;
  return AddProbeWaveform([node, digital](ProbeWaveform& w) {
    w.node = node;
    w.digital = digital;
  });
}

// Plots what a word of the circuit stands for. Nodes are tried before parts, so a word that names
// both plots the node; a word that names neither is ignored without an error.
int CG2DDraw::ProbePlotVariable(const std::string& word) {
  if (word.empty() || probeState == kProbeStateNone || !AnalysisSetUp() || circuitView == nullptr) return kOk;
  // In noise mode the words do not matter: a click plots the noise.
  if (ProbeIsNoiseMode()) return AddProbeWaveform([](ProbeWaveform& w) { w.partName = std::string(); });
  const int node = ProbeNodeOfWord(analysis.nodeNames, word);
  if (node >= 0) return ProbeNode(node, false);
  BuiltPart part;
  bool found = false;
  // The lookup reads the built circuit, so it has to run inside the driver's context. The result
  // is copied to locals for use afterwards.
  RunDriver()->InContext([&] { found = LookUpBuiltPart(RunDriver()->Context(), word, part); });
  if (!found) return kOk;
  constexpr int kMacroKind = 22;
  constexpr int kSubcircuitKind = 49;
  // Digital parts, macros and subcircuits are offered through the general variable list, here
  // without pins. Other parts offer the functions of their device classes.
  if (part.digital || part.kind == kMacroKind || part.kind == kSubcircuitKind) return ProbeSelectVariables(part.name, {});
  return ProbeSelectDeviceVariables(part.name, part.deviceClasses);
}

// Holds only for AC, and one axis is enough: either of two X choices or either of two Y choices
// turns it on.
bool CG2DDraw::ProbeIsNoiseMode() const {
  if (analysisKind != kKindAc) return false;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  return menu.x.variable == 16043 || menu.x.variable == 16044 || menu.y.variable == 16032 || menu.y.variable == 16033;
}

// Runs the analysis again if the circuit, its run-data file or changed limits make the kept points
// out of date. The waveform list is left alone although the graphs are cleared, so the caller's
// next replay plots the earlier waveforms again from the new data.
int CG2DDraw::RefreshStaleProbeData() {
  const size_t k = static_cast<size_t>(analysisKind);
  if (!RunDataIsStale(analysis.circuitPath, RunDataFileName(analysis.circuitPath, analysis.schematic, analysisKind),
                      analysis.limitsChanged[k])) {
    return kOk;
  }
  probeState = kProbeStateNewRun;
  return StartProbeRun();
}

// The first kept waveforms are those known from before the addition. With 3 kept and 2 added, a
// failure cuts the list from 5 back to 3 and plots again. The caller gets the first error, not the
// result of the second replay.
int CG2DDraw::ReplotProbeAdditions(size_t kept) {
  const int result = ReplotProbe();
  if (result == kOk) return kOk;
  // The new waveforms could not be plotted: they go, and the others are plotted again.
  if (probeWaveforms.size() > kept) probeWaveforms.resize(kept);
  ReplotProbe();
  return result;
}

// Turns a click on the circuit into a waveform. Noise mode ignores what was hit, and a request for
// the variable list goes to the selection dialog. Otherwise node, part and pins are taken from the
// target, with power handled apart because it may have to ask.
int CG2DDraw::ProbeClick(const ProbeClickTarget& target) {
  if (probeState == kProbeStateNone || !AnalysisSetUp() || circuitView == nullptr) return kOk;
  if (const int error = RefreshStaleProbeData(); error != kOk) return error;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  if (ProbeIsNoiseMode()) return AddProbeWaveform([](ProbeWaveform& w) { w.partName = std::string(); });
  if (target.selectVariables) return ProbeSelectVariables(target.partName, target.pins);
  // The waveform stays local until all choices are made. A cancelled power dialog or a click on
  // nothing thus leaves the list unchanged, in One Trace mode too.
  ProbeWaveform w = InitProbeWaveform(menu, static_cast<int>(probeWaveforms.size()));
  w.node = target.node;
  w.digital = target.digital;
  if (!target.partName.empty()) {
    w.partName = target.partName;
    w.pinLetters[0] = target.pinLetters[0];
    w.pinLetters[1] = target.pinLetters[1];
  }
  // Power: the part's power or the circuit's totals, chosen for each axis that asks for it.
  const bool y_power = menu.y.variable == kTransientYPower || menu.y.variable == kDcYPower;
  const bool x_power = menu.x.variable == kTransientXPower || menu.x.variable == kDcXPower;
  if (y_power || x_power) {
    const std::vector<std::string> choices = ProbePowerChoices(target.onPart, target.deviceClasses, target.partName);
    if (choices.empty()) {
      // The part has no power of its own: the click goes on as an ordinary one and plots the
      // voltage of what it hit against the kind's usual X variable.
      if (y_power) w.yVariable = menu.y.firstVariable;
      if (x_power) w.xVariable = ProbeMenuDefaults[static_cast<size_t>(std::clamp(analysisKind, 0, 2))].x.variable;
    } else {
      std::string y_text;
      std::string x_text;
      // A cancel ends the click without an error, and at this point nothing has been added. If
      // both axes ask for power, cancelling the second also discards the first choice.
      if (y_power && ChooseProbePower(y_text, choices, target.screenPoint, target.circuitRight) != kOk) return kOk;
      if (x_power && ChooseProbePower(x_text, choices, target.screenPoint, target.circuitRight) != kOk) return kOk;
      w.yExpression = y_text;
      w.xExpression = x_text;
      // The expressions alone define a power waveform, so the node and part taken from the click
      // are removed.
      w.node = -1;
      w.partName.reset();
      w.digital = false;
      if (menu.traceMode == kCommandOneTrace) probeWaveforms.clear();
      const size_t kept = probeWaveforms.size();
      probeWaveforms.push_back(std::move(w));
      return ReplotProbeAdditions(kept);
    }
  }
  // This must come before the One Trace clearing, or a click that hit neither a node nor a part
  // would erase the current plot.
  if (w.node < 0 && !w.partName.has_value()) return kOk;
  if (menu.traceMode == kCommandOneTrace) probeWaveforms.clear();
  const size_t kept = probeWaveforms.size();
  probeWaveforms.push_back(std::move(w));
  return ReplotProbeAdditions(kept);
}

// Puts the chosen function into target, without asking if there is only one. On a cancel or an
// empty choice target stays untouched and an error is returned, which ProbeClick treats as the end
// of the click.
int CG2DDraw::ChooseProbePower(std::string& target, const std::vector<std::string>& choices, const QPoint& screen_point,
                               int circuit_right) {
  if (choices.empty()) return kErrorReported;
  if (choices.size() == 1) {
    target = choices.front();
    return kOk;
  }
  CProbePowerDlg dialog(choices, window());
  dialog.adjustSize();
  // At the click, moved left so that it stays inside the circuit window.
  QPoint at = screen_point;
  // With a right edge of 800, a width of 300 and a click at 650, the dialog moves to 500. An edge
  // of 0 or less turns this off.
  if (circuit_right > 0 && at.x() + dialog.width() > circuit_right) at.setX(circuit_right - dialog.width());
  dialog.move(at);
  if (dialog.DoModal() != kIdOk || dialog.text.empty()) return kErrorReported;
  target = dialog.text;
  return kOk;
}

int CG2DDraw::AddProbeSelections(const std::vector<ProbeSelectionEntry>& entries, const std::vector<int>& chosen) {
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  // A cancelled dialog arrives here as an empty list, and leaving now keeps the present plots in
  // One Trace mode.
  if (chosen.empty()) return kOk;
  // Clearing once before the loop lets several lines chosen together stay together, even in One
  // Trace mode. They are plotted by one replay, so if it fails they all go.
  if (menu.traceMode == kCommandOneTrace) probeWaveforms.clear();
  const size_t kept = probeWaveforms.size();
  for (const int index : chosen) {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) continue;
    const ProbeSelectionEntry& entry = entries[static_cast<size_t>(index)];
    ProbeWaveform w = InitProbeWaveform(menu, static_cast<int>(probeWaveforms.size()));
    // An entry gives either an expression or a node; the node counts only when the expression is
    // empty.
    if (!entry.yExpression.empty()) {
      w.yExpression = entry.yExpression;
      w.partName = std::string();
    } else {
      w.node = entry.node;
      w.digital = entry.digital;
    }
    probeWaveforms.push_back(std::move(w));
  }
  return ReplotProbeAdditions(kept);
}

namespace {

// The selection dialog of probe mode; the indexes of the chosen lines, empty when cancelled.
std::vector<int> ChooseProbeLines(int template_id, const std::vector<ProbeSelectionEntry>& entries, QWidget* parent) {
  CGetMultSelectDlg dialog(template_id, parent);
  dialog.caption = "Select Variables";
  dialog.listFlags = kListReportItemNumbers | kListHalfTabStop;
  // The lines keep the order of the entries, because the dialog's answer is used as indexes into
  // them.
  for (const ProbeSelectionEntry& entry : entries) dialog.itemTexts.push_back(entry.text);
  if (dialog.DoModal() != kIdOk) return {};
  return dialog.selectedItems;
}

}  // namespace

int CG2DDraw::ProbeSelectVariables(const std::string& part, const std::vector<ProbeSelectionNode>& pins) {
  if (circuitView == nullptr || !AnalysisSetUp()) return kOk;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  // The letter comes from the Y menu's current choice, so the same part can offer different lines
  // after that choice changes.
  const char letter = ProbeVariableLetter(analysisKind, menu.y.variable, menu.y.firstVariable);
  std::vector<ProbeSelectionEntry> entries;
  // The entries are built inside the driver's context because the device variables come from the
  // last build. The dialog opens only after the context is left.
  RunDriver()->InContext([&] {
    entries = ProbeSelectionEntries(letter, part, pins, CircuitProbeNodes(circuitView->circuit),
                                    CircuitDeviceVariableParts(RunDriver()->Context()), [this](int node, bool digital) {
                                      (void)digital;
                                      for (const auto& [name, net] : analysis.nodeNames) {
                                        if (net == node) return name;
                                      }
                                      return std::to_string(node);
                                    });
  });
  if (entries.empty()) return kOk;
  return AddProbeSelections(entries, ChooseProbeLines(kSelectNodesTemplate, entries, window()));
}

// The list depends only on the part name and its device classes, so unlike ProbeSelectVariables
// this needs neither the circuit window nor the driver's context.
int CG2DDraw::ProbeSelectDeviceVariables(const std::string& part, uint32_t device_classes) {
  if (!AnalysisSetUp()) return kOk;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  const char letter = ProbeVariableLetter(analysisKind, menu.y.variable, menu.y.firstVariable);
  const std::vector<ProbeSelectionEntry> entries = ProbeDeviceSelectionEntries(letter, part, device_classes);
  if (entries.empty()) return kOk;
  // One function is taken without asking.
  if (entries.size() == 1) return AddProbeSelections(entries, {0});
  return AddProbeSelections(entries, ChooseProbeLines(kSelectDeviceVariablesTemplate, entries, window()));
}

// An index within the waveform list edits that waveform; any other value adds a new one. Both then
// take the same path, as a new waveform is appended first and filled in place.
int CG2DDraw::AddProbeExpression(int index) {
  if (probeState == kProbeStateNone || !AnalysisSetUp()) return kOk;
  if (const int error = RefreshStaleProbeData(); error != kOk) return error;
  const bool edit = index >= 0 && static_cast<size_t>(index) < probeWaveforms.size();
  std::string text;
  if (edit && static_cast<size_t>(index) < analysis.Graphs().size()) text = analysis.Graphs()[static_cast<size_t>(index)].yText;
  Circuit* circuit = circuitView != nullptr ? &circuitView->circuit : nullptr;
  CAddExpressionDlg dialog(text, circuit, RunDriver()->Context(), analysisKind, window());
  // The variables menu reads the circuit's last build.
  if (CEditExpr* field = dialog.Edit(); field != nullptr && field->buildVariablesMenu) {
    // The captured copy of the original builder is made before the field is assigned, so the
    // wrapper calls the original and not itself.
    field->buildVariablesMenu = [this, build = field->buildVariablesMenu](QMenu& menu) {
      RunDriver()->InContext([&] { build(menu); });
    };
  }
  if (dialog.DoModal() != kIdOk || dialog.text.empty()) return kOk;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  if (!edit) {
    // Only an addition clears the list in One Trace mode. An edit keeps the others, as its index
    // refers to them.
    if (menu.traceMode == kCommandOneTrace) probeWaveforms.clear();
    probeWaveforms.push_back(InitProbeWaveform(menu, static_cast<int>(probeWaveforms.size())));
    index = static_cast<int>(probeWaveforms.size()) - 1;
  }
  ProbeWaveform& w = probeWaveforms[static_cast<size_t>(index)];
  // An edit overwrites several fields, so the whole waveform is copied to allow it to be put back
  // if the replay fails.
  const ProbeWaveform before = w;
  w.pinLetters[0] = w.pinLetters[1] = ' ';
  w.yExpression = dialog.text;
  // An edited waveform also takes the present menu choices, not those it was first plotted with.
  w.xVariable = menu.x.variable;
  w.xFunction = menu.x.function;
  w.yVariable = menu.y.variable;
  w.yFunction = menu.y.function;
  // Groups outside 1 to 9 fall back to 1, so a setting of 0 gives group 1.
  w.plotGroup = menu.graphGroup >= 1 && menu.graphGroup <= 9 ? menu.graphGroup : 1;
  w.partName = std::string();
  const int result = ReplotProbe();
  if (result == kOk) return kOk;
  // The expression could not be plotted: a new waveform goes, an edited one is as it was.
  if (edit) {
    probeWaveforms[static_cast<size_t>(index)] = before;
  } else {
    probeWaveforms.pop_back();
  }
  ReplotProbe();
  return result;
}

void CG2DDraw::DeleteProbePlots() {
  if (probeState == kProbeStateNone || probeWaveforms.empty()) return;
  CGetMultSelectDlg dialog(kDeletePlotsTemplate, window());
  dialog.caption = "Delete Probe plot";
  dialog.helpId = kDeletePlotsHelp;
  for (size_t i = 0; i < probeWaveforms.size(); ++i) {
    // Graph i belongs to waveform i, and its text is what the user sees in the plot. Where there
    // is no such graph, the waveform's own expression is listed.
    dialog.itemTexts.push_back(i < analysis.Graphs().size() ? analysis.Graphs()[i].yText : probeWaveforms[i].yExpression);
  }
  if (dialog.DoModal() != kIdOk || dialog.selectedItems.empty()) return;
  std::vector<int> chosen = dialog.selectedItems;
  std::sort(chosen.begin(), chosen.end());
  // The highest index goes first, so the remaining ones stay valid. For 1 and 3, removing 1 first
  // would move waveform 3 to position 2.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) DeleteProbeWaveform(*it);
  // The rest are plotted again from the kept run.
  ReplotProbe();
}

// Removes the waveform from the list only. The graphs do not match the list again until the caller
// replays.
void CG2DDraw::DeleteProbeWaveform(int index) {
  if (index >= 0 && static_cast<size_t>(index) < probeWaveforms.size()) {
    probeWaveforms.erase(probeWaveforms.begin() + index);
  }
}

// The replot state is neither new nor first, which makes StartProbeRun replay the file instead of
// running the analysis.
int CG2DDraw::ReplotProbe() {
  probeState = kProbeStateReplot;
  return StartProbeRun();
}

void CG2DDraw::ProbeNewRun() {
  if (probeState == kProbeStateNone) return;
  // A new run asked for by the user starts with no waveforms, unlike the renewal of stale data,
  // which keeps them.
  probeWaveforms.clear();
  probeState = kProbeStateNewRun;
  StartProbeRun();
}

// Empties the list and the graphs without a run. The kept points are not touched here, so the next
// click can be plotted from them.
void CG2DDraw::OnDeleteAllPlots() {
  if (probeState == kProbeStateNone) return;
  probeWaveforms.clear();
  analysis.ClearGraphs();
  InvalidateAll();
}

void CG2DDraw::ExitProbeMode() {
  if (probeState == kProbeStateNone || frame == nullptr) return;
  frame->close();
}

void CG2DDraw::MapProbeCommands() {
  const auto probing = [this] { return probeState != kProbeStateNone && AnalysisSetUp() && !runActive_ && !paused_; };
  // The record is looked up at each use, so the commands follow the current analysis kind. It is
  // returned by reference because the handlers write the user's choices into it.
  const auto menu = [this]() -> ProbeMenuRecord& { return ProbeSettings[static_cast<size_t>(std::clamp(analysisKind, 0, 2))]; };
  MapCommand(kCommandProbeNewRun, [this](int) { ProbeNewRun(); });
  MapUpdate(kCommandProbeNewRun, [probing](CommandState& state) { state.Enable(probing()); });
  MapCommand(kCommandDeleteAllProbePlots, [this](int) { OnDeleteAllPlots(); });
  MapUpdate(kCommandDeleteAllProbePlots, [this, probing](CommandState& state) { state.Enable(probing() && !probeWaveforms.empty()); });
  MapCommand(kCommandSeparateAnalogDigital, [this, menu](int) {
    menu().separateAnalogDigital = menu().separateAnalogDigital != 0 ? 0 : 1;
    // This choice affects waveforms already plotted, so they are replayed at once. The trace mode,
    // group and scale choices below only change the settings and do not replot.
    ReplotProbe();
  });
  MapUpdate(kCommandSeparateAnalogDigital, [probing, menu](CommandState& state) {
    state.Enable(probing());
    state.SetCheck(menu().separateAnalogDigital != 0);
  });
  // One Trace and Many Traces; Save All and Save V and I Only (the first run keeps every
  // variable, so a change of scope needs no new run).
  for (const int id : {kCommandOneTrace, kCommandManyTraces}) {
    // The stored value is the command id itself, so the check mark only has to compare ids.
    MapCommand(id, [menu](int chosen) { menu().traceMode = chosen; });
    MapUpdate(id, [id, probing, menu](CommandState& state) {
      state.Enable(probing());
      state.SetCheck(menu().traceMode == id);
    });
  }
  for (const int id : {kCommandSaveAllProbed, kCommandSaveVAndIOnly}) {
    MapCommand(id, [menu](int chosen) { menu().saveMode = chosen; });
    MapUpdate(id, [this, id, probing, menu](CommandState& state) {
      // Save All is not offered for AC.
      state.Enable(probing() && !(id == kCommandSaveAllProbed && analysisKind == kKindAc));
      state.SetCheck(menu().saveMode == id);
    });
  }
  for (int group = 1; group <= 9; ++group) {
    // Adding the group to the base gives 16071 for group 1 and 16079 for group 9. The base id
    // itself is not mapped.
    MapCommand(kFirstProbeGraphGroup + group, [menu, group](int) { menu().graphGroup = group; });
    MapUpdate(kFirstProbeGraphGroup + group, [group, probing, menu](CommandState& state) {
      state.Enable(probing());
      state.SetCheck(menu().graphGroup == group);
    });
  }
  // The scales of the axes.
  for (const int id : {kCommandProbeYLinear, kCommandProbeYLog, kCommandProbeXLinear, kCommandProbeXLog}) {
    MapCommand(id, [menu](int chosen) {
      // This relies on both Y ids being lower than both X ids: 16059 goes to Y and 16060 to X.
      ProbeAxisMenu& axis = chosen <= kCommandProbeYLog ? menu().y : menu().x;
      axis.scale = chosen == kCommandProbeYLinear || chosen == kCommandProbeXLinear ? 2 : 1;
    });
    MapUpdate(id, [id, probing, menu](CommandState& state) {
      const ProbeAxisMenu& axis = id <= kCommandProbeYLog ? menu().y : menu().x;
      state.Enable(probing());
      // Linear is checked for every stored value but 1, so a scale that was never set shows as
      // linear.
      state.SetCheck((id == kCommandProbeYLinear || id == kCommandProbeXLinear) ? axis.scale != 1 : axis.scale == 1);
    });
  }
  // The variable and function items of every kind: an id sets the choice of the group that
  // holds it. An X choice waits while the current graph group holds a waveform (a group shares
  // one X axis).
  for (int id = kFirstProbeQuantity; id <= kLastProbeQuantity; ++id) {
    MapCommand(id, [menu](int chosen) {
      ProbeMenuRecord& record = menu();
      // The ids of all kinds are mapped, but only those within the current record's ranges store
      // anything. A first function of 0 means that the axis has no function items.
      for (ProbeAxisMenu* axis : {&record.x, &record.y}) {
        if (chosen >= axis->firstVariable && chosen <= axis->lastVariable) axis->variable = chosen;
        if (axis->firstFunction != 0 && chosen >= axis->firstFunction && chosen <= axis->lastFunction) {
          axis->function = chosen;
        }
      }
    });
    MapUpdate(id, [this, id, probing, menu](CommandState& state) {
      const ProbeMenuRecord& record = menu();
      const bool in_x = (id >= record.x.firstVariable && id <= record.x.lastVariable) ||
                        (record.x.firstFunction != 0 && id >= record.x.firstFunction && id <= record.x.lastFunction);
      const bool in_y = (id >= record.y.firstVariable && id <= record.y.lastVariable) ||
                        (record.y.firstFunction != 0 && id >= record.y.firstFunction && id <= record.y.lastFunction);
      bool enable = probing() && (in_x || in_y);
      if (in_x) {
        // With group 2 current, one waveform in group 2 disables the X items, while choosing an
        // unused group 3 enables them again.
        for (const ProbeWaveform& w : probeWaveforms) enable = enable && w.plotGroup != record.graphGroup;
      }
      state.Enable(enable);
      // An axis has one checked variable and may have a checked function too, so either match sets
      // the mark.
      state.SetCheck(in_x ? (record.x.variable == id || record.x.function == id)
                          : (record.y.variable == id || record.y.function == id));
    });
  }
  MapCommand(kCommandAddProbePlot, [this](int) { OnAddPlot(); });
  MapUpdate(kCommandAddProbePlot, [probing](CommandState& state) { state.Enable(probing()); });
  MapCommand(kCommandDeleteProbePlots, [this](int) { DeleteProbePlots(); });
  MapUpdate(kCommandDeleteProbePlots, [this, probing](CommandState& state) { state.Enable(probing() && !probeWaveforms.empty()); });
  MapCommand(kCommandExitProbe, [this](int) { ExitProbeMode(); });
  MapUpdate(kCommandExitProbe, [probing](CommandState& state) { state.Enable(probing()); });
}
