// Small schematics built in code: library components with pins at chosen offsets, parts placed
// on a circuit with their PART names, wires and grid texts. Messages go to a recorder, so a
// test can read what was shown.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/grid_text_names.h"
#include "circuit/library_component.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "circuit/component_definition.h"

class SchematicFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override { ResetMessageRoutes(); }

  // A library component of the definition with its pins at the offsets (pin 0 first).
  LibraryComponent& Component(int definition, std::initializer_list<GridPoint> pins, const char* name = "C") {
    LibraryComponent* component = library_.NewItem(kLibraryComponentTag);
    component->definition = static_cast<int16_t>(definition);
    component->name = name;
    component->ResizePins(static_cast<int>(pins.size()));
    int i = 0;
    for (const GridPoint& p : pins) {
      component->pins[i].x = static_cast<int16_t>(p.x);
      component->pins[i].y = static_cast<int16_t>(p.y);
      ++i;
    }
    return *component;
  }

  // Two-pin components lying left to right: pins at (0, 0) and (4, 0).
  LibraryComponent& Resistor() { return resistor_ ? *resistor_ : *(resistor_ = &Component(2, {{0, 0}, {4, 0}}, "R")); }
  LibraryComponent& Ground() { return ground_ ? *ground_ : *(ground_ = &Component(kDefinitionGround, {{0, 0}}, "GND")); }
  LibraryComponent& Tie() { return tie_ ? *tie_ : *(tie_ = &Component(kDefinitionTie, {{0, 0}}, "TIE")); }

  // A part at (x, y) with a PART attribute when a name is given. Placing a part or a wire is an
  // edit that may change the connectivity, as in the editor.
  SchematicItem& Place(LibraryComponent& component, int x, int y, const char* part = nullptr, int page = 0,
                       int orientation = 0) {
    circuit_.currentPage = static_cast<int16_t>(page);
    SchematicItem* item = circuit_.NewComponentObject();
    item->kind = kItemComponent;
    item->component = &component;
    item->x1 = x;
    item->y1 = y;
    item->orientation = static_cast<int16_t>(orientation);
    if (part != nullptr) SetAttribute(circuit_, *item, kAttrPart, part);
    circuit_.currentPage = 0;
    circuit_.nodes.connectivityChanged = true;
    return *item;
  }

  SchematicItem& Wire(int x1, int y1, int x2, int y2, int page = 0) {
    circuit_.currentPage = static_cast<int16_t>(page);
    SchematicItem* wire = circuit_.NewComponentObject();
    wire->kind = kItemWire;
    wire->x1 = x1;
    wire->y1 = y1;
    wire->x2 = x2;
    wire->y2 = y2;
    circuit_.currentPage = 0;
    circuit_.nodes.connectivityChanged = true;
    return *wire;
  }

  // A grid text whose node-name flag follows its text.
  GridTextItem& Text(const char* text, int x, int y, int page = 0) {
    circuit_.currentPage = static_cast<int16_t>(page);
    GridTextItem* item = circuit_.NewGridTextObject();
    item->text = text;
    item->x = x;
    item->y = y;
    UpdateNodeNameFlag(*item);
    circuit_.currentPage = 0;
    return *item;
  }

  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const RecordedMessage& m : sink_.Messages()) ids.push_back(m.message_id);
    return ids;
  }

  RecordingMessageSink sink_;
  ItemList<LibraryComponent> library_;
  Circuit circuit_;
  LibraryComponent* resistor_ = nullptr;
  LibraryComponent* ground_ = nullptr;
  LibraryComponent* tie_ = nullptr;
};
