/*
 * Copies the setup of one analysis kind into the inputs of a run and, in the other direction,
 * writes back limits, stepping and Monte Carlo options. Option word, temperature type and sweep
 * methods are not written back.
 */
#include "plots/analysis_run_inputs.h"

#include "plots/waveform_rows.h"

RunInputs RunInputsOf(const AnalysisSetups& setups, int analysis_kind) {
  RunInputs inputs;
  inputs.dcSweepMethods = setups.dcSweepMethods;
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) {
    inputs.options = 0;
    return inputs;
  }
  const AnalysisKindSetup& setup = setups.kinds[static_cast<size_t>(analysis_kind)];
  inputs.limits = setup.limits;
  inputs.options = setup.options;
  inputs.temperatureIsList = setup.temperatureType == kTemperatureList;
  inputs.stepping = setup.stepping;
  inputs.monteCarlo = setup.monteCarlo;
  return inputs;
}

void KeepRunInputs(AnalysisSetups& setups, int analysis_kind, const RunInputs& inputs) {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return;
  AnalysisKindSetup& setup = setups.kinds[static_cast<size_t>(analysis_kind)];
  setup.limits = inputs.limits;
  // Stepping or Monte Carlo options absent from the inputs leave the stored ones as they were.
  if (inputs.stepping) setup.stepping = *inputs.stepping;
  if (inputs.monteCarlo) setup.monteCarlo = *inputs.monteCarlo;
}
