// Wires of a schematic: the grid points where items connect, the snapping of points and items
// onto them, the making of wires, and the rewiring pass that keeps the wire list canonical.
//
// Canonical form: every orthogonal wire runs from its lower to its higher end; a wire is split
// wherever another wire's end, a component pin or a node-name grid text touches its middle; and
// collinear wires on one page that overlap, or meet end to end where nothing else connects, are
// one wire. Node numbering relies on that form: it joins items only at wire ends.
#pragma once

#include <vector>

#include "circuit/grid_text.h"
#include "circuit/schematic_item.h"

class Circuit;

// Wires were added, moved or removed: the next node numbering rewires the circuit first (a
// pending pass that also splits along whole wires stays).
void MarkWiresChanged(Circuit& circuit);

// The grid points where an item connects: every grid point of an orthogonal wire from its first
// end to its second, the two ends of a diagonal wire, the pins of a component; none for a graphic
// object.
std::vector<GridPoint> GetConnectionPoints(const SchematicItem& item);

// Moves a point onto the nearest connection point (within one grid unit in x and in y) of a
// component or wire on the page; the first of equally near points wins. Whether it moved.
bool SnapToNearestConnection(const Circuit& circuit, int page, GridPoint& point);

// Moves an item (all its points) so that its connection point nearest to a connection point of
// another component or wire of its page lands on it; nothing when none lies within one grid unit.
// Whether it moved.
bool SnapItemToConnection(Circuit& circuit, SchematicItem& item);
// Moves a grid text's position onto the nearest connection point of its page (as
// SnapToNearestConnection). Whether it moved.
bool SnapGridTextToConnection(const Circuit& circuit, GridTextItem& text);

// A new wire on the circuit's current page from (x1, y1) to (x2, y2), not selected; null when
// memory runs out (reported).
SchematicItem* AddWire(Circuit& circuit, int x1, int y1, int x2, int y2);
// As AddWire, but nothing for two equal points; the wire is selected and new, and the circuit's
// wires wait for rewiring.
SchematicItem* AddWireChecked(Circuit& circuit, int x1, int y1, int x2, int y2);

// The rewiring pass: wires normalised, wires of no length deleted, wires split at the split points
// of `item` (null: of every item and node-name text) and, unless the item is a component, merged.
// With `whole_wires` an orthogonal wire splits others at every grid point it covers (circuits of
// version 4.0). Whether anything was split, merged or deleted.
bool Rewire(Circuit& circuit, SchematicItem* item, bool whole_wires);

// Installs Rewire as the rewiring node numbering runs when wires wait for it.
void InstallSchematicRewiring();
