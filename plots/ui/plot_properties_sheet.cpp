// The Properties sheet of the analysis plot window with its Plot and Scales and Formats pages.
#include "plots/ui/plot_properties_sheet.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/text_format.h"
#include "expr/constant_expression.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/toolbar_edit_mdi_page.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"
#include "plots/plot_scaling.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"

namespace {

// Limits in characters. The title's is applied by the edit field and again by StoreTitle; the
// other two rest on the fields' maximum length alone.
constexpr size_t kPlotTitleLength = 99;
constexpr size_t kSheetFormatLength = 10;
constexpr size_t kProbeExpressionLength = 199;

// The static outlives each sheet, so the pointer given to the CPropertySheet2 constructor stays
// valid, and one position serves the sheets of all plot windows.
DialogPosition& PlotPropertiesSheetPosition() {
  static DialogPosition position;
  return position;
}

// The page shown first: the one the user left last time.
int& RememberedPropertiesPage() {
  static int page = 0;
  return page;
}

// Copies what the pages edit or compare. The range is ordered low X, low Y, high X, high Y, so
// axis a has its low end at index a and its high end at a + 2. The autoScale flags are not set
// here; in probe mode GetProbeWaveformStyle fills them.
GraphSheetValues SheetValuesOfGraph(const PlotGraph& g) {
  GraphSheetValues v;
  v.xText = g.xText;
  v.yText = g.yText;
  v.hidden = g.hidden;
  v.plotGroup = g.plotGroup;
  v.xLinear = g.xLinear;
  v.yLinear = g.yLinear;
  v.range = {g.xMin, g.yMin, g.xMax, g.yMax};
  v.valueFormat = g.valueFormat;
  v.scaleFormat = g.scaleFormat;
  v.slopeMethod = g.slopeMethod;
  v.style = g.style;
  return v;
}

// With %g a number keeps six significant digits: 1234567 is shown as 1.23457e+06, 0.5 as 0.5.
std::string RangeNumberText(double value) { return StrSprintf("%g", value); }

QListWidget* SheetWaveformList(QWidget* page, int id) {
  auto* list = new QListWidget(page);
  SetControlId(*list, id);
  return list;
}

// The list shows the Y expression of every graph.
// In probe mode a graph's axes are automatic as its probe waveform's are (the graph's own
// values give the rest).
void GetProbeWaveformStyle(GraphSheetValues& values, const ProbeWaveform& waveform) {
  // An empty range text stands for an automatic axis, the same convention SetProbeWaveformRanges
  // writes, so the two must change together. Index 0 is X, index 1 is Y.
  values.autoScale = {waveform.xRange.empty(), waveform.yRange.empty()};
}

// A graph's plot group, hidden flag and expressions as the sheet holds them go to its probe
// waveform.
void SetProbeWaveformStyle(ProbeWaveform& waveform, const GraphSheetValues& values) {
  waveform.plotGroup = values.plotGroup;
  waveform.hidden = values.hidden;
  waveform.xExpression = values.xText;
  waveform.yExpression = values.yText;
}

// A graph's fixed ranges go to its probe waveform as a waveform row writes them: the high end,
// then the low one when not 0; an automatic axis has none.
void SetProbeWaveformRanges(ProbeWaveform& waveform, const GraphSheetValues& values) {
  for (int axis = 0; axis < 2; ++axis) {
    const size_t a = static_cast<size_t>(axis);
    std::string text;
    // A range from 0 to 5 becomes "5", one from 1 to 5 becomes "5,1". Two equal ends are no usable
    // range and leave the text empty, as for an automatic axis.
    if (!values.autoScale[a] && values.range[a] != values.range[a + 2]) {
      text = StrSprintf("%g", values.range[a + 2]);
      if (values.range[a] != 0.0) text += StrSprintf(",%g", values.range[a]);
    }
    (axis == 0 ? waveform.xRange : waveform.yRange) = text;
  }
}

void FillSheetWaveformList(QListWidget& list, const std::vector<GraphSheetValues>& graphs) {
  // One row is added per graph in order, so a row number is also the index into working; the
  // pages' row handlers depend on that.
  list.clear();
  for (const GraphSheetValues& g : graphs) list.addItem(QString::fromStdString(g.yText));
}

}  // namespace

// ---- The sheet

