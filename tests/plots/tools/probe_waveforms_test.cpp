/*
 * Tests how probe clicks become waveform rows with X and Y expressions and a plot group, how text
 * under the caret resolves to a node, and what a macro or device offers to plot. The row tests
 * start from ProbeSettings, a table shared between tests, so each calls ResetProbeMenuDefaults
 * first and makes changes only to a copy of a menu record. InitProbeWaveform makes a waveform from
 * that menu, the test fills in what was clicked, and ProbeWaveformRows turns the list into rows.
 */
#include "plots/tools/probe_waveforms.h"
#include "plots/tools/probe_selection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

ProbeNames NamesOfNodes() {
  ProbeNames names;
  names.nodeName = [](int node, bool digital) {
    static const std::map<int, std::string> kNames = {{1, "IN"}, {2, "OUT"}, {7, "CLK"}};
    const auto at = kNames.find(node);
    // A node missing from the map falls back to its number: 5 becomes "5", or "D5" if digital.
    return at != kNames.end() ? at->second : (digital ? "D" : "") + std::to_string(node);
  };
  names.dcSweepSource = "V1";
  return names;
}

// One click and the row it should give. kind is the index into ProbeSettings (0 plots against T, 1
// against F, 2 against the swept source), and node is -1 when a part or a typed expression is
// meant.
struct ProbeRowCase {
  const char* label;
  int kind;
  int node;
  bool digital;
  const char* part;  // null for a node
  char pins[2];
  const char* given;  // a typed Y expression, or null
  const char* x;
  const char* y;
};

TEST(ProbeWaveformRows, TextsFollowTheMenusChoicesForEachKindOfClick) {
  ResetProbeMenuDefaults();
  const ProbeRowCase cases[] = {
      {"node", 0, 2, false, nullptr, {' ', ' '}, nullptr, "T", "V(OUT)"},
      {"digital node", 0, 7, true, nullptr, {' ', ' '}, nullptr, "T", "D(CLK)"},
      {"unnamed node", 0, 5, false, nullptr, {' ', ' '}, nullptr, "T", "V(5)"},
      {"two-pin part", 0, -1, false, "R1", {' ', ' '}, nullptr, "T", "V(R1)"},
      {"transistor pins", 0, -1, false, "Q1", {'B', 'E'}, nullptr, "T", "VBE(Q1)"},
      {"typed expression", 0, -1, false, "", {' ', ' '}, "V(OUT)-V(IN)", "T", "V(OUT)-V(IN)"},
      {"ac node", 1, 2, false, nullptr, {' ', ' '}, nullptr, "F", "DB(V(OUT))"},
      {"dc node", 2, 2, false, nullptr, {' ', ' '}, nullptr, "V(V1)", "V(OUT)"},
  };
  for (const ProbeRowCase& c : cases) {
    const ProbeMenuRecord& menu = ProbeSettings[static_cast<size_t>(c.kind)];
    ProbeWaveform w = InitProbeWaveform(menu, 0);
    w.node = c.node;
    w.digital = c.digital;
    // Null leaves partName unset, which means a node. The typed-expression case sets it to an
    // empty string instead, and its expression is used as it stands.
    if (c.part != nullptr) w.partName = c.part;
    w.pinLetters[0] = c.pins[0];
    w.pinLetters[1] = c.pins[1];
    if (c.given != nullptr) w.yExpression = c.given;
    const std::vector<WaveformRow> rows = ProbeWaveformRows(c.kind, menu, {w}, NamesOfNodes());
    ASSERT_EQ(rows.size(), 1u) << c.label;
    EXPECT_EQ(rows[0].xExpression, c.x) << c.label;
    EXPECT_EQ(rows[0].yExpression, c.y) << c.label;
    EXPECT_EQ(rows[0].plotGroup, '1') << c.label;
  }
}

