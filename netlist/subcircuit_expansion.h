// Expansion of macros and subcircuits into the flat list of parts, with the node numbering after
// expansion and the A/D interfaces. A stage of the netlist build and of flattening.
#pragma once

class Circuit;
struct SchematicItem;

// Expands the circuit (`expand` 1 expands macros; `only_item` limits it to one part) and sets
// its analog and digital node counts; `scan_atod` numbers digital nodes apart. Returns the build
// error flag.
int ExpandSubcircuits(Circuit& circuit, int expand, SchematicItem* only_item, bool scan_atod);
