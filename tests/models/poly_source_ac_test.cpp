// The small-signal stamps of the polynomial sources: each input's slope at the operating point
// as the gain of a controlled source, and the output current after a solve.
#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/poly_source.h"

namespace {

ElementValue& At(EngineState& state, int row, int column) {
  return *reinterpret_cast<ElementValue*>(state.Matrix()->GetElement(row, column));
}

PolySource* Add(DeviceList& list, int kind, int plus, int minus, std::initializer_list<std::array<double, 3>> inputs) {
  auto* source = new PolySource();
  source->polyKind = kind;
  source->outPlus = plus;
  source->outMinus = minus;
  source->inputCount = static_cast<int>(inputs.size());
  source->inputs.assign(inputs.size() + 1, PolyInput());
  int i = 1;
  for (const auto& [c_plus, c_minus, slope] : inputs) {
    PolyInput& input = source->inputs[static_cast<size_t>(i++)];
    input.ctrlPlus = static_cast<int>(c_plus);
    input.ctrlMinus = static_cast<int>(c_minus);
    input.slope = slope;
  }
  list.items.Link(source);
  return source;
}

TEST(PolySourceAc, SlopesBecomeTheGainsOfControlledSourcesAndCurrentsSumTheTerms) {
  RunContext run;
  EngineState state(run);
  state.SizeVectors(4, 1, 0);
  BeginAcStamping(state);
  DeviceList list;
  // G from node 4 to ground controlled by nodes 1 and 2 (slopes 2 and 3); E on branch 5 between
  // node 3 and ground controlled by node 1 against 2 (slope 4).
  PolySource* g = Add(list, kPolyKindG, 4, 0, {{1, 0, 2.0}, {2, 0, 3.0}});
  PolySource* e = Add(list, kPolyKindE, 3, 0, {{1, 2, 4.0}});
  e->outBranch = 5;
  BeginAcPass(state);
  ASSERT_EQ(LoadPolySourcesAc(state, list), kOk);
  ASSERT_EQ(EndAcPass(state), kOk);
  EXPECT_DOUBLE_EQ(At(state, 4, 1).real, 2.0);
  EXPECT_DOUBLE_EQ(At(state, 4, 2).real, 3.0);
  EXPECT_DOUBLE_EQ(At(state, 5, 3).real, 1.0);
  EXPECT_DOUBLE_EQ(At(state, 3, 5).real, 1.0);
  EXPECT_DOUBLE_EQ(At(state, 5, 1).real, -4.0);
  EXPECT_DOUBLE_EQ(At(state, 5, 2).real, 4.0);

  // V(1) = 1 + j, V(2) = 2, branch 5 carries -0.5j.
  state.ac.solution[2] = 1.0;
  state.ac.solution[3] = 1.0;
  state.ac.solution[4] = 2.0;
  state.ac.solution[11] = -0.5;
  ASSERT_EQ(ComputePolySourceAcCurrents(state, list), kOk);
  EXPECT_DOUBLE_EQ(g->acCurrent[0], 2.0 * 1.0 + 3.0 * 2.0);
  EXPECT_DOUBLE_EQ(g->acCurrent[1], 2.0);
  EXPECT_DOUBLE_EQ(e->acCurrent[0], 0.0);
  EXPECT_DOUBLE_EQ(e->acCurrent[1], -0.5);
  ListClear(list);
}

}  // namespace
