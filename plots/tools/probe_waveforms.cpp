/*
 * Turns the clicks of probe mode into plottable rows and finds what a click on circuit text refers
 * to. A new waveform copies the menu's choices; later each waveform's variable, function, part or
 * node is resolved into X and Y texts, unless a typed expression replaces them. Row building walks
 * the list in order, because the first waveform of a plot group decides the X axis of the whole
 * group. The text helpers work on plain strings and keep no state between calls.
 */
#include "plots/tools/probe_waveforms.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/analysis_limits.h"
#include "plots/tools/probe_expressions.h"

// The node stays -1 and the part name unset, so the caller fills in what was clicked. A graph
// group outside 1 to 9 becomes 1.
ProbeWaveform InitProbeWaveform(const ProbeMenuRecord& menu, int index) {
  ProbeWaveform w;
  w.xVariable = menu.x.variable;
  w.xFunction = menu.x.function;
  w.yVariable = menu.y.variable;
  w.yFunction = menu.y.function;
  w.plotGroup = menu.graphGroup >= 1 && menu.graphGroup <= 9 ? menu.graphGroup : 1;
  // The default style is defined for waveform rows, so a temporary row receives it and only its
  // style is kept.
  WaveformRow row;
  ApplyDefaultWaveformStyle(row, index);
  w.style = row.style;
  w.style.reserved = 0;
  return w;
}

namespace {

// The AC function name of a function command, by its place in the function group.
const char* ProbeFunctionName(const ProbeAxisMenu& axis, int function) {
  // The command ids of a function group are consecutive, so the distance from the first is the
  // table index: with a first id of 100, 102 gives index 2. Zero means no function, and the limit
  // of 6 must stay within the name table.
  const int position = function - axis.firstFunction;
  if (function == 0 || position < 0 || position >= 6) return nullptr;
  return kProbeAcFunctions[position];
}

}  // namespace

std::string ProbeAxisExpression(int analysis_kind, const ProbeMenuRecord& menu, const ProbeWaveform& w, int axis,
                                const ProbeNames& names) {
  const std::string& given = axis == 0 ? w.xExpression : w.yExpression;
  if (!given.empty()) return given;
  const ProbeAxisMenu& axis_menu = axis == 0 ? menu.x : menu.y;
  const int variable = axis == 0 ? w.xVariable : w.yVariable;
  ProbeAxisText text;
  text.letter = ProbeVariableLetter(analysis_kind, variable, axis_menu.firstVariable);
  // A variable without a letter falls back to the axis default: F for the X axis of AC, T for any
  // other X axis, V for Y.
  if (text.letter == '\0') text.letter = axis == 0 ? (analysis_kind == kKindAc ? 'F' : 'T') : 'V';
  if (axis == 1 && w.digital) text.letter = 'D';
  if (analysis_kind == kKindAc) text.acFunction = ProbeFunctionName(axis_menu, axis == 0 ? w.xFunction : w.yFunction);
  text.dcSweepAxis = analysis_kind == kKindDc && axis == 0;
  // The X axis of a DC analysis names the swept source, even when the waveform belongs to a
  // clicked part.
  if (text.dcSweepAxis) {
    text.partName = names.dcSweepSource;
  } else if (w.partName.has_value()) {
    text.partName = *w.partName;
    text.pinLetters[0] = w.pinLetters[0];
    text.pinLetters[1] = w.pinLetters[1];
  }
  // An empty part name also leads here, not only an unset one. The callback is tested first
  // because calling an empty std::function throws.
  if (text.partName.empty() && names.nodeName) text.nodeName = names.nodeName(w.node, w.digital);
  return BuildProbeExpression(text);
}

