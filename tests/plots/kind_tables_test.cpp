// A device kind has a row in several tables, each in the layer that owns its part: the device
// list table (engine), the device kinds table (models), the component definitions (circuit), the
// netlist build's dispatch table (netlist) and the operating-point report's families (plots).
// These tests walk the tables row by row and check that each agrees with the device kinds table;
// what follows from the kinds table (how expressions read a kind, whether a report family names a
// model) is derived from it and checked against the component definitions.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "circuit/component_definition.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "expr/expr_symbol_table.h"
#include "models/device_kind_table.h"
#include "netlist/netlist_build_dispatch.h"
#include "plots/operating_point_report.h"

namespace {

// Lists whose devices another kind's routines walk (the couplings and cores with the inductors),
// or that no load pass walks (the part names, the time events, the digital and display records,
// the ADCs, which only hand their readings to the digital engine).
const std::set<int> kWalkedByOthers = {kInductorCouplingList, kMutualInductanceList, kPartNameList,
                                       kTimeEventList,        kLogicExpList,          kPinDelayList,
                                       kDigitalDeviceList,    kConstraintList,        kSevenSegmentList,
                                       kDigitalLedList,       kPlaDataList,           kAdcList};

TEST(KindTables, TheDeviceListTableAgreesWithTheKindTableRowByRow) {
  // The lists a run makes.
  const RunContext run;
  for (int row = 0; row < kDeviceListCount; ++row) {
    SCOPED_TRACE(DeviceListTable[row].kind);
    const DeviceKindRow& kind = DeviceKindTable[static_cast<size_t>(row)];
    EXPECT_EQ(kind.list, row) << "the kind table is in device list order";
    // A kind whose devices add branch unknowns is numbered in the branch pass, and only such a
    // kind; the inductors' currents are numbered by the netlist build ahead of the other branches.
    if (row == kInductorList) {
      EXPECT_EQ(kind.order.branches, 0);
      EXPECT_EQ(DeviceListTable[row].branchRows, 1);
    } else {
      EXPECT_EQ(DeviceListTable[row].branchRows != 0, kind.order.branches != 0);
    }
    // Integrated states are kept by the kind's load.
    if (DeviceListTable[row].statesPerDevice > 0) {
      EXPECT_NE(kind.load, nullptr);
    }
    // A kind's own record is at least the base record, and the installed lists make it.
    if (kind.makeRecord != nullptr) {
      EXPECT_GE(kind.recordSize, sizeof(DeviceRecord));
      EXPECT_EQ(run.deviceLists[static_cast<size_t>(row)].elementSize, kind.recordSize);
    } else {
      EXPECT_EQ(run.deviceLists[static_cast<size_t>(row)].elementSize, sizeof(DeviceRecord));
    }
    // A list is either loaded by its kind or walked with another's (or by no pass).
    EXPECT_NE(kind.load != nullptr, kWalkedByOthers.contains(row));
  }
}

TEST(KindTables, EveryComponentThatBuildsADeviceHasAKindThatSimulatesIt) {
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& definition = ComponentDefinitions[static_cast<size_t>(code)];
    SCOPED_TRACE(std::to_string(code) + " " + definition.displayName);
    if (definition.deviceList < 0) continue;
    ASSERT_LT(definition.deviceList, kDeviceListCount);
    const BuilderDispatchRow* dispatch = FindBuilderDispatchRow(code);
    if (dispatch == nullptr || dispatch->builder == nullptr || definition.domain != kDomainAnalog) continue;
    const DeviceKindRow& kind = DeviceKindTable[static_cast<size_t>(definition.deviceList)];
    EXPECT_TRUE(kind.load != nullptr || kWalkedByOthers.contains(definition.deviceList))
        << DeviceListTable[definition.deviceList].kind;
  }
}

