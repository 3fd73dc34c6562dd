/*
 * Runs modal dialogs and tabbed property sheets, and moves numbers between variables and dialog
 * fields. A dialog or sheet sets itself up once, at its first show or in DoModal, and blocks the
 * cross-hair then; closing it saves its position and lifts the block. A sheet sets a page up when
 * its tab is first shown and passes OK, Cancel and Apply only to pages set up that way, in the
 * order they were added. CurrentDialog is shared by all of them and is cleared when a modal run
 * returns.
 */
#include "framework/ui/dialog_base.h"

#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/key_value_parsers.h"
#include "core/last_used.h"
#include "core/number_parse.h"
#include "core/program_state.h"
#include "core/string_table.h"
#include "engine/run_status.h"
#include "expr/constant_expression.h"
#include "framework/ui/dialog_host.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/open_analysis.h"

// Set by the OnInitDialog of a dialog or of a sheet that is not embedded; it does not own the
// window.
QWidget* CurrentDialog = nullptr;
// In seconds. At zero or below CTimerDialog shows nothing.
double MessageDelay = 3.0;

namespace {

constexpr double kDefaultMessageDelay = 3.0;
// A remembered position this close to the screen's right or bottom edge is not used.
constexpr int kOffScreenMargin = 20;
// Dialog fields read and write at most this many characters.
constexpr int kFieldTextLimit = 100;

// Hint texts of the sheet's own buttons.
constexpr int kHintOk = 18001;
constexpr int kHintCancel = 18002;
constexpr int kHintHelp = 18009;
constexpr int kHintApply = 18012;

const ProgramStateJoin kDialogBaseReset([] {
  CurrentDialog = nullptr;
  MessageDelay = kDefaultMessageDelay;
});

// The fixed rectangle serves only when Qt reports no screen at all.
QRect ScreenRect(const QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Centres on the owner's window if that is visible, else on the screen. For an owner of 800 by 600
// at (100, 100) and a window of 300 by 200, x is 100 + 500 / 2 = 350 and y is 100 + 400 / 2 = 300.
void CentreWindow(QWidget& window) {
  const QWidget* owner = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
  const QRect area = owner != nullptr && owner->isVisible() ? owner->frameGeometry()
                                                            : ScreenRect(window);
  const QSize size = window.frameGeometry().size();
  window.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

std::string FieldText(const QWidget& dialog, int id) {
  const QWidget* control = FindControl(dialog, id);
  if (control == nullptr) return {};
  std::string text = ControlText(*control);
  // Keeps 99 bytes, as many as the formatted setters can write into their buffer beside the
  // closing zero.
  if (text.size() > kFieldTextLimit - 1) text.resize(kFieldTextLimit - 1);
  return text;
}

void SetFieldText(QWidget& dialog, int id, const std::string& text) {
  if (QWidget* control = FindControl(dialog, id)) SetControlText(*control, text);
}

}  // namespace

void PlaceDialogAtSavedPosition(QWidget& window, DialogPosition* record) {
  if (record == nullptr) {
    CentreWindow(window);
    return;
  }
  const QRect screen = ScreenRect(window);
  // On a screen 1920 wide a saved x of 1899 is used and 1900 is not. On a height of 1080 a y of
  // 1060 is still used and 1061 is not. The pair (-1, -1) stands for no saved position.
  if (record->x + kOffScreenMargin >= screen.width() || record->y + kOffScreenMargin > screen.height() ||
      (record->x == -1 && record->y == -1)) {
    CentreWindow(window);
    return;
  }
  // Other negative coordinates move to the edge, and the record itself is corrected: (-1, 50)
  // becomes (0, 50).
  if (record->x < 0) record->x = 0;
  if (record->y < 0) record->y = 0;
  window.move(record->x, record->y);
}

bool IsScreenLargeEnough() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr && screen->geometry().width() >= 800 && screen->geometry().height() >= 600;
}

// The first button listed becomes the default one, which Enter presses. The layout comes back
// without a parent, so the caller has to put it into a layout or widget.
QHBoxLayout* MakeButtonRow(QWidget& dialog, std::initializer_list<std::pair<int, const char*>> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  bool first = true;
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    SetControlId(*button, id);
    // In a QDialog an auto-default button becomes the default when it gets the focus; turning that
    // off keeps Enter on the first button.
    button->setAutoDefault(false);
    if (first) button->setDefault(true);
    first = false;
    row->addWidget(button);
  }
  return row;
}

