// The netlist stage that gives the digital engine its tables: every live digital part of the
// flattened circuit becomes one device description (its kind, pins, timing model's delays and
// I/O model's drive and load), and the run's digital simulation is built from them.
#include "netlist/digital_tables.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "digital/digital_simulation.h"
#include "digital/primitive_codes.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/schematic_part_naming.h"
#include "netlist/sim_model.h"
#include "netlist/spice_node_names.h"

namespace {

constexpr int kDigitalKindNotSimulatedId = 17941;  // "%E%s parts cannot be simulated yet."
constexpr int kIllegalDelayModeId = 10927;     // "%EExpecting a value but found '%s'."

// The kinds the engine evaluates: gates, AND-OR groups, tri-state gates, flip-flops and
// latches, pull-ups and pull-downs, delay lines.
bool EngineEvaluates(int code) {
  return (code >= kPrimitiveBuf && code <= kPrimitiveNxor) || (code >= kPrimitiveAo && code <= kPrimitiveNxor3) ||
         (code >= kPrimitiveJkff && code <= kPrimitiveDelayLine) || code == kPrimitiveStim;
}

bool HoldsTwoOutputs(int code) { return code >= kPrimitiveJkff && code <= kPrimitiveDltch; }

// A model's parameter values in row order (unset ones as the type's "not given").
std::vector<double> ModelParameterValues(const SimModel& model, int type) {
  const int count = IsModelType(type) ? ModelTypeOf(type).rowCount : 0;
  std::vector<double> values(static_cast<size_t>(count), -1.0);
  for (int i = 0; i < count && i < static_cast<int>(model.values.size()); ++i) {
    const double v = model.values[static_cast<size_t>(i)];
    values[static_cast<size_t>(i)] = IsNotGivenValue(v) ? -1.0 : v;
  }
  return values;
}

// The model object of an attribute of the part; null after the message.
SimModel* DigitalPartModel(NetlistDefinitions& defs, SchematicItem& part, int attribute) {
  const SchematicPartNaming naming(part);
  const int row = FindPartModel(defs, naming, attribute);
  if (row < 0) return nullptr;
  return InstantiateModelForType(defs, kModelRequestPart, row);
}

// MNTYMXDLY of the part: 1 minimum, 2 typical, 3 maximum, 4 worst case; DIGMNTYMX when it is
// empty or 0. -1 after a message.
int PartDelayMode(SchematicItem& part) {
  int mode = RunOptions().DIGMNTYMX;
  std::string text;
  if (!ExpandPartAttribute(part, kAttrMinTypMaxDelay, text)) return -1;
  if (!text.empty()) {
    double value = 0.0;
    int error = 0;
    if (!ParseConstant(text, value, error) || value < 0.0 || value > 4.0) {
      ReportPartError(part, kIllegalDelayModeId, text);
      return -1;
    }
    if (static_cast<int>(value) != 0) mode = static_cast<int>(value);
  }
  return mode >= kDelayMinimum && mode <= kDelayWorstCase ? mode : kDelayTypical;
}

// The description of one part; false after a message.
bool DescribeDigitalPart(NetlistDefinitions& defs, SchematicItem& part, int code, DigitalDeviceSpec& spec) {
  spec.code = code;
  spec.modelType = part.DefinitionModelType();
  spec.name = GetAttributeValue(&part, kAttrPart);
  if (spec.modelType >= 0) {
    SimModel* timing = DigitalPartModel(defs, part, kAttrTimingModel);
    if (timing == nullptr) return false;
    spec.timing = ModelParameterValues(*timing, spec.modelType);
  }
  SimModel* io = DigitalPartModel(defs, part, kAttrIoModel);
  if (io == nullptr) return false;
  const std::vector<double> io_values = ModelParameterValues(*io, kModelDigitalIo);
  auto io_value = [&](size_t row, double fallback) { return io_values[row] >= 0.0 ? io_values[row] : fallback; };
  spec.inld = io_value(0, 0.0);
  spec.outld = io_value(1, 0.0);
  spec.drvh = io_value(2, 50.0);
  spec.drvl = io_value(3, 50.0);
  spec.delayMode = PartDelayMode(part);
  if (spec.delayMode < 0) return false;

  const std::vector<int32_t>& pins = part.pinNodes;
  const size_t count = pins.size();
  if (code == kPrimitiveStim) {
    spec.outputs = pins;
    return true;
  }
  const size_t outputs = HoldsTwoOutputs(code) ? 2 : 1;
  if (count < outputs) return false;
  spec.inputs.assign(pins.begin(), pins.end() - static_cast<std::ptrdiff_t>(outputs));
  spec.outputs.assign(pins.end() - static_cast<std::ptrdiff_t>(outputs), pins.end());
  if (code >= kPrimitiveAo && code <= kPrimitiveOai) {
    spec.gateWidth = part.component != nullptr && part.component->firstCount > 0 ? part.component->firstCount : 1;
  }
  return true;
}

// The pattern of a STIM part (device number `device`); false after a message.
bool ReadStimulus(SchematicItem& part, int32_t device, std::vector<StimulusGenerator>& stimuli) {
  std::string command, format, timestep;
  if (!ExpandPartAttribute(part, kAttrCommand, command) || !ExpandPartAttribute(part, kAttrFormat, format) ||
      !ExpandPartAttribute(part, kAttrTimeStep, timestep)) {
    return false;
  }
  StimulusGenerator generator;
  generator.device = device;
  std::string argument;
  const double step = timestep.empty() ? 0.0 : ParseNumber(timestep);
  const int id = ParseStimulusPattern(command, format, static_cast<int>(part.pinNodes.size()), step, generator, argument);
  if (id != kOk) {
    ReportPartError(part, id, argument);
    return false;
  }
  stimuli.push_back(std::move(generator));
  return true;
}

// The digital node of a global name ($D_HI, $D_LO, $D_X), or -1.
int32_t GlobalDigitalNode(Circuit& circuit, std::string_view name) {
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.digital && entry.net > 0 && EqualsNoCase(entry.name, name)) return entry.net;
  }
  return -1;
}

