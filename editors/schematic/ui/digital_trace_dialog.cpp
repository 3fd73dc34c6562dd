/*
 * Builds a circuit's digital tables, lists the signal paths found in them with their delays, and
 * marks the selected one on the schematic. A menu command or a click on a part leads to
 * ShowDigitalPathView, which builds first and hands the finished build to a new dialog. The dialog
 * turns the paths into rows once, and both selection and printing work from those rows. File-level
 * variables hold the one open dialog and a half-finished two-click pick. Closing the dialog or
 * destroying the schematic ends in Finish, which gives back what the open view had taken over.
 */
#include "editors/schematic/ui/digital_trace_dialog.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "circuit/component_definition.h"
#include "core/error_codes.h"
#include "core/log_font.h"
#include "core/show_message.h"
#include "editors/schematic/digital_path_marks.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/print_job.h"
#include "framework/ui/style_pickers.h"
#include "netlist/digital_path_build.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kFirstDisabledMenus = 9;  // the main menus a path view disables
constexpr const char* kDelayColumnsHeading = "LH-Delay  HL-Delay";

// Set by the constructor and cleared by Finish, so at most one path view is registered at a time.
CDigitalTraceDlg* TheTraceDialog = nullptr;
DialogPosition TraceDialogPosition;
const FormatCode* DelayFormatSource = nullptr;

// Point to Point: the part the first click picked, on its view.
QPointer<CCirDraw> PickedView;
// Means something only together with PickedView; the two are set and cleared as a pair.
SchematicItem* PickedPart = nullptr;

FormatCode DelayFormat() {
  if (DelayFormatSource != nullptr) return *DelayFormatSource;
  FormatCode format;
  SetFormatCode(format, "2");
  return format;
}

}  // namespace

CDigitalTraceDlg* DigitalTraceDialog() { return TheTraceDialog; }

// Keeps the pointer, not a copy: the format must outlive its use here, and a later change to it
// shows the next time a list is filled. Null brings back the built-in "2" format.
void SetPathDelayFormat(const FormatCode* format) { DelayFormatSource = format; }

CDigitalTraceDlg::CDigitalTraceDlg(CCirDraw& view, std::unique_ptr<DigitalPathBuild> build, SchematicItem* from,
                                   SchematicItem* to)
    : CDialog2(kDigitalTraceTemplate, &TraceDialogPosition, view.window()),
      view_(&view),
      build_(std::move(build)),
      from_(from),
      to_(to) {
  setWindowTitle("Path");
  setModal(false);
  setWindowFlag(Qt::Tool, false);
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(*list_, kDigitalTraceList);
  layout->addWidget(list_, 1);
  layout->addLayout(MakeButtonRow(*this, {{kDigitalTraceClose, "&Close"},
                                          {kDigitalTraceColor, "Color..."},
                                          {kDigitalTracePrint, "Print"},
                                          {kIdHelp, "&Help..."}}));
  connect(qobject_cast<QPushButton*>(Control(kDigitalTraceClose)), &QPushButton::clicked, this, [this] { OnClose(); });
  connect(qobject_cast<QPushButton*>(Control(kDigitalTraceColor)), &QPushButton::clicked, this, [this] { OnColor(); });
  connect(qobject_cast<QPushButton*>(Control(kDigitalTracePrint)), &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(qobject_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int) { OnSelectPath(); });
  resize(640, 220);
  TheTraceDialog = this;
}

CDigitalTraceDlg::~CDigitalTraceDlg() { Finish(); }

// Runs from both OnClose and the destructor. The null build_ left by the first run makes the
// second one return early, so the menus are not enabled again under a newer view. After ForgetView
// the schematic is skipped, but the build and the menus are still released.
void CDigitalTraceDlg::Finish() {
  if (TheTraceDialog == this) TheTraceDialog = nullptr;
  if (build_ == nullptr) return;
  if (view_ != nullptr) {
    UnmarkDigitalPath(view_->circuit);
    if (view_->textArea != nullptr) view_->textArea->SetReadOnly(textWasReadOnly_);
    view_->InvalidateAll();
  }
  build_.reset();
  SetMainMenusEnabled(true);
}

