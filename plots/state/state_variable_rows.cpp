/*
 * Presents the state variables of a set-up analysis as numbered rows that can be read, edited,
 * listed and written as .IC statements. The rows hold no values of their own: texts are made from
 * the engine's vectors and the digital node states on each call, and edits go straight back there.
 * StateVariableRowsOf gathers the names inside the driver's context and builds the object, which
 * then refers to the driver's engine and digital run and must not outlive them. Edits and clearing
 * raise the engine's changed flag, through which a later run learns that the values were altered.
 */
#include "plots/state/state_variable_rows.h"

#include <algorithm>
#include <cstdio>

#include "circuit/circuit.h"
#include "engine/device_list_table.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "models/inductor.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_node_names.h"
#include "expr/digital_expr_levels.h"
#include "expr/constant_expression.h"

namespace {

// The sign is written for positive numbers too: 0.0015 becomes "+1.50000e-03".
std::string StateValueText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%+.5e", value);
  return text;
}

// Row numbers start at 1, so entry 0 is refused along with numbers past the end, and both give an
// empty name.
std::string NameAt(const std::vector<std::string>& names, int i) {
  return i >= 1 && static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string();
}

// An index outside the vector is ignored, so the callers need not know whether each time point's
// vector is as long as the solution.
void SetAt(std::vector<double>& vector, int index, double value) {
  if (index >= 0 && static_cast<size_t>(index) < vector.size()) vector[static_cast<size_t>(index)] = value;
}

double ValueAt(const std::vector<double>& vector, int index) {
  return index >= 0 && static_cast<size_t>(index) < vector.size() ? vector[static_cast<size_t>(index)] : 0.0;
}

// Appends the item to the statement, starting a continuation line when the line would pass the
// width.
void AppendIcItem(std::string& statement, int& line_length, const std::string& item, int width) {
  // At width 80, a line of 75 characters and an item of 6 would make 81, so the item moves to a
  // new line. The count then restarts at 2 for the "+ ". An item longer than the width still goes
  // out whole.
  if (line_length + static_cast<int>(item.size()) > width) {
    statement += "\r\n+ ";
    line_length = 2;
  }
  statement += item;
  line_length += static_cast<int>(item.size());
}

}  // namespace

StateVariableRows::StateVariableRows(EngineState& state, DigitalRun* digital, StateVariableNames names, int inductors)
    : state_(state), digital_run_(digital), names_(std::move(names)) {
  // Negative counts become 0, so that the row tests and the offset of the currents stay valid.
  analog_ = std::max(0, state.nodeCount);
  inductors_ = std::max(0, inductors);
  digital_nodes_ = digital != nullptr ? digital->NodeCount() : 0;
  // Entry 0 of the names is unused, so 9 entries name up to 8 nodes. An empty vector would give
  // -1, which is raised to 0.
  named_digital_ = std::min(digital_nodes_, std::max(0, static_cast<int>(names_.digitalNodes.size()) - 1));
}

int StateVariableRows::RowCount() const { return std::max({inductors_, analog_, named_digital_}); }

std::string StateVariableRows::NodeName(int i) const { return i <= analog_ ? NameAt(names_.nodes, i) : std::string(); }
std::string StateVariableRows::InductorName(int i) const {
  return i <= inductors_ ? NameAt(names_.inductors, i) : std::string();
}
std::string StateVariableRows::DigitalName(int i) const {
  return i <= named_digital_ ? NameAt(names_.digitalNodes, i) : std::string();
}

std::string StateVariableRows::VoltageText(int i) const {
  return i >= 1 && i <= analog_ ? StateValueText(ValueAt(state_.solution, i)) : std::string();
}

std::string StateVariableRows::CurrentText(int i) const {
  // The solution holds the node voltages first and the inductor currents after them: with 5 analog
  // nodes, inductor 2 is at index 7.
  return i >= 1 && i <= inductors_ ? StateValueText(ValueAt(state_.solution, analog_ + i)) : std::string();
}

std::string StateVariableRows::LevelText(int i) const {
  if (i < 1 || i > named_digital_ || digital_run_ == nullptr) return {};
  return std::string(1, DigitalStateChar(digital_run_->NodeStateOf(kPresentStates, i)));
}

// A typed value reads the values of the analysis whose state it changes.
bool StateVariableRows::SetVoltage(int i, const std::string& text) {
  if (i < 1 || i > analog_) return false;
  const double value = ParseValue(text, state_.run.expr);
  // The comparison must come before the writes, since it reads the value they replace.
  const bool changed = value != ValueAt(state_.solution, i);
  SetAt(state_.solution, i, value);
  SetAt(state_.newerTimePoint, i, value);
  SetAt(state_.olderTimePoint, i, value);
  // The flag is only ever raised here, so retyping the same value does not hide an earlier edit.
  state_.stateVariablesChanged = state_.stateVariablesChanged || changed;
  return changed;
}

