/*
 * Drives the filter designers' editable stage grid with synthetic mouse presses and checks which
 * cells open, what an edit stores in the filter and how other rows change with it. Each test first
 * fills the filter through Design, then builds the grid from it with FillActiveGrid, since the
 * cells are read from the filter's arrays. The grid and the tests work on one CFilter held by the
 * sheet, so a stored edit can be read back from either side. No filter design runs here: redesign
 * requests are only counted.
 */
#include "filter/ui/filter_edit_grid.h"

#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "filter/filter_data.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

class TestSheet : public FilterGridSheet {
 public:
  CFilter& Filter() override { return filter; }
  void ShowCircuitMenu(const QPoint& point) override { circuit_menus.push_back(point); }
  // Counting instead of designing leaves the filter's arrays exactly as the edit stored them, so
  // the tests can compare them afterwards.
  void RedesignAndFillGrid() override { ++redesigns; }

  CFilter filter;
  std::vector<QPoint> circuit_menus;
  int redesigns = 0;
};

// Voltage gain to decibels: 10 gives 20 dB and 0.4 gives about -7.96 dB.
double Db(double gain) { return 20.0 * std::log10(gain); }

class FilterEditGridTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  // A design of a type and order with `sections` pole pairs; every stage gain 1, the filter's
  // gain `result_gain`.
  void Design(int type, int response, int order, int sections, double result_gain) {
    // F0, Q0 and FN are indexed from 0 by grid row, while Gain is indexed from 1: row 0 has F0[0]
    // but Gain[1].
    CFilter& filter = sheet_.filter;
    filter.Spec.Type = type;
    filter.Spec.Response = response;
    filter.Order = order;
    filter.SectionCount = sections;
    filter.Spec.ResultGain = result_gain;
    // The product of the gains starts at 1, not at ResultGain; the first gain edit brings it to
    // the filter's gain.
    filter.Gain.fill(1.0);
    for (int i = 0; i < kFilterStageSlots; ++i) {
      // Each stage gets its own frequency and Q, so a swap or an edit that lands on the wrong row
      // shows up.
      filter.F0[i] = 1000.0 + 100 * i;
      filter.Q0[i] = 0.5 + 0.1 * i;
      filter.FN[i] = ResponseHasZeros(response) ? 3000.0 + i : 0.0;
    }
  }

  // The active implementation page's columns: stage, circuit, gain, F0, Q0, FN.
  void FillActiveGrid(int rows) {
    // The insertion order fixes the column numbers, which must agree with the column fields
    // assigned below and with the literal numbers in the tests.
    grid_.InsertColumn("Stage", 50, kColumnReadOnly);
    grid_.InsertColumn("Circuit", 90, kColumnPopup);
    grid_.InsertColumn("Gain", 80, kColumnEditable);
    grid_.InsertColumn("F0", 80, kColumnEditable);
    grid_.InsertColumn("Q0", 80, kColumnEditable);
    grid_.InsertColumn("FN", 80, kColumnEditable);
    grid_.CircuitColumn = 1;
    grid_.GainColumn = 2;
    grid_.F0Column = 3;
    grid_.Q0Column = 4;
    grid_.FNColumn = 5;
    for (int row = 0; row < rows; ++row) {
      grid_.SetCell(0, row, std::to_string(row + 1));
      grid_.SetItemText(1, row, "Sallen-Key");
      // 0 dB, the gain of 1 that Design gives every stage.
      grid_.SetItemValue(2, row, 0.0);
      grid_.FillFilterStageRow(row);
    }
    grid_.resize(500, 260);
    grid_.show();
  }

  void Press(int column, int row, Qt::MouseButton button) {
    // The row gives the height and the header the horizontal centre of the column. sendEvent
    // delivers at once, so the result can be checked right after the call.
    const QRect cell = grid_.visualItemRect(grid_.topLevelItem(row));
    const int x = grid_.header()->sectionViewportPosition(column) + grid_.header()->sectionSize(column) / 2;
    const QPointF point(x, cell.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, point, grid_.viewport()->mapToGlobal(point), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(grid_.viewport(), &press);
  }

  // Clicks the cell, types the text and ends the edit.
  bool Edit(int column, int row, const std::string& text) {
    Press(column, row, Qt::LeftButton);
    // A cell that refuses the edit shows no editor, and the helper then reports false.
    if (grid_.Editor() == nullptr || !grid_.Editor()->isVisible()) return false;
    grid_.Editor()->setText(QString::fromStdString(text));
    // setText clears the line edit's modified flag, so it is set by hand to make the text count as
    // typed.
    grid_.Editor()->setModified(true);
    return grid_.EndEdit();
  }

  // Works for numeric cells only: std::stod throws on the "." of a cell without a value.
  double CellValue(int column, int row) const { return std::stod(grid_.GetCellText(row, column)); }

  // Members are built in this order: the widget needs the application to exist, and the grid takes
  // a reference to the sheet.
  QApplication& application_ = TestApplication();
  TestSheet sheet_;
  CFLTEditGrid grid_{sheet_};
};

