/*
 * Lets the user change what a histogram measures and how it looks, then measures it again. The
 * plot page edits a private copy of the window's specification, and its OnOK moves that copy into
 * the window; its OnCancel puts back the snapshots taken in OnInitDialog. The sheet around it adds
 * the font, colour and tool bar pages, rebuilds the histogram after the pages have written their
 * values, and decides whether the displayed range survives. Two flags, filling_ and ready_, keep
 * the page's own changes to its controls from being taken for user input.
 */
#include "specialplots/ui/monte_carlo_sheet.h"

#include <algorithm>
#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "expr/constant_expression.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/toolbar_edit_mdi_page.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"
#include "specialplots/perf_function_table.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"

namespace {

constexpr int kMonteCarloPlotPageTemplate = 17168;

}  // namespace

CMCPlotPage::CMCPlotPage(CMCDraw& view) : CPropertyPage2(kMonteCarloPlotPageTemplate), view_(view) {
  auto* layout = new QGridLayout(this);
  auto* title_row = new QHBoxLayout;
  title_row->addWidget(new QLabel("Title", this));
  titleEdit = new CPropertyEdit(this);
  SetControlId(*titleEdit, kIdTitleEdit);
  title_row->addWidget(titleEdit, 1);
  autoTitle = new QCheckBox("Auto", this);
  SetControlId(*autoTitle, kIdAutoTitle);
  title_row->addWidget(autoTitle);
  layout->addLayout(title_row, 0, 0, 1, 2);

  auto* what = new QGroupBox("What To Plot", this);
  auto* what_layout = new QGridLayout(what);
  function = new QComboBox(what);
  SetControlId(*function, kIdFunctionCombo);
  for (const PerfFunctionInfo& row : PerfFunctionTable()) function->addItem(row.name);
  waveform = new QComboBox(what);
  SetControlId(*waveform, kIdWaveformCombo);
  boolean = new CPropertyEdit(what);
  boolean->setMaxLength(kBooleanEditLength);
  SetControlId(*boolean, kIdBooleanEdit);
  what_layout->addWidget(new QLabel("Function", what), 0, 0);
  what_layout->addWidget(new QLabel("Expression", what), 0, 1);
  what_layout->addWidget(new QLabel("Boolean", what), 0, 2);
  what_layout->addWidget(function, 1, 0);
  what_layout->addWidget(waveform, 1, 1);
  what_layout->addWidget(boolean, 1, 2);
  for (int k = 0; k < 3; ++k) {
    argumentLabels[k] = new QLabel(what);
    SetControlId(*argumentLabels[k], kIdFirstArgumentLabel + k);
    arguments[k] = new CPropertyEdit(what);
    SetControlId(*arguments[k], kIdFirstArgumentEdit + k);
    what_layout->addWidget(argumentLabels[k], 2, k);
    what_layout->addWidget(arguments[k], 3, k);
  }
  layout->addWidget(what, 1, 0, 1, 2);

  temperatureGroup = new QGroupBox("Temperature", this);
  SetControlId(*temperatureGroup, kIdTemperatureGroup);
  auto* temperature_layout = new QHBoxLayout(temperatureGroup);
  temperature = new QComboBox(temperatureGroup);
  SetControlId(*temperature, kIdTemperatureCombo);
  temperature_layout->addWidget(temperature);
  layout->addWidget(temperatureGroup, 2, 0);
  auto* format_group = new QGroupBox("Format", this);
  auto* format_layout = new QHBoxLayout(format_group);
  format = new CPropertyEdit(format_group);
  format->setToolTip("Sets the value and scale numeric formats.");
  SetControlId(*format, kIdValueFormatEdit);
  format_layout->addWidget(format);
  layout->addWidget(format_group, 2, 1);

  // A new function brings its own default arguments, which replace those in the working copy,
  // since the old values belong to other parameters. An index of -1 (no selection) is taken as row
  // 0.
  connect(function, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_ || !ready_) return;
    const PerfFunctionInfo& row = PerfFunctionTable()[static_cast<size_t>(std::max(0, index))];
    working.perfFunction = std::max(0, index);
    for (size_t k = 0; k < 3; ++k) working.args[k] = row.argDefaults[k];
    FillArguments();
    UpdateTitle();
    MarkModified();
  });
  // Captured by value in the connections below, because this local is gone once the constructor
  // returns. The title and format fields are not connected to it; OnOK reads them.
  auto changed = [this] {
    if (filling_ || !ready_) return;
    ReadControls();
    UpdateTitle();
    MarkModified();
  };
  connect(waveform, &QComboBox::currentIndexChanged, this, [changed](int) { changed(); });
  connect(temperature, &QComboBox::currentIndexChanged, this, [changed](int) { changed(); });
  connect(autoTitle, &QCheckBox::toggled, this, [changed](bool) { changed(); });
  for (CPropertyEdit* edit : {boolean, arguments[0], arguments[1], arguments[2]}) {
    connect(edit, &QLineEdit::editingFinished, this, [changed] { changed(); });
  }
}