bool StateVariableRows::SetCurrent(int i, const std::string& text) {
  if (i < 1 || i > inductors_) return false;
  const double value = ParseValue(text, state_.run.expr);
  // This is the same offset past the node voltages that CurrentText reads from.
  const int index = analog_ + i;
  const bool changed = value != ValueAt(state_.solution, index);
  SetAt(state_.solution, index, value);
  SetAt(state_.newerTimePoint, index, value);
  state_.stateVariablesChanged = state_.stateVariablesChanged || changed;
  return changed;
}

bool StateVariableRows::SetLevel(int i, const std::string& text) {
  if (i < 1 || i > named_digital_ || digital_run_ == nullptr || text.empty()) return false;
  const int level = DigitalStateIndex(text[0]);
  // A negative index means the letter names no state; nothing has been written at this point.
  if (level < 0) return false;
  const uint16_t present = digital_run_->NodeStateOf(kPresentStates, i);
  // The low three bits hold the level and the mask 0x1f8 (504) keeps the strength. A present state
  // of 508 with level index 3 becomes 504 + 3 = 507.
  const auto code = static_cast<uint16_t>(level | (present & 0x1f8));
  // The new code is compared with the next state, while its strength was taken from the present
  // one.
  const bool changed = code != digital_run_->NodeStateOf(kNextStates, i);
  for (const int array : {kPresentStates, kNextStates, kPreviousStates}) digital_run_->SetNodeStateOf(array, i, code);
  state_.stateVariablesChanged = state_.stateVariablesChanged || changed;
  return changed;
}

std::vector<std::string> StateVariableRows::IcStatements(int width) const {
  std::vector<std::string> statements;
  char item[300];
  // Builds one statement by asking item_of for the text of items 1 to count; an empty text skips
  // the item.
  const auto statement_of = [&](int count, auto&& item_of) {
    std::string statement = ".IC";
    // The count starts at 3 for the ".IC" already in the statement.
    int line_length = 3;
    for (int i = 1; i <= count; ++i) {
      const std::string text = item_of(i);
      if (!text.empty()) AppendIcItem(statement, line_length, text, width);
    }
    statements.push_back(statement);
  };
  if (analog_ > 0) {
    statement_of(analog_, [&](int i) -> std::string {
      const std::string name = NodeName(i);
      // An item is addressed by its name in the statement, so one without a name cannot be
      // written.
      if (name.empty()) return {};
      std::snprintf(item, sizeof item, " V(%s)=%g", name.c_str(), ValueAt(state_.solution, i));
      return item;
    });
  }
  if (digital_nodes_ > 0) {
    statement_of(named_digital_, [&](int i) -> std::string {
      const std::string name = DigitalName(i);
      if (name.empty()) return {};
      // The first letter can be taken without a test: i lies within the named nodes, and a
      // positive digital node count means there is a digital run, so LevelText is not empty.
      std::snprintf(item, sizeof item, " D(%s)=%c", name.c_str(), LevelText(i)[0]);
      return item;
    });
  }
  if (inductors_ > 0) {
    statement_of(inductors_, [&](int i) -> std::string {
      const std::string name = InductorName(i);
      if (name.empty()) return {};
      std::snprintf(item, sizeof item, " I(%s)=%g", name.c_str(), ValueAt(state_.solution, analog_ + i));
      return item;
    });
  }
  return statements;
}

std::string StateVariableRows::Listing() const {
  const int rows = RowCount();
  int node_width = 13;
  int inductor_width = 8;
  int digital_width = 8;
  for (int i = 1; i <= rows; ++i) {
    // Each name column grows to its longest name from a starting width of 13 or 8.
    node_width = std::max(node_width, static_cast<int>(NodeName(i).size()));
    inductor_width = std::max(inductor_width, static_cast<int>(InductorName(i).size()));
    digital_width = std::max(digital_width, static_cast<int>(DigitalName(i).size()));
  }
  // The cap of 30 keeps the columns narrow and a formatted cell well inside the buffer; longer
  // names are cut when printed.
  node_width = std::min(node_width, 30);
  inductor_width = std::min(inductor_width, 30);
  digital_width = std::min(digital_width, 30);
  const bool nodes = analog_ > 0;
  const bool inductors = inductors_ > 0;
  const bool levels = digital_nodes_ > 0;
  std::string text = " ";
  char buffer[400];
  if (nodes) {
    // The caption is set flush right over its column: the name width plus one blank and 13 for the
    // value makes node_width + 14.
    std::snprintf(buffer, sizeof buffer, "%*s", node_width + 14, "Node Voltages");
    text += buffer;
  }
  if (inductors) {
    // Three leading blanks, one separating blank and 13 for the value make the 17.
    std::snprintf(buffer, sizeof buffer, "%*s", inductor_width + 17, "Inductor Currents");
    text += buffer;
  }
  if (levels) {
    // Three leading blanks, one separating blank and one state letter make the 5.
    std::snprintf(buffer, sizeof buffer, "%*s", digital_width + 5, "Node Levels");
    text += buffer;
  }
  text += "\n";
  for (int i = 1; i <= rows; ++i) {
    text += " ";
    if (nodes) {
      // The width given twice both pads a short name and cuts a long one, so the value column
      // stays aligned. Rows past a kind's count print blanks here.
      std::snprintf(buffer, sizeof buffer, "%-*.*s %-13s", node_width, node_width, NodeName(i).c_str(), VoltageText(i).c_str());
      text += buffer;
    }
    if (inductors) {
      std::snprintf(buffer, sizeof buffer, "   %-*.*s %-13s", inductor_width, inductor_width, InductorName(i).c_str(),
                    CurrentText(i).c_str());
      text += buffer;
    }
    if (levels) {
      std::snprintf(buffer, sizeof buffer, "   %-*.*s %s", digital_width, digital_width, DigitalName(i).c_str(),
                    LevelText(i).c_str());
      text += buffer;
    }
    text += "\n";
  }
  return text;
}

