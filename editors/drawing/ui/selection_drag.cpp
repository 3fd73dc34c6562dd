// Dragging the selection of a schematic (or a component just placed) in whole grid steps. The
// circuit moves with every step. With the Rubberbanding preference, wires attached to the moving
// items but not selected stretch so their connections hold, and a short wire is made where a
// moving pin touched another pin directly. Shift locks the move to the axis of the larger travel,
// Ctrl duplicates the selection and drags the copies, the right button turns what is dragged.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "circuit/component_pins.h"
#include "core/preferences.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/auto_scroll_timer.h"

namespace {

constexpr int kAxisUnset = -10000;
constexpr int kDragCoordinateLimit = 32000;

// One connection point that must stay connected while the selection moves.
struct DragEntry {
  GridPoint at;
  int page = 0;
  SchematicItem* wire = nullptr;
  bool create = false;  // no wire was found: a stub wire is made
  uint8_t savedFlags = 0;
  int movingEnd = 0;    // 1 or 2: the end of the wire that follows the drag
  bool xFixed = false;
  bool yFixed = false;
  int otherEnd = 0;     // an end that follows in both coordinates, 0 none
};

struct DragState {
  bool rubberbanding = false;
  int pane = 0;
  int page = 0;
  GridPoint start;
  QRect bounds;  // grid units
  GridPoint axisReference{kAxisUnset, kAxisUnset};
  std::vector<DragEntry> entries;
};
DragState TheDrag;

bool Selected(const SchematicItem& item) { return (item.selection & kSelectedBit) != 0; }

int32_t& EndX(SchematicItem& wire, int end) { return end == 1 ? wire.x1 : wire.x2; }
int32_t& EndY(SchematicItem& wire, int end) { return end == 1 ? wire.y1 : wire.y2; }

void AddDragEntry(GridPoint at, int page, SchematicItem* wire, SchematicItem* dragged, int moving_end) {
  DragEntry entry;
  entry.at = at;
  entry.page = page;
  entry.wire = wire;
  entry.create = wire == nullptr;
  entry.movingEnd = moving_end;
  if (dragged != nullptr) {
    // A dragged vertical wire keeps its attachment on its row, a horizontal one on its column.
    if (dragged->x1 == dragged->x2) {
      entry.yFixed = true;
    } else {
      entry.xFixed = true;
    }
    if (wire == dragged) {
      entry.movingEnd = dragged->x1 == at.x && dragged->y1 == at.y ? 1 : 2;
      entry.otherEnd = 3 - entry.movingEnd;
      for (DragEntry& earlier : TheDrag.entries) {
        if (earlier.wire == dragged) {
          earlier.otherEnd = 0;
          entry.otherEnd = 0;
        }
      }
    }
  }
  TheDrag.entries.push_back(entry);
}

void AddDragPoint(Circuit& circuit, GridPoint at, int page, SchematicItem* dragged) {
  for (const DragEntry& entry : TheDrag.entries) {
    if (entry.at == at && entry.page == page) return;
  }
  int attached = 0;
  SchematicItem* candidate = nullptr;
  int candidate_end = 0;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page || Selected(*item)) continue;
    if (item->kind == kItemComponent) {
      for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) {
        if (!(PinPosition(item, pin) == at)) continue;
        if (dragged == nullptr) {
          AddDragEntry(at, page, nullptr, nullptr, 2);
          return;
        }
        ++attached;
      }
    } else if (item->kind == kItemWire) {
      const bool first = item->x1 == at.x && item->y1 == at.y;
      const bool second = item->x2 == at.x && item->y2 == at.y;
      if (!first && !second) continue;
      ++attached;
      candidate = item;
      candidate_end = first ? 1 : 2;
    }
  }
  if (attached == 0) return;
  if (attached == 1 && candidate != nullptr) {
    AddDragEntry(at, page, candidate, dragged, candidate_end);
  } else {
    AddDragEntry(at, page, nullptr, dragged, 2);
  }
  if (dragged != nullptr) AddDragEntry(at, page, dragged, dragged, 0);
}

void BuildDragConnectionList(Circuit& circuit, int page) {
  TheDrag.entries.clear();
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page || !Selected(*item)) continue;
    if (item->kind == kItemComponent) {
      for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) {
        AddDragPoint(circuit, PinPosition(item, pin), page, nullptr);
      }
    } else if (item->kind == kItemWire) {
      AddDragPoint(circuit, {item->x1, item->y1}, page, item);
      AddDragPoint(circuit, {item->x2, item->y2}, page, item);
    }
  }
  for (DragEntry& entry : TheDrag.entries) {
    if (entry.create) {
      circuit.currentPage = static_cast<int16_t>(entry.page);
      entry.wire = AddWire(circuit, entry.at.x, entry.at.y, entry.at.x, entry.at.y);
      entry.movingEnd = 2;
    }
    if (entry.wire == nullptr) continue;
    entry.savedFlags = entry.wire->selection;
    entry.wire->selection = 1;
  }
}

void SetListedWireFlags(uint8_t flags) {
  for (DragEntry& entry : TheDrag.entries) {
    if (entry.wire != nullptr) entry.wire->selection = flags;
  }
}

}  // namespace

