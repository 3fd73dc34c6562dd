/*
 * Shows a filter's stages one per row and lets the user type new values or swap them between
 * stages. The grid keeps no filter data of its own: it reads and writes the CFilter that the sheet
 * hands out, and cells are filled from there. A typed value goes through EndEdit into the filter,
 * and the sheet then redesigns and refills the grid. A right click remembers its cell in
 * MenuColumn and MenuRow, which the chosen swap command reads later. CanEditCell decides what may
 * be changed, for typed gains and swaps alike.
 */
#include "filter/ui/filter_edit_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItem>

#include "expr/constant_expression.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "plots/open_analysis.h"

namespace {

// Rows are looked up at this fixed x, so only the y of a click decides which row it hits.
constexpr int kRowProbeXFilterEditGrid = 8;
// The swap menu starts a new column at these rows.
constexpr int kMenuColumnRows = 10;

// A gain of 10 gives 20 dB; zero gives minus infinity. EndEdit holds the inverse, 10 to the power
// of dB / 20.
double Decibels(double gain) { return 20.0 * std::log10(gain); }

// The stage shape of a filter: its row count, whether the order is odd, and whether it is a
// low-pass or high-pass filter.
struct StageShape {
  int rows = 0;
  int odd = 0;
  int lowHigh = 0;
};

StageShape ShapeOf(const CFilter& filter) {
  StageShape shape;
  shape.rows = FilterStageCount(filter, &shape.odd, &shape.lowHigh);
  return shape;
}

// Looks only at the circuits stored for the filter's current type and response; rows beyond the
// stage slots are ignored.
bool AnyRowUses(const CFilter& filter, int rows, std::initializer_list<int> circuits) {
  const auto& used = filter.Spec.StageCircuit[filter.Spec.Type][filter.Spec.Response];
  for (int row = 0; row < rows && row < kFilterStageSlots; ++row) {
    for (int circuit : circuits) {
      if (used[row] == circuit) return true;
    }
  }
  return false;
}

}  // namespace

CFLTEditGrid::CFLTEditGrid(FilterGridSheet& sheet, QWidget* parent) : CEditGrid(parent), sheet_(sheet) {}

// A negative column member means the grid has no such column, so a negative argument must not
// match it.
bool CFLTEditGrid::IsStageValueColumn(int column) const {
  return column >= 0 && (column == F0Column || column == Q0Column || column == FNColumn);
}

// Fills only the F0, Q0 and FN cells. With an odd order the last row is the first-order stage: it
// shows a dot for FN, and for Q0 too in a low-pass or high-pass filter. A stored FN of 0 also
// shows as a dot.
void CFLTEditGrid::FillFilterStageRow(int row) {
  const CFilter& filter = sheet_.Filter();
  const StageShape shape = ShapeOf(filter);
  const bool first_order_row = row == shape.rows - 1 && shape.odd;
  if (F0Column >= 0) SetItemValue(F0Column, row, filter.F0[row]);
  if (Q0Column >= 0) {
    if (first_order_row && shape.lowHigh) {
      SetItemText(Q0Column, row, ".");
    } else {
      SetItemValue(Q0Column, row, filter.Q0[row]);
    }
  }
  if (FNColumn >= 0) {
    if (first_order_row || filter.FN[row] == 0) {
      SetItemText(FNColumn, row, ".");
    } else {
      SetItemValue(FNColumn, row, filter.FN[row]);
    }
  }
}

// Each column index is taken from ColumnCount just before the insertion, so the order of these
// calls fixes the layout. Value columns share what the stage and circuit columns leave, at least
// 50 each: with a 300 wide viewport, no circuit column and a 34 wide "Stage", (300 - 34 - 16) / 3
// gives 83.
void CFLTEditGrid::InsertStageColumns(bool circuitAndGain) {
  const QFontMetrics metrics(font());
  const int stage_width = metrics.horizontalAdvance("Stage");
  const int circuit_width = circuitAndGain ? metrics.horizontalAdvance("Acker-Mossberg") + 12 : 0;
  const int values = circuitAndGain ? 4 : 3;
  const int value_width = std::max(50, (std::max(viewport()->width(), 300) - circuit_width - stage_width - 16) / values);
  InsertColumn("Stage", stage_width + 12, kColumnReadOnly);
  if (circuitAndGain) {
    CircuitColumn = ColumnCount;
    InsertColumn("Circuit", circuit_width, kColumnPopup);
    GainColumn = ColumnCount;
    InsertColumn("Gain", value_width, kColumnEditable);
  }
  F0Column = ColumnCount;
  InsertColumn("F0", value_width, kColumnEditable);
  Q0Column = ColumnCount;
  InsertColumn("Q0", value_width, kColumnEditable);
  FNColumn = ColumnCount;
  InsertColumn("FN", value_width, kColumnEditable);
  for (int column = circuitAndGain ? GainColumn : F0Column; column < ColumnCount; ++column) {
    header()->setSectionResizeMode(column, QHeaderView::Stretch);
  }
}

