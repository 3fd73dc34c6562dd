/*
 * Looks up the record of a placed display and reads the digital states its pins show. A caller
 * first finds the record by its component pointer, then asks for the states; each state passes
 * through one helper that turns a missing run or node state into -1.
 */
#include "models/display_devices.h"

#include "engine/digital_run.h"
#include "engine/run_context.h"

namespace {

template <class Record>
const Record* FindDisplay(const DeviceLists& lists, DeviceListRow row, const void* component) {
  for (const DeviceRecord* node = lists[row].items.head; node != nullptr; node = node->next) {
    const auto* display = static_cast<const Record*>(node);
    // A null component matches nothing, even though a record's own component may be null.
    if (component != nullptr && display->component == component) return display;
  }
  return nullptr;
}

// The present state of a digital node of the run; -1 when it has none.
int DisplayNodeState(const RunContext& run, int node) {
  const DigitalRun* digital = run.digital.get();
  const uint16_t* state = digital != nullptr ? digital->NodeState(node) : nullptr;
  return state != nullptr ? *state : -1;
}

}  // namespace

const SevenSegmentRecord* FindSevenSegmentDisplay(const RunContext& run, const void* component) {
  return FindDisplay<SevenSegmentRecord>(run.deviceLists, kSevenSegmentList, component);
}

const DigitalLed* FindDigitalLed(const RunContext& run, const void* component) {
  return FindDisplay<DigitalLed>(run.deviceLists, kDigitalLedList, component);
}

int DigitalLedState(const RunContext& run, const DigitalLed& led) { return DisplayNodeState(run, led.node); }

std::array<int, kSevenSegmentCount> SevenSegmentStates(const RunContext& run, const SevenSegmentRecord& display) {
  std::array<int, kSevenSegmentCount> states{};
  for (size_t segment = 0; segment < states.size(); ++segment) {
    // The zeros from the initialiser are all replaced, so a segment without a state reads -1 and
    // not 0.
    states[segment] = DisplayNodeState(run, display.segmentNodes[segment]);
  }
  return states;
}
