/*
 * Hosts the document frames in a QMdiArea and turns menu picks and accelerator keys into commands.
 * Both go through OnCommand, which asks the active child frame first, then this frame's own map,
 * then the application object. When a popup is about to show, its items take their state from that
 * same route, so what the menu shows agrees with what a command would do. Closing runs through
 * DestroyWindow, whose work is done once under destroyed_.
 */
#include "platform/ui/mdi_main_frame.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/ui_application.h"

namespace {

// One axis of ClampRectToArea: the start and length of a span inside an area of `extent`.
void ClampSpan(int& start, int& length, int extent) {
  // A span that is too long, or that starts beyond the area, goes back to 0 and is cut to the
  // extent. With extent 800, start 900 and length 200 become 0 and 200, and length 1000 becomes
  // 800.
  if (length > extent || start > extent) {
    start = 0;
    length = std::min(length, extent);
  } else if (start + length > extent) {
    // Here the span fits but sticks out at the far end, so it slides back with its length kept:
    // start 700 and length 200 in 800 end up at start 600.
    start = std::max(0, extent - length);
  }
}

}  // namespace

QRect ClampRectToArea(const QRect& rect, const QSize& area) {
  int left = rect.left(), width = rect.width(), top = rect.top(), height = rect.height();
  ClampSpan(left, width, area.width());
  ClampSpan(top, height, area.height());
  return QRect(left, top, width, height);
}

MdiMainFrame::MdiMainFrame() : mdi_area_(new QMdiArea(this)) {
  setCentralWidget(mdi_area_);
  MapCommand(kCommandWindowCascade, [this](int) { mdi_area_->cascadeSubWindows(); });
  MapCommand(kCommandWindowTileHorizontal, [this](int) { TileChildFrames(false); });
  MapCommand(kCommandWindowTileVertical, [this](int) { TileChildFrames(true); });
  // One update handler serves the whole id range. Without an active child frame it disables the
  // commands, which greys their items and also keeps ExecuteCommand from running them.
  MapUpdateRange(kCommandWindowCascade, kCommandWindowTileVertical,
                 [this](CommandState& state) { state.Enable(ActiveChildFrame() != nullptr); });
}

MdiMainFrame::~MdiMainFrame() {
  UiApplication* app = UiApplication::Current();
  // Covers a frame that is deleted without DestroyWindow: the application must not keep a pointer
  // to it. The comparison leaves a different main window registered.
  if (app != nullptr && app->MainWindow() == this) app->SetMainWindow(nullptr);
}

bool MdiMainFrame::LoadMenu(std::span<const MenuTemplateItem> items, int window_list_position) {
  // The old menu is cleared before the new one is built, so it is gone even when the build fails
  // and false is returned.
  menuBar()->clear();
  if (!BuildMenuBar(*menuBar(), items)) return false;
  for (QAction* action : menuBar()->actions()) {
    if (QMenu* popup = action->menu()) ConnectPopup(*popup);
  }
  window_list_popup_ = MenuPopupAt(window_list_position);
  return true;
}

// Connects one popup and, by recursion, the submenus it has at this moment. A submenu added
// afterwards has none of these connections until ConnectPopup is called for it.
void MdiMainFrame::ConnectPopup(QMenu& popup) {
  QPointer<QMenu> guarded(&popup);
  connect(&popup, &QMenu::aboutToShow, this, [this, guarded] {
    if (guarded.isNull()) return;
    // A true result from OnInitMenuPopup skips the standard refresh. The pointer is tested again
    // because the popup may have been deleted during that call.
    if (OnInitMenuPopup(*guarded) || guarded.isNull()) return;
    if (guarded == window_list_popup_) RebuildWindowList(*guarded);
    UpdatePopupItems(*guarded);
  });
  connect(&popup, &QMenu::triggered, this, [this, guarded](QAction* action) {
    // A submenu's items trigger on every menu above them too: take each action once, at its own
    // popup.
    if (guarded.isNull() || action->parent() != guarded.data()) return;
    const int id = MenuItemId(*action);
    // Window list items use ids from kFirstWindowListItem up and activate their frame through
    // their own connection, so they must not be sent on as commands.
    if (id != 0 && id < kFirstWindowListItem) OnCommand(id);
  });
  // The item under the mouse puts its command's prompt into the status bar; a popup's title the
  // idle prompt. Like triggered, hovered reaches the menus above too: each popup takes its own.
  connect(&popup, &QMenu::hovered, this, [this, guarded](QAction* action) {
    if (guarded.isNull() || !guarded->actions().contains(action)) return;
    ShowCommandPrompt(action->menu() != nullptr || action->isSeparator() ? 0 : MenuItemId(*action));
  });
  for (QAction* action : popup.actions()) {
    if (QMenu* submenu = action->menu()) ConnectPopup(*submenu);
  }
}