CG2DPropSheet::CG2DPropSheet(CG2DDraw& plot_view, QWidget* parent)
    : CPropertySheet2("Properties", &PlotPropertiesSheetPosition(), parent, &RememberedPropertiesPage()),
      view(plot_view),
      probe(plot_view.probeState != kProbeStateNone),
      plotPage(*this),
      formatPage(*this),
      colorPage(*this),
      headerPage(*this),
      waveformPage(*this) {
  // saved keeps the values found at opening for OnCancel to put back, while the Plot and the
  // Scales and Formats pages edit working, which starts as its copy.
  for (const PlotGraph& g : view.analysis.Graphs()) saved.push_back(SheetValuesOfGraph(g));
  // With probe in the condition the loop does nothing outside probe mode. Graphs and probe
  // waveforms are paired by index, and the shorter list ends the loop.
  for (size_t i = 0; probe && i < saved.size() && i < view.probeWaveforms.size(); ++i) {
    GetProbeWaveformStyle(saved[i], view.probeWaveforms[i]);
  }
  working = saved;
  // A negative index becomes 0. Without graphs 0 is still outside working, which is why the
  // handlers compare it with the size before use.
  currentGraph = std::max(0, view.CurrentGraph());
  sameYScales = view.analysis.sameYScales;
  const bool has_graphs = !working.empty();
  AddPage(plotPage, "Plot");
  // This page counts on at least one graph, since its Use Common Formats handler indexes working
  // directly.
  if (has_graphs) AddPage(formatPage, "Scales and Formats");
  AddPage(colorPage, "Colors, Fonts, and Lines");
  if (!probe) AddPage(headerPage, "Header");
  if (has_graphs) AddPage(waveformPage, "Save Waveforms");
  if (view.toolBar != nullptr) {
    toolPage = std::make_unique<CToolEditMDIPage>(view);
    AddPage(*toolPage, "Tool Bar");
  }
}

// Storing waits for destruction because OnOK has then applied working to the plot, and the graphs
// hold their final groups and formats. Apply followed by Cancel stores no rows, as lastButton is
// then no longer kIdOk.
CG2DPropSheet::~CG2DPropSheet() {
  // OK carries the graphs' groups, formats, styles and (when asked) ranges into the waveform
  // rows, so that the next run starts from them.
  // The probe waveforms are not the waveform rows: probe mode keeps its edits in them.
  if (lastButton != kIdOk || probe) return;
  AnalysisKindSetup& setup = view.analysis.Setups().kinds[static_cast<size_t>(view.analysisKind)];
  const std::vector<PlotGraph>& graphs = view.analysis.Graphs();
  const bool save_ranges = view.saveRangeEdits[static_cast<size_t>(view.analysisKind)];
  // Fields are written back only for pages whose visited flag is set, so the others leave their
  // part of the row as it was.
  for (size_t i = 0; i < graphs.size() && i < working.size(); ++i) {
    const PlotGraph& g = graphs[i];
    // sourceRow ties a graph to its waveform row. A graph without a row, or with an index beyond
    // the present rows, is passed over.
    if (g.sourceRow < 0 || static_cast<size_t>(g.sourceRow) >= setup.rows.size()) continue;
    WaveformRow& row = setup.rows[static_cast<size_t>(g.sourceRow)];
    // The row holds the group as one digit character, so group 3 is stored as '3'; this fits
    // groups 1 to 9, the ones the Plot page offers. A graph without kGraphPlot leaves the row's
    // character alone.
    if (plotPage.visited && (g.flags & kGraphPlot) != 0) row.plotGroup = static_cast<char>('0' + g.plotGroup);
    if (colorPage.visited) row.style = g.style;
    if (formatPage.visited) {
      row.xValueFormat = g.valueFormat[0];
      row.yValueFormat = g.valueFormat[1];
      row.xScaleFormat = g.scaleFormat[0];
      row.yScaleFormat = g.scaleFormat[1];
      row.slopeMethod = g.slopeMethod;
      if (save_ranges) {
        // The high end comes first and the low one only when it is not 0: 0 to 10 gives "10", -5
        // to 10 gives "10,-5". An axis whose ends are equal keeps the row's former text.
        const auto range_text = [](double high, double low) {
          std::string text = StrSprintf("%g", high);
          if (low != 0.0) text += StrSprintf(",%g", low);
          return text;
        };
        if (g.xMax != g.xMin) row.xRange = range_text(g.xMax, g.xMin);
        if (g.yMax != g.yMin) row.yRange = range_text(g.yMax, g.yMin);
      }
    }
  }
  // The circuit view is told of the edit last, when rows and window settings are both in place; a
  // plot without a circuit view skips that step.
  view.StoreWindowSettingsInDocument();
  if (view.circuitView != nullptr) view.circuitView->Edit(kEditSettings);
}

bool CG2DPropSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  CloseLimitsDialog(view);
  return true;
}

