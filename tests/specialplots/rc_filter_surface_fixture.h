// An RC low-pass filter run as an AC analysis with its resistor and capacitor both stepped, by
// the analysis run driver with plot data as the plot view: V1 (AC 1) on N1, R1 from N1 to N2, C1
// from N2 to ground; graph 0 plots DB(V(N2)) against F. R1 takes 1k to 5k and C1 100n to 500n,
// five values each, so the analysis stores 25 runs (C1 changing fastest).
#pragma once

#include <cmath>
#include <numbers>

#include "core/error_codes.h"
#include "engine/ac_run.h"
#include "netlist/analysis_run_driver.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "tests/netlist/schematic_circuit_fixture.h"

class RcFilterSurfaceTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    V("V1", 1, 0, "DC 0 AC 1");
    R("R1", 1, 2, "1k");
    C("C1", 2, 0, "100n");
    AnalysisKindSetup& ac = Ac();
    WaveformRow row;
    InitWaveformRow(row);
    row.xExpression = "F";
    row.yExpression = "DB(V(N2))";
    row.xRange = "Auto";
    row.yRange = "Auto";
    row.plotGroup = '1';
    row.options = kWaveformLinearY;
    ac.rows = {row};
    ac.limits[kAcFrequencyRange] = "10K,10";
    ac.limits[kAcPoints] = "61";
    ac.options = kAcStepLog | kLimitsOperatingPoint;
    Step(0, "R1", "1k", "5k", "1k");
    Step(1, "C1", "100n", "500n", "100n");
  }

  AnalysisKindSetup& Ac() { return data.setups.kinds[kKindAc]; }

  void Step(int entry, const char* name, const char* from, const char* to, const char* step) {
    StepEntryTexts& e = Ac().stepping.entries[static_cast<size_t>(entry)];
    e.name = name;
    e.param = "Value";
    e.from = from;
    e.to = to;
    e.value = step;
    e.flags = kStepOn | kStepLinear | kStepComponent;
  }

  int Run() {
    AnalysisRunResults results(data);
    ResetRunControl();
    AnalysisRunDriver driver(circuit_);
    if (const int start = driver.StartAnalysis(kKindAc); start != kOk) return start;
    data.nodeNames = {{"N1", Node(1)}, {"N2", Node(2)}};
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.setups, kKindAc), results);
    driver.EndAnalysis(true);
    return result;
  }

  // The filter's gain in decibels at f.
  static double GainDb(double f, double r, double c) {
    const double wrc = 2 * std::numbers::pi * f * r * c;
    return -10.0 * std::log10(1.0 + wrc * wrc);
  }

  AnalysisData data;
};
