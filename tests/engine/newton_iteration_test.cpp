#include "engine/newton_iteration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/run_control.h"
#include "tests/models/analog_circuit_fixture.h"

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's allocator calls these hooks on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace {


#ifdef __SANITIZE_ADDRESS__
bool counting_allocations = false;
long allocations_counted = 0;
void CountAllocation(const volatile void*, size_t) {
  if (counting_allocations) ++allocations_counted;
}
void IgnoreRelease(const volatile void*) {}
#endif

class NewtonIterationTest : public AnalogCircuitTest {
 protected:
  void BuildEveryKind();
};

// One of every kind the engine loads itself, with a node set, so that every load routine runs.
void NewtonIterationTest::BuildEveryKind() {
  NewtonIterationTest& t = *this;
  t.AddVoltageSource(1, 0, 2.0);
  t.AddResistor(1, 2, 1000.0);
  t.AddResistor(2, 0, 1000.0);
  t.AddCapacitor(2, 0, 1e-9);
  InductorInstance& l1 = t.AddInductor(2, 3, 1e-3);
  InductorInstance& l2 = t.AddInductor(4, 0, 1e-3);
  t.AddCoupling(l1, l2, 0.5);
  t.AddResistor(3, 0, 100.0);
  t.AddResistor(4, 0, 100.0);
  t.AddDependentSource('E', 2, 0, 5, 0, 2.0);
  t.AddResistor(5, 0, 1000.0);
  t.AddDependentSource('G', 2, 0, 6, 0, 1e-3);
  t.AddResistor(6, 0, 1000.0);
  t.AddCurrentSource(0, 7, 1e-3);
  ControlledSwitch& sw = t.Add<ControlledSwitch>(kVoltageSwitchList);
  sw.plusNode = 7;
  sw.controlPlus = 1;
  SwitchDevice& ssw = t.Add<SwitchDevice>(kSwitchList);
  ssw.plusNode = 7;
  ssw.controlKind = kSwitchByVoltage;
  ssw.control2 = 1;
  ssw.firstLimit = 1.0;
  ssw.secondLimit = 3.0;
  ssw.onConductance = 1e-3;
  ssw.offConductance = 1e-9;
  OpampDevice& op = t.Add<OpampDevice>(kOpampList);
  op.plusInput = 2;
  op.minusInput = 8;
  op.outputNode = 8;
  op.stageGm = 1e4;
  t.AddResistor(8, 0, 1.0);
  t.state.nodeConditions.push_back({'V', 6, 0, 0.5, 0});
  t.state.nodeSetPresent = 1;
}

TEST_F(NewtonIterationTest, IterationAllocatesNothing) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "counting allocations needs AddressSanitizer's allocator hooks";
#else
  static const bool hooked =
      __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreRelease) != 0;
  ASSERT_TRUE(hooked);
  status.SetStatusBarShown(false);  // the recording status keeps every text it is shown
  BuildEveryKind();
  ASSERT_EQ(Build(8), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);  // the first factorization chooses the order
  allocations_counted = 0;
  counting_allocations = true;
  const int result = OperatingPoint();
  counting_allocations = false;
  EXPECT_EQ(result, kOk);
  EXPECT_EQ(allocations_counted, 0);
  EXPECT_NEAR(V(5), 2.0 * V(2), 1e-9);
#endif
}

TEST_F(NewtonIterationTest, StatusShowsTheIterationWhileTheOperatingPointIsComputed) {
  status.SetStatusBarShown(true);
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const std::vector<std::string> expected = {"Calculating operating point, iteration 0",
                                             "Calculating operating point, iteration 1",
                                             "Calculating operating point, iteration 2"};
  EXPECT_EQ(status.StatusPrompts(), expected);
}

TEST_F(NewtonIterationTest, EscapeStopsTheIteration) {
  inputs.quiet = false;
  status.SetClock(0.0);
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  status.ScriptKeys({kEscapeKey});
  run.control.pollCounter = 5;  // the next poll reads the keyboard
  EXPECT_EQ(OperatingPoint(), kErrorStoppedByUser);
  EXPECT_EQ(run.control.stopFlag, 1);
  EXPECT_EQ(state.loadCount, 0);
}

// An operating point is the circuit's own: no conductance goes on the diagonal unless Gmin
// stepping set the diagonal-Gmin flag, and then it ties every node to ground.
TEST_F(NewtonIterationTest, OnlyGminSteppingPutsGminOnTheDiagonal) {
  AddVoltageSource(1, 0, 2.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 3000.0);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(V(1), 2.0);
  EXPECT_NEAR(V(2), 1.5, 1e-15);

  // 1 mA into 1k and 3k in series; with the flag set, 1 mS from each node to ground besides.
  StartOver();
  AddCurrentSource(0, 1, 1e-3);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 3000.0);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(1), 4.0, 1e-14);
  EXPECT_NEAR(V(2), 3.0, 1e-14);
  state.diagonalGminFlag = 1;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  ASSERT_EQ(FactorAndSolve(state, 1e-3), kOk);
  EXPECT_NEAR(V(1), 7.0 / 11.0, 1e-14);
  EXPECT_NEAR(V(2), 3.0 / 11.0, 1e-14);
}

TEST_F(NewtonIterationTest, SingularMatrixEndsTheIteration) {
  AddCurrentSource(0, 1, 1.0);
  AddCapacitor(1, 0, 1e-6);  // open at the operating point: node 1 floats
  ASSERT_EQ(Build(1), kOk);
  EXPECT_EQ(FactorAndSolve(state, 0.0), kErrorSingularMatrix);
  EXPECT_EQ(state.solution[0], 0.0);
}

}  // namespace
