// A scripted session of Make Macro on the real main window: a low-pass filter is opened, its
// filter boxed with the mouse and made into a macro with Ctrl+M (the file name typed into "Make
// Macro", the pin's name picked in "Select a Pin Name"); the macro opens in its own window, the
// circuit shows one macro part in the filter's place, and the saved circuit runs through the
// batch as the flat circuit did. Info on the macro part opens the macro's file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuitfiles/circuit_document.h"
#include "editors/schematic/ui/component_info.h"
#include "editors/schematic/ui/make_macro_dialogs.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/analysis_limits.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/analysis_setups_target.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// V1 drives IN through a wire; R1 and C1 (grounded at 18,10) filter it; a wire takes OUT down to
// the load R2. Two labels name OUT: one inside the filter, one at the load.
constexpr const char* kLowPass =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,PULSE(0 1 0.1M 1N 1N 1M 2M)\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Wire]\nGrids=4,10,10,10\n"
    "\n[Comp]\nName=Resistor\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,R1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n"
    "\n[Comp]\nName=Capacitor\nGrid=14,10\n\n[Attr]\nONV=0,-12,PART,C1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1U\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=18,10\n"
    "\n[Wire]\nGrids=14,10,14,18\n"
    "\n[Comp]\nName=Resistor\nGrid=14,18\n\n[Attr]\nONV=0,-12,PART,R2\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,10K\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=18,18\n"
    "\n[Grid Text]\nText=IN\nGrid=4,10\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,10\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,18\n";

// The parts of the low-pass circuit outside the box of the session below: the source with its
// wire up to the box's left edge, and the load with its wire from the box's bottom edge.
constexpr const char* kOutsideTheBox =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,PULSE(0 1 0.1M 1N 1N 1M 2M)\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Wire]\nGrids=4,10,8,10\n"
    "\n[Wire]\nGrids=14,14,14,18\n"
    "\n[Comp]\nName=Resistor\nGrid=14,18\n\n[Attr]\nONV=0,-12,PART,R2\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,10K\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=18,18\n"
    "\n[Grid Text]\nText=IN\nGrid=4,10\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,18\n";

class MakeMacroSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_makemacro_", QSize(1000, 760)); }

  CCirDraw* OpenThroughFileMenu(const fs::path& path) {
    OpenThroughFileOpen(path);
    return ViewOf(path);
  }
  static CCirDraw* ViewOf(const fs::path& path) {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CCirFrame*>(child);
      if (frame != nullptr && fs::path(frame->GetTitle()) == path) return dynamic_cast<CCirDraw*>(frame->view);
    }
    return nullptr;
  }
  QPoint At(const CCirDraw& view, int x, int y) const {
    return view.GridToPane(QPoint(x, y), 3) + view.PaneRect(3).topLeft();
  }
  static SchematicItem* Part(CCirDraw& view, const std::string& name) {
    for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && GetAttributeValue(item, kAttrPart) == name) return item;
    }
    return nullptr;
  }
  // The transient of a saved circuit through the batch, V(OUT) its waveform.
  BatchAnalysisFigures RunThroughBatch(const fs::path& path) {
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(path.string()));
    if (host.ActiveDocument() == nullptr) return {};
    LimitsFieldTexts& limits = host.ActiveDocument()->analyses.kinds[kKindTransient].limits;
    limits[kTransientTimeRange] = "4M";
    limits[kTransientMaxStep] = "10U";
    limits[kTransientPoints] = "101";
    host.ActiveDocument()->analyses.kinds[kKindTransient].options |= kLimitsOperatingPoint;
    AnalysisSetupsTarget rows(host.ActiveDocument()->analyses);
    EXPECT_EQ(rows.SetOutputRow(kKindTransient, 0, "V(OUT)", 'A', kWaveformOutput), 0);
    rows.MergeRows(kKindTransient);
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    return figures;
  }
};

