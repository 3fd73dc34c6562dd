/*
 * Opens circuit windows in a real main frame and checks the editing commands by what they do to
 * the circuit, the text area, the clipboard and the undo state. Commands are executed on the main
 * frame, which passes them to the active child window, so a test opens or activates the window it
 * means first. The current circuit, the clipboard lists and the window list are program-wide,
 * which is why the fixture resets state around each test. A switchable document host decides
 * whether an analysis counts as set up.
 */
#include "framework/ui/circuit_window.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <gtest/gtest.h>

#include "circuit/circuit_clipboard.h"
#include "circuit/schematic_item_selection.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "editors/ui/txt_edit.h"
#include "engine/analysis_limits.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/window_list.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/system_clipboard.h"
#include "platform/ui/ui_application.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/test_document_host.h"

namespace {

// Frame and view form one object, so the view dies with its frame. The constructor ties the two
// together by hand and stores the kind in the frame, the view and the circuit, which have to
// agree.
class CircuitFrame : public CCTFrame {
 public:
  explicit CircuitFrame(int window_kind) : circuit_view(Document(), CircuitTextEditMaker()) {
    kind = window_kind;
    circuit_view.kind = window_kind;
    circuit_view.circuit.kind = window_kind;
    view = &circuit_view;
    circuit_view.frame = this;
    circuit_view.fileFrame = this;
    SetView(&circuit_view);
  }
  CCTDraw circuit_view;
};

// Both switches start off, so a test sees the windows as they are without an analysis until it
// sets one.
class AnalysisHost : public TestDocumentHost {
 public:
  bool AnalysisSetUp() const override { return set_up; }
  bool ProbeModeOn() const override { return probe; }
  bool set_up = false;
  bool probe = false;
};

class CircuitWindowTest : public ::testing::Test {
 protected:
  // The sink, the host and the main window are fixture members reached through program-wide
  // pointers, so whatever is registered here has to be detached again in TearDown.
  void SetUp() override {
    ResetProgramState();
    InitProgramColors();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetDocumentHost(&host_);
    app_.SetMainWindow(&main_);
    QApplication::clipboard()->clear();
    main_.resize(640, 480);
    main_.show();
  }
  void TearDown() override {
    // The frames go first, while the host and the main window are still registered, so that their
    // destructors find the surroundings they ran in.
    for (MdiChildFrame* frame : main_.ChildFrames()) delete frame;
    SetDocumentHost(nullptr);
    app_.SetMainWindow(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }

  // The frame is allocated here and deleted in TearDown through the main window's child list, so
  // the returned reference holds for the whole test. The title doubles as the path from which the
  // view's file name is taken.
  CircuitFrame& OpenWindow(int kind, const std::string& title) {
    auto* frame = new CircuitFrame(kind);
    frame->SetTitle(title);
    main_.CreateDocumentFrame(frame);
    frame->showMaximized();
    return *frame;
  }

  bool Enabled(int id) { return main_.CommandStateOf(id).enabled; }
  // The assertion leaves this helper and not the calling test: a command that fails is reported
  // with its id, and the test goes on.
  void Run(int id) { ASSERT_TRUE(ExecuteCommand(main_, id)) << id; }

  // The circuit owns the new item; the reference lets a caller mark it as selected in the same
  // statement.
  static SchematicItem& AddWire(CCTDraw& view, int x1, int y1, int x2, int y2) {
    SchematicItem* item = view.circuit.NewComponentObject();
    item->kind = kItemWire;
    item->x1 = x1;
    item->y1 = y1;
    item->x2 = x2;
    item->y2 = y2;
    return *item;
  }
  static GridTextItem& AddText(CCTDraw& view, const std::string& text, int x, int y) {
    GridTextItem* item = view.circuit.NewGridTextObject();
    item->text = text;
    item->x = x;
    item->y = y;
    return *item;
  }

  // Sends key presses with key code 0 and no releases, so the text area has to take the character
  // from the event's text.
  static void Type(QWidget& target, const std::string& text) {
    for (char c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(&target, &press);
    }
  }

  // Members are built in the order of declaration, and a widget needs an existing QApplication, so
  // this one must stay ahead of the main window.
  QApplication& application_ = TestApplication();
  RecordingMessageSink sink_;
  AnalysisHost host_;
  UiApplication app_;
  MdiMainFrame main_;
};

TEST_F(CircuitWindowTest, ClearAndUndoAlternateBetweenDeletedAndRestoredObjects) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  CCTDraw& view = frame.circuit_view;
  AddWire(view, 1, 1, 5, 1);
  SchematicItem& selected = AddWire(view, 2, 3, 2, 9);
  selected.selection = kSelectedBit;
  EXPECT_FALSE(Enabled(kCommandUndo)) << "a new view has nothing to undo";
  ASSERT_TRUE(Enabled(kCommandClear));

