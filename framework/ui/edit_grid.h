// A report-style list whose cells can be edited in place. A click on an editable cell opens a
// one-line editor over it; the text goes back into the cell when the edit ends (another click, a
// scroll, the editor losing the focus). Columns are read-only, pop-up (the click asks the derived
// grid to show a menu) or editable. Derived grids decide which cells may be edited and where an
// edit is stored.
#pragma once

#include <array>
#include <string>

#include <QTreeWidget>

class QLineEdit;

// Column kinds.
constexpr int kColumnReadOnly = 0;
constexpr int kColumnPopup = 1;
constexpr int kColumnEditable = 2;

class CEditGrid : public QTreeWidget {
 public:
  static constexpr int kMaxColumns = 8;
  static constexpr int kEditorId = 10;

  explicit CEditGrid(QWidget* parent = nullptr);

  // Appends a left-aligned column; false when the grid has its 8 columns already.
  bool InsertColumn(const std::string& title, int width, int kind);
  // Column 0 inserts a new row at `row` with the text; other columns set the cell's text.
  void SetCell(int column, int row, const std::string& text);
  void SetCellValue(int column, int row, double value);  // "%.16g"
  void SetItemText(int column, int row, const std::string& text);
  void SetItemValue(int column, int row, double value);
  // The cell's text, at most 99 characters.
  std::string GetCellText(int row, int column) const;
  // The column whose span holds x (strictly inside), with its left edge; -1 when none.
  int ColumnAtX(int x, int* left_edge = nullptr) const;

  // The cell being edited or clicked last.
  int EditColumn = -1;
  int EditRow = -1;
  std::array<int, kMaxColumns> ColumnKind{};
  int ColumnCount = 0;

  // The in-place editor (null before the first edit).
  QLineEdit* Editor() const { return editor_; }

  virtual void OnPopupCell(const QPoint& point);
  virtual bool CanEditCell(int column, int row) const;
  // Ends an edit: the editor is hidden and its text, when changed, goes into the cell. True when
  // a changed text was stored.
  virtual bool EndEdit();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The editor's text when an edit ends.
  std::string EditorText() const;
  bool EditorVisible() const;
  void HideEditor();

 private:
  void OpenEditor(int column, int row, int left, int top);

  QLineEdit* editor_ = nullptr;
};
