// The transient run in progress as the Laplace and frequency-table sources see it: the count and
// interval of the samples of their impulse responses, the run's stop time, its state-variables
// mode, and a serial number that changes with every run (they compute their responses once per
// run). The transient run writes it into its context (RunContext::dspSampling) before each run.
#pragma once

struct TransientDspSampling {
  int count = 0;
  double interval = 0.0;
  double stopTime = 0.0;
  int stateVariablesMode = 0;
  int runSerial = 0;
};
