/*
 * Lets the user edit a font record through lists for face, style and size, two effect boxes and a
 * painted sample. SetFont copies the record into a working LogFont and fills the controls; the
 * handlers then change that working font, repaint the sample and mark the page modified. The
 * record itself changes only when ApplyToFont or RestoreFont writes to it. Choosing a face refills
 * the style and size lists, while the wanted style and last height carry the user's choice across
 * the refill. SetFont may run before the controls are ready; OnInitDialog then loads the stored
 * record again.
 */
#include "framework/ui/font_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "core/string_table.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/font_page_values.h"
#include "framework/ui/font_ui.h"
#include "platform/ui/control_ids.h"

namespace {

// Offered for scalable families; other families list the sizes they really have.
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kStringFirstStyle = 65049;  // "Regular", "Bold", "Italic", "Bold Italic"
// The edit field takes up to this many characters, but a name is cut to one less, 31, when it goes
// into the working font.
constexpr int kFaceNameLimit = 32;
constexpr uint8_t kRotationBits = kFontRotated90 | kFontRotated270 | kFontRotated180;

QString StyleText(int style) {
  switch (style) {
    case kStyleBold: return QString::fromStdString(StringText(kStringFirstStyle + 1));
    case kStyleItalic: return QString::fromStdString(StringText(kStringFirstStyle + 2));
    case kStyleBoldItalic: return QString::fromStdString(StringText(kStringFirstStyle + 3));
    default: return QString::fromStdString(StringText(kStringFirstStyle));
  }
}

// The first entry whose text equals (exact) or begins with the text, selected; none selected and
// the text in the edit field when there is none.
// Offers a font family to the face list through the filter: vertical forms (names beginning with
// "@") never pass; the scalable-only filter passes scalable faces, the fixed-pitch filter
// fixed-pitch ones. A passing family is added once.
void AddFont(QStringList& families, const QString& family, int filter) {
  if (family.startsWith('@')) return;
  if (filter == kFontFilterScalableOnly && !QFontDatabase::isScalable(family)) return;
  if (filter == kFontFilterFixedPitchOnly && !QFontDatabase::isFixedPitch(family)) return;
  // This comparison is case sensitive, unlike the sort that follows in FillFontList.
  if (!families.contains(family)) families.push_back(family);
}

void SelectText(QComboBox& combo, const QString& text, bool exact) {
  int found = -1;
  for (int i = 0; i < combo.count() && found == -1; ++i) {
    const QString entry = combo.itemText(i);
    // The exact match respects case and the prefix match ignores it. An empty text without `exact`
    // matches the first entry, since every string begins with it.
    if (exact ? entry == text : entry.startsWith(text, Qt::CaseInsensitive)) found = i;
  }
  // Index -1 also empties an editable field, so the unmatched text has to be put in afterwards.
  combo.setCurrentIndex(found);
  if (found == -1 && combo.isEditable()) combo.setEditText(text);
}

}  // namespace

// The sample box: white, with the working font's text centred when a record is loaded.
class FontSample : public QWidget {
 public:
  FontSample(CFontPage& page, QWidget* parent) : QWidget(parent), page_(page) { setMinimumHeight(48); }

 protected:
  void paintEvent(QPaintEvent*) override { page_.PaintFontSample(*this); }

 private:
  CFontPage& page_;
};

