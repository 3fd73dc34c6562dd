// The run-wide flat tables of the digital engine: nodes 1..N and devices 1..D (entry 0 of each
// holds nothing), the pin pool, the per-output values, and each node's drivers and readers.
// They are built once per analysis preparation from plain device descriptions (the netlist
// build makes them from the circuit's digital parts) and owned by the run's digital engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digital/digital_state.h"
#include "digital/primitive_text.h"

// Delay modes: the column of the minimum/typical/maximum triplets, or worst case.
constexpr int kDelayMinimum = 1;
constexpr int kDelayTypical = 2;
constexpr int kDelayMaximum = 3;
constexpr int kDelayWorstCase = 4;

// The model type of a device without a timing model.
constexpr int kNoModelType = -1;

// Whether a timing model type is that of a flip-flop or latch (UEFF 24, UGFF 25).
constexpr bool IsFlipFlopModelType(int model_type) { return model_type == 24 || model_type == 25; }

struct DigitalNodeState {
  DigitalState present = kStrongUnknown;
  DigitalState next = kStrongUnknown;      // the state once its pending events have fired
  DigitalState previous = kStrongUnknown;  // the state at the end of the last settled tick
  DigitalState savedPresent = kStrongUnknown;  // the snapshot of the last accepted point
  DigitalState savedNext = kStrongUnknown;
  DigitalState savedPrevious = kStrongUnknown;
  DigitalState display = kStrongUnknown;
  bool feedsConverter = false;
};

// The ticks a flip-flop or latch records of its inputs' edges.
struct FlipFlopRecord {
  int32_t device = 0;
  int64_t presetAssert = 0, presetRelease = 0, clearAssert = 0, clearRelease = 0;
  int64_t clockInactive = 0, clockActive = 0, dataChange = 0, kChange = 0;
  bool dataChangedQ = false;  // gated kinds: the last data change changed Q
  int8_t qbLevel = kLevelX;   // QB as the evaluation of Q computed it, for the second output
};

// A gate whose output drives a D/A interface: the interface switches its analog node in the
// switching times its I/O model gives for the gate's interface level, which are taken off the
// gate's own delays.
struct DtoADriving {
  bool drives = false;
  int ioLevel = 1;                 // 1 to 4
  double switchLowHigh = 0.0;      // TSWLHn and TSWHLn of the I/O model (seconds)
  double switchHighLow = 0.0;
};

struct DigitalDevice {
  int32_t code = 0;                 // definition code (digital/primitive_codes.h)
  int32_t modelType = kNoModelType; // timing model type (models/model_type_table.h), or -1
  int32_t delayMode = kDelayTypical;
  std::string name;                 // the part name, for messages and reports
  std::vector<double> timing;       // the timing model's parameters in order (seconds)
  std::vector<int32_t> ticks;       // the same converted to ticks for the run
  uint8_t low = 0, high = 0;        // working drive strengths
  uint8_t buildLow = 0, buildHigh = 0;  // the strengths of the build, never changed
  uint8_t savedLow = 0, savedHigh = 0;  // the snapshot of the last accepted point
  int32_t outputBase = 0;           // outputs 1..c of the device are at outputBase - j
  int32_t flipFlop = -1;            // index of its FlipFlopRecord, or -1
  int32_t textPrimitive = -1;       // index of its LOGICEXP, PINDLY or CONSTRAINT record, or -1
  double drvh = 0.0, drvl = 0.0;    // I/O model output resistances (ohms)
  double inld = 0.0, outld = 0.0;   // I/O model input and output loads (farads)
  DtoADriving dtoa;                 // a gate that drives a D/A interface
  // ADCs: a rising convert edge waits for the accepted point, and the code the data outputs
  // were last given (-1 before the first conversion of the run).
  bool convertRequest = false;
  int64_t lastCode = -1;
};

struct DigitalOutputSlot {
  DigitalState present = kStrongUnknown;
  DigitalState scheduled = kStrongUnknown;
  int64_t lastTick = 0;  // tick of the last change scheduled for the output
  int32_t extraRise = 0;  // extra delays caused by the load on the node, in ticks
  int32_t extraFall = 0;
};

struct DigitalDriverEntry {
  int32_t device = 0;
  int32_t code = 0;  // 0: an empty entry
};

struct DigitalTables {
  int32_t nodeCount = 0;
  int32_t deviceCount = 0;
  std::vector<DigitalNodeState> nodes;  // N + 2
  std::vector<DigitalDevice> devices;   // D + 2
  std::vector<int32_t> pinStart;        // D + 2; entry D + 1 is the end of the pool
  std::vector<int32_t> pool;            // inputs, outputs, then the output count of each device
  std::vector<DigitalOutputSlot> outputs;
  std::vector<int32_t> driverFirst, driverCount;
  std::vector<DigitalDriverEntry> drivers;
  std::vector<int32_t> readerFirst, readerCount;
  std::vector<int32_t> readers;  // 0: the device is already listed for the node
  std::vector<FlipFlopRecord> flipFlops;
  std::vector<DigitalTextPrimitive> textPrimitives;
  // The per-output values and flip-flop records of the last accepted point.
  std::vector<DigitalOutputSlot> savedOutputs;
  std::vector<FlipFlopRecord> savedFlipFlops;
  int32_t hiNode = -1, loNode = -1, xNode = -1;  // $D_HI, $D_LO and $D_X, -1 when absent
  std::vector<std::string> nodeNames;  // by node, for the timing checks' reports (may be short)

  // The pool range of device d: its inputs and outputs [first, countIndex), the count at
  // countIndex.
  int32_t First(int d) const { return pinStart[d]; }
  int32_t CountIndex(int d) const { return pinStart[d + 1] - 1; }
  int32_t OutputCount(int d) const { return pool[CountIndex(d)]; }
  // The node of output i (1-based: 1 is the last output pin) of device d.
  int32_t OutputNode(int d, int i) const { return pool[CountIndex(d) - i]; }
};

// What the netlist build gives the digital engine of one primitive.
struct DigitalDeviceSpec {
  int32_t code = 0;
  int32_t modelType = kNoModelType;
  int32_t delayMode = kDelayTypical;
  std::string name;
  std::vector<int32_t> inputs;   // input nodes in pin order (negative: a complemented PLD fuse)
  std::vector<int32_t> outputs;  // output nodes in pin order (flip-flops: Q then QB)
  int32_t gateWidth = 0;         // AO, OA, AOI, OAI: inputs per group
  std::vector<double> timing;    // timing model parameters in order (seconds)
  double drvh = 100.0, drvl = 100.0;  // I/O model output resistances
  double inld = 0.0, outld = 0.0;
  DtoADriving dtoa;
  // LOGICEXP, PINDLY and CONSTRAINT: the record read from the primitive's text. A CONSTRAINT
  // has no output pin: the tables give it a private output node of its own.
  std::shared_ptr<const DigitalTextPrimitive> text;
};

struct DigitalStrengthLimits {
  double digdrvf = 2.0;
  double digdrvz = 20e3;
};

// Builds the tables of nodes 1..node_count from the devices in order (numbered from 1): the pin
// pool (flip-flop outputs swapped so that output 1 is Q; AO-like gates keep their group width
// and count before the output), the strengths, the driver and reader lists, every node strong X.
// Each CONSTRAINT device gets a private output node after node_count.
// Returns 0, or 1 when a pin names a node outside 1..node_count (devices is left as given).
int BuildDigitalRunTables(DigitalTables& tables, int32_t node_count, const std::vector<DigitalDeviceSpec>& devices,
                          const DigitalStrengthLimits& limits);
