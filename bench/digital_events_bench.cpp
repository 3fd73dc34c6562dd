// The event-driven digital engine on 10,000-gate circuits: a chain of inverters and an array of
// 4-bit synchronous counters, each driven by a clock. Reports state changes per second, the
// tables' bytes per device, and the same circuits written for ngspice's XSPICE digital models
// (d_inverter, d_dff, d_and, d_xor behind an adc_bridge from a pulse source) timed beside them.
// Quanterel's figure is the engine's own run (tables built, prepared and run), ngspice's the
// whole `ngspice -b` process: the ratio is an upper bound of the engine's share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/ngspice_timing.h"
#include "digital/digital_engine.h"
#include "digital/digital_event_run.h"
#include "digital/digital_run_preparation.h"
#include "digital/primitive_codes.h"
#include "engine/time_event_queue.h"
#include "models/model_type_table.h"

namespace {

// The run covers 50 clock periods of 200 ns. XspiceDeck writes the same stop time and period as
// text (10u, 100n, 200n), so a change here must be made there too.
constexpr double kStopTime = 10e-6;  // seconds
constexpr double kHalfPeriod = 100e-9;

// A circuit as a flat device list over nodes numbered from 1. RunOnce turns it into engine tables
// and XspiceDeck into ngspice text, so both simulators get the same gates. The clock's driver is
// not in the list: each of the two adds its own on node 1.
struct BenchCircuit {
  int32_t nodes = 1;  // node 1 is the clock
  std::vector<DigitalDeviceSpec> devices;

