/*
 * Runs a circuit once, quietly, for its operating point and copies the result into the circuit's
 * node labels. ComputeDynamicDcOperatingPoint builds through an AnalysisRunDriver, runs, lets
 * KeepNodeValues read the engine and then ends the analysis.
 */
#include "editors/components/dynamic_dc.h"

#include "circuit/circuit.h"
#include "circuit/node_numbering_state.h"
#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "editors/schematic/value_labels.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/netlist_build_state.h"

void KeepNodeValues(Circuit& circuit, const EngineState& state, const DigitalRun* digital) {
  NodeNumberingState& nodes = circuit.nodes;
  // Labels count from 1, and the size test guards against a count larger than the vector. An
  // analog label whose index is 0 or outside the solution keeps its old value.
  for (int n = 1; n <= nodes.labelCount && static_cast<size_t>(n) < nodes.labels.size(); ++n) {
    NodeLabel& label = nodes.labels[static_cast<size_t>(n)];
    if (label.domain == kLabelDigital) {
      if (digital != nullptr) label.value = digital->NodeStateOf(kPresentStates, label.index);
    } else if (label.index > 0 && static_cast<size_t>(label.index) < state.solution.size()) {
      label.value = state.solution[static_cast<size_t>(label.index)];
    }
  }
}

bool OperatingPointDialogRun(Circuit& circuit) {
  const CircuitBuildState& build = CircuitBuild(circuit);
  // The request is a pointer to a flag held elsewhere, so both the pointer and the flag have to be
  // set.
  return build.transferFunctionRequested || (build.BuildOnlyRequest != nullptr && *build.BuildOnlyRequest != 0);
}

int ComputeDynamicDcOperatingPoint(Circuit& circuit, RunInputs inputs, std::vector<ValueLabel>* labels,
                                   bool* start_failed) {
  // The start and the build show on the status the run's inputs name (a quiet one that keeps the
  // status bar's text), as the run does.
  AnalysisRunDriver driver(circuit, inputs.status);
  driver.QuietRun = true;
  driver.RunAnalysis(kKindTransient, false);
  if (start_failed != nullptr) *start_failed = driver.BuildError != kOk || driver.Engine() == nullptr;
  if (driver.BuildError != kOk) return driver.BuildError;
  if (driver.Engine() == nullptr) return kErrorReported;
  // The inputs were passed by value, so these changes do not reach the caller.
  inputs.quiet = true;
  inputs.options |= kLimitsOperatingPoint | kLimitsOperatingPointOnly;
  RecordingRunResults results;
  results.KeepSolutions(false);
  const int result = driver.RunSetUpAnalysis(inputs, results);
  if (result == kOk) {
    // The values must be copied before EndAnalysis, while the engine and digital run are still
    // there to read.
    KeepNodeValues(circuit, *driver.Engine(), driver.Context().digital.get());
    if (labels != nullptr) driver.InContext([&] { BuildSchematicValueLabels(*labels, circuit, *driver.Engine()); });
  }
  // Reached after a failed run too, so a started analysis is ended either way.
  driver.EndAnalysis(true);
  return result;
}
