// The opamp builder: the part's OPA model chooses the form by its LEVEL. Level 1 is one
// transconductance stage into the output resistor; level 2 three equal stages through two
// internal nodes, each loaded by a resistor and (the first two) a pole capacitor; the engine
// stamps the stages itself (models/opamp.h). Level 3 is a macro of ordinary devices
// (netlist/opamp_macro.h).
#include <cmath>
#include <numbers>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "engine/run_context.h"
#include "models/capacitor.h"
#include "models/opamp.h"
#include "models/opamp_model_check.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/opamp_macro.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kOpampDefinitionCode = 19;
// Shows the pending error text: the model check's message naming the part.
constexpr int kPendingErrorMessage = 15060;

int NewUnnamedNode(Circuit& circuit) { return ++CircuitBuild(circuit).analogNodeCount; }

// The two pole capacitors of a level-2 opamp: the first pole at GBW / A, the second where the
// phase margin PM is left at the gain-bandwidth frequency.
void LevelTwoCapacitors(double a, double r, double gbw, double pm, double& c1, double& c2) {
  const double f1 = gbw / a;
  c1 = 1.0 / (2.0 * std::numbers::pi * f1 * r);
  const double theta = std::numbers::pi - std::atan(gbw / f1) - pm / 57.29577951308232;
  const double f2 = gbw / std::tan(theta);
  c2 = 1.0 / (2.0 * std::numbers::pi * f2 * r);
}

}  // namespace

int BuildOpamp(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* op = static_cast<OpampDevice*>(ListAddNew(call.run->deviceLists[kOpampList], 0));
  if (op == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  using namespace opamp_slot;
  const auto value = [model](int slot) {
    return slot < static_cast<int>(model->values.size()) ? model->values[static_cast<size_t>(slot)] : 0.0;
  };
  op->model = model->values.data();
  op->partName = part.PartName().value_or(std::string());
  op->plusInput = call.nodes[0];
  op->minusInput = call.nodes[1];
  op->outputNode = call.nodes[3];
  op->level = std::trunc(value(kLevel));
  const double a = value(kA);
  const double r = value(kRoutAc) + value(kRoutDc);
  op->openLoopGain = a;
  op->slewRatePlus = value(kSrp);
  op->slewRateMinus = value(kSrn);
  auto& e = op->elements;
  switch (static_cast<int>(op->level)) {
    case 1:
      e[kOpampRc1] = AddResistorDevice(*call.build, r, op->outputNode, 0);
      if (e[kOpampRc1] == nullptr) return kErrorReported;
      op->stageGm = a / r;
      break;
    case 2: {
      Circuit& circuit = *call.circuit;
      op->stageNode1 = NewUnnamedNode(circuit);
      op->stageNode2 = NewUnnamedNode(circuit);
      double c1 = 0.0;
      double c2 = 0.0;
      LevelTwoCapacitors(a, r, value(kGbw), value(kPm), c1, c2);
      CapacitorDevice* first = AddCapacitorDevice(*call.build, c1, 0, op->stageNode1);
      e[kOpampC1] = first;
      e[kOpampCe] = AddCapacitorDevice(*call.build, c2, 0, op->stageNode2);
      e[kOpampRc1] = AddResistorDevice(*call.build, r, op->stageNode1, 0);
      e[kOpampRc2] = AddResistorDevice(*call.build, r, op->stageNode2, 0);
      e[kOpampRe1] = AddResistorDevice(*call.build, r, op->outputNode, 0);
      for (const int slot : {kOpampC1, kOpampCe, kOpampRc1, kOpampRc2, kOpampRe1}) {
        if (e[static_cast<size_t>(slot)] == nullptr) return kErrorReported;
      }
      op->compensation = first;
      op->stageGm = std::cbrt(a) / r;
      break;
    }
    case 3: {
      const OpampMacroPins pins{call.nodes[0], call.nodes[1], call.nodes[2], call.nodes[3], call.nodes[4]};
      const int result = BuildOpampMacro(*call.build, *call.circuit, pins, *op);
      if (result == kErrorReported) return result;
      // A model that makes no working macro: shown once for the part, which stays unregistered.
      if (result != kOk) return ReportPartError(call.build->definitions, part, kPendingErrorMessage);
      break;
    }
    default:
      break;  // no elements: the opamp is registered and stamps nothing
  }
  if (AddModelDeviceInstance(*call.build, op, kOpampDefinitionCode, model, nullptr, part) == nullptr) return kErrorReported;
  return kOk;
}
