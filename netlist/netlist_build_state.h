// The state of a netlist build: the circuit being built and its definitions context, the part a
// builder is building and its main attribute text, the flags the stages leave for each other,
// the model objects the devices use and what the build hands to the engine. The build error flag
// lives in the circuit's definitions context.
//
// A build takes its build state as a parameter. The analysis run driver owns the one of its
// circuit's runs; a build without a driver (flattening a circuit, an export, a test) owns its own.
// The definitions a build makes its own know it (GiveBuildDefinitions), and the build binds
// itself to its thread for the messages shown there while it works (BindThreadMessageBuild): the
// message function has no build at hand. Two builds in two threads share nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/circuit.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "netlist/definitions_context.h"
#include "netlist/device_expressions.h"
#include "netlist/dot_commands.h"
#include "netlist/macro_expansion.h"
#include "netlist/monte_carlo.h"
#include "netlist/sim_model.h"
#include "netlist/spice_reader_state.h"
#include "netlist/subcircuit_expansion.h"
#include "netlist/swept_define.h"

class AnalysisSettingsTarget;
class RunContext;
struct TransferTestSource;
class MessageComponent;
class MessageTextLine;
struct SimulationOptionValues;
struct SteppingRun;

// What the netlist build keeps with a circuit besides its definitions context.
struct CircuitBuildState {
  int analogNodeCount = 0;      // nodes 1 .. count; node 0 is ground
  int digitalNodeCount = 0;
  int analogNodesAfterExpansion = 0;  // the counts right after expansion, before builders add
  int digitalNodesAfterExpansion = 0; // internal nodes
  bool digitalViewBuild = false;      // the digital path-delay view has the circuit built
  // The active-run flag of the circuit's transfer-function or sensitivity dialog (a special
  // run: while it is nonzero a start stops after the circuit build), and whether the
  // transfer-function dialog asks for its input source.
  const int* BuildOnlyRequest = nullptr;
  bool transferFunctionRequested = false;
  // The test source the transfer function measures its output impedance with (null: none);
  // the build adds it when transferFunctionRequested is set (netlist/transfer_function.h).
  TransferTestSource* transferTestSource = nullptr;
  SchematicItem* partListEndAtStart = nullptr;  // last part before the build
  int schematicBuildMarks[2] = {1, 1};          // 0 while a schematic build runs
  // The name of each analog node (index 0 ground) as messages show it: its label, else its
  // number; internal nodes are named after their part.
  std::vector<std::string> analogNodeNames;
  // The name of each digital node of a schematic (index 0 unused): its label, else the name the
  // expansion gave it, else empty. A text circuit's digital names are its name table's.
  std::vector<std::string> digitalNodeNames;
  // The analysis settings of the circuit's plot view, which the analysis statements of a text
  // circuit write (netlist/analysis_settings_target.h); null while the circuit has none (the
  // statements then write nothing).
  AnalysisSettingsTarget* analysisSettings = nullptr;
};

// The netlist data a circuit owns: its definitions context and its build state.
struct CircuitNetlist final : CircuitNetlistData {
  explicit CircuitNetlist(const Circuit& owner) : circuit(&owner) {}
  // A circuit whose data go while it is the build's current circuit stops being current.
  ~CircuitNetlist() override;

  const Circuit* circuit;
  NetlistDefinitions definitions;
  CircuitBuildState build;
};

// A K part as the part walk found it, for the couplings made after the walk.
struct CouplingPart {
  SchematicItem* part = nullptr;
  DeviceInstance* instance = nullptr;
  std::string couplingText;
  SimModel* coreModel = nullptr;  // the CORE model of a K part that names one
};

// An .IC or .NODESET statement the text pass keeps until the nodes are numbered.
struct PendingNodeValueStatement {
  int scope;
  std::string text;
};

struct NetlistBuildState {
  NetlistBuildState() = default;
  // The definitions a build made its own know it by its address (lifeline).
  NetlistBuildState(const NetlistBuildState&) = delete;
  NetlistBuildState& operator=(const NetlistBuildState&) = delete;