void CCirDraw::ScrollPaneToFollow(const QPoint& point, int pane) {
  const QRect r = PaneRect(pane).adjusted(1, 1, -1, -1);
  if (r.contains(point)) return;
  QPoint position = PaneScrollPos(pane);
  if (point.x() < r.left()) position.rx() -= kScrollLine;
  if (point.x() > r.right()) position.rx() += kScrollLine;
  if (point.y() < r.top()) position.ry() -= kScrollLine;
  if (point.y() > r.bottom()) position.ry() += kScrollLine;
  ScrollPaneTo(std::max(0, position.x()), std::max(0, position.y()), pane);
}

int CCirDraw::TrackMouse(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, int options,
                         int phase) {
  const bool left = (buttons & Qt::LeftButton) != 0;
  const bool shift = (keys & Qt::ShiftModifier) != 0;
  switch (phase) {
    case 1: {
      TheDrag = DragState{};
      TheDrag.rubberbanding = (OperationalOptions() & kOptionRubberbanding) != 0 && (options & 1) != 0;
      if ((options & 1) != 0) KeepForUndo(EditUndo::kView);
      TheDrag.pane = std::max(0, PaneFromPoint(point, nullptr));
      TheDrag.page = paneCurrentPage[static_cast<size_t>(TheDrag.pane)];
      if ((keys & Qt::ControlModifier) != 0) {
        // The copies are dragged; the originals stay.
        CopySchematicObjects(Lists(), 0, 0, 0, kCopyDuplicateSelection, kSelectedBit);
        TheDrag.rubberbanding = false;
      }
      if (autoScroll != nullptr) autoScroll->Start();
      if (TheDrag.rubberbanding) BuildDragConnectionList(circuit, TheDrag.page);
      TheDrag.start = GridPointAt(point, TheDrag.pane);
      if (!GetObjectsBounds(TheDrag.page, true, TheDrag.bounds) && !Box().IsUnset()) {
        TheDrag.bounds = QRect(QPoint(box.left(), box.top()), QPoint(box.right(), box.bottom()));
      }
      return 0;
    }
    case 2: {
      GridPoint p = TheDrag.start;
      bool forced = false;
      if (left) {
        p = GridPointAt(point, TheDrag.pane);
        // The selection's right and bottom edges stay within the drawing.
        p.x = std::min(p.x, TheDrag.start.x + kDragCoordinateLimit - TheDrag.bounds.right());
        p.y = std::min(p.y, TheDrag.start.y + kDragCoordinateLimit - TheDrag.bounds.bottom());
        if (TheDrag.axisReference.x == kAxisUnset) TheDrag.axisReference = TheDrag.start;
        if (shift) {
          if (std::abs(TheDrag.axisReference.x - p.x) > std::abs(TheDrag.axisReference.y - p.y)) {
            p.y = TheDrag.axisReference.y;
          } else {
            p.x = TheDrag.axisReference.x;
          }
        }
      } else if ((buttons & Qt::RightButton) != 0) {
        forced = true;
      }
      const int dx = p.x - TheDrag.start.x;
      const int dy = p.y - TheDrag.start.y;
      if (dx == 0 && dy == 0 && !forced) return 0;
      Edit(kEditCircuit);
      if (TheDrag.rubberbanding) SetListedWireFlags(0);
      CopySchematicObjects(Lists(), dx, dy, forced ? 1 : 0, kCopyShiftSelection, kSelectedBit);
      if (TheDrag.rubberbanding) {
        SetListedWireFlags(1);
        for (DragEntry& entry : TheDrag.entries) {
          if (entry.wire == nullptr || entry.movingEnd == 0) continue;
          if (!entry.xFixed) EndX(*entry.wire, entry.movingEnd) += dx;
          if (!entry.yFixed) EndY(*entry.wire, entry.movingEnd) += dy;
          if (entry.otherEnd != 0) {
            EndX(*entry.wire, entry.otherEnd) += dx;
            EndY(*entry.wire, entry.otherEnd) += dy;
          }
          entry.wire->boxStale = 1;
        }
      }
      if (!Box().IsUnset()) box.translate(dx, dy);
      if (forced) {
        GetObjectsBounds(TheDrag.page, true, TheDrag.bounds);
      } else {
        TheDrag.bounds.translate(dx, dy);
      }
      ScrollPaneToFollow(point, TheDrag.pane);
      TheDrag.start = p;
      InvalidateAll();
      return 0;
    }
    default: {
      TrackMouse(point, Qt::LeftButton, keys, 0, 2);
      if ((OperationalOptions() & kOptionNodeSnap) != 0) {
        SchematicItem* only = nullptr;
        int selected = 0;
        for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
          if (item->live == 1 && item->page == TheDrag.page && Selected(*item)) {
            ++selected;
            only = item;
          }
        }
        GridTextItem* only_text = nullptr;
        for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
          if (text->live == 1 && text->page == TheDrag.page && (text->selection & kSelectedBit) != 0) {
            ++selected;
            only_text = text;
          }
        }
        // One item or one grid text alone lands on the nearest connection.
        if (selected == 1 && only != nullptr) SnapItemToConnection(circuit, *only);
        if (selected == 1 && only_text != nullptr) SnapGridTextToConnection(circuit, *only_text);
      }
      if (autoScroll != nullptr) autoScroll->Stop();
      if (TheDrag.rubberbanding) {
        for (DragEntry& entry : TheDrag.entries) {
          if (entry.wire == nullptr) continue;
          entry.wire->selection = entry.savedFlags;
          entry.wire->boxStale = 1;
        }
      }
      TheDrag.entries.clear();
      const bool shifted = ShiftPageIntoView(true);
      UpdatePageExtent(TheDrag.page);
      return shifted ? 1 : 0;
    }
  }
}
