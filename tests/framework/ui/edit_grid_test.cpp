/*
 * Tests an editable table in which a single line edit moves from cell to cell. Mouse presses sent
 * to the viewport open the editor, move it or end the edit. The typed text reaches the cell only
 * with the next press or with EndEdit, so the tests type after one click and check after the
 * following step.
 */
#include "framework/ui/edit_grid.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// A sensitivity-style table: an editable output column and read-only results; a pop-up column
// records where its menu would open.
class RecordingGrid : public CEditGrid {
 public:
  void OnPopupCell(const QPoint& point) override { popups.push_back(point); }
  std::vector<QPoint> popups;
};

class EditGridTest : public ::testing::Test {
 protected:
  // Columns come before cells. No row is inserted by hand; the first write to a row brings it into
  // being.
  void SetUp() override {
    grid_.resize(420, 200);
    grid_.InsertColumn("Output", 120, kColumnEditable);
    grid_.InsertColumn("Sensitivity", 120, kColumnReadOnly);
    grid_.InsertColumn("Circuit", 120, kColumnPopup);
    for (int row = 0; row < 3; ++row) {
      grid_.SetCell(0, row, "V(" + std::to_string(row + 1) + ")");
      grid_.SetCellValue(1, row, 0.5 * row);
      grid_.SetItemText(2, row, "Sallen-Key");
    }
    grid_.show();
  }

  // A left click in the middle of a cell.
  void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton) {
    const QRect cell = grid_.visualItemRect(grid_.topLevelItem(row));
    const int x = grid_.header()->sectionViewportPosition(column) + grid_.header()->sectionSize(column) / 2;
    const QPointF point(x, cell.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, point, grid_.viewport()->mapToGlobal(point), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(grid_.viewport(), &press);
  }

  void Type(const std::string& text) {
    grid_.Editor()->setText(QString::fromStdString(text));
    // setText clears the line edit's modified flag, and the grid does not store an unmodified
    // edit. Setting the flag by hand makes the text count as typed.
    grid_.Editor()->setModified(true);
  }

  // The application exists before the grid.
  QApplication& application_ = TestApplication();
  RecordingGrid grid_;
};

TEST_F(EditGridTest, ClickingAnotherCellStoresTheEditAndOpensTheEditorThere) {
  // GetCellText takes the row first, whereas SetCell and Click take the column first. This reads
  // row 2 of the Sensitivity column: 0.5 * 2 = 1.
  EXPECT_EQ(grid_.GetCellText(2, 1), "1");
  Click(0, 0);
  ASSERT_NE(grid_.Editor(), nullptr);
  EXPECT_TRUE(grid_.Editor()->isVisible());
  EXPECT_EQ(grid_.Editor()->text().toStdString(), "V(1)");
  EXPECT_EQ(grid_.Editor()->selectedText().toStdString(), "V(1)");
  Type("V(out)");
  EXPECT_TRUE(SaveScreenshot(grid_, "edit_grid_editing"));

  Click(0, 2);
  EXPECT_EQ(grid_.GetCellText(0, 0), "V(out)");
  EXPECT_EQ(grid_.EditRow, 2);
  EXPECT_TRUE(grid_.Editor()->isVisible());
  EXPECT_EQ(grid_.Editor()->text().toStdString(), "V(3)");

  // An unchanged edit stores nothing; a read-only cell ends the edit and opens none.
  Click(1, 1);
  EXPECT_FALSE(grid_.Editor()->isVisible());
  // The editor was open on this cell but nothing was typed, so the cell keeps its first text.
  EXPECT_EQ(grid_.GetCellText(2, 0), "V(3)");
  EXPECT_EQ(grid_.GetCellText(1, 1), "0.5");
}

TEST_F(EditGridTest, RightClicksAndScrollingEndTheEditAndPopupColumnsAskForTheirMenu) {
  Click(0, 1);
  Type("I(R1)");
  // The click lands in another row and column, yet the text is stored where the edit was, in row 1
  // of the Output column.
  Click(1, 0, Qt::RightButton);
  EXPECT_FALSE(grid_.Editor()->isVisible());
  EXPECT_EQ(grid_.GetCellText(1, 0), "I(R1)");

  Click(0, 1);
  Type("I(R2)");
  grid_.EndEdit();
  EXPECT_EQ(grid_.GetCellText(1, 0), "I(R2)");
  EXPECT_FALSE(grid_.EndEdit()) << "nothing to end";

  Click(2, 1);
  ASSERT_EQ(grid_.popups.size(), 1u);
  // The menu point is the top left corner of the cell, not the place of the click, which was in
  // the middle.
  EXPECT_EQ(grid_.popups[0].x(), grid_.header()->sectionViewportPosition(2));
  EXPECT_EQ(grid_.popups[0].y(), grid_.visualItemRect(grid_.topLevelItem(1)).top());
  EXPECT_FALSE(grid_.Editor()->isVisible());

  // A click below the last row does nothing.
  const QPointF below(10, grid_.viewport()->height() - 2);
  QMouseEvent press(QEvent::MouseButtonPress, below, grid_.viewport()->mapToGlobal(below), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid_.viewport(), &press);
  // Ending an edit does not reset EditRow; it still names row 1.
  EXPECT_EQ(grid_.EditRow, 1);
}

TEST_F(EditGridTest, ColumnsStopAtEightAndColumnAtXFindsTheSpanStrictlyInside) {
  // SetUp made three columns, so indices 3 to 7 add five more and fill the table to eight.
  for (int i = 3; i < CEditGrid::kMaxColumns; ++i) EXPECT_TRUE(grid_.InsertColumn("C", 20, kColumnReadOnly));
  EXPECT_FALSE(grid_.InsertColumn("Ninth", 20, kColumnReadOnly));
  int left = -1;
  // Columns 0 and 1 are each 120 wide, so column 1 spans 120 to 240. 130 lies inside it and its
  // left edge is 120, while 120 itself is a border and gives -1.
  EXPECT_EQ(grid_.ColumnAtX(130, &left), 1);
  EXPECT_EQ(left, 120);
  EXPECT_EQ(grid_.ColumnAtX(120), -1) << "a column border belongs to neither";
}

}  // namespace
