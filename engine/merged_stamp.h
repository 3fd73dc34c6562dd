// One device's matrix elements with repeated elements merged, made once after its set-up from
// the addresses it reserved. A device whose pattern meets few distinct elements (a MOSFET whose
// terminals share nodes, or that has no series resistances) then sums its load's values per
// element and writes each element once, instead of adding to the same scattered values again and
// again through memory. Elements in the ground row or column (the matrix's scratch element,
// which never reaches the equations) are not written at all.
//
// Values that a device knows to be zero at a load (the conductances of resistances it does not
// have) may be left out of the sums: a sum that starts at +0 never becomes -0 (x + y is -0 only
// when both are), so adding a +0 or a -0 to it leaves it as it is, bit for bit.
//
// A device whose elements fall into one of a few patterns known when compiling (a MOSFET whose
// source is tied to its bulk) may add through a fixed plan (AddFixed): the same sums in the same
// order, worked out without the plan's index arrays, so that the compiler forms only the values
// the pattern reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/engine_state.h"

// The groups of a stamp whose element positions are known when compiling: each position's group
// (0xff for ground) as MergedStamp::Make numbers them, and the optional positions the plan leaves
// out.
template <size_t kCount>
struct FixedStampPlan {
  std::array<uint8_t, kCount> slot{};
  uint32_t optional = 0;
  int distinct = 0;
};

// The fixed plan of positions given as (row, column) node pairs: equal pairs reach one element,
// groups are numbered in the order of their first position, a pair in row or column 0 is ground.
template <size_t kCount>
constexpr FixedStampPlan<kCount> FixedPlanOfPositions(const std::array<std::array<int, 2>, kCount>& positions,
                                                      uint32_t optional_positions) {
  FixedStampPlan<kCount> plan;
  plan.optional = optional_positions;
  std::array<size_t, kCount> first{};
  for (size_t i = 0; i < kCount; ++i) {
    plan.slot[i] = 0xff;
    if (positions[i][0] == 0 || positions[i][1] == 0) continue;
    int k = 0;
    while (k < plan.distinct && positions[first[static_cast<size_t>(k)]] != positions[i]) ++k;
    if (k == plan.distinct) first[static_cast<size_t>(plan.distinct++)] = i;
    plan.slot[i] = static_cast<uint8_t>(k);
  }
  return plan;
}

template <size_t kCount>
struct MergedStamp {
  static_assert(kCount <= 32, "the optional positions are a 32-bit mask");
  static constexpr uint8_t kGround = 0xff;

  // Each group's element and the sum the last Add added to it, side by side: a load that adds
  // the same values again (AddAgain) reads one run of memory.
  struct Group {
    double* element = nullptr;
    double sum = 0.0;
  };
  int distinct = 0;
  // Whether the plan below leaves out the optional positions.
  bool optionalLeftOut = false;
  // Which of the fixed plans a device offers (ChooseFixedPlan) its elements follow: 1 for the
  // first, 0 for none.
  uint8_t fixedPlan = 0;
  // The values' positions grouped by the element they reach, the ground ones left out: group k
  // ends before end[k] and adds to group[k].element. The groups come first: a load through a
  // fixed plan, or one adding the kept sums again, reads the first few of them and nothing after.
  std::array<Group, kCount> group{};
  std::array<uint8_t, kCount> order{};
  std::array<uint8_t, kCount> end{};
  // What the plan is made from: each position's group (kGround for none) and the positions that
  // a load may leave out when they are zero.
  std::array<uint8_t, kCount> slot{};
  uint32_t optional = 0;

  // From the device's elements in reservation order: their (row, column) positions and the
  // addresses the matrix gave them; `optional_positions` marks (bit i for position i) the values
  // that Add leaves out when asked to.
  void Make(const std::array<std::array<int, 2>, kCount>& positions, const std::array<double*, kCount>& reserved,
            uint32_t optional_positions = 0) {
    distinct = 0;
    optional = optional_positions;
    fixedPlan = 0;
    for (size_t i = 0; i < kCount; ++i) {
      slot[i] = kGround;
      if (positions[i][0] == 0 || positions[i][1] == 0) continue;
      int k = 0;
      while (k < distinct && group[static_cast<size_t>(k)].element != reserved[i]) ++k;
      if (k == distinct) group[static_cast<size_t>(distinct++)] = {reserved[i], 0.0};
      slot[i] = static_cast<uint8_t>(k);
    }
    Plan(false);
  }

