// Scripted sessions of schematic editing on the real main window, through mouse and key events
// only: components chosen in the palettes are placed, turned while they are dragged, wired (a
// wire dropped across a pin is split there), deleted, undone, dragged with their wires, selected
// by a box and rotated; the circuit is saved, closed, opened again and run through the batch.
// Every step is checked on what the user would see and saved as a screenshot.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "app/settings_data_file.h"
#include "app/ui/component_palette.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/node_numbering_state.h"
#include "circuitfiles/circuit_document.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/preferences.h"
#include "libraries/components/recent_components.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/analysis_limits.h"
#include "engine/recording_run_status.h"
#include "engine/run_status.h"
#include "framework/graphic_hit_test.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/message_box.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/control_ids.h"
#include "plots/analysis_setups_target.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// What the user types into the attribute dialog of each new part, by its letter (the dialog
// belongs to the attribute editor; here it is answered as the user would answer it).
int DialogsAnswered = 0;
bool CancelNextDialog = false;
bool AnswerAttributeDialogSession(CCirDraw& view, SchematicItem& item) {
  if (CancelNextDialog) {
    CancelNextDialog = false;
    return false;
  }
  static const std::map<char, const char*> kValues = {
      {'V', "PULSE(1 2 0.1M 1N 1N 10M 20M)"}, {'R', "1K"}, {'C', "1U"}};
  const std::string part = GetAttributeValue(&item, kAttrPart);
  if (!part.empty()) {
    if (const auto value = kValues.find(part[0]); value != kValues.end()) {
      SetAttribute(view.circuit, item, kAttrValue, value->second);
    }
  }
  ++DialogsAnswered;
  return true;
}

// The attribute dialog as the session's user answers it.
class AnsweringAttributeEditor : public PlacedComponentEditor {
 public:
  bool Edit(CCirDraw& view, SchematicItem& item) override { return AnswerAttributeDialogSession(view, item); }
};

class SchematicEditingSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_sched_", QSize(1000, 760));
    SetPlacedComponentEditor(&attribute_editor_);
    DialogsAnswered = 0;
  }
  void TearDown() override {
    SetPlacedComponentEditor(nullptr);
    RecordedProgramSession::TearDown();
  }

  // File New (Ctrl+N), a schematic.
  CCirDraw* FileNew() {
    SetModalDialogTestHook([](QDialog& dialog) {
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, 11401))) radio->setChecked(true);
      dialog.accept();
    });
    PressKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    auto* frame = dynamic_cast<CCirFrame*>(TheMainFrame->ChildFrames().back());
    return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  }

  static CCirDraw* OpenThroughFileMenu(const fs::path& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }

  // Ctrl+n shows palette n; a click on a component's name chooses it.
  void ChooseFromPalette(int palette, const std::string& name) {
    CComponentToolBar* bar = TheMainFrame->Palette(palette - 1);
    ASSERT_NE(bar, nullptr);
    if (!bar->isVisible()) PressKey(*TheMainFrame, Qt::Key_0 + palette, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    QListWidget& list = bar->List();
    const QList<QListWidgetItem*> found = list.findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    list.scrollToItem(found.front());
    ClickAt(*list.viewport(), list.visualItemRect(found.front()).center());
    ASSERT_NE(CurrentComponent(), nullptr);
    EXPECT_EQ(CurrentComponent()->name, name);
  }

  static void RunMenuCommand(int id) {
    // The menu opens, its item is enabled, the user picks it.
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  QPoint At(const CCirDraw& view, int x, int y) const {
    return view.GridToPane(QPoint(x, y), 3) + view.PaneRect(3).topLeft();
  }

  // The part of the circuit with the PART name, or null.
  static SchematicItem* Part(CCirDraw& view, const std::string& name) {
    for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && GetAttributeValue(item, kAttrPart) == name) return item;
    }
    return nullptr;
  }
  static int Node(SchematicItem* item, int pin) {
    return item != nullptr && pin < static_cast<int>(item->pinNodes.size()) ? item->pinNodes[static_cast<size_t>(pin)] : -99;
  }
  static int CountKind(const CCirDraw& view, int16_t kind) {
    int count = 0;
    for (const SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) count += item->kind == kind;
    return count;
  }
  static bool HasWire(const CCirDraw& view, int x1, int y1, int x2, int y2) {
    for (const SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemWire && item->x1 == x1 && item->y1 == y1 && item->x2 == x2 && item->y2 == y2) return true;
    }
    return false;
  }
  // Whether the pixels of a grid segment show the colour somewhere.
  bool Shows(CCirDraw& view, QPoint a, QPoint b, QColor color) {
    const QImage image = view.grab().toImage();
    const QRect r = QRect(At(view, a.x(), a.y()), At(view, b.x(), b.y())).normalized().adjusted(0, -1, 0, 1);
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        if (image.pixelColor(x, y) == color) return true;
      }
    }
    return false;
  }

  AnsweringAttributeEditor attribute_editor_;
};

