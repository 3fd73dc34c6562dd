// Macro calls of a schematic: the input's first line is the macro call (a Macro part's VALUE,
// "M(1K,2)"), the rest is the macro file M.MAC beside the circuit, which may call itself or
// another macro. The circuit (the call between two loads) is built as an analysis start builds
// it. The build either succeeds or fails with its message; afterwards the schematic holds exactly
// the parts it had, the call keeps its own attributes only, and no macro copy is left.
#include <cstdint>
#include <memory>
#include <string>

#include "app/program_services.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/sim_model.h"
#include "netlist/simulation_arrays.h"
#include "fuzz/fuzz_support.h"

namespace {

// The components the macro files may name: Resistor, Capacitor, Ground and Macro.
void AddMacroCallComponents() {
  auto library = std::make_unique<ComponentLibrary>();
  const auto add = [&](const char* name, int definition, std::initializer_list<std::pair<int, int>> pins,
                       std::initializer_list<const char*> names) {
    LibraryComponent* c = library->components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->definition = static_cast<int16_t>(definition);
    c->ResizePins(static_cast<int>(pins.size()));
    int i = 0;
    for (const auto& [x, y] : pins) {
      c->pins[static_cast<size_t>(i)].x = static_cast<int16_t>(x);
      c->pins[static_cast<size_t>(i)].y = static_cast<int16_t>(y);
      ++i;
    }
    i = 0;
    for (const char* pin : names) c->SetPinName(i++, 'a', pin, "");
  };
  add("Resistor", 2, {{0, 0}, {4, 0}}, {});
  add("Capacitor", 4, {{0, 0}, {4, 0}}, {});
  add("Ground", kDefinitionGround, {{0, 0}}, {});
  add("Macro", kDefinitionMacro, {{0, 0}, {4, 0}}, {"IN", "OUT"});
  library->BuildNameIndex();
  ComponentLibraries().push_back(std::move(library));
}

SchematicItem& PlaceMacroCallPart(Circuit& circuit, const char* component, int x, int y, const char* part,
                                  const std::string& value) {
  SchematicItem* item = circuit.NewComponentObject();
  item->kind = kItemComponent;
  item->component = FindComponent(component);
  item->x1 = x;
  item->y1 = y;
  item->AllocPinNodes();
  if (part != nullptr) SetAttribute(circuit, *item, kAttrPart, part);
  if (!value.empty()) SetAttribute(circuit, *item, kAttrValue, value);
  return *item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::ResetForInput();
  AddMacroCallComponents();

  fuzz::Input input(data, size);
  const std::string call(input.Text('\n'));
  fuzz::WriteFile(fuzz::PrivateFolder() / "M.MAC", input.Rest());
  {
    // A build and run of the input's own, current while it is read.
    OneOffNetlistBuild netlist;
    Circuit circuit;
    circuit.filePath = (fuzz::PrivateFolder() / "main.cir").string();
    PlaceMacroCallPart(circuit, "Resistor", 6, 10, "R1", "1K");
    PlaceMacroCallPart(circuit, "Ground", 6, 10, nullptr, "");
    SchematicItem& x1 = PlaceMacroCallPart(circuit, "Macro", 10, 10, "X1", call);
    PlaceMacroCallPart(circuit, "Resistor", 14, 10, "R2", "1K");
    PlaceMacroCallPart(circuit, "Ground", 18, 10, nullptr, "");
    const int parts = circuit.items.count;
    const int attributes = x1.attributes.count;
    (void)BuildSimulatorNetlist(netlist.build, netlist.run, circuit, 1);
    FinishSimulationRun(netlist.build, netlist.run, circuit);
    if (circuit.items.count != parts) fuzz::Fail("the expansion's parts leave the schematic");
    if (x1.attributes.count != attributes || GetAttributeValue(&x1, kAttrValue) != call) {
      fuzz::Fail("the call keeps its own attributes");
    }
  }
  return 0;
}