TEST(KindTables, EveryReportFamilyIsASimulatedKindWithItsModelAsTheComponentsHaveIt) {
  // The Model row each family wrote when the flag was a column of its own; now it follows from the
  // component definitions.
  const std::map<int, bool> kModelRowBefore = {
      {kDiodeList, true},          {kBipolarTransistorList, true}, {kJfetList, true},
      {kMosfetList, true},         {kGaAsFetList, true},           {kResistorList, true},
      {kInductorList, true},       {kCapacitorList, true},         {kOpampList, true},
      {kSampleAndHoldList, false}, {kSwitchList, false},           {kCurrentSwitchList, true},
      {kVoltageSwitchList, true},  {kSineSourceList, true},        {kPulseSourceList, true},
      {kUserSourceList, false},    {kLinearDependentSourceList, false}, {kPolynomialSourceList, false}};
  std::set<int> lists;
  for (const OperatingPointFamily& family : OperatingPointFamilies()) {
    SCOPED_TRACE(family.title);
    ASSERT_GE(family.deviceList, 0);
    ASSERT_LT(family.deviceList, kDeviceListCount);
    EXPECT_TRUE(lists.insert(family.deviceList).second) << "one family a device list";
    EXPECT_NE(DeviceKindTable[static_cast<size_t>(family.deviceList)].load, nullptr);
    ASSERT_TRUE(kModelRowBefore.contains(family.deviceList));
    EXPECT_EQ(FamilyHasModel(family), kModelRowBefore.at(family.deviceList));
  }
}

// What the expression binding reads of each kind (the kind row's expression column) checked
// against the component definitions of the kinds the row's list receives and the list's branch
// rows. Returns one line per disagreement.
std::vector<std::string> ExpressionReadingDisagreements(const std::array<DeviceKindRow, kDeviceListCount>& rows) {
  constexpr int32_t kTransistorBits = kDeviceBitsBipolar | kDeviceBitsMosfet | kDeviceBitsGaAsFet | kDeviceBitsJfet;
  const ExprSymbol* current_function = FindExprSymbol("I");
  std::vector<std::string> disagreements;
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& definition = ComponentDefinitions[static_cast<size_t>(code)];
    if (definition.deviceList < 0 || definition.domain != kDomainAnalog) continue;
    const DeviceKindRow& row = rows[static_cast<size_t>(definition.deviceList)];
    const ExpressionCurrent current = row.expression.current;
    const ExpressionVoltage voltage = row.expression.voltage;
    const int32_t bits = definition.deviceKindBits;
    const int branch_rows = DeviceListTable[definition.deviceList].branchRows;
    const auto expect = [&](bool agrees, const char* what) {
      if (!agrees) disagreements.push_back(std::to_string(code) + " " + definition.displayName + ": " + what);
    };
    expect((current == ExpressionCurrent::kResistor) == ((bits & kDeviceBitsResistor) != 0), "resistor current");
    expect((current == ExpressionCurrent::kTerminal) == ((bits & kTransistorBits) != 0), "terminal currents");
    expect((current == ExpressionCurrent::kLinePort) == ((bits & kDeviceBitsTransmissionLine) != 0), "line ports");
    expect((voltage == ExpressionVoltage::kLinePorts) == ((bits & kDeviceBitsTransmissionLine) != 0), "port voltages");
    expect((voltage == ExpressionVoltage::kOpampTerminals) == ((bits & kDeviceBitsOpamp) != 0), "opamp terminals");
    // A branch unknown is read only of a kind that has one; a source whose output decides its
    // branches reads its output; a stored current is a kind's without branch unknowns.
    if (current == ExpressionCurrent::kBranch) expect(branch_rows > 0, "branch of a kind without branch rows");
    expect((current == ExpressionCurrent::kOutput) == (branch_rows == kBranchRowsByRecord), "output of a source");
    if (current == ExpressionCurrent::kStored || current == ExpressionCurrent::kResistor ||
        current == ExpressionCurrent::kTerminal) {
      expect(branch_rows == 0, "stored current of a kind with branch rows");
    }
    // A part the current function accepts, of a simulated kind, has a current to read.
    if (row.load != nullptr && (bits & static_cast<int32_t>(current_function->deviceClasses)) != 0) {
      expect(current != ExpressionCurrent::kNone, "no current for I()");
    }
    // A two-port that is not also a two-terminal part reads its voltage between two of its own
    // nodes: the controlled nodes of a four-pin source, else its first two.
    if ((bits & kDeviceBitsTwoPort) != 0 && (bits & kDeviceBitsTwoTerminal) == 0) {
      expect(voltage == (definition.pinCount == 4 ? ExpressionVoltage::kControlledNodes : ExpressionVoltage::kFirstTwoNodes),
             "two-port voltage");
    }
    if (voltage == ExpressionVoltage::kControlledNodes) expect(definition.pinCount == 4, "controlled nodes of a two-pin part");
    // The part functions take a kind's parts by the kind's device bits, which are its
    // components' (the battery shares the SPICE sources' list and is read as one of them; a
    // component without bits is offered no part function).
    if (bits != 0 && (bits & kDeviceBitsBattery) == 0) {
      expect(row.expression.deviceBits == static_cast<uint32_t>(bits), "expression device bits");
    }
  }
  return disagreements;
}

