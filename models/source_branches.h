// What the sources that are one voltage branch share: the set-up that reserves each source's
// branch elements between its plus node (a member the kind names) and its minus node.
#pragma once

#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"

template <class Source>
int ReserveSourceBranches(EngineState& state, DeviceList& list, int Source::*plus) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<Source*>(node);
    state.BeginDevice(source);
    if (const int error = ReserveBranchElements(state, source->branchRow, source->*plus, source->minusNode);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}
