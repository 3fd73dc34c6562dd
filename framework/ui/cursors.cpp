/*
 * Paints the program's cursors, keeps them in one map by id and chooses which of them a view gets.
 * SetToolCursor looks at the mouse position first and hands over to SetDrawingCursor, which goes
 * by the kind and mode of the view. Both, and the simple setters, depend on the shared busy count:
 * while it is above zero they change nothing. The map can be filled only once the application
 * exists, since Qt pixmaps need it.
 */
#include "framework/ui/cursors.h"

#include <functional>
#include <map>

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include "framework/ui/document_host.h"
#include "framework/ui/document_window.h"

namespace {

// Depth of the nested busy calls. After two begins and one end it is 1, and the busy cursor still
// shows.
int busy_count = 0;

std::map<int, QCursor>& CursorSet() {
  static std::map<int, QCursor> cursors;
  return cursors;
}

constexpr int kCursorSize = 32;

// The program's arrow, its tip at (0, 0).
void DrawArrow(QPainter& painter) {
  const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 18}, {9, 17}, {6, 10}, {11, 10}};
  // The white outline keeps the black arrow visible on dark ground.
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::black);
  painter.drawPolygon(arrow, 7);
}

// A cursor drawn in black with a white outline on a clear ground.
QCursor MakeCursor(const std::function<void(QPainter&)>& draw, QPoint hot_spot) {
  QPixmap pixmap(kCursorSize, kCursorSize);
  // A new pixmap has undefined contents, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  draw(painter);
  // Painting has to end before the pixmap is copied into the cursor.
  painter.end();
  return QCursor(pixmap, hot_spot.x(), hot_spot.y());
}

// A thin cross centred at (c, c), with a gap in the middle.
void DrawCross(QPainter& painter, int c, int arm) {
  // The white pass is three pixels wide and goes first; the black one, one pixel wide, lies on top
  // and leaves a white edge on both sides.
  for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
    const int width = colour == Qt::white ? 3 : 1;
    painter.setPen(QPen(colour, width));
    // With c = 15 and arm = 10 the left arm runs from 5 to 13 and the right one from 17 to 25.
    painter.drawLine(c - arm, c, c - 2, c);
    painter.drawLine(c + 2, c, c + arm, c);
    painter.drawLine(c, c - arm, c, c - 2);
    painter.drawLine(c, c + 2, c, c + arm);
  }
}

// The badge callback draws in coordinates of the whole cursor image, not of the box, and starts
// with the black pen and white brush set here. The box covers x 13 to 27 and y 15 to 27.
void DrawBadge(QPainter& painter, const std::function<void(QPainter&)>& badge) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(13, 15, 14, 12);
  badge(painter);
}

void MakeCursorSet() {
  std::map<int, QCursor>& set = CursorSet();
  set[kCursorArrow] = MakeCursor(DrawArrow, {0, 0});
  set[kCursorSelect] = set[kCursorArrow];
  set[kCursorText] = MakeCursor(
      [](QPainter& p) {
        DrawArrow(p);
        DrawBadge(p, [](QPainter& q) {
          q.drawLine(16, 18, 24, 18);
          q.drawLine(20, 18, 20, 25);
        });
      },
      {0, 0});
  set[kCursorComponent] = MakeCursor(
      [](QPainter& p) {
        DrawArrow(p);
        DrawBadge(p, [](QPainter& q) {
          q.drawLine(14, 21, 16, 21);
          q.drawRect(16, 19, 8, 4);
          q.drawLine(24, 21, 26, 21);
        });
      },
      {0, 0});
  set[kCursorColor] = MakeCursor(
      [](QPainter& p) {
        DrawArrow(p);
        DrawBadge(p, [](QPainter& q) { q.fillRect(16, 18, 9, 7, Qt::black); });
      },
      {0, 0});
  set[kCursorHelp] = MakeCursor(
      [](QPainter& p) {
        DrawArrow(p);
        DrawBadge(p, [](QPainter& q) {
          // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
          // this is the upper half of the ellipse.
          q.drawArc(16, 16, 8, 6, 0, 180 * 16);
          q.drawLine(24, 19, 20, 22);
          q.drawPoint(20, 25);
        });
      },
      {0, 0});
  set[kCursorInfo] = MakeCursor(
      [](QPainter& p) {
        DrawArrow(p);
        DrawBadge(p, [](QPainter& q) {
          q.drawPoint(20, 17);
          q.drawLine(20, 19, 20, 25);
        });
      },
      {0, 0});
  set[kCursorWire] = MakeCursor(
      [](QPainter& p) {
        DrawCross(p, 15, 10);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(20, 26, 30, 26);
      },
      {15, 15});
  set[kCursorDrawing] = MakeCursor([](QPainter& p) { DrawCross(p, 15, 12); }, {15, 15});
  set[kCursorPartEditor] = MakeCursor(
      [](QPainter& p) {
        DrawCross(p, 15, 12);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(15, 15), 5, 5);
      },
      {15, 15});
  set[kCursorMove] = MakeCursor(
      [](QPainter& p) {
        DrawCross(p, 15, 13);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::black);
        // One row per arrowhead, tip first: up, down, left, right. The tips at 1 and 29 lie 14
        // pixels from the hot spot at 15, one beyond the arms of the cross.
        const QPoint heads[4][3] = {{{15, 1}, {12, 5}, {18, 5}},
                                    {{15, 29}, {12, 25}, {18, 25}},
                                    {{1, 15}, {5, 12}, {5, 18}},
                                    {{29, 15}, {25, 12}, {25, 18}}};
        for (const auto& head : heads) p.drawPolygon(head, 3);
      },
      {15, 15});
}