  Run(kCommandClear);
  // The wire that was not selected stays, so exactly one item is left.
  EXPECT_EQ(view.circuit.items.count, 1);
  EXPECT_EQ(view.lastAction, kUndoObjectsDeleted);
  EXPECT_TRUE(view.IsModified());

  // Undo restores, a second Undo deletes again, a third restores again.
  for (int round = 0; round < 3; ++round) {
    Run(kCommandUndo);
    // Rounds 0 and 2 restore and round 1 deletes, which gives counts of 2, 1 and 2.
    const bool restored = round % 2 == 0;
    SCOPED_TRACE(round);
    ASSERT_EQ(view.circuit.items.count, restored ? 2 : 1);
    if (restored) {
      // A restored object is appended, so it is found at the tail, behind the wire that was never
      // deleted.
      const SchematicItem* back = view.circuit.items.tail;
      EXPECT_EQ(back->x1, 2);
      EXPECT_EQ(back->y2, 9);
      EXPECT_NE(back->selection & kNewObjectMark, 0) << "restored objects carry the new mark";
    }
  }
}

TEST_F(CircuitWindowTest, CutAndUndoPutTheObjectsBackAtTheirPlaceAndCutAgain) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  CCTDraw& view = frame.circuit_view;
  // These two objects have their common top-left corner at (10, 12); the third one is not selected
  // and has to survive the cut.
  AddWire(view, 10, 12, 14, 12).selection = kSelectedBit;
  AddText(view, "OUT", 11, 15).selection = kSelectedBit;
  AddWire(view, 0, 0, 1, 0);

  Run(kCommandCut);
  EXPECT_EQ(view.circuit.items.count, 1);
  EXPECT_EQ(view.circuit.gridTexts.count, 0);
  ASSERT_EQ(ClipboardObjects.count, 1);
  ASSERT_EQ(ClipboardTexts.count, 1);
  // Taken relative to (10, 12), the wire's x of 10 becomes 0 and the text's y of 15 becomes 3.
  EXPECT_EQ(ClipboardObjects.head->x1, 0) << "the clipboard holds the objects relative to their top-left corner";
  EXPECT_EQ(ClipboardTexts.head->y, 3);
  EXPECT_EQ(view.lastAction, kUndoObjectsCut);

  Run(kCommandUndo);
  ASSERT_EQ(view.circuit.items.count, 2);
  EXPECT_EQ(view.circuit.items.tail->x1, 10);
  EXPECT_EQ(view.circuit.items.tail->x2, 14);
  ASSERT_EQ(view.circuit.gridTexts.count, 1);
  EXPECT_EQ(view.circuit.gridTexts.head->x, 11);
  EXPECT_EQ(view.circuit.gridTexts.head->y, 15);
  // Undoing a cut is recorded as a paste, and undoing that paste is a cut, which is how a single
  // record can alternate without end.
  EXPECT_EQ(view.lastAction, kUndoObjectsPasted);