TEST_F(SchematicEditingSessionTest, AUserDrawsAnRcCircuitSavesItReopensItAndRunsItThroughTheBatch) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  const QColor wire_color = ColorSlotColor(view->Document().windowData.wireColor);
  const QColor select_color = ColorSlotColor(view->Document().windowData.selectColor);

  // Component mode (Ctrl+D); the pulse source V from the second palette at 10,10 (pins 10,10
  // and 10,14), a ground under it.
  ChooseFromPalette(2, "V");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view->mode, kModeComponent);
  ClickAt(*view, At(*view, 10, 10));
  ChooseFromPalette(1, "Ground");
  ClickAt(*view, At(*view, 10, 18));
  // A resistor at 16,6 (pins 16,6 and 20,6).
  ChooseFromPalette(1, "Resistor");
  ClickAt(*view, At(*view, 16, 6));
  // A capacitor pressed at 24,8, turned upright with the right button while it is held, and
  // dropped at 26,6: pins 26,6 and 26,10.
  ChooseFromPalette(1, "Capacitor");
  SendMouseEvent(*view, QEvent::MouseButtonPress, At(*view, 24, 8), Qt::LeftButton, Qt::LeftButton);
  SendMouseEvent(*view, QEvent::MouseButtonPress, At(*view, 24, 8), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  SendMouseEvent(*view, QEvent::MouseButtonRelease, At(*view, 24, 8), Qt::RightButton, Qt::LeftButton);
  SendMouseEvent(*view, QEvent::MouseMove, At(*view, 25, 7), Qt::NoButton, Qt::LeftButton);
  SendMouseEvent(*view, QEvent::MouseMove, At(*view, 26, 6), Qt::NoButton, Qt::LeftButton);
  SendMouseEvent(*view, QEvent::MouseButtonRelease, At(*view, 26, 6), Qt::LeftButton, Qt::NoButton);
  ChooseFromPalette(1, "Ground");
  ClickAt(*view, At(*view, 26, 14));
  EXPECT_EQ(DialogsAnswered, 3);  // V, R and C; grounds have no dialog
  // The Component menu's recent list: the last placed first, each component once.
  EXPECT_EQ(RecentComponents().Text(0), "Ground");
  EXPECT_EQ(RecentComponents().Text(1), "Capacitor");
  EXPECT_EQ(RecentComponents().Text(2), "Resistor");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  SchematicItem* v1 = Part(*view, "V1");
  SchematicItem* r1 = Part(*view, "R1");
  SchematicItem* c1 = Part(*view, "C1");
  ASSERT_NE(v1, nullptr);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(GetAttributeValue(r1, kAttrValue), "1K");
  EXPECT_EQ(c1->orientation, 1);
  EXPECT_EQ(PinPosition(c1, 1), (GridPoint{26, 10}));
  EXPECT_TRUE(view->IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_1_placed"));

  // Wire mode (Ctrl+W). V+ up and across to R1 (the first move goes upwards, which puts the
  // corner at 10,6); one wire from R1's right pin across C1's top pin to 32,6, which the pin
  // splits; V- and C1's lower pin down to their grounds.
  PressKey(*view, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(view->mode, kModeWire);
  SendMouseEvent(*view, QEvent::MouseButtonPress, At(*view, 10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouseEvent(*view, QEvent::MouseMove, At(*view, 10, 8), Qt::NoButton, Qt::LeftButton);
  SendMouseEvent(*view, QEvent::MouseMove, At(*view, 16, 6), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_2_wire_band"));
  SendMouseEvent(*view, QEvent::MouseButtonRelease, At(*view, 16, 6), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(HasWire(*view, 10, 6, 10, 10));
  EXPECT_TRUE(HasWire(*view, 10, 6, 16, 6));
  DragFromTo(*view, At(*view, 20, 6), At(*view, 32, 6));
  EXPECT_TRUE(HasWire(*view, 20, 6, 26, 6));
  EXPECT_TRUE(HasWire(*view, 26, 6, 32, 6));
  DragFromTo(*view, At(*view, 10, 14), At(*view, 10, 18));
  DragFromTo(*view, At(*view, 26, 10), At(*view, 26, 14));
  // A wire released where it started makes none.
  const int wires = CountKind(*view, kItemWire);
  ClickAt(*view, At(*view, 40, 20));
  EXPECT_EQ(CountKind(*view, kItemWire), wires);
  EXPECT_TRUE(Shows(*view, QPoint(10, 6), QPoint(16, 6), wire_color));
  // One node joins R1's right pin and C1's top pin; the source's minus pin and C1's lower pin
  // are ground.
  EXPECT_EQ(Node(r1, 1), Node(c1, 0));
  EXPECT_EQ(Node(v1, 0), Node(r1, 0));
  EXPECT_EQ(Node(v1, 1), 0);
  EXPECT_EQ(Node(c1, 1), 0);
  EXPECT_NE(Node(r1, 0), Node(r1, 1));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_2_wired"));

  // Select mode (Ctrl+E): a click on the dangling end of the split wire selects it (drawn in the
  // select colour); Delete removes it; Undo (Ctrl+Z) brings it back; a second Undo removes it
  // again.
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  ClickAt(*view, At(*view, 29, 6));
  EXPECT_TRUE(Shows(*view, QPoint(27, 6), QPoint(31, 6), select_color));
  PressKey(*view, Qt::Key_Delete);
  EXPECT_FALSE(HasWire(*view, 26, 6, 32, 6));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(HasWire(*view, 26, 6, 32, 6));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(HasWire(*view, 26, 6, 32, 6));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_3_deleted"));

  // Rubberbanding on (Ctrl+Shift+R); C1, its ground and the wire between them, selected by a
  // box, dragged 4 to the right: the wire from R1 stretches to C1's moved pin, so the circuit
  // stays connected.
  PressKey(*view, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(OperationalOptions() & kOptionRubberbanding, 0);
  DragFromTo(*view, At(*view, 23, 7), At(*view, 29, 17));
  EXPECT_EQ(view->CountSelectedOnPage(), 3);
  DragFromTo(*view, At(*view, 26, 8), At(*view, 30, 8));
  c1 = Part(*view, "C1");
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(PinPosition(c1, 0), (GridPoint{30, 6}));
  EXPECT_TRUE(HasWire(*view, 20, 6, 30, 6));
  EXPECT_EQ(Node(r1, 1), Node(c1, 0));
  EXPECT_EQ(Node(c1, 1), 0);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_4_dragged"));
  // Undo puts it back where it was; a second Undo (redo) drags it again.
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PinPosition(Part(*view, "C1"), 0), (GridPoint{26, 6}));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  c1 = Part(*view, "C1");
  r1 = Part(*view, "R1");
  v1 = Part(*view, "V1");
  EXPECT_EQ(PinPosition(c1, 0), (GridPoint{30, 6}));

  // Save (Ctrl+S) asks for a name: session.cir in the data folder.
  const fs::path path = home_ / "data" / "session.cir";
  AnswerFileDialogsWith(path);
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_FALSE(view->IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_5_saved"));
  // An Undo after the save changes the circuit again: it is modified; a second one restores the
  // saved state, still modified.
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(view->IsModified());
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonNo); });
  view->frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
    messages_.push_back(box.Text());
    box.ClickButton(kButtonOk);
  });

  // Opened again it is the circuit that was saved, with its names and connections.
  CCirDraw* again = OpenThroughFileMenu(path);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(CountKind(*again, kItemComponent), 5);
  SchematicItem* c = Part(*again, "C1");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PinPosition(c, 0), (GridPoint{30, 6}));
  EXPECT_EQ(GetAttributeValue(Part(*again, "V1"), kAttrValue), "PULSE(1 2 0.1M 1N 1N 10M 20M)");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_6_reopened"));
  // The next resistor placed in the reopened circuit is R2.
  again->setFocus();
  ChooseFromPalette(1, "Resistor");
  PressKey(*again, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*again, At(*again, 40, 20));
  EXPECT_NE(Part(*again, "R2"), nullptr);

  // The saved file runs through the batch as its text twin runs: the same nodes, steps and
  // iterations of the transient.
  const fs::path text = home_ / "data" / "session_twin.ckt";
  std::ofstream(text) << "RC low-pass filter\n"
                      << "V1 1 0 PULSE(1 2 0.1M 1N 1N 10M 20M)\nR1 1 2 1K\nC1 2 0 1U\n"
                      << ".TRAN 20U 5M 0 20U\n.END\n";
  HeadlessBatchHost text_host;
  ASSERT_TRUE(text_host.OpenCircuit(text.string()));
  BatchAnalysisFigures text_figures;
  text_host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, text_figures);
  text_host.CloseCircuit();
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(path.string()));
  LimitsFieldTexts& limits = host.ActiveDocument()->analyses.kinds[kKindTransient].limits;
  limits[kTransientTimeRange] = "5M";
  limits[kTransientMaxStep] = "20U";
  limits[kTransientPoints] = "251";
  host.ActiveDocument()->analyses.kinds[kKindTransient].options |= kLimitsOperatingPoint;
  // The waveform the Limits would plot: the capacitor's voltage.
  AnalysisSetupsTarget rows(host.ActiveDocument()->analyses);
  ASSERT_EQ(rows.SetOutputRow(kKindTransient, 0, "V(C1)", 'A', kWaveformOutput), 0);
  rows.MergeRows(kKindTransient);
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(figures.analogNodes, text_figures.analogNodes);
  EXPECT_GT(figures.totalSolutions, 10u);
  EXPECT_EQ(figures.totalSolutions, text_figures.totalSolutions);
  EXPECT_EQ(figures.totalIterations, text_figures.totalIterations);
}

