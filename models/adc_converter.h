// The ADC converter (a U part of kind ADC, timing model UADC): its analog side. It reads the
// voltage of its input pin against its reference pin, both from its ground pin, and loads
// nothing; the digital engine keeps its convert, status, over-range and data pins
// (digital/adc_conversion.h). At every point the time loop accepts, and at the operating point,
// the ADCs hand the digital engine their readings, and those whose convert pin rose convert.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

struct AdcDevice : DeviceRecord {
  const void* component = nullptr;  // the part, which the digital tables match to their device
  int input = 0;
  int reference = 0;
  int ground = 0;
  int digitalDevice = 0;  // its device in the digital engine; 0 until the tables are built
};

// The record the build made for a part in the lists; null when none.
AdcDevice* FindAdcConverter(const DeviceLists& lists, const void* component);

// Evaluates the ADCs: their readings go to the digital engine, which converts those whose convert
// pin rose and schedules their outputs (the toDigital exchange column).
int EvaluateAdcDevices(EngineState& state, DeviceList& list);
