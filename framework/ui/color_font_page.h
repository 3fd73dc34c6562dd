// CColorFontPage, the "Color/Font" page: one list of named elements of a window (under
// "Objects"), a grid of colour swatches for the selected element and the font controls for the
// elements that have a font. The page edits working copies of every element's colour and font and
// writes them all to their targets on OK or Apply; Cancel gives every target back the values it
// had when the page opened (undoing an Apply).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "framework/ui/font_page.h"
#include "framework/ui/style_pickers.h"

class QListWidget;

constexpr int kColorFontPageTemplate = 17220;
constexpr int kColorFontObjectList = 20201;
constexpr int kColorFontColorGrid = 19800;

// Kind bits of an element.
constexpr int kElementHasColor = 0x01;
constexpr int kElementHasFont = 0x02;
constexpr int kElementFontTarget = 0x10;   // the target is a font record; its colour slot is the colour
constexpr int kElementColorTarget = 0x20;  // the target is a colour slot
constexpr int kElementFixedPitch = 0x40;   // only fixed-pitch faces are offered

// At most this many elements on the page.
constexpr int kMaxColorFontElements = 30;

// Where an element's value lives: a font record, or a colour slot held as an int or a byte.
struct ColorFontTarget {
  FontSpec* font = nullptr;
  int32_t* color = nullptr;
  uint8_t* colorByte = nullptr;

  int Color() const;
  void SetColor(int slot) const;
};

struct ColorFontElement {
  std::string name;
  int hintId = 0;
  int kind = 0;
  ColorFontTarget target;
  FontSpec workingFont;
  int32_t workingColor = 0;
  FontSpec savedFont;
  int32_t savedColor = 0;
  // What the page last wrote to the target (the opening values until it writes).
  FontSpec writtenFont;
  int32_t writtenColor = 0;
};

class CColorFontPage : public CFontPage {
 public:
  explicit CColorFontPage(int template_id = kColorFontPageTemplate);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnFontChanged() override;

  // Derived pages fill the elements when the page opens.
  virtual void BuildItems() = 0;
  // Adds an element whose values are read from its target now. False when the page is full.
  bool AddElement(const std::string& name, int hint_id, int kind, ColorFontTarget target);

  // The selected element (-1 none) and selecting one as a click in the list would.
  int SelectedElement() const;
  void SelectElement(int index);
  const std::vector<ColorFontElement>& Elements() const { return elements_; }
  QListWidget& ObjectList() const { return *list_; }
  ColorChoice& Colors() { return colors_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Writes the working values to the targets (OK and Apply), and the saved ones (Cancel).
  void Save();
  void Restore();
  // The element selected when the page opens.
  int initialSelection = 0;

 private:
  void ShowElement();
  void OnColorPressed();

  std::vector<ColorFontElement> elements_;
  // The working colours in element order, which the swatches edit.
  std::vector<int32_t> working_colors_;
  std::vector<std::string> names_;
  QListWidget* list_;
  ColorChoice colors_;
};
