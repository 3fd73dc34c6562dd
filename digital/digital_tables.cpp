/*
 * Turns a list of device descriptions into flat arrays that the engine can index by device and
 * node number. The first pass writes each device's pins into one pool and sets its strengths and
 * output slots; two later passes read the pool back to build the driver and reader lists. Those
 * lists are made by counting entries per node, summing the counts into start positions and then
 * filling the slots. The later passes rely on the pool layout and on the closing pinStart entry,
 * so these must be complete first.
 */
#include "digital/digital_tables.h"

#include <cstdlib>
#include <variant>

#include "core/error_codes.h"
#include "digital/primitive_codes.h"
#include "models/model_type_table.h"

namespace {

constexpr int kBuildFailed = 1;

// These gates carry two extra numbers in the pool, the group width and the group count, between
// their inputs and outputs.
bool IsAndOrGroupGate(int code) {
  return code == kPrimitiveAo || code == kPrimitiveOa || code == kPrimitiveAoi || code == kPrimitiveOai;
}

// Node 0 passes this test; the driver pass skips it.
bool NodeInRange(int32_t node, int32_t node_count) { return node >= 0 && std::abs(node) <= node_count; }

}  // namespace

// A failed build returns from the middle of the first pass, leaving the tables partly filled and
// without driver or reader lists.
int BuildDigitalRunTables(DigitalTables& tables, int32_t node_count, const std::vector<DigitalDeviceSpec>& devices,
                          const DigitalStrengthLimits& limits) {
  tables = DigitalTables{};
  const int32_t device_count = static_cast<int32_t>(devices.size());
  // Private nodes follow the caller's own: with node_count 10 and two constraints they are 11 and
  // 12, and node_count becomes 12. The old limit is kept to check the inputs.
  const int32_t first_private = node_count + 1;
  for (const DigitalDeviceSpec& spec : devices) {
    if (spec.code == kPrimitiveConstraint) ++node_count;
  }
  int32_t next_private = first_private;
  tables.nodeCount = node_count;
  tables.deviceCount = device_count;
  tables.nodes.assign(static_cast<size_t>(node_count) + 2, DigitalNodeState{});
  tables.devices.assign(static_cast<size_t>(device_count) + 2, DigitalDevice{});
  tables.pinStart.assign(static_cast<size_t>(device_count) + 2, 0);

  // Pin pool: inputs, then the outputs, then the output count.
  int32_t output_total = 0;
  for (int32_t d = 1; d <= device_count; ++d) {
    const DigitalDeviceSpec& spec = devices[static_cast<size_t>(d - 1)];
    DigitalDevice& device = tables.devices[static_cast<size_t>(d)];
    device.code = spec.code;
    device.modelType = spec.modelType;
    device.delayMode = spec.delayMode;
    device.name = spec.name;
    device.timing = spec.timing;
    device.drvh = spec.drvh;
    device.drvl = spec.drvl;
    device.inld = spec.inld;
    device.outld = spec.outld;
    device.dtoa = spec.dtoa;
    tables.pinStart[static_cast<size_t>(d)] = static_cast<int32_t>(tables.pool.size());
    for (int32_t node : spec.inputs) {
      // Inputs may be negative, so the magnitude is tested, and against the caller's range, which
      // keeps them off the private nodes.
      if (std::abs(node) >= first_private) return kBuildFailed;
      tables.pool.push_back(node);
    }
    if (IsAndOrGroupGate(spec.code)) {
      // The width is at least 1, which protects the division. Six inputs of width 2 store 2 and 3.
      const int32_t width = spec.gateWidth > 0 ? spec.gateWidth : 1;
      tables.pool.push_back(width);
      tables.pool.push_back(static_cast<int32_t>(spec.inputs.size()) / width);
    }
    std::vector<int32_t> outputs = spec.outputs;
    if (spec.code == kPrimitiveConstraint) outputs.assign(1, next_private++);
    if (spec.text != nullptr) {
      device.textPrimitive = static_cast<int32_t>(tables.textPrimitives.size());
      tables.textPrimitives.push_back(*spec.text);
      std::visit([d](auto& record) { record.device = d; }, tables.textPrimitives.back());
    }
    // OutputNode counts back from the end of the pins, so Q must come last to be output 1. Q on
    // node 5 and QB on node 6 are stored as 6, 5, 2, the 2 being the output count.
    if (IsFlipFlopModelType(spec.modelType) && outputs.size() >= 2) std::swap(outputs[outputs.size() - 2], outputs.back());
    for (int32_t node : outputs) {
      if (!NodeInRange(node, node_count)) return kBuildFailed;
      tables.pool.push_back(node);
    }
    tables.pool.push_back(static_cast<int32_t>(outputs.size()));
    // A range test on the codes: it relies on the flip-flop and latch codes lying together between
    // these two.
    if (spec.code >= kPrimitiveJkff && spec.code <= kPrimitiveDltch) {
      device.flipFlop = static_cast<int32_t>(tables.flipFlops.size());
      tables.flipFlops.push_back(FlipFlopRecord{.device = d});
    }
    // With the default limits of 2 and 20000 ohms, a 100 ohm output gets strength 34.
    device.low = device.buildLow = device.savedLow =
        static_cast<uint8_t>(DriveStrengthOfResistance(spec.drvl, limits.digdrvf, limits.digdrvz));
    device.high = device.buildHigh = device.savedHigh =
        static_cast<uint8_t>(DriveStrengthOfResistance(spec.drvh, limits.digdrvf, limits.digdrvz));
    output_total += static_cast<int32_t>(outputs.size());
    // The base is taken after adding this device's outputs, because slots are found by
    // subtracting. A first device with two outputs has base 2 and slots 1 and 0; a next one with a
    // single output has base 3 and slot 2.
    device.outputBase = output_total;
  }
  // CountIndex looks at the start of the following device, so the last device needs this end mark
  // before the passes below.
  tables.pinStart[static_cast<size_t>(device_count) + 1] = static_cast<int32_t>(tables.pool.size());
  tables.outputs.assign(static_cast<size_t>(output_total) + 2, DigitalOutputSlot{});

  // Drivers: each output node lists the devices that drive it, in device order.
  const size_t node_slots = static_cast<size_t>(node_count) + 2;
  std::vector<int32_t> counts(node_slots, 0);
  for (int32_t d = 1; d <= device_count; ++d) {
    for (int i = 1; i <= tables.OutputCount(d); ++i) ++counts[static_cast<size_t>(tables.OutputNode(d, i))];
  }
  tables.driverFirst.assign(node_slots, 0);
  tables.driverCount.assign(node_slots, 0);
  int32_t total = 0;
  for (size_t n = 0; n < node_slots; ++n) {
    // An undriven node still gets one slot, which stays an empty entry with code 0. Counts 0, 2,
    // 0, 1 become 1, 2, 1, 1 and start at 0, 1, 3, 4.
    tables.driverCount[n] = counts[n] < 1 ? 1 : counts[n];
    tables.driverFirst[n] = total;
    total += tables.driverCount[n];
  }
  tables.drivers.assign(static_cast<size_t>(total), DigitalDriverEntry{});
  std::vector<int32_t> filled(node_slots, 0);
  for (int32_t d = 1; d <= device_count; ++d) {
    const int32_t first = tables.First(d);
    const int32_t end = tables.CountIndex(d);
    const int32_t c = tables.OutputCount(d);
    for (int32_t at = end - c; at < end; ++at) {
      const size_t n = static_cast<size_t>(tables.pool[static_cast<size_t>(at)]);
      if (n == 0) continue;
      tables.drivers[static_cast<size_t>(tables.driverFirst[n] + filled[n]++)] = {d, tables.devices[static_cast<size_t>(d)].code};
    }
    (void)first;
  }

  // Readers: each input node lists the devices that read it once (0 marks a repeat).
  std::fill(counts.begin(), counts.end(), 0);
  auto input_end = [&](int32_t d) {
    const int32_t end = tables.CountIndex(d) - tables.OutputCount(d);
    // Stops before the group width and count, which would otherwise be taken for node numbers.
    return IsAndOrGroupGate(tables.devices[static_cast<size_t>(d)].code) ? end - 2 : end;
  };
  for (int32_t d = 1; d <= device_count; ++d) {
    for (int32_t at = tables.First(d); at < input_end(d); ++at) {
      // A complemented input is stored as a negative number but reads the same node.
      ++counts[static_cast<size_t>(std::abs(tables.pool[static_cast<size_t>(at)]))];
    }
  }
  tables.readerFirst.assign(node_slots, 0);
  tables.readerCount.assign(node_slots, 0);
  total = 0;
  for (size_t n = 0; n < node_slots; ++n) {
    tables.readerCount[n] = counts[n] < 1 ? 1 : counts[n];
    tables.readerFirst[n] = total;
    total += tables.readerCount[n];
  }
  tables.readers.assign(static_cast<size_t>(total), 0);
  std::fill(filled.begin(), filled.end(), 0);
  for (int32_t d = 1; d <= device_count; ++d) {
    for (int32_t at = tables.First(d); at < input_end(d); ++at) {
      const size_t n = static_cast<size_t>(std::abs(tables.pool[static_cast<size_t>(at)]));
      const int32_t first = tables.readerFirst[n];
      bool listed = false;
      for (int32_t r = first; r < first + filled[n]; ++r) listed = listed || tables.readers[static_cast<size_t>(r)] == d;
      // A repeat still uses up its slot, since the counts were made per pin. Device 4 reading node
      // 7 on two pins leaves 4, 0; devices are numbered from 1, so 0 is free as the mark.
      tables.readers[static_cast<size_t>(first + filled[n]++)] = listed ? 0 : d;
    }
  }
  return kOk;
}