// The palette's highlighted entry (the startup component, or the one chosen last) is chosen by
// a click on it like any other: without changing the palette's row the click puts the view into
// Component mode, and the next click on the schematic places the part and opens its dialog.
TEST_F(SchematicEditingSessionTest, AClickOnThePalettesHighlightedEntryPlacesThatPart) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  CComponentToolBar* bar = TheMainFrame->Palette(0);
  ASSERT_NE(bar, nullptr);
  if (!bar->isVisible()) PressKey(*TheMainFrame, Qt::Key_1, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  QListWidgetItem* highlighted = bar->List().currentItem();
  ASSERT_NE(highlighted, nullptr);
  const std::string name = highlighted->text().toStdString();
  EXPECT_NE(view->mode, kModeComponent);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the startup component" : "the entry chosen last, after Select mode");
    ChooseFromPalette(1, name);
    EXPECT_EQ(view->mode, kModeComponent);
    DialogsAnswered = 0;
    ClickAt(*view, At(*view, 10 + 10 * round, 10));
    EXPECT_EQ(DialogsAnswered, 1);
    PressKey(*view, Qt::Key_E, Qt::ControlModifier);
    EXPECT_NE(view->mode, kModeComponent);
  }
  EXPECT_EQ(CountKind(*view, kItemComponent), 2);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A box select of the resistor and its wires, then Rotate (Ctrl+R): the region turns a quarter