// Writes a set of sheet values to the live graphs: working on OK and Apply, saved on Cancel.
// Graphs and values are paired by index. Expressions and autoScale flags are not written here; in
// probe mode PutProbeValues carries them.
void CG2DPropSheet::PutValues(const std::vector<GraphSheetValues>& values) {
  std::vector<PlotGraph>& graphs = view.analysis.MutableGraphs();
  for (size_t i = 0; i < graphs.size() && i < values.size(); ++i) {
    PlotGraph& g = graphs[i];
    const GraphSheetValues& v = values[i];
    g.hidden = v.hidden;
    g.plotGroup = v.plotGroup;
    g.style = v.style;
    g.slopeMethod = v.slopeMethod;
    // The old ends are kept because the assignments below overwrite them, and the loop over the
    // axes must still tell which axis got a new range.
    const std::array<double, 4> before{g.xMin, g.yMin, g.xMax, g.yMax};
    g.xMin = v.range[0];
    g.yMin = v.range[1];
    g.xMax = v.range[2];
    g.yMax = v.range[3];
    for (int axis = 0; axis < 2; ++axis) {
      const size_t a = static_cast<size_t>(axis);
      // A new range renews the axis's formats; formats typed on the page win over them.
      if (before[a] != v.range[a] || before[a + 2] != v.range[a + 2]) {
        g.rangeMode[a] = -1;
        SetAxisFormats(g, axis);
      }
      if (v.valueFormat[a].code != g.valueFormat[a].code) g.valueFormat[a] = v.valueFormat[a];
      if (v.scaleFormat[a].code != g.scaleFormat[a].code) g.scaleFormat[a] = v.scaleFormat[a];
    }
  }
  view.analysis.sameYScales = sameYScales;
  // This can change the group numbers, which is why ApplyToView reads them back afterwards.
  // SetGroupKinds follows it so that it works on the final numbers.
  CompactPlotGroups(graphs);
  SetGroupKinds(graphs);
  view.DeleteTrackerBitmaps();
  view.InvalidateAll();
}

void CG2DPropSheet::PutProbeValues(const std::vector<GraphSheetValues>& values) {
  std::vector<ProbeWaveform>& waveforms = view.probeWaveforms;
  // A full copy, so that an expression or range that cannot be plotted can be taken back as a
  // whole.
  const std::vector<ProbeWaveform> before = waveforms;
  for (size_t i = 0; i < waveforms.size() && i < values.size(); ++i) {
    SetProbeWaveformStyle(waveforms[i], values[i]);
    SetProbeWaveformRanges(waveforms[i], values[i]);
  }
  // On failure the former waveforms are restored and plotted again. The copy is used only while
  // the number of waveforms is the same, since it would otherwise no longer match the list.
  if (view.ReplotProbe() != kOk && waveforms.size() == before.size()) {
    waveforms = before;
    view.ReplotProbe();
  }
  // The replot made the graphs anew: the sheet's copies follow them.
  for (size_t i = 0; i < working.size() && i < view.analysis.Graphs().size(); ++i) {
    const PlotGraph& g = view.analysis.Graphs()[i];
    // After a refused edit this also puts the former expressions back into working. Ranges,
    // formats and styles are not copied back.
    working[i].xText = g.xText;
    working[i].yText = g.yText;
    working[i].plotGroup = g.plotGroup;
    working[i].hidden = g.hidden;
  }
  view.DeleteTrackerBitmaps();
  view.InvalidateAll();
}

void CG2DPropSheet::ApplyToView() {
  // In probe mode the graphs take their values first and the replot from the probe waveforms comes
  // last. PutProbeValues refreshes working itself, hence the early return. While the analysis runs
  // or is not set up, no replot is made and only the graph values are applied.
  if (probe && view.AnalysisSetUp() && !view.Running()) {
    PutValues(working);
    PutProbeValues(working);
    return;
  }
  PutValues(working);
  // Groups may have been renumbered: the working copy follows the plot.
  for (size_t i = 0; i < working.size() && i < view.analysis.Graphs().size(); ++i) {
    working[i].plotGroup = view.analysis.Graphs()[i].plotGroup;
  }
}

// The pages' OnOK methods take in text still pending in a field, so ApplyToView must come after
// the base call. A sheet that is still visible without an OK result leaves the plot as it is. The
// destructor reads lastButton later to decide whether to store the rows.
void CG2DPropSheet::OnOK() {
  lastButton = kIdOk;
  CPropertySheet2::OnOK();
  if (result() == kIdOk || !isVisible()) ApplyToView();
}

// saved is not renewed here, so a later Cancel goes back to the values at opening and not to the
// ones applied last.
void CG2DPropSheet::Apply() {
  lastButton = kIdApplyNow;
  CPropertySheet2::Apply();
  ApplyToView();
}

// Takes back earlier Applies as well. PutValues also writes sameYScales to the plot, and
// CG2DFormatPage::OnCancel is what sets that flag back, so the base call has to stay first.
void CG2DPropSheet::OnCancel() {
  lastButton = kIdCancel;
  CPropertySheet2::OnCancel();
  PutValues(saved);
  if (probe && view.AnalysisSetUp() && !view.Running()) PutProbeValues(saved);
}

void ShowPlotProperties(CG2DDraw& view) {
  if (view.Running() || view.Paused()) return;
  CloseLimitsDialog(view);
  {
    // The inner block ends the sheet's life before the focus moves, so the storing done by its
    // destructor after OK is finished by then.
    CG2DPropSheet sheet(view, view.window());
    sheet.DoModal();
  }
  view.setFocus();
}

// ---- The Plot page

