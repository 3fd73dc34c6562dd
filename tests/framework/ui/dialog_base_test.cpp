/*
 * Drives real modal dialogs from a test hook and checks what they return and leave behind. A test
 * installs the hook before DoModal; the hook receives the shown dialog, presses keys or clicks
 * buttons found by control id, and so ends the run, after which the test compares the result code
 * with what the hook captured. In the property sheet tests the pages write their OK and Cancel
 * calls into one shared list of strings, so the order of calls can be compared as well. Program
 * state, message routes and the hook are global, which is why the fixture resets them around each
 * test.
 */
#include "framework/ui/dialog_base.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_depth.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// The tests reach the line edit by this id, both through Control and through the field readers.
constexpr int kValueField = 1001;

// A small dialog with one value field and the standard buttons.
class ValueDialog : public CDialog2 {
 public:
  explicit ValueDialog(DialogPosition* position) : CDialog2(4000, position, nullptr) {
    setWindowTitle("Value");
    auto* layout = new QVBoxLayout(this);
    auto* edit = new QLineEdit(this);
    SetControlId(*edit, kValueField);
    layout->addWidget(edit);
    AddStandardButtons(*layout);
  }
};

// The event goes straight to the widget and has been handled when the call returns, so the caller
// can check its effect at once. No focus is needed, and no key release follows.
void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&widget, &press);
}

QSize ScreenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

class DialogBaseTest : public ::testing::Test {
 protected:
  // The application comes first because widgets need it. The sink is attached after the routes are
  // reset, so that the reset cannot undo it.
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    // Hooks capture locals of the test body by reference, so the hook must be gone once the body
    // has ended. The routes hold the address of sink_ and are reset while that member is still
    // alive.
    SetModalDialogTestHook(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }

  RecordingMessageSink sink_;
};

