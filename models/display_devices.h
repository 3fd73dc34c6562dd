// The display parts of a schematic: a seven-segment display and a digital LED show the states of
// the digital nodes on their pins while a digital run animates the schematic. The netlist build
// keeps one record per placed display with the part and its nodes; the engine never loads them,
// and the drawing of the LED and SEVEN SEGMENT shape objects finds a part's record here.
#pragma once

#include <array>

#include "engine/device_list_table.h"

// The segments in the order of the display's pins: A, B, C, D, E, F, G.
constexpr int kSevenSegmentCount = 7;

struct SevenSegmentRecord : DeviceRecord {
  const void* component = nullptr;  // the placed part
  std::array<int, kSevenSegmentCount> segmentNodes{};  // the digital node of each segment
};

struct DigitalLed : DeviceRecord {
  const void* component = nullptr;  // the placed part
  int node = 0;                     // the digital node it shows
};

class RunContext;

// The record of a placed part built for the run; null when it has none.
const SevenSegmentRecord* FindSevenSegmentDisplay(const RunContext& run, const void* component);
const DigitalLed* FindDigitalLed(const RunContext& run, const void* component);

// What a display shows: the present digital state (the 16-bit state code: level in the low
// three bits, 3 lit) of the LED's node and of each segment's node, in the order A to G; -1 for
// a node without a state (no digital run).
int DigitalLedState(const RunContext& run, const DigitalLed& led);
std::array<int, kSevenSegmentCount> SevenSegmentStates(const RunContext& run, const SevenSegmentRecord& display);
