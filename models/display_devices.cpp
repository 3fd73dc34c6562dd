#include "models/display_devices.h"

namespace {

template <class Record>
const Record* FindDisplay(DeviceListRow row, const void* component) {
  for (const DeviceRecord* node = RunDeviceLists()[row].items.head; node != nullptr; node = node->next) {
    const auto* display = static_cast<const Record*>(node);
    if (component != nullptr && display->component == component) return display;
  }
  return nullptr;
}

}  // namespace

const SevenSegmentDisplay* FindSevenSegmentDisplay(const void* component) {
  return FindDisplay<SevenSegmentDisplay>(kSevenSegmentList, component);
}

const DigitalLed* FindDigitalLed(const void* component) {
  return FindDisplay<DigitalLed>(kDigitalLedList, component);
}
