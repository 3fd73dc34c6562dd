#include "netlist/netlist_build.h"

#include <algorithm>
#include <string>

#include "app/shell_hooks.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/node_numbering.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_math_fault.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/device_list_table.h"
#include "engine/run_host.h"
#include "engine/state_variable_numbering.h"
#include "models/model_type_table.h"
#include "circuit/component_definition.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_hooks.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"

namespace {

constexpr int kMissingGroundId = 10831;
constexpr int kMissingGroundNodeId = 10838;
constexpr int kHiddenNodeMissingId = 10860;
constexpr int kProcessingMacrosId = 17902;
constexpr int kProcessingDigitalId = 17905;
constexpr int kCheckingLoopsId = 17906;
constexpr int kProcessingExpressionsId = 17908;
constexpr int kNoTextReaderId = 17942;   // "%EText circuits cannot be simulated yet."
constexpr int kNoDigitalTablesId = 17943;  // "%EDigital parts cannot be simulated yet."

// Bits of the program's option word the build reads.
constexpr int kOptionSingleConnectionCheck = 0x10;
constexpr int kOptionDigitalEngineFlag = 0x4000;

constexpr size_t kSavedStatusLength = 100;
constexpr int kFreeAfterSuccess = 17;  // ClearSimulationArrays: bits 0 and 4
constexpr int kAcAnalysis = 1;

// Shows a stage's prompt in the status bar while the stage runs.
class StagePrompt {
 public:
  explicit StagePrompt(int id) { CurrentRunHost().ShowStatusPrompt(StringText(id)); }
  ~StagePrompt() { CurrentRunHost().ShowStatusPrompt(std::string()); }
  StagePrompt(const StagePrompt&) = delete;
  StagePrompt& operator=(const StagePrompt&) = delete;
};

// Runs a hook that returns a code; a non-zero code fails the build (the hook reported it).
template <class Hook, class... Args>
void RunStage(const Hook& hook, Args&&... args) {
  if (hook && hook(std::forward<Args>(args)...) != 0) SetBuildError();
}

// The start every entry point shares: the circuit becomes current, error messages fail its
// build, and the build error flag is clear.
void BeginBuild(Circuit& circuit) {
  MakeNetlistCircuitCurrent(circuit);
  InstallNetlistMessageHook();
  circuit.netlist.buildError = false;
}

// The definitions context (the global include file is read); its failure fails the build.
void BeginDefinitions(Circuit& circuit) {
  if (BeginNetlistDefinitions(circuit.netlist, false) != kOk) SetBuildError();
}

// While a circuit is flattened or its definitions are collected, part-name checks ask no
// question.
class FlatteningScope {
 public:
  FlatteningScope() : saved_(PartRenamingSuppressed) { PartRenamingSuppressed = true; }
  ~FlatteningScope() { PartRenamingSuppressed = saved_; }
  FlatteningScope(const FlatteningScope&) = delete;
  FlatteningScope& operator=(const FlatteningScope&) = delete;

 private:
  bool saved_;
};

// Renumbers a schematic and reports a hidden pin whose node name no grid text carries. False
// when the build cannot go on (the failure is reported).
bool NumberSchematicNodes(Circuit& circuit) {
  if (!circuit.IsSchematic()) return true;
  if (UpdateNodeNumbers(circuit, true) != kOk) return false;
  if (const SchematicItem* part = circuit.nodes.unresolvedHiddenPin) {
    ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(part), kHiddenNodeMissingId,
                circuit.nodes.unresolvedHiddenNode);
    return false;
  }
  return true;
}

// The text pass of a text circuit; without the SPICE reader a text circuit cannot be built.
void ParseText(Circuit& circuit) {
  if (circuit.IsSchematic() || BuildFailed()) return;
  const NetlistBuildHooks& hooks = BuildHooks();
  const int result = hooks.parseTextCircuit ? hooks.parseTextCircuit(circuit) : kNoTextReaderId;
  if (result != kOk) {
    ShowMessage("dE", circuit.window, result);
    SetBuildError();
  }
}

