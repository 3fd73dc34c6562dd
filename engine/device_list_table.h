// The simulator's device lists: one list per device kind (resistors, capacitors,
// diodes, sources, MOSFETs, digital primitives, the time event queue...), 40 in all. The netlist
// build fills them, the set-up and load passes and the analyses walk them, and the end of an
// analysis empties them.
//
// Every device record derives from DeviceRecord, so that one list type holds every kind; a
// kind's own record (declared with its device code) adds its fields. The list makes its records
// with the row's factory, value-initialised, so a new record's plain fields are zero; what a
// record owns (compiled expressions, tables, arrays) is released by its destructor when the
// record leaves the list.
//
// Each list also carries two device-kind flag bytes. They tell the kind's load routine which
// optional quantities the compiled plot expressions need: flag A terminal currents, flag B
// powers. The expression compiler raises bits in them while it compiles plot expressions;
// ResetDeviceTypeFlags (netlist/device_list_of_definition.h) sets them back to 1 around the operating point and the transient run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/item_list.h"

// The first part of every device record: the list link and the record's tag.
struct DeviceRecord : ItemNode<DeviceRecord> {
  virtual ~DeviceRecord() = default;

  // Records are made in blocks of records of one size (engine/device_record_slabs.cpp), so that
  // the records of a list lie side by side in the order they were made: every load pass walks
  // them, and memory read in order is memory the processor fetches ahead.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size) noexcept;

  // The branch unknowns the device adds after the node unknowns (a voltage source's current, a
  // current-sensing or a line's branches), numbered by NumberStateVariables: how many, and where
  // its first one is. The count is asked only of kinds whose table row says kBranchRowsByRecord;
  // kinds with branches override SetFirstBranchRow.
  virtual int BranchRowCount() const { return 0; }
  virtual void SetFirstBranchRow(int row) { (void)row; }

  // The device's own values that a non-convergence report prints after an entry of the code (at
  // most four; engine/non_convergence.h): the kinds that test their convergence in their load
  // give the voltages and currents the test compared. None by default.
  virtual void NonConvergenceValues(int code, std::span<double, 4> values) const {
    (void)code;
    (void)values;
  }
};

// Makes a new value-initialised record of a kind; throws std::bad_alloc when memory runs out.
using DeviceRecordFactory = DeviceRecord* (*)();

template <class Record>
DeviceRecord* MakeDeviceRecord() {
  return new Record();
}

// Asks the processor for the start of a record (up to `bytes` of it) ahead of its use: a pass
// over a large circuit's list calls it for the next record while it works on this one, since the
// records no longer stay in the cache between passes. Null asks nothing.
inline void PrefetchDeviceRecord(const DeviceRecord* record, size_t bytes) {
  if (record == nullptr) return;
  const char* start = reinterpret_cast<const char*>(record);
  for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(start + offset);
}

// The same for the cache lines of `bytes` bytes from `offset` on: a part of a large record that a
// load reads apart from its start.
inline void PrefetchDeviceRecordPart(const DeviceRecord* record, size_t offset, size_t bytes) {
  if (record == nullptr) return;
  const char* start = reinterpret_cast<const char*>(record);
  for (size_t line = offset & ~size_t{63}; line < offset + bytes; line += 64) __builtin_prefetch(start + line);
}

// What a kind's load reads of every device at each iteration, gathered into one array in list
// order (a kind declares its own, beside its record). On a large circuit a load pass that reads
// the records waits on memory for whole records, most of which it does not read; an array of
// a few fields per device is read in one short stream. The kind's set-up makes it and its load
// fills it; adding, removing or clearing records drops it.
struct DeviceLoadFields {
  virtual ~DeviceLoadFields() = default;
};

