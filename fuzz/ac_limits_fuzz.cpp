// The AC limits a user types: the frequency range (two values, one value, or a list), the number
// of points and the maximum change, read for a run under every step method, then walked
// through the frequency sequence they give.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/ac_run.h"
#include "engine/analysis_limits.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::string range(input.Text('\n'));
  const std::string points(input.Text('\n'));
  const std::string change(input.Rest());

  RunContext run;
  RunInputs inputs;
  inputs.options = static_cast<uint32_t>(mode & 3) << 12;
  LimitsFieldTexts& texts = inputs.limits;
  texts[kAcFrequencyRange] = range;
  texts[kAcPoints] = points;
  texts[kAcMaxChange] = change;
  AcSettings settings;
  if (ReadAcFrequencyRange(run, inputs, settings) == 0) {
    if (settings.method != kAcStepList && settings.high < settings.low) fuzz::Fail("a range read high below low");
    if (settings.points < 1) fuzz::Fail("a point count below 1");
    // The sequence is finite and ends on the high frequency (a list on its last entry).
    AcFrequencySteps steps;
    steps.SetUpAcStepping(settings);
    double f = 0.0;
    double last = 0.0;
    long count = 0;
    while (count < 200000 && steps.NextAcFrequency(f)) {
      if (std::isnan(f)) fuzz::Fail("a NaN frequency");
      steps.AcceptAcPoint(false, 0.0, 0.0);
      last = f;
      ++count;
    }
    if (count == 0) fuzz::Fail("no frequency at all");
    const bool bounded = settings.method == kAcStepList || (settings.method == kAcStepLinear && settings.points < 200000) ||
                         (settings.method == kAcStepLog && settings.points < 200000);
    if (bounded && count >= 200000) fuzz::Fail("a sequence longer than its point count");
    if (count < 200000 && settings.method != kAcStepList && last != settings.high) fuzz::Fail("the last point is the high frequency");
  }
  return 0;
}
