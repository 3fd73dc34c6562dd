/*
 * Plays the user in modal input dialogs, a list selection dialog and edit controls, using real Qt
 * widgets. A dialog test fills a settings object and installs a hook. The run call hands the hook
 * the shown dialog to type and click in, and the result is read from the settings object once the
 * run returns. The other tests build a page or a plain widget themselves and call the helpers on
 * it directly. Messages and beeps go to a recording sink, where the tests count them.
 */
#include "framework/ui/input_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// Program state, message routes and the dialog hook are global, so they are put back around each
// test. The routes point at sink_ and at a lambda that holds this fixture, so both must be dropped
// before the fixture is destroyed.
class InputDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    ProgramMessageRoutes().sound_enabled = [this] { return sound_; };
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }

  RecordingMessageSink sink_;
  // Read through the sound_enabled lambda at the time of the call, so a test can switch sound off
  // halfway.
  bool sound_ = true;
};



}  // namespace

// The dialog opens in one layout and closes in another. Choice 'e' starts it on the second radio
// button, where the second field stays hidden although kInputSecondFieldFlag is set.
TEST_F(InputDialogsTest, PathPinSwitchesLayoutAndStoresBothNames) {
  TEXTEDIT edit;
  edit.templateId = kPinNamePathEnableReference;
  edit.flags = kInputSecondFieldFlag;
  edit.choice = 'e';
  SetModalDialogTestHook([](QDialog& shown) {
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(shown, kPinRadioSecond))->isChecked());
    EXPECT_TRUE(FindControl(shown, kInputSecondField)->isHidden());
    // Choosing the first radio button brings in the second field and takes the third radio button
    // away, so the click has to come before any text for the second field.
    ClickControl(shown, kPinRadioFirst);
    EXPECT_FALSE(FindControl(shown, kInputSecondField)->isHidden());
    EXPECT_TRUE(FindControl(shown, kPinRadioThird)->isHidden());
    TypeIntoControl(shown, kInputFirstField, "IN");
    TypeIntoControl(shown, kInputSecondField, "OUT");
    EXPECT_TRUE(SaveScreenshot(shown, "input_dialog_path_pin"));
    ClickControl(shown, kIdOk);
  });
  EXPECT_EQ(RunInputDialog(edit), kIdOk);
  // The layout in use at OK is written back to templateId, so a caller must not expect the value
  // it passed in.
  EXPECT_EQ(edit.templateId, kPinNamePath);
  EXPECT_EQ(edit.text, "IN");
  EXPECT_EQ(edit.secondText, "OUT");
}

// Two ways for the first text to survive: leaving with Delete, and a read-only field.
TEST_F(InputDialogsTest, DeleteStoresNothingAndReadOnlyKeepsTheFirstText) {
  TEXTEDIT edit;
  edit.templateId = kPinNameAnalogDigital;
  edit.text = "A1";
  edit.choice = 'd';
  SetModalDialogTestHook([](QDialog& shown) {
    EXPECT_TRUE(FindControl(shown, kInputSecondField)->isHidden());
    ClickControl(shown, kPinHiddenCheck);
    EXPECT_FALSE(FindControl(shown, kInputSecondField)->isHidden());
    TypeIntoControl(shown, kInputFirstField, "B2");
    EXPECT_TRUE(SaveScreenshot(shown, "input_dialog_pin_name"));
    // By now the first field holds "B2" and the box is ticked. Delete discards both, so text is
    // still "A1" and hiddenPin is 0 afterwards.
    ClickControl(shown, kInputDelete);
  });
  EXPECT_EQ(RunInputDialog(edit), kInputDelete);
  EXPECT_EQ(edit.text, "A1");
  EXPECT_EQ(edit.choice, 'd');
  EXPECT_EQ(edit.hiddenPin, 0);

  TEXTEDIT copy;
  copy.templateId = 309;
  copy.text = "Q2N2222";
  copy.flags = kInputSecondFieldFlag;
  copy.moreFlags = kInputReadOnly | kInputSetCaption;
  copy.caption = "Copy Model";
  copy.secondLimit = 6;  // five characters
  SetModalDialogTestHook([](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Copy Model");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(FindControl(shown, kInputFirstField))->isReadOnly());
    // Typed into the read-only field on purpose: "Q2N2222" must still come back after OK, while
    // the second field of the same dialog accepts its text.
    TypeIntoControl(shown, kInputFirstField, "changed");
    TypeIntoControl(shown, kInputSecondField, "TOOLONGNAME");
    EXPECT_TRUE(SaveScreenshot(shown, "input_dialog_copy_model"));
    ClickControl(shown, kIdOk);
  });
  EXPECT_EQ(RunInputDialog(copy), kIdOk);
  EXPECT_EQ(copy.text, "Q2N2222");
  EXPECT_EQ(copy.secondText, "TOOLO");  // the field takes no more than its limit
}

