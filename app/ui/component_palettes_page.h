// The Component Palettes page of the Preferences sheet: the names of the nine palettes and
// whether each is shown. Nothing reaches the palettes before OK or Apply; Cancel after Apply
// puts back the names and settings the page opened with.
#pragma once

#include <array>
#include <string>

#include "app/component_palettes.h"
#include "framework/ui/dialog_base.h"

class CMainFrame;

constexpr int kComponentPalettesTemplate = 10188;
constexpr int kFirstPaletteNameId = 115;   // 115-123
constexpr int kFirstPaletteShowId = 1006;  // 1006-1014

class CComponentPage : public CPropertyPage2 {
 public:
  explicit CComponentPage(CMainFrame* frame);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Gives each palette its name and visible setting, shows or hides it and refreshes its title.
  void ApplyToPalettes(const std::array<std::string, kPaletteCount>& names,
                       const std::array<int, kPaletteCount>& visible);

  CMainFrame* frame_;
  std::array<std::string, kPaletteCount> saved_names_;
  std::array<int, kPaletteCount> saved_visible_{};
};