TEST_F(DialogBaseTest, EscapeCancelsAndTheModalRunRaisesTheDepthAndSetsTheCurrentDialog) {
  ValueDialog dialog(nullptr);
  int depth = 0;
  QWidget* current = nullptr;
  // The hook runs inside DoModal, so it sees the depth and the current dialog as they are during
  // the run. It must end the dialog itself, here with Escape, or DoModal would not return.
  SetModalDialogTestHook([&](QDialog& shown) {
    depth = ModalDepth;
    current = CurrentDialog;
    EXPECT_TRUE(SaveScreenshot(shown, "dialog_base_value_dialog"));
    PressKey(shown, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(current, &dialog);
  EXPECT_EQ(CurrentDialog, nullptr);
  EXPECT_EQ(ModalDepth, 0);

  // OK through its button; Help without a help system says so.
  SetModalDialogTestHook([](QDialog& shown) {
    // Help has to leave the dialog open, because the same hook goes on to click OK.
    static_cast<QPushButton*>(FindControl(shown, kIdHelp))->click();
    static_cast<QPushButton*>(FindControl(shown, kIdOk))->click();
  });
  ValueDialog again(nullptr);
  EXPECT_EQ(again.DoModal(), kIdOk);
  // A fatal check, since the next line indexes element 0. Exactly one message also shows that the
  // first run, cancelled with Escape, reported nothing.
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].text, "Help is not available in this version (topic 0).\n");
}

TEST_F(DialogBaseTest, ThePositionRecordPlacesTheDialogAndKeepsWhereItWasClosed) {
  DialogPosition record;  // (-1, -1): centred
  QPoint shown_at;
  QPoint centre_shown;
  // One hook serves both runs. It notes where the dialog appeared before moving it to (37, 41) and
  // accepting it, so in the second run shown_at can only be (37, 41) if the record placed the
  // dialog.
  SetModalDialogTestHook([&](QDialog& shown) {
    shown_at = shown.pos();
    centre_shown = shown.frameGeometry().center();
    shown.move(37, 41);
    static_cast<QPushButton*>(FindControl(shown, kIdOk))->click();
  });
  {
    ValueDialog dialog(&record);
    dialog.DoModal();
    const QPoint screen_centre = QGuiApplication::primaryScreen()->geometry().center();
    // An error of two pixels in x and two in y adds up to 4 and still passes, which leaves room
    // for rounding when odd sizes are halved.
    EXPECT_LE((centre_shown - screen_centre).manhattanLength(), 4) << "centred";
  }
  EXPECT_EQ(record.x, 37);
  EXPECT_EQ(record.y, 41);
  {
    ValueDialog dialog(&record);
    dialog.DoModal();
    EXPECT_EQ(shown_at, QPoint(37, 41));
  }

  // Records near the right or bottom edge are not used; negative ones are pulled to 0.
  const int width = ScreenSize().width();
  const int height = ScreenSize().height();
  // The limits are relative to the screen, so the table fits any screen size. They differ by one
  // pixel between the axes: on a 1920 by 1080 screen the last usable x is 1920 - 21 = 1899 and the
  // last usable y is 1080 - 20 = 1060.
  const struct {
    DialogPosition record;
    bool used;
    DialogPosition after;
  } cases[] = {
      {{width - 21, 10}, true, {width - 21, 10}},
      {{width - 20, 10}, false, {width - 20, 10}},
      {{10, height - 20}, true, {10, height - 20}},
      {{10, height - 19}, false, {10, height - 19}},
      {{-30, 40}, true, {0, 40}},
  };
  for (const auto& c : cases) {
    QWidget window;
    window.resize(100, 50);
    // The call may write to the record, so it gets a copy and the table stays as it is. (-30, 40)
    // comes back as (0, 40), while a record that is not used keeps its numbers.
    DialogPosition position = c.record;
    PlaceDialogAtSavedPosition(window, &position);
    if (c.used) {
      EXPECT_EQ(window.pos(), QPoint(c.after.x, c.after.y)) << c.record.x << "," << c.record.y;
    } else {
      // A window whose record is not used is centred, and its size with the frame, not the plain
      // 100 by 50, decides the corner.
      EXPECT_EQ(window.pos(), QPoint((width - window.frameGeometry().width()) / 2,
                                     (height - window.frameGeometry().height()) / 2));
    }
    EXPECT_EQ(position.x, c.after.x);
    EXPECT_EQ(position.y, c.after.y);
  }
}

TEST_F(DialogBaseTest, FieldsReadNumbersAndShowTheOldValueAgainForBadText) {
  ValueDialog dialog(nullptr);
  // The dialog is never run here; its fields can be read and written as soon as the constructor
  // has made them.
  QLineEdit& field = *static_cast<QLineEdit*>(dialog.Control(kValueField));
  // Each row holds the typed text, the value before, the upper limit, the value after and the text
  // left in the field. "4.7k" is 4.7 * 1000 = 4700 and is rewritten in plain digits. 2000 against
  // a limit of 1000 is treated like unreadable or empty text: the value stays 1.5 and the field
  // shows it again.
  const struct {
    const char* text;
    double before;
    double high;
    double after;
    const char* shown;
  } cases[] = {
      {"4.7k", 1, 1e6, 4700, "4700"},
      {"2*3", 1, 1e6, 6, "6"},
      {"abc", 1.5, 1e6, 1.5, "1.5"},
      {"2000", 1.5, 1000, 1.5, "1.5"},  // above the limit
      {"", 3, 1e6, 3, "3"},
  };
  for (const auto& c : cases) {
    field.setText(c.text);
    double value = c.before;
    GetDialogFieldValue(dialog, value, kValueField, 0, c.high);
    EXPECT_EQ(value, c.after) << c.text;
    EXPECT_EQ(field.text().toStdString(), c.shown) << c.text;
  }

  int32_t count = 5;
  field.setText("2.7");
  // The fraction is cut off, not rounded: 2.7 gives 2, and the field is rewritten to match. The 11
  // that follows is above the limit of 10, so count keeps that 2.
  ReadDialogFieldInt(dialog, count, kValueField, 1, 10);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(field.text().toStdString(), "2");
  field.setText("11");
  ReadDialogFieldInt(dialog, count, kValueField, 1, 10);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(field.text().toStdString(), "2");

  // A text that does not read gives its error to a caller that asks.
  field.setText("1+");
  int error = 0;
  // The returned 0 could also be a typed zero, so only the error value tells the two apart.
  EXPECT_EQ(ReadDialogFieldValue(dialog, kValueField, &error), 0);
  EXPECT_NE(error, 0);
  field.setText("10m");
  // The suffix m means milli: 10 * 0.001 = 0.01. The variable still holds the earlier error, so
  // this also shows that a successful read clears it.
  EXPECT_DOUBLE_EQ(ReadDialogFieldValue(dialog, kValueField, &error), 0.01);
  EXPECT_EQ(error, 0);
}

TEST_F(DialogBaseTest, CombosCountFromOne) {
  QComboBox combo;
  // Fills in the numbers 1 to 4 and selects 3, which is index 2 in Qt's own counting.
  FillNumberCombo(combo, 4, 3);
  EXPECT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.currentText().toStdString(), "3");
  EXPECT_EQ(ComboGetOneBased(combo), 3);
  ComboSelectOneBased(combo, 0);  // no entry 0: the first is selected
  EXPECT_EQ(ComboGetOneBased(combo), 1);
  ComboSelectOneBased(combo, 9);
  EXPECT_EQ(ComboGetOneBased(combo), 1);
  // -1 stands for no selection in both directions. Adding one to Qt's index of -1 would give 0,
  // but the reader returns -1.
  ComboSelectOneBased(combo, -1);
  EXPECT_EQ(ComboGetOneBased(combo), -1);
}

