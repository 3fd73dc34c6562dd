// Builders of the display parts: a record per seven-segment display and digital LED with the
// part and the digital nodes of its pins, which the schematic shows during a digital run.

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "engine/run_context.h"
#include "models/display_devices.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/part_builders.h"

namespace {

template <class Record>
Record* AddDisplay(const BuilderCall& call, DeviceListRow row, const SchematicItem& part) {
  RunContext& run = *call.run;
  auto* display = static_cast<Record*>(ListAddNew(run.deviceLists[row], 0));
  if (display == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return nullptr;
  }
  display->component = &part;
  return display;
}

// The node of the part's pin; 0 for a pin the part lacks.
int PinNode(const SchematicItem& part, int pin) {
  return pin < static_cast<int>(part.pinNodes.size()) ? part.pinNodes[static_cast<size_t>(pin)] : 0;
}

}  // namespace

int BuildDigitalLed(const BuilderCall& call) {
  const SchematicItem& part = *call.part;
  auto* led = AddDisplay<DigitalLed>(call, kDigitalLedList, part);
  if (led == nullptr) return kErrorReported;
  led->node = PinNode(part, 0);
  return kOk;
}

int BuildSevenSegment(const BuilderCall& call) {
  const SchematicItem& part = *call.part;
  auto* display = AddDisplay<SevenSegmentRecord>(call, kSevenSegmentList, part);
  if (display == nullptr) return kErrorReported;
  for (int segment = 0; segment < kSevenSegmentCount; ++segment) {
    display->segmentNodes[static_cast<size_t>(segment)] = PinNode(part, segment);
  }
  return kOk;
}
