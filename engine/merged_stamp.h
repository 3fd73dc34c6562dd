// One device's matrix elements with repeated elements merged, made once after its set-up from
// the addresses it reserved. A device whose pattern meets few distinct elements (a MOSFET whose
// terminals share nodes, or that has no series resistances) then sums its load's values per
// element and writes each element once, instead of adding to the same scattered values again and
// again through memory. Elements in the ground row or column (the matrix's scratch element,
// which never reaches the equations) are not written at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/engine_state.h"

template <size_t kCount>
struct MergedStamp {
  // The values' positions grouped by the element they reach, the ground ones left out: group k
  // ends before end[k] and adds to element[k].
  int distinct = 0;
  std::array<uint8_t, kCount> order{};
  std::array<uint8_t, kCount> end{};
  std::array<double*, kCount> element{};

  // From the device's elements in reservation order: their (row, column) positions and the
  // addresses the matrix gave them.
  void Make(const std::array<std::array<int, 2>, kCount>& positions, const std::array<double*, kCount>& reserved) {
    distinct = 0;
    std::array<int, kCount> slot{};
    for (size_t i = 0; i < kCount; ++i) {
      slot[i] = -1;
      if (positions[i][0] == 0 || positions[i][1] == 0) continue;
      int k = 0;
      while (k < distinct && element[static_cast<size_t>(k)] != reserved[i]) ++k;
      if (k == distinct) element[static_cast<size_t>(distinct++)] = reserved[i];
      slot[i] = k;
    }
    size_t at = 0;
    for (int k = 0; k < distinct; ++k) {
      for (size_t i = 0; i < kCount; ++i) {
        if (slot[i] == k) order[at++] = static_cast<uint8_t>(i);
      }
      end[static_cast<size_t>(k)] = static_cast<uint8_t>(at);
    }
  }

  // Adds the values of a load, given in reservation order: each element's sum is formed apart
  // (in a register, not through memory) and added once.
  void Add(const std::array<double, kCount>& values) const {
    size_t i = 0;
    for (size_t k = 0; k < static_cast<size_t>(distinct); ++k) {
      double sum = 0.0;
      for (; i < end[k]; ++i) sum += values[order[i]];
      *element[k] += sum;
    }
  }
};

// Moves the element cursor past a device's elements for a load that writes them through its
// MergedStamp; checked builds compare each element with the position reserved there.
template <size_t kCount>
void PassElements(EngineState& state, const std::array<std::array<int, 2>, kCount>& positions) {
#ifndef NDEBUG
  for (const auto& [row, column] : positions) state.TakeElement(row, column);
#else
  (void)positions;
  state.TakeElements(kCount);
#endif
}
