// The text edit control's grid, scrolling, keys and mouse, driven by key and mouse events.
#include "editors/ui/txt_edit.h"

#include "editors/ui/search_dialog.h"

#include <string>

#include <QScrollBar>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/color_slots.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "tests/ui_support/input_events.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + (i + 1 < count ? "\r\n" : "");
  return text;
}

// The control under test is the one the window makes for itself through CircuitTextEditMaker, and
// `edit_` only refers to it. The members depend on their order: the application must exist before
// any widget, the document before the view, and the view before the reference taken from it.
class TxtEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitProgramColors();
    view_.kind = kWindowTextCircuit;
    view_.resize(400, 300);
    view_.show();
    edit_.setGeometry(0, 0, 400, 300);
    QApplication::processEvents();
  }
  void TearDown() override { ResetProgramState(); }

  // Makes the visible grid exactly `rows` by `columns` cells.
  void SizeGrid(int rows, int columns) {
    // Rows and columns are measured on the viewport, while resize sets the whole widget, so what
    // the frame and scroll bars take is added back.
    const int extra_width = edit_.width() - edit_.viewport()->width();
    const int extra_height = edit_.height() - edit_.viewport()->height();
    edit_.resize(columns * edit_.ColumnWidth() + extra_width, rows * edit_.LineHeight() + extra_height);
    QApplication::processEvents();
    // A failed ASSERT here leaves only this helper; the calling test goes on with the wrong grid.
    ASSERT_EQ(edit_.Rows(), rows);
    ASSERT_EQ(edit_.Columns(), columns);
  }
  // Viewport coordinates of a visible cell, one pixel inside its left edge and halfway down the
  // row, so scrolled text needs the cell on screen and not the position in the text.
  QPoint Cell(int column, int row) const {
    return QPoint(column * edit_.ColumnWidth() + 1, row * edit_.LineHeight() + edit_.LineHeight() / 2);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { KeyClick(edit_, key, modifiers); }

  QApplication& application_ = TestApplication();
  CircuitDocument document_;
  CCTDraw view_{document_, CircuitTextEditMaker()};
  CTxtEdit& edit_ = *static_cast<CTxtEdit*>(view_.textArea);
};

TEST_F(TxtEditTest, AWindowSmallerThanACellStillHasOneRowAndOneColumn) {
  edit_.resize(1, 1);
  QApplication::processEvents();
  EXPECT_EQ(edit_.Rows(), 1);
  EXPECT_EQ(edit_.Columns(), 1);
}

TEST_F(TxtEditTest, TabsTakeCellsToTheNextMultipleOfThreeAndAClickInsideOnePutsTheCaretAfterIt) {
  SizeGrid(5, 20);
  // In the first line the tab fills cells 1 and 2 and b lands in 3; in the second it starts at 3,
  // already a multiple of three, and fills 3 to 5, so d lands in 6.
  edit_.SetText("a\tb\r\nabc\td");
  EXPECT_EQ(edit_.RenderRow(0).substr(0, 5), "a  b ");
  EXPECT_EQ(edit_.RenderRow(1).substr(0, 8), "abc   d ");
  MouseClick(*edit_.viewport(), Cell(2, 0));
  EXPECT_EQ(edit_.Buffer().caret, 2) << "after the tab";
  EXPECT_EQ(edit_.CaretCell(), QPoint(3, 0));
}