  // `nodes` is both the count and the highest number in use, so the first call returns 2 and node
  // 1 stays the clock's.
  int32_t NewNode() { return ++nodes; }
  void Add(int code, int model_type, std::vector<int32_t> in, std::vector<int32_t> out, std::vector<double> timing) {
    DigitalDeviceSpec spec;
    spec.code = code;
    spec.modelType = model_type;
    spec.inputs = std::move(in);
    spec.outputs = std::move(out);
    spec.timing = std::move(timing);
    devices.push_back(std::move(spec));
  }
};

// The two 1 ns entries match the rise_delay and fall_delay of 1n in XspiceHeader's gate models;
// keep them equal or the timings compare different circuits.
const std::vector<double> kGateDelay = {-1, 1e-9, -1, -1, 1e-9, -1};

// Gate g reads node g + 1 and drives node g + 2. At 1 ns a gate, an edge needs 10 us to cross
// 10,000 gates, as long as the run, and edges 100 ns apart follow each other about 100 gates
// apart, so many are under way at once.
BenchCircuit InverterChain(int gates) {
  BenchCircuit c;
  int32_t in = 1;
  for (int g = 0; g < gates; ++g) {
    const int32_t out = c.NewNode();
    c.Add(kPrimitiveInv, kModelGateTiming, {in}, {out}, kGateDelay);
    in = out;
  }
  return c;
}

// Nine devices a counter: four DFFs, two XORs, two ANDs and an XOR.
BenchCircuit CounterArray(int counters) {
  BenchCircuit c;
  const int32_t high = c.NewNode();
  // Entries 9 to 14 carry the 5 ns that dff1 has as its delays in XspiceHeader; the others stay 0.
  std::vector<double> ff(30, 0.0);
  for (size_t i = 9; i < 15; ++i) ff[i] = 5e-9;
  for (int k = 0; k < counters; ++k) {
    int32_t q[4], qb[4], d[4];
    for (int b = 0; b < 4; ++b) {
      q[b] = c.NewNode();
      qb[b] = c.NewNode();
    }
    // Bit 0 takes its own inverted output and so toggles at each clock. Each higher bit is XORed
    // with the AND of all the bits below it: from q = 0011, and01 is 1 and and012 is 0, so d
    // becomes 0100.
    d[0] = qb[0];
    d[1] = c.NewNode();
    d[2] = c.NewNode();
    d[3] = c.NewNode();
    const int32_t and01 = c.NewNode(), and012 = c.NewNode();
    // XspiceDeck picks the clock and the data out of this list by position (2 and 3), so the order
    // of the inputs must stay.
    for (int b = 0; b < 4; ++b) c.Add(kPrimitiveDff, kModelEdgeFlipFlopTiming, {high, high, 1, d[b]}, {q[b], qb[b]}, ff);
    c.Add(kPrimitiveXor, kModelGateTiming, {q[1], q[0]}, {d[1]}, kGateDelay);
    c.Add(kPrimitiveAnd, kModelGateTiming, {q[1], q[0]}, {and01}, kGateDelay);
    c.Add(kPrimitiveXor, kModelGateTiming, {q[2], and01}, {d[2]}, kGateDelay);
    c.Add(kPrimitiveAnd, kModelGateTiming, {q[2], q[1], q[0]}, {and012}, kGateDelay);
    c.Add(kPrimitiveXor, kModelGateTiming, {q[3], and012}, {d[3]}, kGateDelay);
  }
  // $D_HI-like constant node: a pull-up.
  c.Add(kPrimitivePullUp, kNoModelType, {}, {high}, {});
  return c;
}

// Builds, prepares and runs; returns the state changes of the run.
int64_t RunOnce(const BenchCircuit& circuit, size_t* table_bytes) {
  // A copy, because the clock is appended to it while the caller's circuit is run again in the
  // next iteration.
  std::vector<DigitalDeviceSpec> devices = circuit.devices;
  DigitalDeviceSpec clock;
  clock.code = kPrimitiveStim;
  clock.outputs = {1};
  clock.drvh = clock.drvl = 2.0;
  devices.push_back(clock);
  // Device numbers start at 1, so the size after the append is the clock's own number.
  const int32_t clock_device = static_cast<int32_t>(devices.size());
  DigitalEngine engine;
  TimeEventQueue queue;
  BuildDigitalRunTables(engine.tables, circuit.nodes, devices, DigitalStrengthLimits{});
  engine.queue = &queue;
  // The time base comes first: the resolution is set over the same span, the gate delays are then
  // converted to ticks, and TickOf below places the clock's edges on that base.
  queue.base.Set(0.0, kStopTime);
  SetDigitalTimeResolution(engine, 0.0, kStopTime);
  ConvertDigitalTimingToTicks(engine, DigitalTimingScale{});
  InitDigitalNodeStates(engine, true);
  InitFlipFlopStates(engine, true, 0);
  queue.SetHintEnabled(true);
  int level = 0;
  // The level alternates between 0 and 3, starting at 0, so the first rising edge falls at 100 ns.
  for (double t = 0.0; t < kStopTime; t += kHalfPeriod, level = 3 - level) {
    queue.ScheduleTimeEvent(queue.base.TickOf(t), 63, 63, true, 1, clock_device, MakeState(level, 63));
  }
  queue.SetHintEnabled(false);
  // Tick 0 is dealt with before the run; the events still queued there are then dropped, so that
  // the run begins at a later tick.
  ApplyTimeZeroDigitalEvents(engine);
  while (!queue.Empty() && queue.First()->tick == 0) queue.PopTimeEvent();
  int64_t changes = 0;
  std::vector<DigitalChange> log;
  RunDigitalEvents(engine, static_cast<int64_t>(kFinalTick), &log);
  changes = static_cast<int64_t>(log.size());
  if (table_bytes != nullptr) {
    // Capacities, not sizes, are counted, so the figure includes the room the vectors reserved but
    // did not fill.
    const DigitalTables& t = engine.tables;
    size_t bytes = t.nodes.capacity() * sizeof(DigitalNodeState) + t.devices.capacity() * sizeof(DigitalDevice) +
                   t.pool.capacity() * 4 + t.pinStart.capacity() * 4 + t.outputs.capacity() * sizeof(DigitalOutputSlot) +
                   (t.driverFirst.capacity() + t.driverCount.capacity() + t.readerFirst.capacity() +
                    t.readerCount.capacity() + t.readers.capacity()) * 4 +
                   t.drivers.capacity() * sizeof(DigitalDriverEntry) + t.flipFlops.capacity() * sizeof(FlipFlopRecord);
    // Each device's tick and timing arrays lie on the heap, outside sizeof(DigitalDevice), and are
    // added one device at a time.
    for (const DigitalDevice& d : t.devices) bytes += d.ticks.capacity() * 4 + d.timing.capacity() * 8;
    *table_bytes = bytes;
  }
  return changes;
}

// The bridge A0 turns the analog pulse on `a` into the digital node n1, the name XspiceDeck gives
// node 1, so the clock reaches the gates without further wiring.
std::string XspiceHeader() {
  return "* digital benchmark\n"
         "V1 a 0 PULSE(0 1 0 1p 1p 100n 200n)\n"
         "A0 [a] [n1] adc1\n"
         ".model adc1 adc_bridge(in_low=0.4 in_high=0.6)\n"
         ".model inv d_inverter(rise_delay=1n fall_delay=1n)\n"
         ".model and2 d_and(rise_delay=1n fall_delay=1n)\n"
         ".model xor2 d_xor(rise_delay=1n fall_delay=1n)\n"
         ".model dff1 d_dff(clk_delay=5n set_delay=5n reset_delay=5n)\n";
}

std::string XspiceDeck(const BenchCircuit& circuit) {
  std::string text = XspiceHeader();
  // Numbering starts at 1 because A0 is the bridge.
  int a = 1;
  auto node = [](int32_t n) { return "n" + std::to_string(n); };
  for (const DigitalDeviceSpec& d : circuit.devices) {
    const std::string name = "A" + std::to_string(a++) + " ";
    switch (d.code) {
      case kPrimitiveInv:
        text += name + node(d.inputs[0]) + " " + node(d.outputs[0]) + " inv\n";
        break;
      case kPrimitiveDff:
        // The d_dff ports are data, clock, set, reset, output and inverted output. Set and reset
        // are left null, which is why the constant `high` node is not needed in the deck.
        text += name + node(d.inputs[3]) + " " + node(d.inputs[2]) + " null null " + node(d.outputs[0]) + " " +
                node(d.outputs[1]) + " dff1\n";
        break;
      case kPrimitiveXor:
        text += name + "[" + node(d.inputs[0]) + " " + node(d.inputs[1]) + "] " + node(d.outputs[0]) + " xor2\n";
        break;
      // The inputs form one bracketed vector port, so the two-input and three-input ANDs share the
      // model and2.
      case kPrimitiveAnd: {
        std::string in;
        for (int32_t n : d.inputs) in += node(n) + " ";
        text += name + "[" + in + "] " + node(d.outputs[0]) + " and2\n";
        break;
      }
      default:  // the pull-up: a constant high node from a digital source is not needed by ngspice
        break;
    }
  }
  text += ".tran 1n 10u\n.control\nrun\n.endc\n.end\n";
  return text;
}

void Measure(benchmark::State& state, const BenchCircuit& circuit) {
  int64_t changes = 0;
  long runs = 0;
  size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    changes = RunOnce(circuit, &bytes);
    ++runs;
  }
  // The loop never pauses the timer, so this span covers all iterations, and it is passed on
  // together with their number.
  const double seconds = Seconds(start);
  state.counters["changes"] = static_cast<double>(changes);
  // A rate counter is divided by the time of all iterations together, so the changes of one run
  // are multiplied by the number of runs.
  state.counters["changes_per_s"] =
      benchmark::Counter(static_cast<double>(changes) * static_cast<double>(runs), benchmark::Counter::kIsRate);
  state.counters["bytes_per_device"] = static_cast<double>(bytes) / static_cast<double>(circuit.devices.size());
  // ngspice runs only when the variable is set, whatever its value, and after the timed loop, so
  // it does not enter Quanterel's figure.
  if (std::getenv("QNTR_BENCH_NGSPICE") != nullptr) {
    SetNgspiceCounters(state, seconds, runs, NgspiceSecondsOfText(XspiceDeck(circuit)));
  }
}

void BM_InverterChain10k(benchmark::State& state) { Measure(state, InverterChain(10000)); }
// 1,111 counters of nine devices and the pull-up make 10,000 devices. The circuit is built before
// Measure starts its clock.
void BM_CounterArray10k(benchmark::State& state) { Measure(state, CounterArray(1111)); }

BENCHMARK(BM_InverterChain10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterArray10k)->Unit(benchmark::kMillisecond);

}  // namespace