// The node counts of a schematic while nothing expands it and numbers its nodes after
// expansion: the highest node its numbering gave to an analog pin, and to a digital pin.
void CountSchematicNodes(Circuit& circuit) {
  int analog = 0;
  int digital = 0;
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    for (int i = 0; i < static_cast<int>(part->pinNodes.size()); ++i) {
      int& highest = IsDigitalPin(part, i) == 1 ? digital : analog;
      highest = std::max(highest, static_cast<int>(part->pinNodes[i]));
    }
  }
  circuit.build.analogNodeCount = analog;
  circuit.build.digitalNodeCount = digital;
}

void Expand(Circuit& circuit, int expand, SchematicItem* only_item, bool scan_atod) {
  const NetlistBuildHooks& hooks = BuildHooks();
  if (hooks.expandSubcircuits) {
    if (hooks.expandSubcircuits(circuit, expand, only_item, scan_atod) != 0) SetBuildError();
  } else if (circuit.IsSchematic()) {
    CountSchematicNodes(circuit);
  }
}

// Until the build's clearing stage exists, the text lines the build appended (the text area's
// and the global include file's statements) are dropped here, so that the next build starts
// from the circuit's own lines again.
void DropAppendedTextLines(NetlistDefinitions& defs) {
  if (defs.textLinesEnd == nullptr) {
    defs.textLines.FreeAll();
  } else if (defs.textLinesEnd->next != nullptr) {
    defs.textLines.TruncateAt(defs.textLinesEnd->next);
  }
}

// The digital tables; without the digital engine a circuit with digital parts fails, naming the
// first of them.
void BuildDigitalTables(Circuit& circuit) {
  const NetlistBuildHooks& hooks = BuildHooks();
  if (hooks.buildDigitalTables) {
    RunStage(hooks.buildDigitalTables, circuit);
    return;
  }
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    const ComponentDefinition* definition = FindComponentDefinition(part->Definition());
    if (part->live != 1 || definition == nullptr || definition->domain != kDomainDigital) continue;
    ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(part), kNoDigitalTablesId);
    SetBuildError();
    return;
  }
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
void FindPartModels(Circuit& circuit, SchematicItem* only_item) {
  NetlistDefinitions& defs = circuit.netlist;
  for (SchematicItem* part = circuit.items.head; part != nullptr && !BuildFailed(); part = part->next) {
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
        if (!ExpandPartAttribute(*part, attribute, name)) break;
        FindModelStatement(defs, type, part->scopeIndex, name);
        if (BuildFailed()) break;
      }
    }
    if (TypeAllowsAttribute(code, kAttrIoModel)) {
      if (!ExpandPartAttribute(*part, kAttrIoModel, name)) break;
      FindModelStatement(defs, kModelDigitalIo, part->scopeIndex, name);
    }
  }
}

}  // namespace

void ReportMissingGround(Circuit& circuit) {
  ShowMessage("dE", circuit.window, circuit.IsSchematic() ? kMissingGroundId : kMissingGroundNodeId);
  SetBuildError();
}