// turn about its centre and stays connected; Flip and Undo follow the same rules.
TEST_F(SchematicEditingSessionTest, ABoxSelectedRegionRotatesWithItsWires) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 20, 20));  // pins 20,20 and 24,20
  PressKey(*view, Qt::Key_W, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 14, 20), At(*view, 20, 20));
  DragFromTo(*view, At(*view, 24, 20), At(*view, 30, 20));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  // A box from 12,14 to 32,26 (a press in empty space, moves, the release).
  DragFromTo(*view, At(*view, 12, 14), At(*view, 32, 26));
  EXPECT_EQ(view->CountSelectedOnPage(), 3);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_box_selected"));
  PressKey(*view, Qt::Key_R, Qt::ControlModifier);
  SchematicItem* r1 = Part(*view, "R1");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->orientation, 3);
  // Box 12,14 to 32,26: centre 22,20; the horizontal line at y 20 becomes the vertical line at
  // x 22 - 2 ... from y 30 down to y 10 (x = 12 + 10 + 6 + 20 - 26, y = 14 + 6 - 10 + 32 - x).
  const GridPoint pin0 = PinPosition(r1, 0);
  const GridPoint pin1 = PinPosition(r1, 1);
  EXPECT_EQ(pin0.x, pin1.x);
  EXPECT_TRUE(HasWire(*view, pin0.x, pin0.y, pin0.x, pin0.y + 6));
  EXPECT_TRUE(HasWire(*view, pin1.x, pin1.y - 6, pin1.x, pin1.y));
  EXPECT_NE(Node(r1, 0), Node(r1, 1));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_rotated"));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  r1 = Part(*view, "R1");
  EXPECT_EQ(r1->orientation, 0);
  EXPECT_EQ(PinPosition(r1, 0), (GridPoint{20, 20}));
}