struct DeviceList {
  ItemList<DeviceRecord> items;
  std::unique_ptr<DeviceLoadFields> loadFields;  // null for a kind that reads its records
  size_t elementSize = sizeof(DeviceRecord);  // size of the kind's record
  DeviceRecordFactory makeRecord = &MakeDeviceRecord<DeviceRecord>;
  uint8_t flagA = 1;  // device-kind flag A: terminal currents wanted
  uint8_t flagB = 1;  // device-kind flag B: powers wanted
  // The MOSFET list's BSIM devices, counted by its set-up while the list held `bsimCountedOf`
  // items (-1 before any count): the passes of every iteration skip a walk that finds none.
  int bsimCount = 0;
  int bsimCountedOf = -1;
  // Its level 2 and 3 devices, counted with them: a load pass fetches ahead what their
  // evaluations read, more than a level 1 evaluation's.
  int mosLevel23Count = 0;
  // Set once an expression reads a complex current that the kind's AC current pass works out
  // (a capacitor's): until then the pass is skipped at every frequency. Emptying the list
  // clears it.
  bool acCurrentsRead = false;
};

// The rows of the device list table, in table order.
enum DeviceListRow : int {
  kResistorList = 0,
  kCapacitorList = 1,
  kInductorList = 2,
  kDiodeList = 3,
  kSineSourceList = 4,
  kInductorCouplingList = 5,
  kBipolarTransistorList = 6,
  kMosfetList = 7,
  kJfetList = 8,
  kOpampList = 9,
  kPulseSourceList = 10,
  kLinearDependentSourceList = 11,
  kLaplaceFormulaSourceList = 12,
  kFunctionSourceList = 13,
  kTableSourceList = 14,
  kLaplaceTableSourceList = 15,
  kSwitchList = 16,
  kIdealTransmissionLineList = 17,
  kUserSourceList = 18,
  kMutualInductanceList = 19,
  kGaAsFetList = 20,
  kVoltageSwitchList = 21,
  kCurrentSwitchList = 22,
  kPolynomialSourceList = 23,
  kIndependentSourceList = 24,
  kPartNameList = 25,
  kTimeEventList = 26,
  kAtoDInterfaceList = 27,
  kDtoAInterfaceList = 28,
  kLogicExpList = 29,
  kPinDelayList = 30,
  kLossyTransmissionLineList = 31,
  kDigitalDeviceList = 32,
  kConstraintList = 33,
  kSevenSegmentList = 34,
  kDigitalLedList = 35,
  kSampleAndHoldList = 36,
  kPlaDataList = 37,
  kAdcList = 38,
  kDacList = 39,
};
constexpr int kDeviceListCount = 40;

// A branchRows entry for kinds whose devices differ in their branch unknowns (a source by its
// output, a controlled source by its letter): each record tells through BranchRowCount.
constexpr int kBranchRowsByRecord = -1;

// One row of the device list table: the kind of device and what one device adds to the
// simulator's unknowns: its integrated states (charges and fluxes the integration keeps, four
// vector slots each) and its branch rows. The kind's record (its size and factory) is the device
// kinds table's (engine/device_kinds.h).
struct DeviceListTableRow {
  const char* kind;
  int statesPerDevice;
  int branchRows;  // a count, or kBranchRowsByRecord
};

extern const std::array<DeviceListTableRow, kDeviceListCount> DeviceListTable;

// The 40 device lists of a run (RunContext::deviceLists), indexed by DeviceListRow.
using DeviceLists = std::array<DeviceList, kDeviceListCount>;

// Stores the insertion order of new nodes (1 head, 2 tail) and returns it.
int32_t SetListHeadInsert(int32_t value);

// A new zeroed record of the list's kind with the tag, linked by the insertion order; null when
// memory runs out (the list is unchanged), which the caller reports as 15002.
DeviceRecord* ListAddNew(DeviceList& list, int32_t tag);

// Destroys every record from the head on, in list order; the list is left empty.
void ListClear(DeviceList& list);

// Unlinks and destroys the record; returns its former successor. A null record changes nothing.
DeviceRecord* ListRemove(DeviceList& list, DeviceRecord* node);

size_t ListElementSize(const DeviceList& list);

// Each list gets the record size and factory of its installed kind (a run context makes its own
// lists so; kept for start-up and tests).
void InitDeviceLists(DeviceLists& lists);

// Empties the 40 lists in table order.
void ClearAllDeviceLists(DeviceLists& lists);

// The integrated states of every device in the lists: each list's devices times its row's
// states per device.
int CountIntegratedStates(const DeviceLists& lists);

// The branch rows a device of the list adds: its row's count, or what the record tells.
int DeviceBranchRows(DeviceListRow row, const DeviceRecord& device);
