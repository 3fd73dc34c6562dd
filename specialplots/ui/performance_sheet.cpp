/*
 * Runs the property sheet through which a performance window's curves are changed. The Plot page
 * owns the vector `working`, and the Format and Colors pages hold references to that same vector.
 * On the Plot page, FillControls moves the selected curve into the controls and ReadControls moves
 * it back after each change, with filling_ and ready_ keeping the first from triggering the
 * second. The sheet saves the window's curves and title when it is built, rebuilds the view after
 * OK or Apply, and restores the saved state on Cancel.
 */
#include "specialplots/ui/performance_sheet.h"

#include <algorithm>
#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "expr/constant_expression.h"
#include "framework/ui/toolbar_edit_mdi_page.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"
#include "specialplots/perf_function_table.h"
#include "specialplots/ui/performance_window.h"

namespace {

constexpr int kPerformancePlotPageTemplate = 15711;

// The longest %g text of a double is far below 64 characters, so the buffer never cuts it.
std::string ArgumentText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Builds and connects the controls while ready_ is still false, so filling the combos here writes
// nothing. The curves arrive later, when the sheet assigns `working`.
CPMPlotPage::CPMPlotPage(CPMDraw& view) : CPropertyPage2(kPerformancePlotPageTemplate), view_(view) {
  auto* layout = new QGridLayout(this);
  plots = new QListWidget(this);
  SetControlId(*plots, kIdPlotsList);
  auto* list_box = new QGroupBox("Plots", this);
  auto* list_layout = new QVBoxLayout(list_box);
  list_layout->addWidget(plots);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton("Add", list_box);
  auto* remove = new QPushButton("Delete", list_box);
  SetControlId(*add, kIdAddCurve);
  SetControlId(*remove, kIdDeleteCurve);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  list_layout->addLayout(buttons);
  layout->addWidget(list_box, 0, 0, 4, 1);

  auto* title_row = new QHBoxLayout;
  title_row->addWidget(new QLabel("Title", this));
  titleEdit = new CPropertyEdit(this);
  SetControlId(*titleEdit, kIdTitleEdit);
  title_row->addWidget(titleEdit, 1);
  autoTitle = new QCheckBox("Auto", this);
  SetControlId(*autoTitle, kIdAutoTitle);
  title_row->addWidget(autoTitle);
  layout->addLayout(title_row, 0, 1);

  auto* axis_box = new QGroupBox("X Axis", this);
  auto* axis_layout = new QHBoxLayout(axis_box);
  xAxis = new QComboBox(axis_box);
  SetControlId(*xAxis, kIdXAxisCombo);
  axis_layout->addWidget(xAxis);
  auto* plot_box = new QGroupBox("Plot", this);
  auto* plot_layout = new QHBoxLayout(plot_box);
  show = new QCheckBox("Show", plot_box);
  SetControlId(*show, kIdShowCurve);
  plot_layout->addWidget(show);
  plot_layout->addWidget(new QLabel("Graph", plot_box));
  plotGroup = new QComboBox(plot_box);
  SetControlId(*plotGroup, kIdPlotGroupCombo);
  // Plot numbers start at 1 and combo indexes at 0; FillControls subtracts 1 and ReadControls adds
  // it back.
  for (int k = 1; k <= kPlotGroupCount; ++k) plotGroup->addItem(QString::number(k));
  plot_layout->addWidget(plotGroup);
  auto* axis_row = new QHBoxLayout;
  axis_row->addWidget(axis_box);
  axis_row->addWidget(plot_box);
  layout->addLayout(axis_row, 1, 1);

  auto* what = new QGroupBox("What To Plot", this);
  auto* what_layout = new QGridLayout(what);
  what_layout->addWidget(new QLabel("Function", what), 0, 0);
  what_layout->addWidget(new QLabel("Expression", what), 0, 1);
  what_layout->addWidget(new QLabel("Boolean", what), 0, 2);
  function = new QComboBox(what);
  SetControlId(*function, kIdFunctionCombo);
  // Items keep the table's order, because the combo index is stored as perfFunction and used to
  // index the table.
  for (const PerfFunctionInfo& row : PerfFunctionTable()) function->addItem(row.name);
  waveform = new QComboBox(what);
  SetControlId(*waveform, kIdWaveformCombo);
  boolean = new CPropertyEdit(what);
  boolean->setMaxLength(kBooleanEditLength);
  SetControlId(*boolean, kIdBooleanEdit);
  what_layout->addWidget(function, 1, 0);
  what_layout->addWidget(waveform, 1, 1);
  what_layout->addWidget(boolean, 1, 2);
  for (int k = 0; k < 3; ++k) {
    // The three labels and the three edits take consecutive ids, so the ids after each first one
    // must stay free.
    argumentLabels[k] = new QLabel(what);
    SetControlId(*argumentLabels[k], kIdFirstArgumentLabel + k);
    arguments[k] = new CPropertyEdit(what);
    SetControlId(*arguments[k], kIdFirstArgumentEdit + k);
    what_layout->addWidget(argumentLabels[k], 2, k);
    what_layout->addWidget(arguments[k], 3, k);
  }
  layout->addWidget(what, 2, 1);

  connect(plots, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && ready_ && row >= 0) SelectCurve(row);
  });
  connect(add, &QPushButton::clicked, this, [this] { AddCurve(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteCurve(); });
  connect(autoTitle, &QCheckBox::toggled, this, [this](bool) {
    if (filling_ || !ready_) return;
    UpdateTitle();
    MarkModified();
  });
  // Every change goes into the working copy at once.
  auto changed = [this] {
    // Guards against re-entry: FillControls changes these same controls, and reading them half
    // filled would overwrite the curve with the previous curve's values.
    if (filling_ || !ready_) return;
    ReadControls();
    MarkModified();
  };
  connect(function, &QComboBox::currentIndexChanged, this, [this, changed](int) {
    if (filling_ || !ready_) return;
    // The new function's arguments start at its defaults.
    PlotSpec& spec = working[static_cast<size_t>(selected)];
    const PerfFunctionInfo& row = PerfFunctionTable()[static_cast<size_t>(std::max(0, function->currentIndex()))];
    for (size_t k = 0; k < 3; ++k) spec.args[k] = row.argDefaults[k];
    // Must be stored before FillControls, which sets the function combo and the argument labels
    // from the curve.
    spec.perfFunction = function->currentIndex();
    // Puts the defaults into the argument fields before changed() reads them; otherwise
    // ReadControls would store the old function's arguments again.
    FillControls();
    changed();
  });
  for (QComboBox* combo : {waveform, xAxis, plotGroup}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [changed](int) { changed(); });
  }
  connect(show, &QCheckBox::toggled, this, [changed](bool) { changed(); });
  for (CPropertyEdit* edit : {boolean, arguments[0], arguments[1], arguments[2]}) {
    connect(edit, &QLineEdit::editingFinished, this, [changed] { changed(); });
  }
}

