#include "libraries/components/pin_placement.h"

#include <algorithm>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "core/program_state.h"

namespace {

PlacementState placement;

const ProgramStateJoin kPlacementReset([] { placement = PlacementState{}; });

}  // namespace

PlacementState& Placement() { return placement; }

void ResetPlacementView() {
  placement.PinAreaScale = 0.5;
  placement.PinAreaPan = {};
}

void PlacementZoomIn() {
  if (placement.PinAreaScale >= 0.25) placement.PinAreaScale /= 2.0;
}

void PlacementZoomOut() {
  if (placement.PinAreaScale <= 1.0) placement.PinAreaScale *= 2.0;
}

bool TakesNamedPins(int definition) {
  switch (definition) {
    case kDefinitionMacro:
    case kDefinitionSubcircuit:
    case kDefinitionLogicExpression:
    case kDefinitionPinDelay:
    case kDefinitionConstraint:
      return true;
    default:
      return false;
  }
}

int HitPin(const LibraryComponent& component, int x, int y) {
  for (int n = 0; n < component.PinCount(); ++n) {
    const LibraryPin& pin = component.pins[static_cast<size_t>(n)];
    const int cx = kGridModelUnits * pin.x;
    const int cy = kGridModelUnits * pin.y;
    if (x >= cx - 4 && x < cx + 4 && y >= cy - 4 && y < cy + 4) return n;
  }
  return -1;
}

void AppendPin(LibraryComponent& component, char letter, std::string_view name, std::string_view node,
               int grid_x, int grid_y) {
  const int n = component.PinCount();
  if (component.ResizePins(n + 1) != 0) return;
  component.SetPinName(n, letter, name, node);
  LibraryPin& pin = component.pins[static_cast<size_t>(n)];
  pin.x = static_cast<int16_t>(grid_x);
  pin.y = static_cast<int16_t>(grid_y);
}

void DeletePin(LibraryComponent& component, int n) {
  if (n < 0 || n >= component.PinCount()) return;
  component.pins.erase(component.pins.begin() + n);
}

void SortLogicPins(LibraryComponent& component) {
  if (component.definition != kDefinitionLogicExpression && component.definition != kDefinitionPinDelay) return;
  for (char letter : {'r', 'e', 'o'}) {
    std::stable_partition(component.pins.begin(), component.pins.end(),
                          [letter](const LibraryPin& pin) { return pin.KindLetter() != letter; });
  }
}

std::pair<int, int> FindPathPins(const LibraryComponent& component, int n) {
  const int c = component.firstCount + component.CountPins('e') + component.CountPins('r');
  const LibraryPin* pin = component.Pin(n);
  const int input = pin != nullptr && pin->KindLetter() == 'i' ? n : n - c;
  return {input, input + c};
}