TEST(ProbeWaveformRows, AGroupSharesItsFirstWaveformsXAndSeparatingPutsDigitalApart) {
  ResetProbeMenuDefaults();
  ProbeMenuRecord menu = ProbeSettings[0];
  ProbeWaveform first = InitProbeWaveform(menu, 0);
  first.node = 1;
  // Only the first waveform gets its own X. second is in the same default group and takes V(IN)
  // from it, while digital, moved to group 3, gets T.
  first.xExpression = "V(IN)";
  ProbeWaveform second = InitProbeWaveform(menu, 1);
  second.node = 2;
  ProbeWaveform digital = InitProbeWaveform(menu, 2);
  digital.node = 7;
  digital.digital = true;
  digital.plotGroup = 3;
  std::vector<WaveformRow> rows = ProbeWaveformRows(0, menu, {first, second, digital}, NamesOfNodes());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].xExpression, "V(IN)");
  EXPECT_EQ(rows[2].xExpression, "T");
  EXPECT_EQ(rows[2].plotGroup, '3');
  // Distinct default styles, linear axes by the menu's scales.
  EXPECT_NE(rows[0].style.lineColor, rows[1].style.lineColor);
  EXPECT_NE(rows[0].options & kWaveformLinearY, 0);

  menu.separateAnalogDigital = 1;
  rows = ProbeWaveformRows(0, menu, {first, second, digital}, NamesOfNodes());
  // Separating overrides the waveforms' own groups: the analog pair moves from 1 to 2 and the
  // digital one from 3 to 1.
  EXPECT_EQ(rows[0].plotGroup, '2');
  EXPECT_EQ(rows[1].plotGroup, '2');
  EXPECT_EQ(rows[2].plotGroup, '1');

  // A hidden waveform keeps its row and group (the plot view hides its graph), so graph i stays
  // the graph of waveform i.
  second.hidden = true;
  // Uses the shared record, not menu, because menu still has separation switched on and would give
  // group '2'.
  rows = ProbeWaveformRows(0, ProbeSettings[0], {first, second}, NamesOfNodes());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].plotGroup, '1');
}

TEST(ProbeWaveformRows, NewWaveformsTakeTheMenusGroupAndVariables) {
  ResetProbeMenuDefaults();
  ProbeMenuRecord menu = ProbeSettings[1];
  menu.graphGroup = 4;
  const ProbeWaveform w = InitProbeWaveform(menu, 3);
  EXPECT_EQ(w.plotGroup, 4);
  EXPECT_EQ(w.yVariable, 16030);
  EXPECT_EQ(w.yFunction, 16036);
  EXPECT_EQ(w.xVariable, 16045);
  EXPECT_FALSE(w.partName.has_value());
  EXPECT_EQ(w.style.reserved, 0);
}

TEST(ProbeWords, TheWordUnderTheCaretAndTheNodeItNames) {
  const struct {
    const char* line;
    int column;
    const char* word;
  } cases[] = {
      {"RC VCC COLL 4.7K", 8, "COLL"},  {"RC VCC COLL 4.7K", 7, "COLL"}, {"RC VCC COLL 4.7K", 10, "COLL"},
      {"RC VCC COLL 4.7K", 11, ""},     {"RC VCC COLL 4.7K", 0, "RC"},   {".PRINT TRAN V(COLL)", 15, "COLL"},
      {".PRINT TRAN V(COLL)", 13, ""},  {"X1 A_1 B$2 SUB", 4, "A_1"},    {"", 0, ""},
      {"R1 A B 1K", 40, ""},            {"R1 A B 1K", -1, ""},
  };
  // A column on any character of a word gives the whole word: COLL covers 7 to 10, and 11 is the
  // blank after it. An underscore belongs to the word, a parenthesis does not, and a column before
  // or past the line gives an empty string.
  for (const auto& c : cases) EXPECT_EQ(ProbeWordAt(c.line, c.column), c.word) << c.line << " @" << c.column;

  const std::map<std::string, int, std::less<>> nodes = {{"COLL", 3}, {"BASE", 2}, {"0", 0}};
  EXPECT_EQ(ProbeNodeOfWord(nodes, "COLL"), 3);
  EXPECT_EQ(ProbeNodeOfWord(nodes, "coll"), 3);
  // Node 0 is a real answer, so "not found" has to be -1 and callers must not test for zero.
  EXPECT_EQ(ProbeNodeOfWord(nodes, "0"), 0);
  EXPECT_EQ(ProbeNodeOfWord(nodes, "RC"), -1);
  EXPECT_EQ(ProbeNodeOfWord(nodes, ""), -1);
}

