// The small reusable pieces of the dialogs: the generic input dialog (one or two text fields with
// optional font, colour, radio choices and a Delete button), the list selection dialog, the edit
// controls with a right-click behaviour, the number format control of property pages, and a few
// window utilities (work area, rectangle overlap, control rectangles, the warning beep, the key
// poll of long runs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QRect>

#include "core/font_spec.h"
#include "core/format_code.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/font_ui.h"

class QListWidget;
class QMenu;
class QSpinBox;

// Control ids of the input dialog.
constexpr int kInputFirstField = 10;
constexpr int kInputSecondField = 205;
constexpr int kInputDelete = 25;
constexpr int kInputColor = 31;
constexpr int kInputFont = 18022;
constexpr int kPinRadioFirst = 5900;
constexpr int kPinRadioSecond = 5901;
constexpr int kPinRadioThird = 5902;
constexpr int kPinInputLabel = 5906;
constexpr int kPinOutputLabel = 5907;
constexpr int kPinHiddenCheck = 5908;
constexpr int kPinConnectLabel = 5909;

// The pin-name dialog templates.
constexpr int kPinNameAnalogDigital = 3109;
constexpr int kPinNamePlain = 3110;
constexpr int kPinNameInputOutput = 3111;
constexpr int kPinNameEnableReference = 3112;
constexpr int kPinNamePath = 3113;
constexpr int kPinNamePathEnableReference = 3114;

// The multi-line text box of a field too long for its line (a grid cell's Expand...): the edit
// with OK and Cancel only.
constexpr int kExpandTextTemplate = 3103;

// Bits of TEXTEDIT::flags.
constexpr uint8_t kInputUseFont = 0x01;
constexpr uint8_t kInputColoredText = 0x02;
constexpr uint8_t kInputSecondFieldFlag = 0x40;
constexpr uint8_t kInputHasPosition = 0x80;
// Bits of TEXTEDIT::moreFlags.
constexpr uint8_t kInputSetCaption = 0x01;
constexpr uint8_t kInputReadOnly = 0x02;
constexpr uint8_t kInputFocusField = 0x04;
constexpr uint8_t kInputHasHelpId = 0x08;

// The description of one input dialog; the caller owns it and reads it after OK.
struct TEXTEDIT {
  std::string text;
  int32_t textLimit = 0;  // size including the terminator; 0 no limit
  std::string secondText;
  int32_t secondLimit = 0;
  const char* caption = nullptr;
  FontSpec font;
  uint8_t flags = 0;
  uint8_t moreFlags = 0;
  int32_t choice = 0;
  QWidget* parent = nullptr;
  int32_t templateId = 0;
  int32_t hiddenPin = 0;
  DialogPosition* position = nullptr;
  int32_t helpId = 0;
};

// Runs the input dialog of the record: 1 OK, 2 Cancel or 25 Delete.
int RunInputDialog(TEXTEDIT& edit);

class CInputDlg : public CDialog2 {
 public:
  explicit CInputDlg(TEXTEDIT& edit);
  bool OnInitDialog() override;
  void OnOK() override;
  // A command from a control of the dialog.
  void OnCommand(int id);
  // Where the focus went in OnInitDialog (0 when the framework places it).
  QWidget* InitialFocus() const { return initial_focus_; }

 private:
  void BuildLayout();
  void ApplyFieldFont();
  // With coloured text, the first field's text in its font's colour on black or white, whichever
  // stands out.
  void OnCtlColor();
  void ShowPathLayout();
  void ShowConnectField(bool shown);

  TEXTEDIT& edit_;
  CFont2 font_;
  QWidget* first_ = nullptr;
  QWidget* second_ = nullptr;  // a line, or several for the header and footer
  QWidget* initial_focus_ = nullptr;
};

// The list selection dialog: the caller fills caption, items and flags, runs it, and reads the
// selected items after OK.
constexpr int kSelectList = 101;
constexpr int32_t kListReportItemNumbers = 0x01;
constexpr int32_t kListHalfTabStop = 0x02;

class CGetMultSelectDlg : public CDialog2 {
 public:
  CGetMultSelectDlg(int template_id, QWidget* parent, bool sorted = false);
  bool OnInitDialog() override;
  void OnOK() override;
  QListWidget* List() const { return list_; }

  int32_t templateId;
  std::string caption;
  std::vector<std::string> itemTexts;
  int32_t selectedCount = 0;
  std::vector<int32_t> selectedItems;
  int32_t initialSelection = 0;
  int32_t listFlags = 0;

 private:
  QListWidget* list_;
};

// Notification code of CEdit2's right-button press.
constexpr int kEditRightClick = 0x700;

// An edit control that tells its owner about a right-button press (after taking the focus).
class CEdit2 : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Called with the control id and kEditRightClick.
  std::function<void(int id, int code)> onCommand;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// An expression field whose right-click menu inserts variables, functions and operators. The
// menu is built on the first right-click by the owner's builder and then kept.
class CEditExpr : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Fills the menu (each action's data is its command id); none yet: the press shows a message
  // that the menu is not available.
  std::function<void(QMenu& menu)> buildVariablesMenu;
  // Applies a picked command to the field's text.
  std::function<void(CEditExpr& field, int command)> applyCommand;
  QMenu* VariablesMenu() const { return menu_; }
  void OnCommand(int command);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QMenu* menu_ = nullptr;
};

// The number format control of a property page: radio buttons "Scientific", "Engineering",
// "None" (base + 5801-5803), the digits field (base + 5804) and its spin box (base + 5805).
constexpr int kFormatScientific = 5801;
constexpr int kFormatEngineering = 5802;
constexpr int kFormatNone = 5803;
constexpr int kFormatDigits = 5804;
constexpr int kFormatSpin = 5805;

// Builds the five controls of a format control (for page layouts) under `parent`.
QWidget* MakeFormatControls(QWidget& parent, int base_id, const char* title);

class CFormatCtrl {
 public:
  // Binds the controls of the page from base_id, sets the range 0 to 16, shows the code.
  void Attach(QWidget& page, const std::string& code, int base_id);
  void Show(QWidget& page, const std::string& code);
  // Builds a code from the controls: a digit count above 16 becomes 16 (and is shown), a text
  // that is not a number reads 0. Stores it with SetFormatCode.
  void Store(QWidget& page, FormatCode& format);
  int baseId = 0;

 private:
  QSpinBox* spin_ = nullptr;
  QLineEdit* digits_ = nullptr;
};

// Reads a code typed into a page field, normalises it, writes it back; the page is marked
// modified when the code differs from the one held before. Returns true when the text had to be
// corrected (the caller then beeps).
bool EditFormatCode(FormatCode& format, QWidget& page, int control_id);

// Window utilities.
QRect GetWorkArea();
bool RectsIntersect(const QRect& a, const QRect& b);
// The control's rectangle in the dialog's client coordinates; empty when there is none.
QRect GetDlgItemClientRect(const QWidget& dialog, int control_id);
// Plays the default sound while the Sound option is on.
void WarningBeep(int unused = 0);
// Handles pending events until a key press is found, which is taken without being delivered and
// whose key code is returned (27 for Esc); 0 when no key was pressed.
int PollKeyPress();
