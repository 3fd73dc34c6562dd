// The small-signal stamps of the opamps: level 1 one transconductance -G from the inputs to the
// output, level 2 three of them through the two internal nodes. A level-3 opamp is made of
// other devices and stamps nothing of its own. The output resistors and stage capacitors are
// ordinary resistors and capacitors with stamps of their own.
#include <cmath>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "models/opamp.h"

int LoadOpampsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* op = static_cast<OpampDevice*>(node);
    const double g = -op->stageGm;
    const int level = static_cast<int>(std::lround(op->level));
    int result = kOk;
    if (level == 1) {
      result = AddAcTransconductance(state, op->outputNode, 0, op->plusInput, op->minusInput, g, 0.0);
    } else if (level == 2) {
      result = AddAcTransconductance(state, op->stageNode1, 0, op->plusInput, op->minusInput, g, 0.0);
      if (result == kOk) result = AddAcTransconductance(state, op->stageNode2, 0, op->stageNode1, 0, g, 0.0);
      if (result == kOk) result = AddAcTransconductance(state, op->outputNode, 0, op->stageNode2, 0, g, 0.0);
    }
    if (result != kOk) return result;
  }
  return kOk;
}
