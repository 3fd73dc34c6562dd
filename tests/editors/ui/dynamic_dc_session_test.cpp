// A scripted session of the Dynamic DC mode on the real main window: a divider opens through
// File Open, Analysis Dynamic DC shows its node voltages, and dragging the slider of its upper
// resistor, then the up key, set the resistor's value while the output node's voltage follows;
// leaving the mode offers the circuit back as it was. A current source's slider taken below zero
// turns its current, and its arrow with it, while the values are redrawn in place; deleting the
// only ground makes the circuit fail to build, which ends the mode.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/preferences_settings.h"
#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/node_numbering.h"
#include "core/file_names.h"
#include "core/format_code.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_dynamic_dc.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/value_labels.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "libraries/models/ui/model_library_window.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "platform/ui/modal_run.h"
#include "plots/open_analysis.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// A battery of 10 V over R1 (1K, slider 0 to 2K) and R2 (1K) to ground; the divider's middle is
// OUT at grid point (14, 10).
constexpr const char* kDividerCircuit =
    "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\nProgram=Quanterel\r\n\r\n"
    "[Comp]\r\nName=Battery\r\nGrid=10,10\r\n\r\n"
    "[Attr]\r\nONV=8,0,PART,V1\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=8,12,VALUE,10\r\nStyle=8192\r\n\r\n"
    "[Comp]\r\nName=Ground\r\nGrid=10,14\r\n\r\n"
    "[Comp]\r\nName=Resistor\r\nGrid=10,10\r\n\r\n"
    "[Attr]\r\nONV=0,-12,PART,R1\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=0,12,VALUE,1K\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=0,24,SLIDER_MIN,0\r\nStyle=0\r\n\r\n"
    "[Attr]\r\nONV=0,36,SLIDER_MAX,2K\r\nStyle=0\r\n\r\n"
    "[Comp]\r\nName=Resistor\r\nGrid=14,10\r\n\r\n"
    "[Attr]\r\nONV=0,-12,PART,R2\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=0,12,VALUE,1K\r\nStyle=8192\r\n\r\n"
    "[Comp]\r\nName=Ground\r\nGrid=18,10\r\n\r\n"
    "[Grid Text]\r\nText=OUT\r\nGrid=14,10\r\n\r\n"
    // Saved with its view: it opens at zoom 1, where the slider's place below is measured.
    "[Schematic]\r\nScale=1\r\n";

class DynamicDcSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_dyndc_"); }

  static CCirDraw* OpenSchematic(const std::string& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }

  static void ChooseFromMenu(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // The label of the node at a grid point, or null.
  static const NodeLabel* LabelAt(CCirDraw& view, int x, int y) {
    const NodeNumberingState& nodes = view.circuit.nodes;
    for (int n = 1; n <= nodes.labelCount && static_cast<size_t>(n) < nodes.labels.size(); ++n) {
      const NodeLabel& label = nodes.labels[static_cast<size_t>(n)];
      if (label.domain != kLabelUnused && label.x == x && label.y == y) return &label;
    }
    return nullptr;
  }

  // The client point of a page point in eighths, in the view's first pane.
  static QPoint ClientPointOf(CCirDraw& view, QPoint eighths) {
    const QPoint origin = view.PaneScrollPos(0);
    const QPoint local((eighths.x() - origin.x()) / view.zoom, (eighths.y() - origin.y()) / view.zoom);
    return view.PaneRect(0).topLeft() + local;
  }

  static std::string ValueOf(CCirDraw& view, const char* part) {
    for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && item->PartName() == part) return GetAttributeValue(item, kAttrValue);
    }
    return {};
  }

  // Waits for the queued re-run of the operating point.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