// Each kind of edit is taken back by Undo and done again by a second Undo: a placement, a
// wire, a graphic object, a Step Box, a Mirror Box, a flip, a colour, a duplicating drag and a
// paste. A cancelled attribute dialog takes the new part away and gives its number back; two
// wires drawn end to end become one.
TEST_F(SchematicEditingSessionTest, EveryKindOfEditIsUndoneAndRedone) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  auto components = [&] { return CountKind(*view, kItemComponent); };
  auto undo_twice = [&](auto count, int after_edit, int before_edit, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(count(), after_edit);
    PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(count(), before_edit);
    EXPECT_TRUE(view->IsModified());
    PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(count(), after_edit);
  };

  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 10, 10));
  undo_twice(components, 1, 0, "placement");
  // Cancelled: no part; the next one takes the number the cancelled one had.
  CancelNextDialog = true;
  ClickAt(*view, At(*view, 20, 10));
  EXPECT_EQ(components(), 1);
  ClickAt(*view, At(*view, 20, 10));
  EXPECT_NE(Part(*view, "R2"), nullptr);

  // Two wires end to end with nothing else at the joint are one wire.
  PressKey(*view, Qt::Key_W, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 30, 20), At(*view, 36, 20));
  DragFromTo(*view, At(*view, 36, 20), At(*view, 42, 20));
  EXPECT_TRUE(HasWire(*view, 30, 20, 42, 20));
  undo_twice([&] { return CountKind(*view, kItemWire) + (HasWire(*view, 30, 20, 42, 20) ? 10 : 0); }, 11, 1, "wire");

  // A rectangle drawn with the drawing tool.
  ASSERT_TRUE(view->frame->RouteCommand(kModeRectangle));
  DragFromTo(*view, At(*view, 10, 30), At(*view, 20, 36));
  undo_twice([&] { return CountKind(*view, kItemGraphic); }, 1, 0, "graphic object");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_undo_1_drawn"));

  // Step Box: the box around both resistors, stepped twice to the right.
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 8, 6), At(*view, 26, 14));
  EXPECT_EQ(view->CountSelectedOnPage(), 2);
  SetModalDialogTestHook([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Step box");
    qobject_cast<QRadioButton*>(FindControl(dialog, 11300))->setChecked(true);
    qobject_cast<QLineEdit*>(FindControl(dialog, 11304))->setText("2");
    qobject_cast<QAbstractButton*>(FindControl(dialog, 1))->click();
  });
  {
    // The status bar tells how far the copying has come: the program's status, in place of the
    // main window's for the command, records what it is given.
    RecordingRunStatus status;
    RunStatus& main_window_status = ProgramRunStatus();
    SetRunStatus(&status);
    RunMenuCommand(17207);
    SetRunStatus(&main_window_status);
    EXPECT_EQ(status.StatusTexts(), (std::vector<std::string>{"Copying 50% complete.", "Copying 100% complete."}));
  }
  SetModalDialogTestHook(nullptr);
  EXPECT_NE(Part(*view, "R6"), nullptr);
  EXPECT_EQ(view->Box().right, 26 + 2 * 18);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_undo_2_stepped"));
  undo_twice(components, 6, 2, "step box");

  // Mirror Box, vertical: the image below the box.
  SetModalDialogTestHook([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Mirror");
    qobject_cast<QRadioButton*>(FindControl(dialog, 11301))->setChecked(true);
    qobject_cast<QAbstractButton*>(FindControl(dialog, 1))->click();
  });
  RunMenuCommand(17208);
  SetModalDialogTestHook(nullptr);
  undo_twice(components, 12, 6, "mirror box");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_undo_3_mirrored"));

  // Flip Y of the selection (the mirror image) about the box's vertical centre line.
  SchematicItem* image = view->circuit.items.tail;
  ASSERT_EQ(image->kind, kItemComponent);
  const int orientation = image->orientation;
  RunMenuCommand(17211);
  EXPECT_EQ(view->circuit.items.tail->orientation, orientation ^ 6);
  undo_twice([&] { return int{view->circuit.items.tail->orientation}; }, orientation ^ 6, orientation, "flip");

  // A resistor of its own at 10,50 for the colour and the duplicating drag.
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 10, 50));
  const std::string name = GetAttributeValue(view->circuit.items.tail, kAttrPart);
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);

  // Color: the resistor alone (a click in empty space clears the selection first) in colour 12.
  // Its value text lies on its body, so Shift makes the click select the part, not the text.
  ClickAt(*view, At(*view, 70, 70));
  ClickAt(*view, At(*view, 12, 50), Qt::ShiftModifier);
  ASSERT_EQ(view->CountSelectedOnPage(), 1);
  SetModalDialogTestHook([](QDialog& shown) {
    auto& dialog = dynamic_cast<CColorDlg&>(shown);
    dialog.Grid().Swatch(12)->click();
    dialog.OnOK();
  });
  RunMenuCommand(17450);
  SetModalDialogTestHook(nullptr);
  undo_twice([&] { return int{Part(*view, name)->lineColor}; }, 12, view->circuit.objectDefaultFont.colorSlot, "colour");

  // Ctrl and a drag: a copy of the resistor is dragged away and named anew; the resistor stays.
  const int before = components();
  DragFromTo(*view, At(*view, 12, 50), At(*view, 12, 60), Qt::ControlModifier);
  EXPECT_EQ(components(), before + 1);
  EXPECT_EQ(PinPosition(Part(*view, name), 0), (GridPoint{10, 50}));
  EXPECT_EQ(view->circuit.items.tail->y1, 60);
  EXPECT_NE(GetAttributeValue(view->circuit.items.tail, kAttrPart), name);
  undo_twice(components, before + 1, before, "duplicate");

  // Copy and Paste of the copy.
  PressKey(*view, Qt::Key_C, Qt::ControlModifier);
  PressKey(*view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(components(), before + 2);
  undo_twice(components, before + 2, before + 1, "paste");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_editing_undo_4_pasted"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// In Component mode the outline of the chosen component follows the mouse before any press; it
// goes with Shift held, when the mouse leaves the window and when the mode changes, and the part
// lands where the outline was.
TEST_F(SchematicEditingSessionTest, TheComponentOutlineFollowsTheMouseUntilThePartIsPlaced) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  const QColor color = ColorSlotColor(view->Document().windowData.componentColor);
  auto hover = [&](int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouseEvent(*view, QEvent::MouseMove, At(*view, x, y), Qt::NoButton, Qt::NoButton, keys);
  };
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  hover(20, 20);
  EXPECT_TRUE(Shows(*view, {20, 20}, {24, 20}, color));
  EXPECT_EQ(CountKind(*view, kItemComponent), 0);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_tools_1_outline"));
  hover(30, 10);
  EXPECT_FALSE(Shows(*view, {20, 20}, {24, 20}, color));
  EXPECT_TRUE(Shows(*view, {30, 10}, {34, 10}, color));
  hover(30, 10, Qt::ShiftModifier);
  EXPECT_FALSE(Shows(*view, {30, 10}, {34, 10}, color));
  hover(30, 10);
  EXPECT_TRUE(Shows(*view, {30, 10}, {34, 10}, color));
  // Shift going down takes the outline away; letting it go brings it back under the mouse.
  QCursor::setPos(view->mapToGlobal(At(*view, 30, 10)));
  QKeyEvent shift_down(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(view, &shift_down);
  EXPECT_FALSE(Shows(*view, {30, 10}, {34, 10}, color));
  QKeyEvent shift_up(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(view, &shift_up);
  EXPECT_TRUE(Shows(*view, {30, 10}, {34, 10}, color));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_FALSE(Shows(*view, {30, 10}, {34, 10}, color));
  hover(30, 10);
  ClickAt(*view, At(*view, 30, 10));
  SchematicItem* r1 = Part(*view, "R1");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(PinPosition(r1, 0), (GridPoint{30, 10}));
  // Select mode: no outline where the mouse is.
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  hover(20, 20);
  EXPECT_FALSE(Shows(*view, {20, 20}, {24, 20}, color));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The Graphics button of the schematic's tool bar opens a menu of the drawing modes the bar holds;
// the one chosen becomes the mode, and the button shows checked while a drawing mode is on.
TEST_F(SchematicEditingSessionTest, TheGraphicsButtonOffersTheDrawingModesOfTheBar) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->toolBar, nullptr);
  QApplication::processEvents();
  QWidget* graphics = FindControl(*view->toolBar, kModeGraphics);
  ASSERT_NE(graphics, nullptr);
  QStringList entries;
  QTimer::singleShot(0, [&entries] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    EXPECT_TRUE(SaveScreenshot(*menu, "schematic_graphics_menu"));
    for (QAction* action : menu->actions()) {
      entries << action->text();
      if (action->text() == "&Rectangle") ClickAt(*menu, menu->actionGeometry(action).center());
    }
  });
  ClickAt(*graphics, graphics->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(entries, QStringList({"&Line", "&Ellipse", "&Rectangle", "&Diamond", "&Arc", "&Pie"}));
  EXPECT_EQ(view->mode, kModeRectangle);
  view->toolBar->UpdateButtons();
  auto* button = qobject_cast<QToolButton*>(graphics);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isChecked());
  // The rectangle is drawn with the mouse.
  DragFromTo(*view, At(*view, 10, 10), At(*view, 20, 16));
  int graphics_items = 0;
  for (SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
    graphics_items += item->live == 1 && item->kind == kItemGraphic ? 1 : 0;
  }
  EXPECT_EQ(graphics_items, 1);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_graphics_rectangle"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The select box shows eight handles; dragging its bottom-right handle widens the box, which then
// selects what it covers, and a side handle moves only its own edge.
TEST_F(SchematicEditingSessionTest, TheSelectBoxIsResizedByItsHandles) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 10, 10));
  ClickAt(*view, At(*view, 30, 10));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 8, 6), At(*view, 16, 14));
  EXPECT_EQ(view->CountSelectedOnPage(), 1);
  const QColor box_color = ColorSlotColor(view->Document().windowData.selectBoxColor);
  // A handle is a filled square: the pixel beside the corner has the box's colour.
  EXPECT_EQ(view->grab().toImage().pixelColor(At(*view, 16, 14) + QPoint(1, 1)), box_color);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_tools_2_box_handles"));
  DragFromTo(*view, At(*view, 16, 14), At(*view, 36, 16));
  EXPECT_EQ(view->Box().left, 8);
  EXPECT_EQ(view->Box().top, 6);
  EXPECT_EQ(view->Box().right, 36);
  EXPECT_EQ(view->Box().bottom, 16);
  EXPECT_EQ(view->CountSelectedOnPage(), 2);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_tools_3_box_resized"));
  // The left edge's handle (8, 11) moves the left edge alone, past the first resistor.
  DragFromTo(*view, At(*view, 8, 11), At(*view, 20, 30));
  EXPECT_EQ(view->Box().left, 20);
  EXPECT_EQ(view->Box().top, 6);
  EXPECT_EQ(view->Box().bottom, 16);
  EXPECT_EQ(view->CountSelectedOnPage(), 1);
  EXPECT_NE(Part(*view, "R2")->selection & kSelectedBit, 0);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The wire tools: the first move decides where the bend goes and the right button turns it to the
