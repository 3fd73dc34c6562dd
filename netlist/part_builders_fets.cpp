// Builders of the field-effect transistors: MOSFETs of levels 1 to 3, JFETs and GaAsFETs. Each
// binds the part's model, makes the internal nodes its series resistances need and reads the
// instance text (sizes, area, OFF, initial conditions).
#include <cmath>
#include <string>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "engine/run_context.h"
#include "models/bsim12.h"
#include "models/bsim3.h"
#include "models/fet_temperature.h"
#include "models/gaasfet.h"
#include "models/jfet.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/mosfet.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"
#include "netlist/statement_template.h"

namespace {
// Turns a transistor part into a device record on one of the run's lists. Each builder binds the
// model first, appends the record, fills it from the instance text and the model's slots, and
// registers it last through AddModelDeviceInstance. The record keeps a bare pointer into the
// model's value vector, so that vector must not be resized while the device is in use. A failure
// returns an error at once and leaves a record already appended on its list. In the MOSFET builder
// the text must be read before the internal nodes are made, because the squares it gives enter the
// series resistances.
constexpr int kMosLevelId = 14076;  // "%ELEVEL must be 1,2 or 3."

// A plain search for the two letters anywhere in the text, in either case. It tells that initial
// conditions were written, not how many of them.
bool HasIcText(const std::string& text) { return UpperCased(text).find("IC") != std::string::npos; }

// A slot past the end of the model's values reads as 0.0, which for a resistance means no internal
// node. The slot must not be negative.
double ModelSlot(const SimModel& model, int slot) {
  return slot < static_cast<int>(model.values.size()) ? model.values[static_cast<size_t>(slot)] : 0.0;
}

// Record must be the type that the list holds, since the new entry is cast without a check. On
// null the memory error is already reported, so callers just return.
template <class Record>
Record* AppendDevicePartBuildersFets(const BuilderCall& call, int list) {
  RunContext& run = *call.run;
  auto* record = static_cast<Record*>(ListAddNew(run.deviceLists[list], 0));
  if (record == nullptr) AbortNetlistOnMemoryError(*call.build);
  return record;
}

// A part without text gives an empty string, which both parsers accept as "all defaults".
std::string TextOf(const BuilderCall& call) { return call.text ? *call.text : std::string(); }

// The node behind a MOSFET terminal's series resistance: the model's resistance, else the
// squares times the sheet resistance; the terminal itself when there is none.
int MosInternalNode(NetlistBuildState& build, SchematicItem& part, double r, double nr, double rsh, std::string_view suffix, int node) {
  // A model resistance other than zero wins and the squares are ignored. With r = 0, nr = 2 and
  // rsh = 25 the result is 50 ohms.
  if (r == 0.0) r = nr * rsh;
  return MakeInternalNode(build, part, r, suffix, node);
}

// [area] [OFF] [IC=first[,second]] of a JFET or GaAsFET.
int ParseOffIcAttributes(const NetlistDefinitions* defs, SchematicItem& part, const std::string& text, double& area,
                         int& off, double& ic1, double& ic2) {
  // The defaults go in before the scan because every field of the template is optional: "2 OFF"
  // sets the area and the flag and leaves both initial conditions at 0.
  area = 1.0;
  off = 0;
  ic1 = ic2 = 0.0;
  // The scan fills these by position, so their order must follow the conversions in the template.
  const TemplateOutput outputs[] = {&area, &off, &ic1, &ic2};
  if (!text.empty() &&
      ScanStatementByTemplate(PartSubject(part), "<[%g][OFF%d][IC=%g[,%g]]>", text, outputs) != kOk) {
    return kErrorReported;
  }
  // Written as a negation so that a NaN area is refused along with zero and negative ones.
  if (!(area > 0.0)) return ReportPartError(defs, part, kErrorAreaNotPositive);
  return kOk;
}

// The instance text of a MOSFET: M, L, W, the diffusion areas and perimeters, the squares,
// OFF and the initial conditions. L and W (with their given flags) are taken even when the scan
// fails; false after a reported scan error.
bool ParseMosfetAttributes(MosfetDevice& d, SchematicItem& part, const std::string& text) {
  d.icGiven = HasIcText(text) ? 1 : 0;
  // L and W pass through temporaries because %t delivers a value together with its given flag,
  // which the device stores as two fields.
  TemplateGivenValue l{}, w{};
  // Fifteen outputs for the fifteen conversions of the template, in the same order; NRB comes
  // before NRG. A field added to one must be added at the same place in the other.
  const TemplateOutput outputs[] = {&d.m,   &l,      &w,      &d.ad,  &d.as,  &d.pd,    &d.ps,    &d.nrd,
                                    &d.nrs, &d.nrb, &d.nrg, &d.off, &d.icVds, &d.icVgs, &d.icVbs};
  const bool scanned =
      text.empty() || ScanStatementByTemplate(PartSubject(part),
                                              "<[M=%g][L=%t][W=%t][AD=%g][AS=%g][PD=%g][PS=%g][NRD=%g][NRS=%g]"
                                              "[NRB=%g][NRG=%g][OFF%d][IC=%g[,%g[,%g]]]>",
                                              text, outputs) == kOk;
  d.l = l.value;
  d.lGiven = l.given;
  d.w = w.value;
  d.wGiven = w.given;
  return scanned;
}

}  // namespace