TEST_F(DynamicDcSessionTest, TheDividersOutputFollowsTheSliderOfItsUpperResistor) {
  const fs::path path = home_ / "data" / "divider.cir";
  std::ofstream(path, std::ios::binary) << kDividerCircuit;
  CCirDraw* view = OpenSchematic(path.string());
  ASSERT_NE(view, nullptr) << FirstMessage();
  view->frame->resize(800, 600);
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  Preferences().show_slider = 1;

  // Dynamic DC on: the schematic shows its node voltages, V(OUT) = 10 x 1K / 2K.
  ChooseFromMenu(17607);
  Settle();
  ASSERT_TRUE(DynamicDcOn());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_NE(view->displayFlags & kDisplayNodeVoltages, 0);
  const NodeLabel* out = LabelAt(*view, 14, 10);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->value, 5.0, 1e-6);
  // The label shows the value as the schematic draws it.
  const std::string shown = FormatNodeLabel(*out, kDisplayNodeVoltages, FormatCode{}, OpenAnalysisSolution());
  EXPECT_NEAR(std::stod(shown), 5.0, 1e-3) << shown;
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "dynamic_dc_divider"));

  // R1's slider runs 48 eighths along it, 16 below its pins (the battery's crosses it at its
  // start): a press 30 eighths along sets 30/48 of 2K, brought down onto the step of 10.
  ClickAt(*view, ClientPointOf(*view, QPoint(10 * 8 + 30, 10 * 8 + 16)));
  Settle();
  EXPECT_EQ(ValueOf(*view, "R1"), "1250");
  EXPECT_EQ(ValueOf(*view, "V1"), "10");
  out = LabelAt(*view, 14, 10);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->value, 10.0 * 1000.0 / 2250.0, 1e-6);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "dynamic_dc_divider_slider"));

  // The press selected R1: the up key steps it by 2K / 50 brought down to 10.
  PressKey(*view, Qt::Key_Up);
  Settle();
  EXPECT_EQ(ValueOf(*view, "R1"), "1260");
  out = LabelAt(*view, 14, 10);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->value, 10.0 * 1000.0 / 2260.0, 1e-6);

  // Leaving the mode offers the circuit as it was: Yes brings R1 back to 1K.
  messages_.clear();
  answer_ = kButtonYes;
  ChooseFromMenu(17607);
  Settle();
  EXPECT_FALSE(DynamicDcOn());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Do you want to restore the circuit"), std::string::npos) << messages_[0];
  EXPECT_EQ(ValueOf(*view, "R1"), "1K");
}

// While the mode is on, the circuits' models are not edited: a model library window is disabled,
// and enabled again when the mode ends.
TEST_F(DynamicDcSessionTest, TheModelLibraryWindowsWaitWhileTheModeIsOn) {
  const fs::path library = home_ / "data" / "PARTS.LBR";
  {
    ModelLibrary models;
    ModelEntry* model = models.NewModelEntry(kModelDiode);
    ASSERT_NE(model, nullptr);
    model->name = "DX";
    ASSERT_EQ(WriteModelLibrary(models, library.string()), 0);
  }
  SetProgramCurrentDirectory(library.parent_path().string());
  SetModalDialogTestHook([](QDialog& dialog) {
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
      EXPECT_TRUE(TypeFileDialogName(dialog, *name, "PARTS.LBR")) << "the name field never had the focus";
    }
    dialog.accept();
  });
  PressKey(*TheMainFrame, Qt::Key_O, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  MdiChildFrame* library_frame = nullptr;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (dynamic_cast<CLBRFrame*>(child) != nullptr) library_frame = child;
  }
  ASSERT_NE(library_frame, nullptr) << FirstMessage();
  const fs::path path = home_ / "data" / "divider.cir";
  std::ofstream(path, std::ios::binary) << kDividerCircuit;
  CCirDraw* view = OpenSchematic(path.string());
  ASSERT_NE(view, nullptr) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  EXPECT_TRUE(library_frame->isEnabled());
  ChooseFromMenu(17607);
  Settle();
  ASSERT_TRUE(DynamicDcOn());
  EXPECT_FALSE(library_frame->isEnabled());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "dynamic_dc_library_disabled"));
  ChooseFromMenu(17607);
  Settle();
  EXPECT_FALSE(DynamicDcOn());
  EXPECT_TRUE(library_frame->isEnabled());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A current source I1 of 1m (its slider from -1m to 1m) drives R1 above it; wires close the loop