CG2DPlotPage::CG2DPlotPage(CG2DPropSheet& sheet) : CPropertyPage2(15684), sheet_(sheet) {
  auto* layout = new QHBoxLayout(this);
  auto* waveforms = new QGroupBox("Waveforms", this);
  auto* waveforms_layout = new QVBoxLayout(waveforms);
  list = SheetWaveformList(waveforms, kIdPlotWaveforms);
  waveforms_layout->addWidget(list);
  layout->addWidget(waveforms, 2);
  auto* right = new QVBoxLayout;
  auto* title_box = new QGroupBox("Title", this);
  auto* title_layout = new QHBoxLayout(title_box);
  title = new QLineEdit(title_box);
  title->setMaxLength(static_cast<int>(kPlotTitleLength));
  SetControlId(*title, kIdPlotTitle);
  autoTitle = new QCheckBox("Auto", title_box);
  SetControlId(*autoTitle, kIdPlotAutoTitle);
  title_layout->addWidget(title, 1);
  title_layout->addWidget(autoTitle);
  right->addWidget(title_box);
  auto* plot_box = new QGroupBox("Plot", this);
  auto* plot_layout = new QHBoxLayout(plot_box);
  show = new QCheckBox("Show", plot_box);
  SetControlId(*show, kIdPlotShow);
  plot_layout->addWidget(show);
  right->addWidget(plot_box);
  auto* graph_box = new QGroupBox("Graph", this);
  auto* graph_layout = new QHBoxLayout(graph_box);
  group = new QComboBox(graph_box);
  // Entry 0 is group 1, so the code adds 1 when reading the index and subtracts 1 when setting it:
  // the third entry has index 2 and means group 3.
  for (int g = 1; g <= 9; ++g) group->addItem(QString::number(g));
  SetControlId(*group, kIdPlotGraph);
  graph_layout->addWidget(group);
  right->addWidget(graph_box);
  // plotX and plotY are created only in probe mode, so ShowGraph and OnOK test them for null.
  if (sheet_.probe) {
    // Probe mode: the chosen waveform's expressions, typed over.
    for (int axis = 0; axis < 2; ++axis) {
      auto* box = new QGroupBox(axis == 0 ? "Plot X" : "Plot Y", this);
      auto* box_layout = new QHBoxLayout(box);
      auto* edit = new QLineEdit(box);
      edit->setMaxLength(static_cast<int>(kProbeExpressionLength));
      SetControlId(*edit, axis == 0 ? kIdPlotX : kIdPlotY);
      box_layout->addWidget(edit);
      right->addWidget(box);
      (axis == 0 ? plotX : plotY) = edit;
      connect(edit, &QLineEdit::editingFinished, this, [this, axis] { ExpressionEdited(axis); });
    }
  }
  right->addStretch(1);
  layout->addLayout(right, 1);
  // The setCurrentRow call in OnInitDialog arrives here too and fills the fields for the first
  // time. Row -1 means no selection and is ignored.
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    sheet_.currentGraph = row;
    ShowGraph(row);
  });
  // The signals clicked, activated and textEdited come from the user's actions only. ShowGraph can
  // therefore set the controls without marking the sheet as modified.
  connect(show, &QCheckBox::clicked, this, [this](bool on) {
    const int i = sheet_.currentGraph;
    if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
    sheet_.working[static_cast<size_t>(i)].hidden = !on;
    MarkModified();
  });
  connect(group, &QComboBox::activated, this, [this](int) { GroupChosen(); });
  connect(autoTitle, &QCheckBox::clicked, this, [this](bool on) { OnAutoTitle(on); });
  connect(title, &QLineEdit::textEdited, this, [this] { MarkModified(); });
}

bool CG2DPlotPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  FillSheetWaveformList(*list, sheet_.working);
  const bool has_graphs = !sheet_.working.empty();
  list->setEnabled(has_graphs);
  show->setEnabled(has_graphs);
  group->setEnabled(has_graphs);
  InitTitleControls();
  // An index past the end is brought back to the last row: with 3 graphs and currentGraph 5, row 2
  // is chosen.
  if (has_graphs) list->setCurrentRow(std::min<int>(sheet_.currentGraph, static_cast<int>(sheet_.working.size()) - 1));
  return true;
}

void CG2DPlotPage::InitTitleControls() {
  // Both values are kept for StoreAutoTitle, which puts them back on Cancel.
  savedTitle_ = sheet_.view.userTitle;
  savedAuto_ = sheet_.view.autoTitle;
  autoTitle->setChecked(savedAuto_);
  title->setReadOnly(savedAuto_);
  if (savedAuto_) {
    SetAutoTitle();
  } else {
    title->setText(QString::fromStdString(savedTitle_));
  }
}

// Switching Auto off leaves the generated title in the field, now open for editing, as a start for
// the user's own.
void CG2DPlotPage::OnAutoTitle(bool on) {
  if (on) SetAutoTitle();
  title->setReadOnly(on);
  MarkModified();
}

void CG2DPlotPage::SetAutoTitle() { title->setText(QString::fromStdString(sheet_.view.GetGraphLabel(false, false))); }

