// A scripted session of the schematic Search on the real main window: Ctrl+F with the Search
// dialog's controls set as a user sets them finds a part, F3 goes on to the next match, and a
// search that matches nothing says "No items found.".
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "editors/schematic/ui/schematic_search_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTwoResistors =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,1\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Comp]\nName=Resistor\nGrid=4,10\n\n[Attr]\nONV=0,-12,PART,R1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n"
    "\n[Comp]\nName=Resistor\nGrid=8,10\n\n[Attr]\nONV=0,-12,PART,R2\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,10K\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=12,10\n"
    "\n[Grid Text]\nText=MID\nGrid=8,10\n";

class SchematicSearchSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_search_", QSize(1000, 760)); }

  CCirDraw* Open(const fs::path& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }
  // Ctrl+F with the dialog answered: the text typed, the kind and Whole Word set.
  void Find(CCirDraw& view, const std::string& text, int kind, bool whole_word, const char* screenshot = nullptr) {
    SetModalDialogTestHook([&](QDialog& dialog) {
      auto* combo = qobject_cast<QComboBox*>(FindControl(dialog, kSchematicSearchText));
      ASSERT_NE(combo, nullptr);
      combo->setEditText(QString::fromStdString(text));
      qobject_cast<QRadioButton*>(FindControl(dialog, kind))->setChecked(true);
      qobject_cast<QCheckBox*>(FindControl(dialog, kSchematicSearchWholeWord))->setChecked(whole_word);
      if (screenshot != nullptr) SaveScreenshot(dialog, screenshot);
      dialog.accept();
    });
    PressKey(view, Qt::Key_F, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
  }
  // The PART names of the selected components.
  static std::vector<std::string> Selected(const CCirDraw& view) {
    std::vector<std::string> names;
    for (const SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && (item->selection & kSelectedBit) != 0) {
        names.push_back(GetAttributeValue(item, kAttrPart));
      }
    }
    return names;
  }
};

TEST_F(SchematicSearchSessionTest, SearchFindsPartsInTurnAndSaysWhenNothingMatches) {
  const fs::path path = home_ / "data" / "search.cir";
  std::ofstream(path) << kTwoResistors;
  CCirDraw* view = Open(path);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  using Names = std::vector<std::string>;

  // Component Type "resistor": R1, then F3 moves on to R2, then round to R1 again.
  Find(*view, "resistor", kSearchComponentType, false, "schematic_search_1_dialog");
  EXPECT_EQ(Selected(*view), (Names{"R1"}));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_search_2_found"));
  PressKey(*view, Qt::Key_F3);
  EXPECT_EQ(Selected(*view), (Names{"R2"}));
  PressKey(*view, Qt::Key_F3);
  EXPECT_EQ(Selected(*view), (Names{"R1"}));

  // Attribute Text "10K" as a whole word: R2 only.
  Find(*view, "10k", kSearchAttributeText, true);
  EXPECT_EQ(Selected(*view), (Names{"R2"}));
  EXPECT_TRUE(messages_.empty());

  // Nothing bears "470": the warning, and the selection stays.
  Find(*view, "470", kSearchAttributeText, false);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "No items found.\n");
  EXPECT_EQ(Selected(*view), (Names{"R2"}));
}

}  // namespace
