// What a circuit's analysis plot needs of the built circuit: the names its waveform expressions
// may read (the nodes of a text circuit, a schematic's node-name texts, the built parts, the
// circuit's definitions) and the default expressions of rows that have none (the circuit's nodes
// against the analysis's variable). The batch runs and the analysis plot window use them alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plots/analysis_data.h"
#include "plots/analysis_numeric_output.h"
#include "plots/expression_menu_texts.h"
#include "plots/tools/probe_selection.h"

class AnalysisSettingsTarget;
class Circuit;
class RunContext;

// Gives the rows of the kind without expressions the circuit's nodes, as the Analysis Limits
// dialog fills them before a run.
void SetDefaultRowExpressions(AnalysisKindSetup& setup, int kind, Circuit& circuit);
// The names the waveform expressions read, and the definitions they are expanded with; the parts
// are those the circuit's last build made in `run`.
void NameSolution(AnalysisData& data, Circuit& circuit, const RunContext& run);
// The names of the circuit's top-level analog nodes (a text circuit's, then a schematic's
// node-name texts), for the variables menu of expression fields.
std::vector<std::string> CircuitAnalogNodeNames(Circuit& circuit);
// The names of the circuit's digital nodes (the node-name texts on digital nodes), for the
// Digital States group of the variables menu.
std::vector<std::string> CircuitDigitalNodeNames(Circuit& circuit);
// The parts the circuit's last build made in `run`, with their device class bits, for the device
// variable groups of the variables menu.
std::vector<DeviceVariablePart> CircuitDeviceVariableParts(const RunContext& run);
// A part the circuit's last build made in `run`, by its name, compared without case: its definition code,
// its device class bits and whether it is a digital part. False when there is none.
struct BuiltPart {
  std::string name;
  int kind = 0;
  uint32_t deviceClasses = 0;
  bool digital = false;
};
bool LookUpBuiltPart(const RunContext& run, std::string_view name, BuiltPart& part);
// Every named node of the circuit's last build (qualified names of nodes inside subcircuits),
// for the Select Variables list of probe mode.
std::vector<ProbeSelectionNode> CircuitProbeNodes(Circuit& circuit);
// What the numeric output of an analysis of the circuit reads of it.
NumericOutputSource CircuitNumericOutputSource(Circuit& circuit, const std::string& circuit_path);
// The settings a text circuit's analysis statements write while it is built (null: none).
void SetCircuitAnalysisSettings(Circuit& circuit, AnalysisSettingsTarget* target);
