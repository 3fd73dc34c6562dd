// The stamps of the linear controlled sources, read through what they do to a solved circuit:
// each letter's output at its operating point and, with the same circuit's AC source of
// magnitude 1, its small-signal output, which a linear circuit without reactances makes equal.
// A sign written wrong in either stamp turns the output over.
#include "engine/matrix_stamps.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "engine/ac_device_passes.h"
#include "engine/ac_stamps.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

struct StampCase {
  const char* name;
  char letter;
  double gain;
  double expected_output;  // V(3) across the 1k load
};

// 1 V at node 1. G and E are controlled by V(1); F and H sense the 1 mA flowing from node 2 to
// ground through their zero-volt sense branch. The output drives a 1k load at node 3. A G or F
// output current flows out of its plus node through the source, into its minus node (ground),
// so the load's current comes up from ground and node 3 goes negative.
const StampCase kStampCases[] = {
    {"G", 'G', 2e-3, -2.0},
    {"F", 'F', 4.0, -4.0},
    {"E", 'E', 3.0, 3.0},
    {"H", 'H', 500.0, 0.5},
};

class ControlledSourceStamps : public AnalogCircuitTest,
                               public ::testing::WithParamInterface<StampCase> {
 protected:
  // The small-signal solution as the AC run makes it: a first pass records the elements, a
  // second stamps the values, then the complex factor and solve.
  int SolveAc() {
    state.DestroyMatrix();
    BeginAcStamping(state);
    state.ac.omega = 1000.0;
    int result = state.EnsureMatrix();
    if (result == kOk) result = LoadAcDevices(state);
    if (result == kOk) result = state.Matrix()->Preorder();
    if (result == kOk) result = LoadAcDevices(state);
    if (result == kOk) result = state.Matrix()->FactorComplex();
    if (result == kOk) result = state.Matrix()->Solve(state.ac.rightHandSide, state.ac.solution);
    return result;
  }
};

TEST_P(ControlledSourceStamps, OutputKeepsItsSignAtTheOperatingPointAndInSmallSignal) {
  const StampCase& c = GetParam();
  TimeSource& input = AddVoltageSource(1, 0, 1.0);
  input.wave.acMagnitude = 1.0;
  AddResistor(1, 2, 1000.0);
  AddResistor(3, 0, 1000.0);
  const bool senses_current = c.letter == 'F' || c.letter == 'H';
  if (senses_current) {
    AddDependentSource(c.letter, 2, 0, 3, 0, c.gain);
  } else {
    AddResistor(2, 0, 1000.0);
    AddDependentSource(c.letter, 1, 0, 3, 0, c.gain);
  }
  ASSERT_EQ(Build(3), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(3), c.expected_output, 1e-9);

  ASSERT_EQ(SolveAc(), kOk);
  const AcValue output = AcSolutionValue(state, 3);
  EXPECT_NEAR(output.real, c.expected_output, 1e-9);
  EXPECT_NEAR(output.imaginary, 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Letters, ControlledSourceStamps, ::testing::ValuesIn(kStampCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