  Run(kCommandUndo);
  EXPECT_EQ(view.circuit.items.count, 1) << "Undo again cuts them again";
  EXPECT_EQ(view.circuit.gridTexts.count, 0);
  EXPECT_EQ(view.lastAction, kUndoObjectsCut);
}

TEST_F(CircuitWindowTest, SuccessivePastesTileTheVisibleAreaAndUndoTakesThePasteBack) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  CCTDraw& view = frame.circuit_view;
  // The block is 5 wide and 2 high, and the positions expected below follow from these two sizes.
  AddWire(view, 4, 4, 9, 6).selection = kSelectedBit;
  Run(kCommandCopy);
  ASSERT_EQ(ClipboardObjects.count, 1);
  EXPECT_EQ(view.circuit.items.count, 1) << "Copy leaves the circuit as it was";

  // The cap of 200 pastes ends the loop even if no paste ever starts a new row.
  std::vector<GridPoint> places;
  // Blocks 5 units wide tile the pane's row until the next one would leave it.
  while (places.size() < 200 && (places.empty() || places.back().y == places.front().y)) {
    Run(kCommandPaste);
    places.push_back({view.circuit.items.tail->x1, view.circuit.items.tail->y1});
  }
  ASSERT_GT(places.size(), 3U);
  // Each start is the previous one plus the block width: 1, 6, 11.
  EXPECT_EQ(places[0].x, 1);
  EXPECT_EQ(places[1].x, 6);
  EXPECT_EQ(places[2].x, 11);
  EXPECT_EQ(places[0].y, places[2].y) << "the first pastes land side by side";
  ASSERT_EQ(places.back().x, 1) << "the paste that would leave the pane starts a new row (at 1 at least)";
  // The new row lies one block height, 2 units, below the first.
  EXPECT_EQ(places.back().y, places[0].y + 2);
  // The last entry already belongs to the new row, so the one before it closes the first row.
  const GridPoint last_in_row = places[places.size() - 2];
  // A block may start anywhere within the visible width; the next start would lie beyond it.
  EXPECT_LE(last_in_row.x, view.VisibleGridArea().width());
  EXPECT_GT(last_in_row.x + 5, view.VisibleGridArea().width());

  const int before = view.circuit.items.count;
  Run(kCommandUndo);
  // One Undo takes back the latest block alone; the earlier pastes stay.
  EXPECT_EQ(view.circuit.items.count, before - 1) << "Undo cuts the pasted block";
}

TEST_F(CircuitWindowTest, APasteBeyondTheDrawingAreaIsRefused) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  CCTDraw& view = frame.circuit_view;
  AddWire(view, 0, 0, 10, 0).selection = kSelectedBit;
  Run(kCommandCopy);
  // From here the block, 10 units wide, would reach x 32005.
  view.pastePosition = {31995, 1};
  Run(kCommandPaste);
  EXPECT_EQ(view.circuit.items.count, 1);
  ASSERT_EQ(sink_.Messages().size(), 1U);
  // Searching backwards from position 0 can match at the start alone, so this compares the
  // beginning of the message and leaves the rest open.
  EXPECT_EQ(sink_.Messages()[0].text.rfind("Paste region is outside drawing area.", 0), 0U);
}

TEST_F(CircuitWindowTest, EditedObjectSwapsWithItsSavedStateOnEachUndo) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  CCTDraw& view = frame.circuit_view;
  GridTextItem& text = AddText(view, "IN", 3, 3);
  // The state has to be saved before the edit, because the saved copy is what the first Undo puts
  // back.
  view.SaveUndoObject(&text);
  text.text = "OUT";
  Run(kCommandUndo);
  // The swap happens inside the existing object, so the reference taken before the Undo remains
  // valid, and the count at the end stays 1.
  EXPECT_EQ(text.text, "IN");
  Run(kCommandUndo);
  EXPECT_EQ(text.text, "OUT") << "a second Undo redoes the edit";
  EXPECT_EQ(view.circuit.gridTexts.count, 1);
}

