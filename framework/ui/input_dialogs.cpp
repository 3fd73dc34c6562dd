/*
 * Builds the text entry dialog, the list selection dialog, two edit fields with right-click
 * handling and the number format controls, and adds small screen, beep and key polling helpers.
 * Controls are created in code, given numeric ids, and later looked up by id rather than kept as
 * members, so an id must match between the building, loading and storing steps. The input dialog
 * works on one TEXTEDIT record: the constructor lays out the fields for its templateId,
 * OnInitDialog loads them, OnCommand reacts to buttons, and OnOK writes the results back. The
 * format controls follow a similar path: MakeFormatControls creates them, Attach finds and loads
 * them, and Store turns them back into a code.
 */
#include "framework/ui/input_dialogs.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/message_routes.h"
#include "core/message_sink.h"
#include "core/show_message.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kHeaderFooterTemplate = 158;

constexpr int kStringVariablesMenuMissing = 30992;

// The list dialogs share one remembered position.
DialogPosition ListDialogPosition;

// Gives the starting title for a template. The constructor sets it, and OnInitDialog replaces it
// when the record carries its own caption and kInputSetCaption is set.
const char* TemplateCaption(int template_id) {
  switch (template_id) {
    case kPinNameAnalogDigital:
    case kPinNamePlain:
    case kPinNameInputOutput:
    case kPinNameEnableReference:
    case kPinNamePath:
    case kPinNamePathEnableReference:
      return "Pin Name";
    case 17308:
      return "Find Component";
    case 12202:
      return "Rename Page";
    case 309:
      return "Copy Model";
    case 310:
      return "Go To Parameter";
    case kHeaderFooterTemplate:
      return "Header/Footer";
    default:
      return "Input";
  }
}

// These templates get a QPlainTextEdit as first field instead of a QLineEdit, so code that touches
// first_ has to handle both classes.
bool IsMultiLineTemplate(int template_id) {
  return template_id == 3100 || template_id == 3105 || template_id == kExpandTextTemplate ||
         template_id == kHeaderFooterTemplate;
}

// The range test depends on the numeric order of the pin name ids. A template id added between the
// two ends gets a Delete button too.
bool HasDelete(int template_id) { return template_id >= kPinNameAnalogDigital && template_id <= kPinNamePath; }

// Creates a control, gives it its text and id, and appends it to the layout. The id is what
// FindControl, IsChecked and SetShown search for afterwards, and the parent widget owns the
// control, so callers don't delete it.
template <typename T>
T* Add(QWidget& parent, QLayout& layout, int id, const char* text = nullptr) {
  auto* widget = new T(&parent);
  if (text != nullptr) SetControlText(*widget, text);
  SetControlId(*widget, id);
  layout.addWidget(widget);
  return widget;
}

// A missing control, or one that is not a button, counts as unchecked. OnOK can therefore ask for
// a radio without testing that it exists.
bool IsChecked(const QWidget& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  return button != nullptr && button->isChecked();
}

void SetChecked(QWidget& dialog, int id, bool on) {
  if (auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, id))) button->setChecked(on);
}

void SetShown(QWidget& dialog, int id, bool shown) {
  if (QWidget* control = FindControl(dialog, id)) control->setVisible(shown);
}

std::string FieldTextInputDialogs(const QWidget* field) { return field != nullptr ? ControlText(*field) : std::string(); }

// Limits a field to size - 1 characters (no limit for 0).
void LimitField(QWidget* field, int32_t size) {
  // A size of 5 allows 4 characters. Only a QLineEdit is limited while typing; a multi-line field
  // passes through here unchanged and is cut by CutToLimit in OnOK.
  if (size <= 0 || field == nullptr) return;
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->setMaxLength(std::max(0, size - 1));
}

// Applies the same size - 1 rule when the text is stored: with size 5, "resistor" becomes "resi".
// A size of 0 or less leaves the text as it is.
std::string CutToLimit(std::string text, int32_t size) {
  if (size > 0 && text.size() > static_cast<size_t>(size - 1)) text.resize(size - 1);
  return text;
}

// Turns a Qt key into a one-byte key code. Escape, Return and Enter need their own cases because
// Qt numbers them above 0x01000000: masking Escape with 0xFF would give 0, which PollKeyPress
// reports as no key, and Return would give 4 instead of 13.
int VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (key == Qt::Key_Escape) return 27;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
  if (key == Qt::Key_Space) return 32;
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  return key & 0xFF;
}