CFontPage::CFontPage(int template_id, bool effects_enabled)
    : CPropertyPage2(template_id), sampleColor(palette().color(QPalette::WindowText)), effectsEnabled(effects_enabled ? 1 : 0) {
  auto* layout = new QGridLayout(this);
  fontCombo = new QComboBox(this);
  fontCombo->setEditable(true);
  SetControlId(*fontCombo, kFontFaceList);
  sizeCombo = new QComboBox(this);
  sizeCombo->setEditable(true);
  SetControlId(*sizeCombo, kFontSizeList);
  styleCombo = new QComboBox(this);
  SetControlId(*styleCombo, kFontStyleList);
  // Each label's key (Alt+F, Alt+Y, Alt+S) goes to the list under it; a label without its list
  // would show the '&' of its key as written.
  const std::pair<const char*, QComboBox*> labels[] = {{"&Font:", fontCombo}, {"Font st&yle:", styleCombo}, {"&Size:", sizeCombo}};
  for (int column = 0; column < 3; ++column) {
    auto* label = new QLabel(QString::fromLatin1(labels[column].first), this);
    label->setBuddy(labels[column].second);
    layout->addWidget(label, 0, column);
  }
  layout->addWidget(fontCombo, 1, 0);
  layout->addWidget(styleCombo, 1, 1);
  layout->addWidget(sizeCombo, 1, 2);
  auto* effects = new QGroupBox(QStringLiteral("Effects"), this);
  auto* effects_layout = new QVBoxLayout(effects);
  strikeout_ = new QCheckBox(QStringLiteral("Stri&keout"), effects);
  SetControlId(*strikeout_, kFontStrikeoutBox);
  underline_ = new QCheckBox(QStringLiteral("&Underline"), effects);
  SetControlId(*underline_, kFontUnderlineBox);
  effects_layout->addWidget(strikeout_);
  effects_layout->addWidget(underline_);
  layout->addWidget(effects, 2, 0);
  auto* sample_box = new QGroupBox(QStringLiteral("Sample"), this);
  auto* sample_layout = new QVBoxLayout(sample_box);
  sampleText = new FontSample(*this, sample_box);
  SetControlId(*sampleText, kFontSample);
  // The sample's text is kept as a property of the widget, and DrawFontSample reads it from there
  // at each paint.
  sampleText->setProperty("text", QStringLiteral("AaBbYyZz"));
  sample_layout->addWidget(sampleText);
  layout->addWidget(sample_box, 2, 1, 1, 2);
  layout->setRowStretch(3, 1);

  // The signals used here come from the user's actions, not from setCurrentIndex or setChecked.
  // Loading a record through SetFont therefore does not mark the page modified. The line edits
  // exist only once setEditable has been called above.
  connect(fontCombo, qOverload<int>(&QComboBox::activated), this, [this](int) { OnFontSelChange(); });
  connect(fontCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnFontKillFocus(); });
  connect(sizeCombo, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSizeChange(); });
  connect(sizeCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnSizeChange(); });
  connect(styleCombo, qOverload<int>(&QComboBox::activated), this, [this](int) { OnStyleSelChange(); });
  connect(underline_, &QCheckBox::clicked, this, [this](bool on) { OnUnderline(on); });
  connect(strikeout_, &QCheckBox::clicked, this, [this](bool on) { OnStrikeout(on); });
}

void CFontPage::OnUnderline(bool on) {
  logFont.underline = on ? 1 : 0;
  OnFontChanged();
}

void CFontPage::OnStrikeout(bool on) {
  logFont.strikeOut = on ? 1 : 0;
  OnFontChanged();
}

bool CFontPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  // The resolution must be known before SetFont, because sizes are converted between points and
  // heights with it.
  pixelsPerInch = ScreenPixelsPerInch();
  fontCombo->lineEdit()->setMaxLength(kFaceNameLimit);
  // Must be set before the call below, or SetFont would return before it fills the controls.
  window_ready_ = true;
  SetFont(fontSpec, fontFilter);
  return true;
}

int CFontPage::ControlIdForHint(const QWidget& control) const {
  // The edit field inside a combo box shows its combo box's hint.
  if (const QWidget* parent = control.parentWidget(); parent != nullptr && parent->parentWidget() == this) {
    const int id = ControlIdOf(*parent);
    if (id == kFontFaceList || id == kFontSizeList || id == kFontStyleList) return id;
  }
  return CPropertyPage2::ControlIdForHint(control);
}

