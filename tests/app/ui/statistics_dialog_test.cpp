/*
 * Runs the Statistics dialog over a real main window and checks the lines of its list. The fixture
 * resets the program state and clears one environment variable around each test, so the expected
 * line count depends only on what the test itself sets up. ShowStatistics installs a hook that
 * reads the list from inside the modal loop, then presses Close so the call can return. The tests
 * compare the lines with no window open, with the variable set, and with a schematic holding a few
 * parts.
 */
#include "app/ui/statistics_dialog.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <QListWidget>
#include <gtest/gtest.h>

#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "core/program_state.h"
#include "editors/ui/txt_edit.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/modal_run.h"
#include "platform/ui/ui_application.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// A schematic window wired up by hand. The view is a member, so it lives exactly as long as its
// frame, and the two point at each other. Both carry the schematic kind.
class SchematicFrame : public CCTFrame {
 public:
  SchematicFrame() : circuit_view(Document(), CircuitTextEditMaker()) {
    kind = kWindowSchematic;
    circuit_view.kind = kWindowSchematic;
    view = &circuit_view;
    circuit_view.frame = this;
    circuit_view.fileFrame = this;
    SetView(&circuit_view);
  }
  CCTDraw circuit_view;
};

class StatisticsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitProgramColors();
    ::unsetenv("VU6RUZI");
    app_.SetMainWindow(&main_);
    main_.resize(640, 480);
    main_.show();
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    // The tests allocate their frames with new and leave them to be deleted here, while the main
    // window is still registered with the application.
    for (MdiChildFrame* frame : main_.ChildFrames()) delete frame;
    app_.SetMainWindow(nullptr);
    ::unsetenv("VU6RUZI");
    ResetProgramState();
  }

  // Runs the dialog, reads its lines, saves its picture and closes it with its Close button.
  std::vector<std::string> ShowStatistics(const std::string& screenshot = {}) {
    std::vector<std::string> lines;
    // Starts at -1 so that the 0 checked below can only have come from DoModal.
    int result = -1;
    // The hook must be in place before DoModal, which does not return until the dialog is closed.
    // It captures locals by reference, so it is of use only during this call.
    SetModalDialogTestHook([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Statistics");
      auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kStatisticsListId));
      if (list != nullptr) {
        for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
      }
      if (!screenshot.empty()) {
        EXPECT_TRUE(SaveScreenshot(dialog, screenshot));
      }
      ClickControl(dialog, kStatisticsCloseId);
    });
    result = CShowMemoryDlg(&main_).DoModal();
    EXPECT_EQ(result, 0) << "Close ends the dialog with 0";
    return lines;
  }

  // Members are built in this order, so the QApplication exists before main_, which is a widget
  // and cannot be constructed without one.
  QApplication& application_ = TestApplication();
  UiApplication app_;
  MdiMainFrame main_;
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST_F(StatisticsDialogTest, WithoutWindowsOnlyTheProgramAndMemoryShow) {
  std::vector<std::string> lines = ShowStatistics();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_TRUE(StartsWith(lines[0], "Executable date = "));
  EXPECT_TRUE(StartsWith(lines[1], "RAM memory installed = "));
  EXPECT_TRUE(lines[1].ends_with(" MEG"));
  EXPECT_TRUE(StartsWith(lines[2], "RAM memory Available = "));

  ::setenv("VU6RUZI", "/data/models", 1);
  // The same window with the variable now set: the three fixed lines stay and a fourth is added at
  // the end.
  lines = ShowStatistics();
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[3], "VU6RUZI    = /data/models");
}

TEST_F(StatisticsDialogTest, TheTopSchematicsPartsAreCounted) {
  auto* frame = new SchematicFrame;
  frame->SetTitle("/tmp/amp.cir");
  main_.CreateDocumentFrame(frame);
  frame->showMaximized();
  // Two resistors and a ground: the ground only joins wires; a wire is no part.
  LibraryComponent resistor;
  resistor.definition = 1;
  LibraryComponent ground;
  // Looks the ground up by its pin layout instead of a fixed code. The search starts at 1 because
  // 0 stands for "none found", which the assertion after the loop relies on.
  for (int code = 1; code < kComponentDefinitionCount; ++code) {
    if (ComponentDefinitions[static_cast<size_t>(code)].pinLayout == kPinLayoutWiring) {
      ground.definition = code;
      break;
    }
  }
  ASSERT_NE(ground.definition, 0);
  Circuit& circuit = frame->circuit_view.circuit;
  // The resistor is listed twice, so two items share one library component and must still count as
  // two parts. With the ground and the wire the circuit holds four items, of which two are
  // counted.
  for (LibraryComponent* component : {&resistor, &resistor, &ground}) {
    SchematicItem* item = circuit.NewComponentObject();
    item->kind = kItemComponent;
    item->component = component;
  }
  circuit.NewComponentObject()->kind = kItemWire;
  const std::vector<std::string> lines = ShowStatistics("statistics_dialog");
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[3], "Components = 2");
}

}  // namespace
