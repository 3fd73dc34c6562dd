#include "digital/adc_conversion.h"

#include <algorithm>
#include <cmath>

#include "core/error_codes.h"

namespace {

// The outputs of an ADC device in pin order: status, over-range, then the data bits.
constexpr int kStatusOutput = 0;
constexpr int kOverRangeOutput = 1;
constexpr int kFirstDataOutput = 2;

// The triplet column of the device's delay mode (worst case takes the maximum).
int DelayColumn(const DigitalDevice& device) {
  switch (device.delayMode) {
    case kDelayMinimum: return 0;
    case kDelayMaximum:
    case kDelayWorstCase: return 2;
    default: return 1;
  }
}

// A delay of the device in ticks: triplet `first` (0 TPCS, 3 TPSD, 6 TPDS) at the column.
int64_t DelayTicks(const DigitalDevice& device, size_t first) {
  const size_t at = first + static_cast<size_t>(DelayColumn(device));
  return at < device.ticks.size() ? std::max<int64_t>(device.ticks[at], 0) : 0;
}

int32_t OutputInPinOrder(const DigitalTables& t, int32_t device, int index) {
  return t.pool[static_cast<size_t>(t.CountIndex(device) - t.OutputCount(device) + index)];
}

int ScheduleAdcOutput(DigitalEngine& engine, int32_t device, int index, int64_t tick, int level) {
  const int32_t node = OutputInPinOrder(engine.tables, device, index);
  if (node <= 0) return kOk;
  const DigitalDevice& d = engine.Device(device);
  const int strength = level == 0 ? d.low : d.high;
  engine.outputChanged = false;
  return ScheduleOutputChange(engine, tick, d.low, d.high, node, device, MakeState(level, strength));
}

// The outputs of one conversion: the status output goes high after its delay (with a nonzero
// TPSD the data and over-range outputs go to X meanwhile); the data bits and the over-range
// output take the code when it `changed` (or always with TPSD); the status output falls after.
int ScheduleOutputs(DigitalEngine& engine, int32_t device, const AdcCode& converted, bool changed) {
  const DigitalDevice& d = engine.Device(device);
  const int bits = engine.tables.OutputCount(device) - kFirstDataOutput;
  // Nothing the conversion drives changes in the tick it was asked in.
  const int64_t status_tick = std::max(engine.now + DelayTicks(d, 0), engine.now + 1);
  const int64_t tpsd = DelayTicks(d, 3);
  int64_t data_tick = status_tick;
  if (const int rc = ScheduleAdcOutput(engine, device, kStatusOutput, status_tick, 3); rc != kOk) return rc;
  if (tpsd > 0) {
    for (int index = kOverRangeOutput; index < kFirstDataOutput + bits; ++index) {
      if (const int rc = ScheduleAdcOutput(engine, device, index, status_tick, kLevelX); rc != kOk) return rc;
    }
    data_tick = status_tick + tpsd;
  }
  if (tpsd > 0 || changed) {
    for (int bit = 0; bit < bits; ++bit) {
      const int level = ((converted.code >> (bits - 1 - bit)) & 1) != 0 ? 3 : 0;
      if (const int rc = ScheduleAdcOutput(engine, device, kFirstDataOutput + bit, data_tick, level); rc != kOk) return rc;
    }
    if (const int rc = ScheduleAdcOutput(engine, device, kOverRangeOutput, data_tick, converted.overRange ? 3 : 0); rc != kOk) {
      return rc;
    }
  }
  return ScheduleAdcOutput(engine, device, kStatusOutput, data_tick + DelayTicks(d, 6), 0);
}

}  // namespace

AdcCode AdcCodeOf(double input, double range, int bits) {
  const double top = std::ldexp(1.0, bits) - 1.0;
  AdcCode result;
  const double code = range == 0.0 ? top : std::floor(input * std::ldexp(1.0, bits) / range + 0.5);
  if (!(code >= 0.0)) {  // below 0, or no number
    result.overRange = true;
    return result;
  }
  if (code > top) {
    result.code = static_cast<int64_t>(top);
    result.overRange = true;
    return result;
  }
  result.code = static_cast<int64_t>(code);
  return result;
}

void NoteAdcConvertEdge(DigitalEngine& engine, int32_t device) {
  const DigitalTables& t = engine.tables;
  const int32_t convert = t.pool[static_cast<size_t>(t.First(device))];
  if (convert <= 0) return;
  const DigitalNodeState& n = engine.Node(convert);
  // The operating point converts every ADC anyway.
  engine.Device(device).convertRequest = !engine.operatingPoint &&
                                         DigitalFinalLevel(static_cast<uint16_t>(n.present)) == 3 &&
                                         DigitalFinalLevel(static_cast<uint16_t>(n.previous)) == 0;
}

int ConvertAdc(DigitalEngine& engine, int32_t device, double input, double range) {
  DigitalDevice& d = engine.Device(device);
  if (!d.convertRequest) return kOk;
  d.convertRequest = false;
  const int bits = engine.tables.OutputCount(device) - kFirstDataOutput;
  if (bits < 1) return kOk;
  const AdcCode converted = AdcCodeOf(input, range, bits);
  const bool changed = converted.code != d.lastCode;
  d.lastCode = converted.code;
  return ScheduleOutputs(engine, device, converted, changed);
}

void SetAdcOperatingPointStates(DigitalEngine& engine, int32_t device) {
  DigitalTables& t = engine.tables;
  const DigitalDevice& d = engine.Device(device);
  const int outputs = t.OutputCount(device);
  auto write = [&](int index, DigitalState state) {
    const int32_t node = OutputInPinOrder(t, device, index);
    if (node <= 0) return;
    DigitalNodeState& n = engine.Node(node);
    n.present = n.next = n.previous = state;
    SetOutputValues(engine, device, node, state, true);
  };
  write(kStatusOutput, MakeState(0, d.low));
  write(kOverRangeOutput, MakeState(kLevelX, d.high));
  if (DelayTicks(d, 3) > 0) {
    for (int index = kFirstDataOutput; index < outputs; ++index) write(index, MakeState(kLevelX, d.high));
  }
}

void ResetAdcDevices(DigitalEngine& engine) {
  for (int32_t device = 1; device <= engine.tables.deviceCount; ++device) {
    DigitalDevice& d = engine.Device(device);
    d.convertRequest = false;
    d.lastCode = -1;
  }
}

void ClearAdcConvertRequests(DigitalEngine& engine) {
  for (int32_t device = 1; device <= engine.tables.deviceCount; ++device) engine.Device(device).convertRequest = false;
}
