/*
 * Highlights a digital path by setting a mark bit in the selection byte of its parts and of the
 * wires between them. MarkDigitalPath walks the device numbers, finds the pins that two neighbours
 * share on an output node, and has MarkWirePath search the current page for a chain of wires from
 * one to the other. It only adds marks, so an earlier path stays marked until UnmarkDigitalPath is
 * called.
 */
#include "editors/schematic/digital_path_marks.h"

#include <optional>
#include <set>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "netlist/digital_path_build.h"

namespace {

// The grid position of the item's pin on the node, if it has one.
std::optional<GridPoint> PinPositionOfNode(const SchematicItem* item, int32_t node) {
  if (item == nullptr) return std::nullopt;
  for (size_t i = 0; i < item->pinNodes.size(); ++i) {
    if (item->pinNodes[i] == node) return PinPosition(item, static_cast<int>(i));
  }
  return std::nullopt;
}

bool SamePoint(GridPoint a, int32_t x, int32_t y) { return a.x == x && a.y == y; }

// Finds a chain of wires of the page from a to b, depth first, each wire entered once; the
// wires of the chain found are marked.
bool MarkWirePath(Circuit& circuit, GridPoint a, GridPoint b, std::set<const SchematicItem*>& visited) {
  for (SchematicItem* wire = circuit.items.head; wire != nullptr; wire = wire->next) {
    // Wires join only where their end points coincide; a wire touched midway is not followed.
    if (wire->kind != kItemWire || wire->live != 1 || wire->page != circuit.currentPage) continue;
    if (visited.count(wire) != 0) continue;
    GridPoint other{};
    if (SamePoint(a, wire->x1, wire->y1)) {
      other = GridPoint{wire->x2, wire->y2};
    } else if (SamePoint(a, wire->x2, wire->y2)) {
      other = GridPoint{wire->x1, wire->y1};
    } else {
      continue;
    }
    visited.insert(wire);
    if ((other.x == b.x && other.y == b.y) || MarkWirePath(circuit, other, b, visited)) {
      // Set while the recursion returns from success, so wires tried in dead ends stay unmarked.
      wire->selection |= kPathMark;
      return true;
    }
  }
  return false;
}

}  // namespace

void UnmarkDigitalPath(Circuit& circuit) {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    item->selection = static_cast<uint8_t>(item->selection & ~kPathMark);
  }
}

void MarkDigitalPath(Circuit& circuit, const DigitalPathBuild& build, const DigitalPath& path) {
  const DigitalEngine* engine = build.Engine();
  if (engine == nullptr) return;
  // A device number of 0 ends the path before its size does.
  for (size_t i = 0; i < path.size() && path[i] != 0; ++i) {
    SchematicItem* item = build.ItemOfDevice(path[i]);
    if (item != nullptr) item->selection |= kPathMark;
    if (i + 1 >= path.size() || path[i + 1] == 0) break;
    const SchematicItem* next = build.ItemOfDevice(path[i + 1]);
    const int outputs = engine->tables.OutputCount(path[i]);
    for (int o = 1; o <= outputs; ++o) {
      const int32_t node = engine->tables.OutputNode(path[i], o);
      const std::optional<GridPoint> from = PinPositionOfNode(item, node);
      const std::optional<GridPoint> to = PinPositionOfNode(next, node);
      if (!from || !to) continue;
      // Each search starts afresh, since wires entered for another output may be needed again.
      std::set<const SchematicItem*> visited;
      MarkWirePath(circuit, *from, *to, visited);
    }
  }
}