void StateVariableRows::ClearValues() {
  for (std::vector<double>* vector : {&state_.solution, &state_.previousIteration, &state_.newerTimePoint,
                                      &state_.olderTimePoint, &state_.charges, &state_.chargeCurrents}) {
    std::fill(vector->begin(), vector->end(), 0.0);
  }
  // The flag is set before the return below, so a purely analog circuit is marked too.
  state_.stateVariablesChanged = true;
  // Every digital node is unknown at full strength.
  if (digital_run_ == nullptr) return;
  // 508 is the strength mask 504 plus level 4, in the same layout that SetLevel uses.
  constexpr uint16_t kStrongX = 508;
  for (int node = 1; node <= digital_nodes_; ++node) {
    for (const int array : {kPresentStates, kNextStates, kPreviousStates}) digital_run_->SetNodeStateOf(array, node, kStrongX);
  }
}

void StateVariableRows::MarkChanged() { state_.stateVariablesChanged = true; }

std::unique_ptr<StateVariableRows> StateVariableRowsOf(AnalysisRunDriver& driver, Circuit& circuit,
                                                       const std::map<std::string, const DeviceRecord*, std::less<>>& part_names) {
  EngineState* engine = driver.Engine();
  if (engine == nullptr) return nullptr;
  StateVariableNames names;
  // The analog column gets its full size at once, with an entry for the unused number 0. The
  // digital column starts empty and grows with the names found, so its length later tells how many
  // digital rows there are.
  names.nodes.assign(static_cast<size_t>(std::max(engine->nodeCount, 0)) + 1, std::string());
  int inductors = 0;
  // The gathering runs inside the driver's context; the names and the count are captured by
  // reference and stay valid afterwards.
  driver.InContext([&] {
    const int analog_nodes = CircuitBuild(circuit).analogNodeCount;
    const auto name_node = [&](int node, bool digital, const std::string& name) {
      if (node <= 0) return;
      std::vector<std::string>& column = digital ? names.digitalNodes : names.nodes;
      if (digital && static_cast<size_t>(node) >= column.size()) column.resize(static_cast<size_t>(node) + 1);
      // The first name found for a node stays. The node table is read before the schematic's
      // texts, so a text only fills a gap.
      if (static_cast<size_t>(node) < column.size() && column[static_cast<size_t>(node)].empty()) {
        column[static_cast<size_t>(node)] = name;
      }
    };
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
      if (entry.scope == 1) name_node(entry.net, entry.digital, entry.name);
    }
    for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (!text->IsNodeName() || text->node <= 0) continue;
      // Texts number the digital nodes after the analog ones: with 10 analog nodes, a text at node
      // 13 names digital node 3.
      const bool digital = text->node > analog_nodes;
      name_node(digital ? text->node - analog_nodes : text->node, digital, text->text);
    }
    for (const DeviceRecord* d = driver.Context().deviceLists[kInductorList].items.head; d != nullptr; d = d->next) {
      const auto& inductor = static_cast<const InductorInstance&>(*d);
      // The count comes from the list, while the row comes from the branch ordinal, so the list's
      // order does not matter.
      ++inductors;
      const size_t row = static_cast<size_t>(std::max(inductor.branchOrdinal, 0));
      if (names.inductors.size() <= row) names.inductors.resize(row + 1);
      for (const auto& [name, device] : part_names) {
        // The map runs from name to device, so the device is searched by address. With several
        // names for one device, the last in the map's order stays.
        if (device == d) names.inductors[row] = name;
      }
    }
  });
  return std::make_unique<StateVariableRows>(*engine, driver.Context().digital.get(), std::move(names), inductors);
}
