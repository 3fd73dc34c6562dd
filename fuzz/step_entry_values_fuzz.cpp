// The values of a stepping entry as the user types them: From, To and the step (or a list) read
// for the Linear, Log or List method, counted, and walked through first, next and restore on a
// plain value, nested with a second entry or simultaneous.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/run_context.h"
#include "engine/run_control.h"
#include "fuzz/fuzz_support.h"
#include "netlist/parameter_stepping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  // A run of the input's own, current on the thread as an analysis's run is.
  RunContext own_run;
  const ScopedRunContext current(own_run);
  StepEntryTexts texts;
  texts.from = std::string(input.Text('\n'));
  texts.to = std::string(input.Text('\n'));
  texts.value = std::string(input.Rest());
  static constexpr int kMethods[] = {kStepLinear, kStepLog, kStepList, kStepLinear};
  SteppingRun run;
  run.simultaneous = (mode & 4) != 0;
  double values[2] = {0.5, -0.5};
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    StepEntry& entry = run.entries[static_cast<size_t>(3 * i)];
    entry.method = kMethods[(mode >> (3 * i)) & 3];
    own_run.control.fatalError = 0;
    if (ParseStepEntryValues(entry, texts, own_run.expr, &own_run) != 0) continue;
    if (own_run.control.fatalError != 0) fuzz::Fail("values read after a message");
    entry.steps = CountEntrySteps(entry);
    if (entry.steps < 1 || entry.steps > 1001) fuzz::Fail("a step count outside 1..1001");
    if (entry.method == kStepList && entry.list.empty()) fuzz::Fail("an empty list read");
    if (entry.steps > kMaxStepsPerEntry) continue;
    entry.target = &values[i];
    entry.partValue = entry.resolved = entry.firstCall = true;
    any = true;
  }
  if (!any) return 0;
  run.active = true;
  SetStepsToFirst(run);
  bool rebuilt = false;
  const int a = run.entries[0].resolved ? run.entries[0].steps : 1;
  const int b = run.entries[3].resolved ? run.entries[3].steps : 1;
  const long runs = run.simultaneous ? std::max(a, b) : static_cast<long>(a) * b;
  for (long i = 0; i < std::min(runs, 5000L); ++i) {
    if (AdvanceSteps(run, {}, rebuilt) != 0) fuzz::Fail("a plain value refused");
  }
  RestoreSteppedValues(run);
  if (values[0] != 0.5 || values[1] != -0.5) fuzz::Fail("a value not restored");
  return 0;
}
