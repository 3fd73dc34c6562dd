// The expansion with the choices the definition code itself needs (netlist/defines.h has the
// plain one).
#pragma once

#include <string>

struct NetlistDefinitions;

struct ExpandOptions {
  // A definition that is not found, by row and index (its own value is being expanded: a
  // self-reference stays); -1 for none.
  int hiddenRow = -1;
  int hiddenIndex = -1;
  // A name in braces that no scope defines is reported when libraries would have to be searched.
  bool reportUnknown = true;
  // Errors are returned without a message.
  bool quiet = false;
};

int ExpandDefinesWith(NetlistDefinitions& defs, int scope, const std::string& text, std::string& out,
                      const ExpandOptions& options);
