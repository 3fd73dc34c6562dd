#include "netlist/netlist_build.h"

#include <algorithm>
#include <new>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/node_numbering.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/preferences.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_math_fault.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_status.h"
#include "engine/state_variable_numbering.h"
#include "models/model_type_table.h"
#include "circuit/component_definition.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/simulation_arrays.h"
#include "netlist/netlist_build_dispatch.h"
#include "circuit/part_renaming.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/device_values.h"
#include "netlist/circuit_checks.h"
#include "netlist/defines.h"
#include "netlist/device_expressions.h"
#include "netlist/device_links.h"
#include "netlist/node_value_statements.h"
#include "netlist/options_statement.h"
#include "netlist/digital_tables.h"
#include "netlist/macro_expansion.h"
#include "netlist/spice_reader.h"
#include "netlist/subcircuit_expansion.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"

namespace {

// Sizes the run's engine vectors for a circuit of this many analog nodes and integrated states
// (the engine is made when the run has none yet); out of memory aborts the build.
void SizeRunEngineVectors(NetlistBuildState& build, RunContext& run, int analog_nodes, int states) {
  std::unique_ptr<EngineState>& engine = run.engine;
  try {
    if (engine == nullptr) engine = std::make_unique<EngineState>(run);
    const int unknowns = NumberStateVariables(run.deviceLists, analog_nodes);
    engine->SizeVectors(analog_nodes, unknowns - analog_nodes, states);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
  }
}


constexpr int kMissingGroundId = 10831;
constexpr int kMissingGroundNodeId = 10838;
constexpr int kHiddenNodeMissingId = 10860;
constexpr int kProcessingMacrosId = 17902;
constexpr int kProcessingDigitalId = 17905;
constexpr int kCheckingLoopsId = 17906;
constexpr int kProcessingExpressionsId = 17908;

constexpr size_t kSavedStatusLength = 100;

// Shows a stage's prompt in the status bar while the stage runs.
class StagePrompt {
 public:
  StagePrompt(RunStatus& status, int id) : status_(status) { status_.ShowStatusPrompt(StringText(id)); }
  ~StagePrompt() { status_.ShowStatusPrompt(std::string()); }
  StagePrompt(const StagePrompt&) = delete;
  StagePrompt& operator=(const StagePrompt&) = delete;

 private:
  RunStatus& status_;
};

// Runs a stage that returns a code; a non-zero code fails the build (the stage reported it).
template <class Stage, class... Args>
void RunStage(NetlistBuildState& build, const Stage& stage, Args&&... args) {
  if (stage(std::forward<Args>(args)...) != 0) SetBuildError(build);
}

// The start every entry point shares: the circuit becomes current, error messages fail its
// build, the build error flag is clear and the build reads the text for the analysis kind of
// `run`. False when the circuit's definitions context could not be made (reported).
bool BeginBuild(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  build.runningAnalysisKind = run.expr.values.runningAnalysisKind;
  try {
    MakeNetlistCircuitCurrent(build, circuit);
  } catch (const std::bad_alloc&) {
    ShowMessage("dE", circuit.window, kErrorOutOfMemory);
    return false;
  }
  // The program's services install the hook at start-up; it is put back only when something
  // emptied the routes (a test), so that builds in two threads only read it.
  if (!ProgramMessageRoutes().describe_netlist_item) InstallNetlistMessageHook();
  CircuitDefinitions(circuit).buildError = false;
  // What the build before appended and filled goes first, so that this one starts from the
  // circuit's own contents.
  if (circuit.IsSchematic()) RemoveExpansionCopies(circuit);
  ClearNameTries(CircuitDefinitions(circuit));
  ClearSimulationArrays(build, CircuitDefinitions(circuit), kReleaseBeforeBuild);
  return true;
}

// Set while BuildSimulatorNetlist runs: pins whose domain is not their node's are then left
// without a node, and the builders add their devices to the run.
class RunBuildScope {
 public:
  RunBuildScope(NetlistBuildState& build, RunContext& run) : build_(build) {
    build_.buildingForRun = true;
    build_.run = &run;
  }
  ~RunBuildScope() {
    build_.buildingForRun = false;
    build_.run = nullptr;
  }
  RunBuildScope(const RunBuildScope&) = delete;
  RunBuildScope& operator=(const RunBuildScope&) = delete;