// Takes the first key press of a poll.
class KeyPollFilter : public QObject {
 public:
  int key = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Once a key is held, later presses in the same poll go on to their normal receivers.
    // Returning true swallows the press that was taken, so no widget acts on it as well.
    if (key == 0 && event->type() == QEvent::KeyPress) {
      key = VirtualKeyOf(static_cast<QKeyEvent&>(*event));
      return true;
    }
    return false;
  }
};

}  // namespace

// The input dialog.

CInputDlg::CInputDlg(TEXTEDIT& edit)
    : CDialog2(edit.templateId, (edit.flags & kInputHasPosition) ? edit.position : nullptr,
               edit.parent),
      edit_(edit) {
  // Without a help id of its own, the dialog uses its template id as the help topic.
  helpId = (edit.moreFlags & kInputHasHelpId) ? edit.helpId : edit.templateId;
  setWindowTitle(TemplateCaption(edit.templateId));
  BuildLayout();
}

// Creates the controls from top to bottom in the order they are added to the layout. It reads only
// the template id and flags; texts and choices are filled in later by OnInitDialog. second_ is set
// just for the layouts that have a second field, so its users must allow for null.
void CInputDlg::BuildLayout() {
  const int id = edit_.templateId;
  auto* layout = new QVBoxLayout(this);
  if (id == kPinNameAnalogDigital) layout->addWidget(new QLabel("Name", this));
  if (id == kPinNamePath) Add<QLabel>(*this, *layout, kPinInputLabel, "Input");
  // This template starts with the path labels and second field hidden and only radios visible
  // below the name. ShowPathLayout reveals them when the Path radio is clicked.
  if (id == kPinNamePathEnableReference) {
    auto* label = Add<QLabel>(*this, *layout, kPinInputLabel, "Input");
    label->hide();
  }
  if (IsMultiLineTemplate(id)) {
    first_ = Add<QPlainTextEdit>(*this, *layout, kInputFirstField);
  } else {
    first_ = Add<QLineEdit>(*this, *layout, kInputFirstField);
  }
  auto add_radios = [&](std::initializer_list<std::pair<int, const char*>> radios) {
    // The radios share a box of their own as parent, since Qt makes radio buttons with the same
    // parent exclusive.
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (const auto& [radio_id, text] : radios) {
      auto* radio = Add<QRadioButton>(*box, *row, radio_id, text);
      // The clicked signal comes from the user's click and not from setChecked, so preselecting a
      // radio in OnInitDialog does not run OnCommand.
      connect(radio, &QRadioButton::clicked, this, [this, radio_id] { OnCommand(radio_id); });
    }
    layout->addWidget(box);
  };
  switch (id) {
    case kPinNameAnalogDigital: {
      add_radios({{kPinRadioFirst, "Analog"}, {kPinRadioSecond, "Digital"}});
      auto* hidden = Add<QCheckBox>(*this, *layout, kPinHiddenCheck, "Hidden pin");
      connect(hidden, &QCheckBox::clicked, this, [this] { OnCommand(kPinHiddenCheck); });
      Add<QLabel>(*this, *layout, kPinConnectLabel, "Connect pin to node");
      second_ = Add<QLineEdit>(*this, *layout, kInputSecondField);
      break;
    }
    case kPinNameInputOutput:
      add_radios({{kPinRadioFirst, "Input"}, {kPinRadioSecond, "Output"}});
      break;
    case kPinNameEnableReference:
      add_radios({{kPinRadioFirst, "Enable"}, {kPinRadioSecond, "Reference"}});
      break;
    case kPinNamePath:
      Add<QLabel>(*this, *layout, kPinOutputLabel, "Output");
      second_ = Add<QLineEdit>(*this, *layout, kInputSecondField);
      break;
    case kPinNamePathEnableReference:
      Add<QLabel>(*this, *layout, kPinOutputLabel, "Output")->hide();
      second_ = Add<QLineEdit>(*this, *layout, kInputSecondField);
      second_->hide();
      add_radios({{kPinRadioFirst, "Path"}, {kPinRadioSecond, "Enable"}, {kPinRadioThird, "Reference"}});
      break;
    case kHeaderFooterTemplate:
      // The header above, the footer below, each of several lines.
      second_ = Add<QPlainTextEdit>(*this, *layout, kInputSecondField);
      break;
    default:
      if (id == 309 || (edit_.flags & kInputSecondFieldFlag)) second_ = Add<QLineEdit>(*this, *layout, kInputSecondField);
      break;
  }
  if (id == 3100 || id == 3105) {
    auto* row = new QHBoxLayout();
    auto* font = Add<QPushButton>(*this, *row, kInputFont, "&Font...");
    connect(font, &QPushButton::clicked, this, [this] { OnCommand(kInputFont); });
    if (id == 3100) {
      auto* color = Add<QPushButton>(*this, *row, kInputColor, "Color...");
      connect(color, &QPushButton::clicked, this, [this] { OnCommand(kInputColor); });
    }
    row->addStretch();
    layout->addLayout(row);
  }
  if (HasDelete(id)) {
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* remove = Add<QPushButton>(*this, *row, kInputDelete, "&Delete");
    // Keeps Enter in a text field from pressing Delete by becoming the default button.
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, [this] { OnCommand(kInputDelete); });
    layout->addLayout(row);
  }
  AddStandardButtons(*layout);
  if (id == kExpandTextTemplate) resize(520, 200);
}

