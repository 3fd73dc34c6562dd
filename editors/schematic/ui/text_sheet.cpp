/*
 * Builds the tabbed sheet that edits a text and runs it for grid texts and flags of a schematic.
 * The pages share one working copy, `values`: they read it when they open and write their part
 * back in `OnOK`. Until then a choice lives only in its page's controls, so a page that previews
 * another page's choice asks that page if it was visited and falls back to `values` if not. For an
 * existing text, `ApplyToItem` carries `values` to the item on OK or Apply, and Cancel after an
 * Apply sends the opening state the same way. For a new text nothing reaches the circuit until
 * `CreateTexts` runs after the sheet has closed with OK.
 */
#include "editors/schematic/ui/text_sheet.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "circuit/schematic_item_selection.h"
#include "core/show_message.h"
#include "core/preferences.h"
#include "core/string_table.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/font_ui.h"
#include "platform/ui/control_ids.h"

// One variable serves all sheets built on `CTextSheet`, which hands its address to the sheet base;
// flags and grid texts therefore share a position.
DialogPosition TextSheetPosition;

namespace {


// The text as the edit box shows it (LF) and as the sheet keeps it (CR LF).
QString ShownText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // The pairs go first: if lone CRs were replaced before them, a CR LF would turn into two line
  // breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

std::string KeptText(const QString& shown) {
  QString kept = shown;
  // Pairs are reduced to LF before LFs are widened. Without this step "a CR LF b" would come out
  // as "a CR CR LF b".
  kept.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  kept.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return kept.toStdString();
}

// Six characters hold at most 999999, so what is typed here cannot overflow the int that
// `CStepPage::Read` converts it to. The page is the parent and so deletes the field.
QLineEdit* NumberField(QWidget& page, int id) {
  auto* field = new QLineEdit(&page);
  SetControlId(*field, id);
  field->setMaxLength(6);
  return field;
}

}  // namespace

// ---- CTextPage

CTextPage::CTextPage(CTextSheet& sheet) : CPropertyPage2(kTextPageTemplate), sheet_(sheet) {
  auto* layout = new QVBoxLayout(this);
  edit_ = new QPlainTextEdit(this);
  SetControlId(*edit_, kTextEditBox);
  edit_->setMinimumSize(320, 140);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(edit_);
}

bool CTextPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  // The text is set before the signal is connected, so filling the box does not mark the page as
  // modified.
  edit_->setPlainText(ShownText(sheet_.values.text));
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
  ShowTextLook();
  edit_->setFocus();
  return true;
}

// Fonts and colours may have been changed on other pages since this one was last in view, so the
// look is worked out again at each showing.
void CTextPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  if (visited) ShowTextLook();
}

void CTextPage::ShowTextLook() {
  // A local copy: the font page's unsaved choice is stored into it for the preview, and the
  // sheet's own font stays untouched until OK.
  FontSpec spec = sheet_.values.font;
  if (sheet_.fontPage.visited) sheet_.fontPage.StoreFont(spec);
  // The box shows the words upright even when the text itself is rotated.
  spec.flags &= static_cast<uint8_t>(~kTextOrientationBits);
  CFont2 font;
  CreateFontFromSpec(font, spec);
  edit_->setFont(font.Font());
  int text_color = spec.colorSlot;
  int fill_color = sheet_.values.fillColor;
  if (sheet_.colorPage.visited) {
    text_color = sheet_.colorPage.TextColor();
    fill_color = sheet_.colorPage.FillColor();
  }
  QPalette colors = edit_->palette();
  colors.setColor(QPalette::Text, ColorSlotColor(text_color));
  if (fill_color != kNoColorSlot) colors.setColor(QPalette::Base, ColorSlotColor(fill_color));
  edit_->setPalette(colors);
}

void CTextPage::OnOK() {
  CPropertyPage2::OnOK();
  sheet_.values.text = KeptText(edit_->toPlainText());
}

// ---- CColorPage

CColorPage::CColorPage(CTextSheet& sheet) : CPropertyPage2(kPatternsPageTemplate), sheet_(sheet) {
  auto* layout = new QGridLayout(this);
  const std::array<std::pair<const char*, int>, 3> grids{{{"Text", kTextColorGrid},
                                                          {"Border", kBorderColorGrid},
                                                          {"Fill", kFillColorGrid}}};
  for (size_t i = 0; i < grids.size(); ++i) {
    auto* box = new QGroupBox(QString::fromLatin1(grids[i].first), this);
    auto* column = new QVBoxLayout(box);
    auto* placeholder = new QWidget(box);
    // The id marks the spot for the colour grid; `OnInitDialog` passes the same id to
    // `AttachSimple`.
    SetControlId(*placeholder, grids[i].second);
    column->addWidget(placeholder);
    column->addStretch(1);
    layout->addWidget(box, 0, static_cast<int>(i));
  }
  auto* weight_row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("&Weight"), this);
  weight_ = new QComboBox(this);
  SetControlId(*weight_, kWeightCombo);
  label->setBuddy(weight_);
  weight_row->addWidget(label);
  weight_row->addWidget(weight_);
  weight_row->addStretch(1);
  // Row 1, column 1 puts the weight under the Border group, the one it belongs to.
  layout->addLayout(weight_row, 1, 1);
  layout->setRowStretch(2, 1);
}