bool CDigitalTraceDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The height may be negative, as in a Windows LOGFONT, while a pixel size must be positive: -13
  // gives 13, and 0 falls back to 12.
  const int height = ProgramFontDefaults.defaultHeight != 0 ? std::abs(ProgramFontDefaults.defaultHeight) : 12;
  font_ = QFont("Courier New");
  font_.setStyleHint(QFont::TypeWriter);
  font_.setFixedPitch(true);
  font_.setPixelSize(height);
  list_->setFont(font_);

  const DigitalEngine* engine = build_ != nullptr ? build_->Engine() : nullptr;
  DigitalPathList list;
  if (engine != nullptr) {
    if (from_ == nullptr && to_ == nullptr) {
      list = BuildAllPaths(engine->tables);
    } else if (to_ == nullptr) {
      list = DigitalPathsFrom(engine->tables, build_->DeviceOfItem(from_));
    } else {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      list = DigitalPathsBetween(engine->tables, build_->DeviceOfItem(from_), build_->DeviceOfItem(to_));
      QApplication::restoreOverrideCursor();
    }
  }
  // Must come before FillPathList, which makes the rows from paths_. The outOfMemory flag stays
  // readable after the move, so the paths found so far are listed before the error is reported.
  paths_ = std::move(list.paths);
  FillPathList();
  if (list.outOfMemory) ShowMessage("E", kErrorOutOfMemory);
  // Row 0 is the column heading, so the first path is row 1. With only a heading nothing is
  // selected, and OnSelectPath then returns without marking.
  list_->setCurrentRow(list_->count() > 1 ? 1 : -1);
  OnSelectPath();
  SetMainMenusEnabled(false);
  // The schematic keeps still while the view is open, its text area too.
  if (view_ != nullptr && view_->textArea != nullptr) {
    textWasReadOnly_ = view_->textArea->IsReadOnly();
    view_->textArea->SetReadOnly(true);
  }
  return true;
}

void CDigitalTraceDlg::FillPathList() {
  const QFontMetrics metrics(font_);
  const auto width = [&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
  const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Leaves room at the right for the delay heading and two scroll bar widths: a 600 pixel
  // viewport, a 16 pixel bar and a 150 pixel heading put the column at 600 - (32 + 150) = 418.
  const int delay_column = list_->viewport()->width() - (2 * scroll_bar + width(kDelayColumnsHeading));
  list_->clear();
  rows_.clear();
  if (build_ == nullptr) return;
  rows_ = DigitalPathRows(*build_, paths_, delay_column, width, DelayFormat());
  for (const DigitalPathRow& row : rows_) {
    auto* entry = new QListWidgetItem(QString::fromStdString(row.text), list_);
    // The row carries its index into paths_, which OnSelectPath checks against the range before
    // use.
    entry->setData(Qt::UserRole, row.path);
  }
}

void CDigitalTraceDlg::OnSelectPath() {
  const QListWidgetItem* row = list_->currentItem();
  if (row == nullptr || view_ == nullptr || build_ == nullptr) return;
  const int path = row->data(Qt::UserRole).toInt();
  // The old marks go first, so one path at most is highlighted; selecting the heading just clears
  // them.
  UnmarkDigitalPath(view_->circuit);
  if (path >= 0 && static_cast<size_t>(path) < paths_.size()) {
    raise();
    MarkDigitalPath(view_->circuit, *build_, paths_[static_cast<size_t>(path)]);
  }
  view_->InvalidateAll();
}

void CDigitalTraceDlg::OnColor() {
  if (view_ == nullptr) return;
  RunColorDialog(this, view_->Document().windowData.digitalPathColor);
  // Selecting the current row again marks its path and redraws the schematic, which brings out the
  // new color.
  OnSelectPath();
}

void CDigitalTraceDlg::OnPrint() {
  if (rows_.size() < 2) return;
  const double screen_dpi = std::max(1, logicalDpiY());
  QPrinter printer(QPrinter::HighResolution);
  QPainter painter;
  if (!BeginPrintJob(printer, painter, this, this)) return;
  const double printer_dpi = std::max(1, PrinterDotsPerInch(printer));
  // The page is drawn in screen pixels.
  painter.scale(printer_dpi / screen_dpi, printer_dpi / screen_dpi);
  painter.setFont(font_);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font_, &printer);
  const QFontMetrics screen_metrics(font_);
  const int line_height = std::max(1, screen_metrics.height() + screen_metrics.leading());
  const int page_height = printer.pageLayout().paintRectPixels(printer.resolution()).height();
  // Converts the page height to screen pixels before dividing: 6600 printer pixels at 600 dpi are
  // 1056 at 96 dpi, or 66 lines of 16 pixels. The minimum of 3 fits the title, the heading and one
  // path, so each page advances next and the loop ends.
  const int lines_per_page = std::max(3, static_cast<int>(page_height * screen_dpi / printer_dpi / line_height));
  const std::string name = view_ != nullptr ? view_->GetFrameTitle() : std::string();
  size_t next = 1;  // the first path row
  for (int page = 1; next < rows_.size(); ++page) {
    if (page > 1 && !NewPrintPage(printer)) break;
    char title[64];
    std::snprintf(title, sizeof title, "Page %-2d  ", page);
    int y = screen_metrics.ascent();
    painter.drawText(0, y, QString::fromStdString(title + name));
    y += line_height;
    painter.drawText(0, y, QString::fromStdString(rows_[0].text));
    // Starts at 2 because the title and heading take two lines: with 66 lines a page holds 64
    // paths, so 100 paths print as 64 and 36.
    for (int line = 2; line < lines_per_page && next < rows_.size(); ++line, ++next) {
      y += line_height;
      painter.drawText(0, y, QString::fromStdString(rows_[next].text));
    }
    if (!PrintAbortProc()) break;
  }
  EndPrintJob(printer, painter);
}