void CInputDlg::ApplyFieldFont() {
  font_.DeleteObject();
  CreateFontFromSpec(font_, edit_.font);
  first_->setFont(font_.Font());
}

// Paints the first field in the colour slot of its font. The background is slot 15 unless the text
// has that same colour, in which case slot 0 is used so that the text stays readable. The
// comparison is on the colour values, so a different slot holding the same colour also switches
// the background.
void CInputDlg::OnCtlColor() {
  if (!(edit_.flags & kInputColoredText)) return;
  const int color = edit_.font.colorSlot;
  const int background = ColorRef(color) == ColorRef(15) ? 0 : 15;
  QPalette palette = first_->palette();
  palette.setColor(QPalette::Text, ColorSlotColor(color));
  palette.setColor(QPalette::Base, ColorSlotColor(background));
  first_->setPalette(palette);
  first_->update();
}

void CInputDlg::ShowConnectField(bool shown) {
  SetShown(*this, kInputSecondField, shown);
  SetShown(*this, kPinConnectLabel, shown);
}

// Turns the three-way pin dialog into the path dialog in place. Changing templateId matters beyond
// the display: OnOK then finds no radio case for it and leaves choice alone, and whoever reads the
// record can tell from the id that a path was chosen.
void CInputDlg::ShowPathLayout() {
  edit_.templateId = kPinNamePath;
  for (int radio : {kPinRadioFirst, kPinRadioSecond, kPinRadioThird}) SetShown(*this, radio, false);
  for (int shown : {kPinInputLabel, kPinOutputLabel, kInputSecondField}) SetShown(*this, shown, true);
}

// Loads the record into the controls. The result is false when the focus was placed here, on OK
// for a read-only dialog or on the first field for kInputFocusField, and true when it was left to
// the default. The field request is handled last, so it wins if both flags are set.
bool CInputDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  SetControlText(*first_, edit_.text);
  LimitField(first_, edit_.textLimit);
  if ((edit_.flags & kInputSecondFieldFlag) && second_ != nullptr) {
    SetControlText(*second_, edit_.secondText);
    LimitField(second_, edit_.secondLimit);
  }
  if ((edit_.moreFlags & kInputSetCaption) && edit_.caption != nullptr) setWindowTitle(edit_.caption);
  bool focus_set = false;
  if (edit_.moreFlags & kInputReadOnly) {
    if (QWidget* ok = Control(kIdOk)) {
      ok->setFocus();
      initial_focus_ = ok;
    }
    // The first field may be either class, so both casts are tried and the one that fits takes
    // effect.
    if (auto* line = qobject_cast<QLineEdit*>(first_)) line->setReadOnly(true);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(first_)) plain->setReadOnly(true);
    focus_set = true;
  }
  if (edit_.flags & kInputUseFont) {
    edit_.font.flags &= 0x0F;  // no rotation in a field
    ApplyFieldFont();
  }
  OnCtlColor();
  switch (edit_.templateId) {
    case kPinNameAnalogDigital:
      // Only 'd' selects Digital; any other value, including an unset one, falls back to Analog.
      SetChecked(*this, edit_.choice == 'd' ? kPinRadioSecond : kPinRadioFirst, true);
      SetChecked(*this, kPinHiddenCheck, edit_.hiddenPin != 0);
      // The connect field belongs to hidden pins only. It is set here directly because SetChecked
      // does not emit clicked.
      ShowConnectField(edit_.hiddenPin != 0);
      break;
    case kPinNameInputOutput:
      SetChecked(*this, edit_.choice == 'o' ? kPinRadioSecond : kPinRadioFirst, true);
      break;
    case kPinNameEnableReference:
      SetChecked(*this, edit_.choice == 'e' ? kPinRadioFirst : kPinRadioSecond, true);
      break;
    case kPinNamePathEnableReference:
      // Path is not preselected here: 'e' gives Enable and anything else gives Reference.
      SetChecked(*this, edit_.choice == 'e' ? kPinRadioSecond : kPinRadioThird, true);
      break;
    default:
      break;
  }
  if (edit_.moreFlags & kInputFocusField) {
    first_->setFocus();
    initial_focus_ = first_;
    return false;
  }
  return !focus_set;
}