QMenu* MdiMainFrame::MenuPopupAt(int position) const { return ::MenuPopupAt(*menuBar(), position); }

QAction* MdiMainFrame::FindMenuItem(int id) const { return ::FindMenuItem(*menuBar(), id); }

void MdiMainFrame::UpdatePopupItems(QMenu& popup) {
  for (QAction* action : popup.actions()) {
    if (action->isSeparator()) continue;
    if (QMenu* submenu = action->menu()) {
      // The submenu is refreshed first because its title is then enabled only if at least one of
      // its items is. A submenu holding nothing but separators is greyed.
      UpdatePopupItems(*submenu);
      const QList<QAction*> items = submenu->actions();
      action->setEnabled(std::any_of(items.begin(), items.end(), [](QAction* item) {
        return !item->isSeparator() && item->isEnabled();
      }));
      continue;
    }
    const int id = MenuItemId(*action);
    if (id == 0 || id >= kFirstWindowListItem) continue;
    const CommandState state = CommandStateOf(id);
    action->setEnabled(state.enabled);
    // An item becomes checkable the first time its state is checked and stays so, which lets a
    // later unchecked state clear the mark.
    if (state.checked) action->setCheckable(true);
    if (action->isCheckable()) action->setChecked(state.checked);
    if (state.text) action->setText(QString::fromStdString(*state.text));
  }
}

void MdiMainFrame::RebuildWindowList(QMenu& popup) {
  for (QAction* action : popup.actions()) {
    // The property marks the separator and items added by an earlier rebuild, so the popup's fixed
    // items survive. actions() returns a copy of the list, so removing entries inside the loop
    // does not disturb it.
    if (action->property("qntr_window_list").toBool()) {
      popup.removeAction(action);
      action->deleteLater();
    }
  }
  std::vector<MdiChildFrame*> frames = ChildFrames();
  // Hidden frames are closed as far as the user can tell.
  std::erase_if(frames, [](const MdiChildFrame* frame) { return frame->isHidden(); });
  if (frames.empty()) return;
  QAction* separator = popup.addSeparator();
  separator->setProperty("qntr_window_list", true);
  MdiChildFrame* active = ActiveChildFrame();
  int number = 1;
  for (MdiChildFrame* frame : frames) {
    // Numbers follow creation order and start at 1, while ids start at kFirstWindowListItem: the
    // third frame reads "&3" plus its title and carries kFirstWindowListItem + 2.
    QAction* item = popup.addAction(QString("&%1 %2").arg(number).arg(ShownWindowTitle(*frame)));
    item->setData(kFirstWindowListItem + number - 1);
    item->setProperty("qntr_window_list", true);
    item->setCheckable(true);
    item->setChecked(frame == active);
    // The frame may be closed while its menu item still exists; the guarded pointer is then null
    // and the click does nothing.
    QPointer<MdiChildFrame> target(frame);
    connect(item, &QAction::triggered, this, [this, target] {
      if (!target.isNull()) mdi_area_->setActiveSubWindow(target.data());
    });
    ++number;
  }
}

MdiChildFrame* MdiMainFrame::ActiveChildFrame() const {
  QMdiSubWindow* active = mdi_area_->activeSubWindow();
  if (active == nullptr) {
    // Without the focus (another program active, or no display) the last activated window counts.
    QList<QMdiSubWindow*> windows = mdi_area_->subWindowList(QMdiArea::ActivationHistoryOrder);
    windows.removeIf([](const QMdiSubWindow* window) { return window->isHidden(); });
    // Activation history runs from the oldest to the most recent, so the last entry left after
    // dropping hidden windows is the one wanted.
    if (!windows.isEmpty()) active = windows.last();
  }
  // Gives null when there is no window, and also when the active subwindow is not an
  // MdiChildFrame.
  return dynamic_cast<MdiChildFrame*>(active);
}

std::vector<MdiChildFrame*> MdiMainFrame::ChildFrames() const {
  std::vector<MdiChildFrame*> frames;
  for (QMdiSubWindow* window : mdi_area_->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* frame = dynamic_cast<MdiChildFrame*>(window)) frames.push_back(frame);
  }
  return frames;
}