void CG2DPlotPage::StoreTitle() {
  sheet_.view.autoTitle = autoTitle->isChecked();
  // With Auto on, userTitle keeps its former text, so the user's own title survives a change to
  // the automatic one.
  if (!sheet_.view.autoTitle) sheet_.view.userTitle = title->text().left(static_cast<int>(kPlotTitleLength)).toStdString();
}

// Puts back the title and the Auto flag as InitTitleControls found them, even if an Apply has
// stored others since.
void CG2DPlotPage::StoreAutoTitle() {
  sheet_.view.userTitle = savedTitle_;
  sheet_.view.autoTitle = savedAuto_;
}

// The index must be valid, as there is no check here; the callers pass a row of the list.
void CG2DPlotPage::ShowGraph(int graph) {
  const GraphSheetValues& g = sheet_.working[static_cast<size_t>(graph)];
  show->setChecked(!g.hidden);
  // A group outside 1 to 9 is shown as the nearest entry, 0 as 1 and 12 as 9, without changing the
  // stored number.
  group->setCurrentIndex(std::clamp(g.plotGroup, 1, 9) - 1);
  if (plotX != nullptr) plotX->setText(QString::fromStdString(g.xText));
  if (plotY != nullptr) plotY->setText(QString::fromStdString(g.yText));
  // ExpressionEdited stores into the graph the fields show and not into currentGraph, which the
  // Scales and Formats page can move as well.
  shownGraph_ = graph;
}

void CG2DPlotPage::ExpressionEdited(int axis) {
  const int i = shownGraph_;
  if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
  GraphSheetValues& graph = sheet_.working[static_cast<size_t>(i)];
  QLineEdit* edit = axis == 0 ? plotX : plotY;
  std::string& stored = axis == 0 ? graph.xText : graph.yText;
  const std::string text = edit->text().trimmed().toStdString();
  // An emptied field keeps the expression it had.
  if (text.empty()) {
    edit->setText(QString::fromStdString(stored));
    return;
  }
  // A change of upper and lower case alone counts as no change, and the stored spelling stays.
  if (EqualsNoCase(text, stored)) return;
  MarkModified();
  // A plot group shares one X axis: the new X goes to every waveform of the group.
  if (axis == 0) {
    for (GraphSheetValues& other : sheet_.working) {
      if (other.plotGroup == graph.plotGroup) other.xText = text;
    }
  }
  // For X the loop has already reached this graph; for Y this is the only store, as Y expressions
  // are not shared.
  stored = text;
}

void CG2DPlotPage::GroupChosen() {
  const int i = sheet_.currentGraph;
  if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
  GraphSheetValues& graph = sheet_.working[static_cast<size_t>(i)];
  const int chosen = group->currentIndex() + 1;
  // A graph joins a group only when its axes are of the same kinds and it runs over the same X.
  for (size_t j = 0; j < sheet_.working.size(); ++j) {
    const GraphSheetValues& other = sheet_.working[j];
    // The graph itself is skipped, and a group with no other member takes any graph because
    // nothing is left to compare.
    if (static_cast<int>(j) == i || other.plotGroup != chosen) continue;
    if (other.xLinear != graph.xLinear || other.yLinear != graph.yLinear || !EqualsNoCase(other.xText, graph.xText)) {
      // A refused choice sets the combo box back to the old group. For example, a graph over
      // "time" cannot join a group whose graph runs over "freq".
      group->setCurrentIndex(std::clamp(graph.plotGroup, 1, 9) - 1);
      return;
    }
  }
  if (graph.plotGroup != chosen) MarkModified();
  graph.plotGroup = chosen;
}

void CG2DPlotPage::OnOK() {
  // An expression typed and not yet left counts too.
  if (plotX != nullptr && plotX->isModified()) ExpressionEdited(0);
  if (plotY != nullptr && plotY->isModified()) ExpressionEdited(1);
  StoreTitle();
}

void CG2DPlotPage::OnCancel() { StoreAutoTitle(); }

// ---- The Scales and Formats page