TEST(KindTables, TheExpressionReadingOfEveryKindAgreesWithItsComponents) {
  for (const std::string& disagreement : ExpressionReadingDisagreements(DeviceKindTable)) ADD_FAILURE() << disagreement;
}

TEST(KindTables, AWrongExpressionReadingRowIsFound) {
  struct Fault {
    int list;
    ExpressionReading reading;
  };
  for (const Fault& fault : std::vector<Fault>{
           {kResistorList, {ExpressionCurrent::kStored, ExpressionVoltage::kTerminals}},
           {kInductorList, {ExpressionCurrent::kStored, ExpressionVoltage::kTerminals}},
           {kCapacitorList, {ExpressionCurrent::kBranch, ExpressionVoltage::kTerminals}},
           {kDiodeList, {ExpressionCurrent::kNone, ExpressionVoltage::kTerminals}},
           {kLinearDependentSourceList, {ExpressionCurrent::kBranch, ExpressionVoltage::kControlledNodes}},
           {kLinearDependentSourceList, {ExpressionCurrent::kOutput, ExpressionVoltage::kFirstTwoNodes}},
           {kPolynomialSourceList, {ExpressionCurrent::kStored, ExpressionVoltage::kFirstTwoNodes}},
           {kIdealTransmissionLineList, {ExpressionCurrent::kBranch, ExpressionVoltage::kTerminals}},
           {kOpampList, {ExpressionCurrent::kNone, ExpressionVoltage::kTerminals}},
           {kMosfetList, {ExpressionCurrent::kStored, ExpressionVoltage::kTerminals}},
       }) {
    std::array<DeviceKindRow, kDeviceListCount> rows = DeviceKindTable;
    ExpressionReading& reading = rows[static_cast<size_t>(fault.list)].expression;
    reading.current = fault.reading.current;
    reading.voltage = fault.reading.voltage;
    EXPECT_FALSE(ExpressionReadingDisagreements(rows).empty()) << DeviceListTable[fault.list].kind;
  }
  // Device bits of one family given to another: the JFETs' and the GaAsFETs' exchanged, a
  // resistor read as a capacitor.
  for (const auto& [first, second] : std::vector<std::pair<int, int>>{{kJfetList, kGaAsFetList}, {kResistorList, kCapacitorList}}) {
    std::array<DeviceKindRow, kDeviceListCount> rows = DeviceKindTable;
    std::swap(rows[static_cast<size_t>(first)].expression.deviceBits, rows[static_cast<size_t>(second)].expression.deviceBits);
    EXPECT_FALSE(ExpressionReadingDisagreements(rows).empty()) << DeviceListTable[first].kind;
  }
}

}  // namespace
