// The Color Palettes page of the Preferences sheet: the 48 palette colours after the sixteen
// fixed ones as swatches; a click opens the colour chooser on the swatch's colour. The page edits
// a copy of the palette: OK takes the copy over, Cancel puts back the palette it opened with.
#pragma once

#include <array>
#include <cstdint>

#include "framework/color_slots.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/style_pickers.h"

constexpr int kColorPalettesTemplate = 18413;
constexpr int kPaletteGridFirstId = 19800;
constexpr int kPaletteGridFirstIndex = 16;

class CPrefPalettesPage : public CPropertyPage2 {
 public:
  CPrefPalettesPage();

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // A click on swatch n (16-63): the colour chooser, and the chosen colour into the copy.
  void EditEntry(int n);

 private:
  ColorChoice grid_;
  // The grid shows no element's colour, so that no swatch is drawn as the chosen one.
  int32_t no_element_color_ = -1;
  std::array<uint32_t, kPaletteSize> saved_{};
  bool editing_ = false;
};
