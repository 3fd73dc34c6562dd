// The netlist stage that gives the digital engine its tables: every live digital part of the
// flattened circuit becomes one device description (its kind, pins, timing model's delays and
// I/O model's drive and load), and the run's digital simulation is built from them.
#include "netlist/digital_tables.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/text_edit.h"
#include "core/number_parse.h"
#include "digital/digital_simulation.h"
#include "digital/pld_fuse_data.h"
#include "digital/primitive_codes.h"
#include "digital/primitive_text.h"
#include "digital/stimulus_file.h"
#include "engine/analysis_runs.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/adc_converter.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/atod_interfaces.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"

namespace {

constexpr int kDigitalKindNotSimulatedId = 17941;  // "%E%s parts cannot be simulated yet."
constexpr int kIllegalDelayModeId = 10927;     // "%EExpecting a value but found '%s'."
constexpr int kTextPrimitivePinCountId = 10914;      // "%EIllegal pin count."

// Rows of the UIO model: TSWLH1 to TSWLH4, then TSWHL1 to TSWHL4.
constexpr size_t kIoSwitchLowHighRow = 12;
constexpr size_t kIoSwitchHighLowRow = 16;

// Rows of the UPLD model: the TPLH and TPHL triplets, then the fuse layout of a JEDEC map.
constexpr int kPldOffsetRow = 6;
constexpr int kPldComplementOffsetRow = 7;
constexpr int kPldInScaleRow = 8;
constexpr int kPldOutScaleRow = 9;

// The kinds that drive their pins from a stimulus: patterns, files, digital switches and states.
bool IsStimulusKind(int code) {
  return code == kPrimitiveStim || code == kPrimitiveFileStim || code == kPrimitiveDigitalSwitch ||
         code == kPrimitiveDigitalState;
}

bool IsTextPrimitive(int code) {
  return code == kPrimitiveLogicExp || code == kPrimitivePinDelay || code == kPrimitiveConstraint;
}

// ROM and RAM parts and the bidirectional transfer gates NBTG and PBTG: their timing models
// (UROM, URAM, UBGT) give no evaluation, so their output starts strong X, as every device's
// does, and never changes.
bool HoldsItsOutput(int code) {
  return code == kPrimitiveRom || code == kPrimitiveRam || code == kPrimitiveNbtg || code == kPrimitivePbtg;
}

// The kinds the engine takes: gates, AND-OR groups, tri-state gates, flip-flops and latches,
// pull-ups and pull-downs, delay lines, the primitives read from their texts, and the kinds
// that hold their output.
bool EngineEvaluates(int code) {
  return (code >= kPrimitiveBuf && code <= kPrimitiveNxor) || (code >= kPrimitiveAo && code <= kPrimitiveNxor3) ||
         (code >= kPrimitiveJkff && code <= kPrimitiveDelayLine) || IsStimulusKind(code) || IsTextPrimitive(code) ||
         HoldsItsOutput(code);
}

bool HoldsTwoOutputs(int code) { return code >= kPrimitiveJkff && code <= kPrimitiveDltch; }

bool IsPldKind(int code) { return code >= kPrimitivePland && code <= kPrimitivePlnxorc; }
// PLANDC to PLNXORC: each input has a true and a complemented fuse.
bool IsComplementPldKind(int code) { return code >= kPrimitivePlandc && code <= kPrimitivePlnxorc; }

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
SimModel* DigitalPartModel(NetlistBuildState& build, NetlistDefinitions& defs, SchematicItem& part, int attribute) {
  return InstantiatePartModel(build, defs, part, attribute, kModelRequestPart);
}

// MNTYMXDLY of the part: 1 minimum, 2 typical, 3 maximum, 4 worst case; DIGMNTYMX when it is
// empty or 0. -1 after a message.
int GetDigitalDelayMode(NetlistDefinitions& defs, const RunContext& run, SchematicItem& part) {
  int mode = run.options.DIGMNTYMX;
  std::string text;
  if (!ExpandPartAttribute(&defs, part, kAttrMinTypMaxDelay, text)) return -1;
  if (!text.empty()) {
    double value = 0.0;
    int error = 0;
    if (!ParseConstant(text, value, error) || value < 0.0 || value > 4.0) {
      ReportPartError(&defs, part, kIllegalDelayModeId, text);
      return -1;
    }
    if (static_cast<int>(value) != 0) mode = static_cast<int>(value);
  }
  return mode >= kDelayMinimum && mode <= kDelayWorstCase ? mode : kDelayTypical;
}

// The record of a LOGICEXP, PINDLY or CONSTRAINT part read from its text; false after a message.
bool ReadPrimitiveText(NetlistDefinitions& defs, const RunContext& run, SchematicItem& part, int code, DigitalDeviceSpec& spec) {
  const LibraryComponent* component = part.component;
  PrimitivePins pins;
  pins.names = GetComponentPinNames(component);
  if (pins.names.size() != part.pinNodes.size()) return ReportPartError(&defs, part, kTextPrimitivePinCountId) == kOk;
  const int kind = RunningAnalysisKind(run);
  pins.analysisMask = kind >= 0 ? 1u << kind : 1u;
  pins.errorDefault = run.options.DIGERRDEFAULT > 0 ? run.options.DIGERRDEFAULT : 20;
  pins.expressions = &run.expr;
  std::string text;
  PrimitiveTextError error;
  int rc = kOk;
  if (code == kPrimitiveLogicExp) {
    if (!ExpandPartAttribute(&defs, part, kAttrLogic, text)) return false;
    pins.inputs = component != nullptr ? component->CountPins('i') : 0;
    LogicExpPrimitive record;
    rc = ParseLogicExpPrimitive(pins, text, record, error);
    if (rc == kOk) spec.text = std::make_shared<DigitalTextPrimitive>(std::move(record));
  } else if (code == kPrimitivePinDelay) {
    if (!ExpandPartAttribute(&defs, part, kAttrPinDelay, text)) return false;
    pins.inputs = component != nullptr ? component->CountPins('i') : 0;
    pins.enables = component != nullptr ? component->CountPins('e') : 0;
    pins.references = component != nullptr ? component->CountPins('r') : 0;
    PinDelayPrimitive record;
    rc = ParsePinDelayPrimitive(pins, text, record, error);
    if (rc == kOk) spec.text = std::make_shared<DigitalTextPrimitive>(std::move(record));
  } else {
    if (!ExpandPartAttribute(&defs, part, kAttrConstraint, text)) return false;
    pins.inputs = static_cast<int32_t>(pins.names.size());
    ConstraintPrimitive record;
    rc = ParseConstraintPrimitive(pins, text, record, error);
    if (rc == kOk) spec.text = std::make_shared<DigitalTextPrimitive>(std::move(record));
  }
  if (rc == kErrorOutOfMemory) throw std::bad_alloc();
  if (rc != kOk) {
    switch (error.args.size()) {
      case 0: ReportPartError(&defs, part, error.id); break;
      case 1: ReportPartError(&defs, part, error.id, error.args[0]); break;
      case 2: ReportPartError(&defs, part, error.id, error.args[0], error.args[1]); break;
      default: ReportPartError(&defs, part, error.id, error.args[0], error.args[1], error.args[2]); break;
    }
    return false;
  }
  // The pins: LOGICEXP inputs then outputs; PINDLY paths, enables and references then the
  // outputs; a CONSTRAINT reads every pin and drives a private node of its own.
  const size_t inputs = code == kPrimitiveLogicExp   ? static_cast<size_t>(pins.inputs)
                        : code == kPrimitivePinDelay ? static_cast<size_t>(pins.inputs + pins.enables + pins.references)
                                                     : part.pinNodes.size();
  if (inputs > part.pinNodes.size()) return ReportPartError(&defs, part, kTextPrimitivePinCountId) == kOk;
  spec.inputs.assign(part.pinNodes.begin(), part.pinNodes.begin() + static_cast<std::ptrdiff_t>(inputs));
  spec.outputs.assign(part.pinNodes.begin() + static_cast<std::ptrdiff_t>(inputs), part.pinNodes.end());
  if (code == kPrimitivePinDelay && spec.outputs.size() != static_cast<size_t>(pins.inputs)) {
    return ReportPartError(&defs, part, kTextPrimitivePinCountId) == kOk;
  }
  return true;
}

// The description of one part; false after a message.
bool DescribeDigitalPart(NetlistBuildState& build, const RunContext& run, NetlistDefinitions& defs, SchematicItem& part, int code,
                         DigitalDeviceSpec& spec) {
  spec.code = code;
  spec.modelType = part.DefinitionModelType();
  spec.name = GetAttributeValue(&part, kAttrPart);
  if (spec.modelType >= 0) {
    SimModel* timing = DigitalPartModel(build, defs, part, kAttrTimingModel);
    if (timing == nullptr) return false;
    spec.timing = ModelParameterValues(*timing, spec.modelType);
  }
  SimModel* io = DigitalPartModel(build, defs, part, kAttrIoModel);
  if (io == nullptr) return false;
  const std::vector<double> io_values = ModelParameterValues(*io, kModelDigitalIo);
  auto io_value = [&](size_t row, double fallback) { return io_values[row] >= 0.0 ? io_values[row] : fallback; };
  spec.inld = io_value(0, 0.0);
  spec.outld = io_value(1, 0.0);
  spec.drvh = io_value(2, 50.0);
  spec.drvl = io_value(3, 50.0);
  // A part that drives a D/A interface (marked when its node was split) hands the interface's
  // switching times of its level to the delay conversion.

  if (GetAttributeValue(&part, kAttrIsDtoA).starts_with('T')) {
    spec.dtoa.drives = true;
    spec.dtoa.ioLevel = GetComponentIoLevel(defs, run, part);
    const auto level_row = static_cast<size_t>(spec.dtoa.ioLevel - 1);
    spec.dtoa.switchLowHigh = io_value(kIoSwitchLowHighRow + level_row, 0.0);
    spec.dtoa.switchHighLow = io_value(kIoSwitchHighLowRow + level_row, 0.0);
  }
  spec.delayMode = GetDigitalDelayMode(defs, run, part);
  if (spec.delayMode < 0) return false;

  const std::vector<int32_t>& pins = part.pinNodes;
  const size_t count = pins.size();
  if (IsStimulusKind(code)) {
    // Files, switches and states drive their pins as a pattern stimulus does.
    spec.code = kPrimitiveStim;
    spec.outputs = pins;
    return true;
  }
  if (IsTextPrimitive(code)) return ReadPrimitiveText(defs, run, part, code, spec);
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
bool ReadStimulus(NetlistDefinitions& defs, SchematicItem& part, int32_t device, std::vector<StimulusGenerator>& stimuli) {
  std::string command, format, timestep;
  if (!ExpandPartAttribute(&defs, part, kAttrCommand, command) || !ExpandPartAttribute(&defs, part, kAttrFormat, format) ||
      !ExpandPartAttribute(&defs, part, kAttrTimeStep, timestep)) {
    return false;
  }
  StimulusGenerator generator;
  generator.device = device;
  std::string argument;
  const double step = timestep.empty() ? 0.0 : ParseNumber(timestep);
  const int id = ParseStimulusPattern(command, format, static_cast<int>(part.pinNodes.size()), step, generator, argument);
  if (id != kOk) {
    ReportPartError(&defs, part, id, argument);
    return false;
  }
  stimuli.push_back(std::move(generator));
  return true;
}

// The signals of a file stimulus's pins: the words of its SIGNAMES, then the names of the pins'
// nodes.
std::vector<std::string> FileStimulusSignals(NetlistDefinitions& defs, Circuit& circuit, SchematicItem& part, const std::string& signames) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : signames + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(UpperCased(word));
      word.clear();
    } else {
      word += c;
    }
  }
  const std::vector<NodeNameEntry>& table = NodeNameTable(defs);
  std::vector<std::string> signals;
  for (size_t pin = 0; pin < part.pinNodes.size(); ++pin) {
    if (pin < words.size()) {
      signals.push_back(words[pin]);
      continue;
    }
    std::string name;
    for (const NodeNameEntry& entry : table) {
      if (entry.digital && entry.net == part.pinNodes[pin]) {
        name = UpperCased(entry.name);
        break;
      }
    }
    // A schematic's digital node is named by its label.
    const std::vector<std::string>& labels = CircuitBuild(circuit).digitalNodeNames;
    const auto node = static_cast<size_t>(std::max(part.pinNodes[pin], 0));
    if (name.empty() && circuit.IsSchematic() && node < labels.size()) name = UpperCased(labels[node]);
    signals.push_back(name);
  }
  return signals;
}

