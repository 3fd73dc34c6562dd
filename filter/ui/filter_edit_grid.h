// The stage list of the filter designer's pages: an editable grid whose columns show the
// stages' pole frequency, pole Q, zero frequency, gain and circuit. It decides which cells may be
// edited from the filter's type, response and stage circuits, stores an edit into the filter
// (a gain edit keeps the product of the stage gains equal to the filter's gain), and offers a
// menu to swap the poles or the zeros of two stages.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/edit_grid.h"

class CFilter;

// The page that holds the grid: its filter, the circuit menu of a circuit cell, and the redesign
// that follows an edit.
class FilterGridSheet {
 public:
  virtual ~FilterGridSheet() = default;
  virtual CFilter& Filter() = 0;
  virtual void ShowCircuitMenu(const QPoint& point) = 0;
  virtual void RedesignAndFillGrid() = 0;
};

// The first command of the swap menu: 200 + j swaps with stage row j.
constexpr int kSwapStageFirstCommand = 200;

class CFLTEditGrid : public CEditGrid {
 public:
  explicit CFLTEditGrid(FilterGridSheet& sheet, QWidget* parent = nullptr);

  // Writes the F0, Q0 and FN cells of a row ("." where the stage has no such value).
  void FillFilterStageRow(int row);

  // The columns of a stage list and their roles: "Stage" (read-only), with `circuitAndGain` the
  // "Circuit" pop-up and the "Gain" column, then "F0", "Q0" and "FN"; the value columns share the
  // grid's width.
  void InsertStageColumns(bool circuitAndGain);

  void OnPopupCell(const QPoint& point) override;
  bool CanEditCell(int column, int row) const override;
  bool EndEdit() override;

  // An entry of the swap menu: its text, its command, and whether it starts a new column.
  struct SwapMenuEntry {
    std::string text;
    int command = 0;
    bool newColumn = false;
  };
  // The swap menu of a cell: one entry for every other row whose cell in that column is
  // editable. Empty when the cell offers no swap.
  std::vector<SwapMenuEntry> SwapMenuEntries(int column, int row) const;
  // The swap command 200 + j for the cell the menu was opened for.
  void OnSwapCommand(int command);

  // The column of each role, -1 when the grid has none.
  int CircuitColumn = -1;
  int GainColumn = -1;
  int F0Column = -1;
  int Q0Column = -1;
  int FNColumn = -1;
  // The cell whose swap menu is open, -1 when none.
  int MenuColumn = -1;
  int MenuRow = -1;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool IsStageValueColumn(int column) const;

  FilterGridSheet& sheet_;
};