 private:
  NetlistBuildState& build_;
};

// The definitions context (the global include file is read); its failure fails the build.
void BeginDefinitions(NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  if (BeginNetlistDefinitions(build, CircuitDefinitions(circuit), run, false) != kOk) SetBuildError(build);
}

// While a circuit is flattened or its definitions are collected, part-name checks ask no
// question.
class FlatteningScope {
 public:
  explicit FlatteningScope(NetlistDefinitions& defs) : defs_(defs), saved_(defs.partRenamingSuppressed) {
    defs_.partRenamingSuppressed = true;
  }
  ~FlatteningScope() { defs_.partRenamingSuppressed = saved_; }
  FlatteningScope(const FlatteningScope&) = delete;
  FlatteningScope& operator=(const FlatteningScope&) = delete;

 private:
  NetlistDefinitions& defs_;
  bool saved_;
};

// Renumbers a schematic and reports a hidden pin whose node name no grid text carries. False
// when the build cannot go on (the failure is reported).
bool NumberSchematicNodes(Circuit& circuit, RunStatus& status) {
  if (!circuit.IsSchematic()) return true;
  if (UpdateNodeNumbers(circuit, true, false, status) != kOk) return false;
  if (const SchematicItem* part = circuit.nodes.unresolvedHiddenPin) {
    ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(part), kHiddenNodeMissingId,
                circuit.nodes.unresolvedHiddenNode);
    return false;
  }
  return true;
}

// The text pass of a text circuit.
void ParseText(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  if (circuit.IsSchematic() || BuildFailed(build)) return;
  RunStage(build, ParseTextCircuit, build, run, circuit);
}

void Expand(NetlistBuildState& build, const RunContext& run, Circuit& circuit, int expand, SchematicItem* only_item,
            bool scan_atod) {
  RunStage(build, ExpandSubcircuits, build, run, circuit, expand, only_item, scan_atod);
}

// The attribute a flattened part's model is named by: TIMING MODEL for digital primitives,
// MODEL for the rest and for the N and O interfaces.
int ModelAttributeOf(int code, const ComponentDefinition& definition) {
  if (definition.domain == kDomainDigital && code != kDefinitionDigitalInput && code != kDefinitionDigitalOutput) {
    return kAttrTimingModel;
  }
  return kAttrModel;
}

// Looks up the model statements the flattened parts name (of one part when given), so that
// models from the libraries join the circuit's table: the part's timing model or model, and its
// I/O model. A model not found is no error here; a library that fails reports itself and ends
// the lookups.
void FindPartModels(NetlistBuildState& build, Circuit& circuit, SchematicItem* only_item) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  for (SchematicItem* part = circuit.items.head; part != nullptr && !BuildFailed(build); part = part->next) {
    if (part->kind != kItemComponent || part->live != 1) continue;
    if (only_item != nullptr && part != only_item) continue;
    const int code = part->Definition();
    const ComponentDefinition* row = FindComponentDefinition(code);
    if (row == nullptr) continue;
    std::string name;
    if (const int type = part->DefinitionModelType(); type >= 0) {
      const int attribute = ModelAttributeOf(code, *row);
      const bool given = !GetAttributeValue(part, attribute).empty();
      if (given || (row->flags & kDefinitionModelMayBeEmpty) == 0) {
        if (!ExpandPartAttribute(build.definitions, *part, attribute, name)) break;
        FindModelStatement(defs, type, part->scopeIndex, name);
        if (BuildFailed(build)) break;
      }
    }
    if (TypeAllowsAttribute(code, kAttrIoModel)) {
      if (!ExpandPartAttribute(build.definitions, *part, kAttrIoModel, name)) break;
      FindModelStatement(defs, kModelDigitalIo, part->scopeIndex, name);
    }
  }
}

}  // namespace

void ReportMissingGround(NetlistBuildState& build, Circuit& circuit) {
  ShowMessage("dE", circuit.window, circuit.IsSchematic() ? kMissingGroundId : kMissingGroundNodeId);
  SetBuildError(build);
}