std::vector<WaveformRow> ProbeWaveformRows(int analysis_kind, const ProbeMenuRecord& menu,
                                           const std::vector<ProbeWaveform>& waveforms, const ProbeNames& names) {
  bool any_digital = false;
  bool any_analog = false;
  for (const ProbeWaveform& w : waveforms) (w.digital ? any_digital : any_analog) = true;
  // Separation needs both kinds in the list; with one kind alone the waveforms keep their own
  // groups.
  const bool separate = menu.separateAnalogDigital != 0 && any_digital && any_analog;
  std::vector<WaveformRow> rows;
  rows.reserve(waveforms.size());
  for (size_t i = 0; i < waveforms.size(); ++i) {
    const ProbeWaveform& w = waveforms[i];
    WaveformRow row;
    row.style = w.style;
    // The group must stay a single digit, since the row stores it as one character.
    int group = w.plotGroup >= 1 && w.plotGroup <= 9 ? w.plotGroup : 1;
    if (separate) group = w.digital ? 1 : 2;
    // A plot group shares one X axis: that of its first waveform.
    size_t x_source = i;
    // The search stops at the earliest match: with groups 1, 2, 1 the third waveform takes its X
    // text and X range from the first, while its Y text and range stay its own.
    for (size_t j = 0; j < i; ++j) {
      const int other = separate ? (waveforms[j].digital ? 1 : 2) : waveforms[j].plotGroup;
      if (other == group) {
        x_source = j;
        break;
      }
    }
    row.xExpression = ProbeAxisExpression(analysis_kind, menu, waveforms[x_source], 0, names);
    row.yExpression = ProbeAxisExpression(analysis_kind, menu, w, 1, names);
    row.xRange = waveforms[x_source].xRange.empty() ? "Auto" : waveforms[x_source].xRange;
    row.yRange = w.yRange.empty() ? "Auto" : w.yRange;
    // A hidden waveform keeps its graph (so the Properties sheet can show it again); the plot
    // view does not draw it.
    row.plotGroup = static_cast<char>('0' + group);
    if (menu.x.scale == 2) row.options |= kWaveformLinearX;
    if (menu.y.scale == 2) row.options |= kWaveformLinearY;
    DefaultWaveformFormats(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

bool ProbeWordsEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: toupper is undefined for negative values, which a plain char above 127 can
    // have.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsProbeWordCharacter(char c) {
  // strchr also matches the terminating zero of its string, so a zero character is ruled out
  // first.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || (c != '\0' && std::strchr("_$.#+-[]:/", c) != nullptr);
}

}  // namespace

int ProbeNodeOfWord(const std::map<std::string, int, std::less<>>& node_names, const std::string& word) {
  if (word.empty()) return -1;
  // An exact match wins over one that differs in case: with "OUT" and "Out" both present, "Out"
  // finds its own node, while "out" takes "OUT", the first in map order.
  if (const auto at = node_names.find(word); at != node_names.end()) return at->second;
  for (const auto& [name, node] : node_names) {
    if (ProbeWordsEqual(name, word)) return node;
  }
  return -1;
}

std::string ProbeWordAt(const std::string& line, int column) {
  if (column < 0 || column >= static_cast<int>(line.size()) || !IsProbeWordCharacter(line[static_cast<size_t>(column)])) {
    return {};
  }
  // Both ends grow from the clicked column while the neighbours are word characters. In "R1
  // (in_2,0)" column 5 grows to columns 4 through 7 and gives "in_2".
  size_t first = static_cast<size_t>(column);
  size_t last = first;
  while (first > 0 && IsProbeWordCharacter(line[first - 1])) --first;
  while (last + 1 < line.size() && IsProbeWordCharacter(line[last + 1])) ++last;
  return line.substr(first, last - first + 1);
}

bool IsOutsideSubcircuit(const std::string& text, int line) {
  if (line < 0) return false;  // no line of the text
  // The keyword, then a blank or the end.
  const auto is_keyword = [](std::string_view statement, std::string_view keyword) {
    if (statement.size() < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(statement[i])) != keyword[i]) return false;
    }
    return statement.size() == keyword.size() || statement[keyword.size()] == ' ' || statement[keyword.size()] == '\t';
  };
  // The physical lines, without their line ends and leading blanks.
  std::vector<std::string_view> lines;
  // The bound includes the text's size, so an empty text has one empty line and a final line end
  // is followed by one more.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view row(text.data() + start, end - start);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    while (!row.empty() && (row.front() == ' ' || row.front() == '\t')) row.remove_prefix(1);
    lines.push_back(row);
    start = end + 1;
  }
  int depth = 0;
  for (size_t first = 0; first < lines.size();) {
    // A statement with its continuation lines.
    size_t last = first;
    while (last + 1 < lines.size() && lines[last + 1].starts_with('+')) ++last;
    const std::string_view statement = lines[first];
    if (is_keyword(statement, ".SUBCKT")) ++depth;
    if (static_cast<int>(last) >= line) return depth == 0;
    // An .ENDS without an open definition leaves the depth at 0, so it can't cancel a later
    // .SUBCKT.
    if (is_keyword(statement, ".ENDS")) depth = std::max(0, depth - 1);
    first = last + 1;
  }
  return false;
}
