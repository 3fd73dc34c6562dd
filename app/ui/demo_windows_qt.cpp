/*
 * Looks up live Qt widgets for the demonstration player, gives their places in global screen
 * coordinates, and makes the changes that go to a widget directly rather than as played mouse and
 * key events. A handle leads to its document frame, from there to the view, and from the view to
 * panes, controls or tool buttons. No widget is remembered between calls, since windows may come
 * and go during playback. A failed lookup shows in the return value as false, null, -1 or an empty
 * path. Commands, closings and the damaged-script message wait for the event loop, so the caller
 * returns before they run.
 */
#include "app/ui/demo_windows_qt.h"

#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/demo_player.h"
#include "app/ui/main_frame.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_window.h"
#include "filter/plot/ui/filter_plot_dialog.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/window_list.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/input_injector.h"

namespace {

// The cast is unchecked, so a handle must have been made from a QWidget pointer; that is why
// derived pointers are often cast to QWidget first when handles are returned. A null handle stays
// null.
QWidget* AsWidget(DemoWindow window) { return static_cast<QWidget*>(window); }

GlidePoint ToGlide(QPoint point) { return {point.x(), point.y()}; }

// The document frame a window is, or holds.
CMDIFrame* FrameOf(DemoWindow window) {
  QWidget* widget = AsWidget(window);
  // The walk goes from the window up through its parents, so a view or control inside a frame
  // finds that frame. Children are not searched: a window that merely contains a frame gives null.
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (auto* frame = dynamic_cast<CMDIFrame*>(widget)) return frame;
  }
  return nullptr;
}

CCirDraw* SchematicOf(DemoWindow window) {
  CMDIFrame* frame = FrameOf(window);
  return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
}

// A visible control of a window by its id: a dialog's control, or a message box's button.
QWidget* VisibleControl(QWidget& root, int id) {
  if (QWidget* control = FindControl(root, id); control != nullptr && control->isVisible()) return control;
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    const QVariant button_id = button->property("qntr_button_id");
    // A button without the property gives an invalid QVariant, which converts to 0; without the
    // validity test it would match id 0.
    if (button_id.isValid() && button_id.toInt() == id && button->isVisible()) return button;
  }
  return nullptr;
}

// A control of a window by its id. For the main window or a document window: the control in
// the top document window, else in a modeless dialog the program shows beside it (an analysis's
// Limits dialog).
QWidget* ControlOf(DemoWindow window, int id) {
  QWidget* root = AsWidget(window);
  if (root == nullptr) return nullptr;
  // Decided before root moves down to the view, which would no longer be recognised as a document
  // window. For a dialog's own handle it is false, and the search ends with that dialog.
  const bool document = root == TheMainFrame || dynamic_cast<CMDIFrame*>(root) != nullptr;
  if (root == TheMainFrame && GetTopDocumentFrame() != nullptr) root = GetTopDocumentFrame();
  if (CMDIFrame* frame = dynamic_cast<CMDIFrame*>(root); frame != nullptr && frame->view != nullptr) root = frame->view;
  if (QWidget* control = VisibleControl(*root, id)) return control;
  if (!document) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == TheMainFrame || !top->isVisible() || qobject_cast<QDialog*>(top) == nullptr) continue;
    if (QWidget* control = VisibleControl(*top, id)) return control;
  }
  if (TheMainFrame != nullptr) {
    // Dialogs embedded in the main window as child widgets are not top-level, so the loop above
    // does not meet them.
    for (QDialog* dialog : TheMainFrame->findChildren<QDialog*>()) {
      if (!dialog->isVisible()) continue;
      if (QWidget* control = VisibleControl(*dialog, id)) return control;
    }
  }
  return nullptr;
}

// The chain of menu items from the menu bar to the command: the title, submenus, the item (the
// popup that holds the command is the last submenu's). Empty when no menu holds it.
std::vector<QAction*> FindMenuOfCommand(int command) {
  std::vector<QAction*> path;
  if (TheMainFrame == nullptr) return path;
  QAction* item = TheMainFrame->FindMenuItem(command);
  if (item == nullptr) return path;
  for (QAction* title : TheMainFrame->menuBar()->actions()) {
    if (title->menu() == nullptr) continue;
    path = {title};
    // The item is found by identity: the command property is only the bars' convention.
    std::vector<QAction*> rest;
    // Depth-first search with rest as its stack: each action is pushed before it is tested and
    // popped when it leads nowhere. On success nothing is popped, so an item in a submenu leaves
    // rest = {submenu, item} and the path becomes {title, submenu, item}. A path that is found
    // therefore has at least two entries.
    std::function<bool(QMenu&)> find = [&](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        rest.push_back(action);
        if (action == item || (action->menu() != nullptr && find(*action->menu()))) return true;
        rest.pop_back();
      }
      return false;
    };
    if (find(*title->menu())) {
      path.insert(path.end(), rest.begin(), rest.end());
      return path;
    }
  }
  // The variable path still holds the last title tried, so a fresh empty vector is returned
  // instead.
  return {};
}

}  // namespace

