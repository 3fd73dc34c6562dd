/*
 * Moves plot cursors to a typed X or Y value, or to the points a performance function marks.
 * CursorGoTo puts the view in Cursor mode and runs a modal sheet; its buttons call the virtual
 * GotoValue, which reads the page, takes the run from SearchRun and asks the view to move the
 * cursor. A derived sheet adds its own page first and then calls FinishSheet, and its destructor
 * calls DropCasesPage. Typed texts, the performance spec and sheet positions sit in function-local
 * statics, so they outlive the sheets, which are built anew for each command.
 */
#include "plots/ui/cursor_goto_sheet.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "expr/constant_expression.h"
#include "expr/digital_expr_levels.h"
#include "expr/expr_compiled.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/plot_view.h"
#include "specialplots/perf_search.h"

namespace {

// Limits both the edit field and the text read back from it.
constexpr int kGotoValueLength = 20;
constexpr int kIllegalStateMessage = 13616;
// The strength bit of a digital state given as a Y value.
constexpr int kDigitalStrengthBit = 0x100;
constexpr int kCasesCombosPerRow = 5;
constexpr int kFirstWideEntry = 5;  // stepping entries 6 to 10 need the wide Cases page

// What the user typed last, for X and for Y, and where the sheets were left.
std::string& GoToSheetKeptText(int command) {
  // Any command other than kCommandGotoX gets the Y text.
  static std::string x_text;
  static std::string y_text;
  return command == kCommandGotoX ? x_text : y_text;
}

// Shared by Go To X and Go To Y, so either opens where the other was left.
DialogPosition& KeptXYPosition() {
  static DialogPosition position;
  return position;
}

DialogPosition& KeptPerformancePosition() {
  static DialogPosition position;
  return position;
}

// Tells by its label whether a function's first argument is the occurrence number that
// GotoPerformance steps. A null label counts as no. The row must be a valid table index, as it is
// not checked here.
bool FirstArgumentIsN(int function_row) {
  const char* label = PerfFunctionTable()[static_cast<size_t>(function_row)].argLabels[0];
  return label != nullptr && std::string(label) == "N";
}

// The X to place a cursor at: the measured X when it lies on a segment next to the point (a
// measurement interpolates between stored points), else the point's own X.
std::optional<double> MarkedX(AnalysisData& data, int graph, int32_t point, double x) {
  const CursorCurve curve = CurveOfGraph(data, graph);
  const int run = FindRunOfPoint(curve, point);
  if (run < 0) return std::nullopt;
  // The neighbours are clamped to the point's own run, so that no segment joins two runs. For
  // point 10 in a run of points 10 to 19, before is 10 and after is 11.
  const int32_t before = std::max(point - 1, curve.first[static_cast<size_t>(run)]);
  const int32_t after = std::min(point + 1, curve.last[static_cast<size_t>(run)]);
  const double a = curve.x(before);
  const double b = curve.x(after);
  // Both orders are tested because X may fall as well as rise along the curve.
  if ((a <= x && x <= b) || (b <= x && x <= a)) return x;
  return std::nullopt;
}

}  // namespace

PlotSpec& GotoPerformanceSpec() {
  static PlotSpec spec;
  return spec;
}

int ChooseCasesTemplate(const RunGrid& grid) {
  // Monte Carlo is tested first, so it gives the narrow page even when a later stepping entry is
  // on.
  if (grid.monteCarloOn) return kCasesTemplateFive;
  for (int i = kFirstWideEntry; i < kStepEntryCount; ++i) {
    if (grid.entryOn[static_cast<size_t>(i)]) return kCasesTemplateTen;
  }
  return kCasesTemplateFive;
}

// ---- Pages

CGotoXYPage::CGotoXYPage() : CPropertyPage2(kCommandGotoX) {
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(new QLabel("Value", this));
  value = new CPropertyEdit(this);
  value->setMaxLength(kGotoValueLength);
  SetControlId(*value, kIdGotoValue);
  layout->addWidget(value);
}

bool CGotoXYPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  value->setFocus();
  // With the remembered text selected, typing replaces it.
  value->selectAll();
  return true;
}