  // Adds the values of a load, given in reservation order: each element's sum is formed apart
  // (in a register, not through memory) and added once. The sums are kept for AddAgain. With
  // `optional_zero` the optional values are all zero (+0 or -0) and are not read.
  void Add(const std::array<double, kCount>& values, bool optional_zero = false) {
    if (optional_zero != optionalLeftOut) Plan(optional_zero);
    size_t i = 0;
    for (size_t k = 0; k < static_cast<size_t>(distinct); ++k) {
      double sum = 0.0;
      for (; i < end[k]; ++i) sum += values[order[i]];
      *group[k].element += sum;
      group[k].sum = sum;
    }
  }

  // Adds the sums of the last Add once more: what Add gives for the same values, bit for bit.
  void AddAgain() const {
    for (size_t k = 0; k < static_cast<size_t>(distinct); ++k) *group[k].element += group[k].sum;
  }

  // After Make: the first of `plans` whose groups and optional positions are exactly those Make
  // found (fixedPlan is its index + 1), or none (0).
  template <size_t kPlans>
  void ChooseFixedPlan(const std::array<FixedStampPlan<kCount>, kPlans>& plans) {
    fixedPlan = 0;
    for (size_t p = 0; p < kPlans; ++p) {
      if (plans[p].slot == slot && plans[p].optional == optional && plans[p].distinct == distinct) {
        fixedPlan = static_cast<uint8_t>(p + 1);
        return;
      }
    }
  }

  // Add(values, true) for a stamp whose fixed plan is kPlan: each group's non-optional values
  // summed in reservation order from +0, added once and kept for AddAgain, bit for bit what Add
  // gives; the group loops unrolled when compiling.
  template <FixedStampPlan<kCount> kPlan>
  void AddFixed(const std::array<double, kCount>& values) {
    [&]<size_t... k>(std::index_sequence<k...>) {
      (AddFixedGroup<kPlan, k>(values, std::make_index_sequence<kCount>{}), ...);
    }(std::make_index_sequence<static_cast<size_t>(kPlan.distinct)>{});
  }

  // AddAgain for a stamp of kDistinct groups.
  template <int kDistinct>
  void AddAgainFixed() const {
    [&]<size_t... k>(std::index_sequence<k...>) {
      ((*group[k].element += group[k].sum), ...);
    }(std::make_index_sequence<static_cast<size_t>(kDistinct)>{});
  }

 private:
  template <FixedStampPlan<kCount> kPlan, size_t k, size_t... i>
  void AddFixedGroup(const std::array<double, kCount>& values, std::index_sequence<i...>) {
    double sum = 0.0;
    ((kPlan.slot[i] == k && ((kPlan.optional >> i) & 1u) == 0 ? void(sum += values[i]) : void()), ...);
    *group[k].element += sum;
    group[k].sum = sum;
  }

  // Each group's positions in reservation order, so that its sum adds them in that order.
  void Plan(bool leave_optional_out) {
    optionalLeftOut = leave_optional_out;
    size_t at = 0;
    for (int k = 0; k < distinct; ++k) {
      for (size_t i = 0; i < kCount; ++i) {
        if (slot[i] != k || (leave_optional_out && ((optional >> i) & 1u) != 0)) continue;
        order[at++] = static_cast<uint8_t>(i);
      }
      end[static_cast<size_t>(k)] = static_cast<uint8_t>(at);
    }
  }
};

// For a load that writes a device's elements through its MergedStamp, reserved with
// ReserveStampElement: checked builds move the element cursor past them, comparing each with the
// position reserved there; other builds never listed them.
template <size_t kCount>
void PassElements(EngineState& state, const std::array<std::array<int, 2>, kCount>& positions) {
#ifndef NDEBUG
  for (const auto& [row, column] : positions) state.TakeElement(row, column);
#else
  (void)state;
  (void)positions;
#endif
}
