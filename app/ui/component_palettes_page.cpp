/*
 * Builds one group of a name field and a Show box per palette and carries their values between the
 * controls and the palettes. Later methods find the controls again by id, a base id plus the
 * palette's index, so every loop must count as the constructor does. Opening the page takes a
 * snapshot of names and settings; OK sends the edited values, and Cancel the snapshot, through the
 * same ApplyToPalettes.
 */
#include "app/ui/component_palettes_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/component_palette.h"
#include "app/ui/main_frame.h"
#include "framework/toolbar_buttons.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kPaletteColumns = 3;

}  // namespace

CComponentPage::CComponentPage(CMainFrame* frame) : CPropertyPage2(kComponentPalettesTemplate), frame_(frame) {
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kPaletteCount; ++i) {
    auto* group = new QGroupBox(QStringLiteral("Palette %1").arg(i + 1), this);
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Name"), group));
    auto* name = new CPropertyEdit(group);
    SetControlId(*name, kFirstPaletteNameId + i);
    row->addWidget(name);
    layout->addLayout(row);
    auto* show = new QCheckBox(QStringLiteral("Show"), group);
    SetControlId(*show, kFirstPaletteShowId + i);
    layout->addWidget(show);
    // The groups fill the grid row by row: index 4, captioned "Palette 5", lands in row 1, column
    // 1.
    grid->addWidget(group, i / kPaletteColumns, i % kPaletteColumns);
    // Qt emits textEdited and clicked for the user's actions only, so filling the fields from code
    // does not mark the page as changed.
    connect(name, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    connect(show, &QCheckBox::clicked, this, [this] { MarkModified(); });
  }
}

bool CComponentPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  for (int i = 0; i < kPaletteCount; ++i) {
    const auto slot = static_cast<size_t>(i);
    // Without a frame or a bar the setting counts as 0 and the box below stays disabled.
    const CComponentToolBar* bar = frame_ != nullptr ? frame_->Palette(i) : nullptr;
    saved_names_[slot] = PaletteNames()[slot];
    saved_visible_[slot] = bar != nullptr ? bar->visible_setting : 0;
    SetControlText(*FindControl(*this, kFirstPaletteNameId + i), saved_names_[slot]);
    auto* show = static_cast<QCheckBox*>(FindControl(*this, kFirstPaletteShowId + i));
    // A palette that lists no component cannot be shown.
    show->setEnabled(bar != nullptr && bar->count() > 0);
    show->setChecked(saved_visible_[slot] != 0);
  }
  ClearModified();
  return true;
}

void CComponentPage::ApplyToPalettes(const std::array<std::string, kPaletteCount>& names,
                                     const std::array<int, kPaletteCount>& visible) {
  for (int i = 0; i < kPaletteCount; ++i) {
    const auto slot = static_cast<size_t>(i);
    // A palette keeps its name when the field is left empty.
    if (!names[slot].empty()) PaletteNames()[slot] = names[slot];
    // The name is already stored by now, even if there is no bar to show it; UpdateTitle relies on
    // that order.
    CComponentToolBar* bar = frame_ != nullptr ? frame_->Palette(i) : nullptr;
    if (bar == nullptr) continue;
    bar->UpdateTitle();
    bar->visible_setting = visible[slot];
    ShowPaletteBar(*bar, visible[slot] != 0);
  }
}

void CComponentPage::OnOK() {
  std::array<std::string, kPaletteCount> names;
  std::array<int, kPaletteCount> visible{};
  for (int i = 0; i < kPaletteCount; ++i) {
    names[static_cast<size_t>(i)] = ControlText(*FindControl(*this, kFirstPaletteNameId + i));
    visible[static_cast<size_t>(i)] = static_cast<QCheckBox*>(FindControl(*this, kFirstPaletteShowId + i))->isChecked();
  }
  ApplyToPalettes(names, visible);
}

void CComponentPage::OnCancel() {
  // saved_visible_ holds zeros until OnInitDialog fills it, so restoring it earlier would hide
  // every palette.
  if (!visited) return;
  ApplyToPalettes(saved_names_, saved_visible_);
}