TEST_F(TxtEditTest, ArrowKeysCrossLineEndsAndStopAtTheTextsEnds) {
  SizeGrid(5, 40);
  // The CR and LF count as characters 5 and 6, so "ef" starts at 7 and the text ends at 9; the
  // arrows step over the pair as one.
  edit_.SetText("ab cd\r\nef");
  edit_.SetSel(5, 5);
  Key(Qt::Key_Right);
  EXPECT_EQ(edit_.Buffer().caret, 7) << "column 0 of the next line";
  Key(Qt::Key_Left);
  EXPECT_EQ(edit_.Buffer().caret, 5) << "the end of the previous line";
  edit_.SetSel(0, 0);
  Key(Qt::Key_Left);
  EXPECT_EQ(edit_.Buffer().caret, 0);
  edit_.SetSel(9, 9);
  Key(Qt::Key_Right);
  EXPECT_EQ(edit_.Buffer().caret, 9);
  // Ctrl+Right from inside the last word stops at the line end, then goes on to the next line.
  edit_.SetSel(4, 4);
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(edit_.Buffer().caret, 5);
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(edit_.Buffer().caret, 7);
  // Shift extends the selection from where the caret was.
  edit_.SetSel(0, 0);
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(edit_.GetSelText(), "ab cd");
  // The caret leaves from column 5, but "ef" has only two characters, so it stops at 7 + 2 = 9.
  Key(Qt::Key_Down);
  EXPECT_FALSE(edit_.HasSelection());
  EXPECT_EQ(edit_.Buffer().caret, 9) << "the shorter next line's end";
}

TEST_F(TxtEditTest, PageDownScrollsOnlyWhenAWholePageFollows) {
  SizeGrid(30, 40);
  edit_.SetText(Lines(100));
  struct Case {
    int top;
    int expected;
  };
  // From 90 the next page would start at 120, past the 100 lines, so the top stays; from 60 it
  // moves to 90 although only ten lines are left to show there.
  for (const Case c : {Case{90, 90}, Case{60, 90}, Case{0, 30}}) {
    SCOPED_TRACE(c.top);
    edit_.ScrollToLine(c.top);
    ASSERT_EQ(edit_.TopLine(), c.top);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(edit_.TopLine(), c.expected);
  }
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(edit_.TopLine(), 0);
  EXPECT_EQ(edit_.Buffer().caret, 0);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(edit_.Buffer().caret, edit_.GetTextLength());
  EXPECT_EQ(edit_.TopLine(), 100 - 30);
}

TEST_F(TxtEditTest, TheVerticalScrollRangeIsScaledBelow32768) {
  // 65535 breaks make 65536 lines. Halved they are still 32768, so the scale is 3 and the maximum
  // 65536 / 3 = 21845, rounded down.
  edit_.SetText(std::string(65535, '\n'));
  EXPECT_EQ(edit_.GetLineCount(), 65536);
  EXPECT_EQ(edit_.VerticalScale(), 3);
  EXPECT_EQ(edit_.verticalScrollBar()->maximum(), 21845);
  // Moving the thumb makes its line the top line.
  edit_.verticalScrollBar()->setValue(1000);
  EXPECT_EQ(edit_.TopLine(), 3000);
}

TEST_F(TxtEditTest, TypingNearTheRightEdgeScrollsTheCaretTenColumnsFromIt) {
  SizeGrid(5, 20);
  edit_.SetText(std::string(40, 'x'));
  edit_.setFocus();
  edit_.SetSel(14, 14);  // column 14 = columns - 6
  EXPECT_EQ(edit_.HorizontalOffset(), 0);
  TypeKeys(edit_, "y");  // the caret reaches column 15 = columns - 5
  EXPECT_EQ(edit_.HorizontalOffset(), 5);
  EXPECT_EQ(edit_.CaretCell().x(), 10);
}

TEST_F(TxtEditTest, CommentsArePaintedFromTheirSemicolonUnlessItIsScrolledOut) {
  SizeGrid(3, 20);
  view_.textFontSpec.colorSlot = 0;
  edit_.commentColorSlot = 12;
  // The semicolon is in column 10 and the comment's visible text ends before 15. The spaces and
  // the x make the line wider than the 20 columns, which leaves room to scroll right.
  edit_.SetText("R1 1 0 1k ;load" + std::string(30, ' ') + "x");
  // Looks only at the top row, from the first column up to but not including the last; one pixel
  // of exactly the colour is enough.
  const auto colour_in = [this](int first_column, int last_column, const QColor& colour) {
    const QImage image = edit_.viewport()->grab().toImage();
    for (int x = first_column * edit_.ColumnWidth(); x < last_column * edit_.ColumnWidth(); ++x) {
      for (int y = 0; y < edit_.LineHeight(); ++y) {
        if (image.pixelColor(x, y) == colour) return true;
      }
    }
    return false;
  };
  const QColor comment = ColorSlotColor(12);
  EXPECT_FALSE(colour_in(0, 10, comment));
  EXPECT_TRUE(colour_in(10, 15, comment));
  EXPECT_TRUE(SaveScreenshot(edit_, "text_edit_comment"));
  edit_.ScrollRight(11);
  EXPECT_EQ(edit_.RenderRow(0).substr(0, 4), "load");
  EXPECT_FALSE(colour_in(0, 4, comment)) << "the ';' is left of the view";
}

