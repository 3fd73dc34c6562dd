#include "engine/device_list_table.h"

#include <new>

#include "core/memory.h"
#include "core/program_state.h"
#include "engine/device_kinds.h"
#include "engine/run_context.h"

namespace {

constexpr DeviceListTableRow Row(const char* kind, int statesPerDevice, int branchRows) {
  return {kind, statesPerDevice, branchRows};
}

constexpr int kByRecord = kBranchRowsByRecord;

}  // namespace

// Columns: kind, integrated states per device, branch rows per device. An inductor's branch row
// is its current, numbered by the netlist build ahead of the other branches. What each kind's
// record releases when it is destroyed is noted beside its row.
// clang-format off
constinit const std::array<DeviceListTableRow, kDeviceListCount> DeviceListTable = {{
    Row("resistors",                     0, 0),         // its two compiled expressions
    Row("capacitors",                    1, 0),         // its two compiled expressions
    Row("inductors",                     1, 1),         // its two compiled expressions
    Row("diodes",                        1, 0),         //
    Row("sine sources",                  0, 1),         //
    Row("inductor couplings",            0, 0),         //
    Row("bipolar transistors",           5, 0),         //
    Row("MOSFETs",                       7, 0),         // one heap block
    Row("JFETs",                         2, 0),         //
    Row("opamps",                        0, 0),         //
    Row("pulse sources",                 0, 1),         //
    Row("linear dependent sources",      0, kByRecord), //
    Row("Laplace formula sources",       0, kByRecord), // its two compiled expressions
    Row("function sources",              0, kByRecord), // its two compiled expressions and two heap blocks
    Row("table sources",                 0, kByRecord), // one heap block
    Row("Laplace table sources",         0, kByRecord), // one heap block
    Row("switches",                      0, 0),         //
    Row("ideal transmission lines",      0, 2),         //
    Row("user sources",                  0, 1),         // four heap blocks
    Row("mutual inductances and cores",  0, 0),         // one compiled expression
    Row("GaAs field-effect transistors", 3, 0),         //
    Row("voltage-controlled switches",   0, 0),         //
    Row("current-controlled switches",   0, 0),         //
    Row("polynomial dependent sources",  0, kByRecord), // two heap blocks
    Row("independent sources",           0, kByRecord), // a table source's point tables, five heap blocks
    Row("part-name entries",             0, 0),         // one heap block
    Row("time events",                   0, 0),         //
    Row("A/D interface devices",         0, 0),         //
    Row("D/A interface devices",         0, 0),         //
    Row("LOGICEXP primitives",           0, 0),         // its delay table, its entries' tables, its entries
    Row("PINDLY primitives",             0, 0),         // its delay table, five blocks, its entries' blocks
    Row("lossy transmission lines",      0, 2),         // four heap blocks
    Row("digital device records",        0, 0),         //
    Row("CONSTRAINT primitives",         0, 0),         // its delay table, its entries' blocks, two arrays
    Row("seven-segment displays",        0, 0),         //
    Row("digital LEDs",                  0, 0),         //
    Row("sample-and-hold sources",       0, 1),         // its two compiled expressions
    Row("programmable logic array data", 0, 0),         // one heap block
    Row("ADC devices",                   0, 0),         // one heap block
    Row("DAC devices",                   0, 1),         // one heap block
}};
// clang-format on


int32_t SetListHeadInsert(int32_t value) {
  ListInsertOrder = value;
  return value;
}

DeviceRecord* ListAddNew(DeviceList& list, int32_t tag) {
  if (AllocationRefused()) return nullptr;
  DeviceRecord* node = nullptr;
  try {
    node = list.makeRecord();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  node->tag = tag;
  list.items.Link(node);
  list.loadFields.reset();
  return node;
}

void ListClear(DeviceList& list) {
  list.loadFields.reset();
  list.items.FreeAll();
  list.acCurrentsRead = false;
}

DeviceRecord* ListRemove(DeviceList& list, DeviceRecord* node) {
  if (node != nullptr) list.loadFields.reset();
  return list.items.Delete(node);
}

size_t ListElementSize(const DeviceList& list) { return list.elementSize; }

void InitDeviceLists(DeviceLists& lists) {
  for (int row = 0; row < kDeviceListCount; ++row) GiveListKindRecords(lists[row], row);
}

void ClearAllDeviceLists(DeviceLists& lists) {
  for (DeviceList& list : lists) ListClear(list);
}

int CountIntegratedStates(const DeviceLists& lists) {
  int states = 0;
  for (int row = 0; row < kDeviceListCount; ++row) {
    states += DeviceListTable[row].statesPerDevice * lists[row].items.count;
  }
  return states;
}

int DeviceBranchRows(DeviceListRow row, const DeviceRecord& device) {
  const int rows = DeviceListTable[row].branchRows;
  return rows == kBranchRowsByRecord ? device.BranchRowCount() : rows;
}

namespace {

// Empty lists with their kinds' record sizes and factories and both device-kind flags raised,
// in the thread's own run (the one it works in outside any analysis).
const ProgramStateJoin kDeviceListsJoin([] {
  DeviceLists& lists = ThreadRun().deviceLists;
  for (DeviceList& list : lists) {
    ListClear(list);
    list.flagA = 1;
    list.flagB = 1;
  }
  InitDeviceLists(lists);
});

}  // namespace