int BuildSimulatorNetlist(Circuit& circuit, int mode) {
  const NetlistBuildHooks& hooks = BuildHooks();
  NetlistBuildState& state = NetlistBuild;
  BeginBuild(circuit);
  // A transfer-function or sensitivity run skips the loop checks and the last vectors.
  const bool special_run = circuit.build.analysisDialogActive != nullptr && *circuit.build.analysisDialogActive != 0;
  RenamePartsRequested = false;

  if (!NumberSchematicNodes(circuit)) {
    SetBuildError();
    return kErrorReported;
  }

  const std::string saved_status = hooks.statusText ? hooks.statusText().substr(0, kSavedStatusLength) : std::string();
  state.initialConditionsGiven = false;
  state.nodesetGiven = false;
  state.groundSeen = false;
  // Only a floating-point fault met during the build fails it.
  ClearStaleFaults();

  BeginDefinitions(circuit);
  if (circuit.IsSchematic()) circuit.build.schematicBuildMarks[0] = 0;
  circuit.build.partListEndAtStart = circuit.items.tail;

  ParseText(circuit);

  if (!BuildFailed()) {
    RunStage(hooks.parseOptionsStatement, circuit);
    if (!circuit.IsSchematic() && hooks.setDefaultAnalysisTemperature) hooks.setDefaultAnalysisTemperature(circuit);
    state.reciprocalGmin = ExprEngine.gmin > 0.0 ? 1.0 / ExprEngine.gmin : 0.0;
    StagePrompt prompt(kProcessingMacrosId);
    Expand(circuit, mode, nullptr, true);
    circuit.build.analogNodesAfterExpansion = circuit.build.analogNodeCount;
    circuit.build.digitalNodesAfterExpansion = circuit.build.digitalNodeCount;
    if (!BuildFailed()) {
      if (hooks.collectNodeValueStatements) hooks.collectNodeValueStatements(circuit);
      if (hooks.applyNumdgtFormats) hooks.applyNumdgtFormats(circuit);
    }
  }

  if (!BuildFailed()) {
    RunStage(hooks.checkNodeConnections, circuit, (OperationalOptions() & kOptionSingleConnectionCheck) != 0);
    state.digitalOptionFlag = (OperationalOptions() & kOptionDigitalEngineFlag) != 0;
  }

  if (!BuildFailed()) BuildDevicesFromComponents(circuit);
  if (circuit.items.count > 1000 && hooks.setStatusText) hooks.setStatusText(std::string());
  if (circuit.build.transferFunctionRequested && hooks.addTransferFunctionInput) hooks.addTransferFunctionInput(circuit);
  if (!BuildFailed()) RunStage(hooks.buildCouplings, circuit);
  if (hooks.matchSwitchInductors) hooks.matchSwitchInductors(circuit);
  if (!BuildFailed() && !state.groundSeen && circuit.build.analogNodeCount != 0) ReportMissingGround(circuit);

  if (!BuildFailed()) {
    {
      StagePrompt prompt(kProcessingDigitalId);
      BuildDigitalTables(circuit);
    }
    state.unknownCount = CountStateVariables(circuit.build.analogNodeCount);
    if (!BuildFailed()) RunStage(hooks.resolvePolyControlSources, circuit);
    if (!BuildFailed()) RunStage(hooks.linkLossyLines, circuit);
    if (!BuildFailed()) RunStage(hooks.resolveCurrentSwitchSources, circuit);

    state.vectorByteSize = (state.unknownCount + 3) * 8;
    const int states = CountIntegratedStates();
    state.stateVectorLength = 4 * states;
    if (hooks.allocateEngineVectors && !hooks.allocateEngineVectors(state.unknownCount, states)) {
      AbortNetlistOnMemoryError();
    }
  }

  {
    StagePrompt prompt(kProcessingExpressionsId);
    if (hooks.compileDeviceExpressions) hooks.compileDeviceExpressions(circuit);
  }

  if (!BuildFailed()) {
    if (hooks.copyDeviceValues) hooks.copyDeviceValues();
    RunStage(hooks.checkCoreTurns, circuit);
    if (!BuildFailed()) RunStage(hooks.parseNodeValueStatements, circuit);
  }

  if (circuit.IsSchematic()) {
    PropagateWireNodes(circuit);
  } else {
    circuit.build.partListEndAtStart = nullptr;
  }

  if (!circuit.build.digitalViewBuild && !special_run) {
    StagePrompt prompt(kCheckingLoopsId);
    if (!BuildFailed()) RunStage(hooks.checkVoltageLoops, circuit, circuit.build.analogNodeCount);
    if (!BuildFailed() && DcPathToGroundCheck) {
      RunStage(hooks.checkDcPathToGround, circuit, circuit.build.analogNodeCount);
    }
  }

  if (hooks.freePolySourceData) hooks.freePolySourceData();
  if (!BuildFailed() && hooks.buildFunctionSourceUnknowns) {
    const int result = hooks.buildFunctionSourceUnknowns();
    if (result == kErrorOutOfMemory) {
      AbortNetlistOnMemoryError();
    } else if (result != kOk) {
      SetBuildError();
    }
  }
  if (!BuildFailed() && !special_run && hooks.allocateRunVectors && !hooks.allocateRunVectors(state.unknownCount)) {
    AbortNetlistOnMemoryError();
  }

  if (circuit.IsSchematic()) circuit.build.schematicBuildMarks[1] = 1;

  const DefinitionsHooks& definitions_hooks = ProgramDefinitionsHooks();
  if (BuildFailed()) {
    if (hooks.finishSimulationRun) hooks.finishSimulationRun(circuit);
  } else if (definitions_hooks.clear_simulation_arrays) {
    definitions_hooks.clear_simulation_arrays(circuit.netlist, kFreeAfterSuccess);
  }
  if (!definitions_hooks.clear_simulation_arrays) DropAppendedTextLines(circuit.netlist);
  if (!BuildFailed() && ExprEngine.runningAnalysisKind == kAcAnalysis && hooks.warnZeroAcSources) {
    hooks.warnZeroAcSources(circuit);
  }

  state.noAnalogNodes = circuit.build.analogNodeCount == 0;
  if (!BuildFailed()) state.acExpressionsReadCurrents = hooks.acExpressionsReadCurrents && hooks.acExpressionsReadCurrents();

  if (!BuildFailed()) {
    if (hooks.evaluateDefinitionValues) hooks.evaluateDefinitionValues(circuit);
    const int fault = CheckMathError();
    if (fault != kOk) {
      ShowMessage("dE", circuit.window, fault);
      SetBuildError();
    }
  }

  if (hooks.setStatusText) hooks.setStatusText(saved_status);
  return BuildFailed() ? kErrorReported : kOk;
}

