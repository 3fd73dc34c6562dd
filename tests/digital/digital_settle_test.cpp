/*
 * Runs small hand-worked circuits through the event loop and compares the node changes with lists
 * of "ns:node=letter" texts. Each test builds its own circuit, calls Build to fill the tables and
 * settle time zero, and only then queues source edges with Drive, where level 3 is a high and 0 a
 * low. RunTo then advances the same engine and queue, so a second call carries on from where the
 * first stopped. The undo test also calls DigitalSettle directly, to stop in the middle of a run
 * and roll one tick back.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/error_codes.h"
#include "tests/digital/digital_fixture.h"

namespace {

// Two inverters in a chain, TPLH 1/2/4 ns and TPHL 2/3/5 ns; the input rises at 10 and falls at 30.
TEST(DigitalSettle, InverterChainFollowsTheDelayColumnOfItsMode) {
  struct Case {
    int mode;
    Changes expected;
  };
  // In the minimum row, node 2 falls TPHL 2 after 10, at 12, and node 3 rises TPLH 1 later, at 13.
  // The worst case carries both bounds down the chain: node 3 turns R at 12 + 1 = 13 and reaches 1
  // at 15 + 4 = 19.
  const Case cases[] = {
      {kDelayMinimum, {"10:1=1", "12:2=0", "13:3=1", "30:1=0", "31:2=1", "33:3=0"}},
      {kDelayTypical, {"10:1=1", "13:2=0", "15:3=1", "30:1=0", "32:2=1", "35:3=0"}},
      {kDelayMaximum, {"10:1=1", "15:2=0", "19:3=1", "30:1=0", "34:2=1", "39:3=0"}},
      // Worst case: the ambiguous level from the minimum delay, the final level at the maximum.
      {kDelayWorstCase,
       {"10:1=1", "12:2=F", "13:3=R", "15:2=0", "19:3=1", "30:1=0", "31:2=R", "33:3=F", "34:2=1", "39:3=0"}},
  };
  for (const Case& c : cases) {
    DigitalCircuit circuit(3);
    circuit.AddSource(1);
    const std::vector<double> timing = {1, 2, 4, 2, 3, 5};
    circuit.SetDelayMode(circuit.Add(kPrimitiveInv, {1}, {2}, timing), c.mode);
    circuit.SetDelayMode(circuit.Add(kPrimitiveInv, {2}, {3}, timing), c.mode);
    circuit.Build();
    // Stopping at 0 settles the operating point alone, so the levels can be read before an edge is
    // queued.
    RunTo(circuit, 0, {});
    EXPECT_EQ(circuit.Letter(2), '1');  // the operating point
    EXPECT_EQ(circuit.Letter(3), '0');
    circuit.Drive(10, 1, 3);
    circuit.Drive(30, 1, 0);
    EXPECT_EQ(RunTo(circuit, 100, {}), c.expected) << "mode " << c.mode;
  }
}

// Both inputs swap at 10 ns. Applying them one after the other could show the AND two highs and
// queue a pulse for 11 ns; the expected list has no such entry.
TEST(DigitalSettle, SimultaneousInputChangesAtOneTickLeaveNoGlitch) {
  DigitalCircuit circuit(5);
  circuit.AddSource(1, 3);
  circuit.AddSource(2, 0);
  circuit.Add(kPrimitiveAnd, {1, 2}, {3}, {1, 1, 1, 1, 1, 1});
  // Two zero-delay gates after it settle within the tick of their input.
  circuit.Add(kPrimitiveInv, {3}, {4});
  circuit.Add(kPrimitiveInv, {4}, {5});
  circuit.Build();
  circuit.Drive(10, 1, 0);
  circuit.Drive(10, 2, 3);
  circuit.Drive(20, 1, 3);
  EXPECT_EQ(RunTo(circuit, 100, {}), (Changes{"10:1=0", "10:2=1", "20:1=1", "21:3=1", "21:4=0", "21:5=1"}));
}

// NAND(enable, feedback) and two inverters: a ring once the enable rises.
TEST(DigitalSettle, RingWithDelaysOscillatesAndWithoutDelaysIsReportedNotHung) {
  {
    DigitalCircuit circuit(4);
    circuit.AddSource(1);
    const std::vector<double> delay = {1, 1, 1, 1, 1, 1};
    circuit.Add(kPrimitiveNand, {1, 4}, {2}, delay);
    circuit.Add(kPrimitiveInv, {2}, {3}, delay);
    circuit.Add(kPrimitiveInv, {3}, {4}, delay);
    circuit.Build();
    circuit.Drive(10, 1, 3);
    // Three inversions of 1 ns each bring the edge back to node 2 after 3 ns, hence 11, 14 and 17.
    // The change at the stop time itself is included.
    EXPECT_EQ(RunTo(circuit, 17, {2}), (Changes{"11:2=0", "14:2=1", "17:2=0"}));
  }
  // With no delays the enabled ring has no stable state within the tick, so the pass limit must
  // end the settle, whether it is small or large.
  for (int itl1 : {1, 5, 100}) {
    DigitalCircuit circuit(4);
    circuit.AddSource(1);
    circuit.Add(kPrimitiveNand, {1, 4}, {2});
    circuit.Add(kPrimitiveInv, {2}, {3});
    circuit.Add(kPrimitiveInv, {3}, {4});
    circuit.Build(itl1);
    circuit.Drive(10, 1, 3);
    int rc = kOk;
    RunTo(circuit, 100, {}, &rc);
    // With ITL1 1 the operating point already needs a second pass to see its first one settled.
    EXPECT_EQ(rc, kErrorFailedToConverge) << itl1;
  }
}

// Walks the list without popping, so the run can continue and the order of events is compared too.
std::vector<std::tuple<uint32_t, int32_t, int32_t, int32_t>> QueueContents(const TimeEventQueue& queue) {
  std::vector<std::tuple<uint32_t, int32_t, int32_t, int32_t>> out;
  for (const TimeEvent* e = queue.First(); e != nullptr; e = e->next) out.emplace_back(e->tick, e->node, e->driver, e->newState);
  return out;
}

std::vector<DigitalState> NodeStates(DigitalEngine& engine) {
  std::vector<DigitalState> out;
  for (int32_t n = 1; n <= engine.tables.nodeCount; ++n) {
    out.insert(out.end(), {engine.Node(n).present, engine.Node(n).next, engine.Node(n).previous});
  }
  return out;
}

TEST(DigitalSettle, UndoOfARejectedStepRestoresStatesAndQueue) {
  DigitalCircuit circuit(4);
  circuit.AddSource(1);
  circuit.Add(kPrimitiveInv, {1}, {2}, {1, 1, 1, 1, 1, 1});
  circuit.Add(kPrimitiveInv, {1}, {3});  // zero delay: changes within the tick
  circuit.Add(kPrimitiveBuf, {3}, {4}, {5, 5, 5, 5, 5, 5});
  DigitalEngine& engine = circuit.Build();
  ASSERT_EQ(RunDigitalEvents(engine, 0, nullptr), kOk);  // the operating point
  circuit.Drive(10, 1, 3);
  circuit.Drive(40, 1, 0);
  // Taken after both edges are queued, so that the restored queue still holds them for the final
  // run.
  SaveDigitalSnapshot(engine);
  const auto queue_before = QueueContents(circuit.queue);
  const auto states_before = NodeStates(engine);
  engine.now = 10 * kTicksPerNs;
  ASSERT_EQ(DigitalSettle(engine, engine.now), kOk);
  // Guards the later equalities: had the settle changed nothing, they would hold without any undo.
  ASSERT_NE(NodeStates(engine), states_before);
  ASSERT_NE(QueueContents(circuit.queue), queue_before);
  // The analog step that carried the tick is rejected.
  UndoDigitalChanges(engine);
  CommitDigitalChanges(engine);
  RestoreDigitalSnapshot(engine);
  EXPECT_EQ(NodeStates(engine), states_before);
  EXPECT_EQ(QueueContents(circuit.queue), queue_before);
  // The tick settles again the same way.
  EXPECT_EQ(RunTo(circuit, 100, {}), (Changes{"10:1=1", "10:3=0", "11:2=0", "15:4=0", "40:1=0", "40:3=1", "41:2=1", "45:4=1"}));
}

TEST(DigitalSettle, InertialCancellationSwallowsAPulseShorterThanTheDelay) {
  for (bool inertial : {false, true}) {
    DigitalCircuit circuit(2);
    circuit.AddSource(1);
    circuit.Add(kPrimitiveBuf, {1}, {2}, {10, 10, 10, 10, 10, 10});
    circuit.Build(100, inertial);
    circuit.Drive(10, 1, 3);
    circuit.Drive(13, 1, 0);
    // The 3 ns pulse is shorter than the 10 ns delay. Without cancellation both edges arrive, at
    // 10 + 10 and 13 + 10.
    const Changes expected = inertial ? Changes{} : Changes{"20:2=1", "23:2=0"};
    EXPECT_EQ(RunTo(circuit, 100, {2}), expected) << inertial;
  }
}

TEST(DigitalSettle, TriStateBusWithTwoEnabledDriversIsUnknown) {
  DigitalCircuit circuit(5);
  circuit.AddSource(1, 0);  // data A
  circuit.AddSource(2, 0);  // enable A
  circuit.AddSource(3, 3);  // data B
  circuit.AddSource(4, 0);  // enable B
  circuit.Add(kPrimitiveBuf3, {1, 2}, {5}, {}, kModelTristateGateTiming);
  circuit.Add(kPrimitiveBuf3, {3, 4}, {5}, {}, kModelTristateGateTiming);
  circuit.Build();
  RunTo(circuit, 0, {});
  EXPECT_EQ(circuit.Letter(5), 'Z');
  circuit.Drive(10, 2, 3);
  circuit.Drive(20, 4, 3);
  circuit.Drive(30, 2, 0);
  circuit.Drive(40, 4, 0);
  // From 20 to 30 ns both buffers drive with equal strength but opposite data, which gives X; once
  // A is disabled, B's 1 remains.
  EXPECT_EQ(RunTo(circuit, 100, {5}), (Changes{"10:5=0", "20:5=X", "30:5=1", "40:5=Z"}));
}

}  // namespace
