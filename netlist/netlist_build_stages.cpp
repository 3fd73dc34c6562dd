/*
 * Binds each stage of a netlist build to the function that carries it out and keeps the one table
 * the program calls them through. The constructor fills a table with the real functions, and
 * BuildStages() hands out the shared instance by reference, so an entry replaced through it
 * changes what every later caller runs. A program state reset assigns a newly constructed table
 * over the shared one.
 */
#include "netlist/netlist_build_stages.h"

#include "circuit/part_renaming.h"
#include "core/program_state.h"
#include "engine/engine_vectors.h"
#include "models/device_values.h"
#include "netlist/circuit_checks.h"
#include "netlist/defines.h"
#include "netlist/device_expressions.h"
#include "netlist/device_links.h"
#include "netlist/digital_tables.h"
#include "netlist/macro_files.h"
#include "netlist/model_libraries.h"
#include "netlist/model_run_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/options_statement.h"
#include "netlist/simulation_arrays.h"
#include "netlist/spice_reader.h"
#include "netlist/subcircuit_expansion.h"

// A stage needs both a member in the header and an entry here: one left out still compiles, but
// its std::function stays empty and calling it throws std::bad_function_call.
NetlistBuildStages::NetlistBuildStages()
    : resetSpiceReader(&ResetSpiceReader),
      parseDefine(&ParseDefine),
      defineFunction(&DefineFunction),
      readScopeInclude(&ReadScopeInclude),
      prepareDefinitions(&PrepareDefinitions),
      expandDefines(&ExpandDefines),
      findLibraryModel(&FindLibraryModel),
      applyRunState(&ApplyRunState),
      clearSimulationArrays(&ClearSimulationArrays),
      parseTextCircuit(&ParseTextCircuit),
      parseOptionsStatement(&ParseOptionsStatement),
      setDefaultAnalysisTemperature(&SetDefaultAnalysisTemperature),
      expandSubcircuits(&ExpandSubcircuits),
      collectNodeValueStatements(&CollectNodeValueStatements),
      applyNumdgtFormats(&ApplyNumdgtFormats),
      checkNodeConnections(&CheckNodeConnections),
      addTransferFunctionInput(&AddTransferFunctionInput),
      buildCouplings(&BuildCouplings),
      matchSwitchInductors(&MatchSwitchInductors),
      buildDigitalTables(&BuildDigitalTables),
      resolvePolyControlSources(&ResolvePolyControlSources),
      linkLossyLines(&LinkLossyLines),
      resolveCurrentSwitchSources(&ResolveCurrentSwitchSources),
      allocateEngineVectors(&AllocateEngineVectors),
      compileDeviceExpressions(&CompileDeviceExpressions),
      copyDeviceValues(&CopyDeviceValues),
      checkCoreTurns(&CheckCoreTurns),
      parseNodeValueStatements(&ParseNodeValueStatements),
      checkVoltageLoops(&CheckVoltageLoops),
      checkDcPathToGround(&CheckDcPathToGround),
      freePolySourceData(&FreePolySourceData),
      buildFunctionSourceUnknowns(&BuildFunctionSourceUnknowns),
      allocateRunVectors(&AllocateRunVectors),
      finishSimulationRun(&FinishSimulationRun),
      warnZeroAcSources(&WarnZeroAcSources),
      acExpressionsReadCurrents(&AcExpressionsReadCurrents),
      evaluateDefinitionValues(&EvaluateDefinitionValues),
      renameParts(&RenameParts) {}

NetlistBuildStages& BuildStages() {
  // Made on the first call, so static initializers in other source files can use the table
  // whatever order they run in.
  static NetlistBuildStages stages;
  return stages;
}

namespace {

// Assigning into the existing table keeps references from BuildStages() valid across a reset.
const ProgramStateJoin kNetlistBuildStagesReset([] { BuildStages() = NetlistBuildStages(); });

}  // namespace
