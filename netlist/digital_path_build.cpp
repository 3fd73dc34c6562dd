/*
 * Builds a circuit into a run of its own and keeps the result, so that digital devices can be
 * matched to schematic parts and path delays read from the engine. Build fills items_, which maps
 * device numbers to parts for the lookups. Release ends the run and must come before the circuit
 * is destroyed, because it uses the stored circuit pointer.
 */
#include "netlist/digital_path_build.h"

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/error_codes.h"
#include "digital/digital_simulation.h"
#include "engine/run_context.h"
#include "netlist/digital_tables.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/simulation_arrays.h"

DigitalPathBuild::DigitalPathBuild()
    : context_(std::make_unique<RunContext>()), build_(std::make_unique<NetlistBuildState>()) {}

DigitalPathBuild::~DigitalPathBuild() { Release(); }

int DigitalPathBuild::Build(Circuit& circuit) {
  // The earlier run is finished while context_ still holds it; replacing the context first would
  // lose that run.
  Release();
  // Each build has a run of its own, which starts from the option values as they stand.
  context_ = std::make_unique<RunContext>();
  const ScopedRunContext in_context(*context_);
  const ThreadMessageBuild in_build(*build_, context_.get());
  CircuitBuild(circuit).digitalViewBuild = true;
  const int result = PrepareSimulation(*build_, *context_, circuit, 0);
  // Cleared before the result is tested, so a failed build does not leave the circuit marked.
  CircuitBuild(circuit).digitalViewBuild = false;
  if (result != kOk) {
    // circuit_ is still null on this path, so Release will do nothing later and the cleanup has to
    // happen here.
    context_->digital.reset();
    FinishSimulationRun(*build_, *context_, circuit);
    return result;
  }
  circuit_ = &circuit;
  // The digital devices are numbered in the order of the live digital parts, as the build's
  // digital stage made them (a PLD array one per output).
  items_.assign(1, nullptr);
  for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    // A part with three devices is entered three times and one with none is skipped, which keeps
    // index and device number in step.
    for (int device = DigitalDeviceCountOfPart(*part); device > 0; --device) items_.push_back(part);
  }
  auto* simulation = dynamic_cast<DigitalSimulation*>(context_->digital.get());
  if (simulation != nullptr) PreparePathDelayTicks(simulation->Engine(), simulation->Settings().scale);
  return kOk;
}

void DigitalPathBuild::Release() {
  // A null circuit means there is no finished build to release, so repeated calls do nothing.
  if (circuit_ == nullptr) return;
  const ScopedRunContext in_context(*context_);
  const ThreadMessageBuild in_build(*build_, context_.get());
  context_->digital.reset();
  FinishSimulationRun(*build_, *context_, *circuit_);
  circuit_ = nullptr;
  items_.clear();
}

const DigitalEngine* DigitalPathBuild::Engine() const {
  const auto* simulation = dynamic_cast<const DigitalSimulation*>(context_->digital.get());
  return simulation != nullptr ? &simulation->Engine() : nullptr;
}

SchematicItem* DigitalPathBuild::ItemOfDevice(int32_t device) const {
  const DigitalEngine* engine = Engine();
  if (engine == nullptr || device <= 0 || device > engine->tables.deviceCount) return nullptr;
  return static_cast<size_t>(device) < items_.size() ? items_[static_cast<size_t>(device)] : nullptr;
}

int32_t DigitalPathBuild::DeviceOfItem(const SchematicItem* item) const {
  const DigitalEngine* engine = Engine();
  // A null item must be refused here, since ItemOfDevice can return null and the comparison would
  // then match.
  if (engine == nullptr || item == nullptr) return 0;
  for (int32_t d = 1; d <= engine->tables.deviceCount; ++d) {
    // For a part with several devices this gives the lowest number.
    if (ItemOfDevice(d) == item) return d;
  }
  return 0;
}

std::string DigitalPathBuild::PartName(int32_t device) const {
  const SchematicItem* item = ItemOfDevice(device);
  const std::string name = item != nullptr ? GetAttributeValue(item, kAttrPart) : std::string();
  // The placeholder covers both an unknown device number and a part without a name.
  return name.empty() ? "#####" : name;
}

DigitalPathDelay DigitalPathBuild::Delays(const DigitalPath& path) const {
  const DigitalEngine* engine = Engine();
  return engine != nullptr ? PathDelays(*engine, path) : DigitalPathDelay{};
}