// other corner; Shift during the drag keeps the wire on its row; WireD draws straight across.
// Shift at a press makes it a Select press in any mode: the diagonal wire is selected and dragged
// along one axis, and no wire starts. What the user sees follows each step.
TEST_F(SchematicEditingSessionTest, WiresBendAsDrawnTurnWithTheRightButtonAndShiftPressesSelect) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  const QColor wire_color = ColorSlotColor(view->Document().windowData.wireColor);
  const QColor select_color = ColorSlotColor(view->Document().windowData.selectColor);
  auto press = [&](int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouseEvent(*view, QEvent::MouseButtonPress, At(*view, x, y), Qt::LeftButton, Qt::LeftButton, keys);
  };
  auto move = [&](int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouseEvent(*view, QEvent::MouseMove, At(*view, x, y), Qt::NoButton, Qt::LeftButton, keys);
  };
  auto release = [&](int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    SendMouseEvent(*view, QEvent::MouseButtonRelease, At(*view, x, y), Qt::LeftButton, Qt::NoButton, keys);
  };

  PressKey(*view, Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(view->mode, kModeWire);
  // Across first: the corner is at the end's column on the start's row.
  press(10, 10);
  move(13, 10);
  move(16, 14);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_wire_tools_1_rubber_band"));
  release(16, 14);
  EXPECT_TRUE(HasWire(*view, 10, 10, 16, 10));
  EXPECT_TRUE(HasWire(*view, 16, 10, 16, 14));
  // A new wire is drawn selected.
  EXPECT_TRUE(Shows(*view, {10, 10}, {16, 10}, select_color));
  // The right button during the drag turns the corner to the start's column.
  press(30, 10);
  move(33, 10);
  move(36, 14);
  SendMouseEvent(*view, QEvent::MouseButtonPress, At(*view, 36, 14), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  SendMouseEvent(*view, QEvent::MouseButtonRelease, At(*view, 36, 14), Qt::RightButton, Qt::LeftButton);
  release(36, 14);
  EXPECT_TRUE(HasWire(*view, 30, 10, 30, 14));
  EXPECT_TRUE(HasWire(*view, 30, 14, 36, 14));
  EXPECT_FALSE(HasWire(*view, 30, 10, 36, 10));
  // Shift held while moving keeps the wire on the row of its start.
  press(10, 30);
  move(13, 31, Qt::ShiftModifier);
  move(16, 31, Qt::ShiftModifier);
  release(16, 31, Qt::ShiftModifier);
  EXPECT_TRUE(HasWire(*view, 10, 30, 16, 30));
  EXPECT_FALSE(HasWire(*view, 16, 30, 16, 31));
  const int wires = CountKind(*view, kItemWire);

  // WireD: one straight wire from the press to the release.
  ASSERT_TRUE(view->frame->RouteCommand(kModeWireDiagonal));
  DragFromTo(*view, At(*view, 40, 10), At(*view, 46, 16));
  EXPECT_TRUE(HasWire(*view, 40, 10, 46, 16));
  EXPECT_EQ(CountKind(*view, kItemWire), wires + 1);
  // A Ctrl click in empty space takes the selection off; a Shift press on the wire selects it
  // (no wire starts), and the drag with Shift held moves it straight down, the larger of the two
  // ways.
  ClickAt(*view, At(*view, 60, 40), Qt::ControlModifier);
  EXPECT_EQ(view->CountSelectedOnPage(), 0);
  EXPECT_TRUE(Shows(*view, {10, 10}, {16, 10}, wire_color));
  DragFromTo(*view, At(*view, 43, 13), At(*view, 44, 19), Qt::ShiftModifier);
  EXPECT_EQ(view->CountSelectedOnPage(), 1);
  EXPECT_TRUE(HasWire(*view, 40, 16, 46, 22));
  EXPECT_EQ(CountKind(*view, kItemWire), wires + 1);
  EXPECT_EQ(view->mode, kModeWireDiagonal);
  EXPECT_TRUE(Shows(*view, {43, 19}, {43, 19}, select_color));
  EXPECT_FALSE(Shows(*view, {43, 13}, {43, 13}, select_color));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_wire_tools_2_dragged"));
  // Undo puts the wire back where it was drawn.
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(HasWire(*view, 40, 10, 46, 16));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Rename Components names the parts anew by their places and Undo gives the old names back;
// Reset Node Positions puts moved node labels back; Bring to Front and Send to Back move the one
// selected item in the drawing order.
TEST_F(SchematicEditingSessionTest, PartsAreRenamedAndRestackedFromTheMenus) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 30, 10));  // R1, right of
  ClickAt(*view, At(*view, 10, 10));  // R2
  SchematicItem* right = Part(*view, "R1");
  SchematicItem* left = Part(*view, "R2");
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, nullptr);
  RunMenuCommand(17454);
  EXPECT_EQ(GetAttributeValue(left, kAttrPart), "R1");
  EXPECT_EQ(GetAttributeValue(right, kAttrPart), "R2");
  EXPECT_TRUE(view->IsModified());
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PinPosition(Part(*view, "R1"), 0), (GridPoint{30, 10}));

  // Reset Node Positions puts a node label that was moved back on its pin.
  NodeNumberingState& nodes = view->circuit.nodes;
  ASSERT_GT(nodes.labelCount, 0);
  nodes.labels[1].dx = 16;
  nodes.labels[1].dy = -8;
  RunMenuCommand(17456);
  EXPECT_EQ(nodes.labels[1].dx, 0);
  EXPECT_EQ(nodes.labels[1].dy, 0);

  // Two rectangles; the first drawn is selected alone and brought to the front.
  ASSERT_TRUE(view->frame->RouteCommand(kModeRectangle));
  DragFromTo(*view, At(*view, 10, 20), At(*view, 20, 30));
  ASSERT_TRUE(view->frame->RouteCommand(kModeRectangle));
  DragFromTo(*view, At(*view, 14, 24), At(*view, 24, 34));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  ClickAt(*view, At(*view, 60, 60));
  ClickAt(*view, At(*view, 10, 22));
  ASSERT_EQ(view->CountSelectedOnPage(), 1);
  SchematicItem* first = nullptr;
  for (SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemGraphic && item->x1 == 10) first = item;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_NE(view->circuit.items.tail, first);
  RunMenuCommand(17597);
  EXPECT_EQ(view->circuit.items.tail, first);
  RunMenuCommand(17598);
  EXPECT_EQ(view->circuit.items.head, first);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_tools_4_restacked"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The view's one hit test: of overlapping items the later one wins, items no longer live and