// The stimulus of an FSTIM part (device number `device`) from its FILE; false after a message.
bool ParseStimulusTimescale(NetlistDefinitions& defs, Circuit& circuit, SchematicItem& part, int32_t device, std::vector<StimulusGenerator>& stimuli) {
  std::string file, signames;
  if (!ExpandPartAttribute(&defs, part, kAttrFile, file) || !ExpandPartAttribute(&defs, part, kAttrSigNames, signames)) return false;
  std::erase(file, '"');
  Trim(file);
  std::string path = file;
  ResolveDataPath(path);
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      SetLastErrorText(path);  // the message shows the pending text
      ReportPartError(&defs, part, kErrorFileNotFound);
      return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  StimulusGenerator generator;
  generator.device = device;
  StimulusFileError error;
  if (ParseStimulusFile(text, FileStimulusSignals(defs, circuit, part, signames), file, generator, error) != kOk) {
    if (error.line > 0) SetSpiceErrorPosition(&defs, path, error.line);
    if (error.number != 0) {
      ReportPartError(&defs, part, error.id, error.number);
      return false;
    }
    switch (error.args.size()) {
      case 0: ReportPartError(&defs, part, error.id); break;
      case 1: ReportPartError(&defs, part, error.id, error.args[0]); break;
      default: ReportPartError(&defs, part, error.id, error.args[0], error.args[1]); break;
    }
    return false;
  }
  stimuli.push_back(std::move(generator));
  return true;
}