TEST_F(MakeMacroSessionTest, AUserMakesAMacroOfTheFilterAndTheCircuitRunsAsBefore) {
  const fs::path source = home_ / "data" / "lowpass.cir";
  const fs::path flat = home_ / "data" / "flat.cir";
  std::ofstream(source) << kLowPass;
  std::ofstream(flat) << kLowPass;
  const BatchAnalysisFigures flat_figures = RunThroughBatch(flat);
  ASSERT_GT(flat_figures.totalSolutions, 10u);

  CCirDraw* view = OpenThroughFileMenu(source);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  // Select mode (Ctrl+E); a box from 8,6 to 20,14 around R1, C1, C1's ground and the label OUT
  // between them takes the wires into the filter with them.
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 8, 6), At(*view, 20, 14));
  EXPECT_EQ(view->CountSelectedOnPage(), 6);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "make_macro_1_boxed"));

  // Ctrl+M: the file name typed into "Make Macro"; "Select a Pin Name" offers OUT twice (the
  // label inside the box and the one at the load), the first is taken.
  const fs::path macro = home_ / "data" / "lowrc.mac";
  std::vector<std::string> dialogs;
  std::vector<std::string> offered;
  SetModalDialogTestHook([&](QDialog& dialog) {
    dialogs.push_back(dialog.windowTitle().toStdString());
    if (auto* name = qobject_cast<QLineEdit*>(FindControl(dialog, kMakeMacroFileName));
        name != nullptr && dialog.windowTitle() == "Make Macro") {
      name->setText(QString::fromStdString(macro.string()));
      SaveScreenshot(dialog, "make_macro_2_dialog");
    }
    if (auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kGetPinList))) {
      for (int i = 0; i < list->count(); ++i) offered.push_back(list->item(i)->text().toStdString());
      SaveScreenshot(dialog, "make_macro_3_pin_name");
    }
    dialog.accept();
  });
  PressKey(*view, Qt::Key_M, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Make Macro", "Select a Pin Name"}));
  EXPECT_EQ(offered, (std::vector<std::string>{"OUT", "OUT"}));
  ASSERT_TRUE(fs::exists(macro));

  // The source shows one macro part where the filter was, named X1, its value the file.
  view = ViewOf(source);
  ASSERT_NE(view, nullptr);
  SchematicItem* x1 = Part(*view, "X1");
  ASSERT_NE(x1, nullptr);
  EXPECT_EQ(GetAttributeValue(x1, kAttrValue), "lowrc.mac");
  EXPECT_EQ(Part(*view, "R1"), nullptr);
  EXPECT_EQ(Part(*view, "C1"), nullptr);
  ASSERT_NE(x1->component, nullptr);
  EXPECT_EQ(x1->component->name, "lowrc");
  EXPECT_EQ(GetComponentPinNames(x1->component), (std::vector<std::string>{"IN", "OUT"}));
  EXPECT_EQ(PinPosition(x1, 0), (GridPoint{8, 10}));
  EXPECT_EQ(PinPosition(x1, 1), (GridPoint{14, 14}));
  EXPECT_TRUE(view->IsModified());
  // The macro opened in a window of its own, with R1 and C1.
  CCirDraw* macro_view = ViewOf(macro);
  ASSERT_NE(macro_view, nullptr);
  EXPECT_NE(Part(*macro_view, "R1"), nullptr);
  EXPECT_NE(Part(*macro_view, "C1"), nullptr);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "make_macro_4_macro_window"));
  macro_view->frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  view = ViewOf(source);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "make_macro_5_source"));

  // Info on the macro part (what the Info mode calls for the part clicked) opens its file again.
  OpenComponentDefinition(*view, *Part(*view, "X1"));
  QApplication::processEvents();
  macro_view = ViewOf(macro);
  ASSERT_NE(macro_view, nullptr);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "make_macro_6_info"));
  macro_view->frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  view = ViewOf(source);
  ASSERT_NE(view, nullptr);

  // Saved (Ctrl+S), the circuit with its macro runs as the flat circuit: the same nodes, steps
  // and iterations.
  view->setFocus();
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view->IsModified());
  const BatchAnalysisFigures figures = RunThroughBatch(source);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(figures.analogNodes, flat_figures.analogNodes);
  EXPECT_EQ(figures.totalSolutions, flat_figures.totalSolutions);
  EXPECT_EQ(figures.totalIterations, flat_figures.totalIterations);

  // The new macro placed in another circuit that has only the parts outside the box: chosen from
  // the Component menu (its group Macros), placed where the box's corner was, its part dialog
  // taken with OK. Saved, that circuit runs as the flat one too.
  const fs::path other = home_ / "data" / "other.cir";
  std::ofstream(other) << kOutsideTheBox;
  CCirDraw* other_view = OpenThroughFileMenu(other);
  ASSERT_NE(other_view, nullptr);
  // Its window in front (the source window stays open behind it).
  ActivateDocumentFrame(*other_view->frame);
  QApplication::processEvents();
  ASSERT_EQ(TheMainFrame->ActiveChildFrame(), other_view->frame);
  other_view->setFocus();
  // The Component menu's command of a component: 32000 and its place in the loaded libraries.
  int command = -1;
  int index = 0;
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next, ++index) {
      if (c->name == "lowrc") command = kFirstComponentCommand + index;
    }
  }
  ASSERT_GE(command, kFirstComponentCommand);
  for (QMenu* popup : TheMainFrame->findChildren<QMenu*>()) emit popup->aboutToShow();
  QAction* lowrc = TheMainFrame->FindMenuItem(command);
  ASSERT_NE(lowrc, nullptr);
  EXPECT_TRUE(lowrc->text().remove('&').startsWith("lowrc")) << lowrc->text().toStdString();
  ASSERT_TRUE(lowrc->isEnabled());
  lowrc->trigger();
  QApplication::processEvents();
  EXPECT_EQ(other_view->mode, kModeComponent);
  SetModalDialogTestHook([](QDialog& dialog) { dialog.accept(); });
  ClickAt(*other_view, At(*other_view, 8, 6));
  SetModalDialogTestHook(nullptr);
  SchematicItem* placed = Part(*other_view, "X1");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(PinPosition(placed, 0), (GridPoint{8, 10}));
  EXPECT_EQ(PinPosition(placed, 1), (GridPoint{14, 14}));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "make_macro_7_placed_elsewhere"));
  PressKey(*other_view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(other_view->IsModified());
  const BatchAnalysisFigures other_figures = RunThroughBatch(other);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(other_figures.analogNodes, flat_figures.analogNodes);
  EXPECT_EQ(other_figures.totalSolutions, flat_figures.totalSolutions);
  EXPECT_EQ(other_figures.totalIterations, flat_figures.totalIterations);
}

}  // namespace
