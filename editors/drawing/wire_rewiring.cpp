/*
 * Finds where schematic items connect, snaps points and items onto those places, makes wires and
 * runs the rewiring pass. Rewire orders the wire ends and fills a WireIndex, then cuts wires
 * through that index, then merges through it, so each step relies on the one before. RewirePass
 * carries the circuit, the index and the changed flag along. New halves enter both the circuit's
 * list and the index; a merged-away wire is marked dead, its index entry is nulled, and it is
 * deleted only after merging is over. EditorRewiring hands node numbering's requests to Rewire for
 * the whole circuit.
 */
#include "editors/drawing/wire_rewiring.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_set>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/node_numbering.h"
#include "circuit/schematic_rewiring.h"
#include "core/error_codes.h"
#include "core/show_message.h"

namespace {

// Doubles as the "nothing found" mark of the snapping searches: an accepted distance is at most 1
// + 1 = 2, so it can never reach this value.
constexpr int kFarAway = 30000;

bool IsWire(const SchematicItem& item) { return item.kind == kItemWire && item.live == 1; }
// A wire of no length counts as vertical and not as horizontal, so no wire is both; Rewire deletes
// such wires before it indexes the rest.
bool IsVertical(const SchematicItem& wire) { return wire.x1 == wire.x2; }
bool IsHorizontal(const SchematicItem& wire) { return wire.y1 == wire.y2 && wire.x1 != wire.x2; }
bool Connects(const SchematicItem& item) {
  return item.live == 1 && (item.kind == kItemComponent || item.kind == kItemWire);
}

// The wires of each row (horizontal wires) and of each column (vertical wires); diagonal wires
// are in neither. An entry is emptied (null) when its wire is merged away.
struct WireIndex {
  // Rows are keyed by y and columns by x, with all pages mixed, so users must compare pages.
  // Cutting and merging move ends only along the line, which keeps a wire's key valid for the
  // whole pass.
  std::map<int, std::vector<SchematicItem*>> rows;
  std::map<int, std::vector<SchematicItem*>> columns;

  void Insert(SchematicItem* wire) {
    if (IsVertical(*wire)) {
      columns[wire->x1].push_back(wire);
    } else if (IsHorizontal(*wire)) {
      rows[wire->y1].push_back(wire);
    }
  }
};

// How many connection points (wire ends, pins, node-name texts) lie at each point of each page.
using PointKey = std::tuple<int, int, int>;  // page, x, y
using ConnectionIndex = std::map<PointKey, int>;

// Counts only live items. Merged-away wires have live set to 0 but are still in the list, so an
// index built after a merging round no longer counts their ends.
ConnectionIndex BuildConnectionIndex(const Circuit& circuit) {
  ConnectionIndex index;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live == 1 && text->IsNodeName()) ++index[{text->page, text->x, text->y}];
  }
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1) continue;
    if (item->kind == kItemWire) {
      ++index[{item->page, item->x1, item->y1}];
      ++index[{item->page, item->x2, item->y2}];
    } else if (item->kind == kItemComponent) {
      for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) {
        const GridPoint p = PinPosition(item, pin);
        ++index[{item->page, p.x, p.y}];
      }
    }
  }
  return index;
}

struct RewirePass {
  Circuit& circuit;
  WireIndex index;
  bool changed = false;

