// The stages of a netlist build, as the build driver (netlist/netlist_build.cpp) and the
// definitions context call them. Each stage is a plain function declared in its owner's header;
// a stage whose subsystem is not built yet is a stub in a file of its own (*_stub.cpp) that the
// subsystem replaces.
//
// The callers reach every stage through this table, whose entries point at those functions and
// which the program never changes. It is the tests' seam: a test replaces an entry with a
// ScopedOverride (core/scoped_override.h) to record the order of the stages or to stand in for
// a stage; ResetProgramState() puts every entry back.
#pragma once

#include <functional>
#include <string>

class Circuit;
struct NetlistDefinitions;
struct NetlistTextLine;
struct SchematicItem;
struct SimModel;

struct NetlistBuildStages {
  NetlistBuildStages();

  // The definitions context (netlist/definitions_context.cpp), in the order it calls them.
  std::function<int()> resetSpiceReader;
  std::function<int(NetlistDefinitions&, const std::string& line, int scope, int lineNumber, int mode)>
      parseDefine;
  std::function<int(NetlistDefinitions&, const NetlistTextLine& line, int kind)> defineFunction;
  std::function<int(NetlistDefinitions&, const std::string& line, int scope)> readScopeInclude;
  std::function<int(NetlistDefinitions&, int scope)> prepareDefinitions;
  std::function<int(NetlistDefinitions&, int scope, const std::string& text, std::string& out)> expandDefines;
  std::function<int(NetlistDefinitions&, int type, const std::string& name)> findLibraryModel;
  std::function<void(NetlistDefinitions&, SimModel&)> applyRunState;
  std::function<void(NetlistDefinitions&, int flags)> clearSimulationArrays;

  // The build driver, in the order it calls them.
  std::function<int(Circuit&)> parseTextCircuit;
  std::function<int(Circuit&)> parseOptionsStatement;
  std::function<void(Circuit&)> setDefaultAnalysisTemperature;
  std::function<int(Circuit&, int expand, SchematicItem* only_item, bool scan_atod)> expandSubcircuits;
  std::function<void(Circuit&)> collectNodeValueStatements;
  std::function<void(Circuit&)> applyNumdgtFormats;
  std::function<int(Circuit&, bool single_connection_check)> checkNodeConnections;
  std::function<void(Circuit&)> addTransferFunctionInput;
  std::function<int(Circuit&)> buildCouplings;
  std::function<void(Circuit&)> matchSwitchInductors;
  std::function<int(Circuit&)> buildDigitalTables;
  std::function<int(Circuit&)> resolvePolyControlSources;
  std::function<int(Circuit&)> linkLossyLines;
  std::function<int(Circuit&)> resolveCurrentSwitchSources;
  std::function<bool(int unknowns, int states)> allocateEngineVectors;
  std::function<void(Circuit&)> compileDeviceExpressions;
  std::function<void()> copyDeviceValues;
  std::function<int(Circuit&)> checkCoreTurns;
  std::function<int(Circuit&)> parseNodeValueStatements;
  std::function<int(Circuit&, int analog_nodes)> checkVoltageLoops;
  std::function<int(Circuit&, int analog_nodes)> checkDcPathToGround;
  std::function<void()> freePolySourceData;
  std::function<int()> buildFunctionSourceUnknowns;
  std::function<bool(int unknowns)> allocateRunVectors;
  std::function<void(Circuit&)> finishSimulationRun;
  std::function<void(Circuit&)> warnZeroAcSources;
  std::function<bool()> acExpressionsReadCurrents;
  std::function<void(Circuit&)> evaluateDefinitionValues;
  std::function<void(Circuit&)> renameParts;
};

// The stages in use.
NetlistBuildStages& BuildStages();