  Circuit* circuit = nullptr;             // the current circuit: the one a build last made current
  // The definitions context of the current circuit, which messages and the stages address; the
  // build makes definitions its own with GiveBuildDefinitions.
  NetlistDefinitions* definitions = nullptr;
  // Held weakly by every definitions context the build made its own, which may outlive it: the
  // definitions know the build whose runs give their definitions values while it lives.
  const std::shared_ptr<NetlistBuildState* const> lifeline = std::make_shared<NetlistBuildState* const>(this);
  // The model objects the build made from the model statements, one list per model type; the
  // devices of the run point into them.
  std::array<ItemList<SimModel>, kModelTypeCount> modelObjects;
  SchematicItem* currentPart = nullptr;   // the part being built
  // The expanded (upper-cased) text of the current part's main attribute; none when its kind
  // has no main attribute.
  std::optional<std::string> mainAttributeText;
  bool groundSeen = false;        // a Ground or ANALOG STATE part, or node 0 in a text circuit
  bool initialConditionsGiven = false;  // a .IC statement was given
  bool nodesetGiven = false;            // a .NODESET statement was given
  // The values of the .IC and .NODESET statements, for the engine.
  std::vector<NodeCondition> nodeConditions;
  double reciprocalGmin = 0.0;    // 1 / GMIN: the resistors couplings and DC paths add
  int integratedStates = 0;       // integrated states given to the devices built so far
  // The value texts the builders left for compilation, in build order (netlist/device_expressions.h).
  std::vector<PendingDeviceExpression> pendingExpressions;
  // The K parts the part walk found, coupled after the walk (BuildCouplings).
  std::vector<CouplingPart> couplingParts;
  // What the statements of the circuit's text leave for the later stages: the analyses the text
  // pass was asked for, the .PRINT/.PLOT bookkeeping (the next row of each analysis kind and
  // the statements read), the .IC and .NODESET statements waiting for the node numbers, and
  // the NUMDGT of .OPTIONS (-1: none).
  TextPassRequests textPassRequests;
  // The analysis kind of the run the build reads the circuit for (its expression values'
  // runningAnalysisKind at the start of the build; -1: none): the .PRINT and .PLOT statements of
  // that kind leave their rows.
  int runningAnalysisKind = -1;
  std::array<int, kAnalysisKindCount> nextOutputRow{};
  int outputStatementCount = 0;
  std::vector<PendingNodeValueStatement> pendingNodeValueStatements;
  int numdgtOption = -1;
  // The supply subcircuits the interface scans of the expansion called so far, and the serial
  // number of the last interface call they appended (netlist/atod_interfaces.h).
  std::vector<std::string> interfaceSupplies;
  int interfaceSerial = 0;
  // The Monte Carlo runs of the analysis the build serves, and the random values kept while
  // the circuit is rebuilt between them (netlist/monte_carlo.h).
  MonteCarloState monteCarlo;
  MonteCarloSaveArea monteCarloSaves;
  // The stepping of the analysis running on the build, which the rebuilds between its runs
  // read (null when none; netlist/parameter_stepping.h).
  SteppingRun* activeStepping = nullptr;
  // The read of the circuit's text (and of the bodies and files the expansion reads).
  SpiceReaderState reader;
  // The subcircuit definitions the text pass collected and what the expansion of their calls
  // keeps; the node numbers, aliases and names the expansion gave and the macro files it opened
  // (netlist/subcircuit_expansion.h, netlist/macro_expansion.h).
  DefinitionsSubcircuitExpansion subcircuitExpansion;
  MacroExpansionState macroExpansion;
  // The PARAM a DC sweep sets, which every rebuild during the sweep reads (none: no sweep of a
  // PARAM; netlist/swept_define.h).
  std::optional<SweptDefine> sweptDefine;
  bool buildingForRun = false;    // BuildSimulatorNetlist runs (not a flattening)
  // The run whose device lists the build fills, while BuildSimulatorNetlist runs (null else).
  RunContext* run = nullptr;
  // The run the build is at work for: an analysis's, from its start to its end (its driver sets
  // it), a one-off build's, while it lives. The library searches of the definitions the build
  // made its own (DefinitionsRunBuild) report to its status and write a binary library's models
  // as wide as its WIDTH; with none they search for the thread's own run (ThreadRun), on the
  // program's status, as the editors do outside any build.
  const RunContext* servedRun = nullptr;
  // The option values of the run the build reads its circuit for (set when the build begins its
  // definitions; null before): the model objects read PRIVATEANALOG and PRIVATEDIGITAL there.
  const SimulationOptionValues* runOptions = nullptr;
  // The schematic part the first error of a run names (the definitions context records a text
  // line or a statement's file and line).
  const SchematicItem* errorPart = nullptr;

