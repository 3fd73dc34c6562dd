#include "circuit/node_numbering_labels.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/node_numbering.h"
#include "circuit/node_numbering_grid.h"
#include "circuit/node_numbering_parts.h"
#include "expr/digital_expr_levels.h"
#include "core/error_codes.h"
#include "core/format_code.h"
#include "core/number_format.h"
#include "circuit/component_definition.h"

namespace {

// Labels are made in room for every node and ten more, grown by ten at a time for the interface
// labels.
constexpr int kLabelTableSlack = 10;

void PlaceLabel(NodeLabel& label, int& count, int32_t node, uint8_t domain, const SchematicItem& item, int pin) {
  const GridPoint p = PinPosition(&item, pin);
  label.index = ++count;
  label.node = node;
  label.domain = domain;
  label.page = item.page;
  label.x = p.x;
  label.y = p.y;
}

// A pin that carries no label of its own: a hidden pin on a node a visible pin has, or ground.
bool SkipsLabel(const SchematicItem& item, int pin, int highest_visible) {
  const int32_t node = item.pinNodes[pin];
  if (node == 0) return true;
  return item.component->IsHiddenPin(pin) && node <= highest_visible;
}

// Calls `visit(item, pin, node)` for every pin of the domain (by IsDigitalPin) that may carry a
// label, part by part in list order; stops at the first non-zero result and returns it.
template <class Visit>
int ForEachLabelPin(const Circuit& circuit, int domain, int highest, int highest_visible, Visit visit) {
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!CarriesPinNodes(*item)) continue;
    for (int i = 0; i < static_cast<int>(item->pinNodes.size()); ++i) {
      if (SkipsLabel(*item, i, highest_visible) || IsDigitalPin(item, i) != domain) continue;
      const int32_t node = item->pinNodes[i];
      if (node < 0 || node > highest) continue;
      if (const int result = visit(*item, i, node); result != kOk) return result;
    }
  }
  return kOk;
}

bool IsCall(const SchematicItem& item) {
  const int definition = item.Definition();
  return definition == kDefinitionMacro || definition == kDefinitionSubcircuit;
}

}  // namespace

int BuildNodeLabelTable(Circuit& circuit) {
  NodeNumberingState& nodes = circuit.nodes;
  const int highest = HighestNode;
  const int highest_visible = nodes.highestVisibleNode;
  std::vector<NodeLabel> table;
  try {
    table.resize(static_cast<size_t>(highest + kLabelTableSlack));
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  int count = 0;

  // Each analog node is labelled at its first analog pin in list order.
  ForEachLabelPin(circuit, kLabelAnalog, highest, highest_visible, [&](const SchematicItem& item, int pin, int32_t node) {
    if (table[node].index == 0) PlaceLabel(table[node], count, node, kLabelAnalog, item, pin);
    return kOk;
  });

  // Digital pins label their node when no analog pin did; on an analog node they need an
  // interface, one per node, which is "$DTOA" as soon as one of its pins is an output.
  size_t next_interface = static_cast<size_t>(highest) + 1;
  const int result = ForEachLabelPin(circuit, kLabelDigital, highest, highest_visible,
                                     [&](const SchematicItem& item, int pin, int32_t node) {
    NodeLabel& entry = table[node];
    if (entry.domain != kLabelAnalog || IsCall(item)) {
      if (entry.node == 0) PlaceLabel(entry, count, node, kLabelDigital, item, pin);
      return kOk;
    }
    const bool output = pin >= item.component->DigitalInputCount();
    for (size_t k = static_cast<size_t>(highest) + 1; k < next_interface; ++k) {
      if (table[k].node != node) continue;
      if (output) table[k].interface = kInterfaceDtoA;
      return kOk;
    }
    try {
      if (next_interface >= table.size()) table.resize(table.size() + kLabelTableSlack);
    } catch (const std::bad_alloc&) {
      return kErrorOutOfMemory;
    }
    NodeLabel& added = table[next_interface++];
    added.interface = output ? kInterfaceDtoA : kInterfaceAtoD;
    PlaceLabel(added, count, node, kLabelDigital, item, pin);
    return kOk;
  });
  if (result != kOk) return result;
  table.resize(next_interface);

  // A label the user moved keeps its displacement while its pin, page and node stay (any node
  // for records read from a file, which carry none).
  for (int j = 1; j <= nodes.labelCount && j < static_cast<int>(nodes.labels.size()); ++j) {
    const NodeLabel& old = nodes.labels[j];
    if (old.dx == 0 && old.dy == 0) continue;
    for (NodeLabel& label : table) {
      if (label.index == 0 || label.x != old.x || label.y != old.y || label.page != old.page) continue;
      if (old.node != 0 && label.node != old.node) continue;
      label.dx = old.dx;
      label.dy = old.dy;
    }
  }

  nodes.newLabelCount = count;
  nodes.labelCount = 0;
  for (int k = static_cast<int>(table.size()) - 1; k > 0; --k) {
    if (table[k].index != 0) {
      nodes.labelCount = k;
      break;
    }
  }
  nodes.labels = std::move(table);
  return kOk;
}

int BuildConnectionMarks(Circuit& circuit, const GridPointTable& grid) {
  std::vector<ConnectionMark> marks;
  try {
    marks.reserve(static_cast<size_t>(grid.PointCount() + circuit.gridTexts.count));
    for (int i = 1; i <= grid.PointCount(); ++i) {
      const PagePoint& p = grid.PointAt(i);
      marks.push_back({p.x, p.y, grid.ContactsAt(i) >= 3 ? kMarkJunction : kMarkPoint, static_cast<int16_t>(p.page)});
    }
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      text->node = -1;
      const PagePoint p{text->page, text->x, text->y};
      if (!text->IsNodeName() || !grid.IsPoint(p)) continue;
      // A point of a net without any pin carries only a temporary label, which is no node.
      const int32_t label = grid.PointNodeChecked(p);
      text->node = label >= 0 ? label : -1;
      marks.push_back({text->x, text->y, kMarkNodeName, text->page});
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  circuit.nodes.marks = std::move(marks);
  return kOk;
}

std::string AppendInterfaceSuffix(std::string text, int interface) {
  text += interface == kInterfaceDtoA ? "$DTOA" : "$ATOD";
  return text;
}

std::string FormatNodeLabel(const NodeLabel& label, int what, const FormatCode& format,
                            const double* running_solution) {
  std::string text;
  if (what & 1) {
    text = std::to_string(label.node);
    if (label.interface != kInterfaceNone) text = AppendInterfaceSuffix(text, label.interface);
  }
  if ((what & 2) && label.index >= 0) {
    if (what & 1) text += ':';
    if (label.domain == kLabelDigital) {
      // Live digital states come with the digital engine; until then the kept state shows.
      text += DigitalStateChar(static_cast<uint16_t>(std::lround(label.value)));
    } else {
      const double value = running_solution != nullptr ? running_solution[label.index] : label.value;
      std::string number = FormatNumber(value, format.digits, format.letter, 0);
      while (!number.empty() && number.back() == ' ') number.pop_back();
      while (!number.empty() && number.front() == ' ') number.erase(number.begin());
      text += number;
    }
  }
  return text;
}