// ---- CDialog2

CDialog2::CDialog2(int template_id, DialogPosition* position, QWidget* parent)
    : QDialog(parent), positionRecord(position), template_id_(template_id) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void CDialog2::AddStandardButtons(QVBoxLayout& layout) {
  layout.addLayout(MakeButtonRow(*this, {{kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdHelp, "&Help"}}));
  // The buttons can be looked up by id only after MakeButtonRow has made them as children of the
  // dialog.
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

void CDialog2::showEvent(QShowEvent* event) {
  if (!initialised_) {
    // Set before the set-up runs, so that a show event during OnInitDialog cannot start it again.
    initialised_ = true;
    // The size has to be final before OnInitDialog, which may centre the window by it.
    adjustSize();
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

// Set-up happens before the modal run, so the show event that follows finds it done and skips it.
int CDialog2::DoModal() {
  if (!initialised_) {
    initialised_ = true;
    adjustSize();
    OnInitDialog();
  }
  const int result = RunModalDialog(*this);
  CurrentDialog = nullptr;
  return result;
}

bool CDialog2::OnInitDialog() {
  // The cross-hair stays blocked until EndDialog calls RefreshActiveSchematic, so a derived dialog
  // should close through EndDialog.
  HideCrossHairForDialog();
  CurrentDialog = this;
  PlaceDialogAtSavedPosition(*this, positionRecord);
  return true;
}

void CDialog2::SavePosition() {
  if (positionRecord == nullptr) return;
  // pos() includes the window frame, as move() does, so the saved point puts the window back in
  // the same place.
  positionRecord->x = pos().x();
  positionRecord->y = pos().y();
}

void CDialog2::EndDialog(int code) {
  SavePosition();
  done(code);
  // Lifts the cross-hair block and repaints the circuit on top, once the dialog has ended.
  RefreshActiveSchematic();
}

void CDialog2::OnOK() { EndDialog(kIdOk); }

void CDialog2::OnCancel() { EndDialog(kIdCancel); }

void CDialog2::OnHelp() { ShowContextHelp(helpId); }

QWidget* CDialog2::Control(int id) const { return FindControl(*this, id); }

QRect CDialog2::GetControlRect(int id) const {
  const QWidget* control = Control(id);
  if (control == nullptr) return {};
  // mapTo gives the place within the dialog even for a control nested in a group box.
  return QRect(control->mapTo(this, QPoint(0, 0)), control->size());
}

// ---- SheetHintLine

SheetHintLine::SheetHintLine(QWidget* parent) : QLabel(parent) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setTextFormat(Qt::PlainText);
  setMinimumHeight(fontMetrics().height() + 6);
  // Hidden until AttachHintLine shows it; while it is hidden, hints are not looked up.
  hide();
}

void SheetHintLine::SetPromptId(int id) {
  std::string text = id == 0 ? std::string() : StringText(id);
  // Only the first line of a string is shown; whatever follows the line break is dropped.
  if (const size_t line_break = text.find('\n'); line_break != std::string::npos) text.resize(line_break);
  setText(QString::fromStdString(text));
}

// ---- CPropertyPage2

CPropertyPage2::CPropertyPage2(int template_id) : templateId(template_id), hintId(template_id) {}

CPropertyPage2::~CPropertyPage2() {
  // Page and sheet may be destroyed in either order: the page takes itself off the list here, and
  // the sheet's destructor clears the back pointers of pages that outlive it.
  if (sheet_ != nullptr) std::erase(sheet_->pages_, this);
}

bool CPropertyPage2::OnInitDialog() {
  // OK, Cancel and Apply pass over a page without this flag, so an override of OnInitDialog has to
  // call this one.
  visited = true;
  // A page in an embedded sheet already has the outer sheet's line here and keeps it.
  if (hintTarget == nullptr && sheet_ != nullptr) hintTarget = &sheet_->hintLine;
  // Covers the controls that exist now; one made later shows no hint unless the filter is
  // installed on it too.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  return true;
}

void CPropertyPage2::OnOK() {
  // An embedded sheet does not close on OK; it only passes the call on to its own visited pages.
  if (childSheet != nullptr) childSheet->OnOK();
  modified_ = false;
}

void CPropertyPage2::OnCancel() {
  if (childSheet != nullptr) childSheet->OnCancel();
}

int CPropertyPage2::ControlIdForHint(const QWidget& control) const {
  // The page itself counts as id 0, which empties the hint line.
  return &control == this ? 0 : ControlIdOf(control);
}

void CPropertyPage2::ShowControlHint(const QWidget& control) {
  if (hintTarget != nullptr && hintTarget->IsShown()) hintTarget->SetPromptId(ControlIdForHint(control));
}

void CPropertyPage2::MarkModified() {
  modified_ = true;
  if (sheet_ != nullptr) sheet_->UpdateApplyButton();
}

bool CPropertyPage2::eventFilter(QObject* watched, QEvent* event) {
  // With a nested sheet the inner pages show the hints, so this page stays out of it.
  if (event->type() == QEvent::Enter && childSheet == nullptr) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) ShowControlHint(*widget);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- CPropertySheet2

CPropertySheet2::CPropertySheet2(const std::string& caption, DialogPosition* position, QWidget* parent,
                                 int* active_page)
    : QDialog(parent),
      positionRecord(position),
      activePageIndex(active_page),
      tabs_(new QTabWidget(this)),
      button_bar_(new QWidget(this)) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(QString::fromStdString(caption));
  // Kept unchecked, because no pages exist yet; OnInitDialog falls back to page 0 if the index has
  // no page.
  first_page_ = active_page != nullptr ? *active_page : 0;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  auto* buttons = MakeButtonRow(*button_bar_, {{kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdApplyNow, "&Apply"},
                                               {kIdSheetHelp, "Help"}});
  buttons->setContentsMargins(0, 0, 0, 0);
  button_bar_->setLayout(buttons);
  layout->addWidget(button_bar_);
  // The hint line is a member, not a heap object. It is destroyed before the QDialog base and
  // leaves the parent's child list then, so Qt does not delete it a second time.
  hintLine.setParent(this);
  layout->addWidget(&hintLine);

  auto button = [this](int id) { return static_cast<QPushButton*>(FindControl(*button_bar_, id)); };
  connect(button(kIdOk), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(button(kIdCancel), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(button(kIdSheetHelp), &QPushButton::clicked, this, [this] { OnHelp(); });
  apply_ = button(kIdApplyNow);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  // Stays disabled until a page calls MarkModified.
  apply_->setEnabled(false);
  for (int id : {kIdOk, kIdCancel, kIdApplyNow, kIdSheetHelp}) button(id)->installEventFilter(this);
  button_bar_->installEventFilter(this);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnNotify(index); });
}

CPropertySheet2::~CPropertySheet2() {
  for (CPropertyPage2* page : pages_) page->sheet_ = nullptr;
}

void CPropertySheet2::AddPage(CPropertyPage2& page, const std::string& title) {
  page.sheet_ = this;
  // The index in pages_ has to equal the tab index, since ActivePage and OnNotify use one for the
  // other; both lists therefore grow only at the end.
  pages_.push_back(&page);
  // The first tab added becomes current at once, and the blocker keeps that from being taken for a
  // page change.
  const QSignalBlocker quiet(tabs_);
  tabs_->addTab(&page, QString::fromStdString(title));
}

int CPropertySheet2::PageCount() const { return static_cast<int>(pages_.size()); }

CPropertyPage2* CPropertySheet2::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[index] : nullptr;
}

