// Renaming the parts of a schematic: every component that takes a part name gets a new one, in
// the order of its position, and every formula that named a part by its old name follows - in
// attribute values, dot-command grid texts, the text area and, through the circuit's
// PartNameReferences, the analysis settings and plots kept with it. Also the renaming of
// .DEFINE names that clash with node names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Circuit;
struct ComponentDefinition;
struct SchematicItem;

// The texts kept with a circuit outside its items that may name its parts (the analyses' limits
// and waveform rows, the stepping entries, the plot windows' titles and plot expressions). The
// document that holds the circuit implements it and sets Circuit::partNameReferences, so the
// renaming reaches those texts without the circuit knowing how they are kept.
class PartNameReferences {
 public:
  virtual ~PartNameReferences() = default;
  // Passes every such text to `substitute`, which replaces part names in it and returns whether
  // it changed it.
  virtual void SubstitutePartNames(const std::function<bool(std::string&)>& substitute) = 0;
  // The circuit's parts were renamed: the document is modified.
  virtual void PartNamesChanged() = 0;
};

// The part-name counters of a circuit: the highest number in use per SPICE letter A to Z, and
// (last) for the kinds without a letter, whose names are "Part" and a number.
constexpr int kPartNumberCounters = 27;
using PartNumberCounters = std::array<int32_t, kPartNumberCounters>;

// Whether an item takes a part name: a component whose definition is neither NULL nor Blank and
// does not only join wires.
bool TakesPartName(const SchematicItem& item);

// The next part name of a definition: its SPICE letter and the letter's counter plus one (the
// counter is advanced), or "Part" and a number for a kind without a letter. A Tie takes its
// counter (at least 1) without advancing it.
std::string NextPartName(PartNumberCounters& numbers, int definition_code, const ComponentDefinition& definition);

// Replaces every whole-word occurrence of `old_name` (compared without regard to case) by
// `new_name`. With a shadow (a copy of the text as it was before this pass of replacements), a
// place the shadow shows blank - the text of an earlier replacement - is never matched again;
// the shadow is kept in step with the text.
void ReplaceToken(std::string& text, std::string* shadow, std::string_view old_name, std::string_view new_name);

// Gives the circuit's parts new names in the order of their position and carries the renaming
// into everything that refers to them.
void RenameParts(Circuit& circuit);

// Renames each .DEFINE (text area or grid text) whose name is also a node name to "_" and the
// name (more underscores while that is a node name too), with every use of it.
void RenameClashingDefines(Circuit& circuit);
