/*
 * Builds the controls of a colour page: an object list, a grid of 64 colour swatches and, on
 * request, a waveform line box with its own swatches, width, pattern and rainbow. Connect passes
 * swatch clicks to the page's callback and writes the other line controls straight into the
 * current WaveformStyle, while ShowLineStyle loads a style into them. Without the line box,
 * lineBox stays null and both methods skip the line controls. An event filter on the list shows a
 * prompt for the row under the mouse.
 */
#include "plots/ui/color_page_controls.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/color_slot_pens.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kSwatchesPerRow = 16;

QPushButton* ColorSwatch(QWidget* parent, int id, int slot) {
  auto* button = new QPushButton(parent);
  button->setFixedSize(14, 14);
  button->setFlat(true);
  // A flat button usually paints no background of its own; this makes Qt fill it with the
  // palette's Button colour set below.
  button->setAutoFillBackground(true);
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, ColorSlotColor(slot));
  button->setPalette(palette);
  SetControlId(*button, id);
  return button;
}

}  // namespace

ColorPageControls::ColorPageControls(CPropertyPage2& page, int list_id, bool waveform_lines)
    : QObject(&page), page_(page) {
  auto* layout = new QHBoxLayout(&page);
  auto* objects = new QGroupBox("Objects", &page);
  auto* objects_layout = new QVBoxLayout(objects);
  list = new QListWidget(objects);
  SetControlId(*list, list_id);
  // Without tracking, Qt sends mouse moves only while a button is held, and the prompts would not
  // follow a plain hover.
  list->viewport()->setMouseTracking(true);
  list->viewport()->installEventFilter(this);
  objects_layout->addWidget(list);
  layout->addWidget(objects, 1);
  auto* right = new QVBoxLayout;
  colorGroup = new QGroupBox("Color", &page);
  SetControlId(*colorGroup, kIdColorGroup);
  auto* color_grid = new QGridLayout(colorGroup);
  color_grid->setSpacing(1);
  for (int slot = 0; slot < 64; ++slot) {
    colorSwatches[static_cast<size_t>(slot)] = ColorSwatch(colorGroup, kIdColorGrid + slot, slot);
    // Slots run row by row: slot 37 lands in row 2, column 5.
    color_grid->addWidget(colorSwatches[static_cast<size_t>(slot)], slot / kSwatchesPerRow, slot % kSwatchesPerRow);
  }
  right->addWidget(colorGroup);
  if (waveform_lines) {
    lineBox = new QGroupBox("Waveform Line", &page);
    auto* line_layout = new QVBoxLayout(lineBox);
    auto* line_grid = new QGridLayout;
    line_grid->setSpacing(1);
    for (int slot = 0; slot < 64; ++slot) {
      lineSwatches[static_cast<size_t>(slot)] = ColorSwatch(lineBox, kIdLineColorGrid + slot, slot);
      line_grid->addWidget(lineSwatches[static_cast<size_t>(slot)], slot / kSwatchesPerRow, slot % kSwatchesPerRow);
    }
    line_layout->addLayout(line_grid);
    auto* styles = new QFormLayout;
    width = new QComboBox(lineBox);
    // Entry i stands for width i + 1; Connect and ShowLineStyle both convert by this offset.
    for (int w = 1; w <= 7; ++w) width->addItem(QString::number(w));
    SetControlId(*width, kIdColorWidth);
    pattern = new CPattern(lineBox);
    FillLinePatternCombo(*pattern, 0);
    SetControlId(*pattern, kIdColorPattern);
    rainbow = new QCheckBox("Rainbow", lineBox);
    SetControlId(*rainbow, kIdColorRainbow);
    styles->addRow("Width", width);
    styles->addRow("&Pattern", pattern);
    styles->addRow(rainbow);
    line_layout->addLayout(styles);
    right->addWidget(lineBox);
  } else {
    right->addStretch(1);
  }
  layout->addLayout(right, 2);
}

// The current style is asked for anew at each user action, so edits follow the page's selection;
// null means there is no line to edit. The changed callback runs only when a value really differs.
// Call this once, since a second call would connect every control twice.
void ColorPageControls::Connect(std::function<void(int slot, bool line)> pressed,
                                std::function<WaveformStyle*()> current_line, std::function<void()> changed) {
  for (int slot = 0; slot < 64; ++slot) {
    connect(colorSwatches[static_cast<size_t>(slot)], &QPushButton::clicked, this, [pressed, slot] { pressed(slot, false); });
    if (lineBox != nullptr) {
      connect(lineSwatches[static_cast<size_t>(slot)], &QPushButton::clicked, this, [pressed, slot] { pressed(slot, true); });
    }
  }
  if (lineBox == nullptr) return;
  // Qt emits activated and clicked only for user actions, so the values ShowLineStyle sets are not
  // written back as edits.
  connect(width, &QComboBox::activated, this, [current_line, changed](int index) {
    if (WaveformStyle* style = current_line(); style != nullptr && style->lineWidth != index + 1) {
      style->lineWidth = index + 1;
      changed();
    }
  });
  connect(pattern, &QComboBox::activated, this, [this, current_line, changed](int index) {
    // The pattern code is the entry's item data, not its position in the list.
    const int code = pattern->itemData(index).toInt();
    if (WaveformStyle* style = current_line(); style != nullptr && style->linePattern != code) {
      style->linePattern = code;
      changed();
    }
  });
  connect(rainbow, &QCheckBox::clicked, this, [current_line, changed](bool on) {
    // Any nonzero rainbow value counts as on.
    if (WaveformStyle* style = current_line(); style != nullptr && (style->rainbow != 0) != on) {
      style->rainbow = on ? 1 : 0;
      changed();
    }
  });
}

void ColorPageControls::ShowLineStyle(const WaveformStyle* style, bool rainbow_allowed) {
  if (lineBox == nullptr) return;
  width->setEnabled(style != nullptr);
  pattern->setEnabled(style != nullptr);
  rainbow->setEnabled(style != nullptr && rainbow_allowed);
  for (QPushButton* swatch : lineSwatches) swatch->setEnabled(style != nullptr);
  if (style != nullptr) {
    // An out-of-range width is shown as the nearest entry, 0 as 1 and 12 as 7; the style itself is
    // left alone.
    width->setCurrentIndex(std::clamp(style->lineWidth, 1, 7) - 1);
    // findData gives -1 for a code not in the list, which then shows the first entry.
    pattern->setCurrentIndex(std::max(0, pattern->findData(style->linePattern)));
    rainbow->setChecked(style->rainbow != 0);
  } else {
    // Index -1 leaves the box blank, so no old line's value stays visible.
    width->setCurrentIndex(-1);
    pattern->setCurrentIndex(-1);
    rainbow->setChecked(false);
  }
}

bool ColorPageControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list->viewport() && event->type() == QEvent::MouseMove && page_.hintTarget != nullptr &&
      page_.hintTarget->IsShown()) {
    const auto* move = static_cast<QMouseEvent*>(event);
    // Over empty space itemAt gives null and the row is -1; then, as for a row without a prompt,
    // the last prompt stays.
    const int row = list->row(list->itemAt(move->position().toPoint()));
    if (row >= 0 && static_cast<size_t>(row) < prompts_.size()) page_.hintTarget->SetPromptId(prompts_[static_cast<size_t>(row)]);
  }
  return QObject::eventFilter(watched, event);
}
