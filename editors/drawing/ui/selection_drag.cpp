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
#include "editors/drawing/ui/selection_drag.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/auto_scroll_timer.h"

namespace {

// Only the x of the axis reference is compared with this marker.
constexpr int kAxisUnset = -10000;
constexpr int kDragCoordinateLimit = 32000;

bool Selected(const SchematicItem& item) { return (item.selection & kSelectedBit) != 0; }

// Every value but 1 selects the second end, so an end number of 0 (none) must be filtered out
// before the call.
int32_t& EndX(SchematicItem& wire, int end) { return end == 1 ? wire.x1 : wire.x2; }
int32_t& EndY(SchematicItem& wire, int end) { return end == 1 ? wire.y1 : wire.y2; }

}  // namespace

// Records one connection point. A null `wire` asks for a stub, and `dragged` is the selected wire
// whose end lies at the point, or null for a component pin. Duplicates are not checked here;
// AddDragPoint does that first.
void SelectionDrag::AddDragEntry(GridPoint at, int page, SchematicItem* wire, SchematicItem* dragged, int moving_end) {
  Entry entry;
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
    // The dragged wire lists itself too: its attached end slides along one axis only, while its
    // free end follows the drag fully, so the wire stays straight and changes length.
    if (wire == dragged) {
      entry.movingEnd = dragged->x1 == at.x && dragged->y1 == at.y ? 1 : 2;
      entry.otherEnd = 3 - entry.movingEnd;
      // With both ends attached neither is free, so both entries drop their other end. A vertical
      // wire from (10, 0) to (10, 8) dragged by (3, 2) then ends up from (13, 0) to (13, 8).
      for (Entry& earlier : entries_) {
        if (earlier.wire == dragged) {
          earlier.otherEnd = 0;
          entry.otherEnd = 0;
        }
      }
    }
  }
  entries_.push_back(entry);
}

void SelectionDrag::AddDragPoint(CCirDraw& view, GridPoint at, int page, SchematicItem* dragged) {
  // Two selected items can meet at one point; listing it twice would move the attached wire's end
  // by twice the step.
  for (const Entry& entry : entries_) {
    if (entry.at == at && entry.page == page) return;
  }
  int attached = 0;
  SchematicItem* candidate = nullptr;
  int candidate_end = 0;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    // Selected items move by themselves, so only resting ones count as attachments.
    if (item->live != 1 || item->page != page || Selected(*item)) continue;
    if (item->kind == kItemComponent) {
      for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) {
        if (!(PinPosition(item, pin) == at)) continue;
        // A moving pin directly on a resting pin needs a stub whatever else meets there, so the
        // search ends.
        if (dragged == nullptr) {
          AddDragEntry(at, page, nullptr, nullptr, 2);
          return;
        }
        ++attached;
      }
    } else if (item->kind == kItemWire) {
      // Only wire ends count; a wire merely passing through the point is not attached.
      const bool first = item->x1 == at.x && item->y1 == at.y;
      const bool second = item->x2 == at.x && item->y2 == at.y;
      if (!first && !second) continue;
      ++attached;
      candidate = item;
      candidate_end = first ? 1 : 2;
    }
  }
  if (attached == 0) return;
  // A single attached wire can simply stretch. When several items meet here, or a resting pin
  // does, pulling one wire away would break the joint, so a stub bridges the gap instead.
  if (attached == 1 && candidate != nullptr) {
    AddDragEntry(at, page, candidate, dragged, candidate_end);
  } else {
    AddDragEntry(at, page, nullptr, dragged, 2);
  }
  if (dragged != nullptr) AddDragEntry(at, page, dragged, dragged, 0);
}