// items of other pages never count; the search flags narrow it to the selection (and the item
// under drag) or leave graphic objects out; in handle mode only the handles of selected objects
// count, a diamond's at its side midpoints.
TEST_F(SchematicEditingSessionTest, TheHitTestFindsTheTopItemAndHandlesOfSelectedOnes) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  auto add = [&](int kind, int x1, int y1, int x2, int y2, int page = 0) {
    SchematicItem* item = view->circuit.NewComponentObject();
    item->kind = kItemGraphic;
    item->style = GraphicKindBits(kind);
    item->x1 = x1;
    item->y1 = y1;
    item->x2 = x2;
    item->y2 = y2;
    item->page = static_cast<int16_t>(page);
    item->fillColor = 3;  // filled: hit anywhere inside
    item->selection = 0;
    return item;
  };
  SchematicItem* lower = add(kGraphicRectangle, 10, 10, 20, 20);
  SchematicItem* upper = add(kGraphicRectangle, 10, 10, 20, 20);
  add(kGraphicRectangle, 30, 10, 40, 20, 1);
  const QPoint inside = At(*view, 15, 15);
  EXPECT_EQ(view->HitTestObject(inside).item, upper);
  upper->live = 0;
  EXPECT_EQ(view->HitTestObject(inside).item, lower);
  EXPECT_EQ(view->HitTestObject(inside, kSearchSelectedOnly).item, nullptr);
  EXPECT_EQ(view->HitTestObject(inside, kSearchSelectedOnly, false, lower).item, lower);
  EXPECT_EQ(view->HitTestObject(inside, kSearchSkipGraphics).item, nullptr);
  EXPECT_EQ(view->HitTestObject(At(*view, 35, 15)).item, nullptr);  // on page 2 only
  EXPECT_EQ(view->HitTestObject(inside, 0, true).item, nullptr);      // nothing selected

  SchematicItem* diamond = add(kGraphicDiamond, 50, 10, 60, 20);
  diamond->selection = kSelectedBit;
  EXPECT_EQ(view->HitTestObject(At(*view, 50, 10), 0, true).item, nullptr);  // no corner handles
  const SchematicHit top = view->HitTestObject(At(*view, 55, 10) + QPoint(1, 2), 0, true);
  EXPECT_EQ(top.item, diamond);
  EXPECT_EQ(top.handle, kHandleTop);
}

