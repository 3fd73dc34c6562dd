// The nine component palettes' headless half: which library components a palette lists, the
// sizes of its list and combo box, and its menu, tooltip and hint texts. A component belongs to
// palette n (1-9) when the palette number in its flag word (low four bits, 0 for none) is n.
#pragma once

#include <string>
#include <vector>

#include "framework/toolbar_buttons.h"

struct LibraryComponent;

constexpr int kFirstPaletteCommand = 17541;  // 17541-17549 show and hide palettes 1-9
constexpr int kPaletteListControlId = 101;
constexpr int kPaletteComboControlId = 100;
// A palette shows at most this many rows before its list scrolls.
constexpr int kPaletteVisibleRows = 20;

// The components of every loaded library whose palette number is `palette_number`, in library
// order and list order.
std::vector<LibraryComponent*> PaletteComponents(int palette_number);

// The pixel sizes of a palette's two controls and of its bar in each mode.
struct PaletteSizes {
  int list_width = 0;
  int list_height = 0;
  int list_button_width = 0;
  int list_button_height = 0;
  int combo_width = 0;
  int combo_drop_height = 0;
  int combo_button_width = 0;
  int combo_button_height = 22;
};

// `widest` is the widest component name in the bar's font, the item heights those of the two
// controls (taken as at least 1), `scroll_bar_width` the system's vertical scroll bar width.
PaletteSizes ComputePaletteSizes(int widest, int list_item_height, int combo_item_height, int count,
                                 int scroll_bar_width);

// The menu item of palette `index` (0-8): "&1:Analog\tCtrl+1".
std::string PaletteMenuText(int index);
// The tooltip over a palette's controls: "Analog (Ctrl+1)".
std::string PaletteToolTipText(int index);
// The message-pane text over the bar itself: "Component Palette. Analog".
std::string PaletteHintText(int index);
