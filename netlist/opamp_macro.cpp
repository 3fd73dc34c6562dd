// The level-3 opamp macro. Node roles (internal nodes 1 to 15): 1 and 2 the collectors (drains)
// of the input pair, 3 and 4 their emitters (sources), 5 the common emitter node, 6 the sensing
// node of VS1, 7 the gain node, 8 the output stage node, 9 the midpoint of the rails, 10 the node
// before ROUTAC, 11 to 15 the nodes of VC, VE, H1, VLP and VLN.
//
// The input stage drives the gain node through GA (differential) and GCM (common mode); C2 from
// the gain node to the output stage node sets the dominant pole. F1 copies into the output stage
// the currents of the sensing source VS1, of VC and VE (the output clamped near the rails through
// D3 and D4) and of VLP and VLN (the output current limit through D1 and D2, sensed by H1 across
// VS2).
#include "engine/run_context.h"
#include "netlist/opamp_macro.h"

#include <array>
#include <cmath>
#include <span>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "expr/expr_engine_values.h"
#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/diode.h"
#include "models/fet_temperature.h"
#include "models/independent_source.h"
#include "models/jfet.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/opamp.h"
#include "models/opamp_model_check.h"
#include "models/poly_source.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/poly_sources.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kVoltageSource = 30;
constexpr int kCurrentSource = 11;
constexpr int kNpnCode = 6;
constexpr int kPnpCode = 7;
constexpr int kMacroNodeCount = 15;
// The junction critical voltages the input transistors start from.
constexpr double kInputCriticalVoltage = 0.7;

// The input pair and the rails by the model's TYPE: NPN inputs hang their tail source from VEE
// and their loads from VCC; PNP and JFET inputs the other way round.
struct InputStage {
  int tailRail = 0;
  int loadRail = 0;
  int modelType = kModelNpn;
  int code = kNpnCode;
};

InputStage InputStageOf(int type, const OpampMacroPins& pins) {
  switch (type) {
    case 1: return {pins.veeNode, pins.vccNode, kModelNpn, kNpnCode};
    case 2: return {pins.vccNode, pins.veeNode, kModelPnp, kPnpCode};
    default: return {pins.vccNode, pins.veeNode, kModelPjf, 0};
  }
}

// A new default model object of the type (each request makes its own); null after a failure
// (reported).
SimModel* NewDefaultModel(NetlistBuildState& build, int type) {
  if (build.definitions == nullptr) return nullptr;
  return InstantiateModel(build, *build.definitions, type, -1, false, true);
}

template <class Record>
Record* AppendDevice(NetlistBuildState& build, int list) {
  auto* record = static_cast<Record*>(ListAddNew(build.run->deviceLists[list], 0));
  if (record == nullptr) AbortNetlistOnMemoryError(build);
  return record;
}

// The macro's devices have no part and default models without series resistances, so their
// internal terminals are their pins.
DiodeDevice* AddMacroDiode(NetlistBuildState& build, int anode, int cathode, const SimModel& model) {
  auto* d = AppendDevice<DiodeDevice>(build, kDiodeList);
  if (d == nullptr) return nullptr;
  d->model = model.values.data();
  d->area = 1.0;
  d->index = build.run->deviceLists[kDiodeList].items.count;
  d->anodeNode = anode;
  d->cathodeNode = cathode;
  d->internalAnodeNode = anode;
  d->stateIndex = NextStateIndex(build, 1);
  return d;
}

BjtDevice* AddMacroBjt(NetlistBuildState& build, int base, int emitter, int collector, const InputStage& stage, SimModel& model) {
  auto* q = AppendDevice<BjtDevice>(build, kBipolarTransistorList);
  if (q == nullptr) return nullptr;
  q->model = model.values.data();
  q->modelType = stage.modelType;
  q->index = build.run->deviceLists[kBipolarTransistorList].items.count;
  q->baseNode = q->basePrime = base;
  q->emitterNode = q->emitterPrime = emitter;
  q->collectorNode = q->collectorPrime = collector;
  q->typeSign = stage.code == kNpnCode ? 1.0 : -1.0;
  q->area = 1.0;
  q->stateIndex = NextStateIndex(build, 5);
  model.values[bjt_slot::kBeVcrit] = kInputCriticalVoltage;
  model.values[bjt_slot::kBcVcrit] = kInputCriticalVoltage;
  return q;
}

