// A scripted session of the Dynamic DC mode on the real main window: a divider opens through
// File Open, Analysis Dynamic DC shows its node voltages, and dragging the slider of its upper
// resistor, then the up key, set the resistor's value while the output node's voltage follows;
// leaving the mode offers the circuit back as it was.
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
#include "framework/file_kinds.h"
#include "framework/ui/message_box.h"
#include "libraries/models/ui/model_library_window.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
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

class DynamicDcSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_dyndc_");
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(answer_);
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1200, 800);
  }
  void TearDown() override {
    EndProgramForTest(app_, home_);
  }

  CCirDraw* OpenSchematic(const std::string& path) {
    SetProgramCurrentDirectory(fs::path(path).parent_path().string());
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        name->setText(QString::fromStdString(fs::path(path).filename().string()));
      }
      dialog.accept();
    });
    PressKey(*TheMainFrame, Qt::Key_O, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && fs::path(frame->GetTitle()) == fs::path(path)) return dynamic_cast<CCirDraw*>(frame->view);
    }
    return nullptr;
  }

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

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
  int answer_ = kButtonOk;
};

TEST_F(DynamicDcSessionTest, TheDividersOutputFollowsTheSliderOfItsUpperResistor) {
  const fs::path path = home_ / "data" / "divider.cir";
  std::ofstream(path, std::ios::binary) << kDividerCircuit;
  CCirDraw* view = OpenSchematic(path.string());
  ASSERT_NE(view, nullptr) << (messages_.empty() ? "" : messages_.front());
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
  const std::string shown = FormatNodeLabel(*out, kDisplayNodeVoltages, FormatCode{});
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
    ModelEntry* model = models.NewEntry(kModelDiode);
    ASSERT_NE(model, nullptr);
    model->name = "DX";
    ASSERT_EQ(WriteModelLibrary(models, library.string()), 0);
  }
  SetProgramCurrentDirectory(library.parent_path().string());
  SetModalDialogTestHook([](QDialog& dialog) {
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) name->setText("PARTS.LBR");
    dialog.accept();
  });
  PressKey(*TheMainFrame, Qt::Key_O, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  MdiChildFrame* library_frame = nullptr;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (dynamic_cast<CLBRFrame*>(child) != nullptr) library_frame = child;
  }
  ASSERT_NE(library_frame, nullptr) << (messages_.empty() ? "" : messages_.front());
  const fs::path path = home_ / "data" / "divider.cir";
  std::ofstream(path, std::ios::binary) << kDividerCircuit;
  CCirDraw* view = OpenSchematic(path.string());
  ASSERT_NE(view, nullptr) << (messages_.empty() ? "" : messages_.front());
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

}  // namespace
