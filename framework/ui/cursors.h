// The program's cursors: its own set (loaded once at start-up), the cursor of each edit mode,
// the cursor a circuit window chooses as the mouse moves over it (splitters, panes, the keys that
// force the select mode), and the busy cursor. A busy cursor is never replaced: while it is
// shown, every setter here leaves the cursor as it is.
#pragma once

#include <QPoint>

class CDraw;
class QCursor;
class QListWidget;

// The program's own cursors, by id.
constexpr int kCursorHelp = 30977;
constexpr int kCursorText = 801;
constexpr int kCursorComponent = 802;
constexpr int kCursorSelect = 803;
constexpr int kCursorColor = 804;
constexpr int kCursorWire = 805;
constexpr int kCursorArrow = 806;
constexpr int kCursorInfo = 807;
constexpr int kCursorDrawing = 811;
constexpr int kCursorPartEditor = 812;
constexpr int kCursorMove = 30979;

// Makes the cursor set (needs the application); DestroyCursors frees it.
void LoadCursors();
void DestroyCursors();
// A cursor of the set; null before LoadCursors or for an unknown id.
const QCursor* CursorOf(int id);

// The cursor of the view's mode.
void SetDrawingCursor(CDraw& view);
// The cursor of a circuit window under the mouse: splitters, no pane, Shift or Ctrl (which force
// the select mode), else the mode's cursor. `shift_or_control` tells whether either key is held.
void SetToolCursor(CDraw& view, bool shift_or_control, const QPoint& point);
void SetArrowCursor(CDraw& view);         // the program's arrow
void SetSizeWECursor(CDraw& view);        // sizing left-right
void SetSystemArrowCursor(CDraw& view);   // the desktop's arrow

// The nested busy cursor of the application.
void BeginBusyCursor();
void EndBusyCursor();
int GetWaitCursorCount();

// Shows the busy cursor for its lifetime.
class BusyCursorScope {
 public:
  BusyCursorScope() { BeginBusyCursor(); }
  ~BusyCursorScope() { EndBusyCursor(); }
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};

// The row of the list under the mouse cursor, or -1.
int ListBoxItemUnderCursor(const QListWidget& list);
