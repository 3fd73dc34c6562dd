#include "app/ui/color_palettes_page.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/preferences_settings.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"

namespace {

// A colour as red + 256 green + 65536 blue.
uint32_t RgbOfColor(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
         static_cast<uint32_t>(color.blue()) << 16;
}

// The colour chooser, fully expanded, starting at `rgb` and offering the custom colours, which it
// may change. True when the user confirmed a colour.
bool ChooseColor(QWidget* parent, uint32_t& rgb) {
  std::array<int32_t, kCustomColorCount>& custom = Preferences().custom_colors;
  for (int i = 0; i < kCustomColorCount; ++i) {
    QColorDialog::setCustomColor(i, ColorOfRgb(static_cast<uint32_t>(custom[static_cast<size_t>(i)])));
  }
  QColorDialog dialog(ColorOfRgb(rgb), parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const int result = RunModalDialog(dialog);
  for (int i = 0; i < kCustomColorCount; ++i) {
    custom[static_cast<size_t>(i)] = static_cast<int32_t>(RgbOfColor(QColorDialog::customColor(i)));
  }
  if (result != QDialog::Accepted) return false;
  rgb = RgbOfColor(dialog.currentColor());
  return true;
}

}  // namespace

CPrefPalettesPage::CPrefPalettesPage() : CPropertyPage2(kColorPalettesTemplate) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Click a color to change it."), this));
  // The grid keeps its swatches together at the top left.
  auto* row = new QHBoxLayout();
  auto* placeholder = new QWidget(this);
  SetControlId(*placeholder, kPaletteGridFirstId + kPaletteGridFirstIndex);
  row->addWidget(placeholder);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
}

bool CPrefPalettesPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  grid_.Attach(*this, 0, nullptr, 1, &no_element_color_, kPaletteGridFirstId, 0, false, nullptr,
               kPaletteGridFirstIndex);
  for (int n = kPaletteGridFirstIndex; n < kPaletteSize; ++n) {
    if (CButtonColor* swatch = grid_.Swatch(n)) {
      connect(swatch, &QAbstractButton::clicked, this, [this, n] { EditEntry(n); });
    }
  }
  SavePaletteForEdit(saved_);
  editing_ = true;
  return true;
}

void CPrefPalettesPage::EditEntry(int n) {
  // The grid's press made the swatch the shown element's colour; none stays chosen.
  no_element_color_ = -1;
  // After Apply the palette took the copy over: edit a fresh copy of it.
  if (PaletteEntryCount() == kPaletteSize) {
    std::array<uint32_t, kPaletteSize> committed{};
    SavePaletteForEdit(committed);
  }
  uint32_t rgb = PaletteColor(n, true);
  if (ChooseColor(this, rgb)) {
    SetPaletteEntry(n, rgb);
    MarkModified();
  }
  if (CButtonColor* swatch = grid_.Swatch(n)) swatch->update();
}

void CPrefPalettesPage::OnOK() {
  if (!editing_) return;
  if (PaletteEntryCount() != kPaletteSize) CommitPaletteEdits();
}

void CPrefPalettesPage::OnCancel() {
  if (!editing_) return;
  SetPaletteEntries(saved_);
  editing_ = false;
}
