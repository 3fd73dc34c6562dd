#include "models/device_run_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/device_kinds.h"
#include "engine/transient_run.h"
#include "models/bipolar_transistor.h"
#include "models/function_source.h"
#include "models/gaasfet.h"
#include "models/jfet.h"
#include "models/laplace_source.h"
#include "models/mosfet.h"
#include "models/poly_source.h"
#include "models/table_source.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

// The run values of one device: the fields its kind clears before a run.
using DeviceRunValues = std::vector<double*> (*)(DeviceRecord& device);

struct KindWithRunValues {
  DeviceListRow list;
  DeviceRunValues values;
};

template <class Record>
Record& RunStateRecord(DeviceRecord& device) {
  return static_cast<Record&>(device);
}

// Each kind that keeps run values, with the currents, powers and complex currents the circuit's
// expressions read from its devices.
const KindWithRunValues kKindsWithRunValues[] = {
    {kCapacitorList,
     [](DeviceRecord& d) -> std::vector<double*> {
       CapacitorDevice& c = RunStateRecord<CapacitorDevice>(d);
       return {&c.power, &c.acCurrent[0], &c.acCurrent[1]};
     }},
    {kLinearDependentSourceList,
     [](DeviceRecord& d) -> std::vector<double*> {
       LinearControlledSource& s = RunStateRecord<LinearControlledSource>(d);
       return {&s.current, &s.power, &s.acCurrent[0], &s.acCurrent[1]};
     }},
    {kFunctionSourceList,
     [](DeviceRecord& d) -> std::vector<double*> {
       FunctionSource& s = RunStateRecord<FunctionSource>(d);
       return {&s.outputCurrent, &s.generatedPower, &s.acCurrent[0], &s.acCurrent[1]};
     }},
    {kTableSourceList,
     [](DeviceRecord& d) -> std::vector<double*> {
       TableSource& s = RunStateRecord<TableSource>(d);
       return {&s.generatedPower, &s.acCurrent[0], &s.acCurrent[1]};
     }},
    {kLaplaceTableSourceList,
     [](DeviceRecord& d) -> std::vector<double*> {
       FreqTableSource& s = RunStateRecord<FreqTableSource>(d);
       return {&s.generatedPower, &s.acCurrent[0], &s.acCurrent[1]};
     }},
    {kPolynomialSourceList,
     [](DeviceRecord& d) -> std::vector<double*> {
       PolySource& s = RunStateRecord<PolySource>(d);
       return {&s.outputCurrent, &s.generatedPower, &s.acCurrent[0], &s.acCurrent[1]};
     }},
    {kDiodeList,
     [](DeviceRecord& d) -> std::vector<double*> {
       DiodeDevice& x = RunStateRecord<DiodeDevice>(d);
       return {&x.id, &x.idImag};
     }},
    {kBipolarTransistorList,
     [](DeviceRecord& d) -> std::vector<double*> {
       BjtDevice& q = RunStateRecord<BjtDevice>(d);
       return {&q.ib, &q.ibImag, &q.ic, &q.icImag, &q.ie, &q.ieImag, &q.isub, &q.isubImag};
     }},
    {kMosfetList,
     [](DeviceRecord& d) -> std::vector<double*> {
       MosfetDevice& m = RunStateRecord<MosfetDevice>(d);
       return {&m.ig, &m.igImag, &m.id, &m.idImag, &m.is, &m.isImag, &m.ib, &m.ibImag};
     }},
    {kJfetList,
     [](DeviceRecord& d) -> std::vector<double*> {
       JfetDevice& j = RunStateRecord<JfetDevice>(d);
       return {&j.id, &j.idImag, &j.ig, &j.igImag, &j.is, &j.isImag};
     }},
    {kGaAsFetList,
     [](DeviceRecord& d) -> std::vector<double*> {
       GasfetDevice& g = RunStateRecord<GasfetDevice>(d);
       return {&g.id, &g.idImag, &g.ig, &g.igImag, &g.is, &g.isImag};
     }},
};

class DeviceRunStateTest : public AnalogCircuitTest {};

// What one run left in the devices (here: made up, as an AC solve or the last time point would
// leave it) is gone when the next run of a series resets its state for the operating point.
TEST_F(DeviceRunStateTest, EachKindStartsTheNextRunWithoutTheLastRunsValues) {
  for (const KindWithRunValues& kind : kKindsWithRunValues) {
    SCOPED_TRACE(DeviceListTable[kind.list].kind);
    EXPECT_NE(DeviceKindOf(kind.list)->runStateReset, nullptr);
    // Two devices, so that the reset walks the whole list.
    for (int n = 0; n < 2; ++n) {
      DeviceRecord* device = ListAddNew(run.deviceLists[kind.list], 0);
      ASSERT_NE(device, nullptr);
      double value = 1.5;
      for (double* field : kind.values(*device)) *field = value++;
    }
  }
  ResetToInitialState(state);
  for (const KindWithRunValues& kind : kKindsWithRunValues) {
    SCOPED_TRACE(DeviceListTable[kind.list].kind);
    int devices = 0;
    for (DeviceRecord* d = run.deviceLists[kind.list].items.head; d != nullptr; d = d->next, ++devices) {
      for (const double* field : kind.values(*d)) EXPECT_EQ(*field, 0.0);
    }
    EXPECT_EQ(devices, 2);
  }
}

// The kinds whose devices hold nothing of a run beyond the engine's vectors, or whose memory of
// past points their own passes restart, have no reset of their own.
TEST_F(DeviceRunStateTest, OnlyTheKindsWithRunValuesHaveAReset) {
  std::vector<bool> with_values(kDeviceListCount, false);
  for (const KindWithRunValues& kind : kKindsWithRunValues) with_values[kind.list] = true;
  for (int row = 0; row < kDeviceListCount; ++row) {
    EXPECT_EQ(DeviceKindOf(row)->runStateReset != nullptr, with_values[static_cast<size_t>(row)])
        << DeviceListTable[row].kind;
  }
}

}  // namespace
