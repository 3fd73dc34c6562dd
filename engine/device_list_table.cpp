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

namespace {

// The device list of each component definition that has one, by definition code. Definitions
// missing here (connection-only parts, macros, subcircuits, transformers, digital primitives)
// build no device of a list of their own.
struct DefinitionDeviceList {
  int definition;
  int row;
};

constexpr DefinitionDeviceList kDefinitionDeviceLists[] = {
    {1, kIndependentSourceList},         // Battery
    {2, kResistorList},                  // Resistor
    {3, kInductorList},                  // Inductor
    {4, kCapacitorList},                 // Capacitor
    {5, kDiodeList},                     // Diode
    {6, kBipolarTransistorList},         // NPN
    {7, kBipolarTransistorList},         // PNP
    {8, kMosfetList},                    // PMOS
    {9, kMosfetList},                    // NMOS
    {11, kIndependentSourceList},        // ISpice
    {12, kSwitchList},                   // Switch
    {13, kPulseSourceList},              // Pulse source
    {15, kIdealTransmissionLineList},    // Tline
    {16, kUserSourceList},               // User source
    {17, kSineSourceList},               // Sine source
    {19, kOpampList},                    // Opamp
    {21, kIndependentSourceList},        // Isource
    {24, kJfetList},                     // PJFET
    {25, kJfetList},                     // NJFET
    {26, kLinearDependentSourceList},    // IofV
    {27, kLinearDependentSourceList},    // IofI
    {28, kLinearDependentSourceList},    // VofV
    {29, kLinearDependentSourceList},    // VofI
    {30, kIndependentSourceList},        // VSpice
    {31, kLaplaceFormulaSourceList},     // LFIofV
    {32, kLaplaceFormulaSourceList},     // LFIofI
    {33, kLaplaceFormulaSourceList},     // LFVofV
    {34, kLaplaceFormulaSourceList},     // LFVofI
    {35, kFunctionSourceList},           // NFI
    {36, kBipolarTransistorList},        // NPN4
    {37, kFunctionSourceList},           // NFV
    {38, kBipolarTransistorList},        // PNP4
    {39, kTableSourceList},              // NTIofV
    {40, kTableSourceList},              // NTIofI
    {41, kTableSourceList},              // NTVofV
    {42, kTableSourceList},              // NTVofI
    {43, kLaplaceTableSourceList},       // LTIofV
    {44, kLaplaceTableSourceList},       // LTIofI
    {45, kLaplaceTableSourceList},       // LTVofV
    {46, kLaplaceTableSourceList},       // LTVofI
    {48, kGaAsFetList},                  // GaAsFET
    {50, kPolynomialSourceList},         // GIofV
    {51, kPolynomialSourceList},         // FIofI
    {52, kPolynomialSourceList},         // EVofV
    {53, kPolynomialSourceList},         // HVofI
    {115, kVoltageSwitchList},           // S
    {116, kCurrentSwitchList},           // W
    {123, kMutualInductanceList},        // K
    {129, kIndependentSourceList},       // ANALOG STATE
    {131, kLaplaceFormulaSourceList},    // ZLFIofV
    {132, kLaplaceFormulaSourceList},    // ZLFIofI
    {133, kLaplaceFormulaSourceList},    // ZLFVofV
    {134, kLaplaceFormulaSourceList},    // ZLFVofI
    {135, kSampleAndHoldList},           // SAMPLE_AND_HOLD
};

void ResetFlags(DeviceList& list) {
  list.flagA = 1;
  list.flagB = 1;
}

}  // namespace

int DeviceListOfDefinition(int definition) {
  for (const DefinitionDeviceList& entry : kDefinitionDeviceLists) {
    if (entry.definition == definition) return entry.row;
  }
  return -1;
}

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

namespace {

// ORs the bits into one flag byte of the definition's list, and of the lossy line list for the
// transmission line definition.
int RaiseDeviceTypeFlag(int definition, uint8_t bits, uint8_t DeviceList::*flag) {
  const int row = DeviceListOfDefinition(definition);
  if (row >= 0) DeviceLists[row].*flag |= bits;
  if (definition == kTransmissionLineDefinition) DeviceLists[kLossyTransmissionLineList].*flag |= bits;
  return definition;
}

}  // namespace

int SetDeviceTypeFlagA(int definition, uint8_t bits) {
  return RaiseDeviceTypeFlag(definition, bits, &DeviceList::flagA);
}

int SetDeviceTypeFlagB(int definition, uint8_t bits) {
  return RaiseDeviceTypeFlag(definition, bits, &DeviceList::flagB);
}

void ResetDeviceTypeFlags() {
  for (const DefinitionDeviceList& entry : kDefinitionDeviceLists) ResetFlags(DeviceLists[entry.row]);
  // The lossy lines take the transmission line definition's bits, so they are reset with it;
  // otherwise bits raised for one run's plots would stay on for every later run.
  ResetFlags(DeviceLists[kLossyTransmissionLineList]);
}