TEST_F(CircuitWindowTest, TypingIsUndoneByTheTextAreaAndAWholeTextSwapIsUndoneTwice) {
  CircuitFrame& frame = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  CCTDraw& view = frame.circuit_view;
  view.textArea->SetText("R1 1 0 1k\r\n");
  EXPECT_FALSE(view.IsModified()) << "setting the text is not an edit";
  // Both characters are typed one after the other, yet a single Undo below removes them together.
  Type(*view.textArea, "C1");
  EXPECT_EQ(view.lastAction, kUndoTextTyped);
  EXPECT_TRUE(view.IsModified());
  ASSERT_TRUE(Enabled(kCommandUndo));
  Run(kCommandUndo);
  EXPECT_EQ(view.textArea->GetText(), "R1 1 0 1k\r\n");

  // A whole-window save: Undo brings the saved text back, Undo again the newer text.
  view.SaveViewForUndo();
  view.textArea->SetText("V1 1 0 5\r\n");
  Run(kCommandUndo);
  EXPECT_EQ(view.textArea->GetText(), "R1 1 0 1k\r\n");
  Run(kCommandUndo);
  EXPECT_EQ(view.textArea->GetText(), "V1 1 0 5\r\n");
}

TEST_F(CircuitWindowTest, TextZoomStopsAtItsLimitsAndIsUndone) {
  CircuitFrame& frame = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  CCTDraw& view = frame.circuit_view;
  struct Case {
    int16_t height;
    int command;
    int16_t expected;
  };
  // Heights come with either sign, and zooming in enlarges the magnitude: -10 becomes -11 and 71
  // becomes 72. Where the magnitude is already 72 or 2, a further step in that direction changes
  // nothing.
  const Case cases[] = {
      {-72, kCommandZoomTextIn, -72}, {2, kCommandZoomTextOut, 2},   {-10, kCommandZoomTextIn, -11},
      {-10, kCommandZoomTextOut, -9}, {3, kCommandZoomTextOut, 2},   {71, kCommandZoomTextIn, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // Both marks are cleared for each case, so that a step stopped at a limit can be seen to leave
    // them untouched.
    view.SetModified(false);
    view.lastAction = kUndoNothing;
    view.textFontSpec.height = c.height;
    Run(c.command);
    EXPECT_EQ(view.textFontSpec.height, c.expected);
    const bool changed = c.height != c.expected;
    EXPECT_EQ(view.IsModified(), changed);
    EXPECT_EQ(view.lastAction, changed ? kUndoTextFont : kUndoNothing);
    if (!changed) continue;
    // The first Undo brings the old height back and the second one the zoomed height, so font
    // changes alternate in the same way as object edits.
    Run(kCommandUndo);
    EXPECT_EQ(view.textFontSpec.height, c.height);
    Run(kCommandUndo);
    EXPECT_EQ(view.textFontSpec.height, c.expected);
  }
}

TEST_F(CircuitWindowTest, GridTextsTravelThroughTheClipboardInBothFormats) {
  CircuitFrame& schematic = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  CCTDraw& view = schematic.circuit_view;
  AddText(view, "A", 1, 1).selection = kSelectedBit;
  AddText(view, "B", 5, 1).selection = kSelectedBit;
  // This text holds a line break of its own, which has to stay distinguishable from the breaks
  // between texts.
  AddText(view, "C\r\nD", 9, 1).selection = kSelectedBit;
  AddText(view, "not copied", 9, 9);
  Run(kCommandCopy);

  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // A line break precedes each text, and a further line within a text is marked with a plus sign,
  // so C and D can be joined again on the way back.
  EXPECT_EQ(data->data(kProgramClipboardFormat).toStdString(), "\r\nA\r\nB\r\nC\r\n+D");
  EXPECT_EQ(data->text().toStdString(), "\nA\nB\nC\n+D") << "plain text for other programs";

  // A text window pastes the text; copying it back from there mirrors it into grid texts.
  CircuitFrame& text_window = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  CCTDraw& text_view = text_window.circuit_view;
  // The row step of the mirrored texts is worked out from the font height, so it is fixed here for
  // the calculation below.
  text_view.textFontSpec.height = -16;
  Run(kCommandPaste);
  EXPECT_EQ(text_view.textArea->GetText(), "\r\nA\r\nB\r\nC\r\n+D");
  Run(kCommandSelectAll);
  Run(kCommandCopy);
  // The pasted text has five lines: the empty first one yields no grid text, and the plus line
  // joins the one before it, which leaves three.
  ASSERT_EQ(ClipboardTexts.count, 3);
  const GridTextItem* a = ClipboardTexts.head;
  const GridTextItem* b = a->next;
  const GridTextItem* cd = b->next;
  EXPECT_EQ(a->text, "A");
  EXPECT_EQ(cd->text, "C\r\nD") << "a continuation line joins its text";
  // Adding 7 before dividing by 8 rounds the point size up to whole grid steps, so a row is never
  // lower than its font.
  EXPECT_EQ(b->y - a->y, (FontHeightToPoints(-16) + 7) / 8) << "one row step apart";
  EXPECT_EQ(ClipboardObjects.count, 0);

  // The schematic pastes the mirrored texts as grid texts.
  main_.MdiClient().setActiveSubWindow(&schematic);
  // The four texts added at the start are still there, since Copy removes nothing, so the paste
  // brings the count from 4 to 7.
  const int before = view.circuit.gridTexts.count;
  Run(kCommandPaste);
  EXPECT_EQ(view.circuit.gridTexts.count, before + 3);
}

TEST_F(CircuitWindowTest, CutAndClearOfTextGoThroughTheClipboardAndUndo) {
  CircuitFrame& frame = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  CCTDraw& view = frame.circuit_view;
  view.textArea->SetText("R1 1 0 1k\r\nC1 1 0 1u\r\n");
  // The first line has 9 characters and its line end counts as 2 more, so 0 to 11 selects it
  // completely.
  view.textArea->SetSel(0, 11);
  Run(kCommandCut);
  EXPECT_EQ(view.textArea->GetText(), "C1 1 0 1u\r\n");
  EXPECT_EQ(GetClipboardText().value_or(""), "R1 1 0 1k\r\n");
  ASSERT_EQ(ClipboardTexts.count, 1);
  // The mirrored grid text drops the line end, while the clipboard text keeps it.
  EXPECT_EQ(ClipboardTexts.head->text, "R1 1 0 1k");
  Run(kCommandUndo);
  EXPECT_EQ(view.textArea->GetText(), "R1 1 0 1k\r\nC1 1 0 1u\r\n");
  view.textArea->SetSel(0, 2);
  Run(kCommandClear);
  // Two characters, the name R1, are removed without passing through the clipboard, which still
  // holds the line cut earlier.
  EXPECT_EQ(view.textArea->GetText(), " 1 0 1k\r\nC1 1 0 1u\r\n");
  EXPECT_EQ(GetClipboardText().value_or(""), "R1 1 0 1k\r\n") << "Clear leaves the clipboard";
}

TEST_F(CircuitWindowTest, TheCurrentCircuitWithAnActiveAnalysisOnlyCopies) {
  CircuitFrame& frame = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  CCTDraw& view = frame.circuit_view;
  view.textArea->SetText("R1 1 0 1k\r\n");
  // The selection, the clipboard text and the last action give Cut, Copy, Clear, Paste and Undo
  // something to work on, so that a disabled state further down can come from the analysis alone.
  view.textArea->SetSel(0, 2);
  PutClipboardText("X");
  view.lastAction = kUndoTextFont;
  for (int id : {kCommandUndo, kCommandCut, kCommandCopy, kCommandPaste, kCommandClear, kCommandSelectAll}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }
  view.MakeCurrent();
  host_.set_up = true;
  EXPECT_EQ(CurrentCircuitView, &view);
  EXPECT_EQ(CurrentCircuitFrame, &frame);
  EXPECT_TRUE(Enabled(kCommandCopy));
  EXPECT_TRUE(Enabled(kCommandSelectAll));
  // The commands that could change the circuit are disabled, while copying and selecting stay
  // available.
  for (int id : {kCommandUndo, kCommandCut, kCommandPaste, kCommandClear}) EXPECT_FALSE(Enabled(id)) << id;
  // The argument is handed back unchanged; the effect of the call is that no circuit is current
  // any more.
  EXPECT_EQ(ClearCurrentCircuit(7), 7);
  EXPECT_EQ(CurrentCircuitView, nullptr);
}

TEST_F(CircuitWindowTest, AnalysisFileNamesTakeTheKindsLetterAndTheTail) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/data/AMP.CIR");
  EXPECT_EQ(frame.circuit_view.fileName, "AMP.CIR");
  // The kind contributes the A and the tail the NO, and together they replace the extension CIR.
  EXPECT_EQ(frame.circuit_view.MakeAnalysisFileName(kKindAc, "NO", false), "/data/AMP.ANO");
  // With the flag set the old extension moves into the base name, so circuits that differ in their
  // extension alone get different analysis files.
  EXPECT_EQ(frame.circuit_view.MakeAnalysisFileName(kKindAc, "NO", true), "/data/AMP_CIR.ANO");
  EXPECT_EQ(frame.circuit_view.MakeAnalysisFileName(kKindTransient, "", false), "/data/AMP.T");
  // A kind of -1 contributes no letter, so the tail alone becomes the extension.
  EXPECT_EQ(frame.circuit_view.MakeAnalysisFileName(-1, "NO", false), "/data/AMP.NO");
}