// A page that records its calls and can refuse OK.
class RecordingPage : public CPropertyPage2 {
 public:
  // The edit gets the page's id plus one, so page ids in a sheet must leave a gap; the tests use
  // steps of 100.
  RecordingPage(int id, std::vector<std::string>& calls, const std::string& name)
      : CPropertyPage2(id), calls_(calls), name_(name) {
    auto* layout = new QVBoxLayout(this);
    edit = new CPropertyEdit(this);
    SetControlId(*edit, id + 1);
    layout->addWidget(edit);
    layout->addStretch(1);
  }
  void OnOK() override {
    calls_.push_back(name_ + " ok");
    // The call is recorded before the refusal and the base class still runs afterwards, so a
    // refusing page appears in the list like the others. A page outside a sheet has no one to
    // refuse to, hence the null check.
    if (refuse && Sheet() != nullptr) Sheet()->Refuse();
    CPropertyPage2::OnOK();
  }
  void OnCancel() override {
    calls_.push_back(name_ + " cancel");
    CPropertyPage2::OnCancel();
  }

  CPropertyEdit* edit;
  bool refuse = false;

 private:
  // Held by reference and shared by the pages of a test, so the vector must be declared before
  // them and thus outlive them.
  std::vector<std::string>& calls_;
  std::string name_;
};

