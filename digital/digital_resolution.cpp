// Resolution of a node driven by one or several devices, and the per-output values the
// resolution reads.
#include <cstdlib>

#include "digital/digital_engine.h"
#include "digital/primitive_codes.h"

namespace {

// Two of the setters below test this, so that a pull device keeps the present value it got at
// initialisation; later writes count only when `initial` is set.
bool IsPull(int code) { return code == kPrimitivePullUp || code == kPrimitivePullDown; }

// Calls fn(slot) for every output of device on node, from the last output to the first.
template <typename Fn>
void ForEachOutputOn(DigitalEngine& engine, int32_t device, int32_t node, Fn&& fn) {
  const DigitalTables& t = engine.tables;
  const int c = t.OutputCount(device);
  const int32_t base = engine.Device(device).outputBase;
  // Outputs are numbered from 1 and stored downwards from outputBase: with a base of 10, outputs 1
  // and 2 are slots 9 and 8. A node that stands on several outputs of the device gets fn called
  // once for each of them.
  for (int i = 1; i <= c; ++i) {
    if (t.OutputNode(device, i) == node) fn(engine.tables.outputs[static_cast<size_t>(base - i)]);
  }
}

}  // namespace

// Gives the first output of the device that stands on the node, or null when the device number is
// out of range or the device does not drive the node. The pointer goes into the outputs vector, so
// it must not be kept across a resize.
DigitalOutputSlot* FindOutputSlot(DigitalEngine& engine, int32_t device, int32_t node) {
  if (device <= 0 || device > engine.tables.deviceCount) return nullptr;
  const DigitalTables& t = engine.tables;
  const int c = t.OutputCount(device);
  const int32_t base = engine.Device(device).outputBase;
  for (int i = 1; i <= c; ++i) {
    if (t.OutputNode(device, i) == node) return &engine.tables.outputs[static_cast<size_t>(base - i)];
  }
  return nullptr;
}

// State 0 also stands for "no such output", so a caller cannot tell a missing output from a stored
// 0.
DigitalState OutputPresentValue(DigitalEngine& engine, int32_t device, int32_t node) {
  const DigitalOutputSlot* slot = FindOutputSlot(engine, device, node);
  return slot != nullptr ? slot->present : 0;
}

DigitalState OutputScheduledValue(DigitalEngine& engine, int32_t device, int32_t node) {
  const DigitalOutputSlot* slot = FindOutputSlot(engine, device, node);
  return slot != nullptr ? slot->scheduled : 0;
}

int64_t OutputLastEventTick(DigitalEngine& engine, int32_t device, int32_t node) {
  const DigitalOutputSlot* slot = FindOutputSlot(engine, device, node);
  return slot != nullptr ? slot->lastTick : 0;
}

void SetOutputPresentValue(DigitalEngine& engine, int32_t device, int32_t node, DigitalState value, bool initial) {
  if (!initial && IsPull(engine.Device(device).code)) return;
  ForEachOutputOn(engine, device, node, [&](DigitalOutputSlot& slot) { slot.present = value; });
}

void SetOutputScheduledValue(DigitalEngine& engine, int32_t device, int32_t node, DigitalState value) {
  ForEachOutputOn(engine, device, node, [&](DigitalOutputSlot& slot) { slot.scheduled = value; });
}

void SetOutputLastEventTick(DigitalEngine& engine, int32_t device, int32_t node, int64_t tick) {
  ForEachOutputOn(engine, device, node, [&](DigitalOutputSlot& slot) { slot.lastTick = tick; });
}

void SetOutputValues(DigitalEngine& engine, int32_t device, int32_t node, DigitalState value, bool initial) {
  if (!initial && IsPull(engine.Device(device).code)) return;
  ForEachOutputOn(engine, device, node, [&](DigitalOutputSlot& slot) {
    slot.present = value;
    slot.scheduled = value;
  });
}

// The strength comes from the device's current low and high strengths, picked by the final level
// of its stored output, not from the strength bits of that state. Device numbers of 0 or below
// have no strength.
int DriverStrength(DigitalEngine& engine, int32_t node, int32_t device) {
  if (device <= 0) return 0;
  const DigitalDevice& d = engine.Device(device);
  return FinalLevelNonzero(OutputPresentValue(engine, device, node)) ? d.high : d.low;
}