bool CMCPlotPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  // Setting the combo boxes below fires their signals. Without the flag, selecting the function
  // would replace the saved arguments with the table's defaults, and the other handlers would read
  // half-filled controls into the working copy.
  filling_ = true;
  working.CopyFrom(view_.spec);
  savedSpec_.CopyFrom(view_.spec);
  savedFormat_ = view_.valueFormat;
  savedTitle_ = view_.title;
  savedAutoTitle_ = view_.autoTitle;
  const RunGrid grid = view_.Grid();
  waveform->clear();
  if (grid.view != nullptr) {
    for (const PlotGraph& graph : grid.view->Graphs()) waveform->addItem(QString::fromStdString(graph.yText));
  }
  function->setCurrentIndex(working.perfFunction);
  // The match ignores case. If the plot no longer has the expression, findText gives -1 and
  // nothing is selected; ReadControls then keeps the stored expression.
  waveform->setCurrentIndex(waveform->findText(QString::fromStdString(working.expression), Qt::MatchFixedString));
  boolean->setText(QString::fromStdString(working.boolean));
  // The temperatures of the runs, one per temperature group.
  temperature->clear();
  if (grid.temperatureList) {
    const int n = GetRunCount(grid);
    for (int group = 0; group < GetRunGroupCount(grid); ++group) {
      char text[32];
      // The first run of each group stands for its temperature: with 3 runs per group, groups 0, 1
      // and 2 read runs 0, 3 and 6.
      std::snprintf(text, sizeof text, "%g", RunAxisValue(grid, kStepVariableTemperature, group * n));
      temperature->addItem(text);
    }
    // The stored case may exceed a list that has become shorter: case 4 with 3 temperatures
    // selects index 2.
    temperature->setCurrentIndex(std::min(working.tempCase, temperature->count() - 1));
  }
  temperatureGroup->setEnabled(grid.temperatureList);
  temperature->setEnabled(grid.temperatureList);
  format->setText(QString::fromStdString(view_.valueFormat.code));
  autoTitle->setChecked(view_.autoTitle);
  titleEdit->setText(QString::fromStdString(view_.title));
  FillArguments();
  filling_ = false;
  UpdateTitle();
  ready_ = true;
  return true;
}

// Shows the working arguments under the labels of the current function and hides the fields it has
// no label for. The earlier state of filling_ is put back rather than false, because OnInitDialog
// calls this while it is still filling.
void CMCPlotPage::FillArguments() {
  const bool was_filling = filling_;
  filling_ = true;
  const PerfFunctionInfo& row = PerfFunctionTable()[static_cast<size_t>(std::clamp(working.perfFunction, 0, kPerfFunctionCount - 1))];
  for (size_t k = 0; k < 3; ++k) {
    const bool used = row.argLabels[k] != nullptr;
    argumentLabels[k]->setText(used ? row.argLabels[k] : "");
    arguments[k]->setVisible(used);
    char text[64];
    std::snprintf(text, sizeof text, "%g", working.args[k]);
    arguments[k]->setText(text);
  }
  filling_ = was_filling;
}

// Copies the controls into the working specification. An argument that does not parse keeps its
// previous value, and so does the expression when no waveform is selected. Without a temperature
// list the case is always 0.
void CMCPlotPage::ReadControls() {
  working.perfFunction = std::max(0, function->currentIndex());
  if (waveform->currentIndex() >= 0) working.expression = waveform->currentText().toStdString();
  working.boolean = boolean->text().left(kBooleanEditLength).toStdString();
  for (size_t k = 0; k < 3; ++k) {
    int error = 0;
    const double value = ParseValueEx(arguments[k]->text().toStdString(), &error, FieldExpressionContext());
    if (error == 0) working.args[k] = value;
  }
  working.tempCase = view_.Grid().temperatureList ? std::max(0, temperature->currentIndex()) : 0;
  working.missing = false;
}

// "Function(waveform,condition,args...)", with ": Temperature=..." under a temperature list.
void CMCPlotPage::UpdateTitle() {
  titleEdit->setReadOnly(autoTitle->isChecked());
  // With Auto off the typed title stays as it is; with Auto on it is composed again from the
  // working copy, so ReadControls has to run first for new input to show.
  if (!autoTitle->isChecked()) return;
  std::string text = working.FormatPerformanceCall(true);
  if (view_.Grid().temperatureList && temperature->currentIndex() >= 0) {
    text += ": Temperature=" + temperature->currentText().toStdString();
  }
  titleEdit->setText(QString::fromStdString(text));
}

