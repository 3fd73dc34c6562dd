// BSIM3 MOSFETs (the cards of tests/models/data/bsim3_cards.lib): a ring oscillator of 101
// inverter stages kicked by a current pulse, run for 10 ns from zero node voltages with a 5 ps
// maximum step, timed beside `ngspice -b` on the same deck; and the load pass over 1,000 BSIM3
// devices (each an N-channel transistor with a resistor load, solved once, then every device
// evaluated as the Newton iteration does it, bypass off), in microseconds per pass.
//
// Run from an optimised build: build-rel/bench/bsim3_bench
#include <benchmark/benchmark.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_services.h"
#include "bench/bench_circuit.h"
#include "bench/ngspice_timing.h"
#include "bench/text_circuit_runs.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/analysis_limits.h"
#include "engine/current_run.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/integration.h"
#include "engine/newton_iteration.h"
#include "engine/recording_run_results.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "expr/expr_engine_values.h"
#include "models/bsim3.h"
#include "models/bsim3_messages.h"
#include "models/independent_source.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"
#include "netlist/element_line.h"
#include "netlist/model_statement.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"

namespace {

std::string CardsText() {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/bsim3_cards.lib");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RingDeck(int stages) {
  std::ostringstream text;
  text << "BSIM3 ring oscillator of " << stages << " stages\nVDD vdd 0 DC 3.3\n"
       << "IKICK 0 1 PULSE(0 200U 0 0.1N 0.1N 0.3N 1)\n";
  for (int k = 1; k <= stages; ++k) {
    const int out = k % stages + 1;
    text << "MP" << k << " " << out << " " << k << " vdd vdd b3p W=4U L=0.6U AD=4P AS=4P PD=10U PS=10U\n";
    text << "MN" << k << " " << out << " " << k << " 0 0 b3n W=2U L=0.5U AD=2P AS=2P PD=6U PS=6U\n";
  }
  text << CardsText() << ".TRAN 5P 10N UIC\n.PRINT TRAN V(1)\n.END\n";
  return text.str();
}

int ReadModelStatements(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  if (!StartsWithDotKeyword(line, ".MODEL")) return 0;
  StatementSource source;
  source.line = StatementStartLine(CurrentLineSource(build.reader.lines));
  return ParseModelStatement(CircuitDefinitions(circuit), line, 1, source) == 0 ? 0 : 15055;
}

void RingOscillator101(benchmark::State& bench) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink(nullptr, true);
  ProgramMessageRoutes().sink = &sink;
  DotCommandDispatcher() = &ReadModelStatements;
  const std::string deck = RingDeck(101);
  const double ngspice = NgspiceSecondsOfText(deck);
  TimeTextCircuitRuns(
      bench, deck, kKindTransient, ngspice, sink,
      [](RunInputs& inputs) {
        inputs.options = 0;
        inputs.limits[kTransientTimeRange] = "10N";
        inputs.limits[kTransientMaxStep] = "5P";
      },
      [](const AnalysisRunDriver&) {});
}

// The N-channel card's values in a model value array.
std::vector<double>& NChannelModel() {
  static std::vector<double> values = [] {
    std::vector<double> v;
    for (const ModelParamInfo& row : kBsim3NChannelParams) v.push_back(row.defaultValue);
    std::istringstream in(CardsText());
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
      if (line.rfind(".model b3n", 0) == 0) {
        inside = true;
        text += line.substr(17);
      } else if (inside && line.rfind("+", 0) == 0) {
        text += " " + line.substr(1);
      } else {
        inside = false;
      }
    }
    std::istringstream words(text);
    for (std::string word; words >> word;) {
      const size_t eq = word.find('=');
      std::string name = word.substr(0, eq);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (size_t i = 0; i < kBsim3NChannelParams.size(); ++i) {
        if (name == kBsim3NChannelParams[i].name) v[i] = std::stod(word.substr(eq + 1));
      }
    }
    UpdateBsim3ModelTemperature(v.data(), 27.0);
    return v;
  }();
  return values;
}

constexpr int kCount = 1000;

// The 1,000 transistors with their loads, solved with a GMIN of 1e-12; every device is
// evaluated at each load (bypass off).
class Bsim3Circuit : public SolvedBenchCircuit {
 public:
  Bsim3Circuit() {
    RunContext& context = run_.context;
    DeviceLists& lists = context.deviceLists;
    context.expr.values.gmin = 1e-12;
    int states = 0;
    // Node 1 the supply, node 2 the gate bias, node k + 2 the drain of device k.
    TimeSource& vdd = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
    vdd.plusNode = 1;
    vdd.wave.dcValue = 3.3;
    TimeSource& vg = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
    vg.plusNode = 2;
    vg.wave.dcValue = 1.2;
    bool updated = true;
    for (int k = 1; k <= kCount; ++k) {
      AddBenchResistor(lists, 1, k + 2, 2e3);
      MosfetDevice& d = AddBenchDevice<MosfetDevice>(lists, kMosfetList);
      d.model = NChannelModel().data();
      d.level = kBsim3Level;
      d.drainNode = d.drainPrimeNode = k + 2;
      d.gateNode = d.gatePrimeNode = 2;
      d.w = 2e-6 + 1e-9 * k;
      d.l = 0.5e-6;
      d.wGiven = d.lGiven = 1;
      d.stateIndex = 4 * states;
      states += kMosfetStateCount;
      updated = updated && UpdateBsim3Device(d, context.options, context.bsim3Warnings) == 0;
    }
    SolveOperatingPoint(kCount + 2, states);
    ok = ok && updated;
    state.BypassAllowed = 0;
  }
};

void Load1000(benchmark::State& run) {
  Bsim3Circuit circuit;
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  for (auto _ : run) benchmark::DoNotOptimize(LoadAllDevices(circuit.state));
}

}  // namespace

BENCHMARK(RingOscillator101)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Load1000)->Unit(benchmark::kMicrosecond);