GlidePoint QtDemoWindows::ScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? ToGlide(QPoint(screen->geometry().width(), screen->geometry().height())) : GlidePoint{};
}

DemoWindow QtDemoWindows::MainWindow() { return static_cast<QWidget*>(TheMainFrame); }

DemoWindow QtDemoWindows::TopWindow() { return static_cast<QWidget*>(GetTopDocumentFrame()); }

DemoWindow QtDemoWindows::ActiveDialogOrPage(bool) {
  // A modal dialog comes before a popup, and a popup before the active window. Document frames
  // live inside the main window, so when that is the active one the top document frame is given in
  // its place.
  QWidget* active = QApplication::activeModalWidget();
  if (active == nullptr) active = QApplication::activePopupWidget();
  if (active == nullptr) active = QApplication::activeWindow();
  if (active == nullptr || active == TheMainFrame) {
    if (CMDIFrame* top = GetTopDocumentFrame()) return static_cast<QWidget*>(top);
    return static_cast<QWidget*>(TheMainFrame);
  }
  return active;
}

DemoWindow QtDemoWindows::FocusWindow() {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus : ActiveDialogOrPage(false);
}

bool QtDemoWindows::ClientToScreen(DemoWindow window, GlidePoint client, GlidePoint& screen) {
  QWidget* widget = AsWidget(window);
  // A frame handle stands for its view, so client (0, 0) is the view's corner and not the frame's.
  // With that corner at (100, 80) on the screen, client (5, 5) gives (105, 85).
  if (CMDIFrame* frame = dynamic_cast<CMDIFrame*>(widget); frame != nullptr && frame->view != nullptr) widget = frame->view;
  if (widget == nullptr) return false;
  screen = ToGlide(widget->mapToGlobal(QPoint(client.x, client.y)));
  return true;
}

bool QtDemoWindows::ClientSize(DemoWindow window, GlidePoint& size) {
  QWidget* widget = AsWidget(window);
  // The same step from frame to view as in ClientToScreen, so that sizes and client points refer
  // to the same area.
  if (CMDIFrame* frame = dynamic_cast<CMDIFrame*>(widget); frame != nullptr && frame->view != nullptr) widget = frame->view;
  if (widget == nullptr) return false;
  size = {widget->width(), widget->height()};
  return true;
}

bool QtDemoWindows::GridToScreen(DemoWindow window, int gx, int gy, DemoWindow& pane, GlidePoint& screen) {
  CCirDraw* view = SchematicOf(window);
  if (view == nullptr) return false;
  const int current = view->GetActivePane();
  // GridToPane counts from the pane's own corner, so the pane's place in the view is added before
  // mapping to the screen. A point at (30, 40) in a pane that starts at (200, 0) is at (230, 40)
  // in the view.
  const QPoint client = view->GridToPane(QPoint(gx, gy), current) + view->PaneRect(current).topLeft();
  pane = static_cast<QWidget*>(view);
  screen = ToGlide(view->mapToGlobal(client));
  return true;
}

bool QtDemoWindows::ScrollGridPointIntoView(DemoWindow window, int gx, int gy) {
  CCirDraw* view = SchematicOf(window);
  if (view == nullptr) return false;
  const int current = view->GetActivePane();
  // The point must lie at least 8 pixels inside the pane; in a pane 400 wide that starts at 0, x
  // may be 8 to 391. A point outside that centres the pane on it, which makes screen positions
  // taken earlier stale, so GridToScreen belongs after this call.
  const QRect inside = view->PaneRect(current).adjusted(8, 8, -8, -8);
  const QPoint client = view->GridToPane(QPoint(gx, gy), current) + view->PaneRect(current).topLeft();
  if (!inside.contains(client)) view->CenterPaneOnPoint(QPoint(gx, gy), current, true);
  return true;
}

