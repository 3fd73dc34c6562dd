// Builders of the analog/digital interface devices: an O part becomes an A/D interface that
// reads its analog node against its reference node, an N part a D/A interface with its two
// resistors to the low-level and the high-level node. The states of the parts' DOUTPUT and
// DINPUT models are copied into the records up to the first one without a name.

#include <cctype>
#include <new>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "models/analog_digital_interfaces.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"

namespace {

// Rows of the DOUTPUT parameters: three per state after RLOAD, CLOAD and TIMESCALE; SXNAME last.
constexpr int kOutputFirstStateRow = 3;
constexpr int kOutputRowsPerState = 3;
constexpr int kOutputSxNameRow = 63;
// Rows of the DINPUT parameters: four per state after CLO and CHI.
constexpr int kInputFirstStateRow = 2;
constexpr int kInputRowsPerState = 4;
constexpr int kInterfaceStates = 20;

// The first letter of a state-name row (its value, else the type's default name); 0 for none.
char StateLetter(const SimModel& model, int type, int row) {
  const size_t r = static_cast<size_t>(row);
  std::string text = r < model.textValues.size() ? model.textValues[r] : std::string();
  if (text.empty() && IsModelType(type) && row < ModelTypeOf(type).rowCount) text = ModelTypeOf(type).params[r].defaultText;
  return text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

double RowValue(const SimModel& model, int type, int row) {
  const size_t r = static_cast<size_t>(row);
  if (r < model.values.size() && !IsNotGivenValue(model.values[r])) return model.values[r];
  return IsModelType(type) && row < ModelTypeOf(type).rowCount ? ModelTypeOf(type).params[r].defaultValue : 0.0;
}

template <class Record>
Record* AddInterface(const BuilderCall& call, DeviceListRow row) {
  RunContext& run = *call.run;
  auto* record = static_cast<Record*>(ListAddNew(run.deviceLists[row], 0));
  if (record == nullptr) AbortNetlistOnMemoryError(*call.build);
  return record;
}

}  // namespace

int BuildAtoDInterface(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* a = AddInterface<AtoDInterface>(call, kAtoDInterfaceList);
  if (a == nullptr) return kErrorReported;
  a->partName = part.PartName().value_or(std::string());
  a->analogNode = call.nodes[0];
  const std::vector<std::string>& names = CircuitBuild(*call.circuit).analogNodeNames;
  if (a->analogNode > 0 && static_cast<size_t>(a->analogNode) < names.size()) a->analogNodeName = names[static_cast<size_t>(a->analogNode)];
  a->referenceNode = call.nodes[1];
  a->digitalNode = call.nodes[2];
  for (int k = 0; k < kInterfaceStates; ++k) {
    const int row = kOutputFirstStateRow + k * kOutputRowsPerState;
    const char letter = StateLetter(*model, kModelDigitalOutput, row);
    if (letter == '\0') break;
    a->states.push_back({letter, RowValue(*model, kModelDigitalOutput, row + 1), RowValue(*model, kModelDigitalOutput, row + 2)});
  }
  a->outsideLetter = StateLetter(*model, kModelDigitalOutput, kOutputSxNameRow);
  return kOk;
}

int BuildDtoAInterface(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* d = AddInterface<DtoAInterface>(call, kDtoAInterfaceList);
  if (d == nullptr) return kErrorReported;
  d->partName = part.PartName().value_or(std::string());
  d->analogNode = call.nodes[0];
  d->lowNode = call.nodes[1];
  d->highNode = call.nodes[2];
  d->digitalNode = call.nodes[3];
  for (int k = 0; k < kInterfaceStates; ++k) {
    const int row = kInputFirstStateRow + k * kInputRowsPerState;
    const char letter = StateLetter(*model, kModelDigitalInput, row);
    if (letter == '\0') break;
    d->states.push_back({letter, RowValue(*model, kModelDigitalInput, row + 1), RowValue(*model, kModelDigitalInput, row + 2),
                         RowValue(*model, kModelDigitalInput, row + 3)});
  }
  std::string initial;
  if (!ExpandPartAttribute(call.build->definitions, part, kAttrInitialState, initial)) return kErrorReported;
  for (size_t i = 0; !initial.empty() && i < d->states.size(); ++i) {
    if (d->states[i].letter == initial[0]) d->initialState = static_cast<int>(i);
  }
  d->low = AddResistorDevice(*call.build, 2.0, d->lowNode, d->analogNode);
  d->high = AddResistorDevice(*call.build, 1.0, d->highNode, d->analogNode);
  if (d->low == nullptr || d->high == nullptr) return kErrorReported;
  d->low->valueSetByInterface = true;
  d->high->valueSetByInterface = true;
  // Until a run resets them, the resistors hold the start state's values.
  int start = d->initialState;
  for (const char wanted : {'X', '0'}) {
    for (size_t i = 0; start < 0 && i < d->states.size(); ++i) {
      if (d->states[i].letter == wanted) start = static_cast<int>(i);
    }
  }
  if (start >= 0) {
    d->low->value = d->states[static_cast<size_t>(start)].lowResistance;
    d->high->value = d->states[static_cast<size_t>(start)].highResistance;
  }
  return kOk;
}
