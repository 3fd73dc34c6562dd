/*
 * Runs a dialog page where the user picks an object from a list and edits its colour and, where it
 * has one, its font. An element holds three states of its target: the working copy being edited,
 * the value at opening and the value last written. Opening builds the elements and attaches the
 * colour list, after which selection, swatch and font events keep the working copies current. Save
 * carries changed copies to the targets, and Restore puts the opening values back. Edited colours
 * live in an array parallel to the elements, so an element's own colour is refreshed from it
 * before use.
 */
#include "framework/ui/color_font_page.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/ui/control_ids.h"

// When several destinations are set, the font's slot wins, then the int, then the byte; with none
// set the colour is 0.
int ColorFontTarget::Color() const {
  if (font != nullptr) return font->colorSlot;
  if (color != nullptr) return *color & 0xFF;
  if (colorByte != nullptr) return *colorByte;
  return 0;
}

// Unlike the read, this writes to each destination that is set. The slot is cut to its low byte,
// so 0x105 stores 5, and an int destination loses its higher bits.
void ColorFontTarget::SetColor(int slot) const {
  const auto byte = static_cast<uint8_t>(slot & 0xFF);
  if (font != nullptr) font->colorSlot = byte;
  if (color != nullptr) *color = byte;
  if (colorByte != nullptr) *colorByte = byte;
}

CColorFontPage::CColorFontPage(int template_id) : CFontPage(template_id) {
  // The objects and their colours in a column left of the font controls.
  auto* grid = static_cast<QGridLayout*>(layout());
  auto* column = new QWidget(this);
  auto* column_layout = new QVBoxLayout(column);
  column_layout->setContentsMargins(0, 0, 0, 0);
  auto* objects = new QGroupBox(QStringLiteral("Objects"), column);
  auto* objects_layout = new QVBoxLayout(objects);
  list_ = new QListWidget(objects);
  SetControlId(*list_, kColorFontObjectList);
  list_->setMinimumWidth(170);
  // Without tracking, Qt sends mouse moves only while a button is held, and the hover hints in
  // eventFilter need them all the time.
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  objects_layout->addWidget(list_);
  column_layout->addWidget(objects, 1);
  auto* color_box = new QGroupBox(QStringLiteral("Color"), column);
  auto* color_layout = new QVBoxLayout(color_box);
  // An empty widget that marks the place of the colour grid; OnInitDialog passes its id to Attach.
  auto* placeholder = new QWidget(color_box);
  SetControlId(*placeholder, kColorFontColorGrid);
  color_layout->addWidget(placeholder);
  column_layout->addWidget(color_box);
  grid->addWidget(column, 0, 3, std::max(4, grid->rowCount()), 1);
}

// Takes the opening state from the target, so the target must already hold its current values.
// Returns false, adding nothing, once the page is full.
bool CColorFontPage::AddElement(const std::string& name, int hint_id, int kind, ColorFontTarget target) {
  if (static_cast<int>(elements_.size()) >= kMaxColorFontElements) return false;
  ColorFontElement element;
  element.name = name;
  element.hintId = hint_id;
  element.kind = kind;
  element.target = target;
  if (target.font != nullptr) element.workingFont = *target.font;
  element.workingColor = target.Color();
  element.savedFont = element.workingFont;
  element.savedColor = element.workingColor;
  element.writtenFont = element.savedFont;
  element.writtenColor = element.savedColor;
  elements_.push_back(element);
  return true;
}

bool CColorFontPage::OnInitDialog() {
  // Emptied first, so that opening again neither duplicates elements nor keeps old saved values.
  elements_.clear();
  BuildItems();
  names_.clear();
  working_colors_.clear();
  for (const ColorFontElement& element : elements_) {
    names_.push_back(element.name);
    working_colors_.push_back(element.workingColor);
  }
  CFontPage::OnInitDialog();
  // An initial selection of 9 with four elements becomes 3; an empty list gives -1.
  const int selection = elements_.empty() ? -1 : std::clamp(initialSelection, 0, static_cast<int>(elements_.size()) - 1);
  // Chosen colours are read back from working_colors_, whose storage is handed over here, so the
  // vector must not be resized while the page is open.
  colors_.Attach(*this, kColorFontObjectList, &names_, static_cast<int>(names_.size()), working_colors_.data(),
                 kColorFontColorGrid, selection, false, nullptr);
  for (int index = 0; index < kNoColorSwatch; ++index) {
    if (CButtonColor* swatch = colors_.Swatch(index)) {
      connect(swatch, &QAbstractButton::pressed, this, [this] { OnColorPressed(); });
    }
  }
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowElement(); });
  // The row signal was connected after the starting selection was made, so the first element is
  // shown by a direct call.
  ShowElement();
  return true;
}

