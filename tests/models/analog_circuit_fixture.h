// A small analog circuit built in code: the device lists are filled directly, the engine state
// is sized for the circuit's nodes and branches, and the options are the defaults. Tests add
// devices with the helpers, call Build() and then run the engine on `state`.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/last_error.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/newton_iteration.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "models/capacitor.h"
#include "models/controlled_switch.h"
#include "models/dependent_source.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/opamp.h"
#include "models/resistor.h"
#include "models/schematic_switch.h"

class AnalogCircuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.control = RunControlFlags{};
    run.expr.values = ExprEngineValues{};
    ResetSimulationOptions();
    LoadSimulationOptions(run, OptionRows::kAll);
    ClearLastError();
    InitDeviceLists(run.deviceLists);
    SetRunStatus(&status);
  }
  void TearDown() override {
    ClearAllDeviceLists(run.deviceLists);
    SetRunStatus(nullptr);
    run.control = RunControlFlags{};
  }

  // A fresh circuit and engine state within one test (a table of circuits).
  void StartOver() {
    TearDown();
    std::destroy_at(&state);
    std::construct_at(&state, run);
    states_ = 0;
    SetUp();
  }

  template <class Record>
  Record& Add(DeviceListRow row) {
    DeviceRecord* record = ListAddNew(run.deviceLists[row], 0);
    EXPECT_NE(record, nullptr);
    return *static_cast<Record*>(record);
  }

  ResistorDevice& AddResistor(int a, int b, double ohms) {
    ResistorDevice& r = Add<ResistorDevice>(kResistorList);
    r.plusNode = a;
    r.minusNode = b;
    r.nominalValue = r.value = ohms;
    r.circuitPart = true;
    return r;
  }
  CapacitorDevice& AddCapacitor(int a, int b, double farads) {
    CapacitorDevice& c = Add<CapacitorDevice>(kCapacitorList);
    c.plusNode = a;
    c.minusNode = b;
    c.nominalValue = c.value = farads;
    c.stateIndex = 4 * states_++;
    return c;
  }
  InductorInstance& AddInductor(int a, int b, double henries) {
    InductorInstance& l = Add<InductorInstance>(kInductorList);
    l.plusNode = a;
    l.minusNode = b;
    l.baseInductance = l.value = henries;
    l.branchOrdinal = run.deviceLists[kInductorList].items.count;
    l.stateIndex = 4 * states_++;
    return l;
  }
  MutualInductance& AddCoupling(InductorInstance& l1, InductorInstance& l2, double k) {
    MutualInductance& m = Add<MutualInductance>(kInductorCouplingList);
    m.inductor1 = &l1;
    m.inductor2 = &l2;
    m.couplingFactor = k;
    return m;
  }
  TimeSource& AddVoltageSource(int plus, int minus, double volts) {
    TimeSource& v = Add<TimeSource>(kIndependentSourceList);
    v.plusNode = plus;
    v.minusNode = minus;
    v.wave.dcValue = volts;
    return v;
  }
  TimeSource& AddCurrentSource(int plus, int minus, double amperes) {
    TimeSource& i = AddVoltageSource(plus, minus, amperes);
    i.isVoltage = false;
    return i;
  }
  LinearControlledSource& AddDependentSource(char letter, int cp, int cm, int op, int om, double gain) {
    LinearControlledSource& s = Add<LinearControlledSource>(kLinearDependentSourceList);
    s.type = DependentSourceType(letter);
    s.controlPlus = cp;
    s.controlMinus = cm;
    s.outputPlus = op;
    s.outputMinus = om;
    s.gain = gain;
    return s;
  }

  // 10 V through 1k into node 2, shunted by a voltage switch that its own node controls, which
  // toggles at every load and so converges at no source level: open, node 2 sits near the source
  // voltage, at least 10 V / 512, above VON; closed, near 1/1001 of it, at most 10 mV, below
  // VOFF. Two nodes.
  ControlledSwitch& AddSelfTogglingSwitchCircuit() {
    AddVoltageSource(1, 0, 10.0);
    AddResistor(1, 2, 1000.0);
    ControlledSwitch& sw = Add<ControlledSwitch>(kVoltageSwitchList);
    sw.plusNode = 2;
    sw.controlPlus = 2;
    sw.on = 0.015;
    sw.off = 0.012;
    sw.ron = 1.0;
    sw.roff = 1e6;
    return sw;
  }

  // Numbers the branch rows, sizes the vectors and readies the numerics for a DC operating
  // point. Returns InitAnalysisNumerics' result.
  int Build(int node_count) {
    const int unknowns = NumberStateVariables(run.deviceLists, node_count);
    state.SizeVectors(node_count, unknowns - node_count, states_);
    state.AnalysisPhase = kAnalysisDc;
    state.OperatingPointKind = kDcOperatingPoint;
    return InitAnalysisNumerics(state, true);
  }

  // An operating point from the junction initialisation on, as the runs start one.
  int OperatingPoint() {
    state.EngineInitMode = kLoadJunctionInit;
    state.loadCount = 0;
    state.solveCount = 0;
    return NewtonIterate(state, nullptr, run.options.ITL1, run.expr.values.gmin);
  }

  double V(int node) const { return state.solution[static_cast<size_t>(node)]; }

  RecordingRunStatus status;
  RecordingRunResults results;
  RunInputs inputs;
  // The test's run, which takes the settings' defaults as each test starts and is current while
  // the test runs, and its engine state.
  RunContext run;
  ScopedRunContext in_run{run};
  EngineState state{run};
  int states_ = 0;
};
