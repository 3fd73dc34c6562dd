/*
 * Checks the log of devices and nodes that failed to converge. Entries are recorded into the
 * engine state during an iteration, and the report later turns them into text lines, asking a
 * names object for device and node names and the device record for extra values. The entries stay
 * after a report until they are cleared.
 */
#include "engine/non_convergence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

class TestNames : public NonConvergenceNames {
 public:
  std::string DeviceName(const DeviceRecord* device) override {
    auto it = devices.find(device);
    return it == devices.end() ? std::string() : it->second;
  }
  std::string NodeName(int node) override { return nodes[node]; }

  std::map<const DeviceRecord*, std::string> devices;
  std::map<int, std::string> nodes;
};

// A diode's record as the report reads it: its own current after the entry's value.
struct TestDiodeRecord : DeviceRecord {
  // Fills in what the entry itself lacks: for code 7 the report prints the entry's value as cdhat
  // and values[0] as id.
  void NonConvergenceValues(int code, std::span<double, 4> values) const override {
    if (code == 7) values[0] = 2.5e-3;
  }
};

TEST(NonConvergenceTest, ReportNamesTheDevicesAndNodes) {
  RunContext run;
  EngineState state(run);
  DeviceRecord sw;
  DeviceRecord r;
  TestDiodeRecord d;
  TestNames names;
  names.devices = {{&sw, "S1"}, {&r, "R5"}, {&d, "D2"}};
  names.nodes = {{3, "OUT"}};
  state.time = 1.5e-6;
  RecordNonConvergence(state, &sw, kNonConvergenceSwitch, 0.0);
  RecordNodeNonConvergence(state, 3, 4.25);
  RecordNonConvergence(state, &r, kNonConvergenceResistor, 1000.0);
  RecordNonConvergence(state, &d, 7, 1.25e-3);
  // Code 33 yields no text, so five recorded entries give four lines after the time line.
  RecordNonConvergence(state, nullptr, 33, 0.0);  // no line
  const std::vector<std::string> lines = ReportNonConvergence(state, names, true);
  const std::vector<std::string> expected = {
      "At Time= 1.5e-06 the following devices failed to converge.",
      "SWITCH S1",
      "Failed On node OUT 4.250000e+00",
      "Resistor R5 Value=1.000000e+03",
      "Diode D2 failed cdhat=1.250000e-03 id=2.500000e-03",
  };
  EXPECT_EQ(lines, expected);
  // The batch log has no time line.
  EXPECT_EQ(ReportNonConvergence(state, names, false).size(), 4u);
}

TEST(NonConvergenceTest, KeepsTheFirstTwentyOfAnIteration) {
  RunContext run;
  EngineState state(run);
  TestNames names;
  // The list is full after node 20, so node 21 is dropped and index 19 still holds node 20.
  for (int node = 1; node <= 21; ++node) RecordNodeNonConvergence(state, node, node);
  EXPECT_EQ(state.nonConvergenceEntries, 20);
  EXPECT_EQ(state.nonConvergence[19].node, 20);
  ClearNonConvergence(state);
  EXPECT_TRUE(ReportNonConvergence(state, names, true).empty());
}

TEST(NonConvergenceTest, DeviceWithoutPartHasAnEmptyName) {
  RunContext run;
  EngineState state(run);
  TestNames names;
  // With no device there is no name to look up, which leaves two spaces before Value.
  RecordNonConvergence(state, nullptr, kNonConvergenceCapacitor, 1e-9);
  EXPECT_EQ(ReportNonConvergence(state, names, false),
            std::vector<std::string>{"Capacitor  Value=1.000000e-09"});
}

}  // namespace