void CFontPage::SetFont(FontSpec* record, int filter) {
  fontFilter = filter;
  fontSpec = record;
  if (record != nullptr) {
    savedSpec = *record;
    // The working font is built from the copy without its rotation bits; the record itself is not
    // touched here.
    savedSpec.flags &= static_cast<uint8_t>(~kRotationBits);
    logFont = LogFont{};
    savedSpec.ToLogFont(logFont);
  }
  // Before OnInitDialog the record and filter are only remembered.
  if (!window_ready_) return;
  const bool loaded = record != nullptr;
  for (QWidget* control : {static_cast<QWidget*>(fontCombo), static_cast<QWidget*>(sizeCombo),
                           static_cast<QWidget*>(styleCombo)}) {
    control->setEnabled(loaded);
  }
  if (effectsEnabled != 0) {
    strikeout_->setEnabled(loaded);
    underline_->setEnabled(loaded);
  }
  FillFontList();
  SelectText(*fontCombo, loaded ? QString::fromStdString(FaceName(savedSpec.faceIndex)) : QString(), true);
  if (loaded) {
    // The wanted style is set before the lists are refilled, because the refill selects it. The
    // height is set after the refill, because UpdateFaceLists puts back the size that was shown
    // before.
    wantedStyle = StyleOfFont((savedSpec.flags & kFontBold) != 0, (savedSpec.flags & kFontItalic) != 0);
    UpdateFaceLists();
    SetHeight(savedSpec.height);
  } else {
    sizeCombo->clear();
    styleCombo->clear();
    sizeCombo->setEditText({});
  }
  if (effectsEnabled != 0) {
    underline_->setChecked(loaded && logFont.underline != 0);
    strikeout_->setChecked(loaded && logFont.strikeOut != 0);
  }
  sampleText->update();
}

void CFontPage::SetSampleColor(int color_slot) {
  // The colour affects the sample alone: the working font does not hold it, and the page is not
  // marked modified.
  sampleColor = ColorSlotColor(color_slot);
  sampleText->update();
}

void CFontPage::OnFontChanged() {
  sampleText->update();
  MarkModified();
}

void CFontPage::ApplyToFont() {
  if (fontSpec != nullptr) StoreFont(*fontSpec);
}

void CFontPage::StoreFont(FontSpec& record) const {
  // FromLogFont rewrites the record, so the old flags and the colour slot are read first. The
  // flags are then merged from old and new, and the slot is put back as it was.
  const uint8_t old_flags = record.flags;
  const uint8_t color = record.colorSlot;
  LogFont edited = logFont;
  // The effects are cleared in a copy, so the working font keeps its own values.
  if (effectsEnabled == 0) edited.underline = edited.strikeOut = 0;
  record.FromLogFont(edited);
  record.flags = StoredFontFlags(old_flags, record.flags, effectsEnabled != 0);
  record.colorSlot = color;
}

void CFontPage::RestoreFont() {
  if (fontSpec != nullptr) *fontSpec = savedSpec;
}

void CFontPage::PaintFontSample(QWidget& sample) const {
  QPainter painter(&sample);
  DrawFontSample(painter, sample.rect());
}

void CFontPage::DrawFontSample(QPainter& painter, const QRect& rect) const {
  painter.fillRect(rect, ColorSlotColor(15));
  // A disabled face list means that no record is loaded; the box then stays blank.
  if (!fontCombo->isEnabled()) return;
  painter.setFont(FontOfLogFont(logFont));
  painter.setPen(sampleColor);
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, sampleText->property("text").toString());
}

void CFontPage::FillFontList() {
  // Clearing the list also loses the field's text, so it is taken first and selected again by
  // prefix. When it was empty the first family is chosen, which SetFont then replaces with the
  // record's face.
  const QString remembered = fontCombo->currentText();
  const QSignalBlocker block(fontCombo);
  fontCombo->clear();
  QStringList families;
  for (const QString& family : QFontDatabase::families()) AddFont(families, family, fontFilter);
  families.sort(Qt::CaseInsensitive);
  fontCombo->addItems(families);
  SelectText(*fontCombo, remembered, false);
}

void CFontPage::UpdateFaceLists() {
  const QString text = fontCombo->currentText();
  const bool listed = fontCombo->findText(text, Qt::MatchExactly) != -1;
  // Read before the refill, which changes the size field. 0 means that the field holds no usable
  // size, and the last height set is used instead.
  int32_t height = GetHeight();
  if (height == 0) height = lastHeight;
  // A typed face that is not in the list gets empty style and size lists, but the height is still
  // shown in the size field.
  FillStyleAndSizeLists(listed ? text : QString());
  SetHeight(height);
  sampleText->update();
}