// Pins arrive as drain, gate, source, bulk. The model's type decides between the BSIM equations
// and levels 1 to 3, and with it which rows of the model table are read below.
int BuildMosfet(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const int drain = call.nodes[0], gate = call.nodes[1], source = call.nodes[2], bulk = call.nodes[3];
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  const bool bsim3 = model->modelType == kModelBsim3N || model->modelType == kModelBsim3P;
  const bool bsim1 = model->modelType == kModelBsim1N || model->modelType == kModelBsim1P;
  const bool bsim2 = model->modelType == kModelBsim2N || model->modelType == kModelBsim2P;
  const bool bsim = bsim1 || bsim2 || bsim3;
  using namespace mos_slot;
  // A level that is absent or 0 means 1; others are rounded, so 2.6 runs as level 3, while 0.4
  // rounds to 0 and is refused below. For the BSIM types this result is replaced by their fixed
  // level.
  const double level_value = ModelSlot(*model, kLevel);
  int level = IsNotGivenValue(level_value) || level_value == 0.0 ? 1 : static_cast<int>(std::lround(level_value));
  if (bsim3) level = kBsim3Level;
  if (bsim1) level = kBsim1Level;
  if (bsim2) level = kBsim2Level;
  // No device runs on another level's equations.
  if (!bsim && (level < 1 || level > 3)) return ReportPartError(call.build->definitions, part, kMosLevelId);
  // Appended only after the model and level are accepted, so a refused part leaves no record on
  // the list.
  auto* d = AppendDevicePartBuildersFets<MosfetDevice>(call, kMosfetList);
  if (d == nullptr) return kErrorReported;
  // The count is read after the append, so it includes this device and numbering starts at 1.
  d->deviceIndex = call.run->deviceLists[kMosfetList].items.count;
  d->component = &part;
  d->model = model->values.data();
  d->level = level;
  // Only the BSIM types carry this extra instance data; for levels 1 to 3 the three pointers are
  // not set here.
  if (bsim3) {
    d->bsim3 = std::make_shared<Bsim3InstanceData>();
    d->bsim3->owner = PartSubject(part);
    d->bsim3->modelName = model->qualifiedName;
  }
  if (bsim1) {
    d->bsim1 = std::make_shared<Bsim1InstanceData>();
    d->bsim1->owner = PartSubject(part);
  }
  if (bsim2) {
    d->bsim2 = std::make_shared<Bsim2InstanceData>();
    d->bsim2->owner = PartSubject(part);
  }
  d->typeSign = call.code == 9 ? 1.0 : -1.0;
  // -1 marks "not written", so that an explicit NRD=0 can be told from a missing one. Missing
  // becomes 1 square after the scan; an explicit 0 stays 0 and adds no sheet resistance.
  d->nrd = d->nrs = -1.0;
  if (!ParseMosfetAttributes(*d, part, TextOf(call))) return kErrorReported;
  if (d->nrd < 0.0) d->nrd = 1.0;
  if (d->nrs < 0.0) d->nrs = 1.0;
  // A multiplier of zero or less counts as one device.
  if (d->m <= 0.0) d->m = 1.0;
  // The BSIM tables hold RD, RS, RG, RB and RSH in rows of their own.
  const int rd_row = bsim ? 3 : kRd, rs_row = bsim ? 4 : kRs, rg_row = bsim ? 5 : kRg, rb_row = bsim ? 6 : kRb;
  const double rsh = ModelSlot(*model, bsim ? 8 : kRsh);
  // With no RG, RD, RS or RB in the model, the squares decide: RD = 0, NRD missing (1) and RSH =
  // 30 put 30 ohms behind the drain.
  d->gatePrimeNode = MosInternalNode(*call.build, part, ModelSlot(*model, rg_row), d->nrg, rsh, "_gate", gate);
  d->drainPrimeNode = MosInternalNode(*call.build, part, ModelSlot(*model, rd_row), d->nrd, rsh, "_drain", drain);
  d->sourcePrimeNode = MosInternalNode(*call.build, part, ModelSlot(*model, rs_row), d->nrs, rsh, "_source", source);
  d->bulkPrimeNode = MosInternalNode(*call.build, part, ModelSlot(*model, rb_row), d->nrb, rsh, "_bulk", bulk);
  // A negative node number is the failure mark of MakeInternalNode, so one test after the four
  // calls is enough.
  if (d->gatePrimeNode < 0 || d->drainPrimeNode < 0 || d->sourcePrimeNode < 0 || d->bulkPrimeNode < 0) {
    return kErrorReported;
  }
  // A non-quasi-static BSIM3 device carries its channel charge deficit on a node of its own.
  if (bsim3 && Bsim3ModelNqsMod(model->values.data()) == 1) {
    // The 1.0 is no real resistance: a value other than zero makes the call create a node instead
    // of returning the one passed in.
    d->bsim3->nqsNode = MakeInternalNode(*call.build, part, 1.0, "_charge", 0);
    if (d->bsim3->nqsNode < 0) return kErrorReported;
  }
  d->mode = 1.0;
  d->gateNode = gate;
  d->drainNode = drain;
  d->sourceNode = source;
  d->bulkNode = bulk;
  if (AddModelDeviceInstance(*call.build, d, call.code, model, nullptr, part) == nullptr) return kErrorReported;
  return kOk;
}