// Offers only the step variables that are active in the current run grid. Each item carries its
// variable code as data, which FillControls looks up and ReadControls stores, so the item's
// position does not matter.
bool CPMPlotPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const RunGrid grid = view_.Grid();
  xAxis->clear();
  if (grid.temperatureList) xAxis->addItem("Temperature", kStepVariableTemperature);
  if (grid.monteCarloOn) xAxis->addItem("Case", kStepVariableCase);
  for (int i = 0; i < kStepEntryCount; ++i) {
    if (grid.entryOn[static_cast<size_t>(i)]) {
      xAxis->addItem(QString::fromStdString(StepVariableName(grid, kStepVariableEntry + i)), kStepVariableEntry + i);
    }
  }
  waveform->clear();
  // Without a source view the combo stays empty, and ReadControls then leaves the curve's
  // expression as it is.
  if (grid.view != nullptr) {
    for (const PlotGraph& graph : grid.view->Graphs()) waveform->addItem(QString::fromStdString(graph.yText));
  }
  filling_ = true;
  autoTitle->setChecked(view_.autoTitle);
  titleEdit->setText(QString::fromStdString(view_.title));
  filling_ = false;
  FillList();
  SelectCurve(std::clamp(selected, 0, std::max(0, static_cast<int>(working.size()) - 1)));
  // From here on a signal means an edit; setting this earlier would let the filling above write
  // into the curve.
  ready_ = true;
  return true;
}