bool QtDemoWindows::TopWindowIsBrokenSchematic() {
  CMDIFrame* top = GetTopDocumentFrame();
  // A frame of the schematic kind whose view is null or of another class counts here. SchematicOf
  // gives null for it just as for a text window, so the kind is what tells the two apart.
  return top != nullptr && top->kind == kWindowSchematic && dynamic_cast<CCirDraw*>(top->view) == nullptr;
}

bool QtDemoWindows::SchematicBoxCorner(DemoWindow window, int& gx, int& gy) {
  CCirDraw* view = SchematicOf(window);
  // A negative left edge means there is no box; gx and gy are then left untouched.
  if (view == nullptr || view->box.left() < 0) return false;
  gx = view->box.left();
  gy = view->box.top();
  return true;
}

void QtDemoWindows::SetPlacingOrientation(int rotation) {
  CCirDraw* view = SchematicOf(TopWindow());
  if (view == nullptr) return;
  if (SchematicItem* placing = view->Tools().component.placingItem; placing != nullptr) {
    // Only the low three bits are replaced, the others are kept: orientation 42 with rotation 5
    // becomes 40 | 5 = 45. A rotation above 7 wraps, so 9 acts as 1.
    placing->orientation = static_cast<int16_t>((placing->orientation & ~7) | (rotation & 7));
  }
}

bool QtDemoWindows::ControlCentre(DemoWindow dialog, int id, DemoWindow& control, GlidePoint& screen) {
  QWidget* widget = ControlOf(dialog, id);
  if (widget == nullptr) return false;
  control = widget;
  QRect target = widget->rect();
  // A check box or radio button takes clicks on its box and label only, which may be much
  // narrower than the control: the mouse goes to the middle of those, as a user's would.
  if (qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr) {
    // The left edge stays where it is: a box 200 wide whose hint is 60 is clicked at x = 29
    // instead of 99. The minimum keeps the point inside a control narrower than its hint.
    target.setWidth(std::min(target.width(), widget->sizeHint().width()));
  }
  screen = ToGlide(widget->mapToGlobal(target.center()));
  return true;
}

int QtDemoWindows::ControlCheck(DemoWindow dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(ControlOf(dialog, id));
  // -1 means that no visible button has the id, which callers must tell from 0, not checked. A
  // partly checked three-state box counts as 1.
  if (button == nullptr) return -1;
  return button->isChecked() ? 1 : 0;
}

bool QtDemoWindows::ControlText(DemoWindow dialog, int id, std::string& text) {
  QWidget* widget = ControlOf(dialog, id);
  if (widget == nullptr) return false;
  // The global function is meant; without the leading colons the name would find this method.
  text = ::ControlText(*widget);
  return true;
}

bool QtDemoWindows::SelectListString(DemoWindow dialog, int id, const std::string& text, bool multiple) {
  auto* list = qobject_cast<QListWidget*>(ControlOf(dialog, id));
  if (list == nullptr) return false;
  const QString wanted = QString::fromStdString(text);
  // A single-selection list takes the first entry that starts with the text (any case), a
  // multiple-selection list the entry that is the text.
  for (int row = 0; row < list->count(); ++row) {
    QListWidgetItem* item = list->item(row);
    const bool match = multiple ? item->text().compare(wanted, Qt::CaseInsensitive) == 0
                                : item->text().startsWith(wanted, Qt::CaseInsensitive);
    if (!match) continue;
    if (multiple) {
      // Adds to what is already selected, so several calls build up a multiple selection. "Tran"
      // does not find "Transient" here, while a single-selection list would take it.
      item->setSelected(true);
    } else {
      list->setCurrentItem(item);
    }
    return true;
  }
  return false;
}

bool QtDemoWindows::SelectComboString(DemoWindow dialog, int id, const std::string& text) {
  auto* combo = qobject_cast<QComboBox*>(ControlOf(dialog, id));
  if (combo == nullptr) return false;
  combo->setFocus();
  // Without Qt::MatchCaseSensitive among the flags the comparison ignores case, as in the lists.
  const int index = combo->findText(QString::fromStdString(text), Qt::MatchStartsWith);
  if (index < 0) return false;
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so handlers
  // connected to that signal are told here.
  emit combo->activated(index);
  // The handle cannot be null here, because ControlOf finds nothing for a null window.
  AsWidget(dialog)->setFocus();
  return true;
}

bool QtDemoWindows::ActivateSheetPage(DemoWindow, int) { return false; }

