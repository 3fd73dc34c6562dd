/*
 * Checks how AC stamps reach the matrix and the complex vectors. After BeginAcStamping the first
 * pass finds each element by row and column and records it; later passes follow that record by
 * order of call and disregard the indices. Every pass must therefore make the same calls in the
 * same order, and EndAcPass reports one that falls short.
 */
#include "engine/ac_stamps.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

// Returns a reference into the matrix's own storage, so it shows the sum of the stamps so far.
ElementValue& At(EngineState& state, int row, int column) {
  return *reinterpret_cast<ElementValue*>(state.Matrix()->GetElement(row, column));
}

TEST(AcStamps, LaterPassesWalkTheRecordAndTransposedStampsKeepTheirOwn) {
  RunContext run;
  EngineState state(run);
  state.SizeVectors(2, 1, 0);
  BeginAcStamping(state);

  // First pass: a conductance, a susceptance and a branch, recorded call by call.
  BeginAcPass(state);
  ASSERT_EQ(AddAcAdmittance(state, 1, 2, 0.5, 0.25), kOk);
  ASSERT_EQ(AddAcBranch(state, 3, 1, 0), kOk);
  ASSERT_EQ(AddAcMatrixReal(state, 1, 2, 7.0), kOk);
  ASSERT_EQ(EndAcPass(state), kOk);
  // The admittance puts -0.5 off the diagonal and the later real stamp adds to it, giving 6.5.
  EXPECT_DOUBLE_EQ(At(state, 1, 2).real, -0.5 + 7.0);
  EXPECT_DOUBLE_EQ(At(state, 2, 1).real, -0.5);
  EXPECT_DOUBLE_EQ(At(state, 1, 1).imaginary, 0.25);
  EXPECT_DOUBLE_EQ(At(state, 3, 1).real, 1.0);

  // A later pass with other arguments still reaches the recorded elements.
  state.Matrix()->Clear();
  BeginAcPass(state);
  // This pass is not closed with EndAcPass, which would report one call against the three
  // recorded.
  ASSERT_EQ(AddAcAdmittance(state, 9, 9, 1.0, 0.0), kOk);
  EXPECT_DOUBLE_EQ(At(state, 1, 1).real, 1.0);
  EXPECT_DOUBLE_EQ(At(state, 1, 2).real, -1.0);

  // Transposed: (1, 2) lands at (2, 1).
  state.Matrix()->Clear();
  state.ac.transposed = true;
  BeginAcPass(state);
  ASSERT_EQ(AddAcMatrixReal(state, 1, 2, 3.0), kOk);
  ASSERT_EQ(EndAcPass(state), kOk);
  EXPECT_DOUBLE_EQ(At(state, 2, 1).real, 3.0);
  EXPECT_DOUBLE_EQ(At(state, 1, 2).real, 0.0);

  // A later pass that makes fewer calls than the first is caught.
  state.ac.transposed = false;
  // The plain record still holds three calls; had the transposed pass replaced it with its single
  // call, this pass would match.
  BeginAcPass(state);
  ASSERT_EQ(AddAcMatrixReal(state, 1, 2, 1.0), kOk);
  EXPECT_NE(EndAcPass(state), kOk);
}

TEST(AcStamps, ExcitationAndSolutionIgnoreGround) {
  RunContext run;
  EngineState state(run);
  state.SizeVectors(2, 0, 0);
  BeginAcStamping(state);
  AddAcExcitation(state, 0, 5.0, 5.0);
  AddAcExcitation(state, 2, 1.0, -1.0);
  // Real and imaginary parts alternate, so node 2 sits at 2 * 2 = 4 and 5.
  EXPECT_DOUBLE_EQ(state.ac.rightHandSide[4], 1.0);
  EXPECT_DOUBLE_EQ(state.ac.rightHandSide[5], -1.0);
  EXPECT_DOUBLE_EQ(state.ac.rightHandSide[0], 0.0);
  state.ac.solution[2] = 2.0;
  state.ac.solution[3] = 1.0;
  const AcValue difference = AcSolutionDifference(state, 1, 0);
  EXPECT_DOUBLE_EQ(difference.real, 2.0);
  EXPECT_DOUBLE_EQ(difference.imaginary, 1.0);
  // Node 7 lies beyond the two nodes sized above and reads as 0.
  EXPECT_DOUBLE_EQ(AcSolutionValue(state, 7).real, 0.0);
}

}  // namespace
