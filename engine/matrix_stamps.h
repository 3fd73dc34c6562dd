// How device routines reach the matrix: the reservation helpers that the set-up routines call
// (each appends the addresses of a fixed pattern of elements to the element list) and the stamp
// helpers that the load routines call (each adds its values to the next elements of the list, in
// the order the matching reservation put them there). Both sides of a pair build the same
// ElementPattern, so the order can not drift apart; in checked builds every element taken is
// compared with the (row, column) reserved at its place.
#pragma once

#include <array>

#include "engine/engine_state.h"

// The (row, column) positions of a reservation, in reservation order.
struct ElementPattern {
  int count = 0;
  std::array<std::array<int, 2>, 9> at{};
};

// (a, b), (b, a), (a, a), (b, b): the conductance pattern of two nodes.
ElementPattern VsourcePattern(int a, int b);
// (a, b), (a, c), (b, a), (c, a): branch row a between nodes b and c.
ElementPattern BranchPattern(int a, int b, int c);
// (c, a), (c, b), (d, a), (d, b): output nodes c, d controlled by nodes a, b.
ElementPattern TransconductancePattern(int a, int b, int c, int d);
// The elements of a linear dependent source of the type (0 G, 1 F, 2 E, 3 H) with its branch
// row, its controlling nodes b, c and output nodes d, e; no element for another type.
ElementPattern ControlledSourcePattern(int type, int branch, int b, int c, int d, int e);

// Appends the address of element (row, column) to the element list and makes it the cursor.
// Returns 0, or 15002 when the element or the list entry can not be had.
int ReserveMatrixElement(EngineState& state, int row, int column);
// The address of element (row, column) for a device that writes its elements through a merged
// stamp of its own (engine/merged_stamp.h), which holds the addresses: the element list carries
// it in checked builds only, whose loads compare each position they pass with it. A large
// circuit's MOSFETs would otherwise list 32 addresses each that no load reads. Null when the
// element or the list entry can not be had.
double* ReserveStampElement(EngineState& state, int row, int column);
// Reserves a whole pattern, stopping at the first error.
int ReservePattern(EngineState& state, const ElementPattern& pattern);
int ReserveVsourceElements(EngineState& state, int a, int b);
int ReserveBranchElements(EngineState& state, int a, int b, int c);
int ReserveTransconductanceElements(EngineState& state, int a, int b, int c, int d);
int ReserveControlledSourceElements(EngineState& state, int type, int branch, int b, int c, int d,
                                    int e);

// Adds the values to the next pattern.count elements.
void StampPattern(EngineState& state, const ElementPattern& pattern, const double* values);
// -g, -g, +g, +g into the conductance pattern of (a, b). Inline: nearly every device's load
// ends with it.
inline void StampConductance(EngineState& state, int a, int b, double g) {
#ifndef NDEBUG
  state.TakeElement(a, b) -= g;
  state.TakeElement(b, a) -= g;
  state.TakeElement(a, a) += g;
  state.TakeElement(b, b) += g;
#else
  (void)a;
  (void)b;
  double* const* element = state.TakeElements(4);
  *element[0] -= g;
  *element[1] -= g;
  *element[2] += g;
  *element[3] += g;
#endif
}
// Passes over the conductance pattern of (a, b) without writing: what StampConductance with 0
// would do to values that ClearMatrix has just zeroed.
inline void SkipConductance(EngineState& state, int a, int b) {
#ifndef NDEBUG
  state.TakeElement(a, b);
  state.TakeElement(b, a);
  state.TakeElement(a, a);
  state.TakeElement(b, b);
#else
  (void)a;
  (void)b;
  state.TakeElements(4);
#endif
}
// +g, -g, -g, +g into the transconductance pattern (a, b, c, d).
void StampTransconductance(EngineState& state, int a, int b, int c, int d, double g);
// The gain pattern of a dependent source: G +g, -g, -g, +g; F +1, -1, +1, -1, +g, -g;
// E -g, +g, +1, -1, +1, -1; H +1, -1, +1, -1, +1, -1, +1, -1, -g.
void StampControlledSource(EngineState& state, int type, int branch, int b, int c, int d, int e,
                           double gain);
// +1, -1, +1, -1 into branch row `branch` between plus and minus, and the value to the
// right-hand side of the branch row.
void StampVoltageSourceBranch(EngineState& state, int branch, int plus, int minus, double value);

// Puts the cursor at the head of the element list and zeroes the right-hand side; unless
// keep_values is set, also zeroes every matrix value. Nothing without a matrix.
void ClearMatrix(EngineState& state, bool keep_values);