TEST_F(TxtEditTest, ReadOnlyRefusesEditsButMatchBracketStillMoves) {
  SizeGrid(5, 40);
  edit_.SetText("f(a(b))");
  edit_.SetReadOnly(true);
  edit_.SetSel(1, 1);
  TypeKeys(edit_, "zz");
  Key(Qt::Key_Backspace);
  // The unchanged caret, not only the text, shows that each of these commands was refused, select
  // all included.
  for (int id : {kCommandSelectAll, kCommandUpperCase, kCommandCutLine, kCommandDeleteToLineEnd}) edit_.RunCommand(id);
  EXPECT_EQ(edit_.GetText(), "f(a(b))");
  EXPECT_EQ(edit_.Buffer().caret, 1);
  edit_.RunCommand(kCommandMatchBracket);
  EXPECT_EQ(edit_.Buffer().caret, 6);
}

TEST_F(TxtEditTest, HoldingTheButtonBelowTheWindowScrollsAndExtendsTheSelection) {
  SizeGrid(10, 40);
  edit_.SetText(Lines(50));
  MousePress(*edit_.viewport(), Cell(0, 2));
  MouseDrag(*edit_.viewport(), QPoint(5, edit_.viewport()->height() + 20));
  const int top = edit_.TopLine();
  EXPECT_EQ(top, 1) << "the move itself scrolls one line";
  // Timer ticks may come late or more often than counted, hence the 200 ms to spare and the lower
  // bounds below.
  WaitMilliseconds(kAutoScrollPeriod * 2 + 200);
  EXPECT_GE(edit_.TopLine(), top + 2) << "then one line per timer period";
  MouseRelease(*edit_.viewport(), QPoint(5, edit_.viewport()->height() + 20));
  EXPECT_TRUE(edit_.HasSelection());
  EXPECT_EQ(edit_.LineFromChar(edit_.Buffer().anchor), 2);
  EXPECT_GE(edit_.LineFromChar(edit_.Buffer().caret), 12);
}

TEST_F(TxtEditTest, DoubleClickSelectsTheWordUnderTheCaret) {
  SizeGrid(5, 40);
  edit_.SetText("R1 IN OUT 1K");
  MouseDoubleClick(*edit_.viewport(), Cell(7, 0));
  EXPECT_EQ(edit_.GetSelText(), "OUT");
}

}  // namespace

namespace {

TEST_F(TxtEditTest, AStatementIsSelectedWithItsContinuationLines) {
  SizeGrid(10, 40);
  edit_.SetText("title\r\n* c\r\nR1 1 0\r\n+ 1k\r\nV1 1 0\r\n+ DC\r\n+ 5\r\n\r\n+ lost");
  struct Case {
    int line;
    const char* selected;
  };
  for (const Case c : {Case{5, "V1 1 0\r\n+ DC\r\n+ 5"}, Case{4, "V1 1 0\r\n+ DC\r\n+ 5"}, Case{3, "R1 1 0\r\n+ 1k"},
                       Case{8, "\r\n+ lost"}, Case{1, "* c"}}) {
    SCOPED_TRACE(c.line);
    SelectContinuationLines(view_, c.line);
    EXPECT_EQ(edit_.GetSelText(), c.selected);
  }
}

}  // namespace