  // Cuts every wire of the page that the point lies strictly inside, except `cause`.
  void SplitAt(int page, int x, int y, const SchematicItem* cause) {
    // The comparisons are strict and expect y1 < y2, so a point on a wire's end cuts nothing. A
    // wire from y = 0 to 10 cut at 4 becomes 0 to 4, with a new half from 4 to 10.
    if (auto column = index.columns.find(x); column != index.columns.end()) {
      // The list grows while it is walked: the new halves go to its end.
      for (size_t i = 0; i < column->second.size(); ++i) {
        SchematicItem* wire = column->second[i];
        if (wire == nullptr || wire == cause || wire->page != page || !(wire->y1 < y && y < wire->y2)) continue;
        SchematicItem* half = AddWire(circuit, x, y, x, wire->y2);
        // The old wire is shortened only after its half exists, so running out of memory leaves it
        // whole rather than losing its far part.
        if (half == nullptr) break;
        half->selection = wire->selection;
        // AddWire makes wires on the circuit's current page, which need not be the page of the
        // wire being cut.
        half->page = wire->page;
        wire->y2 = y;
        wire->boxStale = 1;
        column->second.push_back(half);
        changed = true;
      }
    }
    if (auto row = index.rows.find(y); row != index.rows.end()) {
      for (size_t i = 0; i < row->second.size(); ++i) {
        SchematicItem* wire = row->second[i];
        if (wire == nullptr || wire == cause || wire->page != page || !(wire->x1 < x && x < wire->x2)) continue;
        SchematicItem* half = AddWire(circuit, x, y, wire->x2, y);
        if (half == nullptr) break;
        half->selection = wire->selection;
        half->page = wire->page;
        wire->x2 = x;
        wire->boxStale = 1;
        row->second.push_back(half);
        changed = true;
      }
    }
  }

  void SplitAtPointsOf(SchematicItem& item, bool whole_wires) {
    if (item.live != 1) return;
    if (item.kind == kItemComponent) {
      for (int pin = 0; pin < static_cast<int>(item.PinTable().size()); ++pin) {
        const GridPoint p = PinPosition(&item, pin);
        SplitAt(item.page, p.x, p.y, &item);
      }
    } else if (item.kind == kItemWire) {
      // Wires crossing at (4, 5) with no end there are left alone when only ends are used; with
      // whole_wires both are cut at (4, 5) and so become connected. Diagonal wires act by their
      // ends in either mode.
      if (whole_wires && (IsVertical(item) || IsHorizontal(item))) {
        for (const GridPoint& p : GetConnectionPoints(item)) SplitAt(item.page, p.x, p.y, &item);
      } else {
        SplitAt(item.page, item.x1, item.y1, &item);
        SplitAt(item.page, item.x2, item.y2, &item);
      }
    }
  }

  // Merges collinear wires of one row or column; the merged-away wires go to `gone`.
  bool MergeWires(SchematicItem* only, std::vector<SchematicItem*>& gone) {
    // Taken once per call, so joints freed by merges in this round are not seen until the next
    // call.
    const ConnectionIndex connections = BuildConnectionIndex(circuit);
    auto joint_free = [&](int page, int x, int y) {
      const auto found = connections.find({page, x, y});
      // The two wire ends that meet account for 2. A third entry means a pin, a node name or
      // another wire end lies there, and the joint has to stay.
      return found == connections.end() || found->second <= 2;
    };
    bool merged = false;
    auto merge_line = [&](SchematicItem* w, std::vector<SchematicItem*>& line, bool horizontal) {
      if (line.size() < 2) return;
      for (SchematicItem*& v : line) {
        // Skips entries already merged away, the wire itself, and wires that share the coordinate
        // on another page.
        if (v == nullptr || v == w || v->page != w->page) continue;
        // Along the line: a the lower end, b the higher end.
        int& wa = horizontal ? w->x1 : w->y1;
        int& wb = horizontal ? w->x2 : w->y2;
        const int va = horizontal ? v->x1 : v->y1;
        const int vb = horizontal ? v->x2 : v->y2;
        const bool w_first = wa <= va;
        const int left_b = w_first ? wb : vb;
        const int right_a = w_first ? va : wa;
        const int fixed = horizontal ? w->y1 : w->x1;
        // Wires 0 to 5 and 5 to 9 give right_a = left_b = 5 and join only if the joint is free.
        // Wires 0 to 5 and 3 to 9 overlap (3 < 5) and join whatever connects there, giving 0 to 9.
        const bool meets = right_a == left_b &&
                           (horizontal ? joint_free(w->page, right_a, fixed) : joint_free(w->page, fixed, right_a));
        if (!(right_a < left_b || meets)) continue;
        // These write through references into w, so the following entries of the line are compared
        // with the grown wire.
        wa = std::min(wa, va);
        wb = std::max(wb, vb);
        w->boxStale = 1;
        gone.push_back(v);
        // Only marked dead here, because the loop below is still walking the circuit's list. The
        // dead mark makes that loop pass over it, and the null entry hides it from later merges.
        v->live = 0;
        v = nullptr;
        merged = true;
      }
    };
    for (SchematicItem* w = circuit.items.head; w != nullptr; w = w->next) {
      // With `only` set, that wire is the one that grows and absorbs others, so it is never itself
      // merged away.
      if (only != nullptr && w != only) continue;
      if (!IsWire(*w)) continue;
      if (IsVertical(*w)) {
        if (auto column = index.columns.find(w->x1); column != index.columns.end()) merge_line(w, column->second, false);
      } else if (IsHorizontal(*w)) {
        if (auto row = index.rows.find(w->y1); row != index.rows.end()) merge_line(w, row->second, true);
      }
    }
    return merged;
  }
};

}  // namespace