void CInputDlg::OnCommand(int id) {
  switch (id) {
    case kInputDelete:
      // Ends the dialog without going through OnOK, so the typed text is not copied to the record;
      // the caller only sees kInputDelete as the result.
      EndDialog(kInputDelete);
      break;
    case kInputColor:
      // Colour and font choices go straight into edit_.font rather than waiting for OnOK, so
      // cancelling the dialog does not restore the former values there.
      if (RunColorDialogByte(this, edit_.font.colorSlot)) OnCtlColor();
      first_->update();
      break;
    case kInputFont:
      ChooseFontForSpec(this, edit_.font);
      first_->setFocus();
      ApplyFieldFont();
      break;
    case kPinRadioFirst:
      if (edit_.templateId == kPinNamePathEnableReference && IsChecked(*this, kPinRadioFirst)) ShowPathLayout();
      break;
    case kPinHiddenCheck:
      ShowConnectField(IsChecked(*this, kPinHiddenCheck));
      break;
    default:
      break;
  }
}

// Copies the controls back to the record and closes the dialog. A read-only dialog keeps its first
// text untouched, while the second text is stored whenever its flag is set, even if the field is
// currently hidden.
void CInputDlg::OnOK() {
  const bool read_only = (edit_.moreFlags & kInputReadOnly) != 0;
  if (!read_only) edit_.text = CutToLimit(FieldTextInputDialogs(first_), edit_.textLimit);
  if (edit_.flags & kInputSecondFieldFlag) edit_.secondText = CutToLimit(FieldTextInputDialogs(second_), edit_.secondLimit);
  switch (edit_.templateId) {
    case kPinNameAnalogDigital:
      // Each radio is tested separately, so choice keeps its earlier value if neither is checked.
      if (IsChecked(*this, kPinRadioFirst)) edit_.choice = 'a';
      if (IsChecked(*this, kPinRadioSecond)) edit_.choice = 'd';
      edit_.hiddenPin = IsChecked(*this, kPinHiddenCheck) ? 1 : 0;
      break;
    case kPinNameInputOutput:
      edit_.choice = IsChecked(*this, kPinRadioFirst) ? 'i' : 'o';
      break;
    case kPinNameEnableReference:
      if (IsChecked(*this, kPinRadioFirst)) edit_.choice = 'e';
      if (IsChecked(*this, kPinRadioSecond)) edit_.choice = 'r';
      break;
    case kPinNamePathEnableReference:
      if (IsChecked(*this, kPinRadioSecond)) edit_.choice = 'e';
      if (IsChecked(*this, kPinRadioThird)) edit_.choice = 'r';
      break;
    default:
      break;
  }
  EndDialog(kIdOk);
}

// Runs the dialog modally and returns the id it was ended with, such as kIdOk or kInputDelete. The
// template id in the record may differ afterwards, as ShowPathLayout can change it.
int RunInputDialog(TEXTEDIT& edit) {
  CInputDlg dialog(edit);
  return dialog.DoModal();
}

// The list selection dialog.

CGetMultSelectDlg::CGetMultSelectDlg(int template_id, QWidget* parent, bool sorted)
    : CDialog2(template_id, &ListDialogPosition, parent), templateId(template_id) {
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(*list_, kSelectList);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSortingEnabled(sorted);
  layout->addWidget(list_);
  AddStandardButtons(*layout);
}