// A click on a line of a subcircuit definition probes nothing: its words name the definition's
// own nodes and parts, not the circuit's.
TEST(ProbeText, LinesOfASubcircuitDefinitionAreNotOutsideIt) {
  const std::string text =
      "* title\r\n"                   // 0
      "V1 IN 0 1\r\n"                  // 1
      "  .subckt AMP IN OUT\r\n"        // 2 (leading blanks, lower case)
      "R1 IN OUT 1K\r\n"                // 3
      "+ TC=0\r\n"                      // 4 continues line 3
      ".SUBCKT INNER A\r\n"             // 5 nested
      "R2 A 0 1K\r\n"                   // 6
      ".ENDS INNER\r\n"                 // 7
      "R3 IN OUT 2K\r\n"                // 8 still inside AMP
      ".ENDS\r\n"                       // 9
      "X1 IN OUT AMP\r\n"               // 10
      ".SUBCKTX B\r\n"                  // 11 not a definition
      "R4 OUT 0\r\n"                    // 12
      "+ 1K\r\n";                       // 13
  const struct {
    int line;
    bool outside;
  } cases[] = {{0, true},  {1, true},   {2, false}, {3, false}, {4, false},  {5, false}, {6, false}, {7, false},
               {8, false}, {9, false},  {10, true}, {11, true}, {12, true}, {13, true},  {14, true},  {15, false}};
  for (const auto& c : cases) EXPECT_EQ(IsOutsideSubcircuit(text, c.line), c.outside) << "line " << c.line;
  // A definition that never ends keeps the rest inside.
  EXPECT_FALSE(IsOutsideSubcircuit("R1 1 0 1\n.SUBCKT S A\nR2 A 0 1\n", 2));
  EXPECT_TRUE(IsOutsideSubcircuit("R1 1 0 1\n.SUBCKT S A\nR2 A 0 1\n", 0));
}

}  // namespace

namespace {

TEST(ProbeSelection, AMacrosPinsInnerNodesAndDevicesAndATransistorsFunctions) {
  const std::vector<ProbeSelectionNode> pins = {{"IN", 3, false}, {"OUT", 5, false}, {"NC", -1, false}};
  const std::vector<ProbeSelectionNode> nodes = {
      {"IN", 3, false}, {"X1.MID", 7, false}, {"X1.OUT", 5, false}, {"X2.MID", 9, false}, {"X1.Q", 2, true}};
  const std::vector<DeviceVariablePart> devices = {
      {"X1.R1", 0x8001}, {"X1.Q1", 0x10}, {"X2.R1", 0x8001}, {"R9", 0x8001}};
  const auto name = [](int node, bool digital) { return (digital ? "D" : "N") + std::to_string(node); };
  // Pins come first as name, tab, node name, and the NC pin with node -1 is dropped. Inner nodes
  // and then devices follow, each with a leading tab and chosen by the "X1." prefix, so X2.MID and
  // R9 stay out.
  const std::vector<ProbeSelectionEntry> voltages = ProbeSelectionEntries('V', "X1", pins, nodes, devices, name);
  std::vector<std::string> texts;
  for (const ProbeSelectionEntry& e : voltages) texts.push_back(e.text);
  // The output pin's node is listed once; the transistor has no V(...) of its own.
  EXPECT_EQ(texts, (std::vector<std::string>{"IN\tN3", "OUT\tN5", "\tX1.MID", "\tX1.Q", "\tX1.R1"}));
  EXPECT_EQ(voltages[3].node, 2);
  EXPECT_TRUE(voltages[3].digital);
  EXPECT_EQ(voltages[4].yExpression, "V(X1.R1)");
  const std::vector<ProbeSelectionEntry> currents = ProbeSelectionEntries('I', "X1", pins, nodes, devices, name);
  // Pins and nodes give no current entries, so only devices are left, and X1.Q1 is skipped: a
  // transistor's currents are per terminal, as the IB to IS entries below show.
  ASSERT_EQ(currents.size(), 1u);
  EXPECT_EQ(currents[0].yExpression, "I(X1.R1)");

  std::vector<std::string> functions;
  for (const ProbeSelectionEntry& e : ProbeDeviceSelectionEntries('I', "Q1", 0x10)) functions.push_back(e.yExpression);
  EXPECT_EQ(functions, (std::vector<std::string>{"IB(Q1)", "IC(Q1)", "IE(Q1)", "IS(Q1)"}));
  ASSERT_EQ(ProbeDeviceSelectionEntries('I', "R1", 0x8001).size(), 1u);
  EXPECT_EQ(ProbeDeviceSelectionEntries('I', "R1", 0x8001)[0].yExpression, "I(R1)");
}

}  // namespace