CG2DFormatPage::CG2DFormatPage(CG2DPropSheet& sheet) : CPropertyPage2(15681), sheet_(sheet) {
  auto* layout = new QGridLayout(this);
  auto* waveforms = new QGroupBox("Waveforms", this);
  auto* waveforms_layout = new QVBoxLayout(waveforms);
  list = SheetWaveformList(waveforms, kIdScaleWaveforms);
  waveforms_layout->addWidget(list);
  layout->addWidget(waveforms, 0, 0, 2, 1);
  // Both tables share one index plan: which % 2 is the axis, and which < 2 picks the low end or
  // the scale format, otherwise the high end or the value format. Index 3 is thus the high end of
  // Y or its value format. RangeEdited and FormatEdited decode it this way, so the order must not
  // change.
  static constexpr int kRangeIds[4] = {kIdScaleLowX, kIdScaleLowY, kIdScaleHighX, kIdScaleHighY};
  static constexpr int kFormatIds[4] = {kIdScaleFormatX, kIdScaleFormatY, kIdValueFormatX, kIdValueFormatY};
  for (int axis = 0; axis < 2; ++axis) {
    auto* box = new QGroupBox(axis == 0 ? "X" : "Y", this);
    auto* form = new QFormLayout(box);
    const auto edit = [box](int id) {
      auto* field = new QLineEdit(box);
      SetControlId(*field, id);
      return field;
    };
    ranges[static_cast<size_t>(axis)] = edit(kRangeIds[axis]);
    ranges[static_cast<size_t>(axis + 2)] = edit(kRangeIds[axis + 2]);
    formats[static_cast<size_t>(axis)] = edit(kFormatIds[axis]);
    formats[static_cast<size_t>(axis + 2)] = edit(kFormatIds[axis + 2]);
    formats[static_cast<size_t>(axis)]->setMaxLength(static_cast<int>(kSheetFormatLength));
    formats[static_cast<size_t>(axis + 2)]->setMaxLength(static_cast<int>(kSheetFormatLength));
    form->addRow("Range Low", ranges[static_cast<size_t>(axis)]);
    form->addRow("Range High", ranges[static_cast<size_t>(axis + 2)]);
    form->addRow("Scale Format", formats[static_cast<size_t>(axis)]);
    form->addRow("Value Format", formats[static_cast<size_t>(axis + 2)]);
    layout->addWidget(box, 0, 1 + axis);
    if (sheet_.probe) {
      // Probe mode: whether the axis's range is found automatically at each replot.
      auto* box_auto = new QCheckBox("Auto Scale", box);
      SetControlId(*box_auto, axis == 0 ? kIdScaleAutoX : kIdScaleAutoY);
      form->addRow(box_auto);
      autoScale[static_cast<size_t>(axis)] = box_auto;
      connect(box_auto, &QCheckBox::clicked, this, [this, axis](bool on) { AutoScaleChecked(axis, on); });
      // Each axis gets either this check box or the push button below, and both use the same
      // control id.
      continue;
    }
    auto* auto_scale = new QPushButton("Auto Scale", box);
    SetControlId(*auto_scale, axis == 0 ? kIdScaleAutoX : kIdScaleAutoY);
    form->addRow(auto_scale);
    connect(auto_scale, &QPushButton::clicked, this, [this, axis] { AutoScale(axis); });
  }
  auto* bottom = new QHBoxLayout;
  sameY = new QCheckBox("Set All Plots in Graph to Y Range", this);
  SetControlId(*sameY, kIdScaleSameY);
  saveRanges = new QCheckBox("Save Range Edits", this);
  SetControlId(*saveRanges, kIdScaleSaveRanges);
  auto* common = new QPushButton("Use Common Formats", this);
  SetControlId(*common, kIdScaleCommonFormats);
  bottom->addWidget(sameY);
  bottom->addWidget(saveRanges);
  bottom->addWidget(common);
  layout->addLayout(bottom, 1, 1, 1, 2);
  const SlopeCalculationGroup slope_group = NewSlopeCalculationGroup(*this, kIdScaleSlope);
  slope = slope_group.combo;
  layout->addWidget(slope_group.box, 0, 3);
  connect(slope, &QComboBox::activated, this, [this](int index) {
    const int i = sheet_.currentGraph;
    if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
    // The combo index itself is the stored slope method. It goes to the selected graph alone, not
    // to its group.
    sheet_.working[static_cast<size_t>(i)].slopeMethod = index;
    MarkModified();
  });
  for (int i = 0; i < 4; ++i) {
    connect(ranges[static_cast<size_t>(i)], &QLineEdit::editingFinished, this, [this, i] { RangeEdited(i); });
    connect(formats[static_cast<size_t>(i)], &QLineEdit::editingFinished, this, [this, i] { FormatEdited(i); });
  }
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    sheet_.currentGraph = row;
    ShowGraph(row);
  });
  connect(sameY, &QCheckBox::clicked, this, [this](bool on) {
    // The plot gets this flag only through PutValues. On this page it counts at once, since it
    // decides whether a Y edit spreads over the group.
    sheet_.sameYScales = on;
    MarkModified();
  });
  connect(saveRanges, &QCheckBox::clicked, this, [this] { MarkModified(); });
  connect(common, &QPushButton::clicked, this, [this] {
    // The scale and value formats of both axes go to every graph, whatever its group. The fields
    // need no refresh, as the current graph's own formats stay the same.
    const GraphSheetValues& current = sheet_.working[static_cast<size_t>(sheet_.currentGraph)];
    for (GraphSheetValues& g : sheet_.working) {
      g.valueFormat = current.valueFormat;
      g.scaleFormat = current.scaleFormat;
    }
    MarkModified();
  });
}

