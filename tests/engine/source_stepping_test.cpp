/*
 * Tests source stepping on small circuits, mainly one whose junction is too hard for a plain
 * operating point. The fixture replaces the diode row of the device kind table with hooks for
 * HardJunction, so the engine's own setup and load passes run the functions defined here. The load
 * hook also logs the source factor through a file-level pointer, which lets a test check the
 * sequence of levels. The tests cover a successful climb back to full sources, the report of a
 * node that did not settle, a linear circuit, and giving up.
 */
#include "engine/source_stepping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_codes.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "models/device_kind_table.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

// A junction with no voltage limiting: from a start far in forward bias its Newton steps come
// down by about one thermal voltage each, so a large source takes hundreds of iterations.
struct HardJunction : DeviceRecord {
  // Node numbers, used directly as indices into the solution and the right-hand side; 0 is ground.
  int anode = 0;
  int cathode = 0;
};

constexpr double kSaturation = 1e-14;
constexpr double kThermal = 0.025;
// Beyond this the exponential stays flat, as junction models keep it from overflowing.
constexpr double kExponentLimit = 80.0;
// The hooks are plain functions with no access to the fixture, so it lends them its vector through
// this pointer; null turns logging off.
std::vector<double>* seen_factors = nullptr;

// Reserves the matrix elements for each anode and cathode pair, and the first error ends the pass.
int SetupJunctions(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* j = static_cast<HardJunction*>(node);
    state.BeginDevice(j);
    if (const int error = ReserveVsourceElements(state, j->anode, j->cathode); error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadJunctions(EngineState& state, DeviceList& list) {
  // A level takes many Newton loads, so a factor is logged only when it differs from the last one.
  if (seen_factors != nullptr &&
      (seen_factors->empty() || seen_factors->back() != state.SourceStepFactor)) {
    seen_factors->push_back(state.SourceStepFactor);
  }
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* j = static_cast<HardJunction*>(node);
    state.BeginDevice(j);
    const double v = state.flags.useSolution
                         ? state.solution[static_cast<size_t>(j->anode)] -
                               state.solution[static_cast<size_t>(j->cathode)]
                         : 0.0;
    // Without the limit, 20 V would ask for exp(800), which overflows a double.
    const double e = std::exp(std::min(v / kThermal, kExponentLimit));
    const double i = kSaturation * (e - 1.0);
    // The slope keeps its exponential form even beyond the limit. Far in forward bias a Newton
    // step is then about i / g = 0.025 V, so coming down from 20 V to below 1 V takes over 700
    // iterations.
    const double g = kSaturation * e / kThermal;
    // The tangent at v is g * V + ieq. The constant part leaves the anode, so it is subtracted
    // there and added at the cathode, while g goes into the matrix.
    const double ieq = i - g * v;
    state.rightHandSide[static_cast<size_t>(j->anode)] -= ieq;
    state.rightHandSide[static_cast<size_t>(j->cathode)] += ieq;
    StampConductance(state, j->anode, j->cathode, g);
  }
  return kOk;
}

class SourceSteppingTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    table_ = DeviceKindTable;
    DeviceKindRow& diodes = table_[kDiodeList];
    // The order and load rule are saved because the row is cleared next. Clearing drops the
    // diode's other entries, which expect a different record type.
    const DeviceKindPassOrder order = diodes.order;
    const LoadRule rule = diodes.loadRule;
    diodes = DeviceKindRow{};
    diodes.list = kDiodeList;
    diodes.recordSize = sizeof(HardJunction);
    diodes.makeRecord = &MakeDeviceRecord<HardJunction>;
    diodes.setup = SetupJunctions;
    diodes.load = LoadJunctions;
    diodes.order = order;
    diodes.loadRule = rule;
    InstallDeviceKinds(table_);
    // The test's run made its lists before: they make the junction's records from now on.
    InitDeviceLists(run.deviceLists);
    seen_factors = &factors_;
  }
  void TearDown() override {
    // The vector dies with the fixture, so the hooks must lose sight of it first.
    seen_factors = nullptr;
    AnalogCircuitTest::TearDown();
    InstallModelDeviceKinds();
  }

  // 20 V through 1 ohm into the junction (node 2).
  void BuildJunctionCircuit() {
    AddVoltageSource(1, 0, 20.0);
    AddResistor(1, 2, 1.0);
    HardJunction& j = Add<HardJunction>(kDiodeList);
    j.anode = 2;
    ASSERT_EQ(Build(2), kOk);
  }

  std::array<DeviceKindRow, kDeviceListCount> table_;
  std::vector<double> factors_;
};