// A P-channel JFET of the JFET input pair.
JfetDevice* AddMacroJfet(NetlistBuildState& build, int gate, int drain, int source, const SimModel& model) {
  auto* j = AppendDevice<JfetDevice>(build, kJfetList);
  if (j == nullptr) return nullptr;
  j->model = model.values.data();
  j->index = build.run->deviceLists[kJfetList].items.count;
  j->gateNode = gate;
  j->drainNode = j->drainPrime = drain;
  j->sourceNode = j->sourcePrime = source;
  j->typeSign = -1.0;
  j->area = 1.0;
  j->stateIndex = NextStateIndex(build, 2);
  return j;
}

// A voltage-controlled input of a POLY source made here.
void ControlByNodes(PolySource& source, int input, int plus, int minus) {
  source.inputs[static_cast<size_t>(input)].ctrlPlus = plus;
  source.inputs[static_cast<size_t>(input)].ctrlMinus = minus;
}

}  // namespace

int BuildOpampMacro(NetlistBuildState& build, Circuit& circuit, const OpampMacroPins& pins, OpampDevice& op) {
  using namespace opamp_slot;
  build.run->expr.values.vt = 0.0259;
  std::array<int, kMacroNodeCount + 1> n{};  // n[1] .. n[15]: the internal nodes
  CircuitBuildState& circuit_build = CircuitBuild(circuit);
  for (int i = 1; i <= kMacroNodeCount; ++i) n[static_cast<size_t>(i)] = ++circuit_build.analogNodeCount;

  std::array<double, 25> v{};
  const int check = CheckOpampModel(std::span<const double>(op.model, kOpampParams.size()), v, 27.0, -1.0,
                                    build.run->expr.values.gmin, op.partName);
  if (check != kOk) return check;
  const int type = static_cast<int>(std::trunc(op.model[kType]));
  const InputStage stage = InputStageOf(type, pins);
  auto& e = op.elements;

  // The sources, the first of them F1's controlling sources in its input order.
  e[kOpampTailSource] = AddSourceDevice(build, n[5], stage.tailRail, kCurrentSource, v[2]);
  TimeSource* vs1 = AddSourceDevice(build, n[6], 0, kVoltageSource, 0.0);
  e[kOpampVc] = AddSourceDevice(build, pins.vccNode, n[11], kVoltageSource, v[3]);
  e[kOpampVe] = AddSourceDevice(build, n[12], pins.veeNode, kVoltageSource, v[4]);
  e[kOpampVlp] = AddSourceDevice(build, n[14], 0, kVoltageSource, std::fabs(v[5]));
  e[kOpampVln] = AddSourceDevice(build, 0, n[15], kVoltageSource, std::fabs(v[6]));
  TimeSource* vs2 = AddSourceDevice(build, n[8], n[10], kVoltageSource, 0.0);
  if (e[kOpampTailSource] == nullptr || vs1 == nullptr || e[kOpampVc] == nullptr || e[kOpampVe] == nullptr ||
      e[kOpampVlp] == nullptr || e[kOpampVln] == nullptr || vs2 == nullptr) {
    return kErrorReported;
  }

  PolySource* f1 = AddPolySourceDevice(build, vs1, n[8], n[9], kPolyKindF, 5, 5, 1.0);
  PolySource* e1 = AddPolySourceDevice(build, nullptr, n[9], 0, kPolyKindE, 2, 2, 1.0);
  PolySource* h1 = AddPolySourceDevice(build, vs2, n[13], 0, kPolyKindH, 1, 1, 1.0);
  PolySource* gcm = AddPolySourceDevice(build, nullptr, 0, n[7], kPolyKindG, 1, 1, 1.0);
  PolySource* ga = AddPolySourceDevice(build, nullptr, n[7], 0, kPolyKindG, 1, 1, 1.0);
  if (f1 == nullptr || e1 == nullptr || h1 == nullptr || gcm == nullptr || ga == nullptr) return kErrorReported;
  e[kOpampF1] = f1;
  e[kOpampGcm] = gcm;
  e[kOpampGa] = ga;
  f1->deviceWords[1] = e[kOpampVc];
  f1->deviceWords[2] = e[kOpampVe];
  f1->deviceWords[3] = e[kOpampVlp];
  f1->deviceWords[4] = e[kOpampVln];
  const std::array<double, 5> f1_coefficients = {v[7], v[8], v[9], v[9], v[8]};
  for (size_t i = 0; i < f1_coefficients.size(); ++i) f1->coefs[i + 2] = f1_coefficients[i];
  // E1 holds node 9 midway between the rails.
  ControlByNodes(*e1, 1, pins.vccNode, 0);
  ControlByNodes(*e1, 2, pins.veeNode, 0);
  e1->coefs[2] = e1->coefs[3] = 0.5;
  h1->coefs[2] = 1000.0;
  ControlByNodes(*gcm, 1, n[5], 0);
  gcm->coefs[2] = v[10];
  ControlByNodes(*ga, 1, n[1], n[2]);
  ga->coefs[2] = v[11];

  e[kOpampC1] = AddCapacitorDevice(build, v[12], n[1], n[2]);
  e[kOpampCe] = AddCapacitorDevice(build, v[14], n[5], n[9]);
  e[kOpampC2] = AddCapacitorDevice(build, v[13], n[7], n[8]);
  e[kOpampRc1] = AddResistorDevice(build, v[15], stage.loadRail, n[1]);
  e[kOpampRc2] = AddResistorDevice(build, v[16], stage.loadRail, n[2]);
  e[kOpampRe1] = AddResistorDevice(build, v[17], n[3], n[5]);
  e[kOpampRe2] = AddResistorDevice(build, v[18], n[4], n[5]);
  e[kOpampRe] = AddResistorDevice(build, v[19], n[5], n[9]);
  e[kOpampRp] = AddResistorDevice(build, v[20], pins.vccNode, pins.veeNode);
  e[kOpampR2] = AddResistorDevice(build, v[21], n[7], n[6]);
  e[kOpampRo2] = AddResistorDevice(build, v[0], n[8], n[9]);
  e[kOpampRoutAc] = AddResistorDevice(build, v[22], n[10], pins.outputNode);
  for (int slot = kOpampC1; slot <= kOpampRoutAc; ++slot) {
    if (e[static_cast<size_t>(slot)] == nullptr) return kErrorReported;
  }

  // The diodes: D5 across the rails, D3 and D4 clamping the output to VC and VE, D1 and D2
  // limiting the output current. A diode between one node and itself carries nothing: with VEE
  // and VCC on one node none of them is made.
  if (pins.veeNode != pins.vccNode) {
    SimModel* diode_model = NewDefaultModel(build, kModelDiode);
    if (diode_model == nullptr) return kErrorReported;
    e[kOpampD5] = AddMacroDiode(build, pins.veeNode, pins.vccNode, *diode_model);
    e[kOpampD3] = AddMacroDiode(build, pins.outputNode, n[11], *diode_model);
    e[kOpampD4] = AddMacroDiode(build, n[12], pins.outputNode, *diode_model);
    const DiodeDevice* d1 = AddMacroDiode(build, n[13], n[14], *diode_model);
    const DiodeDevice* d2 = AddMacroDiode(build, n[15], n[13], *diode_model);
    if (e[kOpampD5] == nullptr || e[kOpampD3] == nullptr || e[kOpampD4] == nullptr || d1 == nullptr ||
        d2 == nullptr) {
      return kErrorReported;
    }
    // The output is limited while a clamp diode conducts.
    op.linkedOutputs[0] = &static_cast<const DiodeDevice*>(e[kOpampD3])->id;
    op.linkedOutputs[1] = &static_cast<const DiodeDevice*>(e[kOpampD4])->id;
  }

  // The input pair: the minus input drives the first device, the plus input the second.
  SimModel* first_model = NewDefaultModel(build, stage.modelType);
  SimModel* second_model = NewDefaultModel(build, stage.modelType);
  if (first_model == nullptr || second_model == nullptr) return kErrorReported;
  if (type == 3) {
    e[kOpampJ1] = AddMacroJfet(build, pins.minusInput, n[1], n[3], *first_model);
    e[kOpampJ2] = AddMacroJfet(build, pins.plusInput, n[2], n[4], *second_model);
    if (e[kOpampJ1] == nullptr || e[kOpampJ2] == nullptr) return kErrorReported;
    first_model->values[jfet_slot::kBeta] = v[23];
    second_model->values[jfet_slot::kBeta] = v[24];
  } else {
    e[kOpampQ1] = AddMacroBjt(build, pins.minusInput, n[3], n[1], stage, *first_model);
    e[kOpampQ2] = AddMacroBjt(build, pins.plusInput, n[4], n[2], stage, *second_model);
    if (e[kOpampQ1] == nullptr || e[kOpampQ2] == nullptr) return kErrorReported;
    first_model->values[bjt_slot::kBf] = v[23];
    second_model->values[bjt_slot::kBf] = v[24];
    second_model->values[bjt_slot::kIs] = v[1];
  }
  return kOk;
}
