// Default plot expressions: before a run, every plotted or printed waveform row that has no Y
// expression gets one for the next node of the circuit (named nodes first, then numbered ones,
// then digital nodes), an empty X expression becomes the kind's independent variable, empty
// formats and ranges get their defaults, and empty limits fields their default texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plots/waveform_rows.h"

// Node kinds of the node-name table.
constexpr int kPlotNodeAnalog = 0;
constexpr int kPlotNodeDigital = 1;

// One entry of the circuit's node-name table, as the default expressions read it. Only entries
// of the top level (scope 1) with a flag word of 0 name a node here.
struct PlotNodeEntry {
  std::string name;
  int32_t node = 0;
  int16_t kind = kPlotNodeAnalog;
  int16_t scope = 1;
  int16_t flags = 0;
};

// The circuit's node names and its node count (the highest node number).
struct PlotNodeNames {
  std::span<const PlotNodeEntry> entries;
  int nodeCount = 0;
};

// The name of node `node` of the kind, searching the table from its end: with `named` the
// first name that does not begin with a digit; without it a name that begins with a digit, but
// only when the node has no such user name. Empty otherwise.
std::string DefaultPlotNodeName(const PlotNodeNames& names, int node, int kind, bool named);

// One node search: named nodes first, then for good the numbered nodes that have no user name.
// The node of a counter is counter / divisor + 1, so with divisor 2 each node serves two rows.
struct DefaultNodeSearch {
  bool numbered = false;
  int counter = 0;
};

// Moves the counter to the next node that has a name in the search's mode and returns that
// name (empty when no node is left). The caller raises the counter after using a name.
std::string NextDefaultPlotNode(DefaultNodeSearch& search, int divisor, int kind, const PlotNodeNames& names);

// The independent variable of a kind: "T", "F" or "DCINPUT1".
std::string_view DefaultXExpression(int kind);

// Fills the defaults of the kind's active rows (and, unless `ranges_only`, its empty limits
// fields and Y expressions, X expressions and formats). With `force_auto` every range of an
// active row becomes "Auto". True when anything changed; the caller then marks the circuit
// changed and refreshes an open Analysis Limits dialog.
bool SetDefaultPlotExpressions(AnalysisKindSetup& setup, int kind, const PlotNodeNames& names, bool ranges_only,
                               bool force_auto);
