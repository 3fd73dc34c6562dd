/*
 * Runs a modeless dialog around one plot view: it places the window, builds the view's tool bar,
 * shares out the space and routes commands to the view before its own handlers. A derived dialog
 * calls HostView in its constructor; OnInitDialog then lays out, has the view compute its data and
 * gives it the focus. Closing by key, close box or command ends in CloseDialog, which saves
 * position and size before the window is deleted.
 */
#include "filter/plot/ui/plot_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>

#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/input_dialogs.h"
#include "framework/window_button_sets.h"
#include "platform/ui/control_ids.h"
#include "plots/plot_cursors.h"

namespace {

// The light grey of the default colour table.
constexpr int kPlotDialogBackgroundSlot = 7;
// The child id of a document window's view.
constexpr int kViewChildId = 789;

}  // namespace

// ---- CPlotDraw

CPlotDraw::CPlotDraw() {
  backgroundSlot = kPlotDialogBackgroundSlot;
  mode = kModeCursor;
  // The command ids are the mode values themselves, so the handler passes the id on as the new
  // mode.
  for (const int id : {kModeScale, kModeCursor}) MapCommand(id, [this](int command) { ChangePlotMode(command); });
}

void CPlotDraw::SetMode(int new_mode) {
  const bool cursor_change = (mode == kModeCursor) != (new_mode == kModeCursor);
  CAPDraw::SetMode(new_mode);
  if (cursor_change) InvalidateAll();
}

void CPlotDraw::ChangePlotMode(int new_mode) {
  if (data == nullptr || running || new_mode == mode) return;
  if (new_mode == kModeCursor) {
    // Cursors need a point to sit on: Cursor mode is refused without a plotted graph or while the
    // first stored graph has no points.
    if (data->PlottedGraphCount() == 0 || data->Store().Graphs().empty() ||
        data->Store().Graphs().front().newestIndex < 0) {
      return;
    }
    const bool placed = std::any_of(data->Graphs().begin(), data->Graphs().end(), [](const PlotGraph& g) {
      // A run of 0 or more means the cursor has a place; one such graph is enough to keep the
      // cursors where they were.
      return (g.flags & kGraphPlot) != 0 && g.cursors[0].run >= 0;
    });
    if (!placed) PlaceAllCursors(*data, alignCursors);
  }
  SetMode(new_mode);
}

// ---- CPlotDlg

QRect PlotDialogRect(const QRect& parent, const QRect& workArea, const QSize& saved) {
  const int height = parent.height();
  const int work_right = workArea.x() + workArea.width();
  int left = parent.x() + parent.width();
  int right = std::min(left + height, work_right);
  // A 600 by 400 parent at x = 100 has its right edge at 700. In a work area 1920 wide the dialog
  // spans 700 to 1100. In one 800 wide only 100 is left, less than 200, so it spans 400 to 800 and
  // overlaps the parent.
  if (right - left < height / 2) {
    left = work_right - height;
    right = work_right;
  }
  if (saved.width() > 0 && saved.height() > 0) return {left, parent.y(), saved.width(), saved.height()};
  return {left, parent.y(), right - left, height};
}

CPlotDlg::CPlotDlg(int templateId, DialogPosition* position, QSize* savedSize, QWidget* parent)
    : CDialog2(templateId, position, parent), savedSize_(savedSize) {
  setModal(false);
  // CloseDialog deletes the window itself; deletion by Qt on closing would be a second one.
  setAttribute(Qt::WA_DeleteOnClose, false);
  MapCommand(kCommandCloseDialog, [this](int) { CloseDialog(); });
  MapUpdate(kCommandCloseDialog, [](CommandState& state) { state.Enable(true); });
}

CPlotDlg::~CPlotDlg() {
  // Keeps the global pointer from referring to a destroyed dialog.
  if (CurrentDialog == this) CurrentDialog = parentWidget();
}