// Fills the list from itemTexts, so the texts, caption, flags and initial selection must be set
// before this runs.
bool CGetMultSelectDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (size_t n = 0; n < itemTexts.size(); ++n) {
    auto* item = new QListWidgetItem(QString::fromStdString(itemTexts[n]));
    // Remembers the index in itemTexts, because sorting can move an item to another row.
    item->setData(Qt::UserRole, static_cast<int>(n));
    list_->addItem(item);
  }
  if (list_->isSortingEnabled()) list_->sortItems();
  // The initial selection is a row of the list as shown, after sorting, not an index in itemTexts;
  // -1 selects nothing.
  if (initialSelection != -1 && initialSelection < list_->count()) list_->item(initialSelection)->setSelected(true);
  setWindowTitle(QString::fromStdString(caption));
  if (listFlags & kListHalfTabStop) {
    // One tab stop at half the list's width.
    list_->setProperty("qntr_tab_stop", list_->width() / 2);
  }
  return true;
}

// Reports the selected entries from top to bottom, either as rows or as original indexes. With
// texts "b", "a" in a sorted list, choosing "a" gives row 0, but item number 1 when
// kListReportItemNumbers is set.
void CGetMultSelectDlg::OnOK() {
  selectedItems.clear();
  for (int row = 0; row < list_->count(); ++row) {
    if (!list_->item(row)->isSelected()) continue;
    selectedItems.push_back((listFlags & kListReportItemNumbers) ? list_->item(row)->data(Qt::UserRole).toInt() : row);
  }
  selectedCount = static_cast<int32_t>(selectedItems.size());
  EndDialog(kIdOk);
}

// Edit controls.

void CEdit2::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    setFocus();
    if (onCommand) onCommand(ControlIdOf(*this), kEditRightClick);
  }
  QLineEdit::mousePressEvent(event);
}

// A right press opens the variables menu and is not passed on to QLineEdit. If no menu builder was
// supplied, an error message is shown instead.
void CEditExpr::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    setFocus();
    if (!buildVariablesMenu) {
      ShowMessage("E", kStringVariablesMenuMissing);
      return;
    }
    // The menu is built at the first right click and kept. Connecting it in the same block
    // matters, since connecting at every click would run a chosen command several times.
    if (menu_ == nullptr) {
      menu_ = new QMenu(this);
      buildVariablesMenu(*menu_);
      // Each action must carry its command number as data; that number is what reaches
      // applyCommand.
      connect(menu_, &QMenu::triggered, this, [this](QAction* action) { OnCommand(action->data().toInt()); });
    }
    const QPoint at = event->globalPosition().toPoint();
    // Centres the menu below the pointer: at x 300 with a menu 120 wide, its left edge is at 240.
    // popup returns at once, so the choice arrives later through the triggered signal.
    menu_->popup(QPoint(at.x() - menu_->sizeHint().width() / 2, at.y()));
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void CEditExpr::OnCommand(int command) {
  if (applyCommand) applyCommand(*this, command);
}

// The number format control.

QWidget* MakeFormatControls(QWidget& parent, int base_id, const char* title) {
  // Control ids are base_id plus a fixed offset, so one page can hold several such groups if their
  // bases are far enough apart. The same base must be given to Attach.
  auto* group = new QGroupBox(title, &parent);
  auto* layout = new QVBoxLayout(group);
  Add<QRadioButton>(*group, *layout, base_id + kFormatScientific, "Scientific");
  Add<QRadioButton>(*group, *layout, base_id + kFormatEngineering, "Engineering");
  Add<QRadioButton>(*group, *layout, base_id + kFormatNone, "None");
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel("Digits", group));
  auto* digits = Add<QLineEdit>(*group, *row, base_id + kFormatDigits);
  digits->setMaximumWidth(40);
  // The spin box shows only its arrows; its buddy is the digits field.
  auto* spin = Add<QSpinBox>(*group, *row, base_id + kFormatSpin);
  spin->setFixedWidth(spin->sizeHint().height());
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  row->addStretch();
  layout->addLayout(row);
  return group;
}

// Finds the controls made with the same base id and loads the code into them. The range is set
// before Show so that a value up to 16 is accepted by the spin box.
void CFormatCtrl::Attach(QWidget& page, const std::string& code, int base_id) {
  baseId = base_id;
  spin_ = qobject_cast<QSpinBox*>(FindControl(page, base_id + kFormatSpin));
  digits_ = qobject_cast<QLineEdit*>(FindControl(page, base_id + kFormatDigits));
  if (spin_ != nullptr) {
    spin_->setRange(0, 16);
    if (digits_ != nullptr) {
      QLineEdit* digits = digits_;
      // The lambda holds the digits field itself and uses it as context, so the connection does
      // not depend on this object and ends when the field is destroyed.
      QObject::connect(spin_, &QSpinBox::valueChanged, digits, [digits](int value) { digits->setText(QString::number(value)); });
    }
  }
  Show(page, code);
}

