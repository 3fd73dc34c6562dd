#include "models/display_devices.h"

#include "engine/digital_run.h"
#include "engine/run_context.h"

namespace {

template <class Record>
const Record* FindDisplay(DeviceListRow row, const void* component) {
  for (const DeviceRecord* node = RunDeviceLists()[row].items.head; node != nullptr; node = node->next) {
    const auto* display = static_cast<const Record*>(node);
    if (component != nullptr && display->component == component) return display;
  }
  return nullptr;
}

// The present state of a digital node of the run; -1 when it has none.
int DisplayNodeState(int node) {
  const DigitalRun* digital = CurrentRun().digital.get();
  const uint16_t* state = digital != nullptr ? digital->NodeState(node) : nullptr;
  return state != nullptr ? *state : -1;
}

}  // namespace

const SevenSegmentDisplay* FindSevenSegmentDisplay(const void* component) {
  return FindDisplay<SevenSegmentDisplay>(kSevenSegmentList, component);
}

const DigitalLed* FindDigitalLed(const void* component) {
  return FindDisplay<DigitalLed>(kDigitalLedList, component);
}

int DigitalLedState(const DigitalLed& led) { return DisplayNodeState(led.node); }

std::array<int, kSevenSegmentCount> SevenSegmentStates(const SevenSegmentDisplay& display) {
  std::array<int, kSevenSegmentCount> states{};
  for (size_t segment = 0; segment < states.size(); ++segment) states[segment] = DisplayNodeState(display.segmentNodes[segment]);
  return states;
}
