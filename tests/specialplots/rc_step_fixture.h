// An RC circuit charging from 0 V, run by the analysis run driver with plot data as the plot
// view: V1 (1 V) on N1, R1 from N1 to N2, C1 1u from N2 to ground. Graph 0 plots V(N2); tests
// add rows, stepping or Monte Carlo settings before Run(), or change the parts' values.
#pragma once

#include <string>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "netlist/analysis_run_driver.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "tests/netlist/schematic_circuit_fixture.h"

inline WaveformRow PlotRow(const char* x, const char* y, char group) {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = x;
  row.yExpression = y;
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = group;
  row.options = kWaveformLinearX | kWaveformLinearY;
  return row;
}

// A stepping entry that steps a part's value linearly from `from` to `to`.
inline void StepPartValue(StepEntryTexts& entry, const char* part, const char* from, const char* to, const char* step) {
  entry.name = part;
  entry.param = "Value";
  entry.from = from;
  entry.to = to;
  entry.value = step;
  entry.flags = kStepOn | kStepLinear | kStepComponent;
}

class RcStepTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    source = &V("V1", 1, 0, "1");
    resistor = &R("R1", 1, 2, "1k");
    capacitor = &C("C1", 2, 0, "1u");
    AnalysisKindSetup& transient = Transient();
    transient.rows = {PlotRow("T", "V(N2)", '1')};
    transient.limits[kTransientTimeRange] = "3m";
    transient.limits[kTransientMaxStep] = "2u";
    transient.options = 0;  // no operating point: the capacitor starts empty
  }

  AnalysisKindSetup& Transient() { return data.Setups().kinds[kKindTransient]; }

  // Steps R1's value linearly from `from` to `to`.
  void StepResistor(const char* from, const char* to, const char* step) {
    StepPartValue(Transient().stepping.entries[0], "R1", from, to, step);
  }

  // One transient analysis from its start to its end; the run's result.
  int Run() {
    AnalysisRunResults results(data);
    return Run(results);
  }
  int Run(AnalysisRunResults& results) { return RunKind(kKindTransient, results); }
  // One analysis of a kind from its start to its end, N1 and N2 named; the run's result.
  int RunKind(int kind, AnalysisRunResults& results) {
    ResetRunControl(run_);
    AnalysisRunDriver driver(circuit_);
    if (const int start = driver.StartAnalysis(kind); start != kOk) return start;
    data.nodeNames = {{"N1", Node(1)}, {"N2", Node(2)}};
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kind), results);
    driver.EndAnalysis(true);
    return result;
  }

  AnalysisData data;
  SchematicItem* source = nullptr;
  SchematicItem* resistor = nullptr;
  SchematicItem* capacitor = nullptr;
};