void QtDemoWindows::SetFocusedText(const std::string& text) {
  QWidget* focus = QApplication::focusWidget();
  const QString value = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    line->setText(value);
    // setText clears the modified flag; it is set again so that code asking isModified sees an
    // edit.
    line->setModified(true);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(focus)) {
    edit->setPlainText(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(focus); combo != nullptr && combo->isEditable()) {
    combo->setEditText(value);
  } else if (focus != nullptr) {
    // The text area of a circuit window takes the text as its whole text, as typed in.
    for (QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
      // The focus may be on a child inside the text area, so the parents are tried as well.
      if (auto* area = dynamic_cast<CircuitTextArea*>(widget)) {
        area->SetText(text);
        // Setting the text is no edit: the window hears of the change as it would of typing.
        if (area->onTextChanged) area->onTextChanged();
        return;
      }
    }
    // Other widgets end here, including a combo box that is not editable.
    SetControlText(*focus, text);
  }
}

bool QtDemoWindows::WindowModeIs(DemoWindow window, int command) {
  CMDIFrame* frame = FrameOf(window);
  return frame != nullptr && frame->view != nullptr && frame->view->mode == command;
}

bool QtDemoWindows::ToolButtonCentre(DemoWindow window, int command, DemoWindow& button, GlidePoint& screen) {
  CMDIFrame* frame = FrameOf(window);
  if (frame != nullptr && frame->view != nullptr && frame->view->toolBar != nullptr) {
    const CDrawToolBar& bar = *frame->view->toolBar;
    const auto& records = bar.Records();
    const auto& buttons = bar.Buttons();
    // Record n belongs to button n. Both sizes bound the loop, and an entry may have no button.
    for (size_t n = 0; n < records.size() && n < buttons.size(); ++n) {
      if (records[n].command == command && buttons[n] != nullptr && buttons[n]->isVisible()) {
        button = buttons[n];
        screen = ToGlide(buttons[n]->mapToGlobal(buttons[n]->rect().center()));
        return true;
      }
    }
  }
  if (TheMainFrame == nullptr) return false;
  // The main bars are tried only after the window's own tool bar, which wins when both offer the
  // command.
  for (int n = 0; n < kMainBarCount; ++n) {
    QToolBar* bar = TheMainFrame->MainBar(n);
    if (bar == nullptr || !bar->isVisible()) continue;
    for (QAction* action : bar->actions()) {
      if (!action->isVisible() || action->property("command").toInt() != command) continue;
      QWidget* widget = bar->widgetForAction(action);
      // An action that does not fit on the bar has a hidden widget, and there is no place to
      // click.
      if (widget == nullptr || !widget->isVisible()) continue;
      button = widget;
      screen = ToGlide(widget->mapToGlobal(widget->rect().center()));
      return true;
    }
  }
  return false;
}

// A disabled item counts as held, although NextMenuPoint fails when it reaches it.
bool QtDemoWindows::MenuHoldsCommand(int command) { return !FindMenuOfCommand(command).empty(); }

DemoWindows::MenuStep QtDemoWindows::NextMenuPoint(int command, DemoWindow& window, GlidePoint& screen,
                                                   bool& down_first) {
  // Keeps no state between calls: which menus are open now decides the next click. For {title,
  // submenu, item} the first call gives the title in the menu bar, the second the submenu entry,
  // the third the item with kItem. The outputs are written only when the result is not kFailed.
  const std::vector<QAction*> path = FindMenuOfCommand(command);
  if (path.empty() || TheMainFrame == nullptr) return MenuStep::kFailed;
  // The deepest open menu on the way: its next item is clicked (a submenu opens, the item runs).
  for (size_t k = path.size() - 1; k > 0; --k) {
    QMenu* holder = path[k - 1]->menu();
    if (holder == nullptr || !holder->isVisible()) continue;
    QAction* next = path[k];
    if (!next->isEnabled() || !next->isVisible()) return MenuStep::kFailed;
    window = holder;
    screen = ToGlide(holder->mapToGlobal(holder->actionGeometry(next).center()));
    // True only for an entry of the title's own drop-down menu, not for one in a deeper submenu.
    down_first = k == 1;
    return k == path.size() - 1 ? MenuStep::kItem : MenuStep::kOpen;
  }
  QMenuBar* bar = TheMainFrame->menuBar();
  window = bar;
  screen = ToGlide(bar->mapToGlobal(bar->actionGeometry(path[0]).center()));
  down_first = false;
  return MenuStep::kOpen;
}