int BuildSimulatorNetlist(NetlistBuildState& build, RunContext& run, Circuit& circuit, int mode) {
  RunStatus& status = run.Status();
  if (!BeginBuild(build, run, circuit)) return kErrorReported;
  const RunBuildScope run_build(build, run);
  ReleaseRunDevices(build, run);
  // A transfer-function or sensitivity run skips the loop checks and the last vectors.
  const bool special_run = CircuitBuild(circuit).BuildOnlyRequest != nullptr && *CircuitBuild(circuit).BuildOnlyRequest != 0;
  CircuitDefinitions(circuit).renamePartsRequested = false;

  if (!NumberSchematicNodes(circuit, run.Status())) {
    SetBuildError(build);
    return kErrorReported;
  }

  const std::string saved_status = status.StatusText().substr(0, kSavedStatusLength);
  build.initialConditionsGiven = false;
  build.nodesetGiven = false;
  build.nodeConditions.clear();
  build.groundSeen = false;
  // Only a floating-point fault met during the build fails it.
  ClearStaleFaults();

  BeginDefinitions(build, run, circuit);
  if (circuit.IsSchematic()) CircuitBuild(circuit).schematicBuildMarks[0] = 0;
  CircuitBuild(circuit).partListEndAtStart = circuit.items.tail;

  ParseText(build, run, circuit);

  if (!BuildFailed(build)) {
    RunStage(build, ParseOptionsStatement, build, run, circuit);
    if (!circuit.IsSchematic()) SetDefaultAnalysisTemperature(run, circuit);
    build.reciprocalGmin = run.expr.values.gmin > 0.0 ? 1.0 / run.expr.values.gmin : 0.0;
    StagePrompt prompt(status, kProcessingMacrosId);
    Expand(build, run, circuit, mode, nullptr, true);
    CircuitBuild(circuit).analogNodesAfterExpansion = CircuitBuild(circuit).analogNodeCount;
    CircuitBuild(circuit).digitalNodesAfterExpansion = CircuitBuild(circuit).digitalNodeCount;
    if (!BuildFailed(build)) {
      CollectNodeValueStatements(build, circuit);
      ApplyNumdgtFormats(build, run, circuit);
    }
  }

  if (!BuildFailed(build)) {
    RunStage(build, CheckNodeConnections, build, circuit, (OperationalOptions() & kOptionSingleConnectionCheck) != 0);
    build.digitalOptionFlag = (OperationalOptions() & kOptionDigitalEngineFlag) != 0;
  }

  if (!BuildFailed(build)) BuildDevicesFromComponents(build, run, circuit);
  if (circuit.items.count > 1000) status.SetStatusText(std::string());
  if (CircuitBuild(circuit).transferFunctionRequested) PrepareTfOutputImpedance(build, circuit);
  if (!BuildFailed(build)) RunStage(build, BuildCouplings, build, circuit);
  MatchSwitchInductors(run, circuit);
  if (!BuildFailed(build) && !build.groundSeen && CircuitBuild(circuit).analogNodeCount != 0) ReportMissingGround(build, circuit);

  if (!BuildFailed(build)) {
    {
      StagePrompt prompt(status, kProcessingDigitalId);
      RunStage(build, BuildDigitalTables, build, run, circuit);
    }
    build.unknownCount = CountStateVariables(run.deviceLists, run.expr.values.runningAnalysisKind,
                                            CircuitBuild(circuit).analogNodeCount);
    if (!BuildFailed(build)) RunStage(build, ResolvePolyControlSources, build, run, circuit);
    if (!BuildFailed(build)) RunStage(build, LinkLossyLines, run, circuit);
    if (!BuildFailed(build)) RunStage(build, ResolveCurrentSwitchSources, build, run, circuit);

    build.vectorByteSize = (build.unknownCount + 3) * 8;
    const int states = CountIntegratedStates(run.deviceLists);
    build.stateVectorLength = 4 * states;
    // The run's vectors of unknowns and states get their size now: the device expressions
    // compiled next keep addresses in the solution, and the run sizing them again to the same
    // size keeps them in place.
    SizeRunEngineVectors(build, run, CircuitBuild(circuit).analogNodeCount, states);
  }

  {
    StagePrompt prompt(status, kProcessingExpressionsId);
    CompileDeviceExpressions(build, run, circuit);
  }

  if (!BuildFailed(build)) {
    CopyDeviceValues(run.deviceLists);
    RunStage(build, CheckCoreTurns, circuit);
    if (!BuildFailed(build)) RunStage(build, ParseNodeValueStatements, build, run, circuit);
  }

  if (circuit.IsSchematic()) {
    PropagateWireNodes(circuit);
  } else {
    CircuitBuild(circuit).partListEndAtStart = nullptr;
  }

  if (!CircuitBuild(circuit).digitalViewBuild && !special_run) {
    StagePrompt prompt(status, kCheckingLoopsId);
    if (!BuildFailed(build)) RunStage(build, CheckVoltageLoops, build, run, circuit, CircuitBuild(circuit).analogNodeCount);
    if (!BuildFailed(build) && DcPathToGroundCheck) {
      RunStage(build, CheckDcPathToGround, build, run, circuit, CircuitBuild(circuit).analogNodeCount);
    }
  }

  FreePolySourceData(run);
  if (!BuildFailed(build)) {
    const int result = BuildFunctionSourceUnknowns(run);
    if (result == kErrorOutOfMemory) {
      AbortNetlistOnMemoryError(build);
    } else if (result != kOk) {
      SetBuildError(build);
    }
  }

  if (circuit.IsSchematic()) CircuitBuild(circuit).schematicBuildMarks[1] = 1;

  if (BuildFailed(build)) {
    FinishSimulationRun(build, run, circuit);
  } else {
    ClearSimulationArrays(build, CircuitDefinitions(circuit), kReleaseAfterSuccess);
  }
  if (!BuildFailed(build) && run.expr.values.runningAnalysisKind == kKindAc) WarnZeroAcSources(run, circuit);

  build.noAnalogNodes = CircuitBuild(circuit).analogNodeCount == 0;
  if (!BuildFailed(build)) build.acExpressionsReadCurrents = AcExpressionsReadCurrents();

  if (!BuildFailed(build)) {
    EvaluateDefinitionValues(circuit);
    const int fault = CheckMathError(run.expr);
    if (fault != kOk) {
      ShowMessage("dE", circuit.window, fault);
      SetBuildError(build);
    }
  }

  status.SetStatusText(saved_status);
  return BuildFailed(build) ? kErrorReported : kOk;
}

