// Digital primitive statements and stimulus patterns: the input is a text circuit whose U lines
// are read and built into the digital tables as an analysis start builds them; when it holds one
// STIM part that builds, its pattern is also expanded into a run's event queue. The input's first
// line (after the title) also serves as a four-bit stimulus pattern read and expanded on its own.
#include <cstdint>
#include <string>

#include "app/program_services.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "digital/digital_simulation.h"
#include "digital/primitive_codes.h"
#include "digital/stimulus_pattern.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/time_event_queue.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/sim_model.h"
#include "netlist/simulation_arrays.h"
#include "fuzz/fuzz_support.h"

namespace {

// A pattern read against a four-bit format and expanded over one microsecond.
void ExpandPattern(const std::string& pattern) {
  DigitalDeviceSpec source;
  source.code = kPrimitiveStim;
  source.outputs = {1, 2, 3, 4};
  DigitalSimulation simulation;
  if (simulation.Build(4, {source}, DigitalBuildSettings{}) != 0) fuzz::Fail("a stimulus device did not build");
  StimulusGenerator generator;
  generator.device = 1;
  std::string argument;
  if (ParseStimulusPattern(pattern, "13", 4, 1e-9, generator, argument) != 0) return;
  std::vector<StimulusGenerator> stimuli;
  stimuli.push_back(generator);
  simulation.SetStimuli(std::move(stimuli));
  TimeEventQueue queue;
  queue.base.Set(0.0, 1e-6);
  (void)simulation.PrepareRun(queue, 0.0, 1e-6, true);
  for (const TimeEvent* e = queue.First(); e != nullptr; e = e->next) {
    if (e->digital != 0 && (e->node < 1 || e->node > 4)) fuzz::Fail("a stimulus event names no node of its device");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::ResetForInput();

  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t first_end = text.find('\n');
  const size_t second_end = first_end == std::string::npos ? std::string::npos : text.find('\n', first_end + 1);
  if (first_end != std::string::npos) ExpandPattern(text.substr(first_end + 1, second_end - first_end - 1));

  {
    OneOffNetlistBuild netlist;
    RunContext& run = netlist.run;
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea = text;
    if (BuildSimulatorNetlist(netlist.build, run, circuit, 1) == 0 && run.digital != nullptr) {
      const int nodes = run.digital->NodeCount();
      // Constraints add private nodes after the circuit's own.
      if (nodes < CircuitBuild(circuit).digitalNodeCount) fuzz::Fail("the digital tables lost nodes");
      TimeEventQueue queue;
      queue.base.Set(0.0, 1e-6);
      (void)run.digital->PrepareRun(queue, 0.0, 1e-6, true);
      (void)run.digital->SettleOperatingPoint();
    }
    FinishSimulationRun(netlist.build, netlist.run, circuit);
    run.digital.reset();
  }
  return 0;
}