void SelectionDrag::BuildDragConnectionList(CCirDraw& view, int page) {
  Circuit& circuit = view.circuit;
  entries_.clear();
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page || !Selected(*item)) continue;
    if (item->kind == kItemComponent) {
      for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) {
        AddDragPoint(view, PinPosition(item, pin), page, nullptr);
      }
    } else if (item->kind == kItemWire) {
      AddDragPoint(view, {item->x1, item->y1}, page, item);
      AddDragPoint(view, {item->x2, item->y2}, page, item);
    }
  }
  // Stubs are made only after all points are collected, so that none is taken for an attachment of
  // a later point.
  for (Entry& entry : entries_) {
    if (entry.create) {
      // AddWire is given no page, so the current page is set to the entry's first.
      circuit.currentPage = static_cast<int16_t>(entry.page);
      // The stub starts with zero length; its second end follows the drag while the first stays on
      // the joint.
      entry.wire = AddWire(circuit, entry.at.x, entry.at.y, entry.at.x, entry.at.y);
      entry.movingEnd = 2;
    }
    if (entry.wire == nullptr) continue;
    entry.savedFlags = entry.wire->selection;
    entry.wire->selection = 1;
  }
}

void SelectionDrag::SetListedWireFlags(uint8_t flags) {
  for (Entry& entry : entries_) {
    if (entry.wire != nullptr) entry.wire->selection = flags;
  }
}

void CCirDraw::ScrollPaneToFollow(const QPoint& point, int pane) {
  // The pane less a one-pixel border is the quiet zone. Outside it each call scrolls one line per
  // axis, never to a position below zero.
  const QRect r = PaneRect(pane).adjusted(1, 1, -1, -1);
  if (r.contains(point)) return;
  QPoint position = PaneScrollPos(pane);
  if (point.x() < r.left()) position.rx() -= kScrollLine;
  if (point.x() > r.right()) position.rx() += kScrollLine;
  if (point.y() < r.top()) position.ry() -= kScrollLine;
  if (point.y() > r.bottom()) position.ry() += kScrollLine;
  ScrollPaneTo(std::max(0, position.x()), std::max(0, position.y()), pane);
}