int PrepareSimulation(NetlistBuildState& build, RunContext& run, Circuit& circuit, int mode) {
  int result = BuildSimulatorNetlist(build, run, circuit, mode);
  if (circuit.IsSchematic() && CircuitDefinitions(circuit).renamePartsRequested) {
    RenameParts(circuit);
    result = BuildSimulatorNetlist(build, run, circuit, mode);
  }
  return result;
}

int FlattenCircuit(NetlistBuildState& build, RunContext& run, Circuit& circuit, SchematicItem* only_item, int flags) {
  if (!BeginBuild(build, run, circuit)) return 1;
  FlatteningScope flattening(CircuitDefinitions(circuit));
  // Numbered first, so that a hidden node found missing now is the one reported.
  if (!NumberSchematicNodes(circuit, run.Status())) {
    SetBuildError(build);
    return kErrorReported;
  }
  BeginDefinitions(build, run, circuit);
  if (circuit.IsSchematic()) CircuitBuild(circuit).schematicBuildMarks[1] = 1;
  ResetComponentKindCounts();
  ParseText(build, run, circuit);
  if (!BuildFailed(build)) Expand(build, run, circuit, flags & kFlattenExpandMacros, only_item, (flags & kFlattenScanAtoD) != 0);
  if (!BuildFailed(build)) {
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      const int code = part->Definition();
      if (part->kind == kItemComponent && part->live == 1 && FindComponentDefinition(code)) ++ComponentKindCounts[code];
    }
  }
  if (!BuildFailed(build) && (flags & kFlattenFindModels)) FindPartModels(build, circuit, only_item);
  if (!BuildFailed(build)) RunStage(build, ParseOptionsStatement, build, run, circuit);
  return BuildFailed(build) ? 1 : 0;
}

int CollectCircuitDefinitions(NetlistBuildState& build, RunContext& run, Circuit* circuit) {
  if (circuit == nullptr) return 0;
  if (!BeginBuild(build, run, *circuit)) return 1;
  FlatteningScope flattening(CircuitDefinitions(*circuit));
  BeginDefinitions(build, run, *circuit);
  return BuildFailed(build) ? 1 : 0;
}
