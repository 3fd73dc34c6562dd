// The Object Editor: the objects of the shape being edited, listed in drawing order, with the
// coordinates of the chosen one typed as numbers in up to eight rows of X and Y fields (a
// rectangle's two corners, an arc's rectangle and two points, a polygon's or block's points, an
// included shape's position), a block's pin kinds, and a vertical tool bar that adds objects of
// every kind at fixed places. It works on the editor's object list directly.
#pragma once

#include <array>

#include "framework/ui/dialog_base.h"
#include "platform/ui/command_target.h"

class QLineEdit;
class QListWidget;
class QScrollBar;
class QToolButton;
class QToolBar;
struct ShapeObject;

constexpr int kObjectEditorTemplate = 17314;
constexpr int kObjectList = 12211;
constexpr int kObjectRowsBar = 12219;
constexpr int kFirstObjectField = 12224;  // X in even ids, Y in odd ids, eight rows
constexpr int kFirstRowNumber = 12242;
constexpr int kObjectDelete = 25;
constexpr int kObjectClose = 23;
constexpr int kObjectRows = 8;
constexpr int kFirstPinKindItem = 19800;

class CObjectEditDlg : public CDialog2, public CommandTarget {
 public:
  CObjectEditDlg(QWidget* parent, ShapeObject* start);
  ~CObjectEditDlg() override;

  bool OnInitDialog() override;
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

  // Whether anything changed while it was open.
  bool Changed() const { return changed_; }
  ShapeObject* Current() const { return current_; }
  int FirstRow() const { return first_row_; }
  void OnCommand(int id);

 private:
  void FillList();
  void MakeCurrent(ShapeObject* object);
  void FillRows();
  void Commit(int field_id);
  void CommitTracked();
  void Recompute();
  void DeleteCurrent();
  void AddObject(const std::vector<uint8_t>& data, int16_t kind, const struct Shape* included = nullptr);
  void SetPinKind(int row, int kind);
  void ScrollRows(int action);
  void RedrawArea();
  void Close();
  // The value of a row's field in the object (x: column 0, y: column 1).
  bool ReadValue(int point, int column, int32_t& value) const;
  bool WriteValue(int point, int column, int32_t value);

  ShapeObject* current_ = nullptr;
  ShapeObject* start_;
  QListWidget* list_ = nullptr;
  QScrollBar* rows_bar_ = nullptr;
  QToolBar* tool_bar_ = nullptr;
  std::array<QLineEdit*, 2 * kObjectRows> fields_{};
  std::array<QWidget*, kObjectRows> numbers_{};
  std::array<QToolButton*, kObjectRows> pins_{};
  int visible_rows_ = 0;
  int first_row_ = 0;
  int tracked_field_ = 0;
  bool changed_ = false;
  bool recompute_ = false;
  bool ready_ = false;
  int saved_pattern_ = 0;
};
