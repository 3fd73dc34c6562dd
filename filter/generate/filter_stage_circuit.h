// One stage template built into a scratch schematic, and its measures: the box its parts and
// wires take, and where its "In" and "Out" texts sit. The circuit generation copies the scratch
// circuit's items into the filter's schematic.
#pragma once

#include <memory>
#include <string_view>

#include "circuit/schematic_item.h"

class Circuit;
struct LibraryComponent;
struct StageTemplateTable;

// The library components a generation places: the first loaded component of each definition
// (ground 18, resistor 2, capacitor 4, inductor 3, pulse source 13, opamp 19, battery 1); any may
// be null, and the parts of that kind are then left out.
struct FilterLibraryParts {
  LibraryComponent* GroundPart = nullptr;
  LibraryComponent* ResistorPart = nullptr;
  LibraryComponent* CapacitorPart = nullptr;
  LibraryComponent* InductorPart = nullptr;
  LibraryComponent* PulseSourcePart = nullptr;
  LibraryComponent* OpampPart = nullptr;
  LibraryComponent* BatteryPart = nullptr;

  // Looks the seven up in the loaded component libraries.
  static FilterLibraryParts Find();
  // The part of a definition code, or null.
  LibraryComponent* OfDefinition(int code) const;
};

struct StageExtent {
  int32_t left = 30000;
  int32_t top = 30000;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The named template (compared without regard to case; the first of equal names) as a scratch
// circuit, or null when the table has no such template or memory runs out.
std::unique_ptr<Circuit> BuildFilterStageCircuit(const StageTemplateTable& table, std::string_view name,
                                                 const FilterLibraryParts& parts);

// Builds the template and measures it: the extent of its pins and wire ends, the position of its
// last "In" text and of its last "Out" text (left as the caller set them when there is none).
std::unique_ptr<Circuit> PlaceFilterStage(const StageTemplateTable& table, std::string_view name,
                                          const FilterLibraryParts& parts, StageExtent& extent, GridPoint& in,
                                          GridPoint& out);