void CMCPlotPage::OnOK() {
  // The controls are read once more here, so the specification does not depend on a field having
  // reported the end of its editing.
  ReadControls();
  FormatCode code = view_.valueFormat;
  // A true result means the text was refused. The code is parsed into a copy, so the window then
  // keeps its old format while the other settings still go through.
  if (SetFormatCode(code, format->text().trimmed().toStdString())) {
    WarningBeep();
  } else {
    view_.valueFormat = code;
  }
  view_.spec.CopyFrom(working);
  view_.autoTitle = autoTitle->isChecked();
  // With Auto on the window's title is not written here.
  if (!view_.autoTitle) view_.title = titleEdit->text().toStdString();
}

// Puts back the window's settings as they were when the page was initialised. It does not measure
// anything; the sheet's OnCancel rebuilds the histogram afterwards.
void CMCPlotPage::OnCancel() {
  CPropertyPage2::OnCancel();
  view_.spec.CopyFrom(savedSpec_);
  view_.valueFormat = savedFormat_;
  view_.title = savedTitle_;
  view_.autoTitle = savedAutoTitle_;
}

int CMCPlotPage::ControlIdForHint(const QWidget& control) const {
  // The check box has a hint text of its own, so its prompt number is given instead of the base
  // class's answer.
  if (&control == autoTitle) return kPromptAutoTitle;
  return CPropertyPage2::ControlIdForHint(control);
}

CMCGetSheet::CMCGetSheet(CMCDraw& view, int start_mode, QWidget* parent)
    : CPropertySheet2("Properties", nullptr, parent), plotPage(view), colorPage(view), view_(view) {
  (void)start_mode;  // both modes open on the Plot page
  // The statistics and the displayed range are taken before any page can change the window;
  // ApplyToView compares with them, and RestoreDisplayedRange puts the range back.
  savedData_ = view.Statistics();
  savedLow_ = view.displayedLow;
  savedHigh_ = view.displayedHigh;
  savedLowText_ = view.lowText;
  savedHighText_ = view.highText;
  fontPage.SetFont(&view.record.font);
  AddPage(plotPage, "Plot");
  AddPage(fontPage, "Font");
  AddPage(colorPage, "Color");
  if (view.toolBar != nullptr) {
    toolPage = std::make_unique<CToolEditMDIPage>(view);
    AddPage(*toolPage, "Tool Bar");
  }
}

// Defined here, where CToolEditMDIPage is a complete type, as destroying the owned tool bar page
// requires.
CMCGetSheet::~CMCGetSheet() = default;

bool CMCGetSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  AttachHintLine();
  return true;
}

void CMCGetSheet::RestoreDisplayedRange() {
  // An empty text means there was no complete range when the sheet was created, so the present one
  // stays.
  if (savedLowText_.empty() || savedHighText_.empty()) return;
  view_.rangeReset = false;
  view_.displayedLow = savedLow_;
  view_.displayedHigh = savedHigh_;
  view_.lowText = savedLowText_;
  view_.highText = savedHighText_;
  view_.lowEdit->setText(QString::fromStdString(savedLowText_));
  view_.highEdit->setText(QString::fromStdString(savedHighText_));
}

void CMCGetSheet::ApplyToView() {
  view_.RebuildData();
  const MonteCarloStatistics after = view_.Statistics();
  // Equal extremes are taken as a sign that the values are still the same, so the user's range is
  // kept. If the values ran from 1 to 9 before and after and the window showed 3 to 5, it shows 3
  // to 5 again; if they now run from 1 to 12, the range left by the rebuild stays.
  if (after.low == savedData_.low && after.high == savedData_.high) RestoreDisplayedRange();
  view_.InvalidateAll();
}

void CMCGetSheet::OnOK() {
  CPropertySheet2::OnOK();
  // The histogram is rebuilt only if the base class really ended the sheet with OK.
  if (result() == kIdOk) ApplyToView();
}

void CMCGetSheet::Apply() {
  CPropertySheet2::Apply();
  ApplyToView();
  // The sheet stays in use after Apply, so the circuit is marked as changed here rather than when
  // the sheet ends.
  view_.MarkCircuitModified();
}

void CMCGetSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  // Every page put back what it found; the histogram is measured again with it, and shows the
  // range it showed.
  view_.RebuildData();
  // No comparison of extremes is needed, unlike in ApplyToView: the settings are again those the
  // range was saved with. It follows the rebuild so that the saved range has the last word.
  RestoreDisplayedRange();
  view_.InvalidateAll();
}
