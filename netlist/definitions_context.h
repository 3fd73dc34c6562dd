// The definitions context of a netlist build: before a circuit is parsed, expanded or built,
// the definitions it may use are collected from its own text and from the global include file
// QNTR.INC into its tables: model statements, subcircuit scopes, text lines and library files.
// BeginNetlistDefinitions is the first stage of every netlist build, flattening and
// definitions-only request.
//
// What later stages of the build own (defines, parameters and functions, include files, model
// libraries, the release of the build's arrays) is called through their owners' headers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_list.h"
#include "core/message_subjects.h"
#include "netlist/define_table.h"
#include "netlist/spice_node_names.h"
#include "netlist/model_statement.h"
#include "netlist/part_names_trie.h"

class Circuit;
class MessageWindow;
struct CapacitorDevice;
struct DeviceInstance;
struct TimeSource;
struct InductorInstance;
struct LibraryIndexCache;
struct NetlistBuildState;
class RunContext;
struct ResistorDevice;
struct SchematicItem;

constexpr int kGlobalIncludeScope = 0;
constexpr int kCircuitScope = 1;

// Scope kinds: a subcircuit (and the global include file) or a macro.
constexpr int32_t kScopeKindSubcircuit = 49;
constexpr int32_t kScopeKindMacro = 22;

// The name of the global include file's scope, which prefixes the names it defines.
constexpr const char* kGlobalIncludeScopeName = "'QNTRINC'";
constexpr const char* kGlobalIncludeFileName = "QNTR.INC";

// One row of the scope table: 0 the global include file, 1 the circuit, 2 and up each
// expanded subcircuit or macro call.
struct SubcircuitScope {
  int32_t kind = kScopeKindSubcircuit;
  std::string fileText;     // 0: the include file's path; 1: the circuit window's title
  std::string secondText;   // 1: the circuit's file name up to its first point
  std::string scopeName;    // the prefix of the names defined in the scope ("X1.X2")
  MessageWindow* owner = nullptr;
  int32_t parentScope = -1;  // 2 and up: the scope in which the calling part lies
  const SchematicItem* callingPart = nullptr;  // 2 and up: the part whose call made the scope
  bool librariesLoaded = false;  // the library definitions of the scope were loaded
  // 2 and up, a subcircuit call: the subcircuit's name, its definition (an index of the text
  // pass's definition table, -1 when none) and, for each node of its .SUBCKT line, the calling
  // part's pin.
  std::string subcircuitName;
  int32_t definition = -1;
  std::vector<int32_t> pinMap;
  // 2 and up: the names the call binds (a subcircuit's node names and declared parameters, a
  // macro's formal parameters), which the circuit's definitions leave alone in the scope.
  std::vector<std::string> callParameterNames;
};

// The scope table: the row index is the scope number the names, nodes and lines are kept under.
using SubcircuitScopeTable = std::vector<SubcircuitScope>;

// A line of the circuit's netlist text: a line of a text circuit or of a schematic's text
// area, or a statement appended from the global include file.
struct NetlistTextLine : ItemNode<NetlistTextLine>, MessageTextLine {
  std::string text;
  std::string fileName;     // the file the line came from; empty for the circuit's own text
  int32_t lineNumber = 0;
  int32_t scope = kCircuitScope;
  bool skip = false;        // the line is not parsed
  std::string partName;     // an element line's part name; empty for other lines

  std::string Text() const override { return text; }
  int ScopeIndex() const override { return scope; }
};

// Where the build's first error lies, for the error locator: recorded by the first message
// about a statement.
struct NetlistErrorLocation {
  bool recorded = false;
  int32_t origin = 0;
  const MessageTextLine* item = nullptr;  // origins 0 and 4: the circuit object
  std::string fileName;                   // origins 1, 2 and 3
  int32_t line = 0;
  int32_t fileKind = 0;                   // 1 the circuit's own text, 2 a text file
  std::string modelName;                  // origin 2: the library entry to select
};

struct NetlistDefinitions {
  NetlistDefinitions() = default;
  // Definitions that go stop being the definitions of any build that knows them (ForgetDefinitionsInBuilds).
  ~NetlistDefinitions();
  NetlistDefinitions(const NetlistDefinitions&) = delete;
  NetlistDefinitions& operator=(const NetlistDefinitions&) = delete;

  // The circuit being built.
  MessageWindow* window = nullptr;  // owner of the build's messages
  bool isSchematic = false;
  std::string windowTitle;
  std::string fileName;
  std::string textArea;  // a schematic's text area

  // Build state.
  bool buildError = false;
  bool textOutputBuild = false;    // a build for the SPICE writer or another text output
  bool analysisActive = false;     // an analysis is being prepared or run: models are checked
  bool sensitivityActive = false;  // a sensitivity analysis is set for the circuit
  // Set by .LOADOP and .SKIP_L_LOOP statements in the circuit's text; cleared by every build.
  bool loadOpStatementGiven = false;
  bool skipInductorLoopStatementGiven = false;
  // Part-name checks ask no question while the circuit is flattened or its definitions are
  // collected; the user's Yes to renaming parts with illegal names asks the build to rename
  // them and build again (cleared when a build begins).
  bool partRenamingSuppressed = false;
  bool renamePartsRequested = false;

  std::vector<ModelStatement> modelStatements;
  CDefine defines;  // .DEFINE, .PARAM and .FUNC per scope
  SubcircuitScopeTable scopes;
  int32_t currentScope = -1;
  ItemList<NetlistTextLine> textLines;
  // The last text line before the build appended its own; null when the list was empty.
  NetlistTextLine* textLinesEnd = nullptr;
  bool textLinesEndRecorded = false;  // a build recorded textLinesEnd and has not released it
  std::vector<std::string> libraryFiles;  // level-0 library files, in registration order
  // The index of each registered library, loaded once per build (netlist/model_libraries.h).
  std::shared_ptr<LibraryIndexCache> libraryIndexes;
  NetlistErrorLocation errorLocation;

