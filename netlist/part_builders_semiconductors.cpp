// Builders of diodes and bipolar transistors: the part's model, the internal nodes its series
// resistances need, and the instance text ([area | AREA=area] [OFF] [IC=...]).
#include <string>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "engine/run_context.h"
#include "models/bipolar_transistor.h"
#include "models/diode.h"
#include "models/model_temperature.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"
#include "netlist/statement_template.h"

namespace {

// Whether the instance text gives initial conditions.
bool HasIcTextPartBuildersSemiconductors(const std::string& text) { return UpperCased(text).find("IC") != std::string::npos; }

// A slot past the end of the model's values reads as 0.0, so a shorter model yields a zero series
// resistance here instead of an out-of-range read.
double ModelSlotPartBuildersSemiconductors(const SimModel& model, int slot) {
  return slot < static_cast<int>(model.values.size()) ? model.values[static_cast<size_t>(slot)] : 0.0;
}

}  // namespace

// The order of steps matters: the model is bound before the record is appended, and the area is
// tested before it divides the series resistance. A failure after the append returns
// kErrorReported with the record still in the diode list.
int BuildDiodeDevice(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const int anode = call.nodes[0];
  const int cathode = call.nodes[1];
  // A diode shorted on itself carries nothing.
  if (anode == cathode) return kOk;
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* d = static_cast<DiodeDevice*>(ListAddNew(call.run->deviceLists[kDiodeList], 0));
  if (d == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  const std::string text = call.text ? *call.text : std::string();
  d->component = &part;
  // This is a raw pointer into the model's value vector; growing that vector later could leave the
  // device pointing at freed memory.
  d->model = model->values.data();
  d->icGiven = HasIcTextPartBuildersSemiconductors(text) ? 1 : 0;
  // Empty text skips the scan below, so this area of 1 stands and passes the positive test.
  d->area = 1.0;
  // The area stands alone or, as SPICE decks also write it, as AREA=.
  const TemplateOutput outputs[] = {&d->area, &d->area, &d->off, &d->initialVoltage};
  // Outputs pair with the placeholders in order, and both area forms write the same field: "2
  // IC=0.6" and "AREA=2 IC=0.6" each give area 2 and initial voltage 0.6.
  if (!text.empty() &&
      ScanStatementByTemplate(PartSubject(part), "<[%g][AREA=%g][OFF%d][IC=%g]>", text, outputs) != kOk) {
    return kErrorReported;
  }
  d->index = call.run->deviceLists[kDiodeList].items.count;
  d->anodeNode = anode;
  d->cathodeNode = cathode;
  if (AddModelDeviceInstance(*call.build, d, 5, model, nullptr, part) == nullptr) return kErrorReported;
  // The negated comparison refuses NaN as well as zero and negative areas, which the division on
  // the next step relies on.
  if (!(d->area > 0.0)) return ReportPartError(call.build->definitions, part, kErrorAreaNotPositive);
  // A larger area lowers the resistance: a model value of 10 with area 2 is passed on as 5.
  d->internalAnodeNode = MakeInternalNode(*call.build, part, ModelSlotPartBuildersSemiconductors(*model, diode_slot::kRs) / d->area, "_Pside", anode);
  if (d->internalAnodeNode < 0) return kErrorReported;
  d->stateIndex = NextStateIndex(*call.build, 1);
  return kOk;
}

// Reads four nodes whatever the code, so the caller must supply a fourth entry even for a
// transistor without a substrate pin.
int BuildBjtDevice(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const int base = call.nodes[0];
  const int emitter = call.nodes[1];
  const int collector = call.nodes[2];
  const int substrate = call.nodes[3];
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* q = static_cast<BjtDevice*>(ListAddNew(call.run->deviceLists[kBipolarTransistorList], 0));
  if (q == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  q->component = &part;
  q->model = model->values.data();
  q->modelType = model->modelType;
  q->index = call.run->deviceLists[kBipolarTransistorList].items.count;
  q->basePrime = MakeInternalNode(*call.build, part, ModelSlotPartBuildersSemiconductors(*model, bjt_slot::kRb), "_base", base);
  q->emitterPrime = MakeInternalNode(*call.build, part, ModelSlotPartBuildersSemiconductors(*model, bjt_slot::kRe), "_emitter", emitter);
  q->collectorPrime = MakeInternalNode(*call.build, part, ModelSlotPartBuildersSemiconductors(*model, bjt_slot::kRc), "_collector", collector);
  // All three nodes are requested before this single test; a negative number from any of them
  // means failure.
  if (q->basePrime < 0 || q->emitterPrime < 0 || q->collectorPrime < 0) return kErrorReported;
  q->baseNode = base;
  q->emitterNode = emitter;
  q->collectorNode = collector;
  const int code = call.code;
  // Only codes 36 and 38 use the fourth node; the others get node 0.
  q->substrateNode = code == 36 || code == 38 ? substrate : 0;
  // Codes 6 and 36 take +1 and the rest -1, so 38 combines a substrate node with the negative
  // sign.
  q->typeSign = code == 6 || code == 36 ? 1.0 : -1.0;
  const std::string text = call.text ? *call.text : std::string();
  q->icGiven = HasIcTextPartBuildersSemiconductors(text) ? 1 : 0;
  q->area = 1.0;
  const TemplateOutput outputs[] = {&q->area, &q->area, &q->off, &q->icVbe, &q->icVce};
  if (!text.empty() &&
      ScanStatementByTemplate(PartSubject(part), "<[%g][AREA=%g][OFF%d][IC=%g[,%g]]>", text, outputs) != kOk) {
    return kErrorReported;
  }
  // Tested before the instance is added, so a transistor with a refused area gets no instance and
  // no state index.
  if (!(q->area > 0.0)) return ReportPartError(call.build->definitions, part, kErrorAreaNotPositive);
  if (AddModelDeviceInstance(*call.build, q, code, model, nullptr, part) == nullptr) return kErrorReported;
  q->stateIndex = NextStateIndex(*call.build, 5);
  return kOk;
}
