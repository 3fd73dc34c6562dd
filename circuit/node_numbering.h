// Node numbering of a schematic: component pins, wires, ties and node-name grid texts are
// joined into nodes numbered 0 (ground), 1, 2, ... in item-list order; every pin gets its node,
// the schematic gets its node labels and connection marks, and wires get the node they touch.
#pragma once

#include <cstdint>
#include <string>

class Circuit;
struct FormatCode;
struct NodeLabel;
class RunStatus;

// The highest node number the current numbering of this thread has given.
extern thread_local int32_t HighestNode;

// The "NodeRecalc" preference: circuits with at least this many items are not renumbered after
// each edit unless node numbers or voltages are shown.
extern int NodeRecalcThreshold;
constexpr int kDefaultNodeRecalcThreshold = 1000000;

// Renumbers when it is needed: when forced, or with no analysis set up (`analysis_open` says
// whether the program has one open) while node values are shown or the circuit is below the
// NodeRecalc threshold, and only when the connectivity has changed since the last numbering.
// Otherwise a stale label table is dropped. 0 or the error of the numbering (the connectivity
// then stays marked as changed). A numbering shows its prompt on `status`.
int UpdateNodeNumbers(Circuit& circuit, bool force, bool analysis_open, RunStatus& status);

// The full numbering, with its prompt on `status`; reports "Insufficient memory." itself. 0 or
// 15002.
int NodeNumbering(Circuit& circuit, RunStatus& status);

// Gives every live wire on pages 0 and up the node of a pin or wire its ends touch (and through
// ties of one name), with the digital flag of what gave it.
void PropagateWireNodes(Circuit& circuit);

// The text of a node label: with bit 0 of `what` the node number (with "$ATOD" or "$DTOA" for
// an interface label), with bit 1 a colon and its value: the node voltage in the solution of the
// analysis open (`running_solution`, indexed by the label's index; null when none is open or it
// has none yet), else the value kept from the last run, in the format; a digital label shows its
// state letter.
std::string FormatNodeLabel(const NodeLabel& label, int what, const FormatCode& format,
                            const double* running_solution);

// The text followed by "$DTOA" for interface 2, else "$ATOD".
std::string AppendInterfaceSuffix(std::string text, int interface);