CPropertyPage2* CPropertySheet2::ActivePage() const { return Page(tabs_->currentIndex()); }

void CPropertySheet2::SetActivePage(int index) {
  if (Page(index) != nullptr) tabs_->setCurrentIndex(index);
}

void CPropertySheet2::VisitPage(CPropertyPage2& page) {
  // The flag is set in CPropertyPage2::OnInitDialog, so each page is set up once, when first
  // shown, and keeps its state as the user moves between tabs.
  if (!page.visited) page.OnInitDialog();
}

void CPropertySheet2::OnNotify(int index) {
  if (!initialised_) return;
  if (CPropertyPage2* page = Page(index)) VisitPage(*page);
  // Writes through to the caller's variable, so the next sheet given the same variable opens on
  // this page.
  if (activePageIndex != nullptr && index >= 0) *activePageIndex = index;
}

void CPropertySheet2::showEvent(QShowEvent* event) {
  if (!initialised_) {
    adjustSize();
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

int CPropertySheet2::DoModal() {
  if (!initialised_) {
    adjustSize();
    OnInitDialog();
  }
  const int result = RunModalDialog(*this);
  CurrentDialog = nullptr;
  return result;
}

bool CPropertySheet2::OnInitDialog() {
  HideCrossHairForDialog();
  initialised_ = true;
  {
    const QSignalBlocker quiet(tabs_);
    // Choosing the tab that is already current sends no signal, so the page is visited explicitly
    // below and the signal is blocked to keep to one path.
    tabs_->setCurrentIndex(Page(first_page_) != nullptr ? first_page_ : 0);
  }
  if (CPropertyPage2* page = ActivePage()) VisitPage(*page);
  // An embedded sheet sits at the corner of its page and leaves CurrentDialog to the sheet around
  // it.
  if (embedded) {
    move(0, 0);
  } else {
    CurrentDialog = this;
  }
  if (positionRecord != nullptr) PlaceDialogAtSavedPosition(*this, positionRecord);
  return true;
}

void CPropertySheet2::SavePosition() {
  if (positionRecord == nullptr) return;
  positionRecord->x = pos().x();
  positionRecord->y = pos().y();
}

void CPropertySheet2::EndSheet(int code) {
  SavePosition();
  done(code);
}

void CPropertySheet2::OnOK() {
  // The control with the focus finishes its edit first.
  setFocus();
  for (CPropertyPage2* page : pages_) {
    if (!page->visited) continue;
    page->OnOK();
    // A page refuses by having this flag set during its OnOK. The sheet then stays open and the
    // flag is cleared for the next try, but earlier pages have already run their OnOK: if the
    // second of three visited pages refuses, the first is done and the third is not asked.
    if (refused) {
      refused = false;
      return;
    }
  }
  // The sheet around an embedded one does the closing, after its own pages are done.
  if (!embedded) EndSheet(kIdOk);
  RefreshActiveSchematic();
}

void CPropertySheet2::OnCancel() {
  for (CPropertyPage2* page : pages_) {
    if (page->visited) page->OnCancel();
  }
  if (!embedded) EndSheet(kIdCancel);
  RefreshActiveSchematic();
}

void CPropertySheet2::Apply() {
  // Moving the focus to the sheet makes the edited control finish its edit before the pages read
  // it; the user gets the focus back at the end.
  QWidget* had_focus = QApplication::focusWidget();
  setFocus();
  applied = true;
  for (CPropertyPage2* page : pages_) {
    if (!page->visited) continue;
    page->OnOK();
    page->pageApplied = true;
    // Cleared here as well, so it holds for a page whose own OnOK does not call the base version.
    page->ClearModified();
  }
  UpdateApplyButton();
  if (had_focus != nullptr) had_focus->setFocus();
}

void CPropertySheet2::UpdateApplyButton() {
  // One modified page is enough to enable the button.
  bool modified = false;
  for (const CPropertyPage2* page : pages_) modified = modified || page->IsModified();
  apply_->setEnabled(modified);
}

void CPropertySheet2::RemoveApplyButton() { apply_->hide(); }

void CPropertySheet2::AttachHintLine() {
  hintLine.SetPromptId(0);
  hintLine.setVisible(ProgramRunStatus().StatusBarShown());
}

void CPropertySheet2::OnHelp() {
  const CPropertyPage2* page = ActivePage();
  if (page == nullptr) return;
  int topic = page->templateId;
  // Help goes to the innermost page: if the active page holds a nested sheet, the active page of
  // that sheet gives the topic.
  if (page->childSheet != nullptr) {
    if (const CPropertyPage2* inner = page->childSheet->ActivePage()) topic = inner->templateId;
  }
  ShowContextHelp(topic);
}

void CPropertySheet2::OnSetCursor(const QWidget& control) {
  if (!hintLine.IsShown()) return;
  switch (ControlIdOf(control)) {
    case kIdOk:
      hintLine.SetPromptId(kHintOk);
      break;
    case kIdCancel:
      hintLine.SetPromptId(kHintCancel);
      break;
    case kIdSheetHelp:
      hintLine.SetPromptId(kHintHelp);
      break;
    case kIdApplyNow:
      hintLine.SetPromptId(kHintApply);
      break;
    case 0:
      hintLine.SetPromptId(0);  // the sheet itself
      break;
    // Other ids leave the text as it is.
    default:
      break;
  }
}

bool CPropertySheet2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) OnSetCursor(*widget);
  }
  return QDialog::eventFilter(watched, event);
}