// Callers set `selected` to a valid row first. The guard is needed because clear() and
// setCurrentRow() both report row changes.
void CPMPlotPage::FillList() {
  filling_ = true;
  plots->clear();
  for (const PlotSpec& spec : working) plots->addItem(QString::fromStdString(spec.FormatPerformanceCall(false)));
  plots->setCurrentRow(selected);
  filling_ = false;
}

// The previous curve needs no saving here, since each finished edit has already gone into
// `working`.
void CPMPlotPage::SelectCurve(int index) {
  if (working.empty()) return;
  selected = std::clamp(index, 0, static_cast<int>(working.size()) - 1);
  FillControls();
}

void CPMPlotPage::FillControls() {
  if (working.empty()) return;
  filling_ = true;
  const PlotSpec& spec = working[static_cast<size_t>(selected)];
  if (plots->currentRow() != selected) plots->setCurrentRow(selected);
  function->setCurrentIndex(spec.perfFunction);
  // MatchFixedString ignores case. An expression that is not in the list gives index -1, which
  // ReadControls takes as no choice and so keeps the stored text.
  waveform->setCurrentIndex(waveform->findText(QString::fromStdString(spec.expression), Qt::MatchFixedString));
  boolean->setText(QString::fromStdString(spec.boolean));
  // The clamp keeps the table lookup in range whatever number the curve holds.
  const PerfFunctionInfo& row = PerfFunctionTable()[static_cast<size_t>(std::clamp(spec.perfFunction, 0, kPerfFunctionCount - 1))];
  for (size_t k = 0; k < 3; ++k) {
    // A null label marks an argument the function does not use. Its field is hidden but still
    // filled, so ReadControls reads back this curve's own value.
    const bool used = row.argLabels[k] != nullptr;
    argumentLabels[k]->setText(used ? row.argLabels[k] : "");
    arguments[k]->setVisible(used);
    arguments[k]->setText(QString::fromStdString(ArgumentText(spec.args[k])));
  }
  xAxis->setCurrentIndex(xAxis->findData(spec.xData));
  show->setChecked(spec.hidden == 0);
  plotGroup->setCurrentIndex(std::clamp(spec.plotNum, 1, kPlotGroupCount) - 1);
  filling_ = false;
  UpdateTitle();
}

// Controls without a usable value leave the curve's setting alone: an argument that does not parse
// keeps its old number, and an empty waveform or X axis choice keeps the old one.
void CPMPlotPage::ReadControls() {
  if (working.empty()) return;
  PlotSpec& spec = working[static_cast<size_t>(selected)];
  spec.perfFunction = std::max(0, function->currentIndex());
  if (waveform->currentIndex() >= 0) spec.expression = waveform->currentText().toStdString();
  spec.boolean = boolean->text().left(kBooleanEditLength).toStdString();
  for (size_t k = 0; k < 3; ++k) {
    int error = 0;
    const double value = ParseValueEx(arguments[k]->text().toStdString(), &error, FieldExpressionContext());
    if (error == 0) spec.args[k] = value;
  }
  spec.missing = false;
  // Kept so that the other curves of the plot are touched only when the variable really changes.
  const int old_x = spec.xData;
  if (xAxis->currentIndex() >= 0) spec.xData = xAxis->currentData().toInt();
  // The curves of one plot run over one variable.
  if (spec.xData != old_x) {
    // plotNum is still the old plot here, so the curve's present companions follow the new
    // variable. This has to come before the plot change below.
    for (PlotSpec& other : working) {
      if (other.plotNum == spec.plotNum) other.xData = spec.xData;
    }
  }
  spec.hidden = show->isChecked() ? 0 : 1;
  // A curve joins another plot only when that plot's curves run over its variable.
  const int group = plotGroup->currentIndex() + 1;
  // A curve over Case cannot move to plot 2 while a curve there runs over Temperature. The curve
  // itself is skipped, and an empty plot accepts it.
  const bool same_variable = std::all_of(working.begin(), working.end(), [&](const PlotSpec& other) {
    return &other == &spec || other.plotNum != group || other.xData == spec.xData;
  });
  if (same_variable) {
    spec.plotNum = group;
  } else {
    // Puts the combo back to the plot the curve stays in, muted so that this does not start
    // another read.
    filling_ = true;
    plotGroup->setCurrentIndex(std::clamp(spec.plotNum, 1, kPlotGroupCount) - 1);
    filling_ = false;
  }
  // The list text is built from the curve's settings, so it has to follow each change.
  if (QListWidgetItem* item = plots->item(selected)) item->setText(QString::fromStdString(spec.FormatPerformanceCall(false)));
  UpdateTitle();
}

