/*
 * Builds the position lists of device stamps, reserves their matrix elements and later adds values
 * to them. At set-up, a pattern's positions go one by one through GetElement, and the addresses
 * are appended to the list in EngineState. At each load, ClearMatrix rewinds the cursor and the
 * stamp functions then take elements from it in sequence, so devices must load in the order in
 * which they reserved. Stamps add to what an element holds, which lets devices that share a
 * position sum their contributions.
 */
#include "engine/matrix_stamps.h"

#include <algorithm>

#include "core/error_codes.h"
#include "engine/engine_state.h"

namespace {

// Callers must stay within the nine places of `at`; the longest pattern, the type 3 source, fills
// them exactly (4 + 4 + 1).
void Add(ElementPattern& pattern, int row, int column) {
  pattern.at[static_cast<size_t>(pattern.count++)] = {row, column};
}

void AddBranch(ElementPattern& pattern, int a, int b, int c) {
  Add(pattern, a, b);
  Add(pattern, a, c);
  Add(pattern, b, a);
  Add(pattern, c, a);
}

}  // namespace

ElementPattern VsourcePattern(int a, int b) {
  ElementPattern pattern;
  Add(pattern, a, b);
  Add(pattern, b, a);
  Add(pattern, a, a);
  Add(pattern, b, b);
  return pattern;
}

ElementPattern BranchPattern(int a, int b, int c) {
  ElementPattern pattern;
  AddBranch(pattern, a, b, c);
  return pattern;
}

ElementPattern TransconductancePattern(int a, int b, int c, int d) {
  ElementPattern pattern;
  Add(pattern, c, a);
  Add(pattern, c, b);
  Add(pattern, d, a);
  Add(pattern, d, b);
  return pattern;
}

// The order of the calls here fixes the order of the value arrays in StampControlledSource, so
// change both together.
ElementPattern ControlledSourcePattern(int type, int branch, int b, int c, int d, int e) {
  ElementPattern pattern;
  switch (type) {
    case 0:
      return TransconductancePattern(b, c, d, e);
    case 1:
      AddBranch(pattern, branch, b, c);
      Add(pattern, d, branch);
      Add(pattern, e, branch);
      break;
    case 2:
      Add(pattern, branch, b);
      Add(pattern, branch, c);
      AddBranch(pattern, branch, d, e);
      break;
    case 3:
      // Type 3 takes two consecutive rows: `branch` carries the controlling current and `branch +
      // 1` the output current.
      AddBranch(pattern, branch, b, c);
      AddBranch(pattern, branch + 1, d, e);
      Add(pattern, branch + 1, branch);
      break;
    default:
      break;
  }
  return pattern;
}

int ReserveMatrixElement(EngineState& state, int row, int column) {
  SparseMatrix* matrix = state.Matrix();
  if (matrix == nullptr) return kErrorOutOfMemory;
  double* address = matrix->GetElement(row, column);
  if (address == nullptr) return kErrorOutOfMemory;
  return state.AppendElement(address, row, column);
}

double* ReserveStampElement(EngineState& state, int row, int column) {
  SparseMatrix* matrix = state.Matrix();
  if (matrix == nullptr) return nullptr;
  double* address = matrix->GetElement(row, column);
#ifndef NDEBUG
  // A release build adds no list entry here, so its loads must not take one for this element.
  if (address != nullptr && state.AppendElement(address, row, column) != kOk) return nullptr;
#endif
  return address;
}

int ReservePattern(EngineState& state, const ElementPattern& pattern) {
  // An error part-way leaves the earlier elements of the pattern in the list.
  for (int i = 0; i < pattern.count; ++i) {
    const auto& [row, column] = pattern.at[static_cast<size_t>(i)];
    if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
  }
  return kOk;
}

int ReserveVsourceElements(EngineState& state, int a, int b) {
  return ReservePattern(state, VsourcePattern(a, b));
}

int ReserveBranchElements(EngineState& state, int a, int b, int c) {
  return ReservePattern(state, BranchPattern(a, b, c));
}

int ReserveTransconductanceElements(EngineState& state, int a, int b, int c, int d) {
  return ReservePattern(state, TransconductancePattern(a, b, c, d));
}

int ReserveControlledSourceElements(EngineState& state, int type, int branch, int b, int c, int d,
                                    int e) {
  return ReservePattern(state, ControlledSourcePattern(type, branch, b, c, d, e));
}

void StampPattern(EngineState& state, const ElementPattern& pattern, const double* values) {
  for (int i = 0; i < pattern.count; ++i) {
    const auto& [row, column] = pattern.at[static_cast<size_t>(i)];
    state.TakeElement(row, column) += values[i];
  }
}

// The order is written out by hand and must match TransconductancePattern.
void StampTransconductance(EngineState& state, int a, int b, int c, int d, double g) {
  state.TakeElement(c, a) += g;
  state.TakeElement(c, b) -= g;
  state.TakeElement(d, a) -= g;
  state.TakeElement(d, b) += g;
}

void StampControlledSource(EngineState& state, int type, int branch, int b, int c, int d, int e,
                           double gain) {
  const double g = gain;
  // Each array needs one value per pattern position, as StampPattern reads pattern.count of them.
  // An unknown type takes nothing, matching its empty reservation.
  switch (type) {
    case 0: {
      const double values[] = {g, -g, -g, g};
      StampPattern(state, ControlledSourcePattern(type, branch, b, c, d, e), values);
      break;
    }
    case 1: {
      const double values[] = {1, -1, 1, -1, g, -g};
      StampPattern(state, ControlledSourcePattern(type, branch, b, c, d, e), values);
      break;
    }
    case 2: {
      // The branch row reads v(d) - v(e) - g (v(b) - v(c)) = 0; the last two values put the branch
      // current into rows d and e.
      const double values[] = {-g, g, 1, -1, 1, -1};
      StampPattern(state, ControlledSourcePattern(type, branch, b, c, d, e), values);
      break;
    }
    case 3: {
      const double values[] = {1, -1, 1, -1, 1, -1, 1, -1, -g};
      StampPattern(state, ControlledSourcePattern(type, branch, b, c, d, e), values);
      break;
    }
    default:
      break;
  }
}

// Takes its four elements in the order of BranchPattern(branch, plus, minus).
void StampVoltageSourceBranch(EngineState& state, int branch, int plus, int minus, double value) {
  state.TakeElement(branch, plus) += 1.0;
  state.TakeElement(branch, minus) -= 1.0;
  state.TakeElement(plus, branch) += 1.0;
  state.TakeElement(minus, branch) -= 1.0;
  state.rightHandSide[static_cast<size_t>(branch)] += value;
}

void ClearMatrix(EngineState& state, bool keep_values) {
  SparseMatrix* matrix = state.Matrix();
  if (matrix == nullptr) return;
  state.RewindCursor();
  std::fill(state.rightHandSide.begin(), state.rightHandSide.end(), 0.0);
  // With the values kept, later stamps add on top of them.
  if (!keep_values) matrix->Clear();
}