bool CG2DFormatPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  FillSheetWaveformList(*list, sheet_.working);
  // Kept for OnCancel. The flag for saving range edits exists once per analysis kind, not once per
  // graph.
  savedSameY_ = sheet_.sameYScales;
  savedSaveRanges_ = sheet_.view.saveRangeEdits[static_cast<size_t>(sheet_.view.analysisKind)];
  sameY->setChecked(savedSameY_);
  saveRanges->setChecked(savedSaveRanges_);
  list->setCurrentRow(std::min<int>(sheet_.currentGraph, static_cast<int>(sheet_.working.size()) - 1));
  return true;
}

void CG2DFormatPage::ShowGraph(int graph) {
  const GraphSheetValues& g = sheet_.working[static_cast<size_t>(graph)];
  // setText replaces typed text that was not yet taken and clears the field's modified mark. OnOK
  // must therefore read all fields before it hands in the first.
  for (size_t i = 0; i < 4; ++i) ranges[i]->setText(QString::fromStdString(RangeNumberText(g.range[i])));
  formats[0]->setText(QString::fromStdString(g.scaleFormat[0].code));
  formats[1]->setText(QString::fromStdString(g.scaleFormat[1].code));
  formats[2]->setText(QString::fromStdString(g.valueFormat[0].code));
  formats[3]->setText(QString::fromStdString(g.valueFormat[1].code));
  slope->setCurrentIndex(std::clamp(g.slopeMethod, 0, slope->count() - 1));
  for (size_t a = 0; a < 2; ++a) {
    // The check boxes exist only in probe mode.
    if (autoScale[a] != nullptr) autoScale[a]->setChecked(g.autoScale[a]);
  }
  shownGraph_ = graph;
}

// Sets flags in working only and computes no range. PutProbeValues later turns a set flag into an
// empty range text, and the numbers in the fields stay as they are.
void CG2DFormatPage::AutoScaleChecked(int axis, bool on) {
  const int i = sheet_.currentGraph;
  if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
  const size_t a = static_cast<size_t>(axis);
  const int group = sheet_.working[static_cast<size_t>(i)].plotGroup;
  // A group shares its X axis; its Y axes only with "Set All Plots in Graph to Y Range".
  const bool whole_group = axis == 0 || sheet_.sameYScales;
  for (size_t j = 0; j < sheet_.working.size(); ++j) {
    GraphSheetValues& g = sheet_.working[j];
    if (static_cast<int>(j) == i || (whole_group && g.plotGroup == group)) g.autoScale[a] = on;
  }
  MarkModified();
}

void CG2DFormatPage::RangeEdited(int which) {
  const int i = shownGraph_;
  if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
  GraphSheetValues& graph = sheet_.working[static_cast<size_t>(i)];
  const int axis = which % 2;
  const bool low = which < 2;
  int error = 0;
  // The field may hold an expression as well as a plain number; a nonzero error refuses it below.
  const double value = ParseValueEx(ranges[static_cast<size_t>(which)]->text().toStdString(), &error, FieldExpressionContext());
  const bool linear = axis == 0 ? graph.xLinear : graph.yLinear;
  // The opposite end of the same axis: index 0, low X, is compared with index 2, high X, and index
  // 3, high Y, with index 1, low Y.
  const double other = graph.range[static_cast<size_t>(low ? which + 2 : which - 2)];
  // A logarithmic axis takes no end at or below 0, and the two ends must differ.
  if (error != 0 || (!linear && value <= 0.0) || value == other) {
    WarningBeep();
    // A refused entry is replaced by the stored number, which working still holds.
    ShowGraph(i);
    return;
  }
  if (graph.range[static_cast<size_t>(which)] == value) return;
  MarkModified();
  const bool whole_group = axis == 0 || sheet_.sameYScales;
  // With graphs 0 and 2 in one group, a low X typed for graph 0 goes to both. A low Y goes to
  // graph 2 only when sameYScales is set.
  for (size_t j = 0; j < sheet_.working.size(); ++j) {
    GraphSheetValues& g = sheet_.working[j];
    if (static_cast<int>(j) == i || (whole_group && g.plotGroup == graph.plotGroup)) {
      g.range[static_cast<size_t>(which)] = value;
      // A typed range holds at the probe's replots.
      if (sheet_.probe) g.autoScale[static_cast<size_t>(axis)] = false;
    }
  }
  ShowGraph(i);
}

void CG2DFormatPage::FormatEdited(int which) {
  const int i = shownGraph_;
  if (i < 0 || static_cast<size_t>(i) >= sheet_.working.size()) return;
  GraphSheetValues& graph = sheet_.working[static_cast<size_t>(i)];
  const int axis = which % 2;
  FormatCode& target = which < 2 ? graph.scaleFormat[static_cast<size_t>(axis)] : graph.valueFormat[static_cast<size_t>(axis)];
  const std::string typed = formats[static_cast<size_t>(which)]->text().toStdString();
  // Leaving an untouched field ends here, without a beep or a modified mark.
  if (typed == target.code) return;
  FormatCode format;
  SetFormatCode(format, typed);
  // A code the normalising changed is shown as it was taken.
  if (format.code != typed) WarningBeep();
  MarkModified();
  const bool whole_group = axis == 0 || sheet_.sameYScales;
  for (size_t j = 0; j < sheet_.working.size(); ++j) {
    GraphSheetValues& g = sheet_.working[j];
    // The same spreading rule as in RangeEdited, written as a skip: the edited graph always takes
    // the format, the others only as members of its group.
    if (static_cast<int>(j) != i && !(whole_group && g.plotGroup == graph.plotGroup)) continue;
    (which < 2 ? g.scaleFormat : g.valueFormat)[static_cast<size_t>(axis)] = format;
  }
  ShowGraph(i);
}