// The one-bit pattern of a DIGITAL SWITCH (its position: bit 0 of the part's style word set is 1)
// or a DIGITAL STATE (its VALUE) from the start of the run; false after a message.
bool ReadFixedStimulus(NetlistDefinitions& defs, SchematicItem& part, int code, int32_t device, std::vector<StimulusGenerator>& stimuli) {
  std::string value;
  if (code == kPrimitiveDigitalSwitch) {
    value = (part.style & 1) != 0 ? "1" : "0";
  } else if (!ExpandPartAttribute(&defs, part, kAttrValue, value)) {
    return false;
  }
  Trim(value);
  StimulusGenerator generator;
  generator.device = device;
  std::string argument;
  const int id = ParseStimulusPattern("0 " + value, "1", static_cast<int>(part.pinNodes.size()), 0.0, generator, argument);
  if (id != kOk) {
    ReportPartError(&defs, part, id, argument);
    return false;
  }
  stimuli.push_back(std::move(generator));
  return true;
}

// The digital node of a global name ($D_HI, $D_LO, $D_X), or -1: a text circuit's name, or a
// schematic's node label.
int32_t GlobalDigitalNode(Circuit& circuit, std::string_view name) {
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.digital && entry.net > 0 && EqualsNoCase(entry.name, name)) return entry.net;
  }
  const std::vector<std::string>& names = CircuitBuild(circuit).digitalNodeNames;
  for (size_t node = 1; circuit.IsSchematic() && node < names.size(); ++node) {
    if (EqualsNoCase(names[node], name)) return static_cast<int32_t>(node);
  }
  return -1;
}