// Pins arrive as gate, drain, source, unlike the MOSFET and GaAsFET builders, which take the drain
// first.
int BuildJfetDevice(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const int gate = call.nodes[0], drain = call.nodes[1], source = call.nodes[2];
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* j = AppendDevicePartBuildersFets<JfetDevice>(call, kJfetList);
  if (j == nullptr) return kErrorReported;
  j->component = &part;
  j->model = model->values.data();
  j->index = call.run->deviceLists[kJfetList].items.count;
  const std::string text = TextOf(call);
  j->icGiven = HasIcText(text) ? 1 : 0;
  // The first initial condition is the drain-source voltage and the second the gate-source one:
  // IC=5,-1 gives icVds = 5 and icVgs = -1.
  if (const int error = ParseOffIcAttributes(call.build->definitions, part, text, j->area, j->off, j->icVds, j->icVgs); error != kOk) {
    return error;
  }
  // Only drain and source can get an internal node here, straight from the model's RD and RS; the
  // area plays no part in the choice.
  j->drainPrime = MakeInternalNode(*call.build, part, ModelSlot(*model, jfet_slot::kRd), "_drain", drain);
  j->sourcePrime = MakeInternalNode(*call.build, part, ModelSlot(*model, jfet_slot::kRs), "_source", source);
  if (j->drainPrime < 0 || j->sourcePrime < 0) return kErrorReported;
  j->gateNode = gate;
  j->drainNode = drain;
  j->sourceNode = source;
  j->typeSign = call.code == 25 ? 1.0 : -1.0;
  if (AddModelDeviceInstance(*call.build, j, call.code, model, nullptr, part) == nullptr) return kErrorReported;
  // Taken after registration, so a device that fails to register uses up no state index.
  j->stateIndex = NextStateIndex(*call.build, 2);
  return kOk;
}

// Follows the JFET builder's steps, but with a third internal node at the gate and a fixed sign,
// as no second polarity is handled. The nodes are made before the text is read, which is possible
// because nothing in the text affects them.
int BuildGaAsFet(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const int drain = call.nodes[0], gate = call.nodes[1], source = call.nodes[2];
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* g = AppendDevicePartBuildersFets<GasfetDevice>(call, kGaAsFetList);
  if (g == nullptr) return kErrorReported;
  g->component = &part;
  g->model = model->values.data();
  g->index = call.run->deviceLists[kGaAsFetList].items.count;
  g->typeSign = 1.0;
  using namespace gasfet_slot;
  g->gatePrime = MakeInternalNode(*call.build, part, ModelSlot(*model, kRg), "_gate", gate);
  g->drainPrime = MakeInternalNode(*call.build, part, ModelSlot(*model, kRd), "_drain", drain);
  g->sourcePrime = MakeInternalNode(*call.build, part, ModelSlot(*model, kRs), "_source", source);
  if (g->gatePrime < 0 || g->drainPrime < 0 || g->sourcePrime < 0) return kErrorReported;
  g->gateNode = gate;
  g->drainNode = drain;
  g->sourceNode = source;
  const std::string text = TextOf(call);
  g->icGiven = HasIcText(text) ? 1 : 0;
  if (const int error = ParseOffIcAttributes(call.build->definitions, part, text, g->area, g->off, g->icVds, g->icVgs); error != kOk) {
    return error;
  }
  // Registered under a fixed code, not call.code as the other two builders do.
  if (AddModelDeviceInstance(*call.build, g, 48, model, nullptr, part) == nullptr) return kErrorReported;
  g->stateIndex = NextStateIndex(*call.build, 3);
  return kOk;
}