void MarkWiresChanged(Circuit& circuit) { circuit.nodes.wiresChanged = std::max(circuit.nodes.wiresChanged, 1); }

// Does not look at whether the item is live; callers that need that test it first. Ends may come
// in either order, and both are included: x from 5 to 2 gives the four points 5, 4, 3, 2. A wire
// of no length gives one point.
std::vector<GridPoint> GetConnectionPoints(const SchematicItem& item) {
  std::vector<GridPoint> points;
  if (item.kind == kItemWire) {
    if (item.x1 == item.x2) {
      const int step = item.y2 >= item.y1 ? 1 : -1;
      for (int y = item.y1;; y += step) {
        points.push_back({item.x1, y});
        if (y == item.y2) break;
      }
    } else if (item.y1 == item.y2) {
      const int step = item.x2 >= item.x1 ? 1 : -1;
      for (int x = item.x1;; x += step) {
        points.push_back({x, item.y1});
        if (x == item.x2) break;
      }
    } else {
      points.push_back({item.x1, item.y1});
      points.push_back({item.x2, item.y2});
    }
  } else if (item.kind == kItemComponent) {
    for (int pin = 0; pin < static_cast<int>(item.PinTable().size()); ++pin) points.push_back(PinPosition(&item, pin));
  }
  return points;
}

bool SnapToNearestConnection(const Circuit& circuit, int page, GridPoint& point) {
  int best = kFarAway;
  GridPoint best_point = point;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!Connects(*item) || item->page != page) continue;
    for (const GridPoint& p : GetConnectionPoints(*item)) {
      const int dx = std::abs(p.x - point.x);
      const int dy = std::abs(p.y - point.y);
      if (dx > 1 || dy > 1 || dx + dy >= best) continue;
      best = dx + dy;
      best_point = p;
    }
  }
  // A point already on a connection finds distance 0, which nothing can beat, so it stays put and
  // false is returned.
  if (best == kFarAway || best_point == point) return false;
  point = best_point;
  return true;
}

// Compares each connection point of the item with those of the other items and shifts the whole
// item by the smallest offset: a pin at (10, 4) near a wire point (11, 4) gives (1, 0). An item
// that already touches something gets offset (0, 0) and does not move.
bool SnapItemToConnection(Circuit& circuit, SchematicItem& item) {
  const std::vector<GridPoint> own = GetConnectionPoints(item);
  int best = kFarAway;
  GridPoint offset;
  for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
    if (other == &item || !Connects(*other) || other->page != item.page) continue;
    for (const GridPoint& p : GetConnectionPoints(*other)) {
      for (const GridPoint& q : own) {
        const int dx = std::abs(p.x - q.x);
        const int dy = std::abs(p.y - q.y);
        if (dx > 1 || dy > 1 || dx + dy >= best) continue;
        best = dx + dy;
        offset = {p.x - q.x, p.y - q.y};
      }
    }
  }
  if (best == kFarAway || offset == GridPoint{}) return false;
  item.x1 += offset.x;
  item.y1 += offset.y;
  // A component is shifted by its first point alone; a wire has to move both ends to keep its
  // length and direction.
  if (item.kind != kItemComponent) {
    item.x2 += offset.x;
    item.y2 += offset.y;
  }
  item.boxStale = 1;
  item.attributesChanged = 1;
  return true;
}