// onto its only ground at grid point (10, 14). I1's arrow runs up its symbol from (80, 102) to
// (80, 90) in eighths; its slider's track runs down from (96, 80) to (96, 128).
constexpr const char* kCurrentLoopCircuit =
    "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\nProgram=Quanterel\r\n\r\n"
    "[Comp]\r\nName=I\r\nGrid=10,10\r\n\r\n"
    "[Attr]\r\nONV=24,0,PART,I1\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=24,40,VALUE,1m\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=24,52,SLIDER_MIN,-1m\r\nStyle=0\r\n\r\n"
    "[Attr]\r\nONV=24,64,SLIDER_MAX,1m\r\nStyle=0\r\n\r\n"
    "[Wire]\r\nGrids=10,10,10,6\r\n\r\n"
    "[Comp]\r\nName=Resistor\r\nGrid=10,6\r\n\r\n"
    "[Attr]\r\nONV=0,-24,PART,R1\r\nStyle=8192\r\n\r\n"
    "[Attr]\r\nONV=0,-12,VALUE,1K\r\nStyle=8192\r\n\r\n"
    "[Wire]\r\nGrids=14,6,14,14\r\n\r\n"
    "[Wire]\r\nGrids=14,14,10,14\r\n\r\n"
    "[Comp]\r\nName=Ground\r\nGrid=10,14\r\n\r\n"
    "[Schematic]\r\nScale=1\r\n";

class DynamicDcCurrentLoopTest : public DynamicDcSessionTest {
 protected:
  void SetUp() override {
    DynamicDcSessionTest::SetUp();
    // Questions are answered Yes, messages OK.
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(box.Text().find("Do you want") != std::string::npos ? kButtonYes : kButtonOk);
    });
    const fs::path path = home_ / "data" / "loop.cir";
    std::ofstream(path, std::ios::binary) << kCurrentLoopCircuit;
    view_ = OpenSchematic(path.string());
    ASSERT_NE(view_, nullptr) << FirstMessage();
    view_->frame->resize(800, 600);
    TheMainFrame->MdiClient().setActiveSubWindow(view_->frame);
    Preferences().show_slider = 1;
  }

  // The pixels in a box of the page (eighths) that are not the background's.
  int InkIn(QPoint top_left, QPoint bottom_right) const {
    const QImage& image = view_->Image();
    const QColor background = ColorSlotColor(view_->backgroundSlot);
    const QRect box(ClientPointOf(*view_, top_left), ClientPointOf(*view_, bottom_right));
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) count += image.pixelColor(x, y) != background ? 1 : 0;
    }
    return count;
  }
  // Where the head of I1's arrow is: +1 at the top of its symbol, -1 at the bottom, 0 no arrow.
  int ArrowHead() const {
    const int top = InkIn({76, 89}, {84, 94});
    const int bottom = InkIn({76, 98}, {84, 103});
    if (top == 0 && bottom == 0) return 0;
    return top > bottom ? 1 : top < bottom ? -1 : 0;
  }
  const ValueLabel* CurrentOf(const char* part) const {
    for (const ValueLabel& label : view_->Document().valueLabels) {
      if ((label.kind & kValueCurrent) != 0 && GetAttributeValue(label.item, kAttrPart) == part) return &label;
    }
    return nullptr;
  }

  CCirDraw* view_ = nullptr;
};

