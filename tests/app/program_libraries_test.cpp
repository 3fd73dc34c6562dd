#include "app/program_libraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/attribute.h"
#include "circuit/attribute_layout.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/package_library.h"
#include "circuit/schematic_item.h"
#include "circuit/shape.h"
#include "circuit/shape_geometry.h"
#include "circuit/text_metrics.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "platform/system/locations.h"

namespace {

// The program's libraries as built into the data folder beside the test programs.
class ProgramLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDataDirectory(QNTR_DATA_DIR);
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    ResetProgramState();
    PackageOption() = false;
    ProgramMessageRoutes().sink = nullptr;
    SetProgramDataDirectory("");
  }

  RecordingMessageSink sink_;
};

bool HasGroup(const ComponentGroup& group, uint16_t id) {
  if (group.id == id) return true;
  for (const ComponentGroup& child : group.children) {
    if (HasGroup(child, id)) return true;
  }
  return false;
}

TEST_F(ProgramLibrariesTest, TheDefaultLibrariesLoadAtStartUpWithNoMessage) {
  PackageOption() = true;
  ASSERT_EQ(LoadProgramLibraries(), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(ComponentLibraries().size(), 1u);
  const ComponentLibrary& library = *ComponentLibraries()[0];
  EXPECT_EQ(library.fileName, DefaultComponentLibraryName());
  EXPECT_EQ(library.nameIndex.size(), static_cast<size_t>(library.components.count));
  EXPECT_GT(PackageLibrary().count, 0);
}

TEST_F(ProgramLibrariesTest, EveryComponentResolvesItsDefinitionPinsAndGroup) {
  ASSERT_EQ(LoadProgramLibraries(), 0);
  const ComponentLibrary& library = *ComponentLibraries()[0];
  // Shapes are checked once a shape library is installed beside the component library.
  const bool shapes_installed = FileExists(ProgramFilePath("Standard.shp")) == 0;
  std::set<int> kinds;
  for (const LibraryComponent* c = library.components.head; c != nullptr; c = c->next) {
    SCOPED_TRACE(c->name);
    const ComponentDefinition* row = FindComponentDefinition(c->definition);
    ASSERT_NE(row, nullptr);
    kinds.insert(c->definition);
    // A component draws its kind's shape, or one named after the kind and its counts
    // ("AND 3 inputs") where its pins differ from the kind's usual layout.
    const std::string_view kind_name = ComponentDisplayName(c->definition);
    if (!kind_name.empty() && c->shapeName != kind_name) {
      EXPECT_EQ(c->shapeName.substr(0, kind_name.size() + 1), std::string(kind_name) + " ");
    }
    EXPECT_FALSE(c->shapeName.empty());
    EXPECT_EQ(FindComponent(c->name), c);
    EXPECT_TRUE(HasGroup(library.rootGroup, c->groupId));
    EXPECT_NE(c->groupId, library.rootGroup.id);
    // AND-OR groups hold groups of first-count inputs, which the kind's count does not give.
    const bool and_or_groups = c->definition >= 74 && c->definition <= 77;
    const int pins = GetComponentPinCount(c);
    EXPECT_GE(pins, 0);
    if (pins > 0 && !and_or_groups) {
      EXPECT_EQ(pins, c->PinCount());
    }
    if (shapes_installed) {
      EXPECT_NE(c->shape, nullptr);
    }
  }
  // Every kind a user places has a component: all but NULL and the unnamed row.
  for (int code = 1; code < kComponentDefinitionCount; ++code) {
    if (code == 126) continue;
    EXPECT_EQ(kinds.count(code), 1u) << "no component of kind " << code << " "
                                     << ComponentDisplayName(code);
  }
}

// The pin statements of each shape of the shape source, by the shape's upper-cased name. The
// shape file keeps only the drawing, so the pins come from the source the build made it from.
std::map<std::string, std::vector<ShapePoint>> ShapeSourcePins() {
  std::map<std::string, std::vector<ShapePoint>> pins;
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/data/libraries/standard_shapes.txt");
  std::string current;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "shape" || keyword == "template") {
      std::getline(words >> std::ws, current);
      pins[UpperCased(current)];
    } else if (keyword == "pin") {
      ShapePoint point;
      words >> point.x >> point.y;
      pins[UpperCased(current)].push_back(point);
    }
  }
  return pins;
}

