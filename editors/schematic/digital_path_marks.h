// The highlighting of a digital path on its schematic: the parts of the path and the wires that
// join each part's output to the next part on the current page carry the path mark, which the
// schematic draws in the circuit's digital path colour.
#pragma once

#include "circuit/schematic_item.h"
#include "digital/digital_paths.h"

class Circuit;
class DigitalPathBuild;

// Clears the path mark of every item.
void UnmarkDigitalPath(Circuit& circuit);
// Marks the path's parts and, for each part but the last, the wires of the current page that
// join the pin of each of its output nodes to the next part's pin on that node.
void MarkDigitalPath(Circuit& circuit, const DigitalPathBuild& build, const DigitalPath& path);
// Whether an item carries the path mark.
inline bool OnMarkedPath(const SchematicItem& item) { return (item.selection & kPathMark) != 0; }
