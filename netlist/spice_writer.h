// The SPICE netlist writer: a flattened circuit (a schematic or a text circuit) written as a
// netlist for an outside simulator in the dialect of SpiceExportSettings. The lines are
// collected in groups (netlist/spice_netlist_lines.h) by the writers of the sections below and
// written in one pass through a temporary file, so a failed export leaves an earlier file as it
// was.
//
// ExportCircuitToSpice is the whole command: it flattens the circuit without building devices,
// writes the netlist and releases what the flattening made.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/spice_export_analyses.h"
#include "netlist/spice_netlist_lines.h"

class Circuit;
class RunContext;
class RunStatus;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SchematicItem;
struct SubcircuitDefinition;

// One write in progress.
struct SpiceWriter {
  SpiceWriter(Circuit& c, NetlistDefinitions& d, const SpiceExportAnalyses& a) : circuit(c), defs(d), analyses(a) {}

  Circuit& circuit;
  NetlistDefinitions& defs;
  const SpiceExportAnalyses& analyses;
  // The flattening the write reads, which makes the model objects the write asks for (null: a
  // write of statements alone, which asks for none).
  NetlistBuildState* build = nullptr;
  int analysisBits = 0;      // the analyses of this write
  NetlistLines lines;
  int highestGroup = 1;      // the highest group number used
  int internalNodeCounter = 0;
  std::string title;         // upper case
  std::string fileName;      // upper case, completed into the data directory when bare
  // The .OPTIONS WIDTH of the run the write reads the circuit in (0: none given, 80 columns),
  // and its GMIN, which a level-3 op-amp model's subcircuit is checked with.
  int optionWidth = 0;
  double gmin = 0.0;
  // That run, whose option values and method in use the .OPTIONS statement writes (set by
  // TranslateCircuitToSpice; a writer of single statements has none).
  const RunContext* run = nullptr;
  // The subcircuit definitions the text pass of the flattening collected (null: none), which
  // the write copies as blocks.
  const std::vector<SubcircuitDefinition>* textDefinitions = nullptr;

  // The parts each name (upper case) belongs to, by group: by PART attribute and by SPICE name;
  // made on the first naming of the write.
  bool namesIndexed = false;
  std::unordered_map<int, std::unordered_map<std::string, std::vector<SchematicItem*>>> partsByName;
  std::unordered_map<int, std::unordered_map<std::string, SchematicItem*>> partsBySpiceName;
};

// The analyses a write carries, asked for once the circuit is flattened (a text circuit's
// analysis statements set them while its text is read).
using SpiceAnalysesSource = std::function<SpiceExportAnalyses()>;

// The whole command for a circuit: flattening (subcircuits expanded or not, as the settings
// say), TranslateCircuitToSpice, release. `fileName` and `title` as the dialog has them. Returns
// 0 or a result code (failures reported). The flattening shows on `status` (null: the program's).
int ExportCircuitToSpice(Circuit& circuit, const SpiceAnalysesSource& analyses, int analysisBits,
                         const std::string& fileName, const std::string& title, RunStatus* status = nullptr);

// The write of a flattened circuit: SPICE names, model texts, WriteSpiceNetlist. A failure other
// than the silent codes is shown for the circuit's window.
// The write takes the option values of `run` and the definitions of `build`, the run and the
// build the circuit was flattened in.
int TranslateCircuitToSpice(NetlistBuildState& build, const RunContext& run, Circuit& circuit, const SpiceExportAnalyses& analyses,
                            int analysisBits, const std::string& fileName, const std::string& title);

// Collects the lines and writes the file. 0 or the first failure.
int WriteSpiceNetlist(SpiceWriter& w);

// Part lines (netlist/spice_part_lines.cpp).
int WritePartLines(SpiceWriter& w, int group);
// The element name of a part or a name inside an expression; with a part also stored in its
// SPICENAME attribute. `kind` 0 resolves a name, otherwise the kind's letter is put in front.
std::string MakeSpicePartName(SpiceWriter& w, const std::string& name, SchematicItem* part, int kind, int group);
void AssignSpiceNames(SpiceWriter& w);
// The text of a node in a group: 0 for ground, the node's name where it has one, else its
// number (the PCB netlist's rule). `digital`: the node is a digital pin's (a text circuit
// numbers digital nodes apart from analog ones).
std::string NetlistNodeName(Circuit& circuit, int node, int group, bool digital = false);
// The same as the SPICE write gives it: by name only where the export's dialect keeps node names.
std::string SpiceNodeName(SpiceWriter& w, int node, int group, bool digital = false);
std::string MakeInternalNodeName(SpiceWriter& w, const std::string& base, int group);
// A value text with the scope's parameters in braces, and (wrap) the whole text in braces when
// it is an expression.
std::string ConvertValueExpression(SpiceWriter& w, const std::string& text, int group, bool wrap);
// Every token of the text that names a part becomes that part's SPICE name.
std::string ConvertPartReferences(SpiceWriter& w, const std::string& text, int group);
bool NeedsBraces(const std::string& text);

// Subcircuits, opamp macros and .OPTIONS (netlist/spice_subcircuits.cpp).
int WriteSubcircuits(SpiceWriter& w);
int WriteOpampMacro(SpiceWriter& w, SchematicItem& part, int group);
int WriteOptionsStatement(SpiceWriter& w);

// Model statements and definitions (netlist/spice_model_lines.cpp).
int PrepareModelTexts(SpiceWriter& w);
int WriteModelStatements(SpiceWriter& w, int group);
void WriteParamStatements(SpiceWriter& w, int scope);
// The positional parameter list of a prepared model text appended to a line, which it ends.
void WriteModelParameters(SpiceWriter& w, std::string& line, int statement);
bool ModelNameNeedsPrefix(const std::string& name);