CCasesPage::CCasesPage(CAPDraw& view, int template_id) : CPlotPage(template_id) {
  grid = RunGridOf(view.data, view.analysisKind);
  // A temperature list alone is a choice of runs too.
  wantsTemperatures = true;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeStepControls(this, kCasesCombosPerRow));
  layout->addStretch(1);
  if (template_id == kCasesTemplateFive) {
    // The narrow page has room for the first five entries only.
    for (int i = kFirstWideEntry; i < kPageStepCombos; ++i) {
      stepLabels[static_cast<size_t>(i)]->hide();
      stepValues[static_cast<size_t>(i)]->hide();
      // Under Monte Carlo the narrow page is chosen even with these entries on, so they are
      // switched off in the page's own grid before the combos are filled.
      grid.entryOn[static_cast<size_t>(i)] = false;
    }
  }
  // Filled at once: a Go To reads the choice even when the page was never shown.
  FillStepValueCombos(PlotSpec{});
  EnableStepValueCombos(false, kStepVariableNone, kStepVariableNone);
  UpdateStepControls(false, kStepVariableNone, kStepVariableNone);
  const int graph = view.CurrentGraph();
  // Comes after the combos are filled, so that the run's values are there to be selected.
  if (graph >= 0 && view.data != nullptr) SelectRun(view.data->Graphs()[static_cast<size_t>(graph)].cursors[0].run);
}


CPerformancePage::CPerformancePage(CAPDraw& view) : CPlotPage(kCommandGotoPerformance), view_(view) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeFunctionControls(this));
  auto* result_row = new QHBoxLayout;
  result_row->addWidget(new QLabel("Result", this));
  result = new QLabel(this);
  SetControlId(*result, kIdGotoResult);
  result_row->addWidget(result, 1);
  layout->addLayout(result_row);
  layout->addStretch(1);
}

bool CPerformancePage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  grid = RunGridOf(view_.data, view_.analysisKind);
  // Stands in for the graph list when the view has no data.
  static const std::vector<PlotGraph> kNoGraphs;
  const PlotSpec& spec = GotoPerformanceSpec();
  FillFunctionControls(view_.data != nullptr ? view_.data->Graphs() : kNoGraphs, spec, true, false);
  // Without a remembered waveform the current graph is measured.
  if (spec.expression.empty() && view_.CurrentGraph() >= 0) {
    // The graph index is looked up as item data, not as a row number; a graph that is not listed
    // leaves the selection alone.
    const int at = waveform->findData(view_.CurrentGraph());
    if (at >= 0) waveform->setCurrentIndex(at);
  }
  // Read after the combo is filled, so that KeepValues files the arguments under the function
  // really shown.
  currentFunction = function->currentIndex();
  return true;
}

// ---- The sheets

CCursorGotoSheet::CCursorGotoSheet(CANDraw& view, const std::string& caption, DialogPosition* position, QWidget* parent)
    : CPropertySheet2(caption, position, parent), view_(view), plot_(dynamic_cast<CAPDraw*>(&view)), position_(position) {}

CCursorGotoSheet::~CCursorGotoSheet() = default;

// Deleting the widget also takes it out of its Qt parent, so it is not deleted twice. The null
// pointer makes a second call harmless and sends SearchRun back to the cursor's run.
void CCursorGotoSheet::DropCasesPage() {
  delete casesPage;
  casesPage = nullptr;
}

void CCursorGotoSheet::FinishSheet() {
  // Other views get no Cases page and casesPage stays null. This relies on a CG2DDraw also being a
  // CAPDraw, since plot_ is used directly.
  if (dynamic_cast<CG2DDraw*>(&view_) != nullptr) {
    // Owned by the sheet's tabs once added.
    casesPage = new CCasesPage(*plot_, ChooseCasesTemplate(RunGridOf(plot_->data, plot_->analysisKind)));
    AddPage(*casesPage, "Cases");
  }
  MakeGotoButtons();
}