void CFontPage::FillStyleAndSizeLists(const QString& family) {
  const QSignalBlocker block_sizes(sizeCombo);
  const QSignalBlocker block_styles(styleCombo);
  sizeCombo->clear();
  styleCombo->clear();
  // Without a family both lists stay empty, and the style members keep their earlier values.
  if (family.isEmpty()) return;
  availableStyles = 0;
  for (const QString& style : QFontDatabase::styles(family)) {
    // A family's styles are gathered as bits: one that is both bold and italic sets both bits, and
    // one that is neither sets the regular bit.
    const bool bold = QFontDatabase::bold(family, style);
    const bool italic = QFontDatabase::italic(family, style);
    if (!bold && !italic) availableStyles |= kOffersRegular;
    if (bold) availableStyles |= kOffersBold;
    if (italic) availableStyles |= kOffersItalic;
  }
  if (QFontDatabase::isScalable(family)) {
    for (int size : kStandardSizes) sizeCombo->addItem(QString::number(size), PointsToFontHeight(size));
  } else {
    for (int size : QFontDatabase::pointSizes(family)) sizeCombo->addItem(QString::number(size), PointsToFontHeight(size));
  }
  for (int style : OfferedStyles(availableStyles)) styleCombo->addItem(StyleText(style), style);
  // If the family lacks the wanted style, the first entry is shown. `wantedStyle` itself is not
  // changed, so a later family that has the style gets it selected again.
  const int wanted = styleCombo->findData(wantedStyle);
  styleCombo->setCurrentIndex(wanted != -1 ? wanted : 0);
  currentStyle = wanted != -1 ? wantedStyle : kStyleRegular;
}

void CFontPage::OnFontSelChange() {
  const int index = fontCombo->currentIndex();
  if (index < 0) return;
  logFont.faceName = fontCombo->itemText(index).left(kFaceNameLimit - 1).toStdString();
  logFont.charSet = kDefaultCharSet;
  UpdateFaceLists();
  OnFontChanged();
}

void CFontPage::OnFontKillFocus() {
  // Completes a typed beginning: "cour" becomes the first listed family that starts with it,
  // whatever the case.
  SelectText(*fontCombo, fontCombo->currentText(), false);
  const QString text = fontCombo->currentText();
  // The signal also arrives when the field is left without an edit; an unchanged name must not
  // mark the page modified.
  if (!text.isEmpty() && text.compare(QString::fromStdString(logFont.faceName), Qt::CaseInsensitive) == 0) return;
  logFont.faceName.clear();
  if (text.isEmpty()) return;
  // A face that is not installed is kept as typed; the window system substitutes one.
  logFont.faceName = text.left(kFaceNameLimit - 1).toStdString();
  logFont.charSet = kDefaultCharSet;
  logFont.pitchAndFamily = 0;
  UpdateFaceLists();
  OnFontChanged();
}

// Reads the field's text and not the list's selection, so a typed size counts like a chosen one.
int CFontPage::GetHeight() const { return PointTextToHeight(sizeCombo->currentText().toStdString(), pixelsPerInch); }

void CFontPage::SetHeight(int32_t height) {
  // Text that already gives this height is left as the user wrote it. A size outside the list,
  // such as 13 for a scalable face, goes into the edit field with no entry selected.
  if (height != GetHeight()) SelectText(*sizeCombo, QString::fromStdString(HeightToPointText(height, pixelsPerInch)), true);
  lastHeight = height;
}

void CFontPage::OnSizeChange() {
  const int32_t height = GetHeight();
  // Both a list choice and the end of typing arrive here, so the same size may come twice; the
  // second time nothing happens. A height of 0 leaves the working font as it was.
  if (height != 0 && height != logFont.height) {
    logFont.height = height;
    OnFontChanged();
  }
}

void CFontPage::OnStyleSelChange() {
  const int style = styleCombo->currentData().toInt();
  // An explicit choice also becomes the wanted style, which the next refill of the lists tries to
  // select.
  currentStyle = wantedStyle = style;
  logFont.weight = (style & kStyleBold) != 0 ? kFontWeightBold : kFontWeightNormal;
  logFont.italic = (style & kStyleItalic) != 0 ? 1 : 0;
  OnFontChanged();
}