double PositiveOptionOr(double value, double fallback) { return value > 0.0 ? value : fallback; }

}  // namespace

int BuildDigitalTables(Circuit& circuit) {
  RunContext& run = CurrentRun();
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  try {
    std::vector<DigitalDeviceSpec> devices;
    std::vector<StimulusGenerator> stimuli;
    for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (part->kind != kItemComponent || part->live != 1) continue;
      const ComponentDefinition* definition = FindComponentDefinition(part->Definition());
      if (definition == nullptr || definition->domain != kDomainDigital) continue;
      const int code = part->Definition();
      if (!EngineEvaluates(code)) return ReportPartError(*part, kDigitalKindNotSimulatedId, std::string(ComponentDisplayName(code)));
      DigitalDeviceSpec spec;
      if (!DescribeDigitalPart(defs, *part, code, spec)) return kErrorReported;
      devices.push_back(std::move(spec));
      if (code == kPrimitiveStim && !ReadStimulus(*part, static_cast<int32_t>(devices.size()), stimuli)) {
        return kErrorReported;
      }
    }
    if (devices.empty()) {
      run.digital.reset();
      return kOk;
    }
    const SimulationOptionValues& options = RunOptions();
    DigitalBuildSettings settings;
    settings.strengths.digdrvf = PositiveOptionOr(options.DIGDRVF, 2.0);
    settings.strengths.digdrvz = PositiveOptionOr(options.DIGDRVZ, 20e3);
    settings.run.itl1 = options.ITL1 > 0 ? options.ITL1 : 100;
    settings.run.digovrdrv = PositiveOptionOr(options.DIGOVRDRV, 3.0);
    settings.run.defaultDelayMode = options.DIGMNTYMX;
    settings.scale.minimumFactor = PositiveOptionOr(options.DIGMNTYSCALE, 0.4);
    settings.scale.maximumFactor = PositiveOptionOr(options.DIGTYMXSCALE, 1.6);
    settings.initialState = options.DIGINITSTATE;
    settings.hiNode = GlobalDigitalNode(circuit, "$D_HI");
    settings.loNode = GlobalDigitalNode(circuit, "$D_LO");
    settings.xNode = GlobalDigitalNode(circuit, "$D_X");
    // A rebuild keeps the simulation whose state addresses the run's expressions hold.
    auto* simulation = dynamic_cast<DigitalSimulation*>(run.digital.get());
    if (simulation == nullptr) {
      run.digital = std::make_unique<DigitalSimulation>();
      simulation = static_cast<DigitalSimulation*>(run.digital.get());
    }
    if (simulation->Build(CircuitBuild(circuit).digitalNodeCount, devices, settings) != kOk) return 1;
    simulation->SetStimuli(std::move(stimuli));
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError();
    return 1;
  }
  return kOk;
}
