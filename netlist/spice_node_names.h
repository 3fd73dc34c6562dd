// The node names of a text circuit: every name an element line or a node statement gives is
// resolved to one entry of the build's node-name table, created when first seen.
#pragma once

#include <cstdint>
#include <string>

// Resolves `name` in `scope` to its node index (out), creating the entry when needed; `net` is
// the net number to give a new entry (-1: the next free one) and `noGlobal` keeps a name from
// being taken as a global node. 0, kErrorOutOfMemory or an error code after a reported
// bracket error.
int ParseSpiceNodeName(const std::string& name, int32_t& index, int scope, int net, bool noGlobal);