bool CColorPage::OnInitDialog() {
  // The order text, border, fill is shared by `grids_`, the colour getters and `OnOK`. The values
  // are set before the grids attach, since each grid is given the address of its own element and
  // `OnOK` reads the choices back from there.
  colors_ = {sheet_.values.font.colorSlot, sheet_.values.lineColor, sheet_.values.fillColor};
  grids_[0].AttachSimple(*this, &colors_[0], kTextColorGrid, false);
  grids_[1].AttachSimple(*this, &colors_[1], kBorderColorGrid, true);
  grids_[2].AttachSimple(*this, &colors_[2], kFillColorGrid, true);
  // Any press on a swatch changes the text's look.
  for (ColorChoice& grid : grids_) {
    // The range includes the "none" swatch; a swatch that a grid does not have comes back null and
    // is skipped.
    for (int index = 0; index <= kNoColorSwatch; ++index) {
      if (CButtonColor* swatch = grid.Swatch(index)) {
        connect(swatch, &QAbstractButton::pressed, this, [this] { MarkModified(); });
      }
    }
  }
  // A stored width of 0 is shown as weight 1, the lowest choice.
  FillNumberCombo(*weight_, kMaxTextLineWidth, std::max(1, sheet_.values.lineWidth));
  // `activated` is sent only for a choice by the user, not when code sets the combo.
  connect(weight_, qOverload<int>(&QComboBox::activated), this, [this](int) { MarkModified(); });
  CPropertyPage2::OnInitDialog();
  return true;
}

void CColorPage::OnOK() {
  CPropertyPage2::OnOK();
  // Only the colour slot of the shared font is written here, so the face, size and orientation
  // bits kept in the same spec survive.
  sheet_.values.font.colorSlot = static_cast<uint8_t>(colors_[0]);
  sheet_.values.lineColor = colors_[1];
  sheet_.values.fillColor = colors_[2];
  sheet_.values.lineWidth = std::clamp(ComboGetOneBased(*weight_), 1, kMaxTextLineWidth);
}

// ---- COrientationPage

namespace {

// Indexed like `buttons_`: Normal, Up, Down, Upside Down. The 270 entry stands before the 180 one,
// and the indexes chosen in `COrientationPage::OnInitDialog` follow the same order, so a change to
// one needs the others changed too.
constexpr std::array<uint8_t, 4> kOrientationOfButton{0, kFontRotated90, kFontRotated270, kFontRotated180};

}  // namespace

COrientationPage::COrientationPage(CTextSheet& sheet) : CPropertyPage2(kOrientationPageTemplate), sheet_(sheet) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QButtonGroup(this);
  const std::array<std::pair<const char*, int>, 4> buttons{{{"Normal", kOrientationNormal},
                                                            {"Up", kOrientationUp},
                                                            {"Down", kOrientationDown},
                                                            {"Upside Down", kOrientationUpsideDown}}};
  for (size_t i = 0; i < buttons.size(); ++i) {
    buttons_[i] = new QRadioButton(QString::fromLatin1(buttons[i].first), this);
    SetControlId(*buttons_[i], buttons[i].second);
    group->addButton(buttons_[i]);
    layout->addWidget(buttons_[i]);
    // `clicked` is not sent by `setChecked`, so choosing the initial button does not mark the
    // page.
    connect(buttons_[i], &QRadioButton::clicked, this, [this] { MarkModified(); });
  }
  layout->addStretch(1);
}

bool COrientationPage::OnInitDialog() {
  const uint8_t bits = sheet_.values.font.flags;
  // With no rotation bit set the choice stays at 0, Normal. If several were set, the first one
  // tested would win.
  size_t chosen = 0;
  if ((bits & kFontRotated90) != 0) {
    chosen = 1;
  } else if ((bits & kFontRotated270) != 0) {
    chosen = 2;
  } else if ((bits & kFontRotated180) != 0) {
    chosen = 3;
  }
  buttons_[chosen]->setChecked(true);
  CPropertyPage2::OnInitDialog();
  return true;
}

