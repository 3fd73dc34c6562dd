// A small digital circuit for the engine's tests: nodes by number, devices added in order,
// sources that stand for stimuli (each drives one node with full strength from queued events),
// and the run's own event queue. One tick is 1 ns (the run's stop time is 1 s).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "digital/digital_engine.h"
#include "digital/digital_event_run.h"
#include "digital/digital_run_preparation.h"
#include "digital/primitive_codes.h"
#include "engine/time_event_queue.h"
#include "models/model_type_table.h"

constexpr int64_t kTicksPerNs = 1000;

// A run's changes as "ns:node=letter" texts.
using Changes = std::vector<std::string>;

class DigitalCircuit {
 public:
  explicit DigitalCircuit(int node_count) : node_count_(node_count) {}

  // A gate-like device; timing in ns (the model's parameters in order), empty for none.
  int Add(int code, std::vector<int32_t> inputs, std::vector<int32_t> outputs, std::vector<double> timing_ns = {},
          int model_type = kModelGateTiming) {
    DigitalDeviceSpec spec;
    spec.code = code;
    spec.modelType = model_type;
    spec.inputs = std::move(inputs);
    spec.outputs = std::move(outputs);
    for (double v : timing_ns) spec.timing.push_back(v < 0 ? -1.0 : v * 1e-9);
    spec.name = "U" + std::to_string(specs_.size() + 1);
    specs_.push_back(spec);
    return static_cast<int>(specs_.size());
  }
  // An edge flip-flop (UEFF) or latch (UGFF) with clock-to-output (or gate-to-output) delays.
  // to_q_ns: minimum, typical and maximum clock-to-output delay (gated: gate and data to output).
  int AddFlipFlop(int code, std::vector<int32_t> inputs, int32_t q, int32_t qb, std::vector<double> to_q_ns) {
    const bool gated = code == kPrimitiveSrff || code == kPrimitiveDltch;
    std::vector<double> timing(gated ? 33 : 30, 0.0);
    for (size_t i = 9; i < (gated ? 21u : 15u); ++i) timing[i] = to_q_ns[i % 3];
    return Add(code, std::move(inputs), {q, qb}, timing, gated ? kModelGatedFlipFlopTiming : kModelEdgeFlipFlopTiming);
  }
  // A source driving node (a stimulus), strong by default.
  int AddSource(int32_t node, int initial_level = 0, double drive_ohms = 2.0) {
    DigitalDeviceSpec spec;
    spec.code = kPrimitiveStim;
    spec.modelType = kNoModelType;
    spec.outputs = {node};
    spec.drvh = spec.drvl = drive_ohms;
    spec.name = "S" + std::to_string(node);
    specs_.push_back(spec);
    sources_.resize(static_cast<size_t>(node_count_) + 2, 0);
    sources_[static_cast<size_t>(node)] = static_cast<int>(specs_.size());
    initial_.resize(sources_.size(), 0);
    initial_[static_cast<size_t>(node)] = initial_level;
    return static_cast<int>(specs_.size());
  }
  // A LOGICEXP, PINDLY or CONSTRAINT device with the record read from its text.
  int AddTextPrimitive(int code, std::vector<int32_t> inputs, std::vector<int32_t> outputs, DigitalTextPrimitive record) {
    const int device = Add(code, std::move(inputs), std::move(outputs), {}, kNoModelType);
    specs_.back().text = std::make_shared<DigitalTextPrimitive>(std::move(record));
    return device;
  }
  void SetDelayMode(int device, int mode) { specs_[static_cast<size_t>(device - 1)].delayMode = mode; }
  void SetGateWidth(int device, int width) { specs_[static_cast<size_t>(device - 1)].gateWidth = width; }

  // Builds the tables and prepares the run; sources start at the given levels (0 by default).
  DigitalEngine& Build(int itl1 = 100, bool inertial = false, int diginitstate = 0) {
    EXPECT_EQ(BuildDigitalRunTables(engine.tables, node_count_, specs_, DigitalStrengthLimits{}), 0);
    engine.queue = &queue;
    engine.options.itl1 = itl1;
    engine.options.inertialCancellation = inertial;
    queue.base.Set(0.0, 1e-3);
    SetDigitalTimeResolution(engine, 0.0, 1e-3);
    ConvertDigitalTimingToTicks(engine, DigitalTimingScale{});
    InitDigitalNodeStates(engine, true);
    InitFlipFlopStates(engine, true, diginitstate);
    for (size_t n = 0; n < sources_.size(); ++n) {
      if (sources_[n] != 0) Drive(0, static_cast<int32_t>(n), initial_[n]);
    }
    ApplyTimeZeroDigitalEvents(engine);
    while (!queue.Empty() && queue.First()->tick == 0) queue.PopTimeEvent();
    return engine;
  }
  // Queues a change of a source's node to a level code at a time in ns.
  void Drive(int64_t ns, int32_t node, int level) {
    const int64_t tick = ns * kTicksPerNs;
    const int device = sources_[static_cast<size_t>(node)];
    ASSERT_NE(device, 0) << "node " << node << " has no source";
    ASSERT_EQ(queue.ScheduleTimeEvent(static_cast<uint32_t>(tick), 63, 63, true, node, device, MakeState(level, 63)), 0);
  }
  // A clock on a source node: rising at `first`, then every half period.
  void Clock(int32_t node, int64_t first, int64_t half_period, int edges) {
    for (int k = 0; k < edges; ++k) Drive(first + k * half_period, node, k % 2 == 0 ? 3 : 0);
  }
  char Letter(int32_t node) { return DigitalStateChar(static_cast<uint16_t>(engine.Node(node).present)); }

  DigitalEngine engine;
  TimeEventQueue queue;

 private:
  int node_count_;
  std::vector<DigitalDeviceSpec> specs_;
  std::vector<int> sources_;
  std::vector<int> initial_;
};

// The changes of a run as "ns:node=letter" texts, for comparing with hand-worked lists.
inline std::vector<std::string> ChangeTexts(const std::vector<DigitalChange>& changes,
                                            std::initializer_list<int32_t> watched = {}) {
  std::vector<std::string> out;
  for (const DigitalChange& c : changes) {
    bool keep = watched.size() == 0;
    for (int32_t n : watched) keep = keep || n == c.node;
    if (!keep) continue;
    out.push_back(std::to_string(c.tick / kTicksPerNs) + ":" + std::to_string(c.node) + "=" +
                  DigitalStateChar(static_cast<uint16_t>(c.state)));
  }
  return out;
}

// Runs the circuit to the stop time (ns) and gives the changes of the watched nodes (all when none);
// the run's result goes to rc when given, else it must succeed.
inline std::vector<std::string> RunTo(DigitalCircuit& circuit, int64_t stop, std::initializer_list<int32_t> watched,
                                      int* rc = nullptr) {
  std::vector<DigitalChange> changes;
  const int result = RunDigitalEvents(circuit.engine, stop * kTicksPerNs, &changes);
  if (rc != nullptr) {
    *rc = result;
  } else {
    EXPECT_EQ(result, 0);
  }
  return ChangeTexts(changes, watched);
}
