// A scripted session of the schematic Search on the real main window: Ctrl+F with the Search
// dialog's controls set as a user sets them finds a part, F3 goes on to the next match, and a
// search that matches nothing says "No items found.". A part found on a page no pane shows, by
// the search or as the place of a failed run, comes into view at the middle of a pane.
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
#include "editors/schematic/ui/page_tabs.h"
#include "editors/schematic/ui/schematic_search_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "tests/ui_support/menu_input.h"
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

// Page 1 holds the source and R1; R3, whose value cannot be read, lies far out on page 2.
constexpr const char* kPartOnSecondPage =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,1\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Comp]\nName=Resistor\nGrid=4,10\n\n[Attr]\nONV=0,-12,PART,R1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=8,10\n"
    "\n[Comp]\nName=Resistor\nGrid=300,200\nPage=1\n\n[Attr]\nONV=0,-12,PART,R3\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K)\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=304,200\nPage=1\n"
    "\n[Comp]\nName=Ground\nGrid=300,200\nPage=1\n"
    "\n[Page]\nIndex=0\nName=Page 1\n\n[Page]\nIndex=1\nName=Page 2\n";

// The drawing panes that show a page.
std::vector<int> PanesShowing(const CCirDraw& view, int page) {
  std::vector<int> panes;
  for (int pane = 0; pane < 4; ++pane) {
    if (view.IsPaneVisible(pane) && pane != view.TextPane() && view.paneCurrentPage[static_cast<size_t>(pane)] == page) {
      panes.push_back(pane);
    }
  }
  return panes;
}

TEST_F(SchematicSearchSessionTest, APartOnAnotherPageComesIntoViewWhenARunFailsOnItOrTheSearchFindsIt) {
  const fs::path path = home_ / "data" / "pages.cir";
  std::ofstream(path) << kPartOnSecondPage;
  CCirDraw* view = Open(path);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->PageCount(), 2);
  SchematicItem* r3 = nullptr;
  for (SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemComponent && GetAttributeValue(item, kAttrPart) == "R3") r3 = item;
  }
  ASSERT_NE(r3, nullptr);
  ASSERT_TRUE(PanesShowing(*view, 1).empty());
  const QPoint r3_at(r3->x1, r3->y1);
  // R3 at the middle of every pane that shows page 2, within a grid unit.
  const auto expect_r3_centred = [&](const char* when) {
    const std::vector<int> panes = PanesShowing(*view, 1);
    ASSERT_FALSE(panes.empty()) << when;
    for (int pane : panes) {
      const QRect rect = view->PaneRect(pane);
      const QPoint at = view->GridToPane(r3_at, pane);
      const int unit = static_cast<int>(8 / view->zoom) + 1;
      EXPECT_NEAR(at.x(), rect.width() / 2, unit) << when << " pane " << pane;
      EXPECT_NEAR(at.y(), rect.height() / 2, unit) << when << " pane " << pane;
    }
    EXPECT_EQ(Selected(*view), (std::vector<std::string>{"R3"})) << when;
  };

  // The transient analysis cannot build R3: the message, then R3 in view and selected.
  view->frame->setFocus();
  ChooseMainMenuItem(kCommandAnalysisTransient);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(AllMessages().find("R3"), std::string::npos) << AllMessages();
  expect_r3_centred("after the failed run");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_failed_run_part_in_view"));

  // Back to page 1 in every pane; the search for R3's name brings page 2 back to it.
  for (int pane = 0; pane < 4; ++pane) {
    if (!view->IsPaneVisible(pane) || pane == view->TextPane()) continue;
    // A click in the middle of the pane's tab of page 1 (tab 0 is the Text tab).
    CTab& strip = *view->tabStrips[static_cast<size_t>(pane)];
    const int y = strip.height() / 2;
    int left = -1;
    int right = -1;
    for (int x = 0; x < strip.width(); ++x) {
      if (strip.TabAtPoint(QPoint(x, y)) != 1) continue;
      if (left < 0) left = x;
      right = x;
    }
    ASSERT_GE(left, 0) << "pane " << pane;
    ClickAt(strip, QPoint((left + right) / 2, y));
  }
  ASSERT_TRUE(PanesShowing(*view, 1).empty());
  view->setFocus();
  Find(*view, "R3", kSearchAttributeText, true);
  expect_r3_centred("after the search");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_search_part_on_page_2"));
}

}  // namespace