int CColorFontPage::SelectedElement() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(elements_.size()) ? row : -1;
}

void CColorFontPage::SelectElement(int index) { list_->setCurrentRow(index); }

void CColorFontPage::ShowElement() {
  const int n = SelectedElement();
  if (n < 0) {
    SetFont(nullptr);
    return;
  }
  ColorFontElement& element = elements_[static_cast<size_t>(n)];
  element.workingColor = working_colors_[static_cast<size_t>(n)];
  if ((element.kind & kElementHasFont) != 0) {
    // The font controls get the address of the element's working font, so elements_ must not
    // reallocate while it is shown.
    SetFont(&element.workingFont, (element.kind & kElementFixedPitch) != 0 ? kFontFilterFixedPitchOnly : 0);
    SetSampleColor(element.workingColor);
  } else {
    SetFont(nullptr);
  }
}

void CColorFontPage::OnColorPressed() {
  const int n = SelectedElement();
  if (n >= 0) {
    ColorFontElement& element = elements_[static_cast<size_t>(n)];
    element.workingColor = working_colors_[static_cast<size_t>(n)];
    if ((element.kind & kElementHasFont) != 0) SetSampleColor(element.workingColor);
  }
  MarkModified();
}

void CColorFontPage::OnFontChanged() {
  CFontPage::OnFontChanged();
  const int n = SelectedElement();
  // Colour-only elements are skipped, as they have no font to store.
  if (n >= 0 && (elements_[static_cast<size_t>(n)].kind & kElementHasFont) != 0) {
    StoreFont(elements_[static_cast<size_t>(n)].workingFont);
  }
}

void CColorFontPage::Save() {
  // Only what the user changed is written: another page may edit the same target (the defaults
  // of two plot kinds share their colour elements), and an element left alone must not undo it.
  for (size_t n = 0; n < elements_.size(); ++n) {
    ColorFontElement& element = elements_[n];
    element.workingColor = working_colors_[n];
    const bool font_changed = element.target.font != nullptr && FontSpec::Differs(element.workingFont, element.writtenFont);
    if (!font_changed && element.workingColor == element.writtenColor) continue;
    if (element.target.font != nullptr) {
      *element.target.font = element.workingFont;
    }
    // Must follow the font assignment, which copies the working font's own colour slot over the
    // target's.
    element.target.SetColor(element.workingColor);
    // The written state moves along, so saving again without further edits writes nothing.
    element.writtenFont = element.workingFont;
    element.writtenColor = element.workingColor;
  }
}

void CColorFontPage::Restore() {
  for (ColorFontElement& element : elements_) {
    if (element.target.font != nullptr) *element.target.font = element.savedFont;
    element.target.SetColor(element.savedColor);
    // Later saves compare with what the targets now hold; the working copies stay as edited.
    element.writtenFont = element.savedFont;
    element.writtenColor = element.savedColor;
  }
}

void CColorFontPage::OnOK() {
  CFontPage::OnOK();  // the selected element's working font takes the controls' choice
  Save();
}

void CColorFontPage::OnCancel() {
  // The working copies are dropped; the targets get back what they had when the page opened.
  Restore();
}

bool CColorFontPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseMove && hintTarget != nullptr &&
      hintTarget->IsShown()) {
    const auto* move = static_cast<QMouseEvent*>(event);
    // Over blank space there is no item and the row is -1, so the previous hint stays.
    const int row = list_->row(list_->itemAt(move->position().toPoint()));
    if (row >= 0 && row < static_cast<int>(elements_.size())) {
      hintTarget->SetPromptId(elements_[static_cast<size_t>(row)].hintId);
    }
  }
  return CFontPage::eventFilter(watched, event);
}
