// LibraryComponent: one entry of a component library, a named kind of part that a schematic can
// place. It names its row of the component definition table, carries its display flags, its
// group, two counts that size digital primitives, a memo, its pins and the shape it is drawn
// with (a shape of a shape library, or the AutoMacro outline with its own rectangle).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_list.h"

struct Shape;

constexpr int32_t kLibraryComponentTag = 14;

// Flag bits. The component placement reads bits 6 to 14; the others are kept unchanged.
constexpr uint16_t kComponentPaletteMask = 0x000F;      // the palette that lists the component
constexpr uint16_t kComponentTemporary = 0x0010;        // made by a netlist build, purged after it
constexpr uint16_t kComponentShowModel = 0x0040;
constexpr uint16_t kComponentModelIsName = 0x0080;      // a new part's model is the component name
constexpr uint16_t kComponentOrientationMask = 0x0700;  // a new part's orientation, 0 to 7
constexpr int kComponentOrientationShift = 8;
constexpr uint16_t kComponentShowValue = 0x0800;
constexpr uint16_t kComponentShowPart = 0x1000;
constexpr uint16_t kComponentShowPinText = 0x4000;

// One pin, a plain value: copying it copies its text's own length. Its text is kept as the library file stores it: the kind letter, the pin name, and
// for a hidden pin a terminating zero followed by the name of the node the pin connects to.
// Only components whose pins are named by the part (Macro, subckt, LOGICEXP, PINDLY,
// CONSTRAINT) hold pin texts; the others take their pin names from the definition.
struct LibraryPin {
  std::string text;
  int16_t x = 0;      // position relative to the component's origin, in grid units
  int16_t y = 0;
  int16_t textX = 0;  // position of the pin's name text
  int16_t textY = 0;

  // The kind letter; 0 for an empty text.
  char KindLetter() const { return text.empty() ? '\0' : text[0]; }
  // The name after the kind letter, up to the hidden node's separator.
  std::string_view Name() const;
  // The node name after the separator; empty for a pin that is not hidden.
  std::string_view HiddenNode() const;
};

// A count that grows each time a library component is destroyed (a library freed, read again or
// removed, a component deleted). Pointers to components gathered at one count are all alive while
// the count has not moved, so a cache of them can check it instead of walking the libraries.
uint64_t ComponentLibraryGeneration();

// Raises the generation when the component holding it is destroyed.
struct ComponentLifetimeMark {
  ComponentLifetimeMark() = default;
  ComponentLifetimeMark(const ComponentLifetimeMark&) = default;
  ComponentLifetimeMark& operator=(const ComponentLifetimeMark&) = default;
  ~ComponentLifetimeMark();
};

struct LibraryComponent : ItemNode<LibraryComponent> {
  ComponentLifetimeMark lifetime;
  int16_t definition = 0;   // row of the component definition table
  uint16_t flags = 0;
  uint16_t groupId = 0;     // the ComponentGroup of the library that holds the component
  int16_t firstCount = 0;   // inputs, bits or address lines of a digital primitive
  int16_t secondCount = 0;  // outputs or width
  std::string memo;
  // Default placement of attribute texts: x and first-line y unturned, then turned.
  std::array<int16_t, 4> textBox = {};
  std::string name;
  std::vector<LibraryPin> pins;
  std::string shapeName;           // as read from the file, kept for a shape that is not loaded
  const Shape* shape = nullptr;    // null when no shape of that name is loaded
  bool autoMacro = false;          // drawn as the AutoMacro outline instead of a shape
  std::array<int16_t, 4> autoMacroRect = {};  // left, top, right, bottom in grid units

  int PinCount() const { return static_cast<int>(pins.size()); }

  // 0, or 15002 when memory runs out (the text is then left empty).
  int SetName(std::string_view text);
  int SetMemo(std::string_view text);

  // Pins from n on are dropped; new pins are empty. 0, or 15002 with no pins left.
  int ResizePins(int n);

  // Replaces the text of pin `index` by the letter, the name and, when `node` is not empty, the
  // hidden node name. A letter this kind does not allow becomes its default; for a Macro or
  // subckt pin with a node the letter is upper-cased, which hides the pin. An index outside the
  // pins changes nothing. 0, or 15002 with an empty text when memory runs out.
  int SetPinName(int index, char letter, std::string_view pin_name, std::string_view node);

  // LOGICEXP and PINDLY: the number of pins whose kind letter is `letter`; 0 for other kinds.
  int CountPins(char letter) const;
  // The stored length of a pin text (letter, name, and a hidden pin's separator and node).
  int PinNameLength(int index) const;
  // A pin of a Macro or subckt whose kind letter is upper case: drawn as no pin, it joins the
  // node named after it.
  bool IsHiddenPin(int index) const;
  std::string_view HiddenPinNode(int index) const;

  // The number of leading pins that are inputs (the pins from it on are outputs).
  int DigitalInputCount() const;
  int DigitalInputCountByKind() const;

  // The pin with index `index`, or null outside the pins.
  const LibraryPin* Pin(int index) const;
};

// The index of the first pin whose name equals the text without regard to case; -1 for none.
int FindPinIndex(const LibraryComponent* component, std::string_view pin_name);