// The sheet needs its pages before this call, and the page should already belong to its outer
// sheet, or the inner pages get no outer hint line. The page's childSheet is not set here, though
// OK, Cancel and help reach the nested sheet through it.
void CPropertySheet2::CreateEmbedded(CPropertySheet2& sheet, CPropertyPage2& page) {
  sheet.embedded = true;
  // Qt::Widget replaces the window flags, which turns the sheet from a window of its own into a
  // child of the page.
  sheet.setParent(&page, Qt::Widget);
  sheet.button_bar_->hide();
  CPropertySheet2* outer = page.Sheet();
  for (CPropertyPage2* inner : sheet.pages_) {
    // Has to come before OnInitDialog below: the first page is set up there and would otherwise
    // take the inner sheet's own line.
    if (outer != nullptr) inner->hintTarget = &outer->hintLine;
  }
  sheet.adjustSize();
  sheet.OnInitDialog();
  sheet.show();
}

// ---- CPropertyEdit

void CPropertyEdit::keyPressEvent(QKeyEvent* event) {
  const bool escape = event->key() == Qt::Key_Escape;
  // Enter with Ctrl is not taken here and goes to the line edit.
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     !(event->modifiers() & Qt::ControlModifier);
  if (escape || enter) {
    // The nearest sheet above takes the key and the line edit does not see it. With no sheet
    // above, the key is handled as in an ordinary line edit.
    for (QWidget* parent = parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
      if (auto* sheet = dynamic_cast<CPropertySheet2*>(parent)) {
        if (escape) {
          sheet->OnCancel();
        } else {
          sheet->OnOK();
        }
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

// ---- CTimerDialog

CTimerDialog::CTimerDialog(QWidget* parent, const std::string& text)
    : CDialog2(kTemplateId, nullptr, parent), timer_(new QTimer(this)) {
  setWindowTitle(QString::fromStdString(StringText(5356)));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromStdString(text), this);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 40);
  SetControlId(*label, kTextId);
  layout->addWidget(label, 1);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "OK"}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // The dialog runs inside the constructor, so this must stay the last step, and the object is
  // complete only after the message has closed. Virtual calls made meanwhile stop at CTimerDialog;
  // overrides in a class derived from it would not run.
  if (MessageDelay > 0) result_ = DoModal();
}

bool CTimerDialog::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The delay becomes whole milliseconds: 2.5 gives 2500.
  timer_->start(static_cast<int>(std::trunc(MessageDelay * 1000)));
  return true;
}

