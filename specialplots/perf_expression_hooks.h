// The performance functions and the stored waveforms inside expressions: installs the evaluator's
// hooks that read a plotted waveform's stored value at a point and run a performance function
// over the last run of the plot data whose graphs the expression was bound to
// (plots/stored_waveform_binding.h). InstallProgramServices calls it.
#pragma once

void InstallPerformanceExpressionHooks();
