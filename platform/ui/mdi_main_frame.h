// The main window of a multiple-document program: a menu bar, a client area that holds the
// document frames, and the start of every command route. A command from a menu or an
// accelerator runs only when its state is enabled; it goes to the active document frame (which
// asks its view first), then to the main frame's own map, then to the application. Stands for
// the window system's MDI frame window.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QRect>

#include "platform/ui/accelerator_table.h"
#include "platform/ui/command_target.h"
#include "platform/ui/key_pre_translator.h"
#include "platform/ui/menu_template.h"

class MdiChildFrame;
class QMdiArea;
class QMenu;

// Command ids of the framework's window commands and of the window-list items.
constexpr int kCommandWindowCascade = 57650;
constexpr int kCommandWindowTileHorizontal = 57651;
constexpr int kCommandWindowTileVertical = 57652;
constexpr int kFirstWindowListItem = 65280;

// A rectangle moved left (up) so that its right (bottom) edge lies inside an area of the given
// width (height), never past 0; one wider (taller) than the area, or starting right of (below)
// it, is placed at 0 and cut to the area's size.
QRect ClampRectToArea(const QRect& rect, const QSize& area);

class MdiMainFrame : public QMainWindow, public CommandTarget, public KeyPreTranslator {
 public:
  MdiMainFrame();
  ~MdiMainFrame() override;

  // Loads the menu bar from a template; the popup at window_list_position lists the open
  // document windows at its end. False when the template is malformed.
  bool LoadMenu(std::span<const MenuTemplateItem> items, int window_list_position);
  QMenu* MenuPopupAt(int position) const;
  QAction* FindMenuItem(int id) const;

  // The frame's own accelerator table, translated after every window below it.
  void SetFrameAccelerators(const AcceleratorTable* table) { frame_accelerators_ = table; }

  QMdiArea& MdiClient() const { return *mdi_area_; }
  MdiChildFrame* ActiveChildFrame() const;
  std::vector<MdiChildFrame*> ChildFrames() const;  // in creation order
  // Makes the frame a document window of the client area.
  void CreateDocumentFrame(MdiChildFrame* frame);

  // A menu or accelerator command. The default runs it when its state is enabled (see
  // QueryCommandState) and returns whether it ran.
  virtual bool OnCommand(int id);
  CommandState CommandStateOf(int id) { return QueryCommandState(*this, id); }

  bool RouteCommand(int id) override;
  bool RouteUpdate(int id, CommandState& state) override;
  bool RouteHasHandler(int id) const override;

  bool PreTranslateKey(QKeyEvent& event) override;

  // Close and destroy. A close request (the window's close box, Alt+F4, close()) calls OnClose,
  // whose default destroys the window; DestroyWindow calls OnDestroy once, then the window goes.
  virtual void OnClose() { DestroyWindow(); }
  virtual void OnDestroy() {}
  void DestroyWindow();
  bool IsDestroyed() const { return destroyed_; }

  // Called before a popup opens, before its items' states are applied; true when the popup set
  // its items' states itself (the command states are then not applied).
  virtual bool OnInitMenuPopup(QMenu&) { return false; }
  // Called on the first step of each idle pass: bars update their command states here.
  virtual void OnIdleUpdateCommandUi() {}
  // The mouse is over a menu item or a bar button that sends `id` (0: over a popup's title or no
  // button): the window shows the command's prompt in its status bar (the default shows nothing).
  virtual void ShowCommandPrompt(int) {}
  // The menu item text of a command (with a tab and its key), for menus built while the program
  // runs from templates that give only the ids; empty when the window knows none.
  virtual std::string CommandItemText(int) const { return {}; }
  // A text of its own in the status bar's message pane (the default shows nothing).
  virtual void ShowStatusText(const std::string&) {}
  // Files dropped on the window, once AcceptDroppedFiles(true) was called.
  virtual void OnDropFiles(const std::vector<std::string>&) {}
  void AcceptDroppedFiles(bool accept) { setAcceptDrops(accept); }

  // Applies the command states to the items of a popup (and, through their items, to its
  // submenus: a submenu is enabled when one of its items is).
  void UpdatePopupItems(QMenu& popup);
  // Routes a popup made while the program runs like the menu bar's own: its items' commands
  // and, before it opens, OnInitMenuPopup and the command states (also for its submenus).
  void ConnectPopup(QMenu& popup);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void RebuildWindowList(QMenu& popup);
  void TileChildFrames(bool side_by_side);

  QMdiArea* mdi_area_;
  std::vector<MdiChildFrame*> child_frames_;
  const AcceleratorTable* frame_accelerators_ = nullptr;
  QMenu* window_list_popup_ = nullptr;
  bool destroyed_ = false;
};
