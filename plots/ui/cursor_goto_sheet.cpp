#include "plots/ui/cursor_goto_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

#include "core/show_message.h"
#include "expr/constant_expression.h"
#include "expr/digital_expr_levels.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/plot_view.h"

namespace {

constexpr int kGotoValueLength = 20;
constexpr int kIllegalStateMessage = 13616;
constexpr int kGotoPerformanceNotYetMessage = 30981;
// The strength bit of a digital state given as a Y value.
constexpr int kDigitalStrengthBit = 0x100;

// What the user typed last, for X and for Y, and where the sheet was left.
std::string& GoToSheetKeptText(int command) {
  static std::string x_text;
  static std::string y_text;
  return command == kCommandGotoX ? x_text : y_text;
}

DialogPosition& KeptPosition() {
  static DialogPosition position;
  return position;
}

}  // namespace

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
  value->selectAll();
  return true;
}

CCursorGotoXYSheet::CCursorGotoXYSheet(CAPDraw& view, int command, QWidget* parent)
    : CPropertySheet2(command == kCommandGotoX ? "Go To X" : "Go To Y", &KeptPosition(), parent),
      view_(view),
      command_(command) {
  AddPage(page, "Value");
  page.value->setText(QString::fromStdString(GoToSheetKeptText(command)));
  // The sheet's buttons: "Left", "Right" (the OK button) and "Close" (the Cancel button).
  auto* right = static_cast<QPushButton*>(FindControl(*this, kIdOk));
  auto* close = static_cast<QPushButton*>(FindControl(*this, kIdCancel));
  for (const int id : {kIdApplyNow, kIdSheetHelp}) {
    if (QWidget* button = FindControl(*this, id)) button->hide();
  }
  right->disconnect(this);
  close->disconnect(this);
  right->setText("Right");
  right->setDefault(false);
  right->setAutoDefault(false);
  SetControlId(*right, kIdGotoRight);
  close->setText("Close");
  SetControlId(*close, kIdGotoClose);
  auto* left = new QPushButton("Left", right->parentWidget());
  left->setAutoDefault(false);
  SetControlId(*left, kIdGotoLeft);
  if (auto* row = qobject_cast<QHBoxLayout*>(right->parentWidget()->layout())) {
    row->insertWidget(row->indexOf(right), left);
  }
  connect(left, &QPushButton::clicked, this, [this] { GotoValue(0); });
  connect(right, &QPushButton::clicked, this, [this] { GotoValue(1); });
  connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CCursorGotoXYSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  // The first time at the main window's right edge, under its menu bar.
  if (KeptPosition().x < 0 || KeptPosition().y < 0) {
    if (MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr) {
      const QRect frame = main->frameGeometry();
      const int menu = main->menuBar() != nullptr ? main->menuBar()->height() : 0;
      move(frame.right() - frameGeometry().width(), main->geometry().top() + menu);
    }
  }
  return true;
}

void CCursorGotoXYSheet::KeepText() { GoToSheetKeptText(command_) = page.value->text().left(kGotoValueLength).toStdString(); }

void CCursorGotoXYSheet::OnOK() {
  KeepText();
  EndSheet(kIdOk);
}

void CCursorGotoXYSheet::OnCancel() {
  KeepText();
  EndSheet(kIdCancel);
}

void CCursorGotoXYSheet::GotoValue(int cursor) {
  const std::string text = page.value->text().left(kGotoValueLength).trimmed().toStdString();
  KeepText();
  const int graph = view_.CurrentGraph();
  if (text.empty() || graph < 0 || view_.data == nullptr) return;
  const AnalysisGraph& g = view_.data->Graphs()[static_cast<size_t>(graph)];
  const int axis = command_ == kCommandGotoX ? 0 : 1;
  double value = 0.0;
  if (axis == 1 && g.digital) {
    // A digital Y is one state letter.
    const int state = text.size() == 1 ? DigitalStateIndex(text[0]) : -1;
    if (state < 0) {
      ShowMessage("E", kIllegalStateMessage);
      return;
    }
    value = state | kDigitalStrengthBit;
  } else {
    int error = 0;
    value = ParseValueEx(text, &error);
    if (error != 0) {
      WarningBeep();
      return;
    }
  }
  // From the point after the cursor's, in the cursor's run.
  const GraphCursor& k = g.cursors[static_cast<size_t>(cursor)];
  double x = value;
  const std::optional<int32_t> found =
      FindCursorValue(*view_.data, graph, value, axis, k.offset + 1, std::max(0, k.run), x);
  if (!found) {
    WarningBeep();
    return;
  }
  view_.MoveCursorTo(graph, cursor, *found, x);
}

void CursorGoTo(CAPDraw& view, int command) {
  if (view.mode != kModeCursor) view.SetPlotMode(kModeCursor);
  if (view.mode != kModeCursor) return;
  if (command == kCommandGotoPerformance) {
    ShowMessage("E", kGotoPerformanceNotYetMessage);
    return;
  }
  CCursorGotoXYSheet sheet(view, command, view.window());
  sheet.DoModal();
}
