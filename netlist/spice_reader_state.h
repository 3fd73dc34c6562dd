// What one read of SPICE text works in: the open line sources, the tokens of the statement being
// read and what the element lines leave for the end of the read. The netlist build owns
// one (NetlistBuildState::reader), so two builds never share a read.
#pragma once

#include "core/token_array.h"
#include "netlist/spice_line_source.h"

struct SpiceReaderState {
  LineSourceStack lines;
  // The tokens of the statement being read: the reader fills them before each statement, and
  // every element-line and dot-command handler reads them by index.
  CTokenArray StatementTokens;
  bool ModelBoundPartsPending = false;  // a transistor part waits for its model statement's kind
};
