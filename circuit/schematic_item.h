// SchematicItem: one item of a circuit: a placed component, a wire or a graphic object, with
// its grid position, page and orientation, and for a component its library component, pin
// nodes, AutoMacro pin table and attributes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/attribute.h"
#include "core/item_list.h"
#include "core/message_subjects.h"

struct ComponentPinTable;
struct DeviceRecord;
struct LibraryComponent;
struct LibraryPin;

constexpr int32_t kSchematicItemTag = 1;

// A position on the schematic grid, or an offset from a component's origin.
struct GridPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const GridPoint&) const = default;
};

// Item kinds.
constexpr int16_t kItemComponent = 0;
constexpr int16_t kItemWire = 1;
constexpr int16_t kItemGraphic = 2;

constexpr uint8_t kNoColorSlot = 74;     // colour "NONE": not filled, no colour
constexpr uint8_t kNoFillPattern = 10;   // fill pattern of a new item: none
constexpr uint8_t kSelectedBit = 0x01;   // bit 0 of a selection byte
constexpr uint8_t kPathMark = 0x40;      // selection byte: on the digital path shown highlighted

// Style word of a component.
constexpr uint16_t kStyleShowPinText = 0x8000;
constexpr uint16_t kStyleDigitalSwitchOn = 0x0001;

// Orientation: bits 0 and 1 the quarter turn, 4 mirrors.
constexpr int16_t kOrientationMirrored = 4;

// Build flag byte: bit 0x20 is cleared for every item before a netlist build.
constexpr uint8_t kItemBuildMark = 0x20;

struct SchematicItem : ItemNode<SchematicItem>, MessageComponent {
  // Drawing attributes.
  uint8_t lineWeight = 0;   // pen width of a graphic object (1 at creation)
  uint8_t linePattern = 0;  // 0 solid
  uint8_t lineColor = 0;    // colour slot
  uint8_t fillColor = 0;    // colour slot; kNoColorSlot: not filled
  uint8_t fillPattern = 0;  // hatch style 0 to 5; kNoFillPattern: none
  uint8_t selection = 0;    // bit 0 selected; other bits are marks of the editors
  int16_t kind = kItemComponent;
  // A component's position is (x1, y1); a wire runs from (x1, y1) to (x2, y2); a graphic
  // object's rectangle is x1, y1, x2, y2. Grid units.
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  LibraryComponent* component = nullptr;  // null for wires and graphic objects
  uint16_t style = 0;        // component: kStyle* bits; graphic object: its object word
  uint8_t showPackagePins = 0;
  int16_t orientation = 0;   // 0 to 7
  int16_t page = 0;
  std::vector<int32_t> pinNodes;  // a component's node number per pin
  int16_t live = 0;          // 1 for every item made by the circuit; walkers take only these
  uint8_t attributesChanged = 0;
  uint8_t boxStale = 0;
  std::array<int32_t, 4> displayBox = {};  // cached display rectangle: left, top, right, bottom
  std::unique_ptr<ComponentPinTable> pinTable;  // an AutoMacro component's own pins
  ItemList<ComponentAttribute> attributes;

  // A wire's node number (-1 unknown) and whether it carries a digital signal; given by the
  // wire propagation after node numbering.
  int32_t wireNode = -1;
  bool digitalWire = false;

  // What the netlist build keeps on a part.
  uint8_t buildFlags = 0;              // kItemBuildMark
  int16_t scopeIndex = 1;              // subcircuit scope; 1 is the circuit itself
  DeviceRecord* builtDevice = nullptr; // the first device made for the part

  SchematicItem();
  ~SchematicItem() override;

  // The number of pin nodes the component carries: 0 for a part that only joins wires, for NULL
  // and Blank and without a library component; else the library component's pin count.
  int NodePinCount() const;
  // Sets the number of pin nodes to n, keeping the nodes there were (n <= 0 frees them all);
  // false, with no pin nodes, when memory runs out.
  bool ResizePinNodes(int n);
  bool AllocPinNodes() { return ResizePinNodes(NodePinCount()); }

  // The definition code of the library component; -1 without one.
  int Definition() const;

  // The pins the component is drawn and connected with: its own AutoMacro pin table for an
  // AutoMacro component, else the library component's pins; none without library component.
  const std::vector<LibraryPin>& PinTable() const;

  // MessageComponent: the PART value names the part in messages.
  std::optional<std::string> PartName() const override;
  int ScopeIndex() const override { return scopeIndex; }

  // The model type of the component definition; an array gate's is that of the gate it
  // repeats. -1 when the part takes no model.
  int DefinitionModelType() const;
};