void CDigitalTraceDlg::OnCancel() { OnClose(); }

void CDigitalTraceDlg::OnClose() {
  SavePosition();
  hide();
  // The build is released at once: the schematic may go before the dialog object does.
  Finish();
  // Deletion waits for the event loop, because this can run inside the click handler of the
  // dialog's own button.
  deleteLater();
}

void CDigitalTraceDlg::SetMainMenusEnabled(bool enabled) {
  auto* main = qobject_cast<QMainWindow*>(parentWidget() != nullptr ? parentWidget()->window() : nullptr);
  if (main == nullptr || main->menuBar() == nullptr) return;
  const QList<QAction*> menus = main->menuBar()->actions();
  for (int i = 0; i < menus.size() && i < kFirstDisabledMenus; ++i) menus[i]->setEnabled(enabled);
  main->menuBar()->update();
}

// While a view is open it is only brought forward, and the parts passed in are ignored, even when
// they belong to another schematic.
void ShowDigitalPathView(CCirDraw& view, SchematicItem* from, SchematicItem* to) {
  if (TheTraceDialog != nullptr) {
    TheTraceDialog->show();
    TheTraceDialog->raise();
    TheTraceDialog->activateWindow();
    return;
  }
  view.MakeCurrent();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto build = std::make_unique<DigitalPathBuild>();
  const int result = build->Build(view.circuit);
  QApplication::restoreOverrideCursor();
  if (result != kOk) {
    ClearCurrentCircuit(0);
    return;
  }
  auto* dialog = new CDigitalTraceDlg(view, std::move(build), from, to);
  dialog->show();
}

void PickDigitalPathPart(CCirDraw& view, SchematicItem* part, bool point_to_point) {
  // Only digital parts are picked.
  if (part == nullptr || part->kind != kItemComponent) return;
  const ComponentDefinition* definition = FindComponentDefinition(part->Definition());
  if (definition == nullptr || definition->domain != kDomainDigital) return;
  if (!point_to_point) {
    ShowDigitalPathView(view, part, nullptr);
    return;
  }
  // A first click, or a click on another schematic, starts the pick afresh: part A here and then
  // part B there makes B the new start.
  if (PickedView != &view || PickedPart == nullptr) {
    PickedView = &view;
    PickedPart = part;
    return;
  }
  SchematicItem* first = PickedPart;
  PickedPart = nullptr;
  PickedView = nullptr;
  ShowDigitalPathView(view, first, part);
}

// Needs the view still intact, since its circuit is unmarked here. ForgetView comes before the
// delete so that Finish, run by the destructor, leaves the view alone. The delete is immediate, so
// the build is gone before the schematic's parts are.
void CloseDigitalPathViewOf(CCirDraw& view) {
  if (PickedView == &view) {
    PickedView = nullptr;
    PickedPart = nullptr;
  }
  if (TheTraceDialog == nullptr || TheTraceDialog->View() != &view) return;
  // The schematic is being destroyed: its marks go without a redraw.
  UnmarkDigitalPath(view.circuit);
  TheTraceDialog->ForgetView();
  delete TheTraceDialog;
}

namespace {

// Show All Paths: the path view of every digital path of the circuit, no start chosen.
void OnShowAllPaths(CCirDraw& view) { ShowDigitalPathView(view, nullptr, nullptr); }

}  // namespace

void MapDigitalPathCommands(CCirDraw& view) {
  view.MapCommand(kCommandShowAllPaths, [&view](int) { OnShowAllPaths(view); });
  view.MapUpdate(kCommandShowAllPaths, [](CommandState& state) { state.Enable(OpenAnalysisKind() == -1); });
}