void CFLTEditGrid::OnPopupCell(const QPoint& point) { sheet_.ShowCircuitMenu(point); }

bool CFLTEditGrid::CanEditCell(int column, int row) const {
  if (column < 0 || column >= ColumnCount || ColumnKind[column] == kColumnReadOnly) return false;
  const CFilter& filter = sheet_.Filter();
  const StageShape shape = ShapeOf(filter);
  const int type = filter.Spec.Type;
  const bool last_row = row == shape.rows - 1;
  // Gain depends on the circuits in use across all rows, so one stage's circuit can lock the whole
  // column. Only the last check looks at the row: a low-pass or high-pass filter with 3 rows locks
  // its third.
  if (column == GainColumn) {
    const bool zeros = ResponseHasZeros(filter.Spec.Response) != 0;
    const bool zeros_odd = zeros && filter.Order % 2 != 0;
    const bool mixed =
        zeros && AnyRowUses(filter, shape.rows, {kCircuitSallenKey, kCircuitFleischerTow, kCircuitTowThomas2});
    const bool low_high = type == kFilterLowPass || type == kFilterHighPass;
    if (low_high && mixed) return false;
    if ((type == kFilterBandpass || zeros_odd) && (mixed || AnyRowUses(filter, shape.rows, {kCircuitDabp}))) {
      return false;
    }
    if ((type == kFilterNotch || zeros_odd) && (mixed || AnyRowUses(filter, shape.rows, {kCircuitSallenKey}))) {
      return false;
    }
    if (low_high && shape.rows % 2 != 0 && last_row) return false;
    return true;
  }
  // Q0 and FN cells that FillFilterStageRow shows as a dot are locked here; the two conditions
  // must stay in step.
  if (column == Q0Column) return !(last_row && shape.odd && shape.lowHigh);
  if (column == FNColumn) return !(last_row && shape.odd) && row >= 0 && row < kFilterStageSlots && filter.FN[row] != 0;
  return true;
}

// Returns true only when a changed entry was stored; a hidden or unmodified editor leaves the
// filter alone.
bool CFLTEditGrid::EndEdit() {
  if (!EditorVisible()) return false;
  HideEditor();
  if (!Editor()->isModified()) return false;
  CFilter& filter = sheet_.Filter();
  const int rows = topLevelItemCount();
  // The last slot is excluded because gains are stored one place above their row, at EditRow + 1.
  if (EditRow < 0 || EditRow >= rows || EditRow >= kFilterStageSlots - 1) return false;
  double value = ParseValue(EditorText(), FieldExpressionContext());
  // A single stage carries the whole gain: its gain cannot be changed.
  if (EditColumn == GainColumn && rows == 1) value = Decibels(filter.Spec.ResultGain);
  SetItemValue(EditColumn, EditRow, value);

  if (EditColumn == F0Column) {
    filter.F0[EditRow] = value;
    filter.OptionsChanged = 1;
  } else if (EditColumn == Q0Column) {
    filter.Q0[EditRow] = value;
    filter.OptionsChanged = 1;
  } else if (EditColumn == FNColumn) {
    filter.FN[EditRow] = value;
    filter.OptionsChanged = 1;
  } else if (EditColumn == GainColumn) {
    // The row that makes up for the change: the last one whose gain may be edited.
    int compensating = rows - 1;
    if (!CanEditCell(GainColumn, compensating)) --compensating;
    // The cell holds decibels, the filter a plain factor: 20 dB is stored as 10.
    filter.Gain[EditRow + 1] = std::pow(10.0, value / 20.0);
    filter.OptionsChanged = 1;
    if (rows > 1 && compensating >= 0) {
      int first = 0;  // the rows whose gains stay, first to last
      int last = compensating - 1;
      // The edited row cannot make up for its own change, so the first row takes over and the rows
      // after it keep their gains.
      if (EditRow == compensating) {
        first = 1;
        last = compensating;
        compensating = 0;
      }
      double product = 1.0;
      for (int row = first; row <= last; ++row) {
        // Zero gains are left out, as they would make the division below fail.
        if (filter.Gain[row + 1] != 0) product *= filter.Gain[row + 1];
      }
      // Example: with ResultGain 10 and three editable rows, setting the first to factor 2 while
      // the second is 1 gives the third 10 / (2 * 1) = 5, shown as about 13.98 dB.
      filter.Gain[compensating + 1] = filter.Spec.ResultGain / product;
      SetItemValue(GainColumn, compensating, Decibels(filter.Gain[compensating + 1]));
    }
  }
  sheet_.RedesignAndFillGrid();
  return true;
}