TEST_F(DynamicDcCurrentLoopTest, ASourcesArrowTurnsWithItsCurrentAndTheValuesAreRedrawnInPlace) {
  ChooseFromMenu(17607);
  Settle();
  ASSERT_TRUE(DynamicDcOn());
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  // The node voltages are put away (the label of I1's upper node would stand over its arrow);
  // without a value display the source's arrow is not drawn.
  ChooseFromMenu(kCommandShowNodeVoltages);
  Settle();
  ASSERT_EQ(view_->displayFlags & kDisplayNodeVoltages, 0);
  EXPECT_EQ(ArrowHead(), 0);
  // View Current: I1 shows its current and its arrow; R1, in series with it, none of its own.
  ChooseFromMenu(kCommandShowCurrent);
  Settle();
  const ValueLabel* current = CurrentOf("I1");
  ASSERT_NE(current, nullptr);
  EXPECT_NEAR(std::fabs(current->value), 1e-3, 1e-9);
  ASSERT_NE(CurrentOf("R1"), nullptr);
  EXPECT_NE(CurrentOf("R1")->kind & kValueHiddenCurrent, 0u);
  const int first_head = ArrowHead();
  ASSERT_NE(first_head, 0);
  const double first_current = current->value;
  EXPECT_EQ(first_head, first_current < 0 ? -1 : 1);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "dynamic_dc_current_arrow"));

  // A press a quarter down the slider's track sets I1 below zero: the current turns, and so does
  // the arrow; the label shows the new magnitude where the old one stood.
  const std::array<int32_t, 4> old_box = current->textRect;
  ClickAt(*view_, ClientPointOf(*view_, QPoint(96, 80 + 12)));
  Settle();
  EXPECT_LT(std::stod(ValueOf(*view_, "I1")), 0.0) << ValueOf(*view_, "I1");
  EXPECT_EQ(ValueOf(*view_, "R1"), "1K");
  current = CurrentOf("I1");
  ASSERT_NE(current, nullptr);
  EXPECT_LT(current->value * first_current, 0.0);
  EXPECT_NEAR(std::fabs(current->value), -std::stod(ValueOf(*view_, "I1")), 1e-9);
  EXPECT_EQ(ArrowHead(), -first_head);
  EXPECT_EQ(current->textRect[0], old_box[0]);
  EXPECT_EQ(current->textRect[1], old_box[1]);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "dynamic_dc_current_arrow_turned"));
  // What the redraw left on the screen is what a whole repaint draws: nothing of the old label
  // or the old arrow stays behind.
  const QImage redrawn = view_->Image().copy();
  view_->Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  EXPECT_EQ(redrawn, view_->Image());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(DynamicDcCurrentLoopTest, ACircuitThatNoLongerBuildsEndsTheModeAndOffersItselfBack) {
  ChooseFromMenu(17607);
  Settle();
  ASSERT_TRUE(DynamicDcOn());
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_NE(view_->displayFlags & kDisplayNodeVoltages, 0);
  // The ground is selected with a click between its bars and deleted.
  ClickAt(*view_, ClientPointOf(*view_, QPoint(80, 112 + 10)));
  Settle();
  PressKey(*view_, Qt::Key_Delete);
  Settle();
  // The circuit has no ground now: the build says so, the mode ends, its node voltages go and the
  // circuit as it was is offered back; Yes brings the ground back.
  ASSERT_EQ(messages_.size(), 2u) << FirstMessage();
  EXPECT_NE(messages_[1].find("Do you want to restore the circuit"), std::string::npos) << messages_[1];
  EXPECT_FALSE(DynamicDcOn());
  EXPECT_EQ(view_->displayFlags & kDisplayNodeVoltages, 0);
  QAction* item = TheMainFrame->FindMenuItem(17607);
  ASSERT_NE(item, nullptr);
  emit qobject_cast<QMenu*>(item->parent())->aboutToShow();
  EXPECT_FALSE(item->isChecked());
  int grounds = 0;
  for (SchematicItem* part = view_->circuit.items.head; part != nullptr; part = part->next) {
    if (part->live == 1 && part->kind == kItemComponent && part->x1 == 10 && part->y1 == 14) ++grounds;
  }
  EXPECT_EQ(grounds, 1);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "dynamic_dc_failed_build_left"));
}

}  // namespace