TEST_F(SourceSteppingTest, LowersOnceThenRaisesByDoubling) {
  BuildJunctionCircuit();
  ASSERT_EQ(OperatingPoint(), kErrorFailedToConverge);
  ASSERT_EQ(state.rejectFlag, 1);
  // Drops the full level logged by the failed operating point, leaving only what source stepping
  // tries.
  factors_.clear();
  ASSERT_EQ(SourceStepping(state, nullptr, run.options.ITL1), kOk);
  // The first level is 20 / 32 = 0.625 V, low enough for the junction to settle. Powers of two are
  // exact in binary, so the lists can be compared exactly.
  const std::vector<double> expected = {1.0 / 32, 1.0 / 16, 1.0 / 8, 0.25, 0.5, 1.0};
  EXPECT_EQ(factors_, expected);
  EXPECT_EQ(state.SourceStepFactor, 1.0);
  EXPECT_EQ(state.EngineInitMode, kLoadJunctionInit);
  EXPECT_EQ(state.rejectFlag, 0);
  // The junction carries what the resistor passes.
  const double v = V(2);
  // Across 1 ohm the resistor's current equals 20 - v in amperes, and it must match the junction's
  // to one part in a thousand.
  EXPECT_NEAR(20.0 - v, kSaturation * (std::exp(v / kThermal) - 1.0), 1e-3 * (20.0 - v));
  EXPECT_GT(v, 0.7);
  EXPECT_LT(v, 1.0);
}

TEST_F(SourceSteppingTest, NodeThatKeepsMovingIsReported) {
  BuildJunctionCircuit();
  state.EngineInitMode = kLoadJunctionInit;
  // Five iterations are far too few at about 0.025 V each, so node 2 is still moving at the end.
  ASSERT_EQ(NewtonIterate(state, nullptr, 5, run.expr.values.gmin), kErrorFailedToConverge);
  ASSERT_EQ(state.nonConvergenceEntries, 1);
  const NonConvergenceEntry& entry = state.nonConvergence[0];
  EXPECT_EQ(entry.code, kNonConvergenceNode);
  EXPECT_EQ(entry.node, 2);

  struct Names : NonConvergenceNames {
    std::string DeviceName(const DeviceRecord*) override { return {}; }
    // Any node but 2 gives "?", so a wrong index would show in the reported line.
    std::string NodeName(int node) override { return node == 2 ? "ANODE" : "?"; }
  } names;
  const std::vector<std::string> lines = ReportNonConvergence(state, names, false);
  ASSERT_EQ(lines.size(), 1u);
  char expected[64];
  // Built from the entry's own value, so this checks the wording and number format; the value is
  // checked below.
  std::snprintf(expected, sizeof expected, "Failed On node ANODE %3.6e", entry.value);
  EXPECT_EQ(lines[0], expected);
  EXPECT_GT(entry.value, 15.0);  // still far from the junction's forward voltage
}

TEST_F(SourceSteppingTest, LinearCircuitNeedsNoLowering) {
  AddVoltageSource(1, 0, 4.0);
  AddResistor(1, 2, 1.0);
  AddResistor(2, 0, 1.0);
  ASSERT_EQ(Build(2), kOk);
  // Set by hand, because no operating point is run first here.
  state.rejectFlag = 0;
  ASSERT_EQ(SourceStepping(state, nullptr, run.options.ITL1), kOk);
  // Two equal resistors halve the 4 V source.
  EXPECT_NEAR(V(2), 2.0, 1e-9);
}

}  // namespace

namespace {

using SourceSteppingFailureTest = AnalogCircuitTest;

// A switch that toggles at every load converges at no source level: the factor is halved down to
// 1/512, and source stepping gives up.
TEST_F(SourceSteppingFailureTest, GivesUpBelowOneFiveHundredTwelfth) {
  AddSelfTogglingSwitchCircuit();
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kErrorFailedToConverge);
  EXPECT_EQ(SourceStepping(state, nullptr, 20), kErrorFailedToConverge);
  EXPECT_EQ(state.rejectFlag, 1);
  // Giving up still puts the factor back to full sources and leaves the failure in rejectFlag.
  EXPECT_EQ(state.SourceStepFactor, 1.0);
  EXPECT_EQ(state.EngineInitMode, kLoadJunctionInit);
}

}  // namespace