void MdiMainFrame::CreateDocumentFrame(MdiChildFrame* frame) { mdi_area_->addSubWindow(frame); }

bool MdiMainFrame::OnCommand(int id) { return ExecuteCommand(*this, id); }

// The first target that handles the command ends the search, so a child frame's handler hides one
// for the same id here or in the application. RouteUpdate and RouteHasHandler must keep this
// order, or an item's state could come from a different target than the one that runs it.
bool MdiMainFrame::RouteCommand(int id) {
  if (MdiChildFrame* child = ActiveChildFrame(); child != nullptr && child->RouteCommand(id)) {
    return true;
  }
  if (HandleOwnCommand(id)) return true;
  UiApplication* app = UiApplication::Current();
  return app != nullptr && app->RouteCommand(id);
}

bool MdiMainFrame::RouteUpdate(int id, CommandState& state) {
  if (MdiChildFrame* child = ActiveChildFrame(); child != nullptr && child->RouteUpdate(id, state)) {
    return true;
  }
  if (UpdateOwnCommand(id, state)) return true;
  UiApplication* app = UiApplication::Current();
  return app != nullptr && app->RouteUpdate(id, state);
}

bool MdiMainFrame::RouteHasHandler(int id) const {
  if (MdiChildFrame* child = ActiveChildFrame(); child != nullptr && child->RouteHasHandler(id)) {
    return true;
  }
  if (HasOwnHandler(id)) return true;
  UiApplication* app = UiApplication::Current();
  return app != nullptr && app->RouteHasHandler(id);
}

bool MdiMainFrame::PreTranslateKey(QKeyEvent& event) {
  if (frame_accelerators_ == nullptr) return false;
  const int id = frame_accelerators_->Translate(event);
  // The frame's table is the last chance for a key: it takes the key only for a command that
  // runs, so keys it does not use still reach the window that has the focus.
  return id != 0 && OnCommand(id);
}

void MdiMainFrame::DestroyWindow() {
  if (destroyed_) return;
  // Set before OnDestroy so that a close or a second DestroyWindow arriving during that call is
  // ignored. The application still has this frame as its main window while OnDestroy runs, and
  // loses it only afterwards.
  destroyed_ = true;
  OnDestroy();
  UiApplication* app = UiApplication::Current();
  if (app != nullptr && app->MainWindow() == this) app->SetMainWindow(nullptr);
  hide();
  // Deletion waits for the event loop, because this call can come from inside the frame's own
  // closeEvent by way of OnClose.
  deleteLater();
}

void MdiMainFrame::closeEvent(QCloseEvent* event) {
  // The window goes only through DestroyWindow, so the close sequence decides.
  event->ignore();
  if (!destroyed_) OnClose();
}

void MdiMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers the drop only if the drag was accepted here. Any kind of URL passes at this stage;
  // dropEvent then keeps the local files and does not call OnDropFiles when none remain.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MdiMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  event->acceptProposedAction();
  if (!files.empty()) OnDropFiles(files);
}

void MdiMainFrame::TileChildFrames(bool side_by_side) {
  // Tiles the visible document windows in one row (side by side) or one column (one above the
  // other) over the client area.
  std::vector<MdiChildFrame*> frames;
  for (MdiChildFrame* frame : ChildFrames()) {
    if (frame->isVisible() && !frame->isMinimized()) frames.push_back(frame);
  }
  if (frames.empty()) return;
  const QRect area = mdi_area_->viewport()->rect();
  const int count = static_cast<int>(frames.size());
  for (int i = 0; i < count; ++i) {
    // A maximized frame has to return to its normal state before it can take the tile's geometry.
    frames[i]->showNormal();
    if (side_by_side) {
      // Both edges are computed from the full width, so rounding leaves no gap or overlap and the
      // last tile ends at the area's edge. Three frames in 1000 pixels get edges 0, 333, 666 and
      // 1000, which makes widths of 333, 333 and 334.
      const int left = area.width() * i / count;
      const int right = area.width() * (i + 1) / count;
      frames[i]->setGeometry(left, 0, right - left, area.height());
    } else {
      const int top = area.height() * i / count;
      const int bottom = area.height() * (i + 1) / count;
      frames[i]->setGeometry(0, top, area.width(), bottom - top);
    }
  }
}