void CTimerDialog::OnTimer() {
  timer_->stop();
  EndDialog(kIdOk);
}

void CTimerDialog::OnOK() {
  // Stopped first, so the timer cannot end the dialog a second time.
  timer_->stop();
  EndDialog(kIdOk);
}

void CTimerDialog::OnCancel() {
  timer_->stop();
  // Cancelling reports kIdOk too, so the result does not tell how the message was closed.
  EndDialog(kIdOk);
}

// ---- dialog fields

void SetDialogFieldFormatted(QWidget& dialog, int id, const char* format, double value) {
  // snprintf cuts longer text to 99 characters. The format must take exactly one double here, and
  // one int in the overload below.
  char text[kFieldTextLimit];
  std::snprintf(text, sizeof text, format, value);
  SetFieldText(dialog, id, text);
}

void SetDialogFieldFormatted(QWidget& dialog, int id, const char* format, int value) {
  char text[kFieldTextLimit];
  std::snprintf(text, sizeof text, format, value);
  SetFieldText(dialog, id, text);
}

// A field's text reads the values of the analysis open in the program, as the user sees them in
// its window.
double ReadDialogFieldValue(const QWidget& dialog, int id, int* error) {
  const std::string text = FieldText(dialog, id);
  if (error != nullptr) return ParseValueEx(text, error, FieldExpressionContext());
  return ParseValue(text, FieldExpressionContext());
}

