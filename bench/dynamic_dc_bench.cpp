// Dynamic DC: the time from a slider step to the new operating point on a circuit of 100 bipolar
// transistors (common-emitter stages whose bases hang from one bias node), as the schematic
// recomputes it after every change: the circuit built, its operating point found and the
// analysis ended. Each iteration moves the bias divider's upper resistor by one slider step.
//
// Run from an optimised build: build-rel/bench/dynamic_dc_bench
#include <benchmark/benchmark.h>

#include <string>

#include "app/program_services.h"
#include "bench/bench_circuit.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "editors/components/dynamic_dc.h"
#include "engine/analysis_limits.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"

namespace {

constexpr int kTransistors = 100;

// The stages, with the slider's resistor given: it sets the bias node that every stage's base
// hangs from.
std::string StagesText(const std::string& slider_resistor) {
  std::string text = "dynamic dc stages\nVCC VCC 0 12\n.MODEL QN NPN (BF=100 IS=1E-14 VAF=80)\n";
  text += "RB0 VCC BIAS " + slider_resistor + "\nRBIAS BIAS 0 47K\n";
  for (int k = 0; k < kTransistors; ++k) {
    const std::string n = std::to_string(k);
    text += "RB" + std::to_string(k + 1) + " BIAS B" + n + " 10K\n";
    text += "Q" + n + " C" + n + " B" + n + " E" + n + " QN\n";
    text += "RC" + n + " VCC C" + n + " " + std::to_string(2 + k % 5) + "K\n";
    text += "RE" + n + " E" + n + " 0 1K\n";
  }
  return text + ".END\n";
}

void SliderStepOperatingPoint(benchmark::State& bench) {
  // The program's services read the circuit's .MODEL statement.
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink;
  ProgramMessageRoutes().sink = &sink;
  RecordingRunStatus status;
  ResetBenchRun(status);
  Circuit circuit;
  circuit.kind = kCircuitText;
  RunInputs inputs;
  inputs.limits[kTransientTimeRange] = "1m";
  // A slider over 0 to 1MEG steps by 10k.
  int step = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    circuit.textArea = StagesText(std::to_string(200 + 10 * (step++ % 20)) + "K");
    bench.ResumeTiming();
    const int result = ComputeDynamicDcOperatingPoint(circuit, inputs);
    if (result != 0) {
      bench.SkipWithError(("the operating point failed: " + (sink.Messages().empty() ? std::to_string(result)
                                                                                   : sink.Messages().back().text))
                              .c_str());
      break;
    }
  }
  SetRunStatus(nullptr);
  ProgramMessageRoutes().sink = nullptr;
}
BENCHMARK(SliderStepOperatingPoint)->Unit(benchmark::kMillisecond);

}  // namespace