bool SnapGridTextToConnection(const Circuit& circuit, GridTextItem& text) {
  GridPoint point{text.x, text.y};
  if (!SnapToNearestConnection(circuit, text.page, point)) return false;
  text.x = point.x;
  text.y = point.y;
  return true;
}

// Does not flag the circuit as changed, which lets the rewiring pass make halves without asking
// for another pass. Code that adds wires for other reasons has to call MarkWiresChanged, as
// AddWireChecked does.
SchematicItem* AddWire(Circuit& circuit, int x1, int y1, int x2, int y2) {
  SchematicItem* wire = circuit.NewComponentObject();
  if (wire == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return nullptr;
  }
  wire->kind = kItemWire;
  wire->component = nullptr;
  wire->selection = 0;
  wire->x1 = x1;
  wire->y1 = y1;
  wire->x2 = x2;
  wire->y2 = y2;
  return wire;
}

SchematicItem* AddWireChecked(Circuit& circuit, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return nullptr;
  SchematicItem* wire = AddWire(circuit, x1, y1, x2, y2);
  if (wire == nullptr) return nullptr;
  wire->selection = static_cast<uint8_t>(kSelectedBit | 0x04);
  MarkWiresChanged(circuit);
  circuit.nodes.connectivityChanged = true;
  return wire;
}

bool Rewire(Circuit& circuit, SchematicItem* item, bool whole_wires) {
  RewirePass pass{circuit, {}};
  // Normalised ends; wires of no length go.
  for (SchematicItem* wire = circuit.items.head; wire != nullptr;) {
    if (!IsWire(*wire)) {
      wire = wire->next;
      continue;
    }
    // Must come before indexing, since cutting and merging assume the lower end first. Diagonal
    // wires keep their order.
    if ((IsVertical(*wire) && wire->y2 < wire->y1) || (IsHorizontal(*wire) && wire->x2 < wire->x1)) {
      std::swap(wire->x1, wire->x2);
      std::swap(wire->y1, wire->y2);
      wire->boxStale = 1;
    }
    if (wire->x1 == wire->x2 && wire->y1 == wire->y2) {
      // The wire is about to be deleted, so the pointer must not be used again; with it cleared,
      // the rest of the pass covers the whole circuit.
      if (wire == item) item = nullptr;
      wire = circuit.items.Delete(wire);
      pass.changed = true;
      continue;
    }
    pass.index.Insert(wire);
    wire = wire->next;
  }
  // Splitting: the item's points; for a wire or the whole circuit, every item's and every
  // node-name text's (wires made by splits are visited too: they are appended).
  if (item != nullptr) pass.SplitAtPointsOf(*item, whole_wires);
  // A component only cuts wires at its pins. A wire can also be cut by others, so the other items
  // and the node names have to be tried as well.
  if (item == nullptr || item->kind == kItemWire) {
    for (SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
      if (other != item) pass.SplitAtPointsOf(*other, whole_wires);
    }
    for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (text->live == 1 && text->IsNodeName()) pass.SplitAt(text->page, text->x, text->y, nullptr);
    }
  }
  // Merging, twice at most: a merge can free a joint for another.
  if (item == nullptr || item->kind == kItemWire) {
    std::vector<SchematicItem*> gone;
    if (pass.MergeWires(item, gone)) {
      pass.changed = true;
      // Take A from 0 to 5 and two equal wires B from 5 to 9: three ends at 5 block A at first,
      // but once the B wires are one, the new count is 2 and A joins it.
      pass.MergeWires(item, gone);
    }
    for (SchematicItem* wire : gone) circuit.items.Delete(wire);
  }
  if (pass.changed) circuit.nodes.connectivityChanged = true;
  return pass.changed;
}

namespace {

// The schematic editor's side of node numbering's rewire requests.
class EditorRewiring : public SchematicRewiring {
 public:
  // The :: is needed because this method's name hides the free function; without it the call would
  // not reach the pass.
  void Rewire(Circuit& circuit, bool request_was_3) override { ::Rewire(circuit, nullptr, request_was_3); }
};

}  // namespace

void InstallSchematicRewiring() {
  // Static because only its address is handed over: the object has to outlive this call, and
  // repeated calls pass the same one.
  static EditorRewiring rewiring;
  SetSchematicRewiring(&rewiring);
}
