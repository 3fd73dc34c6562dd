// The bases of every dialog, property sheet and property page of the program, over Qt's dialogs.
// They add what all dialogs share: the program-wide modal depth while a modal run lasts, the
// dialog that initialised last (CurrentDialog), a remembered screen position, the schematic's
// cross-hair hidden while a dialog is open, context help, the hint line of sheets, and the OK,
// Cancel and Apply fan-out of a sheet to the pages that have been shown.
//
// Controls carry the ids of the dialog templates (platform/ui/control_ids.h): OK 1, Cancel 2,
// Help 9 in dialogs; OK 1, Cancel 2, Apply 12321 and Help 57670 in sheets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

class CLastUsed;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;

// Control ids every dialog shares.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdHelp = 9;
constexpr int kIdApplyNow = 12321;
constexpr int kIdSheetHelp = 57670;

// A remembered window position: the screen position of the window's top-left corner. It belongs
// to the caller; (-1, -1) means the window has not been placed yet.
struct DialogPosition {
  int32_t x = -1;
  int32_t y = -1;
};

// The dialog or top-level sheet that initialised last; none once any modal run ends.
extern QWidget* CurrentDialog;

// Places a window from its record: centred over its owner without a record, with the record
// (-1, -1) or with a record off the screen (within 20 pixels of its right or bottom edge);
// otherwise at the record, whose negative coordinates are first pulled to 0.
void PlaceDialogAtSavedPosition(QWidget& window, DialogPosition* record);

// Whether the screen is at least 800 by 600 pixels (the editors then choose their larger layouts).
bool IsScreenLargeEnough();

// A row of push buttons with control ids, right-aligned, for the bottom of a dialog. The button
// of the first id is the default button.
QHBoxLayout* MakeButtonRow(QWidget& dialog, std::initializer_list<std::pair<int, const char*>> buttons);

class CDialog2 : public QDialog {
 public:
  CDialog2(int template_id, DialogPosition* position, QWidget* parent);

  int TemplateId() const { return template_id_; }

  // Runs the dialog modally: the modal depth is raised for the run; CurrentDialog is none after
  // it. Returns the code the dialog ended with (1 OK, 2 Cancel).
  virtual int DoModal();

  // Called once before the dialog is first shown; derived dialogs call the base first.
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int code);
  // Writes the window's screen position into the record, when there is one.
  void SavePosition();
  void OnHelp();

  // The control of an id, or null.
  QWidget* Control(int id) const;
  // The control's rectangle in the dialog's client coordinates (empty when there is none).
  QRect GetControlRect(int id) const;

  DialogPosition* positionRecord;
  int32_t helpId = 0;

 protected:
  // Enter and the default button run OnOK; Esc and the close box run OnCancel.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  void showEvent(QShowEvent* event) override;
  // Adds the OK, Cancel and Help buttons (ids 1, 2, 9) at the bottom of the layout.
  void AddStandardButtons(QVBoxLayout& layout);

 private:
  int template_id_;
  bool initialised_ = false;
};

// The one-line hint bar of a sheet: shows the string-table text of the control under the mouse.
class SheetHintLine : public QLabel {
 public:
  explicit SheetHintLine(QWidget* parent = nullptr);
  // The text of the string id (0 clears the line); a text's part after its first line break is
  // not shown.
  void SetPromptId(int id);
  bool IsShown() const { return !isHidden(); }
};

class CPropertySheet2;

class CPropertyPage2 : public QWidget {
 public:
  explicit CPropertyPage2(int template_id = 0);
  // A page leaves its sheet's list before it goes, so that the tab the sheet shows next while its
  // pages are destroyed is never the page going away.
  ~CPropertyPage2() override;

  // Called when the page is first shown; derived pages call the base first.
  virtual bool OnInitDialog();
  // OK and Cancel of the sheet reach every visited page; a page stops OK by calling
  // Refuse() on its sheet.
  virtual void OnOK();
  virtual void OnCancel();
  // The id whose hint text the control shows: 0 for the page itself, else its control id.
  virtual int ControlIdForHint(const QWidget& control) const;
  void ShowControlHint(const QWidget& control);

  // Marks the page modified: the sheet enables Apply.
  void MarkModified();
  void MarkModifiedOnChange() { MarkModified(); }
  bool IsModified() const { return modified_; }
  void ClearModified() { modified_ = false; }

  CPropertySheet2* Sheet() const { return sheet_; }

  SheetHintLine* hintTarget = nullptr;
  bool visited = false;
  bool pageApplied = false;
  int32_t templateId;
  int32_t hintId;
  CPropertySheet2* childSheet = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CPropertySheet2;
  CPropertySheet2* sheet_ = nullptr;
  bool modified_ = false;
};