int PrepareSimulation(Circuit& circuit, int mode) {
  int result = BuildSimulatorNetlist(circuit, mode);
  if (circuit.IsSchematic() && RenamePartsRequested) {
    if (BuildHooks().renameParts) BuildHooks().renameParts(circuit);
    result = BuildSimulatorNetlist(circuit, mode);
  }
  return result;
}

int FlattenCircuit(Circuit& circuit, SchematicItem* only_item, int flags) {
  const NetlistBuildHooks& hooks = BuildHooks();
  FlatteningScope flattening;
  BeginBuild(circuit);
  // Numbered first, so that a hidden node found missing now is the one reported.
  if (!NumberSchematicNodes(circuit)) {
    SetBuildError();
    return kErrorReported;
  }
  BeginDefinitions(circuit);
  if (circuit.IsSchematic()) circuit.build.schematicBuildMarks[1] = 1;
  ResetComponentKindCounts();
  ParseText(circuit);
  if (!BuildFailed()) Expand(circuit, flags & kFlattenExpandMacros, only_item, (flags & kFlattenScanAtoD) != 0);
  if (!BuildFailed()) {
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      const int code = part->Definition();
      if (part->kind == kItemComponent && part->live == 1 && FindComponentDefinition(code)) ++ComponentKindCounts[code];
    }
  }
  if (!BuildFailed() && (flags & kFlattenFindModels)) FindPartModels(circuit, only_item);
  if (!BuildFailed()) RunStage(hooks.parseOptionsStatement, circuit);
  return BuildFailed() ? 1 : 0;
}

int CollectCircuitDefinitions(Circuit* circuit) {
  if (circuit == nullptr) return 0;
  FlatteningScope flattening;
  BeginBuild(*circuit);
  BeginDefinitions(*circuit);
  return BuildFailed() ? 1 : 0;
}