// Splits a code into its leading digits and its letter: "6E" selects Scientific with 6 digits,
// "4G" selects None with 4, and "5" without a letter selects Engineering. A code that starts with
// no digit shows 0.
void CFormatCtrl::Show(QWidget& page, const std::string& code) {
  int radio = kFormatEngineering;
  if (code.find_first_of("Ee") != std::string::npos) {
    radio = kFormatScientific;
  } else if (code.find_first_of("Gg") != std::string::npos) {
    radio = kFormatNone;
  }
  SetChecked(page, baseId + radio, true);
  int digits = 0;
  for (char c : code) {
    // Stopping once the value has passed 16 keeps a long run of digits from overflowing the int.
    if (c < '0' || c > '9' || digits > 16) break;
    digits = digits * 10 + (c - '0');
  }
  if (spin_ != nullptr) spin_->setValue(std::min(digits, 16));
  if (digits_ != nullptr) digits_->setText(QString::number(digits));
}

// Builds the code from the controls and hands it to SetFormatCode: 6 digits give "6E" for
// Scientific, "6" for Engineering and "6G" otherwise. Empty text or text with a non-digit counts
// as 0, and "20" is lowered to 16, which is also written back to the field.
void CFormatCtrl::Store(QWidget& page, FormatCode& format) {
  const std::string typed = digits_ != nullptr ? digits_->text().trimmed().toStdString() : std::string();
  unsigned long digits = 0;
  bool number = !typed.empty();
  for (char c : typed) {
    if (c < '0' || c > '9') {
      number = false;
      break;
    }
    // Capping at 1000 on every step prevents overflow on long input and still leaves the value
    // above 16 for the test below.
    digits = std::min<unsigned long>(digits * 10 + static_cast<unsigned long>(c - '0'), 1000);
  }
  if (!number) digits = 0;
  if (digits > 16) {
    digits = 16;
    if (digits_ != nullptr) digits_->setText("16");
  }
  if (spin_ != nullptr) {
    // Without the blocker, changing the spin box would send valueChanged and overwrite the text in
    // the digits field.
    const QSignalBlocker block(spin_);
    spin_->setValue(static_cast<int>(digits));
  }
  std::string code = std::to_string(digits);
  if (IsChecked(page, baseId + kFormatScientific)) {
    code += "E";
  } else if (!IsChecked(page, baseId + kFormatEngineering)) {
    code += "G";
  }
  SetFormatCode(format, code);
}

// Passes the field's text to SetFormatCode, then shows the resulting code in the field. The page
// is marked modified only if the stored code differs from before; the return value is
// SetFormatCode's own result. A missing field is treated as empty text.
bool EditFormatCode(FormatCode& format, QWidget& page, int control_id) {
  const std::string before = format.code;
  QWidget* field = FindControl(page, control_id);
  const bool changed = SetFormatCode(format, field != nullptr ? ControlText(*field) : std::string());
  if (format.code != before) {
    if (auto* owner = dynamic_cast<CPropertyPage2*>(&page)) owner->MarkModified();
  }
  if (field != nullptr) SetControlText(*field, format.code);
  return changed;
}

// Window utilities.

QRect GetWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The fixed rectangle is used when there is no primary screen, so callers still get a usable
  // size.
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool RectsIntersect(const QRect& a, const QRect& b) { return a.intersects(b); }

// Gives the control's rectangle in the dialog's coordinates, not the screen's, also for a control
// nested in other widgets. A missing control yields a null rectangle.
QRect GetDlgItemClientRect(const QWidget& dialog, int control_id) {
  const QWidget* control = FindControl(dialog, control_id);
  if (control == nullptr) return {};
  return QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
}

void WarningBeep(int) {
  MessageRoutes& routes = ProgramMessageRoutes();
  // Tests that the callback is set before calling it; an unset callback means silence, the same as
  // sound switched off.
  if (!routes.sound_enabled || !routes.sound_enabled()) return;
  if (routes.sink != nullptr) {
    routes.sink->PlaySound(0);
  } else {
    QApplication::beep();
  }
}

// Returns the code of a key press waiting in the event queue, or 0 if there was none; it does not
// wait. Other pending events are handled during the call too, so handlers of the program may run
// before it returns.
int PollKeyPress() {
  KeyPollFilter filter;
  qApp->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&filter);
  return filter.key;
}
