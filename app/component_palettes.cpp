/*
 * Gathers the components filed under one palette, turns measured text and row sizes into the pixel
 * sizes of the palette's controls, and fills the string table's patterns for its menu, tooltip and
 * hint. The palette number is 1-based in the component search, while the text functions take a
 * 0-based index.
 */
#include "app/component_palettes.h"

#include <algorithm>

#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/string_table.h"
#include "core/text_format.h"

namespace {

constexpr int kStringPaletteMenuItem = 30950;  // "&%d:%s\tCtrl+%d"
constexpr int kStringPaletteToolTip = 30951;   // "%s (Ctrl+%d)"
constexpr int kStringPaletteHint = 17927;      // "Component Palette."

const std::string& GetPaletteBarName(int index) { return PaletteNames()[static_cast<size_t>(index)]; }

}  // namespace

std::vector<LibraryComponent*> PaletteComponents(int palette_number) {
  std::vector<LibraryComponent*> listed;
  // Besides bounding the number, this keeps 0 out: 0 marks components without a palette, and the
  // mask test below would list them all.
  if (palette_number < 1 || palette_number > kPaletteCount) return listed;
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if ((c->flags & kComponentPaletteMask) == palette_number) listed.push_back(c);
    }
  }
  return listed;
}

PaletteSizes ComputePaletteSizes(int widest, int list_item_height, int combo_item_height, int count,
                                 int scroll_bar_width) {
  const int i = std::max(list_item_height, 1);
  const int j = std::max(combo_item_height, 1);
  PaletteSizes sizes;
  // With widest 100, rows of 16, a combo row of 16 and a scroll bar of 17, 5 components give a
  // list of 112 by 86 and a drop height of 108. From 20 components on, the height stays fixed at
  // 328 and the width makes room for the scroll bar, 121.
  if (count < kPaletteVisibleRows) {
    sizes.list_width = widest + 12;
    sizes.list_height = i * count + 6;
    sizes.combo_drop_height = j * (count + 1) + 12;
  } else {
    sizes.list_width = widest + scroll_bar_width + 4;
    sizes.list_height = i * kPaletteVisibleRows + 8;
    sizes.combo_drop_height = j * (kPaletteVisibleRows + 1) + 12;
  }
  sizes.list_button_width = sizes.list_width + 7;
  sizes.list_button_height = sizes.list_height + 6;
  sizes.combo_width = widest + scroll_bar_width + 8;
  sizes.combo_button_width = sizes.combo_width + 7;
  return sizes;
}

std::string PaletteMenuText(int index) {
  return StrSprintf(StringText(kStringPaletteMenuItem).c_str(), index + 1, GetPaletteBarName(index).c_str(), index + 1);
}

std::string PaletteToolTipText(int index) {
  return StrSprintf(StringText(kStringPaletteToolTip).c_str(), GetPaletteBarName(index).c_str(), index + 1);
}

std::string PaletteHintText(int index) { return StringText(kStringPaletteHint) + " " + GetPaletteBarName(index); }
