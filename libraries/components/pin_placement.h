// The component editor's placement areas on the headless side: their zoom and pan, which pin a
// click picks, and the pin operations of the named-pin kinds (Macro, subckt, LOGICEXP, PINDLY,
// CONSTRAINT): adding, naming, deleting, pairing a pin delay's paths and ordering logic pins.
// Pin positions are in grid units (8 model units); name offsets in model units.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

struct LibraryComponent;

constexpr int kGridModelUnits = 8;

// The pin area's pan offset, in model units.
struct PinAreaOffset {
  int32_t x = 0;
  int32_t y = 0;
};

// What the areas keep from one editor run to the next.
struct PlacementState {
  double PinAreaScale = 0.5;  // model units per pixel of the pin area; the text areas use twice
  PinAreaOffset PinAreaPan;   // the pin area's pan
  int SelectedPin = -1;
  int SelectedPinText = -1;   // the pin whose name was picked, -1 when the pin itself was
  char NewPinKind = 'i';      // the kind offered first for the next new pin
};
PlacementState& Placement();

// A new component or a new selection starts at scale 0.5 without pan.
void ResetPlacementView();
// Halves the scale while it is at least 0.25; doubles it while it is at most 1.0.
void PlacementZoomIn();
void PlacementZoomOut();

// Whether the definition takes pins named by the part (Macro, subckt, LOGICEXP, PINDLY,
// CONSTRAINT).
bool TakesNamedPins(int definition);

// The first pin whose square (8x - 4 .. 8x + 4, right and bottom excluded) holds the model
// point; -1 for none.
int HitPin(const LibraryComponent& component, int x, int y);

// Appends a pin with the letter, name and hidden node at the grid point.
void AppendPin(LibraryComponent& component, char letter, std::string_view name, std::string_view node,
               int grid_x, int grid_y);
// Removes pin n (later pins move up).
void DeletePin(LibraryComponent& component, int n);
// LOGICEXP and PINDLY: the 'r', then 'e', then 'o' pins move behind the others, each group in
// its order.
void SortLogicPins(LibraryComponent& component);
// PINDLY: the input and output pin of the path that pin n belongs to.
std::pair<int, int> FindPathPins(const LibraryComponent& component, int n);
