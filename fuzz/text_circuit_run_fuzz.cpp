// Whole text circuits run as a user runs them: the text is read and built by the start of a
// transient analysis, then its operating point and a short transient are run. The first byte
// chooses the transient's time range; the rest is the circuit. A run is bounded in work (the
// status presses Esc after a number of key polls) and in time (the CPU-time limit lowered to a
// few seconds). A run that reports success holds finite values only, and the CPU-time limit
// never stops a run before the limit has passed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/program_services.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/message_sink.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "engine/transient_run.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"
#include "platform/system/clock.h"
#include "fuzz/fuzz_support.h"

namespace {

// The transient's time range and maximum step, chosen by the first byte ('0' the first).
struct TimeRange {
  const char* range;
  const char* maxStep;
};
constexpr TimeRange kTimeRanges[] = {
    {"1m", "20u"}, {"10u", "200n"}, {"100n", "2n"}, {"100m", "2m"}, {"1", ""},
};

// The CPU-time limit every run gets at most (seconds).
constexpr double kRunSeconds = 2.0;
// Key polls after which Esc is pressed.
constexpr int kMostPolls = 3000;

// A run status that stops a run as Esc would once it has been polled often enough.
class BoundedRunStatus : public RecordingRunStatus {
 public:
  int PollKeyPress() override { return ++polls_ > kMostPolls ? kEscapeKey : 0; }
  void StartRun() { polls_ = 0; }
  bool Stopped() const { return polls_ > kMostPolls; }

 private:
  int polls_ = 0;
};

// The silent message box, noting whether the CPU-time limit stopped a run.
class CpuLimitSink : public MessageSink {
 public:
  int Show(const MessageSpec& message) override {
    if (message.messageId == kErrorCpuTimeLimit) limitShown = true;
    return 0;
  }
  void PlaySound(int) override {}
  bool limitShown = false;
};

// Runs the set-up analysis once, within the bounds; its result.
int BoundedRun(AnalysisRunDriver& driver, const RunInputs& inputs, RecordingRunResults& results,
               BoundedRunStatus& status, CpuLimitSink& sink) {
  SimulationOptionValues& options = driver.Context().options;
  options.CPTIME = std::min(options.CPTIME, kRunSeconds);
  const double limit = options.CPTIME;
  status.StartRun();
  sink.limitShown = false;
  const double start = NowSeconds();
  const int result = driver.RunSetUpAnalysis(inputs, results);
  if (sink.limitShown && NowSeconds() - start < limit) {
    fuzz::Fail("the CPU-time limit stopped a run before it was reached");
  }
  return result;
}

void CheckFinite(double value, const char* promise) {
  if (!std::isfinite(value)) fuzz::Fail(promise);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::ResetForInput();
  static CpuLimitSink sink;
  ProgramMessageRoutes().sink = &sink;

  fuzz::Input input(data, size);
  const TimeRange& range = kTimeRanges[static_cast<uint8_t>(input.Byte() - '0') % std::size(kTimeRanges)];

  BoundedRunStatus status;
  SetRunStatus(&status);
  RecordingRunResults results;
  RunInputs inputs;
  {
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea = std::string(input.Rest());
    AnalysisRunDriver driver(circuit);
    driver.RunAnalysis(kKindTransient, false);
    if (driver.BuildError == kOk && driver.Engine() != nullptr) {
      inputs.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
      inputs.limits[kTransientTimeRange] = range.range;
      if (BoundedRun(driver, inputs, results, status, sink) == kOk) {
        for (const double value : driver.Engine()->solution) {
          CheckFinite(value, "an operating point holds finite values");
        }
      }
      inputs.options = kLimitsOperatingPoint;
      inputs.limits[kTransientTimeRange] = range.range;
      inputs.limits[kTransientMaxStep] = range.maxStep;
      const size_t runs = results.Runs().size();
      if (BoundedRun(driver, inputs, results, status, sink) == kOk && !status.Stopped()) {
        for (size_t run = runs; run < results.Runs().size(); ++run) {
          for (const double x : results.Runs()[run].x) CheckFinite(x, "a transient's times are finite");
          for (const std::vector<double>& values : results.Runs()[run].values) {
            for (const double value : values) CheckFinite(value, "a transient holds finite values");
          }
        }
      }
    }
    driver.EndAnalysis(true);
  }
  SetRunStatus(nullptr);
  return 0;
}