// Stores the device's new value and strengths, weighs the drivers of the node against each other
// and writes the result as the node's present state. A changed state is also put in the change
// list and the undo log. The pending state `next` is left to the caller.
DigitalState ResolveDigitalNode(DigitalEngine& engine, int low, int high, int32_t node, int32_t device,
                                DigitalState value, int64_t tick) {
  if (node == 0) return 0;
  DigitalTables& t = engine.tables;
  if (device > 0) {
    // This has to come before the weighing, because DriverStrength reads the device's low and high
    // strengths and its stored output value.
    DigitalDevice& d = engine.Device(device);
    d.low = static_cast<uint8_t>(low);
    d.high = static_cast<uint8_t>(high);
    SetOutputPresentValue(engine, device, node, value, false);
  }
  int level = StateLevel(value);
  int strength = 0;
  const int32_t count = t.driverCount[static_cast<size_t>(node)];
  const int32_t first = t.driverFirst[static_cast<size_t>(node)];
  if (count <= 1) {
    strength = DriverStrength(engine, node, device);
  } else {
    int max_strength = 0, second_strength = 0;
    DigitalState max_value = value, second_value = value;
    for (int32_t e = first; e < first + count; ++e) {
      const int32_t driver = t.drivers[static_cast<size_t>(e)].device;
      if (driver <= 0) continue;
      // The device being resolved counts with the value passed in, the others with what they last
      // put out.
      const DigitalState v = driver == device ? value : OutputPresentValue(engine, driver, node);
      const int s = DriverStrength(engine, node, driver);
      if (s > max_strength) {
        second_strength = max_strength;
        second_value = max_value;
        max_strength = s;
        max_value = v;
      } else if (s > second_strength) {
        second_strength = s;
        second_value = v;
      }
    }
    strength = max_strength;
    level = StateLevel(max_value);
    // The strongest driver wins only if it beats the runner-up by more than digovrdrv. With
    // digovrdrv 3 and a strongest driver of 20, a runner-up of 17 with another level gives X,
    // while one of 16 is overridden.
    if (second_strength >= max_strength - engine.options.digovrdrv && StateLevel(second_value) != StateLevel(max_value)) {
      level = kLevelX;
    }
  }
  // Nothing drives the node: it floats. Its level is Z whichever floating driver was resolved
  // last, so that two floating drivers with different levels do not change the node back and
  // forth for ever.
  if (strength == 0) level = kLevelZ;
  const DigitalState resolved = MakeState(level, strength);
  DigitalNodeState& n = engine.Node(node);
  // An unchanged node leaves `settled` alone and adds nothing to the lists. The settle loops end
  // through this, once a whole pass changes no node.
  if (resolved == n.present) return resolved;
  engine.settled = false;
  // The operating point evaluates the readers of all nodes in its passes and needs neither the
  // change list nor the undo log.
  if (!engine.operatingPoint) {
    if (engine.changeListAt.size() < t.nodes.size()) engine.changeListAt.resize(t.nodes.size(), 0);
    if (engine.stateLogAt.size() < t.nodes.size()) engine.stateLogAt.resize(t.nodes.size(), 0);
    // Appended unless the node already stands in the change list at or after the entry being
    // evaluated (its last entry is the one to look at).
    size_t& listed_at = engine.changeListAt[static_cast<size_t>(node)];
    // Positions are stored plus one, so 0 means not listed. With entry 4 being evaluated, a stored
    // 5 is that same entry and nothing is added; a stored 4 is entry 3, already passed, so the
    // node is appended again.
    if (!(listed_at > engine.evaluating)) {
      engine.changeList.push_back(node);
      listed_at = engine.changeList.size();
    }
    // Logged unless the node's last entry already holds this change of this device at this tick.
    size_t& logged_at = engine.stateLogAt[static_cast<size_t>(node)];
    const DigitalStateLogEntry* last = logged_at > 0 ? &engine.stateLog[logged_at - 1] : nullptr;
    if (last == nullptr || last->tick != tick || last->device != device || last->newState != resolved) {
      // The entry takes the present and next states from before the change, so it must be written
      // before n.present is overwritten below. UndoDigitalChanges puts these values back.
      engine.stateLog.push_back({node, device, resolved, n.present, n.next, tick});
      logged_at = engine.stateLog.size();
    }
  }
  n.present = resolved;
  return resolved;
}