void COrientationPage::OnOK() {
  CPropertyPage2::OnOK();
  // The old orientation is cleared and the other flags are kept. The button group lets only one
  // button be checked, so one entry is added: Down, index 2, gives `kFontRotated270`, and Normal
  // adds nothing.
  uint8_t flags = sheet_.values.font.flags & static_cast<uint8_t>(~kTextOrientationBits);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->isChecked()) flags |= kOrientationOfButton[i];
  }
  sheet_.values.font.flags = flags;
}

// ---- CTextFontPage

CTextFontPage::CTextFontPage(CTextSheet& sheet) : CFontPage(kFontPageTemplate), sheet_(sheet) {}

bool CTextFontPage::OnInitDialog() {
  // The base page works through this pointer, so it is set before the base initialises.
  fontSpec = &sheet_.values.font;
  CFontPage::OnInitDialog();
  // The sample follows an unsaved colour choice on the Patterns page, which is not in `values`
  // yet.
  SetSampleColor(sheet_.colorPage.visited ? sheet_.colorPage.TextColor() : sheet_.values.font.colorSlot);
  return true;
}

// ---- CStepPage

CStepPage::CStepPage() : CPropertyPage2(kSteppingPageTemplate) {
  auto* layout = new QGridLayout(this);
  const std::array<std::pair<const char*, int>, 4> fields{{{"Instances X", kInstancesXField},
                                                           {"Pitch X", kPitchXField},
                                                           {"Instances Y", kInstancesYField},
                                                           {"Pitch Y", kPitchYField}}};
  // The fields fill two rows column by column: index 1 (Pitch X) gets row 1, columns 0 and 1;
  // index 2 (Instances Y) gets row 0, columns 2 and 3.
  for (size_t i = 0; i < fields.size(); ++i) {
    auto* label = new QLabel(QString::fromLatin1(fields[i].first), this);
    QLineEdit* field = NumberField(*this, fields[i].second);
    label->setBuddy(field);
    layout->addWidget(label, static_cast<int>(i % 2), static_cast<int>(i / 2) * 2);
    layout->addWidget(field, static_cast<int>(i % 2), static_cast<int>(i / 2) * 2 + 1);
  }
  layout->setRowStretch(2, 1);
}

bool CStepPage::OnInitDialog() {
  // Every opening starts from one copy, five apart across and two down.
  stepping = GridTextStepping{};
  SetDialogFieldFormatted(*this, kInstancesXField, "%d", stepping.instancesX);
  SetDialogFieldFormatted(*this, kPitchXField, "%d", stepping.pitchX);
  SetDialogFieldFormatted(*this, kInstancesYField, "%d", stepping.instancesY);
  SetDialogFieldFormatted(*this, kPitchYField, "%d", stepping.pitchY);
  CPropertyPage2::OnInitDialog();
  return true;
}

GridTextStepping CStepPage::Read() const {
  // A field that is no whole number reads as 0, which the sheet refuses for the counts.
  auto number = [this](int id) {
    bool ok = false;
    // Blanks around the number are ignored: " 3 " reads as 3, while "2.5" and an empty field read
    // as 0.
    const int value = QString::fromStdString(ControlText(*FindControl(*this, id))).trimmed().toInt(&ok);
    return ok ? value : 0;
  };
  return GridTextStepping{number(kInstancesXField), number(kPitchXField), number(kInstancesYField),
                          number(kPitchYField)};
}

void CStepPage::OnOK() {
  CPropertyPage2::OnOK();
  stepping = Read();
}

// ---- CTextSheet

CTextSheet::CTextSheet(const std::string& caption, QWidget* parent, CPropertyPage2* first_page)
    : CPropertySheet2(caption, &TextSheetPosition, parent),
      textPage(*this),
      colorPage(*this),
      orientationPage(*this),
      fontPage(*this) {
  // The order fixes the page indexes 0 to 3, and a Stepping page added later becomes 4, the number
  // `CGridTextSheet::OnOK` uses. The pages are built while the sheet is still under construction,
  // so their constructors may only keep the reference to it.
  AddPage(first_page != nullptr ? *first_page : textPage, "Text");
  AddPage(colorPage, "Patterns");
  AddPage(orientationPage, "Orientation");
  AddPage(fontPage, "Font");
}

// ---- CGridTextSheet