// Phase 1 must come first, as it fixes the pane, page, start point and connection list the later
// phases use. `start_` advances with each move, so dx and dy are the step since the last handled
// position, not the whole travel.
int SelectionDrag::TrackMouse(CCirDraw& view, const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys,
                              int options, int phase) {
  Circuit& circuit = view.circuit;
  const bool left = (buttons & Qt::LeftButton) != 0;
  const bool shift = (keys & Qt::ShiftModifier) != 0;
  switch (phase) {
    case 1: {
      // Settled once per drag, so changing the preference midway does not affect a drag under way.
      rubberbanding_ = (OperationalOptions() & kOptionRubberbanding) != 0 && (options & 1) != 0;
      axisReference_ = GridPoint{kAxisUnset, kAxisUnset};
      entries_.clear();
      bounds_ = QRect();
      // Saved before the duplicates and stubs are made, so that undo covers them too.
      if ((options & 1) != 0) view.KeepForUndo(EditUndo::kView);
      pane_ = std::max(0, view.PaneFromPoint(point, nullptr));
      page_ = view.paneCurrentPage[static_cast<size_t>(pane_)];
      if ((keys & Qt::ControlModifier) != 0) {
        // The copies are dragged; the originals stay.
        CopySchematicObjects(view.Lists(), 0, 0, 0, kCopyDuplicateSelection, kSelectedBit);
        // The copies start exactly on top of the originals, so a connection list would tie them to
        // the very items they were copied from.
        rubberbanding_ = false;
      }
      if (view.autoScroll != nullptr) view.autoScroll->Start();
      if (rubberbanding_) BuildDragConnectionList(view, page_);
      start_ = view.GridPointAt(point, pane_);
      if (!view.GetObjectsBounds(page_, true, bounds_) && !view.Box().IsUnset()) {
        bounds_ = QRect(QPoint(view.box.left(), view.box.top()), QPoint(view.box.right(), view.box.bottom()));
      }
      return 0;
    }
    case 2: {
      // With no button down the step stays zero and the move returns early.
      GridPoint p = start_;
      bool forced = false;
      if (left) {
        p = view.GridPointAt(point, pane_);
        // The selection's right and bottom edges stay within the drawing.
        p.x = std::min(p.x, start_.x + kDragCoordinateLimit - bounds_.right());
        // With start y 100 and a bottom edge at 31990, p.y is held to 110, a step of at most 10.
        p.y = std::min(p.y, start_.y + kDragCoordinateLimit - bounds_.bottom());
        // Set by the first left-button move and kept until the drag ends, so Shift measures from
        // where the drag began even when pressed midway.
        if (axisReference_.x == kAxisUnset) axisReference_ = start_;
        if (shift) {
          // From a reference of (10, 10), a pointer at (18, 13) gives (18, 10). Equal travel locks
          // to the vertical.
          if (std::abs(axisReference_.x - p.x) > std::abs(axisReference_.y - p.y)) {
            p.y = axisReference_.y;
          } else {
            p.x = axisReference_.x;
          }
        }
      } else if ((buttons & Qt::RightButton) != 0) {
        forced = true;
      }
      const int dx = p.x - start_.x;
      const int dy = p.y - start_.y;
      // Mouse moves within one grid step end here, before the circuit is marked as edited.
      if (dx == 0 && dy == 0 && !forced) return 0;
      view.Edit(kEditCircuit);
      // Listed wires are taken out of the selection during the shift, since their ends are moved
      // one by one below; otherwise they would move twice.
      if (rubberbanding_) SetListedWireFlags(0);
      CopySchematicObjects(view.Lists(), dx, dy, forced ? 1 : 0, kCopyShiftSelection, kSelectedBit);
      if (rubberbanding_) {
        SetListedWireFlags(1);
        for (Entry& entry : entries_) {
          if (entry.wire == nullptr || entry.movingEnd == 0) continue;
          if (!entry.xFixed) EndX(*entry.wire, entry.movingEnd) += dx;
          if (!entry.yFixed) EndY(*entry.wire, entry.movingEnd) += dy;
          if (entry.otherEnd != 0) {
            EndX(*entry.wire, entry.otherEnd) += dx;
            EndY(*entry.wire, entry.otherEnd) += dy;
          }
          // The ends were written directly, so the wire's stored box no longer fits them.
          entry.wire->boxStale = 1;
        }
      }
      if (!view.Box().IsUnset()) view.box.translate(dx, dy);
      // A turn can change the selection's extent, so it is measured again; a plain move only
      // shifts it.
      if (forced) {
        view.GetObjectsBounds(page_, true, bounds_);
      } else {
        bounds_.translate(dx, dy);
      }
      view.ScrollPaneToFollow(point, pane_);
      // The limited and axis-locked point is kept, not the raw pointer position, so the next step
      // starts from where the selection really is.
      start_ = p;
      view.InvalidateAll();
      return 0;
    }
    default: {
      // The last move is run as if the left button were still down, because a release event no
      // longer reports it. It needs the connection list, which is cleared further below.
      TrackMouse(view, point, Qt::LeftButton, keys, 0, 2);
      if ((OperationalOptions() & kOptionNodeSnap) != 0) {
        SchematicItem* only = nullptr;
        // Items and grid texts share this count, so one of each makes two and nothing snaps.
        int selected = 0;
        for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
          if (item->live == 1 && item->page == page_ && Selected(*item)) {
            ++selected;
            only = item;
          }
        }
        GridTextItem* only_text = nullptr;
        for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
          if (text->live == 1 && text->page == page_ && (text->selection & kSelectedBit) != 0) {
            ++selected;
            only_text = text;
          }
        }
        // One item or one grid text alone lands on the nearest connection.
        if (selected == 1 && only != nullptr) SnapItemToConnection(circuit, *only);
        if (selected == 1 && only_text != nullptr) SnapGridTextToConnection(circuit, *only_text);
      }
      if (view.autoScroll != nullptr) view.autoScroll->Stop();
      if (rubberbanding_) {
        for (Entry& entry : entries_) {
          if (entry.wire == nullptr) continue;
          entry.wire->selection = entry.savedFlags;
          entry.wire->boxStale = 1;
        }
      }
      // The saved flags live in the entries, so the list is emptied only after they have been
      // written back.
      entries_.clear();
      const bool shifted = view.ShiftPageIntoView(true);
      view.UpdatePageExtent(page_);
      return shifted ? 1 : 0;
    }
  }
}