void GetDialogFieldValue(QWidget& dialog, double& value, int id, double low, double high) {
  int error = 0;
  const double read = ParseValueEx(FieldText(dialog, id), &error, FieldExpressionContext());
  // A NaN fails both comparisons and so leaves the old value in place, as an error does.
  if (error == 0 && read >= low && read <= high) value = read;
  // Written back in every case, so the field shows the value in force. With value 5 and limits 0
  // to 10, the text 12 leaves 5 and the field reads 5 again, while 7 is taken over.
  SetDialogFieldFormatted(dialog, id, "%.16g", value);
}

void ReadDialogFieldInt(QWidget& dialog, int32_t& value, int id, int32_t low, int32_t high) {
  int error = 0;
  // The number is brought into int first; the range test then works on the converted value.
  const int32_t read = ClampToInt(ParseValueEx(FieldText(dialog, id), &error, FieldExpressionContext()));
  if (error == 0 && read >= low && read <= high) value = read;
  SetDialogFieldFormatted(dialog, id, "%d", static_cast<int>(value));
}

void FillNumberCombo(QComboBox& combo, int count, int selection) {
  for (int i = 1; i <= count; ++i) combo.addItem(QString::number(i));
  // A negative selection leaves the combo's current item alone.
  if (selection >= 0) ComboSelectOneBased(combo, selection);
}

void FillSlopeUnitCombo(QComboBox& combo) {
  for (const char* name : kSlopeUnitNames) combo.addItem(name);
}

// The parent owns the box and the box owns the combo, so the caller must not delete the returned
// pointers. The box still has to be placed in a layout.
SlopeCalculationGroup NewSlopeCalculationGroup(QWidget& parent, int combo_id) {
  auto* box = new QGroupBox("Slope Calculation", &parent);
  auto* layout = new QHBoxLayout(box);
  auto* combo = new QComboBox(box);
  SetControlId(*combo, combo_id);
  FillSlopeUnitCombo(*combo);
  layout->addWidget(combo);
  return {box, combo};
}

void FillComboFromList(const CLastUsed& list, QComboBox& combo) {
  for (int slot = 0; slot < list.capacity(); ++slot) {
    // Empty slots are skipped, so a combo index need not equal the slot: with texts in slots 0 and
    // 2 only, the second one is item 1.
    if (!list.Text(slot).empty()) combo.addItem(QString::fromStdString(list.Text(slot)));
  }
  if (combo.count() > 0) combo.setCurrentIndex(0);
}

// With three items, 2 selects index 1, -1 clears the selection, and 0 or 4 falls back to the first
// item.
void ComboSelectOneBased(QComboBox& combo, int n) {
  if (n == -1) {
    combo.setCurrentIndex(-1);
    return;
  }
  if (n - 1 >= 0 && n - 1 < combo.count()) {
    combo.setCurrentIndex(n - 1);
  } else {
    combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
  }
}

int ComboGetOneBased(const QComboBox& combo) {
  // Gives -1 for no selection, which ComboSelectOneBased accepts, so a stored result restores the
  // same state.
  return combo.currentIndex() >= 0 ? combo.currentIndex() + 1 : -1;
}
