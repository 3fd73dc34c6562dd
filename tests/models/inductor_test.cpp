#include "models/inductor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

using InductorTest = AnalogCircuitTest;

double Element(EngineState& state, int row, int column) {
  return *state.Matrix()->GetElement(row, column);
}

TEST_F(InductorTest, IsAShortAtTheOperatingPoint) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  InductorInstance& l = AddInductor(2, 0, 1e-3);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(2), 0.0, 1e-12);
  EXPECT_NEAR(state.solution[static_cast<size_t>(l.BranchRow(2))], 1e-3, 1e-12);
  EXPECT_NEAR(l.flux, 1e-6, 1e-15);
}

// Two coupled inductors: each branch row holds +1 and -1 towards its nodes and -ag0 L on its
// diagonal (zero at the operating point, where nothing is integrated), and the two rows hold
// -ag0 M between them, M = k sqrt(L1 L2).
struct CouplingCase {
  const char* name;
  double l1, l2, k, ag0;
  double mutual;  // the expected -M'
};

const CouplingCase kCouplingCases[] = {
    {"HalfCoupled", 1e-3, 4e-3, 0.5, 1e6, -1000.0},
    {"EqualAndFullyCoupledIsL", 2e-3, 2e-3, 1.0, 1.0, -2e-3},
    {"ZeroFactorGivesNoMutualTerms", 1e-3, 4e-3, 0.0, 1e6, 0.0},
};

class CoupledInductorStamps : public InductorTest,
                              public ::testing::WithParamInterface<CouplingCase> {};

TEST_P(CoupledInductorStamps, StampsOfBothBranchesAndTheCoupling) {
  const CouplingCase& c = GetParam();
  InductorInstance& l1 = AddInductor(1, 0, c.l1);
  InductorInstance& l2 = AddInductor(2, 3, c.l2);
  AddCoupling(l1, l2, c.k);
  AddResistor(1, 0, 1.0);
  AddResistor(2, 0, 1.0);
  AddResistor(3, 0, 1.0);
  ASSERT_EQ(Build(3), kOk);
  const int b1 = l1.BranchRow(3);
  const int b2 = l2.BranchRow(3);
  EXPECT_EQ(b1, 4);
  EXPECT_EQ(b2, 5);
  state.ag[0] = c.ag0;
  state.solution[static_cast<size_t>(b1)] = 1.0;
  state.solution[static_cast<size_t>(b2)] = 2.0;
  ASSERT_EQ(LoadAllDevices(state), kOk);

  EXPECT_EQ(Element(state, b1, b1), 0.0);
  EXPECT_EQ(Element(state, 1, b1), 1.0);
  EXPECT_EQ(Element(state, b1, 1), 1.0);
  EXPECT_EQ(Element(state, b2, 2), 1.0);
  EXPECT_EQ(Element(state, 2, b2), 1.0);
  EXPECT_EQ(Element(state, b2, 3), -1.0);
  EXPECT_EQ(Element(state, 3, b2), -1.0);
  EXPECT_NEAR(Element(state, b1, b2), c.mutual, 1e-12);
  EXPECT_NEAR(Element(state, b2, b1), c.mutual, 1e-12);
  // The flux of each winding carries M times the other's current.
  const double m = c.k * std::sqrt(c.l1 * c.l2);
  EXPECT_NEAR(state.charges[static_cast<size_t>(l1.stateIndex)], c.l1 * 1.0 + m * 2.0, 1e-15);
  EXPECT_NEAR(state.charges[static_cast<size_t>(l2.stateIndex)], c.l2 * 2.0 + m * 1.0, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Couplings, CoupledInductorStamps, ::testing::ValuesIn(kCouplingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