// The list shows its items sorted, so rows and item numbers differ: "c", "a", "b" appear as a, b,
// c, which are items 1, 2, 0. Selecting rows 0 and 2 gives {1, 0} with kListReportItemNumbers and
// {0, 2} without it. Both results follow row order.
TEST_F(InputDialogsTest, ListSelectionReportsItemNumbersOrPositions) {
  for (int32_t flags : {0, kListReportItemNumbers}) {
    CGetMultSelectDlg dialog(16080, nullptr, true);
    dialog.caption = "Select Node(s)";
    dialog.itemTexts = {"c", "a", "b"};
    // -1 opens the list with nothing selected, so the two items picked in the hook are the whole
    // result.
    dialog.initialSelection = -1;
    dialog.listFlags = flags;
    SetModalDialogTestHook([](QDialog& shown) {
      auto* list = qobject_cast<QListWidget*>(FindControl(shown, kSelectList));
      EXPECT_EQ(list->item(0)->text(), "a");
      EXPECT_TRUE(list->selectedItems().isEmpty());
      list->item(0)->setSelected(true);  // "a", item 1
      list->item(2)->setSelected(true);  // "c", item 0
      EXPECT_TRUE(SaveScreenshot(shown, "list_selection_dialog"));
      ClickControl(shown, kIdOk);
    });
    ASSERT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.windowTitle(), "Select Node(s)");
    EXPECT_EQ(dialog.selectedCount, 2);
    const std::vector<int32_t> expected = flags ? std::vector<int32_t>{1, 0} : std::vector<int32_t>{0, 2};
    EXPECT_EQ(dialog.selectedItems, expected);
  }
}

// The first half stores a code from radio buttons and a digits field through CFormatCtrl. The
// second half corrects a code typed as text through EditFormatCode.
TEST_F(InputDialogsTest, FormatControlCorrectsBadInput) {
  CPropertyPage2 page;
  auto* layout = new QVBoxLayout(&page);
  layout->addWidget(MakeFormatControls(page, 0, "Format"));
  auto* code_field = new QLineEdit(&page);
  SetControlId(*code_field, 700);
  layout->addWidget(code_field);
  page.show();
  CFormatCtrl control;
  control.Attach(page, "5g", 0);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(page, kFormatNone))->isChecked());

  // Scientific with 20 typed: 16E, and the field shows 16.
  ClickControl(page, kFormatScientific);
  TypeIntoControl(page, kFormatDigits, "20");
  FormatCode format;
  control.Store(page, format);
  EXPECT_EQ(format.code, "16E");
  EXPECT_EQ(ControlText(*FindControl(page, kFormatDigits)), "16");
  // Digits that are not a number store the code "0", even with engineering chosen.
  TypeIntoControl(page, kFormatDigits, "x");
  ClickControl(page, kFormatEngineering);
  control.Store(page, format);
  EXPECT_EQ(format.code, "0");
  EXPECT_TRUE(SaveScreenshot(page, "format_control"));

  // A typed code is corrected, written back and beeped at; the page is modified only when the
  // code really changed.
  struct Case {
    const char* typed;
    // Both the expected result and, in rows that expect no modification, the code held beforehand.
    const char* shown;
    // Expected answer of EditFormatCode, observed as one more beep.
    bool changed;
    bool modified;
  };
  // "20G" is cut to 16 digits, and "abc" falls back to "3". The blanks around "16G" are dropped
  // without counting as a correction, so that row neither beeps nor modifies the page.
  const Case cases[] = {{"3", "3", false, false}, {"20G", "16G", true, true}, {"abc", "3", true, true},
                        {"  16G ", "16G", false, false}, {"123456789012", "16", true, true}};
  FormatCode held;
  for (const Case& c : cases) {
    page.ClearModified();
    SetFormatCode(held, c.shown);
    // "4" differs from each expected code in the table, so storing the result is a real change and
    // must mark the page modified.
    if (c.modified) SetFormatCode(held, "4");
    code_field->setText(c.typed);
    // The sink keeps the sounds of earlier rows, so each row compares with its own starting count.
    const size_t sounds = sink_.Sounds().size();
    if (EditFormatCode(held, page, 700)) WarningBeep();
    EXPECT_EQ(held.code, c.shown) << c.typed;
    EXPECT_EQ(code_field->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(page.IsModified(), c.modified) << c.typed;
    EXPECT_EQ(sink_.Sounds().size(), sounds + (c.changed ? 1 : 0)) << c.typed;
  }
  sound_ = false;
  const size_t sounds = sink_.Sounds().size();
  WarningBeep();
  EXPECT_EQ(sink_.Sounds().size(), sounds);
}

TEST_F(InputDialogsTest, EditControlsAndUtilities) {
  QWidget dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new CEdit2(&dialog);
  SetControlId(*edit, 44);
  layout->addWidget(edit);
  auto* expr = new CEditExpr(&dialog);
  layout->addWidget(expr);
  dialog.show();
  int seen_id = 0, seen_code = 0;
  edit->onCommand = [&](int id, int code) {
    seen_id = id;
    seen_code = code;
  };
  // sendEvent delivers at once and does not take ownership, so one event on the stack can serve
  // both controls.
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &right);
  EXPECT_EQ(seen_id, 44);
  EXPECT_EQ(seen_code, kEditRightClick);

  // Without its menu builder the expression field says so.
  QApplication::sendEvent(expr, &right);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_NE(sink_.Messages()[0].text.find("variables menu"), std::string::npos);

  // No control has id 999, and the answer for an unknown id is an empty rectangle.
  EXPECT_TRUE(GetDlgItemClientRect(dialog, 999).isEmpty());
  EXPECT_EQ(GetDlgItemClientRect(dialog, 44).size(), edit->size());
  EXPECT_TRUE(RectsIntersect(QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)));
  // The first rectangle covers x from 0 to 9 and the second starts at 10, so touching edges do not
  // count as an overlap.
  EXPECT_FALSE(RectsIntersect(QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)));
  EXPECT_FALSE(GetWorkArea().isEmpty());

  // The key poll hands other events on and takes the key press without delivering it.
  edit->setText("");
  // The key has to wait in the event queue for the poll to find it. postEvent takes ownership and
  // deletes the event later, so it must come from new.
  QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_EQ(PollKeyPress(), 27);
  // Zero means no key is waiting, which also shows that the first poll removed the press from the
  // queue.
  EXPECT_EQ(PollKeyPress(), 0);
}