double PositiveOptionOr(double value, double fallback) { return value > 0.0 ? value : fallback; }

// Reports a fuse text's refusal naming the part; `path` (a JEDEC file) gets the failing line.
bool ReportPldFuseError(NetlistDefinitions& defs, SchematicItem& part, const PldFuseError& error, const std::string& path) {
  if (!path.empty() && error.line > 0) SetSpiceErrorPosition(&defs, path, error.line);
  if (error.id == 13235) {
    ReportPartError(&defs, part, error.id, error.letter);
  } else if (error.id == 13241 || error.id == 13249) {
    ReportPartError(&defs, part, error.id, error.number);
  } else {
    ReportPartError(&defs, part, error.id);
  }
  return false;
}

// The fuse map of a PLD part from its DATA text, for an array of `fuse_count` fuses. False after
// a message.
bool ReadPldDataAttribute(NetlistDefinitions& defs, SchematicItem& part, int32_t fuse_count, PldFuseMap& map) {
  std::string data;
  if (!ExpandPartAttribute(&defs, part, kAttrData, data)) return false;
  PldFuseError error;
  return ReadPldDataText(data, fuse_count, map, error) == kOk || ReportPldFuseError(defs, part, error, std::string());
}

// The fuse map of a PLD part from the JEDEC file `file` (looked for in the data folder when it
// names none). False after a message.
bool ReadJedecFile(NetlistDefinitions& defs, SchematicItem& part, const std::string& file, PldFuseMap& map) {
  std::string path = file;
  ResolveDataPath(path);
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      } catch (const std::ios_base::failure&) {
        in.setstate(std::ios::badbit);  // a folder, or a read error
      }
    }
    if (!in.good() && !in.eof()) {
      SetLastErrorText(path);  // the message shows the pending text
      ReportPartError(&defs, part, kErrorFileNotFound);
      return false;
    }
  }
  PldFuseError error;
  return ReadJedecText(text, map, error) == kOk || ReportPldFuseError(defs, part, error, path);
}