void CCursorGotoSheet::MakeGotoButtons() {
  // Both buttons are looked up by their standard ids, so this must come before the ids are changed
  // below.
  rightButton = static_cast<QPushButton*>(FindControl(*this, kIdOk));
  auto* close = static_cast<QPushButton*>(FindControl(*this, kIdCancel));
  for (const int id : {kIdApplyNow, kIdSheetHelp}) {
    if (QWidget* button = FindControl(*this, id)) button->hide();
  }
  // Drops the buttons' connections to the sheet, so that a press on "Right" runs only the search
  // connected below and does not also end the sheet.
  rightButton->disconnect(this);
  close->disconnect(this);
  rightButton->setText("Right");
  rightButton->setDefault(false);
  rightButton->setAutoDefault(false);
  SetControlId(*rightButton, kIdGotoRight);
  close->setText("Close");
  SetControlId(*close, kIdGotoClose);
  leftButton = new QPushButton("Left", rightButton->parentWidget());
  leftButton->setAutoDefault(false);
  SetControlId(*leftButton, kIdGotoLeft);
  // Inserting at the index of "Right" pushes that button along, so "Left" stands just before it.
  if (auto* row = qobject_cast<QHBoxLayout*>(rightButton->parentWidget()->layout())) {
    row->insertWidget(row->indexOf(rightButton), leftButton);
  }
  connect(leftButton, &QPushButton::clicked, this, [this] { GotoValue(0); });
  connect(rightButton, &QPushButton::clicked, this, [this] { GotoValue(1); });
  connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CCursorGotoSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  PlaceGotoSheet();
  return true;
}

// A kept position with both coordinates zero or more is left as it is.
void CCursorGotoSheet::PlaceGotoSheet() {
  // The first time at the main window's right edge, under its menu bar.
  if (position_->x >= 0 && position_->y >= 0) return;
  if (MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr) {
    const QRect frame = main->frameGeometry();
    const int menu = main->menuBar() != nullptr ? main->menuBar()->height() : 0;
    // With the main frame's right edge at 1599 and a sheet 300 wide, x is 1299. The y starts from
    // geometry(), which leaves out the title bar, and adds the menu's height.
    move(frame.right() - frameGeometry().width(), main->geometry().top() + menu);
  }
}

void CCursorGotoSheet::OnOK() {
  KeepValues();
  EndSheet(kIdOk);
}

// Closing keeps the typed values just as OnOK does; nothing is rolled back.
void CCursorGotoSheet::OnCancel() {
  KeepValues();
  EndSheet(kIdCancel);
}

int CCursorGotoSheet::SearchRun(int graph, int cursor) const {
  if (casesPage != nullptr) return casesPage->ChosenRun();
  if (plot_ == nullptr || plot_->data == nullptr) return 0;
  // A negative run in the cursor counts as run 0.
  return std::max(0, plot_->data->Graphs()[static_cast<size_t>(graph)].cursors[static_cast<size_t>(cursor)].run);
}

CCursorGotoXYSheet::CCursorGotoXYSheet(CANDraw& view, int command, QWidget* parent)
    : CCursorGotoSheet(view, command == kCommandGotoX ? "Go To X" : "Go To Y", &KeptXYPosition(), parent),
      command_(command) {
  AddPage(page, "Value");
  // Must follow the base constructor but not OnInitDialog, which selects this text.
  page.value->setText(QString::fromStdString(GoToSheetKeptText(command)));
  FinishSheet();
}

// The page member is destroyed before the base destructor runs, so the base would be too late to
// drop the Cases page.
CCursorGotoXYSheet::~CCursorGotoXYSheet() { DropCasesPage(); }

void CCursorGotoXYSheet::KeepValues() {
  GoToSheetKeptText(command_) = page.value->text().left(kGotoValueLength).toStdString();
}

void CCursorGotoXYSheet::GotoValue(int cursor) { GotoXYValue(cursor); }