TEST_F(FilterEditGridTest, AFifthOrderLowPassKeepsItsLastStageAndCompensatesGainEdits) {
  Design(kFilterLowPass, kResponseButterworth, 5, 2, 10.0);
  FillActiveGrid(3);
  EXPECT_EQ(grid_.GetCellText(2, 4), ".");
  EXPECT_EQ(grid_.GetCellText(2, 5), ".");
  EXPECT_EQ(grid_.GetCellText(0, 5), ".") << "no zeros";
  // Two pole pairs and a first-order stage make three rows. The last has no Q or zero, and with an
  // odd row count its gain is locked as well.
  for (int column : {2, 4, 5}) EXPECT_FALSE(grid_.CanEditCell(column, 2)) << column;
  EXPECT_TRUE(grid_.CanEditCell(3, 2));
  EXPECT_FALSE(grid_.CanEditCell(0, 0)) << "read-only column";

  // The gain of row 0 changes; row 1 makes up for it, so the product stays the filter's gain.
  EXPECT_TRUE(Edit(2, 0, "6"));
  const CFilter& filter = sheet_.filter;
  // 6 dB is a gain of about 1.995, so row 1 takes 10 / 1.995, about 5.01 or 14 dB, while row 2
  // stays at 1.
  EXPECT_NEAR(filter.Gain[1], std::pow(10.0, 6.0 / 20), 1e-12);
  EXPECT_NEAR(filter.Gain[1] * filter.Gain[2] * filter.Gain[3], 10.0, 1e-12);
  EXPECT_NEAR(CellValue(2, 1), Db(filter.Gain[2]), 1e-9);
  EXPECT_EQ(filter.OptionsChanged, 1);
  EXPECT_EQ(sheet_.redesigns, 1);
  EXPECT_TRUE(SaveScreenshot(grid_, "filter_edit_grid"));

  // A pole frequency with an engineering suffix; an unchanged text stores nothing.
  EXPECT_TRUE(Edit(3, 1, "1.5k"));
  EXPECT_EQ(filter.F0[1], 1500.0);
  EXPECT_EQ(grid_.GetCellText(1, 3), "1500");
  // The editor is opened but nothing is typed, so EndEdit reports false and the redesign count
  // stays at the two stored edits.
  Press(3, 0, Qt::LeftButton);
  EXPECT_FALSE(grid_.EndEdit());
  EXPECT_EQ(sheet_.redesigns, 2);

  // A click on a circuit cell asks the page for its menu.
  Press(1, 2, Qt::LeftButton);
  EXPECT_EQ(sheet_.circuit_menus.size(), 1u);
}

TEST_F(FilterEditGridTest, TheLastEditableGainRowCompensatesOnRowZero) {
  // Third order: two rows, an even count, so the first-order stage's gain may be edited.
  Design(kFilterLowPass, kResponseButterworth, 3, 1, 4.0);
  FillActiveGrid(2);
  EXPECT_TRUE(grid_.CanEditCell(2, 1));
  EXPECT_TRUE(Edit(2, 1, "20"));
  const CFilter& filter = sheet_.filter;
  // 20 dB is a gain of 10; with a filter gain of 4, row 0 is left with 4 / 10 = 0.4.
  EXPECT_NEAR(filter.Gain[2], 10.0, 1e-12);
  EXPECT_NEAR(filter.Gain[1], 0.4, 1e-12);
  EXPECT_NEAR(CellValue(2, 0), Db(0.4), 1e-9);
}

TEST_F(FilterEditGridTest, ASingleStageCarriesTheWholeGain) {
  // (A single low-pass stage is a last stage of an odd row count: its gain is not editable.)
  Design(kFilterBandpass, kResponseButterworth, 2, 1, 100.0);
  FillActiveGrid(1);
  EXPECT_TRUE(Edit(2, 0, "3"));
  // No other row can make up for the typed 3 dB, so the cell goes back to the whole gain of 100,
  // which is 40 dB.
  EXPECT_NEAR(CellValue(2, 0), 40.0, 1e-9);
  EXPECT_NEAR(sheet_.filter.Gain[1], 100.0, 1e-9);
}