CGridTextSheet::CGridTextSheet(CCirDraw& owner, GridTextItem* edited, bool is_new, GridPoint at, bool flag)
    : CTextSheet(flag ? "Flag" : "Grid Text", &owner),
      view(owner),
      item(edited),
      position(at) {
  isNew = is_new;
  isFlag = flag;
  if (item != nullptr) {
    values = TextValuesOf(*item);
  } else {
    values = NewTextValues(owner.circuit);
  }
  // Taken before any page can write to `values`; `OnCancel` restores from it.
  original = values;
  if (isNew) {
    SetActivePage(0);
    // A flag gets no Stepping page, so `stepPage.visited` stays false and a single copy is made.
    if (!isFlag) AddPage(stepPage, "Stepping");
    // A new text has nothing to apply to before OK.
    if (QWidget* apply = FindControl(*this, kIdApplyNow)) apply->hide();
  }
}

bool CGridTextSheet::OnInitDialog() {
  // The sheet base hides the schematic's cross-hair and moves to the remembered position.
  return CTextSheet::OnInitDialog();
}

void CGridTextSheet::OnOK() {
  // The counts are checked before the base stores the pages and closes the sheet. A page never
  // opened is passed over, because its fields are filled only on opening and would read as 0.
  if (isNew && stepPage.visited) {
    const GridTextStepping read = stepPage.Read();
    if (!SteppingIsValid(read)) {
      ShowMessage("E", kMessageBadInstances);
      // Stepping is the fifth page, so the user is taken to the numbers that were refused.
      SetActivePage(4);
      return;
    }
  }
  CTextSheet::OnOK();
  if (result() != kIdOk) return;  // a page kept the sheet open
  if (isNew) {
    steppingOpened = stepPage.visited;
    // Without the Stepping page one copy is made.
    stepping = steppingOpened ? stepPage.stepping : GridTextStepping{};
  } else if (item != nullptr) {
    ApplyToItem();
  }
}

void CGridTextSheet::Apply() {
  CTextSheet::Apply();
  if (!isNew && item != nullptr) ApplyToItem();
}

void CGridTextSheet::OnCancel() {
  // Read before the base handles the cancel, so the decision rests on the state from before
  // closing.
  const bool was_applied = applied;
  CTextSheet::OnCancel();
  if (was_applied && !isNew && item != nullptr) {
    // Back to the text as it was when the sheet opened.
    values = original;
    ApplyToItem();
  }
}

void CGridTextSheet::ApplyToItem() {
  if (item == nullptr) return;
  // The item is saved once per sheet, before its first change. After several Applies, or an Apply
  // and a Cancel, Undo still has the text as it was when the sheet opened.
  if (firstApply) {
    view.KeepForUndo(EditUndo::kObject, item);
    firstApply = false;
  }
  view.Edit(kEditSettings);
  bool text_changed = false;
  // Two separate results: the return value asks for connectivity to be worked out again, while
  // `text_changed` adds a circuit edit to the settings edit already made for a change of look.
  if (ApplyTextValues(*item, values, &text_changed)) view.circuit.nodes.connectivityChanged = true;
  if (text_changed) view.Edit(kEditCircuit);
  view.FinishEdit();
}

void CGridTextSheet::CreateTexts() {
  // An empty text places nothing, and returning here leaves the edit state and the undo action as
  // they were.
  if (values.text.empty()) return;
  view.ResetEditState(true);
  // The copies belong on the page in view, so it is made current before they are created.
  view.circuit.currentPage = static_cast<int16_t>(view.ActivePage());
  const bool node_snap = (OperationalOptions() & kOptionNodeSnap) != 0;
  // 0 means success; any other result is the number of the message to show.
  const int result = CreateGridTextCopies(view.circuit, values, stepping, position, isFlag, node_snap);
  if (result != 0) {
    ShowMessage("E", result);
  } else {
    view.circuit.nodes.connectivityChanged = true;
    view.Edit(kEditSettings);
  }
  if ((OperationalOptions() & kOptionSelectMode) != 0) view.SetMode(kModeSelect);
  view.SetUndoAction(kUndoObjectsAdded);
  view.FinishEdit();
}

void CGridTextSheet::RunForNew(CCirDraw& view, GridPoint position, bool flag) {
  // A repaint is asked for only when `SelectAll` reports true.
  if (SelectAll(view.circuit, kSelectItems | kSelectGridTexts, 0)) view.InvalidateAll();
  CGridTextSheet sheet(view, nullptr, true, position, flag);
  // The sheet object outlives its dialog, so `values` and `stepping` are still there for
  // `CreateTexts`.
  if (sheet.DoModal() == kIdOk) sheet.CreateTexts();
}

// The result of `DoModal` is not needed, as OK, Apply and Cancel have already dealt with the item.
// The sheet keeps a pointer to `item`, which must stay in place until the sheet closes.
void CGridTextSheet::RunForObject(CCirDraw& view, GridTextItem& item) {
  CGridTextSheet sheet(view, &item, false, GridPoint{item.x, item.y}, item.IsFlag());
  sheet.DoModal();
}