void CCursorGotoXYSheet::GotoXYValue(int cursor) {
  const std::string text = page.value->text().left(kGotoValueLength).trimmed().toStdString();
  // Kept before any check, so an empty or wrong entry is remembered too.
  KeepValues();
  if (text.empty()) return;
  // A view that implements CursorGotoTarget does its own search, and the run and start point below
  // are not used for it.
  auto* target = dynamic_cast<CursorGotoTarget*>(&view_);
  const int graph = plot_ != nullptr ? plot_->CurrentGraph() : -1;
  // Without a plot view graph is -1, so this returns before plot_ is dereferenced.
  if (target == nullptr && (graph < 0 || plot_->data == nullptr)) return;
  const bool digital = target != nullptr ? target->GotoValuesDigital() : plot_->data->Graphs()[static_cast<size_t>(graph)].digital;
  const int axis = command_ == kCommandGotoX ? 0 : 1;
  double value = 0.0;
  if (axis == 1 && digital) {
    // A digital Y is one state letter.
    const int state = text.size() == 1 ? DigitalStateIndex(text[0]) : -1;
    if (state < 0) {
      ShowMessage("E", kIllegalStateMessage);
      return;
    }
    // A letter with state index 2 becomes 0x102, or 258.
    value = state | kDigitalStrengthBit;
  } else {
    int error = 0;
    value = ParseValueEx(text, &error, FieldExpressionContext());
    if (error != 0) {
      WarningBeep();
      return;
    }
  }
  if (target != nullptr) {
    if (!target->GotoCursorValue(cursor, axis, value)) WarningBeep();
    return;
  }
  // From the point after the cursor's, in the run chosen.
  const GraphCursor& k = plot_->data->Graphs()[static_cast<size_t>(graph)].cursors[static_cast<size_t>(cursor)];
  const int run = SearchRun(graph, cursor);
  // In the cursor's own run the search starts one point on, at 42 for a cursor at 41, so repeated
  // presses advance instead of finding the same point. In another run that offset means nothing
  // and the start is 0.
  const int32_t start = run == k.run ? k.offset + 1 : 0;
  if (!plot_->MoveCursorToValue(graph, value, cursor, axis, start, run)) WarningBeep();
}

CCursorGotoPerformanceSheet::CCursorGotoPerformanceSheet(CAPDraw& view, QWidget* parent)
    : CCursorGotoSheet(view, "Go To Performance", &KeptPerformancePosition(), parent), page(view), plotView_(view) {
  AddPage(page, "Performance");
  FinishSheet();
  // The activated signal comes only from a choice by the user, so filling the combo in
  // OnInitDialog does not run this.
  connect(page.function, &QComboBox::activated, this, [this](int) {
    page.StoreFunctionParameters(page.currentFunction);
    GotoPerformanceSpec().perfFunction = page.currentFunction;
    UpdatePerformanceButtons(page.currentFunction);
  });
  // The combo is not filled until OnInitDialog, so the remembered row sets the buttons. It is
  // clamped because UpdatePerformanceButtons ignores a row outside the table.
  UpdatePerformanceButtons(std::clamp(GotoPerformanceSpec().perfFunction, 0, kPerfFunctionCount - 1));
}

CCursorGotoPerformanceSheet::~CCursorGotoPerformanceSheet() { DropCasesPage(); }

void CCursorGotoPerformanceSheet::UpdatePerformanceButtons(int function_row) {
  if (function_row < 0 || function_row >= kPerfFunctionCount) return;
  // Two marks move both cursors, so one button is enough: "Left" stays and passes cursor 0, which
  // takes the first mark.
  const bool two = PerfFunctionTable()[static_cast<size_t>(function_row)].markedPoints == 2;
  rightButton->setEnabled(!two);
  leftButton->setText(two ? "Go To" : "Left");
}

void CCursorGotoPerformanceSheet::KeepValues() {
  page.ReadFunctionParameters(page.currentFunction);
  page.ReadPerformanceFunction(GotoPerformanceSpec());
}

void CCursorGotoPerformanceSheet::GotoValue(int cursor) { GotoPerformance(cursor); }

