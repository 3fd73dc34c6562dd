#include "models/dependent_source.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

using DependentSourceTest = AnalogCircuitTest;

struct ControlledCase {
  const char* name;
  char letter;
  double gain;
  double expected_output;  // V(3) across the 1k load
};

// Every source sees 1 V at node 1. G and E are controlled by V(1); F and H sense the 1 mA that
// flows from node 2 to ground through their zero-volt sense branch (1 V across 1k from node 1).
// The output drives a 1k load at node 3. A G or F output current leaves its plus node through
// the source, so it pulls node 3 negative.
const ControlledCase kControlledCases[] = {
    {"G", 'G', 2e-3, -2.0},
    {"E", 'E', 3.0, 3.0},
    {"F", 'F', 4.0, -4.0},
    {"H", 'H', 500.0, 0.5},
};

class EachControlledSource : public DependentSourceTest,
                             public ::testing::WithParamInterface<ControlledCase> {};

TEST_P(EachControlledSource, OperatingPointInThreeLoads) {
  const ControlledCase& c = GetParam();
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(3, 0, 1000.0);
  const bool senses_current = c.letter == 'F' || c.letter == 'H';
  if (!senses_current) AddResistor(2, 0, 1000.0);
  LinearControlledSource& s = senses_current ? AddDependentSource(c.letter, 2, 0, 3, 0, c.gain)
                                      : AddDependentSource(c.letter, 1, 0, 3, 0, c.gain);
  ASSERT_EQ(Build(3), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(state.loadCount, 3);
  EXPECT_EQ(state.solveCount, 2);
  EXPECT_NEAR(V(3), c.expected_output, 1e-8);
  // The power the source delivers is what its load dissipates.
  EXPECT_NEAR(s.power, V(3) * V(3) / 1000.0, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Letters, EachControlledSource, ::testing::ValuesIn(kControlledCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DependentSourceTest, BranchRowsByType) {
  EXPECT_EQ(AddDependentSource('G', 1, 0, 2, 0, 1).BranchRowCount(), 0);
  EXPECT_EQ(AddDependentSource('F', 1, 0, 2, 0, 1).BranchRowCount(), 1);
  EXPECT_EQ(AddDependentSource('E', 1, 0, 2, 0, 1).BranchRowCount(), 1);
  EXPECT_EQ(AddDependentSource('H', 1, 0, 2, 0, 1).BranchRowCount(), 2);
  EXPECT_EQ(DependentSourceType('X'), -1);
}

}  // namespace