TEST_F(FilterEditGridTest, GainCellsAreLockedByTheCircuitsThatSetTheirOwnGain) {
  struct Case {
    int type;
    int response;
    int order;
    int circuit;
    bool editable;
  };
  const Case cases[] = {
      {kFilterLowPass, kResponseElliptic, 4, kCircuitSallenKey, false},
      {kFilterLowPass, kResponseElliptic, 4, kCircuitMfb, true},
      {kFilterLowPass, kResponseButterworth, 4, kCircuitSallenKey, true},
      {kFilterBandpass, kResponseButterworth, 4, kCircuitDabp, false},
      {kFilterBandpass, kResponseButterworth, 4, kCircuitMfb, true},
      {kFilterNotch, kResponseButterworth, 4, kCircuitSallenKey, false},
      {kFilterNotch, kResponseButterworth, 4, kCircuitKhn, true},
      {kFilterHighPass, kResponseInverseChebyshev, 5, kCircuitFleischerTow, false},
  };
  for (const Case& c : cases) {
    Design(c.type, c.response, c.order, 2, 1.0);
    sheet_.filter.Spec.StageCircuit[c.type][c.response].fill(c.circuit);
    // The columns are inserted once, as another call would append them again. Later cases change
    // only the filter, so the answer has to come from its current type, response and circuit.
    if (grid_.ColumnCount == 0) FillActiveGrid(2);
    EXPECT_EQ(grid_.CanEditCell(2, 0), c.editable) << c.type << " " << c.response << " " << c.circuit;
  }
}

TEST_F(FilterEditGridTest, TheSwapMenuExchangesPolesWithTheirQOrZerosAndSkipsStagesWithoutThem) {
  Design(kFilterLowPass, kResponseElliptic, 50, 25, 1.0);
  sheet_.filter.Spec.StageCircuit[kFilterLowPass][kResponseElliptic].fill(kCircuitMfb);
  // Cleared before the grid is filled, so that row 4 shows "." like a stage without a zero.
  sheet_.filter.FN[4] = 0;
  FillActiveGrid(25);
  EXPECT_EQ(grid_.GetCellText(4, 5), ".");
  EXPECT_TRUE(grid_.SwapMenuEntries(5, 4).empty()) << "a stage without a zero offers no swap";

  // Three columns: rows 0-9, 10-19, 20-24, less the clicked one (and row 4 for zeros).
  const auto entries = grid_.SwapMenuEntries(5, 3);
  // 25 rows less the clicked row 3 and row 4, which has no zero.
  ASSERT_EQ(entries.size(), 23u);
  EXPECT_EQ(entries[0].text, "Swap with Stage 1");
  // Rows 3 and 4 are skipped, so the fourth entry is row 5: commands carry the row number, not the
  // position in the menu.
  EXPECT_EQ(entries[3].command, kSwapStageFirstCommand + 5);
  std::vector<int> breaks;
  for (const auto& entry : entries) {
    if (entry.newColumn) breaks.push_back(entry.command - kSwapStageFirstCommand);
  }
  // Breaks follow row numbers too: row 10 starts a column although only eight entries precede it.
  EXPECT_EQ(breaks, (std::vector<int>{10, 20}));
  EXPECT_TRUE(grid_.SwapMenuEntries(2, 3).empty()) << "only the pole and zero columns swap";

  // A right click on a pole frequency opens the menu; its entry swaps the pole with its Q.
  const double f0 = sheet_.filter.F0[0], q0 = sheet_.filter.Q0[0];
  const double f1 = sheet_.filter.F0[1], q1 = sheet_.filter.Q0[1];
  Press(3, 0, Qt::RightButton);
  EXPECT_EQ(grid_.MenuColumn, 3);
  EXPECT_EQ(grid_.MenuRow, 0);
  QMenu* menu = grid_.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QAction* swap = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == "Swap with Stage 2") swap = action;
  }
  ASSERT_NE(swap, nullptr);
  swap->trigger();
  EXPECT_EQ(sheet_.filter.F0[0], f1);
  EXPECT_EQ(sheet_.filter.Q0[0], q1);
  EXPECT_EQ(sheet_.filter.F0[1], f0);
  EXPECT_EQ(sheet_.filter.Q0[1], q0);
  // The swap also rewrites the cells: row 1 now shows the Q that row 0 had.
  EXPECT_EQ(CellValue(4, 1), q0);
  EXPECT_EQ(grid_.MenuColumn, -1);
  EXPECT_EQ(sheet_.redesigns, 0) << "a swap needs no redesign";
  menu->close();

  // Zeros swap alone.
  grid_.MenuColumn = 5;
  grid_.MenuRow = 2;
  const double fn2 = sheet_.filter.FN[2], fn3 = sheet_.filter.FN[3];
  grid_.OnSwapCommand(kSwapStageFirstCommand + 3);
  EXPECT_EQ(sheet_.filter.FN[2], fn3);
  EXPECT_EQ(sheet_.filter.FN[3], fn2);
  // The pole of row 2 keeps its 1000 + 100 * 2 from Design.
  EXPECT_EQ(sheet_.filter.F0[2], 1200.0);
}

}  // namespace
