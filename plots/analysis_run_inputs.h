// The run inputs of an analysis kind from what the plot view keeps of it, and the inputs a run
// ended with kept again: the limits as the run filled them, the stepping entries and the Monte
// Carlo options as it corrected them.
#pragma once

#include "engine/run_inputs.h"

struct AnalysisSetups;

// The inputs of a run of `analysis_kind` (0 transient, 1 AC, 2 DC) from the setups: its limits,
// option word, temperature type, stepping entries and Monte Carlo options, and the DC sweep
// methods. The plot view's own values (quiet run, run mode, message owner) are left at their
// defaults for the caller to set.
RunInputs RunInputsOf(const AnalysisSetups& setups, int analysis_kind);

// Keeps the values a run of `analysis_kind` changed in its inputs in the setups.
void KeepRunInputs(AnalysisSetups& setups, int analysis_kind, const RunInputs& inputs);
