// Wire propagation: after a numbering every wire takes the node of a pin or of another wire at
// one of its ends, pass after pass, and through ties of one name, so that the editors can show
// and the netlist build can read the node of any wire.
#include <unordered_map>
#include <vector>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/node_numbering.h"
#include "circuit/node_numbering_grid.h"
#include "circuit/node_numbering_parts.h"
#include "circuit/component_definition.h"

namespace {

// Something that touches a position: a component pin, or a wire end (pin -1).
struct Contact {
  SchematicItem* item;
  int pin;
};

class WirePropagation {
 public:
  explicit WirePropagation(Circuit& circuit) {
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live != 1 || item->page < 0) continue;
      if (item->kind == kItemWire) {
        const PagePoint first{item->page, item->x1, item->y1};
        const PagePoint second{item->page, item->x2, item->y2};
        contacts_[first].push_back({item, -1});
        if (!(second == first)) contacts_[second].push_back({item, -1});
        wires_.push_back(item);
      } else if (IsLiveComponentOf(*item, kDefinitionTie)) {
        ties_.push_back(item);
      } else if (CarriesPinNodes(*item)) {
        for (int i = 0; i < static_cast<int>(item->pinNodes.size()); ++i) {
          contacts_[PinPoint(*item, i)].push_back({item, i});
        }
      }
    }
  }

  void Run() {
    if (wires_.empty()) return;
    for (int pass = 0;; ++pass) {
      bool changed = false;
      for (SchematicItem* wire : wires_) {
        if (wire->wireNode != -1) continue;
        if (!FindContactNode(*wire, {wire->page, wire->x1, wire->y1}, pass)) {
          FindContactNode(*wire, {wire->page, wire->x2, wire->y2}, pass);
        }
        changed |= wire->wireNode != -1;
      }
      if (changed) continue;
      // Nothing more flows through contacts: wires on a tie take the node at another tie of the
      // same name; any success starts further passes.
      bool tied = false;
      for (SchematicItem* wire : wires_) {
        if (wire->wireNode == -1) tied |= TieWireNode(*wire);
      }
      if (!tied) return;
    }
  }

 private:
  // The first contact at the position that has a node gives it to the wire, with its digital
  // flag: a component pin (in the first pass only) or a wire whose node is known.
  bool FindContactNode(SchematicItem& wire, const PagePoint& p, int pass) {
    const auto found = contacts_.find(p);
    if (found == contacts_.end()) return false;
    for (const Contact& contact : found->second) {
      if (contact.pin >= 0) {
        if (pass != 0) continue;
        wire.wireNode = contact.item->pinNodes[contact.pin];
        wire.digitalWire = IsDigitalPin(contact.item, contact.pin) == 1;
        return true;
      }
      if (contact.item != &wire && contact.item->wireNode != -1) {
        wire.wireNode = contact.item->wireNode;
        wire.digitalWire = contact.item->digitalWire;
        return true;
      }
    }
    return false;
  }

  bool TieWireNode(SchematicItem& wire) {
    for (const SchematicItem* tie : ties_) {
      if (tie->page != wire.page) continue;
      const PagePoint at = PinPoint(*tie, 0);
      if (!(at == PagePoint{wire.page, wire.x1, wire.y1}) && !(at == PagePoint{wire.page, wire.x2, wire.y2})) continue;
      for (const SchematicItem* other : ties_) {
        if (SameTieName(*tie, *other) && FindContactNode(wire, PinPoint(*other, 0), 0)) return true;
      }
    }
    return false;
  }

  std::unordered_map<PagePoint, std::vector<Contact>, PagePointHash> contacts_;
  std::vector<SchematicItem*> wires_;
  std::vector<const SchematicItem*> ties_;
};

}  // namespace

void PropagateWireNodes(Circuit& circuit) { WirePropagation(circuit).Run(); }