void CPlotDlg::HostView(CPlotDraw& view) {
  view_ = &view;
  view.setParent(this);
  SetControlId(view, kViewChildId);
  const WindowButtonSet* set = GetToolBarButtonSet(view.kind);
  if (set != nullptr) {
    auto* bar = new CDrawToolBar;
    bar->setParent(this);
    bar->dialogHost = true;
    bar->view = &view;
    bar->position = set->position;
    // The view learns of the bar and its commands only once the buttons are copied; on failure the
    // dialog works without a bar.
    if (bar->CopyButtons(set->records)) {
      std::vector<int> offered;
      for (const ButtonRecord& record : set->records) {
        if (record.command != 0) offered.push_back(record.command);
      }
      view.SetOfferedCommands(std::move(offered));
      view.toolBar = bar;
      toolBar_ = bar;
      ToolBarLayout(*bar, this);
    } else {
      delete bar;
    }
  }
  view.show();
  LayOut();
}

void CPlotDlg::LayOut() {
  if (view_ == nullptr) return;
  QRect rest = rect();
  if (toolBar_ != nullptr && !toolBar_->isHidden()) {
    const QSize bar = toolBar_->SizeInHolder(rest.size());
    if (toolBar_->AtTop()) {
      toolBar_->setGeometry(0, 0, rest.width(), bar.height());
      // Moves only the top edge, so the view's height shrinks by the bar's height; setLeft does
      // the same for the width.
      rest.setTop(bar.height());
    } else {
      toolBar_->setGeometry(0, 0, bar.width(), rest.height());
      rest.setLeft(bar.width());
    }
  }
  view_->setGeometry(rest);
  update();
}

void CPlotDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  LayOut();
}

void CPlotDlg::focusInEvent(QFocusEvent* event) {
  CDialog2::focusInEvent(event);
  if (view_ != nullptr) view_->setFocus();
}

void CPlotDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      CloseDialog();
      return;
    default:
      CDialog2::keyPressEvent(event);
  }
}

void CPlotDlg::closeEvent(QCloseEvent* event) {
  // Refusing the event stops Qt from closing the window on its own; CloseDialog hides it and
  // deletes it later.
  event->ignore();
  CloseDialog();
}

bool CPlotDlg::OnInitDialog() {
  QWidget* owner = parentWidget();
  QWidget* previous = CurrentDialog;
  const QRect parent_rect = owner != nullptr ? owner->frameGeometry() : QRect(0, 0, 400, 300);
  const QRect placed =
      PlotDialogRect(parent_rect, GetWorkArea(), savedSize_ != nullptr ? *savedSize_ : QSize());
  resize(placed.size());
  move(placed.topLeft());
  // -1, -1 marks a dialog with no kept position; it receives the computed place before the base
  // class initializes.
  if (positionRecord != nullptr && positionRecord->x == -1 && positionRecord->y == -1) {
    positionRecord->x = placed.x();
    positionRecord->y = placed.y();
  }
  CDialog2::OnInitDialog();
  // The owner's dialog stays the one messages and the modal state refer to.
  CurrentDialog = previous;
  // The view gets its final size before its data is computed and drawn.
  LayOut();
  if (view_ != nullptr) view_->RebuildData();
  IdleUpdateToolBar();
  if (view_ != nullptr) view_->setFocus();
  return false;
}

void CPlotDlg::CloseDialog() {
  // Closing can be asked for again before the delayed deletion happens; position and size are
  // saved just once.
  if (closing_) return;
  closing_ = true;
  SavePosition();
  if (savedSize_ != nullptr) *savedSize_ = size();
  hide();
  // Deletion waits for the event loop, because this may run inside the dialog's own key or close
  // handler.
  deleteLater();
}

void CPlotDlg::IdleUpdateToolBar() {
  if (view_ == nullptr || toolBar_ == nullptr || toolBar_->isHidden() || closing_) return;
  toolBar_->UpdateButtons();
}

bool CPlotDlg::RouteCommand(int id) {
  if (view_ != nullptr && view_->RouteCommand(id)) return true;
  return HandleOwnCommand(id);
}

bool CPlotDlg::RouteUpdate(int id, CommandState& state) {
  if (view_ != nullptr && view_->RouteUpdate(id, state)) return true;
  return UpdateOwnCommand(id, state);
}

bool CPlotDlg::RouteHasHandler(int id) const {
  return (view_ != nullptr && view_->RouteHasHandler(id)) || HasOwnHandler(id);
}
