// The texts of a DC sweep variable: its name ("V1", "TEMP", "PARAM R", "NPN Q1(BF)") and its
// range or list. A name text is classified or refused with one of its messages; a range that is
// read steps from its start towards its end, every value inside the range, and never stays on
// one value.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/dc_sweep.h"
#include "engine/dc_sweep_text.h"
#include "engine/run_control.h"
#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();

  const std::string name(input.Text('\n'));
  const SweepVariableText parsed = ParseSweepVariableText(name);
  if (parsed.error == kOk) {
    if (parsed.kind < kSweepVariableParam || parsed.kind > kSweepVariableSource) fuzz::Fail("a read name has a kind");
    if (parsed.kind != kSweepVariableTemperature && parsed.name.empty()) fuzz::Fail("a read name is not empty");
  } else if (parsed.error != 13582 && parsed.error != 13583 && parsed.error != 13530) {
    fuzz::Fail("a refused name gives one of its messages");
  }

  constexpr int kMethods[] = {kDcSweepAuto, kDcSweepLinear, kDcSweepLogarithmic, kDcSweepList};
  LimitsFieldTexts texts{};
  texts[kDcVariable1Range] = std::string(input.Rest());
  DcSweepVariable v;
  v.method = kMethods[mode & 3];
  RunContext run;
  if (EvaluateSweepRange(run, texts, kDcVariable1Range, v) != kOk) return 0;
  if (SetupSweepStep(v, (mode & 4) == 0) != kOk || PrepareSweepStep(v) != kOk) return 0;
  CountSweepPoints(v);
  InitSweepValue(v);
  const double low = std::min(v.end, v.start);
  const double high = std::max(v.end, v.start);
  double previous = 0.0;
  for (int done = 0; done < 2000 && StepToNextSweepValue(v, done); ++done) {
    if (v.method != kDcSweepList) {
      if (!(v.value >= low && v.value <= high)) fuzz::Fail("a value stays inside the range");
      if (done > 0 && v.value == previous) fuzz::Fail("each value moves on");
    }
    previous = v.value;
  }
  return 0;
}
