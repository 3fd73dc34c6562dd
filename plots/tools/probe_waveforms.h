// The probe waveforms of a plot view in probe mode: what each click added (a node, a part's
// quantity, or a typed expression), kept as a list, and the waveform rows a replot from the
// stored run draws them with. Headless, so that the texts a click plots and the rows they make
// are tested without windows.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plots/probe_menu_defaults.h"
#include "plots/waveform_rows.h"

// One probe plot.
struct ProbeWaveform {
  WaveformStyle style;
  bool digital = false;          // plot D(...) in place of V(...)
  int node = -1;                 // the node plotted; -1 when not a node
  char pinLetters[2] = {' ', ' '};  // the two pins of a two-pin quantity (VBE), blanks when none
  int yVariable = 0;
  int xVariable = 0;
  int xFunction = 0;
  int yFunction = 0;
  // The clicked part's name; none for a node; empty for an expression-only or noise waveform.
  std::optional<std::string> partName;
  int plotGroup = 1;             // 1 to 9
  bool hidden = false;
  // Given expressions, plotted in place of the built texts when not empty.
  std::string xExpression;
  std::string yExpression;
  // Fixed axis ranges as a waveform row writes them ("high,low"); empty: found automatically.
  std::string xRange;
  std::string yRange;
};

// A new waveform with the menu's present choices: variables, functions and graph group, both
// axes automatic, the default style of its place in the list.
ProbeWaveform InitProbeWaveform(const ProbeMenuRecord& menu, int index);

// The probe state of a plot view.
constexpr int kProbeStateNone = 0;
constexpr int kProbeStateFirstRun = 1;
constexpr int kProbeStateReplot = 3;
constexpr int kProbeStateNewRun = 4;
constexpr int kProbeStateIdle = 5;

// What the texts of a waveform need of the circuit: a node's name by its number (and digital
// flag), and the first swept source of a DC analysis.
struct ProbeNames {
  std::function<std::string(int node, bool digital)> nodeName;
  std::string dcSweepSource;
};

// The X or Y text of waveform `w` (axis 0 X, 1 Y) from the menu choices it was made with:
// its given expression when it has one, else the built text.
std::string ProbeAxisExpression(int analysis_kind, const ProbeMenuRecord& menu, const ProbeWaveform& w, int axis,
                                const ProbeNames& names);

// The waveform rows that plot the probe list: one plotted row per waveform, X and Y texts as
// above (a plot group shares the X text of its first waveform), its plot group (digital and
// analog apart in groups 1 and 2 when the menu separates them), its style, and the menu's axis
// scales.
std::vector<WaveformRow> ProbeWaveformRows(int analysis_kind, const ProbeMenuRecord& menu,
                                           const std::vector<ProbeWaveform>& waveforms, const ProbeNames& names);

// The node a word of circuit text names, compared without case; -1 when none.
int ProbeNodeOfWord(const std::map<std::string, int, std::less<>>& node_names, const std::string& word);

// The word at a column of a line of circuit text: letters, digits and the characters node and
// part names may hold ("_", "$", ".", "#", "+", "-", "[", "]", ":", "/"); empty when the column is on a
// blank, a "(" or ")" or "," or "=".
std::string ProbeWordAt(const std::string& line, int column);

// Whether a line (counted from 0) of circuit text lies outside every subcircuit definition: the
// text is taken statement by statement ("+" lines joined to the one before), a .SUBCKT
// statement opens a definition and a .ENDS statement closes it (case ignored, leading blanks
// skipped). The .SUBCKT and .ENDS statements themselves
// count as inside; a line before or beyond the text is not outside.
bool IsOutsideSubcircuit(const std::string& text, int line);