// The fuse map of a PLD part: from the JEDEC file its FILE names, else from its DATA text for an
// array of `fuse_count` fuses. False after a message.
bool ReadPldFuseData(NetlistDefinitions& defs, SchematicItem& part, int32_t fuse_count, PldFuseMap& map) {
  std::string file;
  if (!ExpandPartAttribute(&defs, part, kAttrFile, file)) return false;
  std::erase(file, '"');
  Trim(file);
  if (file.empty()) return ReadPldDataAttribute(defs, part, fuse_count, map);
  return ReadJedecFile(defs, part, file, map);
}

// A timing-model value of the device description, or the type's default when the model leaves
// it out.
double PldModelValue(const DigitalDeviceSpec& spec, int row) {
  const size_t r = static_cast<size_t>(row);
  if (r < spec.timing.size() && spec.timing[r] != -1.0) return spec.timing[r];
  return ModelTypeOf(kModelProgrammableLogicTiming).params[r].defaultValue;
}

// An ADC part: a device that reads its convert pin and drives its status, over-range and data
// pins (its first three pins are its analog record's), linked to that record. False after a
// message.
bool AppendAdcDevice(NetlistBuildState& build, const RunContext& run, NetlistDefinitions& defs, SchematicItem& part,
                     std::vector<DigitalDeviceSpec>& devices) {
  constexpr size_t kConvertPin = 3;
  constexpr size_t kLeastPins = 7;  // input, reference, ground, convert, status, over-range, a bit
  DigitalDeviceSpec spec;
  if (!DescribeDigitalPart(build, run, defs, part, kPrimitiveAdc, spec)) return false;
  const std::vector<int32_t>& pins = part.pinNodes;
  if (pins.size() < kLeastPins) return ReportPartError(&defs, part, kTextPrimitivePinCountId) == kOk;
  spec.inputs.assign(1, pins[kConvertPin]);
  spec.outputs.assign(pins.begin() + kConvertPin + 1, pins.end());
  devices.push_back(std::move(spec));
  if (AdcDevice* adc = FindAdcConverter(run.deviceLists, &part)) adc->digitalDevice = static_cast<int>(devices.size());
  return true;
}