void Show(CDraw& view, const QCursor& cursor) {
  if (busy_count == 0) view.setCursor(cursor);
}

// An id that is not in the set falls back to the desktop's arrow.
void ShowId(CDraw& view, int id) {
  if (const QCursor* cursor = CursorOf(id)) {
    Show(view, *cursor);
  } else {
    Show(view, QCursor(Qt::ArrowCursor));
  }
}

const DocumentHost* HostCursors() { return CurrentDocumentHost(); }

bool IsCircuitWindow(const CDraw& view) {
  return view.kind == kWindowSchematic || view.kind == kWindowTextCircuit;
}

// The cursor of a mode: a cursor id, or 0 for the desktop's arrow.
int CursorIdOfMode(int mode) {
  switch (mode) {
    case kModeSelect:
      return kCursorSelect;
    case kModeComponent:
      return kCursorComponent;
    case kModeText:
      return kCursorText;
    case kModeWire:
      return kCursorWire;
    case kModeHelp:
      return kCursorHelp;
    case kModeColor:
      return kCursorColor;
    case kModeInfo:
      return kCursorInfo;
    case kModeLine:
    case kModeEllipse:
    case kModeRectangle:
    case kModeDiamond:
    case kModeArc:
    case kModePie:
    case kModeHorizontalTag:
    case kModeVerticalTag:
    case kModePointTag:
    case kModeMetafile:
    case kModePolygon:
      return kCursorDrawing;
    default:
      return 0;
  }
}

}  // namespace

void LoadCursors() {
  // A filled set is left alone, so pointers handed out by CursorOf stay valid.
  if (CursorSet().empty()) MakeCursorSet();
}

// Pointers from CursorOf must not be used after this. A later CursorOf makes the set again if the
// application still exists.
void DestroyCursors() { CursorSet().clear(); }

const QCursor* CursorOf(int id) {
  // Made on first use when start-up has not made them yet (cursors need the application).
  if (CursorSet().empty() && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) LoadCursors();
  const auto found = CursorSet().find(id);
  return found != CursorSet().end() ? &found->second : nullptr;
}

// The first test that holds wins: a probe run in a circuit window, then the model library, then
// component mode while the host has its component cursor on, and last the mode itself.
void SetDrawingCursor(CDraw& view) {
  if (busy_count != 0) return;
  if (IsCircuitWindow(view) && HostCursors() != nullptr && HostCursors()->ProbeRunInProgress()) {
    view.setCursor(Qt::WaitCursor);
    return;
  }
  if (view.kind == kWindowModelLibrary) {
    view.setCursor(Qt::ArrowCursor);
    return;
  }
  if (view.mode == kModeComponent && HostCursors() != nullptr && HostCursors()->ComponentCursorOn()) {
    view.setCursor(Qt::BlankCursor);
    return;
  }
  const int id = CursorIdOfMode(view.mode);
  if (id == 0) {
    view.setCursor(Qt::ArrowCursor);
  } else {
    ShowId(view, id);
  }
}

// The probe run counts for every kind of view here, while SetDrawingCursor asks about it only for
// circuit windows.
void SetToolCursor(CDraw& view, bool shift_or_control, const QPoint& point) {
  if (busy_count != 0) return;
  if (HostCursors() != nullptr && HostCursors()->ProbeRunInProgress()) {
    view.setCursor(Qt::WaitCursor);
    return;
  }
  // Splitters are tested before panes, so a point on a splitter gets its sizing cursor even if it
  // lies in no pane.
  switch (view.SplitterHitTest(point)) {
    case kSplitterBoth:
      ShowId(view, kCursorMove);
      return;
    case kSplitterVertical:
      // A vertical splitter moves sideways, hence the left-right cursor.
      view.setCursor(Qt::SizeHorCursor);
      return;
    case kSplitterHorizontal:
      view.setCursor(Qt::SizeVerCursor);
      return;
    default:
      break;
  }
  if ((HostCursors() != nullptr && HostCursors()->AnalysisSetUp()) || !view.PointInPane(point)) {
    view.setCursor(Qt::ArrowCursor);
  } else if (shift_or_control) {
    ShowId(view, kCursorSelect);
  } else {
    SetDrawingCursor(view);
  }
}

void SetArrowCursor(CDraw& view) { ShowId(view, kCursorArrow); }

void SetSizeWECursor(CDraw& view) { Show(view, QCursor(Qt::SizeHorCursor)); }

void SetSystemArrowCursor(CDraw& view) { Show(view, QCursor(Qt::ArrowCursor)); }

void BeginBusyCursor() {
  // Qt keeps override cursors on a stack, so only the outermost call pushes one and only the
  // matching last end pops it.
  if (busy_count++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndBusyCursor() {
  // An end without a begin is ignored, which keeps the count from going below zero.
  if (busy_count == 0) return;
  if (--busy_count == 0) QApplication::restoreOverrideCursor();
}

int GetWaitCursorCount() { return busy_count; }

int ListBoxItemUnderCursor(const QListWidget& list) {
  // itemAt expects viewport coordinates, not those of the list widget with its frame.
  const QPoint point = list.viewport()->mapFromGlobal(QCursor::pos());
  if (!list.viewport()->rect().contains(point)) return -1;
  const QListWidgetItem* item = list.itemAt(point);
  // Below the last row there is no item, which also gives -1.
  return item != nullptr ? list.row(item) : -1;
}