void CCursorGotoPerformanceSheet::GotoPerformance(int cursor) {
  if (plotView_.data == nullptr) return;
  PlotSpec& spec = GotoPerformanceSpec();
  // The page is read again on each press, so edits made while the sheet is open count.
  page.ReadPerformanceFunction(spec);
  const int graph = spec.graphIndex;
  if (graph < 0 || static_cast<size_t>(graph) >= plotView_.data->Graphs().size()) {
    WarningBeep();
    return;
  }
  // The search keeps a pointer to this, so it must live until the last evaluation.
  CRPNHeader condition;
  if (spec.CompileCondition(condition, page.grid) != kOk) return;
  const int row = spec.perfFunction;
  const bool digital = plotView_.data->Graphs()[static_cast<size_t>(graph)].digital;
  bool level_ok = true;
  if (digital && row == kPerfXLevel) {
    // The level of a digital waveform is one state letter.
    const std::string text = page.arguments[1]->text().trimmed().toStdString();
    const int state = text.size() == 1 ? DigitalStateIndex(text[0]) : -1;
    if (state < 0) {
      ShowMessage("E", kIllegalStateMessage);
      // No return here: evaluate() then fails without searching, and the page shows "No Value"
      // with a beep.
      level_ok = false;
    } else {
      spec.args[1] = state | kDigitalStrengthBit;
    }
  }
  plotView_.SetCurrentGraph(graph);
  PerfSearch search;
  search.view = plotView_.data;
  search.graph = graph;
  search.condition = &condition;
  search.run = SearchRun(graph, cursor);
  // Captures by reference, so the second call sees the first argument after it is reset to 1.
  const auto evaluate = [&] { return level_ok && search.Evaluate(row, spec.args[0], spec.args[1], spec.args[2]) == kOk; };
  bool found = evaluate();
  if (!found) {
    page.result->setText("No Value");
    // With N at 1 the first occurrence has just been tried, so there is no retry. With three
    // occurrences, N = 4 fails, the search goes back to 1 and N is then left at 2.
    if (level_ok && FirstArgumentIsN(row) && spec.args[0] > 1) {
      // Past the last occurrence: back to the first.
      spec.args[0] = 1;
      SharedFunctionParameters()[static_cast<size_t>(row)][0] = 1;
      page.arguments[0]->setText(QString::fromStdString(StrSprintf("%g", spec.args[0])));
      found = evaluate();
    }
    if (!found) {
      WarningBeep();
      return;
    }
  }
  if (FirstArgumentIsN(row)) {
    // The next press finds the next occurrence.
    spec.args[0] += 1;
    // The spec, the shared parameters and the edit must agree on N, because the next press reads
    // the page again.
    SharedFunctionParameters()[static_cast<size_t>(row)][0] = spec.args[0];
    page.arguments[0]->setText(QString::fromStdString(StrSprintf("%g", spec.args[0])));
  }
  const PerfResult& marks = search.result;
  plotView_.MoveCursorTo(graph, cursor, marks.index1, MarkedX(*plotView_.data, graph, marks.index1, marks.x1));
  // The second mark goes to the other cursor, 1 for 0 and 0 for 1. When both marks are the same
  // point, that cursor stays put.
  if (PerfFunctionTable()[static_cast<size_t>(row)].markedPoints == 2 && marks.index2 != marks.index1) {
    plotView_.MoveCursorTo(graph, 1 - cursor, marks.index2, MarkedX(*plotView_.data, graph, marks.index2, marks.x2));
  }
  std::string shown = StrSprintf("%g", marks.value);
  if (digital && row == kPerfYLevel) {
    // The mask removes the strength bit: 0x102 gives 2, the index of the letter. An index beyond
    // the letters leaves the number shown.
    const long state = std::lround(CurveOfGraph(*plotView_.data, graph).y(marks.index1)) & 0xFF;
    if (state >= 0 && state < static_cast<long>(std::char_traits<char>::length(kDigitalStateLetters))) {
      shown = std::string(1, kDigitalStateLetters[state]);
    }
  }
  page.result->setText(QString::fromStdString(shown));
}

void CursorGoTo(CANDraw& view, int command) {
  auto* plot = dynamic_cast<CAPDraw*>(&view);
  if (command == kCommandGotoPerformance && plot == nullptr) return;
  if (view.mode != kModeCursor) {
    if (plot != nullptr) {
      plot->SetPlotMode(kModeCursor);
    } else {
      view.SetMode(kModeCursor);
    }
  }
  // The mode is read again because the switch may not have taken effect; then no sheet opens.
  if (view.mode != kModeCursor) return;
  if (command == kCommandGotoPerformance) {
    CCursorGotoPerformanceSheet sheet(*plot, view.window());
    sheet.DoModal();
    return;
  }
  CCursorGotoXYSheet sheet(view, command, view.window());
  sheet.DoModal();
}