TEST_F(CircuitWindowTest, F3ClosesTheAnalysisWindowWhileAnAnalysisIsSetUp) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  auto* analysis = new CMDIFrame;
  main_.CreateDocumentFrame(analysis);
  analysis->show();
  // The plot frame is attached before MakeCurrent, which publishes it as the current analysis
  // frame.
  frame.circuit_view.plotFrame = analysis;
  frame.circuit_view.MakeCurrent();
  EXPECT_EQ(CurrentAnalysisFrame, analysis);
  main_.MdiClient().setActiveSubWindow(&frame);
  // The circuit window is active again at this point, so F3 goes to it and not to the frame it is
  // meant to close.
  host_.set_up = true;
  host_.probe = true;
  Run(kCommandFindAgainKey);
  EXPECT_TRUE(analysis->isVisible()) << "in probe mode F3 leaves the probe, not the analysis";
  host_.probe = false;
  Run(kCommandFindAgainKey);
  EXPECT_FALSE(analysis->isVisible());
}

TEST_F(CircuitWindowTest, TheCurrentCircuitsFrameRefusesToCloseDuringAnAnalysis) {
  CircuitFrame& frame = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  frame.circuit_view.MakeCurrent();
  host_.set_up = true;
  // The circuit is current and an analysis is set up, so this attempt is refused; the later one
  // differs in the host's switch alone and succeeds.
  frame.Close();
  EXPECT_TRUE(frame.isVisible());
  host_.set_up = false;
  frame.Close();
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(CircuitWindowTest, AFoundItemShowsItsPlaceOrIsDroppedWhenItsWindowClosed) {
  CircuitFrame& frame = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  CCTDraw& view = frame.circuit_view;
  view.textArea->SetText("* title\r\nR1 1 0\r\n+ 1k\r\nC1 1 0 1u\r\n");
  FoundItem item;
  item.kind = kFoundTextPosition;
  item.view = &view;
  // The title line takes 7 characters and its line end 2, so position 10 is the second character
  // of the resistor line.
  item.textPos = 10;
  GoToFoundItem(item);
  EXPECT_EQ(view.GetSelectedText(), "R1 1 0\r\n+ 1k") << "the line with its continuation";
  EXPECT_EQ(item.kind, kFoundNothing) << "the record is cleared once shown";

  FoundItem stale;
  stale.kind = kFoundTextPosition;
  {
    // The view is destroyed at the end of this block, which leaves the record with a dangling
    // pointer.
    CircuitFrame closed(kWindowTextCircuit);
    stale.view = &closed.circuit_view;
  }
  // The pointer may be compared with the listed windows but not followed, so the lookup has to
  // come before any use of the view.
  EXPECT_FALSE(WindowList::IsCircuitWindow(stale.view));
  GoToFoundItem(stale);
  EXPECT_EQ(stale.view, nullptr);
  EXPECT_EQ(stale.kind, kFoundNothing);

  SchematicItem* part = nullptr;
  CircuitFrame& schematic = OpenWindow(kWindowSchematic, "/tmp/amp.cir");
  part = &AddWire(schematic.circuit_view, 1, 1, 2, 1);
  // Starting without a selection makes sure that the count of 1 below comes from going to the
  // found item.
  schematic.circuit_view.circuit.items.head->selection = 0;
  FoundItem found;
  found.kind = kFoundComponent;
  found.component = part;
  found.view = &schematic.circuit_view;
  GoToFoundItem(found);
  EXPECT_EQ(CountSelected(schematic.circuit_view.circuit, kSelectItems), 1);
  EXPECT_EQ(main_.ActiveChildFrame(), &schematic);
}

TEST_F(CircuitWindowTest, TheWindowListKeepsViewsInOrderAndClosesGroups) {
  // The count is program-wide, so the test measures the increase and not the total.
  const int before = WindowList::count;
  CircuitFrame& first = OpenWindow(kWindowSchematic, "/tmp/a.cir");
  CircuitFrame& second = OpenWindow(kWindowTextCircuit, "/tmp/b.ckt");
  EXPECT_EQ(WindowList::count, before + 2);
  EXPECT_EQ(WindowList::tail, &second.circuit_view);
  EXPECT_TRUE(WindowList::IsCircuitWindow(&first.circuit_view));
  EXPECT_EQ(FindActiveCircuitWindow(), &second);

  // The flag puts the second window into the group closed at the end of an analysis, so the update
  // for the start of a run must pass it by.
  second.circuit_view.flags |= kViewCloseAtAnalysisEnd;
  UpdateDocumentWindows(nullptr, kUpdateCloseAtRunStart);
  EXPECT_TRUE(second.isVisible()) << "another close group";
  UpdateDocumentWindows(nullptr, kUpdateCloseAtAnalysisEnd);
  EXPECT_FALSE(second.isVisible());
  EXPECT_TRUE(first.isVisible());

  // The second window is already closed, so sparing it leaves the first as the one to hide.
  HideOtherDocumentWindows(&second);
  EXPECT_FALSE(first.isVisible());
  UpdateDocumentWindows(nullptr, kUpdateShow);
  EXPECT_TRUE(first.isVisible());
}

TEST_F(CircuitWindowTest, TextWindowScreenshot) {
  CircuitFrame& frame = OpenWindow(kWindowTextCircuit, "/tmp/amp.ckt");
  frame.circuit_view.textArea->SetText("* Amplifier\r\nV1 1 0 SIN(0 1 1k)\r\nR1 1 2 1k\r\n+ TC=0.001\r\n");
  // The title line with its line end fills positions 0 to 12 and the source line with its own
  // takes 20 more, so exactly the second line appears selected.
  frame.circuit_view.textArea->SetSel(13, 33);
  EXPECT_TRUE(SaveScreenshot(main_, "circuit_text_window"));
}

}  // namespace
