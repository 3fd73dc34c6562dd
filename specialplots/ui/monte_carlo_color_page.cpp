#include "specialplots/ui/monte_carlo_color_page.h"

#include "specialplots/ui/monte_carlo_window.h"

CMCColorPage::CMCColorPage(CMCDraw& view) : view_(view) {}

void CMCColorPage::BuildItems() {
  MonteCarloWindowRecord& r = view_.record;
  const auto font = [this](const char* name, FontSpec& target) {
    AddElement(name, 0, kElementHasColor | kElementHasFont | kElementFontTarget, ColorFontTarget{&target, nullptr, nullptr});
  };
  const auto color = [this](const char* name, int32_t& target) {
    AddElement(name, 0, kElementHasColor | kElementColorTarget, ColorFontTarget{nullptr, &target, nullptr});
  };
  font("Font Color", r.font);
  color("Grid Color", r.gridColor);
  color("Bar Front Color", r.foreColor);
  color("Bar Top/Side Color", r.shadowColor);
  color("Graph Background Color", r.backgroundColor);
  color("Window Background Color", r.windowBackground);
  color("Select Color", r.selectColor);
  color("Select Box Color", r.selectBoxColor);
  font("Default Object", r.objectFont);
}
