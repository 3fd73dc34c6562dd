// What the State Variables editor shows and changes: the rows of a set-up analysis's state
// variables (node voltages, inductor currents and digital node levels) read from and written
// straight into the engine's vectors and the digital engine's node-state arrays, their texts,
// the .IC statements made of them and the printed listing. Headless: the editor's dialog draws
// and edits these rows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AnalysisRunDriver;
class Circuit;
class DigitalRun;
class EngineState;
struct DeviceRecord;

// The names of the rows' items, 1-based (entry 0 unused): analog nodes 1..N_A, inductors
// 1..N_L, digital nodes 1..N_N. An empty name is an item without a name.
struct StateVariableNames {
  std::vector<std::string> nodes;
  std::vector<std::string> inductors;
  std::vector<std::string> digitalNodes;
};

class StateVariableRows {
 public:
  // The counts: analog nodes N_A (the engine's node count), inductors N_L, digital nodes N_D and
  // the named digital nodes N_N (no more than N_D).
  StateVariableRows(EngineState& state, DigitalRun* digital, StateVariableNames names, int inductors);

  int AnalogNodes() const { return analog_; }
  int Inductors() const { return inductors_; }
  int DigitalNodes() const { return digital_nodes_; }
  int NamedDigitalNodes() const { return named_digital_; }
  // R: the largest of N_L, N_A and N_N.
  int RowCount() const;

  // The texts of row i (1-based): names, and values as "%+.5e" or the state letter; empty past
  // the item's count.
  std::string NodeName(int i) const;
  std::string InductorName(int i) const;
  std::string DigitalName(int i) const;
  std::string VoltageText(int i) const;
  std::string CurrentText(int i) const;
  std::string LevelText(int i) const;

  // Edits of a row's field; true when the stored value changed, which also marks the engine's
  // state variables changed (the next transient run starts from them). A voltage goes into the present
  // solution and both earlier time points; a current into the present solution and the newer
  // time point; a level letter ("0RF1XZ?", any case) with the node's present strength into the
  // present, next and previous states. Text that is no state letter changes nothing.
  bool SetVoltage(int i, const std::string& text);
  bool SetCurrent(int i, const std::string& text);
  bool SetLevel(int i, const std::string& text);

  // The .IC statements of the rows: voltages (" V(%s)=%g"), levels (" D(%s)=%c") and currents
  // (" I(%s)=%g") of the named items, each statement wrapped before `width` columns with
  // "\r\n+ " continuation lines; a kind whose count is 0 gives no statement.
  std::vector<std::string> IcStatements(int width) const;

  // The printed listing: a heading of the present columns' captions, then one line per row.
  std::string Listing() const;

  // Clear: the node voltages and inductor currents of every kept time point and the integration
  // states (charges and their currents) become 0, every digital node unknown (X) at full strength;
  // the state variables are marked changed.
  void ClearValues();
  // Marks the state variables changed (a read or a written state-variables file).
  void MarkChanged();

 private:
  EngineState& state_;
  DigitalRun* digital_run_;
  StateVariableNames names_;
  int analog_ = 0;
  int inductors_ = 0;
  int digital_nodes_ = 0;
  int named_digital_ = 0;
};

// The rows of the analysis that `driver` has set up for the circuit: node names from the built
// circuit's node table and the schematic's node-name texts, inductor names from the parts' names
// of the run (`part_names`, name to device). Null when no analysis is set up.
std::unique_ptr<StateVariableRows> StateVariableRowsOf(AnalysisRunDriver& driver, Circuit& circuit,
                                                       const std::map<std::string, const DeviceRecord*, std::less<>>& part_names);
