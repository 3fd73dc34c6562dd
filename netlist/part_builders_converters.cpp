// The builders of the converters. The DAC: its output, reference and ground nodes, its digital
// inputs (the most significant first) and the switching time its UDAC timing model gives for the
// part's delay mode. The ADC: its input, reference and ground nodes; its digital pins are the
// digital tables', which link the record to the ADC's device.

#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/adc_converter.h"
#include "models/dac_converter.h"
#include "models/model_type_params.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/schematic_part_naming.h"
#include "netlist/sim_model.h"

namespace {

constexpr double kDefaultDacSwitchingTime = 1e-8;
constexpr int kDacFixedPins = 3;  // output, reference, ground

// MNTYMXDLY of the part, else DIGMNTYMX: 1 minimum, 2 typical, 3 maximum, 4 worst case (the
// maximum); -1 after a message.
int DacDelayColumn(NetlistDefinitions* defs, const RunContext& run, SchematicItem& part) {
  int mode = run.options.DIGMNTYMX;
  std::string text;
  if (!ExpandPartAttribute(defs, part, kAttrMinTypMaxDelay, text)) return -1;
  if (!text.empty()) {
    double value = 0.0;
    int error = 0;
    if (ParseConstant(text, value, error) && static_cast<int>(value) != 0) mode = static_cast<int>(value);
  }
  if (mode < 1 || mode > 4) mode = 2;
  return mode == 4 ? 2 : mode - 1;
}

}  // namespace

int BuildDacConverter(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  NetlistDefinitions* defs = call.build->definitions;
  if (defs == nullptr) return kErrorReported;
  const SchematicPartNaming naming(part);
  const int row = FindPartModel(*defs, naming, kAttrTimingModel);
  if (row < 0) return kErrorReported;
  SimModel* timing = InstantiateModelForType(*call.build, *defs, kModelRequestPart, row);
  if (timing == nullptr) return kErrorReported;
  const int column = DacDelayColumn(call.build->definitions, *call.run, part);
  if (column < 0) return kErrorReported;
  auto* dac = static_cast<DacDevice*>(ListAddNew(call.run->deviceLists[kDacList], 0));
  if (dac == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  dac->partName = part.PartName().value_or(std::string());
  const std::vector<int32_t>& pins = part.pinNodes;
  dac->output = pins.size() > 0 ? pins[0] : 0;
  dac->reference = pins.size() > 1 ? pins[1] : 0;
  dac->ground = pins.size() > 2 ? pins[2] : 0;
  for (size_t pin = kDacFixedPins; pin < pins.size(); ++pin) dac->inputs.push_back(pins[pin]);
  const size_t r = static_cast<size_t>(column);
  const double tsw = r < timing->values.size() && !IsNotGivenValue(timing->values[r]) ? timing->values[r] : -1.0;
  dac->switchingTime = tsw > 0.0 ? tsw : kDefaultDacSwitchingTime;
  return kOk;
}

int BuildAdcConverter(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* adc = static_cast<AdcDevice*>(ListAddNew(call.run->deviceLists[kAdcList], 0));
  if (adc == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  adc->component = &part;
  const std::vector<int32_t>& pins = part.pinNodes;
  adc->input = pins.size() > 0 ? pins[0] : 0;
  adc->reference = pins.size() > 1 ? pins[1] : 0;
  adc->ground = pins.size() > 2 ? pins[2] : 0;
  return kOk;
}
