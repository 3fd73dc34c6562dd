// The stages of a netlist build that other parts of the program carry out: the SPICE text
// reader, expansion of macros and subcircuits, the circuit checks, the
// digital tables, the engine's vectors and so on. Each is installed by the code that provides
// it. A stage not installed yet does nothing, except where leaving it out would build a wrong
// circuit silently: a text circuit without the SPICE reader, and digital parts without the
// digital tables, fail the build with a message.
//
// Every hook that returns int returns 0, or a non-zero code after it has reported its failure
// (parseTextCircuit returns the id of the message the driver shows).
#pragma once

#include <functional>
#include <string>

class Circuit;
struct SchematicItem;

struct NetlistBuildHooks {
  // The text pass of a text circuit: a message id to show, or 0.
  std::function<int(Circuit&)> parseTextCircuit;
  std::function<int(Circuit&)> parseOptionsStatement;
  std::function<void(Circuit&)> setDefaultAnalysisTemperature;
  // Macros and subcircuits, node numbering after expansion (setting the circuit's analog and
  // digital node counts), the A/D interfaces when `scan_atod`. Returns the build error flag.
  std::function<int(Circuit&, int expand, SchematicItem* only_item, bool scan_atod)> expandSubcircuits;
  std::function<void(Circuit&)> collectNodeValueStatements;
  std::function<void(Circuit&)> applyNumdgtFormats;
  std::function<int(Circuit&, bool single_connection_check)> checkNodeConnections;
  // The transfer-function run's input source, when its dialog asks for one.
  std::function<void(Circuit&)> addTransferFunctionInput;
  std::function<int(Circuit&)> buildCouplings;
  std::function<void(Circuit&)> matchSwitchInductors;
  std::function<int(Circuit&)> buildDigitalTables;
  std::function<int(Circuit&)> resolvePolyControlSources;
  std::function<int(Circuit&)> linkLossyLines;
  std::function<int(Circuit&)> resolveCurrentSwitchSources;
  // The engine's three vectors of unknowns + 3 doubles, and two state vectors of 4 * states
  // doubles when states > 0; false when memory runs out.
  std::function<bool(int unknowns, int states)> allocateEngineVectors;
  std::function<void(Circuit&)> compileDeviceExpressions;
  std::function<void()> copyDeviceValues;
  // Magnetic core windings: the number of turns of each must be at least 1.
  std::function<int(Circuit&)> checkCoreTurns;
  // The .IC and .NODESET values collected before.
  std::function<int(Circuit&)> parseNodeValueStatements;
  std::function<int(Circuit&, int analog_nodes)> checkVoltageLoops;
  std::function<int(Circuit&, int analog_nodes)> checkDcPathToGround;
  std::function<void()> freePolySourceData;
  // 0, 15002 (out of memory, not yet reported) or another code after a report.
  std::function<int()> buildFunctionSourceUnknowns;
  // Six more vectors of unknowns + 3 doubles; false when memory runs out.
  std::function<bool(int unknowns)> allocateRunVectors;
  // After a failed build: frees everything the run had made. (After a successful one the
  // definitions context's clear_simulation_arrays hook releases the build's temporary data.)
  std::function<void(Circuit&)> finishSimulationRun;
  std::function<void(Circuit&)> warnZeroAcSources;
  std::function<bool()> acExpressionsReadCurrents;
  std::function<void(Circuit&)> evaluateDefinitionValues;
  // Gives the schematic's parts legal names (after the user asked for it).
  std::function<void(Circuit&)> renameParts;

  // The message pane of the main status bar: its text, and setting it.
  std::function<std::string()> statusText;
  std::function<void(const std::string&)> setStatusText;
};

// The hooks in use.
NetlistBuildHooks& BuildHooks();
// Removes every hook (tests).
void ResetNetlistBuildHooks();
