// The example schematics are laid out to be read: every text a part shows stands clear of the
// symbols, the wires and the other parts' texts. Measured with the headless fixed-cell estimate
// of the texts (wider and higher than a screen font), so a layout that passes here also reads on
// the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/batch_circuit_host.h"
#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuit/shape.h"
#include "circuit/shape_geometry.h"
#include "circuit/shape_library.h"
#include "circuit/text_metrics.h"
#include "circuitfiles/circuit_document.h"
#include "core/program_state.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "platform/system/locations.h"

namespace {

// A box in eighths of a grid step; boxes that only touch do not overlap.
struct ExampleBox {
  int left, top, right, bottom;
  bool Overlaps(const ExampleBox& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

std::ostream& operator<<(std::ostream& out, const ExampleBox& b) {
  return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

struct ExampleLaidOut {
  const SchematicItem* item;
  std::string what;
  ExampleBox box;
};

TEST(ExampleLayoutTest, EveryShownTextStandsClearOfSymbolsWiresAndTheOtherPartsTexts) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  SetProgramDataDirectory(QNTR_DATA_DIR);
  LoadDefaultShapes();
  ASSERT_EQ(LoadComponentLibraries(), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QNTR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".cir") continue;
    SCOPED_TRACE(entry.path().filename().string());
    HeadlessBatchHost host;
    ASSERT_TRUE(host.OpenCircuit(entry.path().string()));
    ASSERT_NE(host.ActiveDocument(), nullptr);
    ++files;
    std::vector<ExampleLaidOut> bodies;
    std::vector<ExampleLaidOut> texts;
    for (const SchematicItem* item = host.ActiveDocument()->circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemWire) {
        bodies.push_back({item, "a wire", {std::min(item->x1, item->x2) * 8 - 1, std::min(item->y1, item->y2) * 8 - 1,
                                           std::max(item->x1, item->x2) * 8 + 1, std::max(item->y1, item->y2) * 8 + 1}});
        continue;
      }
      if (item->kind != kItemComponent || item->component == nullptr) continue;
      const std::string part = GetAttributeValue(item, kAttrPart);
      if (item->component->shape != nullptr) {
        const ShapeRect r =
            NormalizeRect(TransformRectForDraw(item->component->shape->rect, item->orientation, item->x1 * 8, item->y1 * 8));
        bodies.push_back({item, "the symbol of " + part + " " + item->component->name, {r.left, r.top, r.right, r.bottom}});
      }
      for (const ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) {
        const std::string text = AttributeDisplayText(a, a->displayFlags);
        if (a->displayFlags == 0 || text.empty()) continue;
        // A text stands on its anchor: the offset is its bottom left corner.
        const int left = item->x1 * 8 + a->xOffset;
        const int bottom = item->y1 * 8 + a->yOffset;
        texts.push_back({item, "'" + text + "' of " + part,
                         {left, bottom - CurrentTextMetrics().LineHeight(a->font),
                          left + CurrentTextMetrics().TextWidth(a->font, text), bottom}});
      }
    }
    for (const ExampleLaidOut& text : texts) {
      for (const ExampleLaidOut& body : bodies) {
        EXPECT_FALSE(text.box.Overlaps(body.box)) << text.what << " " << text.box << " lies on " << body.what << " "
                                                  << body.box;
      }
      for (const ExampleLaidOut& other : texts) {
        if (other.item == text.item) continue;
        EXPECT_FALSE(text.box.Overlaps(other.box)) << text.what << " " << text.box << " lies on " << other.what << " "
                                                   << other.box;
      }
    }
  }
  EXPECT_GE(files, 5);
  ResetProgramState();
  SetProgramDataDirectory("");
}

}  // namespace
