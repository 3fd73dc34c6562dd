/*
 * Looks up rows of the constant definition table by code, display name or attribute, and keeps the
 * per-kind part counts. The other lookups by code go through FindComponentDefinition, whose null
 * result they turn into an empty name, false or the row passed in.
 */
#include "circuit/component_definition.h"

#include "core/case_compare.h"
#include "core/program_state.h"

// Each thread has its own counts, so a reset clears only those of the calling thread.
thread_local std::array<int32_t, kComponentDefinitionCount> ComponentKindCounts = {};

void ResetComponentKindCounts() { ComponentKindCounts.fill(0); }

const ComponentDefinition* FindComponentDefinition(int code) {
  if (code < 0 || code >= kComponentDefinitionCount) return nullptr;
  return &ComponentDefinitions[code];
}

std::string_view ComponentDisplayName(int code) {
  const ComponentDefinition* definition = FindComponentDefinition(code);
  return definition ? std::string_view(definition->displayName) : std::string_view();
}

int FindDefinitionByDisplayName(std::string_view name) {
  if (name.empty()) return -1;
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    if (EqualsNoCase(ComponentDefinitions[code].displayName, name)) return code;
  }
  return -1;
}

bool TypeAllowsAttribute(int code, int attribute_id) {
  const ComponentDefinition* definition = FindComponentDefinition(code);
  // Id 0 is refused up front because empty slots hold 0 and would match it.
  if (definition == nullptr || attribute_id == 0) return false;
  for (int16_t slot : definition->attributes) {
    if (slot == attribute_id) return true;
  }
  return false;
}

const ComponentDefinition& GateBaseDefinition(const ComponentDefinition& definition) {
  if ((definition.flags & kDefinitionArrayGate) == 0) return definition;
  // For ANDA, code 68, the pin layout is 60, so the AND row is returned.
  const ComponentDefinition* base = FindComponentDefinition(definition.pinLayout);
  return base ? *base : definition;
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kComponentDefinitionReset([] {
  ResetComponentKindCounts();
});

}  // namespace
