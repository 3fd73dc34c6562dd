// The node names of a text circuit: every name an element line or a node statement gives is
// resolved to one entry of the build's node-name table, created when first seen. Entry 0 is
// always ground ("0"); a name of a subcircuit body is qualified with its scope unless it is
// global ("0", "$D_HI", "$D_LO", "$D_X" and names beginning with "$G_"); every "$D_NC" makes a
// node of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Circuit;

struct NodeNameEntry {
  std::string name;  // qualified with the scope's prefix; a top-level or global name stays plain
  int32_t net = 0;
  int16_t scope = 1;
  int16_t mark = -1;
};

// The table of the build in progress.
std::vector<NodeNameEntry>& NodeNameTable();
// The highest net number given so far.
int32_t HighestNodeNet();

// Raised whenever a node named "0" is parsed (the ground check reads it).
extern bool GroundNodeSeen;

// Empties the table (the start of every build).
void ClearNodeNameTable();

// Resolves `name` in `scope` to its node index (out), creating the entry when needed; `net` is
// the net number to give a new entry (-1: the next free one) and `noGlobal` keeps a name from
// being taken as a global node. 0, kErrorOutOfMemory or an error code after a reported
// bracket error.
int ParseSpiceNodeName(const std::string& name, int32_t& index, int scope, int net, bool noGlobal);

// Whether the text pass left the numbering of a text circuit's nodes to the expansion of its
// subcircuit calls (the calls bind their subcircuits' node names to the callers' nodes first).
bool TextCircuitNodesPending();
void SetTextCircuitNodesPending(bool pending);

// The nodes of a flat text circuit: every part's pins change from node-name entries to their
// net numbers, and the circuit's analog node count and node names are set. 0 or 15055 after
// memory ran out (reported).
int NumberTextCircuitNodes(Circuit& circuit);