// A PLD array part: one device per output, each reading the inputs its fuses connect (negated
// nodes for the complemented ones). False after a message.
bool AppendPldDevices(NetlistBuildState& build, const RunContext& run, NetlistDefinitions& defs, SchematicItem& part, int code,
                      std::vector<DigitalDeviceSpec>& devices) {
  DigitalDeviceSpec spec;
  if (!DescribeDigitalPart(build, run, defs, part, code, spec)) return false;
  const std::vector<int32_t>& pins = part.pinNodes;
  const int outputs = part.component != nullptr ? part.component->secondCount : 0;
  if (outputs < 1 || static_cast<size_t>(outputs) > pins.size()) return ReportPartError(&defs, part, kTextPrimitivePinCountId) == kOk;
  const int inputs = static_cast<int>(pins.size()) - outputs;
  const bool complement = IsComplementPldKind(code);
  const int64_t data_fuses = static_cast<int64_t>(inputs) * outputs * (complement ? 2 : 1);
  PldFuseMap map;
  if (!ReadPldFuseData(defs, part, static_cast<int32_t>(std::min<int64_t>(data_fuses, kMostPldFuses)), map)) return false;
  const PldFuseLayout layout =
      map.fromFile ? FilePldLayout(inputs, complement, PldModelValue(spec, kPldOffsetRow),
                                   PldModelValue(spec, kPldComplementOffsetRow), PldModelValue(spec, kPldInScaleRow),
                                   PldModelValue(spec, kPldOutScaleRow))
                   : DefaultPldLayout(inputs, complement);
  const std::vector<int32_t> input_nodes(pins.begin(), pins.begin() + inputs);
  std::vector<std::vector<int32_t>> reads;
  if (const int id = PldOutputInputs(map, layout, input_nodes, outputs, complement, reads); id != kOk) {
    ReportPartError(&defs, part, id);
    return false;
  }
  for (int k = 0; k < outputs; ++k) {
    DigitalDeviceSpec output = spec;
    output.inputs = std::move(reads[static_cast<size_t>(k)]);
    output.outputs.assign(1, pins[static_cast<size_t>(inputs + k)]);
    devices.push_back(std::move(output));
  }
  return true;
}

}  // namespace

int DigitalDeviceCountOfPart(const SchematicItem& part) {
  if (part.kind != kItemComponent || part.live != 1) return 0;
  const ComponentDefinition* definition = FindComponentDefinition(part.Definition());
  if (definition == nullptr || definition->domain != kDomainDigital) return 0;
  const int code = part.Definition();
  if (code == kDefinitionDigitalInput || code == kDefinitionDigitalOutput || code == kDefinitionDac) return 0;
  if (IsPldKind(code)) return part.component != nullptr ? std::max<int>(part.component->secondCount, 0) : 0;
  return 1;
}