  // What the build hands to the engine.
  int unknownCount = 0;            // unknowns of the matrix (doubled for an AC run)
  int vectorByteSize = 0;          // (unknowns + 3) doubles
  int stateVectorLength = 0;       // 4 slots per integrated state
  bool noAnalogNodes = false;
  bool acExpressionsReadCurrents = false;
  bool digitalOptionFlag = false;  // bit 0x4000 of the option word, for the digital engine
};

// The message function has no build at hand: an error message shown on a thread while a build
// works there (a stage's, a model's, a library's, from code that also runs outside any build)
// fails that build, and the first one of an analysis's run records where the error lies
// (DescribeNetlistItem). So a build binds itself, with the run it builds for (null: none), to the
// thread it works on for the messages shown there while it works: the analysis run driver from
// an analysis's start to its end, a one-off build while it lives. A binding made later stays on
// top of the earlier ones until it is taken back.
void BindThreadMessageBuild(NetlistBuildState& build, const RunContext* run);
void UnbindThreadMessageBuild(const NetlistBuildState& build);

// Binds a build for the messages of its thread for a scope.
class ThreadMessageBuild {
 public:
  ThreadMessageBuild(NetlistBuildState& build, const RunContext* run) : build_(build) {
    BindThreadMessageBuild(build_, run);
  }
  ~ThreadMessageBuild() { UnbindThreadMessageBuild(build_); }
  ThreadMessageBuild(const ThreadMessageBuild&) = delete;
  ThreadMessageBuild& operator=(const ThreadMessageBuild&) = delete;

 private:
  NetlistBuildState& build_;
};

// The "DC Path to Ground Check" preference: the build checks every node for a DC path.
extern bool DcPathToGroundCheck;
// The "Add DC Path to Ground" preference: a node without one gets a 1/GMIN resistor to ground
// and a warning instead of an error.
extern bool AddDcPathToGround;

// The circuit's netlist data, made on first use (std::bad_alloc when memory runs out): its
// definitions context and its build state.
CircuitNetlist& CircuitNetlistOf(Circuit& circuit);
NetlistDefinitions& CircuitDefinitions(Circuit& circuit);
CircuitBuildState& CircuitBuild(Circuit& circuit);

// A circuit or a definitions context that goes stops being the circuit or the definitions of
// every build that made them its own and is still alive, and of every build bound to the calling
// thread, so that none of them points at it afterwards.
void ForgetCircuitInBuilds(const CircuitNetlist& netlist);
void ForgetDefinitionsInBuilds(const NetlistDefinitions& defs);

// Makes the circuit current in the build: its definitions context becomes the build's, and
// error messages fail its build.
void MakeNetlistCircuitCurrent(NetlistBuildState& build, Circuit& circuit);

// Makes the definitions the build's (build.definitions, which its stages and messages address),
// and the build the one whose runs give the definitions added to them their values, until
// another build makes them its own or the build goes.
void GiveBuildDefinitions(NetlistBuildState& build, NetlistDefinitions& defs);
// The build whose runs give a definition added to `defs` its stepped, swept or Monte Carlo
// value: of the builds that made them their own, the last one still alive; null when none.
const NetlistBuildState* DefinitionsRunBuild(const NetlistDefinitions& defs);

// Marks the build (the definitions context of its current circuit) as failed; whether it has
// failed.
void SetBuildError(NetlistBuildState& build);
bool BuildFailed(const NetlistBuildState& build);

// Called for every error message (the message function's netlist hook, which has no build at
// hand): fails the build bound last to the calling thread (BindThreadMessageBuild) and, once per
// run while an analysis of its run is open outside a batch run, records where the error lies:
// the part, else the netlist text line.
void DescribeNetlistItem(const MessageComponent* component, const MessageTextLine* line);

// Installs DescribeNetlistItem as the message function's netlist hook.
void InstallNetlistMessageHook();