void CG2DFormatPage::AutoScale(int axis) {
  const int i = sheet_.currentGraph;
  std::vector<PlotGraph>& graphs = sheet_.view.analysis.MutableGraphs();
  if (i < 0 || static_cast<size_t>(i) >= graphs.size() || static_cast<size_t>(i) >= sheet_.working.size()) return;
  // The automatic ranges of the working values, found on the plot's graphs and then undone there.
  std::vector<std::array<double, 4>> kept;
  // Every graph's range is kept, not only the group's, because the working ranges are loaded into
  // all of them for the calculation.
  for (size_t j = 0; j < graphs.size(); ++j) {
    PlotGraph& g = graphs[j];
    kept.push_back({g.xMin, g.yMin, g.xMax, g.yMax});
    if (j < sheet_.working.size()) {
      const auto& r = sheet_.working[j].range;
      g.xMin = r[0];
      g.yMin = r[1];
      g.xMax = r[2];
      g.yMax = r[3];
    }
  }
  // The flag is lent to the plot in the same way and put back below, so the plot keeps its own
  // setting until OK or Apply.
  const bool same = sheet_.view.analysis.sameYScales;
  sheet_.view.analysis.sameYScales = sheet_.sameYScales;
  AutoScaleGroup(graphs, graphs[static_cast<size_t>(i)].plotGroup, sheet_.view.analysis.ScaleContext(false),
                 sheet_.view.analysis.AllGraphsHaveData());
  // Only the ends of the axis asked for are read. They must be taken before the loop below
  // restores the graphs, which also drops whatever the scaling did to the other axis.
  const size_t a = static_cast<size_t>(axis);
  const double low = a == 0 ? graphs[static_cast<size_t>(i)].xMin : graphs[static_cast<size_t>(i)].yMin;
  const double high = a == 0 ? graphs[static_cast<size_t>(i)].xMax : graphs[static_cast<size_t>(i)].yMax;
  for (size_t j = 0; j < graphs.size(); ++j) {
    PlotGraph& g = graphs[j];
    g.xMin = kept[j][0];
    g.yMin = kept[j][1];
    g.xMax = kept[j][2];
    g.yMax = kept[j][3];
  }
  sheet_.view.analysis.sameYScales = same;
  for (size_t j = 0; j < sheet_.working.size(); ++j) {
    if (static_cast<int>(j) != i && !(sheet_.sameYScales && sheet_.working[j].plotGroup == sheet_.working[static_cast<size_t>(i)].plotGroup)) {
      continue;
    }
    sheet_.working[j].range[a] = low;
    sheet_.working[j].range[a + 2] = high;
  }
  MarkModified();
  ShowGraph(i);
}

void CG2DFormatPage::OnOK() {
  // A range or format typed and not yet left counts too. Each one taken shows the graph again,
  // so every typed text is read first.
  std::array<QString, 8> typed;
  // Slots 0 to 3 belong to the ranges and 4 to 7 to the formats, in the order of the two field
  // arrays.
  std::array<bool, 8> pending{};
  for (size_t i = 0; i < 4; ++i) {
    typed[i] = ranges[i]->text();
    pending[i] = ranges[i]->isModified();
    typed[i + 4] = formats[i]->text();
    pending[i + 4] = formats[i]->isModified();
  }
  for (size_t i = 0; i < 8; ++i) {
    if (!pending[i]) continue;
    QLineEdit* field = i < 4 ? ranges[i] : formats[i - 4];
    // An earlier pass may have rewritten this field through ShowGraph. If both ends of X were
    // typed, taking the low one puts the old number into the high field, so the typed text is set
    // again before it is read.
    field->setText(typed[i]);
    if (i < 4) {
      RangeEdited(static_cast<int>(i));
    } else {
      FormatEdited(static_cast<int>(i - 4));
    }
  }
  // Written straight to the view, where the sheet's destructor reads it to decide whether ranges
  // go into the waveform rows.
  sheet_.view.saveRangeEdits[static_cast<size_t>(sheet_.view.analysisKind)] = saveRanges->isChecked();
}

// The sheet's OnCancel passes sameYScales on to the plot, so it must be back at its first value by
// then. saveRangeEdits may already have been written to the view by an Apply and is reset there.
void CG2DFormatPage::OnCancel() {
  sheet_.sameYScales = savedSameY_;
  sheet_.view.saveRangeEdits[static_cast<size_t>(sheet_.view.analysisKind)] = savedSaveRanges_;
}