  // The component attribute dialog reads the models: the looser MOSFET LEVEL rule of the
  // dialog applies and statement texts are read with their white space collapsed.
  bool AttributeDialogActive = false;

  // The builds that made the definitions their own (GiveBuildDefinitions), the last one last:
  // a definition added to them takes the values the runs of the last one still alive give.
  std::vector<std::weak_ptr<NetlistBuildState* const>> runBuilds;

  // The part-name and node-name tries (netlist/part_names.h) and the model warnings
  // (netlist/model_statement.h) of the build.
  NameTrie<const DeviceInstance*> PartNameTrie{nullptr};
  NameTrie<int32_t> NodeNameTrie{-1};
  std::vector<ModelWarning> modelWarnings;
  // The node names of a text circuit's build (netlist/spice_node_names.h).
  SimulatorNodeNameTable nodeNames;
};

// Whether a line of the circuit's netlist text (its own, its text area's or the global include
// file's) begins with the dot keyword.
bool HasDotStatement(const NetlistDefinitions& defs, std::string_view keyword);

// Drops the text lines a build appended after the end it recorded; nothing when none is
// recorded.
void DropAppendedTextLines(NetlistDefinitions& defs);

// Makes the definitions the build's, resets the circuit's per-build state (and the build's
// reader) and collects its definitions; `skipIncludeFile` leaves the global include file unread.
// The option values of `run` are read from the settings' texts. 0 or an error code (reported).
int BeginNetlistDefinitions(NetlistBuildState& build, NetlistDefinitions& defs, RunContext& run,
                            bool skipIncludeFile);

// The circuit's own lines: part names, .LOADOP and .SKIP_L_LOOP, defines, functions, include
// files, then every model statement and library reference. 0 or 15055.
int ScanCircuitTextDefinitions(NetlistDefinitions& defs);

// Reads the statements of a text, a line at a time (continuation lines joined), into the
// definitions of the scope: defines at any depth, other dot statements outside .SUBCKT blocks
// as text lines; a .PARAM or .FUNC of the global include file is defined at once. 0 or 15055.
int ScanSubcktDefinitions(NetlistDefinitions& defs, const std::string& text, int scope);

// The same scan of a text read from `fileName`, whose lines carry that name. With `onInclude`
// given, each .INC or .INCLUDE statement outside .SUBCKT blocks goes to it (with its 1-based
// line) instead of becoming a text line; its failure ends the scan. 0 or 15055.
int ScanDefinitionsText(NetlistDefinitions& defs, const std::string& text, int scope, const std::string& fileName,
                        const std::function<int(const std::string&, int32_t)>& onInclude);

// Whether a statement begins with the .INC or .INCLUDE keyword.
bool IsIncludeStatement(std::string_view text);

// The full path of the global include file: the data directory's QNTR.INC when it exists,
// else the program's data folder's.
std::string GetGlobalIncludePath();

// Reads the global include file into scope 0; an absent file is no error. 0, 15055 (the open
// failed; reported) or the stream's first error.
int ReadGlobalIncludeFile(NetlistDefinitions& defs);
// The same for a caller that has looked for the file's path with GetGlobalIncludePath already.
int ReadGlobalIncludeFile(NetlistDefinitions& defs, const std::string& path);

// Registers a library file of the circuit (compared without case; registered once).
void FindLibraryFileIndex(NetlistDefinitions& defs, const std::string& name);

// The one out-of-memory exit of a netlist build: releases the build's data, shows "Insufficient
// memory." once and fails the build. Returns the build's definitions (null when it has none).
NetlistDefinitions* AbortNetlistOnMemoryError(NetlistBuildState& build);
// The same for a stage that works in the definitions alone: their tables are released at once,
// what the build keeps for them when the failed build is finished.
void AbortNetlistOnMemoryError(NetlistDefinitions& defs);

// Appends a scope row to the table, with its row of definitions; the new scope's number.
int AddSubcircuitScope(NetlistDefinitions& defs);
// The scope's prefix for the part that calls it: the prefix of the part's own scope (none at the
// circuit's level), a point, and the part's upper-cased PART name.
void SetScopeNames(NetlistDefinitions& defs, int scope, const SchematicItem& part);

// The netlist name of something defined in a scope, upper-cased: the scope's prefix, a point
// and the name; names of the circuit (1) and of no scope stay plain.
std::string QualifyScopedName(const NetlistDefinitions& defs, std::string_view name, int scope);

// Devices the builders add besides a part's own: a resistor between node A and node B, and a
// capacitor whose first node argument is its minus node, in the build's run. Null after memory
// ran out (reported).
ResistorDevice* AddResistorDevice(NetlistBuildState& build, double value, int node_a, int node_b);
CapacitorDevice* AddCapacitorDevice(NetlistBuildState& build, double value, int node_b, int node_a);
// A DC source of its own (no part): kind 30 a voltage source from `plus` to `minus`, 11 a current
// source whose value flows from `plus` through it into `minus`. Null after memory ran out
// (reported).
TimeSource* AddSourceDevice(NetlistBuildState& build, int plus, int minus, int kind, double value);

// The Inductor part of a scope whose PART name is `name` (without case); null when none.
SchematicItem* FindInductorPart(Circuit& circuit, std::string_view name, int scope);
// Its inductor device among the run's part instances; null with `status` 10802 when the part or its device is not found, 10801
// when the part has more than one, else `status` 0.
InductorInstance* FindInductorDevice(const RunContext& run, Circuit& circuit, std::string_view name, int scope, int& status);
