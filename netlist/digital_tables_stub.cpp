// The digital tables are not built yet: a circuit without digital parts builds, one with digital
// parts fails, naming the first of them.
#include "netlist/digital_tables.h"

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/error_codes.h"
#include "core/show_message.h"

namespace {

constexpr int kNoDigitalTablesId = 17943;  // "%EDigital parts cannot be simulated yet."

}  // namespace

int BuildDigitalTables(Circuit& circuit) {
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    const ComponentDefinition* definition = FindComponentDefinition(part->Definition());
    if (part->live != 1 || definition == nullptr || definition->domain != kDomainDigital) continue;
    ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(part), kNoDigitalTablesId);
    return kErrorReported;
  }
  return kOk;
}
