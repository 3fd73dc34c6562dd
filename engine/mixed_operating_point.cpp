/*
 * Alternates analog and digital solving by walking the device lists beside their table of kinds,
 * where a null function pointer means that a kind has no part in a pass. Outside a transient run,
 * preparation comes first, because the first exchange starts from the states it sets. The settling
 * loop then learns through state.interfaceStateChanged whether the digital side calls for another
 * analog solve.
 */
#include "engine/mixed_operating_point.h"

#include <algorithm>
#include <array>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/device_list_table.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/time_event_queue.h"

// The member pointer picks the direction, so one loop serves both; an error keeps the later rows
// from being exchanged.
int ExchangeWithDigital(EngineState& state, DeviceListPass DeviceKindRow::*column) {
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->*column == nullptr) continue;
    if (const int error = (kind->*column)(state, list); error != kOk) return error;
  }
  return kOk;
}

bool CircuitHasDigitalPart(const RunContext& run) {
  if (run.digital != nullptr) return true;
  for (int row = 0; row < kDeviceListCount; ++row) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || (kind->toDigital == nullptr && kind->fromDigital == nullptr)) continue;
    // The kind alone is not enough: its list must hold at least one device.
    if (run.deviceLists[static_cast<size_t>(row)].items.count > 0) return true;
  }
  return false;
}

int PrepareDigitalOperatingPoints(EngineState& state, TimeEventQueue& queue) {
  queue.Clear();
  queue.base.Set(0.0, 1.0);
  // The exchanging kinds' start states are set where a transient run sets them: with its
  // breakpoints, which are not wanted here.
  const TransientTimes times{0.0, 1.0, 0.0};
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->breakpoints == nullptr) continue;
    if (kind->toDigital == nullptr && kind->fromDigital == nullptr) continue;
    if (const int error = kind->breakpoints(state, list, times, queue); error != kOk) return error;
  }
  // Drops whatever the breakpoint passes queued, so that the digital part starts with an empty
  // queue.
  queue.Clear();
  DigitalRun* digital = state.run.digital.get();
  return digital != nullptr ? digital->PrepareOperatingPoints(queue) : kOk;
}

int SettleMixedOperatingPoint(EngineState& state, double at, const std::function<int()>& solve) {
  DigitalRun* digital = state.run.digital.get();
  if (digital == nullptr) return kOk;
  // An ITL1 of zero or less still allows one turn.
  const int turns = std::max(state.run.options.ITL1, 1);
  for (int turn = 1;; ++turn) {
    if (const int error = ExchangeWithDigital(state, &DeviceKindRow::toDigital); error != kOk) return error;
    if (digital->SettleOperatingPoint() != kOk) {
      ShowMessage("E", kErrorFailedToConverge, at);
      state.run.control.fatalError = 1;
      return kErrorReported;
    }
    // Cleared just before the pass, so that a change left from an earlier turn cannot cause
    // another solve.
    state.interfaceStateChanged = false;
    if (const int error = ExchangeWithDigital(state, &DeviceKindRow::fromDigital); error != kOk) return error;
    // With ITL1 = 3 and a change in every turn, solve runs after turns 1 and 2, and turn 3 returns
    // kOk without it.
    if (!state.interfaceStateChanged || turn >= turns) return kOk;
    if (const int error = solve(); error != kOk) return error;
  }
}