class CPropertySheet2 : public QDialog {
 public:
  // The page shown first is *active_page when given, else page 0; the caller's int then follows
  // the page the user switches to.
  CPropertySheet2(const std::string& caption, DialogPosition* position, QWidget* parent,
                  int* active_page = nullptr);
  ~CPropertySheet2() override;

  void AddPage(CPropertyPage2& page, const std::string& title);
  int PageCount() const;
  CPropertyPage2* Page(int index) const;
  CPropertyPage2* ActivePage() const;
  void SetActivePage(int index);

  virtual int DoModal();
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void Apply();
  void OnHelp();
  void EndSheet(int code);
  void SavePosition();
  // A page's OnOK calls it to keep the sheet open; the rest of the pages are not asked.
  void Refuse() { refused = true; }
  // The Apply button is enabled while a page is modified.
  void UpdateApplyButton();
  // A sheet whose changes take effect only with OK has no Apply button.
  void RemoveApplyButton();
  // The mouse came over a control: the hint line's text for a control of the sheet itself (OK,
  // Cancel, Help, Apply).
  void OnSetCursor(const QWidget& control);
  // Shows the hint line below the pages while the program's status bar is shown: the prompt of
  // the control under the mouse appears there. A sheet calls it when it starts.
  void AttachHintLine();

  // Creates the sheet as a visible child of a page of another sheet: its buttons are not shown,
  // its pages' hints go to the outer sheet's line, and OK and Cancel never end it.
  static void CreateEmbedded(CPropertySheet2& sheet, CPropertyPage2& page);

  DialogPosition* positionRecord;
  int* activePageIndex;
  bool embedded = false;
  SheetHintLine hintLine;
  bool applied = false;
  bool refused = false;

 protected:
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CPropertyPage2;
  // A tab change: the page is set up on its first visit and the active page index remembered.
  void OnNotify(int index);
  void VisitPage(CPropertyPage2& page);

  QTabWidget* tabs_;
  QWidget* button_bar_;
  QPushButton* apply_;
  std::vector<CPropertyPage2*> pages_;
  bool initialised_ = false;
  int first_page_ = 0;
};

// An edit control for pages: Esc runs the sheet's Cancel and Enter (without Ctrl) its OK.
class CPropertyEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The self-closing information dialog (template 3890): the text and an OK button. With a delay
// above 0 seconds it runs at once and closes itself after the delay; with 0 nothing is shown.
// Its result is always OK.
class CTimerDialog : public CDialog2 {
 public:
  static constexpr int kTemplateId = 3890;
  static constexpr int kTextId = 100;
  static constexpr int kTimerId = 500;

  CTimerDialog(QWidget* parent, const std::string& text);
  int Result() const { return result_; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The delay is over: the dialog closes with OK.
  void OnTimer();

  QTimer* timer_;
  int result_ = 0;
};

// The delay of self-closing messages in seconds (the main frame's preference; 3 by default).
extern double MessageDelay;

// Dialog fields.
// Formats the value into the field's text ("%.16g" of a double, or "%d" of an int).
void SetDialogFieldFormatted(QWidget& dialog, int id, const char* format, double value);
void SetDialogFieldFormatted(QWidget& dialog, int id, const char* format, int value);
// The field's value (0 when it does not read). With `error`, the reading error (0 on success).
double ReadDialogFieldValue(const QWidget& dialog, int id, int* error = nullptr);
// A text that reads to v within low <= v <= high becomes the value; in every case the field shows
// the value afterwards ("%.16g", or a signed integer). Never reports an error.
void GetDialogFieldValue(QWidget& dialog, double& value, int id, double low, double high);
void ReadDialogFieldInt(QWidget& dialog, int32_t& value, int id, int32_t low, int32_t high);
// Combo boxes counted from 1.
void FillNumberCombo(QComboBox& combo, int count, int selection);
// The slope units of a cursor read-out (Normal, dB/Octave, dB/Decade), item i for unit i.
void FillSlopeUnitCombo(QComboBox& combo);
// The "Slope Calculation" group box of a scales page: the slope unit combo, with its control id.
struct SlopeCalculationGroup {
  QGroupBox* box;
  QComboBox* combo;
};
SlopeCalculationGroup NewSlopeCalculationGroup(QWidget& parent, int combo_id);
void ComboSelectOneBased(QComboBox& combo, int n);
int ComboGetOneBased(const QComboBox& combo);
// Adds the texts of a recent-item list (its filled slots, most recent first) to the combo box's
// list and selects the first.
void FillComboFromList(const CLastUsed& list, QComboBox& combo);
