#include "engine/device_list_table.h"

#include <new>

#include "core/memory.h"

namespace {

// Every row makes the base record until the device code of its kind declares the kind's own
// record; the row then names it through MakeDeviceRecord<Record> and sizeof(Record).
constexpr DeviceListTableRow Row(const char* kind) {
  return {kind, sizeof(DeviceRecord), &MakeDeviceRecord<DeviceRecord>};
}

}  // namespace

// What each kind's record releases when it is destroyed is noted beside its row.
constinit const std::array<DeviceListTableRow, kDeviceListCount> DeviceListTable = {{
    Row("resistors"),                     // its two compiled expressions
    Row("capacitors"),                    // its two compiled expressions
    Row("inductors"),                     // its two compiled expressions
    Row("diodes"),                        //
    Row("sine sources"),                  //
    Row("inductor couplings"),            //
    Row("bipolar transistors"),           //
    Row("MOSFETs"),                       // one heap block
    Row("JFETs"),                         //
    Row("opamps"),                        //
    Row("pulse sources"),                 //
    Row("linear dependent sources"),      //
    Row("Laplace formula sources"),       // its two compiled expressions
    Row("function sources"),              // its two compiled expressions and two heap blocks
    Row("table sources"),                 // one heap block
    Row("Laplace table sources"),         // one heap block
    Row("switches"),                      //
    Row("ideal transmission lines"),      //
    Row("user sources"),                  // four heap blocks
    Row("mutual inductances and cores"),  // one compiled expression
    Row("GaAs field-effect transistors"), //
    Row("voltage-controlled switches"),   //
    Row("current-controlled switches"),   //
    Row("polynomial dependent sources"),  // two heap blocks
    Row("independent sources"),           // a table source's point tables, five heap blocks
    Row("part-name entries"),             // one heap block
    Row("time events"),                   //
    Row("A/D interface devices"),         //
    Row("D/A interface devices"),         //
    Row("LOGICEXP primitives"),           // its delay table, its entries' tables, its entries
    Row("PINDLY primitives"),             // its delay table, five blocks, its entries' blocks
    Row("lossy transmission lines"),      // four heap blocks
    Row("digital device records"),        //
    Row("CONSTRAINT primitives"),         // its delay table, its entries' blocks, two arrays
    Row("seven-segment displays"),        //
    Row("digital LEDs"),                  //
    Row("sample-and-hold sources"),       // its two compiled expressions
    Row("programmable logic array data"), // one heap block
    Row("ADC devices"),                   // one heap block
    Row("DAC devices"),                   // one heap block
}};

std::array<DeviceList, kDeviceListCount> DeviceLists;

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
  return node;
}

void ListClear(DeviceList& list) { list.items.FreeAll(); }

DeviceRecord* ListRemove(DeviceList& list, DeviceRecord* node) { return list.items.Delete(node); }

size_t ListElementSize(const DeviceList& list) { return list.elementSize; }

void InitDeviceLists() {
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceLists[row].elementSize = DeviceListTable[row].elementSize;
    DeviceLists[row].makeRecord = DeviceListTable[row].makeRecord;
  }
}

void ClearAllDeviceLists() {
  for (DeviceList& list : DeviceLists) ListClear(list);
}