int BuildDigitalTables(NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  try {
    std::vector<DigitalDeviceSpec> devices;
    std::vector<StimulusGenerator> stimuli;
    bool interfaces = false;
    for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (part->kind != kItemComponent || part->live != 1) continue;
      const ComponentDefinition* definition = FindComponentDefinition(part->Definition());
      if (definition == nullptr || definition->domain != kDomainDigital) continue;
      const int code = part->Definition();
      // The interfaces and the DACs are analog devices that read or set digital nodes (their
      // builders).
      if (code == kDefinitionDigitalInput || code == kDefinitionDigitalOutput || code == kDefinitionDac) {
        interfaces = true;
        continue;
      }
      if (IsPldKind(code)) {
        if (!AppendPldDevices(build, run, defs, *part, code, devices)) return kErrorReported;
        continue;
      }
      if (code == kPrimitiveAdc) {
        if (!AppendAdcDevice(build, run, defs, *part, devices)) return kErrorReported;
        continue;
      }
      if (!EngineEvaluates(code)) return ReportPartError(build.definitions, *part, kDigitalKindNotSimulatedId, std::string(ComponentDisplayName(code)));
      DigitalDeviceSpec spec;
      if (!DescribeDigitalPart(build, run, defs, *part, code, spec)) return kErrorReported;
      devices.push_back(std::move(spec));
      if (code == kPrimitiveStim && !ReadStimulus(defs, *part, static_cast<int32_t>(devices.size()), stimuli)) {
        return kErrorReported;
      }
      if (code == kPrimitiveFileStim && !ParseStimulusTimescale(defs, circuit, *part, static_cast<int32_t>(devices.size()), stimuli)) {
        return kErrorReported;
      }
      if ((code == kPrimitiveDigitalSwitch || code == kPrimitiveDigitalState) &&
          !ReadFixedStimulus(defs, *part, code, static_cast<int32_t>(devices.size()), stimuli)) {
        return kErrorReported;
      }
    }
    // The displays show the states of their nodes, which the digital run keeps.
    const bool displays =
        run.deviceLists[kDigitalLedList].items.count > 0 || run.deviceLists[kSevenSegmentList].items.count > 0;
    if (devices.empty() && !interfaces && !displays) {
      run.digital.reset();
      return kOk;
    }
    const SimulationOptionValues& options = run.options;
    DigitalBuildSettings settings;
    settings.strengths.digdrvf = PositiveOptionOr(options.DIGDRVF, 2.0);
    settings.strengths.digdrvz = PositiveOptionOr(options.DIGDRVZ, 20e3);
    settings.run.itl1 = options.ITL1 > 0 ? options.ITL1 : 100;
    settings.run.digovrdrv = PositiveOptionOr(options.DIGOVRDRV, 3.0);
    settings.run.defaultDelayMode = options.DIGMNTYMX;
    settings.scale.minimumFactor = PositiveOptionOr(options.DIGMNTYSCALE, 0.4);
    settings.scale.maximumFactor = PositiveOptionOr(options.DIGTYMXSCALE, 1.6);
    settings.initialState = options.DIGINITSTATE;
    settings.run.digerrlimit = options.DIGERRLIMIT > 0 ? options.DIGERRLIMIT : 10000;
    settings.run.noOutMsg = options.NOOUTMSG != 0;
    // The Inertial Cancellation preference, copied from the option word at the build's node check.
    settings.run.inertialCancellation = build.digitalOptionFlag;
    settings.hiNode = GlobalDigitalNode(circuit, "$D_HI");
    settings.loNode = GlobalDigitalNode(circuit, "$D_LO");
    settings.xNode = GlobalDigitalNode(circuit, "$D_X");
    settings.nodeNames.assign(static_cast<size_t>(CircuitBuild(circuit).digitalNodeCount) + 1, std::string());
    for (const NodeNameEntry& entry : NodeNameTable(defs)) {
      if (entry.digital && entry.net > 0 && static_cast<size_t>(entry.net) < settings.nodeNames.size() &&
          settings.nodeNames[static_cast<size_t>(entry.net)].empty()) {
        settings.nodeNames[static_cast<size_t>(entry.net)] = entry.name;
      }
    }
    if (circuit.IsSchematic()) {
      const std::vector<std::string>& names = CircuitBuild(circuit).digitalNodeNames;
      for (size_t node = 1; node < names.size() && node < settings.nodeNames.size(); ++node) {
        if (settings.nodeNames[node].empty()) settings.nodeNames[node] = names[node];
      }
    }
    // A rebuild keeps the simulation whose state addresses the run's expressions hold.
    auto* simulation = dynamic_cast<DigitalSimulation*>(run.digital.get());
    if (simulation == nullptr) {
      run.digital = std::make_unique<DigitalSimulation>();
      simulation = static_cast<DigitalSimulation*>(run.digital.get());
    }
    if (simulation->Build(CircuitBuild(circuit).digitalNodeCount, devices, settings) != kOk) return 1;
    simulation->SetStimuli(std::move(stimuli));
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return 1;
  }
  return kOk;
}