// An automatic title is rebuilt from the working curves and locked; with Auto off the field keeps
// its text and can be edited.
void CPMPlotPage::UpdateTitle() {
  const bool automatic = autoTitle->isChecked();
  titleEdit->setReadOnly(automatic);
  if (automatic) titleEdit->setText(QString::fromStdString(BuildTitle(working, view_.Grid())));
}

void CPMPlotPage::AddCurve() {
  PlotSpec added;
  added.Init(static_cast<int>(working.size()), view_.Grid());
  // Init runs first to give the new curve its own index and defaults; the copy from the selected
  // curve is then laid over them.
  if (!working.empty()) added.CopyFrom(working[static_cast<size_t>(selected)]);
  working.push_back(added);
  selected = static_cast<int>(working.size()) - 1;
  FillList();
  FillControls();
  MarkModified();
}

// The last remaining curve cannot be deleted. Deleting index 2 of three curves leaves two and
// selects index 1; deleting index 0 selects the curve that moves into its place.
void CPMPlotPage::DeleteCurve() {
  if (working.size() <= 1) return;
  working.erase(working.begin() + selected);
  selected = std::min(selected, static_cast<int>(working.size()) - 1);
  FillList();
  FillControls();
  MarkModified();
}

void CPMPlotPage::OnOK() {
  // Picks up text in a field that has not yet reported the end of its edit.
  ReadControls();
  view_.curves = working;
  view_.autoTitle = autoTitle->isChecked();
  // An automatic title is not copied, because RebuildData builds it again from the curves.
  if (!view_.autoTitle) view_.title = titleEdit->text().toStdString();
}

// formatPage and colorPage bind to plotPage.working, so plotPage must stay declared before them.
// The saved copies are taken before any page can write to the view.
CPMPropSheet::CPMPropSheet(CPMDraw& view, int start_mode, QWidget* parent)
    : CPropertySheet2("Properties", nullptr, parent),
      plotPage(view),
      formatPage(view, plotPage.working),
      colorPage(view, plotPage.working),
      view_(view),
      startMode_(start_mode),
      savedCurves_(view.curves),
      savedTitle_(view.title),
      savedAutoTitle_(view.autoTitle) {
  plotPage.working = view.curves;
  // Mode 2 selects the last curve, the one just added to a new window. OnInitDialog clamps the
  // index.
  plotPage.selected = start_mode == 2 ? static_cast<int>(view.curves.size()) - 1 : 0;
  AddPage(plotPage, "Plot");
  AddPage(formatPage, "Format");
  AddPage(colorPage, "Colors");
  if (view.toolBar != nullptr) {
    toolPage = std::make_unique<CToolEditMDIPage>(view);
    AddPage(*toolPage, "Tool Bar");
  }
}

// Defined here because destroying the unique_ptr needs the complete CToolEditMDIPage type, which
// the header only declares.
CPMPropSheet::~CPMPropSheet() = default;

bool CPMPropSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  AttachHintLine();
  return true;
}

void CPMPropSheet::OnOK() {
  CPropertySheet2::OnOK();
  // The view is rebuilt only if the base class really ended the sheet with OK.
  // ShowPerformanceSheet marks the circuit as modified afterwards.
  if (result() == kIdOk) view_.RebuildData();
}

void CPMPropSheet::Apply() {
  CPropertySheet2::Apply();
  view_.RebuildData();
  // Apply leaves the sheet open and a later Cancel makes ShowPerformanceSheet return false, so the
  // circuit is marked here.
  view_.MarkCircuitModified();
}

void CPMPropSheet::OnCancel() {
  // The pages put back what they wrote (the colours, the tool bar); the curves and the title go
  // back here.
  CPropertySheet2::OnCancel();
  view_.curves = savedCurves_;
  view_.title = savedTitle_;
  view_.autoTitle = savedAutoTitle_;
  // A new window that was never applied skips the rebuild, since ShowPerformanceWindow closes it
  // right after Cancel.
  if (startMode_ == 1 || applied) view_.RebuildData();
}
