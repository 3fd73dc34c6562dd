// An RC low-pass filter run as an AC analysis with its resistor and capacitor both stepped, by
// the analysis run driver with plot data as the plot view: V1 (AC 1) on N1, R1 from N1 to N2, C1
// from N2 to ground; graph 0 plots DB(V(N2)) against F. R1 takes 1k to 5k and C1 100n to 500n,
// five values each, so the analysis stores 25 runs (C1 changing fastest).
#pragma once

#include <cmath>
#include <numbers>

#include "core/error_codes.h"
#include "engine/ac_run.h"
#include "tests/specialplots/rc_step_fixture.h"

class RcFilterSurfaceTest : public RcStepTest {
 protected:
  void SetUp() override {
    RcStepTest::SetUp();
    SetAttribute(circuit_, *source, kAttrValue, "DC 0 AC 1");
    SetAttribute(circuit_, *capacitor, kAttrValue, "100n");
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
    StepPartValue(ac.stepping.entries[0], "R1", "1k", "5k", "1k");
    StepPartValue(ac.stepping.entries[1], "C1", "100n", "500n", "100n");
  }

  AnalysisKindSetup& Ac() { return data.Setups().kinds[kKindAc]; }

  int Run() {
    AnalysisRunResults results(data);
    return RunKind(kKindAc, results);
  }

  // The filter's gain in decibels at f.
  static double GainDb(double f, double r, double c) {
    const double wrc = 2 * std::numbers::pi * f * r * c;
    return -10.0 * std::log10(1.0 + wrc * wrc);
  }

};