int QtDemoWindows::ComponentCommand(const std::string& name) {
  int index = 0;
  // The count runs on across libraries: after a library of three components, the first of the next
  // has index 3. CurrentComponentCommand counts the same way, and the two must stay in step. Of
  // components with equal names the first is found.
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* component = library->components.head; component != nullptr; component = component->next) {
      if (EqualsNoCase(component->name, name)) return kFirstComponentCommand + index;
      ++index;
    }
  }
  return -1;
}

int QtDemoWindows::CurrentComponentCommand() {
  int index = 0;
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* component = library->components.head; component != nullptr; component = component->next) {
      // Compared by identity, so another component of the same name in an earlier library is not
      // mistaken for it.
      if (component == CurrentComponent()) return kFirstComponentCommand + index;
      ++index;
    }
  }
  return -1;
}

// The palettes here are lists of names rather than buttons: a component is chosen by its menu.
int QtDemoWindows::PaletteButtonOfComponent(const std::string&) { return -1; }

void QtDemoWindows::PostCommand(DemoWindow target, int command) {
  // The target may be destroyed before the timer fires; the QPointer is then null and the command
  // goes to the main window, as it does for a target that handles no commands.
  QPointer<QWidget> widget = AsWidget(target);
  // With the main window as context, the call is dropped if that window is destroyed first.
  QTimer::singleShot(0, TheMainFrame, [widget, command] {
    if (TheMainFrame == nullptr) return;
    if (widget != nullptr && widget != TheMainFrame) {
      if (auto* handler = dynamic_cast<CommandTarget*>(widget.data())) {
        ExecuteCommand(*handler, command);
        return;
      }
    }
    TheMainFrame->OnCommand(command);
  });
}

void QtDemoWindows::PostClose(DemoWindow window) {
  // Guards against the window being gone by the time the timer fires. Nothing reports whether the
  // close was accepted.
  QPointer<QWidget> widget = AsWidget(window);
  QTimer::singleShot(0, qApp, [widget] {
    if (widget != nullptr) widget->close();
  });
}

bool QtDemoWindows::ActivateFirstCircuitWindow() {
  CMDIFrame* frame = FindActiveCircuitWindow();
  if (frame == nullptr) return false;
  ActivateDocumentFrame(*frame);
  return true;
}

bool QtDemoWindows::ActivateCurrentCircuitWindow() {
  if (CurrentCircuitFrame == nullptr) return false;
  ActivateDocumentFrame(*CurrentCircuitFrame);
  return true;
}

// The open filter designer sheet, or its response plot, comes to the top.
bool QtDemoWindows::BringFilterDesignerToTop(bool plot) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* sheet = dynamic_cast<CFilterSheet*>(top);
    if (sheet == nullptr || !sheet->isVisible()) continue;
    QWidget* target = plot ? static_cast<QWidget*>(sheet->PlotDialog()) : sheet;
    // The first visible sheet decides: if its plot is wanted but not showing, the answer is false
    // and no other sheet is tried.
    if (target == nullptr || !target->isVisible()) return false;
    target->raise();
    target->activateWindow();
    return true;
  }
  return false;
}

DemoWindow QtDemoWindows::CurrentCircuitWindow() { return static_cast<QWidget*>(CurrentCircuitFrame); }

bool QtDemoWindows::AnalysisActive() { return ::AnalysisIsActive(); }

bool QtDemoWindows::NarrationOpen() { return narration_open; }

bool QtDemoWindows::GridTextSheetOpen() { return false; }

void QtDemoWindows::CloseGridTextSheet() {}

void QtDemoWindows::ShowNarration(const std::string& text, int x, int y) {
  // The text and place are stored before the command is posted, because its handler reads them
  // only when it runs. Until then NarrationOpen stays false, and a second call replaces the first
  // one's text.
  narration_text = text;
  narration_x = x;
  narration_y = y;
  PostCommand(MainWindow(), kNarrationCommand);
}

// The virtual key itself serves as the scan code; 0 says that it has no Qt key.
int QtDemoWindows::ScanCode(int virtual_key) { return QtKeyOfVirtualKey(virtual_key) != 0 ? virtual_key : 0; }

void QtDemoWindows::ReportDamagedScript() {
  // Copied, so the message names the script that was playing at the call even if script_path
  // changes before the timer fires.
  const std::string path = script_path;
  QTimer::singleShot(0, qApp, [path] { ShowMessage("E", kErrorBadFormat, path); });
}