// Offers only rows whose cell in the same column is editable, so a dot never gets swapped in. The
// command number carries the target row, which OnSwapCommand subtracts out again; the row at index
// 10 reads "Swap with Stage 11" and starts a new column.
std::vector<CFLTEditGrid::SwapMenuEntry> CFLTEditGrid::SwapMenuEntries(int column, int row) const {
  std::vector<SwapMenuEntry> entries;
  if (!IsStageValueColumn(column) || !CanEditCell(column, row)) return entries;
  const int rows = topLevelItemCount();
  for (int j = 0; j < rows && j < kFilterStageSlots; ++j) {
    if (j == row || !CanEditCell(column, j)) continue;
    entries.push_back(
        {"Swap with Stage " + std::to_string(j + 1), kSwapStageFirstCommand + j, j > 0 && j % kMenuColumnRows == 0});
  }
  return entries;
}

void CFLTEditGrid::OnSwapCommand(int command) {
  const int j = command - kSwapStageFirstCommand;
  CFilter& filter = sheet_.Filter();
  const int rows = topLevelItemCount();
  // MenuRow is -1 when no cell is remembered, and the command then swaps nothing.
  if (MenuRow >= 0 && MenuRow < rows && j >= 0 && j < rows && j < kFilterStageSlots) {
    if (MenuColumn >= 0 && (MenuColumn == F0Column || MenuColumn == Q0Column)) {
      // A pole moves with its Q.
      std::swap(filter.F0[MenuRow], filter.F0[j]);
      std::swap(filter.Q0[MenuRow], filter.Q0[j]);
    } else if (MenuColumn >= 0 && MenuColumn == FNColumn) {
      std::swap(filter.FN[MenuRow], filter.FN[j]);
    }
    FillFilterStageRow(MenuRow);
    FillFilterStageRow(j);
  }
  MenuColumn = -1;
  MenuRow = -1;
}

void CFLTEditGrid::mousePressEvent(QMouseEvent* event) {
  CEditGrid::mousePressEvent(event);
  if (event->button() != Qt::RightButton) return;
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(kRowProbeXFilterEditGrid, point.y());
  if (item == nullptr) return;
  const int row = indexOfTopLevelItem(item);
  const int column = ColumnAtX(point.x());
  const std::vector<SwapMenuEntry> entries = SwapMenuEntries(column, row);
  if (entries.empty()) return;
  MenuColumn = column;
  MenuRow = row;
  // Qt menus have no column breaks: a separator marks where a new column would start.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const SwapMenuEntry& entry : entries) {
    if (entry.newColumn) menu->addSeparator();
    const int command = entry.command;
    menu->addAction(QString::fromStdString(entry.text), this, [this, command] { OnSwapCommand(command); });
  }
  // The cell is kept only while the menu is open; a chosen entry runs before this.
  connect(
      menu, &QMenu::aboutToHide, this,
      [this] {
        // The menu announces its hiding before the chosen action fires, so a direct connection
        // would clear the cell too early; queuing delays it.
        MenuColumn = -1;
        MenuRow = -1;
      },
      Qt::QueuedConnection);
  menu->popup(viewport()->mapToGlobal(point));
}