TEST_F(DialogBaseTest, SheetOkReachesOnlyVisitedPagesAndARefusingPageKeepsTheSheetOpen) {
  std::vector<std::string> calls;
  int active = 0;
  // The sheet writes its last active page back through this pointer: active is 0 here and becomes
  // 2 after the second run.
  CPropertySheet2 sheet("Properties", nullptr, nullptr, &active);
  RecordingPage first(7000, calls, "first"), second(7100, calls, "second"), third(7200, calls, "third");
  sheet.AddPage(first, "First");
  sheet.AddPage(second, "Second");
  sheet.AddPage(third, "Third");

  SetModalDialogTestHook([&](QDialog& shown) {
    EXPECT_TRUE(SaveScreenshot(shown, "dialog_base_property_sheet"));
    static_cast<QPushButton*>(FindControl(shown, kIdOk))->click();
  });
  EXPECT_EQ(sheet.DoModal(), kIdOk);
  // Only the first page was ever on show, so it alone counts as visited and gets OK.
  EXPECT_EQ(calls, std::vector<std::string>{"first ok"});
  EXPECT_TRUE(first.visited);
  EXPECT_FALSE(second.visited);

  // The third page shown and refusing: the sheet stays open; Cancel then reaches both.
  calls.clear();
  CPropertySheet2 again("Properties", nullptr, nullptr, &active);
  RecordingPage one(7000, calls, "first"), two(7100, calls, "second"), three(7200, calls, "third");
  again.AddPage(one, "First");
  again.AddPage(two, "Second");
  again.AddPage(three, "Third");
  // The refusing page is the first one, visited when the sheet opens. The OK pass stops there, so
  // no "third ok" is recorded although the third page is the one on show.
  one.refuse = true;
  bool open_after_ok = false;
  SetModalDialogTestHook([&](QDialog& shown) {
    // Showing the third page marks it as visited, so it takes part in Cancel. The second page is
    // skipped over and hears nothing.
    again.SetActivePage(2);
    static_cast<QPushButton*>(FindControl(shown, kIdOk))->click();
    open_after_ok = shown.isVisible();
    PressKey(*three.edit, Qt::Key_Escape);  // the page's edit runs the sheet's Cancel
  });
  EXPECT_EQ(again.DoModal(), kIdCancel);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(active, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first ok", "first cancel", "third cancel"}));
  // A refusal counts for one OK attempt only; by the end of the run the flag is down again.
  EXPECT_FALSE(again.refused);
}

TEST_F(DialogBaseTest, ApplyThenCancelLeavesTheAppliedFlagForTheDerivedSheet) {
  std::vector<std::string> calls;
  CPropertySheet2 sheet("Options", nullptr, nullptr);
  RecordingPage page(7000, calls, "page");
  sheet.AddPage(page, "Page");
  bool apply_enabled_before = true;
  bool apply_enabled_after_change = false;
  SetModalDialogTestHook([&](QDialog& shown) {
    auto* apply = static_cast<QPushButton*>(FindControl(shown, kIdApplyNow));
    apply_enabled_before = apply->isEnabled();
    // Apply starts out disabled, and a page reporting a change is what enables it.
    page.MarkModified();
    apply_enabled_after_change = apply->isEnabled();
    // Apply runs the page's OnOK without closing the sheet, which is why "page ok" comes before
    // "page cancel" in the list. It also disables the button until the next change.
    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    shown.close();  // the close box cancels
  });
  EXPECT_EQ(sheet.DoModal(), kIdCancel);
  EXPECT_FALSE(apply_enabled_before);
  EXPECT_TRUE(apply_enabled_after_change);
  EXPECT_EQ(calls, (std::vector<std::string>{"page ok", "page cancel"}));
  // DoModal returned Cancel although the changes had been applied, so the result code alone is not
  // enough; a derived sheet has to look at this flag.
  EXPECT_TRUE(sheet.applied);
  EXPECT_TRUE(page.pageApplied);
}

TEST_F(DialogBaseTest, AnEmbeddedSheetGetsTheOuterPagesOkAndCancelAndIsNeverEnded) {
  std::vector<std::string> calls;
  CPropertySheet2 outer("Outer", nullptr, nullptr);
  RecordingPage holder(7000, calls, "holder");
  outer.AddPage(holder, "Holder");
  CPropertySheet2 inner("Inner", nullptr, nullptr);
  RecordingPage inner_page(7500, calls, "inner");
  inner.AddPage(inner_page, "Inner");
  SetModalDialogTestHook([&](QDialog& shown) {
    // Embedding is done from the hook, while the outer sheet is on screen, so the inner sheet can
    // be visible at once.
    CPropertySheet2::CreateEmbedded(inner, holder);
    holder.childSheet = &inner;
    EXPECT_TRUE(inner.isVisible());
    // The inner page sends its hints to the outer sheet's line, not to that of its own sheet.
    EXPECT_EQ(inner_page.hintTarget, &outer.hintLine);
    static_cast<QPushButton*>(FindControl(shown, kIdOk))->click();
  });
  EXPECT_EQ(outer.DoModal(), kIdOk);
  // The holder page does its own OK, then hands OK on to the sheet inside it.
  EXPECT_EQ(calls, (std::vector<std::string>{"holder ok", "inner ok"}));
  EXPECT_EQ(inner.result(), 0) << "the embedded sheet was not ended";
}

TEST_F(DialogBaseTest, TheHintLineShowsTheTextOfTheControlUnderTheMouse) {
  std::vector<std::string> calls;
  CPropertySheet2 sheet("Hints", nullptr, nullptr);
  // Hint texts are looked up by control id alone. The edit therefore shows the text belonging to
  // 18002, a sentence about closing the dialog, although it is not a button.
  RecordingPage page(18001, calls, "page");  // its edit carries id 18002
  sheet.AddPage(page, "Page");
  sheet.hintLine.show();
  std::string over_ok, over_edit, over_help;
  SetModalDialogTestHook([&](QDialog& shown) {
    // A hand-made Enter event stands for the mouse, so the test does not depend on the real
    // pointer. Each text is copied at once because the next control replaces it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(FindControl(shown, kIdOk), &enter);
    over_ok = sheet.hintLine.text().toStdString();
    QApplication::sendEvent(page.edit, &enter);
    over_edit = sheet.hintLine.text().toStdString();
    QApplication::sendEvent(FindControl(shown, kIdSheetHelp), &enter);
    over_help = sheet.hintLine.text().toStdString();
    EXPECT_TRUE(SaveScreenshot(shown, "dialog_base_sheet_hint_line"));
  });
  sheet.DoModal();
  EXPECT_EQ(over_ok, "Closes this Dialog box and saves any changes you have made.");
  EXPECT_EQ(over_edit, "Closes this Dialog box without saving any changes you have made.");
  EXPECT_EQ(over_help, "Invokes the Help topic.");
}

TEST_F(DialogBaseTest, TheTimerDialogClosesItselfWithOkAndShowsNothingWithoutDelay) {
  {
    ScopedOverride<double> delay(MessageDelay, 0.0);
    bool shown = false;
    SetModalDialogTestHook([&](QDialog&) { shown = true; });
    // The constructor runs the whole modal dialog, so its effects can be checked on the next line.
    // With a delay of 0 the hook is never called and the result stays 0.
    CTimerDialog dialog(nullptr, "Nothing to see.");
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog.Result(), 0);
  }
  ScopedOverride<double> delay(MessageDelay, 0.05);
  std::string text;
  bool closed_by_itself = false;
  SetModalDialogTestHook([&](QDialog& shown) {
    text = ControlText(*FindControl(shown, CTimerDialog::kTextId));
    EXPECT_TRUE(SaveScreenshot(shown, "dialog_base_timer_dialog"));
    // Wait for the timer, but never longer than a few seconds.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // The hook blocks the dialog's own run, so this inner loop is what lets the timer fire. It
    // ends when the dialog finishes, or after 5000 ms if that never happens.
    QObject::connect(&shown, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Tells the two ways out of the loop apart: a dialog that is still visible means the fallback
    // ended the wait.
    closed_by_itself = !shown.isVisible();
  });
  CTimerDialog dialog(nullptr, "The run has ended.");
  EXPECT_EQ(text, "The run has ended.");
  EXPECT_TRUE(closed_by_itself);
  EXPECT_EQ(dialog.Result(), kIdOk);

  // Cancel (Esc) also gives OK.
  SetModalDialogTestHook([](QDialog& shown) { PressKey(shown, Qt::Key_Escape); });
  CTimerDialog cancelled(nullptr, "Esc");
  EXPECT_EQ(cancelled.Result(), kIdOk);
}

}  // namespace