bool OnSegment(ShapePoint p, ShapePoint a, ShapePoint b) {
  const int64_t cross = int64_t{b.x - a.x} * (p.y - a.y) - int64_t{b.y - a.y} * (p.x - a.x);
  return cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

bool SamePoint(ShapePoint a, ShapePoint b) { return a.x == b.x && a.y == b.y; }

// Whether the drawing reaches the point and stops there: a line or an open polyline ends on it,
// or it lies on the outline of a box or a closed polygon (a memory's pins sit on its box).
bool DrawingEndsAt(const Shape& shape, ShapePoint p) {
  for (const StoredShapeObject& object : StoredShapeObjects(shape.data)) {
    auto at = [&](size_t offset) {
      return ShapePoint{ShapeDataInt32(object.data, offset), ShapeDataInt32(object.data, offset + 4)};
    };
    std::vector<ShapePoint> outline;
    switch (object.kind) {
      case kShapeLine:
      case kShapeCurrent:
        if (SamePoint(p, at(0)) || SamePoint(p, at(8))) return true;
        break;
      case kShapePolyOpen: {
        const int count = ShapeDataInt16(object.data, 0);
        if (count > 0 && (SamePoint(p, at(kPolyHeaderSize)) ||
                          SamePoint(p, at(kPolyHeaderSize + 8 * static_cast<size_t>(count - 1))))) {
          return true;
        }
        break;
      }
      case kShapeRectangle:
      case kShapeSevenSegment:
      case kShapeLed: {
        const ShapePoint a = at(0);
        const ShapePoint b = at(8);
        outline = {a, {b.x, a.y}, b, {a.x, b.y}};
        break;
      }
      case kShapePolyClosed:
        for (int i = 0; i < ShapeDataInt16(object.data, 0); ++i) {
          outline.push_back(at(kPolyHeaderSize + 8 * static_cast<size_t>(i)));
        }
        break;
      default:
        break;
    }
    for (size_t i = 0; i < outline.size(); ++i) {
      if (OnSegment(p, outline[i], outline[(i + 1) % outline.size()])) return true;
    }
  }
  return false;
}

// A wire drawn to a component's pin meets its symbol: the shape's pins are the component's,
// eight shape units to the grid step, and a lead of the drawing ends on each of them.
TEST_F(ProgramLibrariesTest, EveryShapeWithPinsHasItsComponentsPinsAndADrawingThatReachesThem) {
  ASSERT_EQ(LoadProgramLibraries(), 0);
  ASSERT_EQ(FileExists(ProgramFilePath("Standard.shp")), 0);
  const std::map<std::string, std::vector<ShapePoint>> shape_pins = ShapeSourcePins();
  int checked = 0;
  for (const LibraryComponent* c = ComponentLibraries()[0]->components.head; c != nullptr; c = c->next) {
    SCOPED_TRACE(c->name + " drawn by " + c->shapeName);
    const auto pins = shape_pins.find(UpperCased(c->shapeName));
    ASSERT_NE(pins, shape_pins.end());
    ASSERT_NE(c->shape, nullptr);
    if (pins->second.empty()) continue;  // a shape without pins (a text block, a coupling)
    ++checked;
    ASSERT_EQ(pins->second.size(), c->pins.size());
    for (size_t k = 0; k < c->pins.size(); ++k) {
      const ShapePoint expected{c->pins[k].x * kShapeGrid, c->pins[k].y * kShapeGrid};
      const ShapePoint pin = pins->second[k];
      EXPECT_TRUE(pin.x == expected.x && pin.y == expected.y)
          << "pin " << k + 1 << ": the shape has (" << pin.x << ", " << pin.y << "), the component ("
          << expected.x << ", " << expected.y << ")";
      EXPECT_TRUE(DrawingEndsAt(*c->shape, expected))
          << "pin " << k + 1 << " at (" << expected.x << ", " << expected.y << "): no lead of the drawing ends there";
    }
  }
  EXPECT_GT(checked, 100);
}

// A new part's texts (its name and value, one line under the other) sit beside its symbol, not
// on it, in every orientation: the texts' boxes, measured with the fixed-cell estimate of a
// 12-unit font, stay clear of the box of the shape's drawing.
TEST_F(ProgramLibrariesTest, ANewPartsTextsStartBesideItsSymbolInEveryOrientation) {
  ASSERT_EQ(LoadProgramLibraries(), 0);
  if (FileExists(ProgramFilePath("Standard.shp")) != 0) GTEST_SKIP() << "no shape library installed";
  int checked = 0;
  for (LibraryComponent* c = ComponentLibraries()[0]->components.head; c != nullptr; c = c->next) {
    if (c->shape == nullptr || (c->flags & (kComponentShowPart | kComponentShowValue)) == 0) continue;
    SCOPED_TRACE(c->name + " drawn by " + c->shapeName);
    for (int orientation = 0; orientation < 8; ++orientation) {
      SchematicItem item;
      item.component = c;
      item.orientation = static_cast<int16_t>(orientation);
      const ShapeRect body = NormalizeRect(TransformRectForDraw(c->shape->rect, orientation, 0, 0));
      AttributeLayoutCursor cursor{c->textBox[1], c->textBox[3]};
      for (const char* text : {"R10", "100K"}) {
        ComponentAttribute attribute;
        attribute.value = text;
        attribute.font.height = -12;
        AttributeTextOffset(item, attribute, cursor);
        const int width = CurrentTextMetrics().TextWidth(attribute.font, text);
        const int height = CurrentTextMetrics().LineHeight(attribute.font);
        // A text stands on its anchor: the offset is its bottom left corner.
        const bool apart = attribute.xOffset >= body.right || attribute.xOffset + width <= body.left ||
                           attribute.yOffset - height >= body.bottom || attribute.yOffset <= body.top;
        EXPECT_TRUE(apart) << "orientation " << orientation << ": '" << text << "' at (" << attribute.xOffset
                           << ", " << attribute.yOffset << ") on the body (" << body.left << ", " << body.top
                           << ")-(" << body.right << ", " << body.bottom << ")";
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(ProgramLibrariesTest, EveryDefaultPackageFindsItsComponentWithOnePinRecordPerPin) {
  PackageOption() = true;
  ASSERT_EQ(LoadProgramLibraries(), 0);
  for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    SCOPED_TRACE(p->master + " " + p->componentName);
    ASSERT_NE(p->component, nullptr);
    EXPECT_EQ(p->PinCount(), p->component->PinCount());
    EXPECT_FALSE(p->protel.empty());
  }
}

TEST_F(ProgramLibrariesTest, AListedLibraryThatCannotBeReadIsDroppedAndTheDefaultTakesItsPlace) {
  FindOrAddLibraryFile(DataDirectory() + "missing.cmp");
  ASSERT_EQ(LoadProgramLibraries(), 0);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  ASSERT_EQ(ComponentLibraries().size(), 1u);
  EXPECT_EQ(ComponentLibraries()[0]->fileName, DefaultComponentLibraryName());
}

TEST_F(ProgramLibrariesTest, WithoutItsDefaultLibraryStartUpFailsAfterAMessage) {
  SetProgramDataDirectory("/nonexistent-quanterel-data");
  EXPECT_EQ(LoadProgramLibraries(), 15055);
  // One message for the shape library, one for the component library.
  EXPECT_EQ(sink_.Messages().size(), 2u);
  EXPECT_TRUE(ComponentLibraries().empty());
}

}  // namespace