// A press on a component's part-name text selects that text alone; the drag moves the text and
// not the part, and Undo puts it back. A selected rectangle is stretched by its corner handle and
// a selected wire lengthened by its end; Undo takes each back.
TEST_F(SchematicEditingSessionTest, AnAttributeTextAndObjectHandlesAreDraggedAlone) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  auto pixel_of = [&](QPoint eighths) {
    const QPoint origin = view->PaneScrollPos(3);
    return view->PaneRect(3).topLeft() +
           QPoint(static_cast<int>((eighths.x() - origin.x()) / view->zoom), static_cast<int>((eighths.y() - origin.y()) / view->zoom));
  };
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 10, 10));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  SchematicItem* r1 = Part(*view, "R1");
  ASSERT_NE(r1, nullptr);
  ComponentAttribute* part = FindAttribute(r1, kAttrPart);
  ASSERT_NE(part, nullptr);
  const QPoint offset(part->xOffset, part->yOffset);
  const QPoint centre = GetAttributeTextRect(*r1, *part).center();
  ASSERT_EQ(view->HitTestObject(pixel_of(centre), kSearchAttributeTexts).attribute, part);
  DragFromTo(*view, pixel_of(centre), pixel_of(centre) + QPoint(24, 40));
  EXPECT_EQ(QPoint(part->xOffset, part->yOffset), offset + QPoint(24, 40) * view->zoom);
  EXPECT_EQ(PinPosition(r1, 0), (GridPoint{10, 10}));
  EXPECT_EQ(r1->selection & kSelectedBit, 0);
  EXPECT_EQ(view->SelectedAttribute(), part);
  EXPECT_TRUE(view->IsModified());
  // The text is drawn where it went, in the selection colour.
  const QColor select_color = ColorSlotColor(view->Document().windowData.selectColor);
  const QImage image = view->grab().toImage();
  bool shown = false;
  const QRect moved = GetAttributeTextRect(*r1, *part);
  for (int y = moved.top(); y <= moved.bottom(); ++y) {
    for (int x = moved.left(); x <= moved.right(); ++x) shown = shown || image.pixelColor(pixel_of({x, y})) == select_color;
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_tools_5_attribute_moved"));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  part = FindAttribute(Part(*view, "R1"), kAttrPart);
  EXPECT_EQ(QPoint(part->xOffset, part->yOffset), offset);

  // A rectangle, selected once drawn: its bottom-right handle stretches it.
  ASSERT_TRUE(view->frame->RouteCommand(kModeRectangle));
  DragFromTo(*view, At(*view, 10, 30), At(*view, 20, 36));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  SchematicItem* box = view->circuit.items.head;
  ASSERT_EQ(box->kind, kItemGraphic);
  DragFromTo(*view, At(*view, 20, 36), At(*view, 30, 40));
  EXPECT_EQ(std::vector<int>({box->x1, box->y1, box->x2, box->y2}), std::vector<int>({10, 30, 30, 40}));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_tools_6_rectangle_stretched"));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  box = view->circuit.items.head;
  EXPECT_EQ(std::vector<int>({box->x1, box->y1, box->x2, box->y2}), std::vector<int>({10, 30, 20, 36}));

  // A wire, selected once drawn: its right end moves on along the row.
  PressKey(*view, Qt::Key_W, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 40, 10), At(*view, 50, 10));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(HasWire(*view, 40, 10, 50, 10));
  DragFromTo(*view, At(*view, 50, 10), At(*view, 56, 10));
  EXPECT_TRUE(HasWire(*view, 40, 10, 56, 10));
  EXPECT_FALSE(HasWire(*view, 40, 10, 50, 10));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(HasWire(*view, 40, 10, 50, 10));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Pictures of the window: the select box's part and the visible window go to the clipboard as
// bitmaps, the whole drawing of the page into a PNG file chosen in the save dialog.
TEST_F(SchematicEditingSessionTest, PicturesOfTheWindowGoToTheClipboardAndToAFile) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  // The resistor is drawn selected in every picture: the box select takes it.
  const QColor color = ColorSlotColor(view->Document().windowData.selectColor);
  auto shows = [&color](const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == color) return true;
      }
    }
    return false;
  };
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ClickAt(*view, At(*view, 40, 30));
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  DragFromTo(*view, At(*view, 38, 26), At(*view, 46, 34));

  RunMenuCommand(17218);
  const QImage box = QApplication::clipboard()->image();
  const QSize box_pixels(static_cast<int>(8 * 8 / view->zoom) + 1, static_cast<int>(8 * 8 / view->zoom) + 1);
  EXPECT_EQ(box.size(), box_pixels);
  EXPECT_TRUE(shows(box));
  EXPECT_TRUE(SaveScreenshot(box, "schematic_tools_7_box_picture"));

  RunMenuCommand(17206);
  const QImage visible = QApplication::clipboard()->image();
  EXPECT_EQ(visible.width(), view->width() - view->ScrollBarSize() + 1);
  EXPECT_TRUE(shows(visible));

  const fs::path file = home_ / "drawing.png";
  AnswerFileDialogsWith(file);
  RunMenuCommand(17222);
  SetModalDialogTestHook(nullptr);
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString(file.string())));
  EXPECT_TRUE(shows(saved));
  // The resistor (4 grid units long) and its texts with a margin of two units each side, at a
  // pixel an eighth.
  EXPECT_GE(saved.width(), 8 * 8);
  EXPECT_LT(saved.width(), 8 * 20);
  EXPECT_TRUE(SaveScreenshot(saved, "schematic_tools_8_drawing_picture"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
