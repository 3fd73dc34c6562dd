/*
 * Runs the dialog that edits a shape's objects as numbers. MakeCurrent chooses an object and fills
 * the rows; typing marks a field as tracked, and Commit later parses, checks and stores its value
 * through WriteValue. Derived data such as a polygon's bounds waits for Recompute, which runs when
 * another object is chosen or the dialog closes. Edits go straight into the shared object list of
 * ShapeEditor(), and the list rows hold positions in it, so they are refilled after an object is
 * added or deleted. Pending edits must be committed or dropped before current_ or first_row_
 * changes, because a field's meaning depends on both.
 */
#include "libraries/shapes/ui/object_edit_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "circuit/shape.h"
#include "circuit/shape_geometry.h"
#include "circuit/shape_rubber_band.h"
#include "circuit/shape_selection.h"
#include "core/show_message.h"
#include "framework/ui/button_glyphs.h"
#include "framework/toolbar_buttons.h"
#include "libraries/shapes/shape_edit_commands.h"
#include "libraries/shapes/shape_editor_state.h"
#include "libraries/shapes/shape_records.h"
#include "libraries/shapes/ui/shape_draw_area.h"
#include "libraries/shapes/ui/shape_edit_dialog.h"
#include "libraries/shapes/ui/shape_small_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kInvalidNumberId = 13388;
// Button commands from top to bottom. The 0 becomes a separator; the other numbers are passed to
// OnCommand, so a new entry needs a case there.
constexpr std::array<int, 17> kObjectToolBar{17568, 17569, 17567, 17570, 17591, 17566, 17586, 17588, 17589,
                                             17592, 17593, 17594, 17595, 17596, 0,     17873, 17874};
// The pin kinds of a block's points and how the menu names them.
constexpr std::array<const char*, 5> kPinKindNames{"No pin", "Clock", "Inverted", "Clock, inverted", "Pin"};

bool IsPolygon(int16_t kind) { return kind == kShapePolyClosed || kind == kShapePolyOpen; }

// Whether a typed value may be stored in the field of the kind (column 0 x, 1 y; point 0 the
// first corner, 1 the second).
bool ValueAllowed(const ShapeObject& object, int point, int column, int32_t value, const ShapeRect& r) {
  const int16_t kind = object.kind;
  // These kinds may run in either direction, so their corners have no required order and a value
  // of either sign is accepted.
  if (kind == kShapeLine || kind == kShapeCurrent || kind == kShapeArc) return true;
  if (IsPolygon(kind) || kind == kShapeBlock || kind >= 0) return value >= 0;
  // The first corner must stay strictly left of and above the second. For a rectangle {5, 5, 20,
  // 20} the first x may be 0 to 19, and the second x may be 6 to kShapeCanvasExtent.
  if (point == 0) return column == 0 ? value >= 0 && value < r.right : value >= 0 && value < r.bottom;
  return column == 0 ? value > r.left && value <= kShapeCanvasExtent : value > r.top && value <= kShapeCanvasExtent;
}

// Lays the corners out as four 32-bit values at offsets 0, 4, 8 and 12, in the order left, top,
// right, bottom.
std::vector<uint8_t> RectRecord(const ShapeRect& r) {
  std::vector<uint8_t> data(kRectDataSize, 0);
  const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
  for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(data, 4 * i, values[i]);
  return data;
}

}  // namespace

CObjectEditDlg::CObjectEditDlg(QWidget* parent, ShapeObject* start)
    : CDialog2(kObjectEditorTemplate, nullptr, parent), start_(start) {
  setWindowTitle("Object Editor");
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  tool_bar_ = new QToolBar(this);
  tool_bar_->setOrientation(Qt::Vertical);
  tool_bar_->setIconSize(QSize(16, 15));
  const QColor ink = palette().color(QPalette::ButtonText);
  for (int command : kObjectToolBar) {
    if (command == 0) {
      tool_bar_->addSeparator();
      continue;
    }
    QAction* action = tool_bar_->addAction(ButtonIcon(command, ink), QString::fromStdString(ToolTipText(command)));
    action->setData(command);
    // The two pattern buttons act as a pair showing the current object's fill; MakeCurrent and
    // OnCommand set their marks.
    if (command == kPatternTransparent || command == kPatternSolid) action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  body->addWidget(tool_bar_);
  auto* list_column = new QVBoxLayout;
  list_column->addWidget(new QLabel("OBJECTS", this));
  list_ = new QListWidget(this);
  SetControlId(*list_, kObjectList);
  list_column->addWidget(list_);
  body->addLayout(list_column);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("X", this), 0, 2);
  grid->addWidget(new QLabel("Y", this), 0, 3);
  for (int row = 0; row < kObjectRows; ++row) {
    pins_[row] = new QToolButton(this);
    pins_[row]->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(pins_[row]);
    // The loop index is both the kind stored in the block's record and the index into
    // kPinKindNames, so the order of the names must match the stored values.
    for (int kind = 0; kind < 5; ++kind) {
      QAction* item = menu->addAction(kPinKindNames[static_cast<size_t>(kind)]);
      item->setData(kFirstPinKindItem + kind);
      connect(item, &QAction::triggered, this, [this, row, kind] { SetPinKind(row, kind); });
    }
    pins_[row]->setMenu(menu);
    auto* number = new QLabel(QString::number(row + 1), this);
    number->setAlignment(Qt::AlignCenter);
    SetControlId(*number, kFirstRowNumber + row);
    numbers_[row] = number;
    grid->addWidget(pins_[row], row + 1, 0);
    grid->addWidget(number, row + 1, 1);
    for (int column = 0; column < 2; ++column) {
      auto* field = new QLineEdit(this);
      // Row 3, column 1 gets kFirstObjectField + 7, which is 12231. Commit reverses this with a
      // division and a remainder by 2, so ids and array indexes must keep the same order.
      const int id = kFirstObjectField + 2 * row + column;
      SetControlId(*field, id);
      fields_[static_cast<size_t>(2 * row + column)] = field;
      grid->addWidget(field, row + 1, 2 + column);
      // Qt sends textEdited for the user's typing but not for setText, so FillRows does not mark
      // fields as edited. Typing in a second field first commits the one that was tracked before.
      connect(field, &QLineEdit::textEdited, this, [this, id] {
        if (!ready_ || current_ == nullptr) return;
        if (tracked_field_ != 0 && tracked_field_ != id) CommitTracked();
        tracked_field_ = id;
      });
      // Fires on Enter and on loss of focus. The comparison skips fields that were not edited and
      // those already committed, since CommitTracked clears the id.
      connect(field, &QLineEdit::editingFinished, this, [this, id] {
        if (tracked_field_ == id) CommitTracked();
      });
    }
  }
  rows_bar_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(*rows_bar_, kObjectRowsBar);
  grid->addWidget(rows_bar_, 1, 4, kObjectRows, 1);
  connect(rows_bar_, &QScrollBar::actionTriggered, this, [this](int action) { ScrollRows(action); });
  grid->setRowStretch(kObjectRows + 1, 1);
  body->addLayout(grid);
  layout->addLayout(body);
  layout->addLayout(MakeButtonRow(*this, {{kObjectDelete, "&Delete"}, {kObjectClose, "&Close"}, {kIdHelp, "&Help..."}}));
  for (int id : {kObjectDelete, kObjectClose, kIdHelp}) {
    auto* button = qobject_cast<QPushButton*>(Control(id));
    if (button == nullptr) continue;
    button->setDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (id == kIdHelp) {
        OnHelp();
      } else {
        OnCommand(id);
      }
    });
  }
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!ready_ || row < 0) return;
    // The row carries a position rather than a pointer, and the object is found by walking that
    // many links from the head. A list shorter than the position gives null, which MakeCurrent
    // accepts.
    const int position = list_->item(row)->data(Qt::UserRole).toInt();
    ShapeObject* object = ShapeEditor().objects.head;
    for (int i = 0; object != nullptr && i < position; ++i) object = object->next;
    if (object != current_) MakeCurrent(object);
  });
}

CObjectEditDlg::~CObjectEditDlg() = default;

bool CObjectEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ShapeEditorState& s = ShapeEditor();
  saved_pattern_ = s.pattern;
  // The dialog starts with the transparent pattern whatever the editor was using; Close puts the
  // saved pattern back.
  s.pattern = kPatternTransparent;
  visible_rows_ = kObjectRows;
  FillList();
  MakeCurrent(start_ != nullptr ? start_ : s.objects.head);
  // Set last, so that the row and text handlers ignore signals raised while the dialog is being
  // filled.
  ready_ = true;
  return true;
}

void CObjectEditDlg::FillList() {
  // Clearing and filling the list would otherwise report row changes and make other objects
  // current halfway through.
  const QSignalBlocker quiet(list_);
  list_->clear();
  int position = 0;
  for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next, ++position) {
    auto* item = new QListWidgetItem(QString::fromStdString(ShapeObjectKindName(*o)), list_);
    item->setData(Qt::UserRole, position);
  }
}

void CObjectEditDlg::MakeCurrent(ShapeObject* object) {
  // Both calls work on the object that is still current, so they have to come before current_ is
  // replaced. DeleteCurrent sets current_ to null beforehand, which makes them do nothing.
  CommitTracked();
  Recompute();
  tracked_field_ = 0;
  current_ = object;
  int position = 0;
  for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr && o != object; o = o->next) ++position;
  {
    const QSignalBlocker quiet(list_);
    // A null object clears the selection. The count below is then 0, so the rows are hidden and
    // the scroll bar is disabled.
    list_->setCurrentRow(object != nullptr ? position : -1);
  }
  const int count = object != nullptr ? ShapeObjectPointCount(object->kind, object->data) : 0;
  // At most eight points are shown at once and the bar covers the rest. A polygon of 12 points
  // shows 8 rows with a bar range of 0 to 4, and one of 3 points shows 3 rows with the bar
  // disabled.
  visible_rows_ = std::clamp(count, 0, kObjectRows);
  first_row_ = 0;
  rows_bar_->setRange(0, std::max(0, count - visible_rows_));
  rows_bar_->setPageStep(5);
  rows_bar_->setValue(0);
  rows_bar_->setEnabled(count > visible_rows_);
  const bool block = object != nullptr && object->kind == kShapeBlock;
  for (int row = 0; row < kObjectRows; ++row) {
    const bool shown = row < visible_rows_;
    fields_[static_cast<size_t>(2 * row)]->setVisible(shown);
    fields_[static_cast<size_t>(2 * row + 1)]->setVisible(shown);
    numbers_[static_cast<size_t>(row)]->setVisible(shown && block);
    pins_[static_cast<size_t>(row)]->setVisible(shown && block);
  }
  FillRows();
  for (QAction* action : tool_bar_->actions()) {
    const int command = action->data().toInt();
    if (command == kPatternTransparent || command == kPatternSolid) {
      // With no object, solid is false and the transparent button is marked. Separators carry no
      // data, so their command reads as 0 and they are passed over.
      const bool solid = object != nullptr && (object->flags & kShapeObjectFilled) != 0;
      action->setChecked((command == kPatternSolid) == solid);
    }
  }
  if (visible_rows_ > 0) fields_[0]->selectAll();
}

// Finds the value according to the kind's record layout. The caller must have made sure that
// current_ is not null and that the point exists in the object.
bool CObjectEditDlg::ReadValue(int point, int column, int32_t& value) const {
  const ShapeObject& o = *current_;
  if (o.kind >= 0) {
    value = column == 0 ? o.rect.left : o.rect.top;
  } else if (o.kind == kShapeArc) {
    // An arc's record is four points of 8 bytes: the two corners of its rectangle, then its start
    // and end. Point 2, column 1 is at offset 20, the y of the start.
    value = ShapeDataInt32(o.data, static_cast<size_t>(8 * point + 4 * column));
  } else if (IsPolygon(o.kind)) {
    value = ShapeDataInt32(o.data, kPolyHeaderSize + 8 * static_cast<size_t>(point) + 4 * static_cast<size_t>(column));
  } else if (o.kind == kShapeBlock) {
    // Each block entry begins with the pin kind, so x is 4 bytes into the entry and y is 8 bytes
    // into it.
    value = ShapeDataInt32(o.data, kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(point) + 4 +
                                       4 * static_cast<size_t>(column));
  } else {
    const ShapeRect r = ShapeObjectRect(o);
    value = point == 0 ? (column == 0 ? r.left : r.top) : (column == 0 ? r.right : r.bottom);
  }
  return true;
}

bool CObjectEditDlg::WriteValue(int point, int column, int32_t value) {
  ShapeObject& o = *current_;
  int32_t stored = 0;
  ReadValue(point, column, stored);
  if (o.kind >= 0) {
    // An included shape is moved as a whole by the difference: with a stored x of 20 and a typed
    // 25 it shifts by 5. No recomputation is requested on this path.
    OffsetShapeObject(o, column == 0 ? value - stored : 0, column == 1 ? value - stored : 0);
    return true;
  }
  if (o.kind == kShapeArc) {
    SetShapeDataInt32(o.data, static_cast<size_t>(8 * point + 4 * column), value);
  } else if (IsPolygon(o.kind)) {
    SetShapeDataInt32(o.data, kPolyHeaderSize + 8 * static_cast<size_t>(point) + 4 * static_cast<size_t>(column), value);
  } else if (o.kind == kShapeBlock) {
    SetShapeDataInt32(o.data,
                      kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(point) + 4 + 4 * static_cast<size_t>(column),
                      value);
  } else {
    ShapeRect r = ShapeObjectRect(o);
    int32_t* target = point == 0 ? (column == 0 ? &r.left : &r.top) : (column == 0 ? &r.right : &r.bottom);
    *target = value;
    o.rect = r;
    // A text record repeats the rectangle in its first 16 bytes, so both copies are written
    // together to keep them equal.
    if (o.kind == kShapeText) {
      const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
      for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(o.data, 4 * i, values[i]);
    }
  }
  // The derived rectangle is left for Recompute, so that typing several values in a row costs one
  // update at the end.
  recompute_ = true;
  return true;
}

void CObjectEditDlg::FillRows() {
  if (current_ == nullptr) return;
  for (int row = 0; row < visible_rows_; ++row) {
    const int point = first_row_ + row;
    for (int column = 0; column < 2; ++column) {
      int32_t value = 0;
      ReadValue(point, column, value);
      fields_[static_cast<size_t>(2 * row + column)]->setText(QString::number(value));
    }
    // numbers_ holds plain QWidget pointers, so the label's text is set through its Qt property.
    // Numbers start at 1 while points start at 0.
    numbers_[static_cast<size_t>(row)]->setProperty("text", QString::number(point + 1));
    if (current_->kind == kShapeBlock) {
      const int kind = ShapeDataInt16(current_->data, kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(point));
      // A stored kind outside 0 to 4 is shown as the nearest name, which keeps the index inside
      // the table; the record itself is not altered.
      pins_[static_cast<size_t>(row)]->setText(kPinKindNames[static_cast<size_t>(std::clamp(kind, 0, 4))]);
    }
  }
}

void CObjectEditDlg::CommitTracked() {
  const int id = tracked_field_;
  // Cleared before Commit runs, so that an editingFinished raised meanwhile, for instance when a
  // message box takes the focus, finds nothing left to commit.
  tracked_field_ = 0;
  if (id != 0) Commit(id);
}

void CObjectEditDlg::Commit(int field_id) {
  if (current_ == nullptr) return;
  // Id 12229 gives index 5, which is row 2, column 1. With first_row_ at 3 that field stands for
  // point 5 of the object.
  const int index = field_id - kFirstObjectField;
  const int row = index / 2;
  const int column = index % 2;
  if (row < 0 || row >= visible_rows_) return;
  QLineEdit* field = fields_[static_cast<size_t>(index)];
  bool ok = false;
  const int32_t value = field->text().trimmed().toInt(&ok);
  // Empty text, fractions such as 1.5 and numbers too large for an int end up here, and the object
  // keeps its value.
  if (!ok) {
    ShowMessage("E", kInvalidNumberId);
    field->setText("0");
    return;
  }
  const int point = first_row_ + row;
  const ShapeRect r = ShapeObjectRect(*current_);
  int32_t stored = 0;
  ReadValue(point, column, stored);
  // An unchanged value does not mark the shape as changed. A value that is not allowed is dropped,
  // and the reread below puts the stored number back into the field.
  if (ValueAllowed(*current_, point, column, value, NormalizeRect(r)) && value != stored) {
    changed_ = true;
    WriteValue(point, column, value);
    RedrawArea();
  }
  ReadValue(point, column, stored);
  field->setText(QString::number(stored));
}

void CObjectEditDlg::Recompute() {
  if (!recompute_ || current_ == nullptr) {
    recompute_ = false;
    return;
  }
  recompute_ = false;
  ShapeObject& o = *current_;
  if (IsPolygon(o.kind)) {
    const ShapeRect bounds = PolyPointsBounds(o.data);
    const int32_t values[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    // A polygon's record keeps its bounds at offsets 4 to 19, after the point count. They and the
    // object's rectangle must both follow the points.
    for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(o.data, 4 + 4 * i, values[i]);
    o.rect = bounds;
  } else if (o.kind == kShapeArc) {
    // The record keeps the corners in the order they were typed; the object's rectangle is the
    // version with ordered sides.
    o.rect = NormalizeRect({ShapeDataInt32(o.data, 0), ShapeDataInt32(o.data, 4), ShapeDataInt32(o.data, 8),
                            ShapeDataInt32(o.data, 12)});
  } else if (o.kind != kShapeBlock && o.kind < 0) {
    SetShapeObjectRect(ShapeObjectRect(o), o);
  }
  RedrawArea();
}

void CObjectEditDlg::ScrollRows(int action) {
  // Must come before first_row_ changes. After scrolling from 0 to 1, a value typed in the top row
  // for point 0 would otherwise be written to point 1.
  CommitTracked();
  int row = first_row_;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: --row; break;
    case QAbstractSlider::SliderSingleStepAdd: ++row; break;
    case QAbstractSlider::SliderPageStepSub: row -= 5; break;
    case QAbstractSlider::SliderPageStepAdd: row += 5; break;
    // During a drag the new place is in the slider position, because Qt emits actionTriggered
    // before it updates the bar's value.
    case QAbstractSlider::SliderMove: row = rows_bar_->sliderPosition(); break;
    default: return;
  }
  row = std::clamp(row, 0, rows_bar_->maximum());
  const QSignalBlocker quiet(rows_bar_);
  rows_bar_->setValue(row);
  // Once this handler returns, Qt copies the slider position into the value, so the clamped row
  // has to be stored there as well.
  rows_bar_->setSliderPosition(row);
  if (row == first_row_) return;
  first_row_ = row;
  FillRows();
}

void CObjectEditDlg::SetPinKind(int row, int kind) {
  if (current_ == nullptr || current_->kind != kShapeBlock) return;
  // The menu's row is a row on the screen; adding first_row_ gives the point. The kind is the
  // 16-bit value at the start of that point's entry.
  const size_t entry = kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(first_row_ + row);
  if (ShapeDataInt16(current_->data, entry) == kind) return;
  SetShapeDataInt16(current_->data, entry, static_cast<int16_t>(kind));
  changed_ = true;
  FillRows();
  RedrawArea();
}

void CObjectEditDlg::RedrawArea() {
  // Without a shape editor dialog as the parent, this does nothing.
  if (auto* editor = qobject_cast<QWidget*>(parent())) {
    if (auto* dialog = dynamic_cast<CShapeEditDlg*>(editor)) dialog->Area().Repaint();
  }
}

void CObjectEditDlg::DeleteCurrent() {
  ShapeEditorState& s = ShapeEditor();
  if (list_->currentRow() < 0 || current_ == nullptr) {
    MakeCurrent(nullptr);
    return;
  }
  ShapeObject* doomed = current_;
  // The neighbour is picked while the object's links still exist. From A, B, C, deleting B selects
  // A and deleting A selects B; deleting a sole object leaves nothing selected.
  ShapeObject* next = PrevShapeObject(s.objects, doomed);
  if (next == nullptr) next = doomed->next;
  // Pending edits belong to the object about to go. Dropping them and clearing current_ keeps
  // MakeCurrent from writing into a deleted object.
  recompute_ = false;
  tracked_field_ = 0;
  current_ = nullptr;
  DeleteShapeObject(s.objects, doomed);
  // The rows must match the shortened list before MakeCurrent selects one by position.
  FillList();
  changed_ = true;
  MakeCurrent(next);
  RedrawArea();
}

void CObjectEditDlg::AddObject(const std::vector<uint8_t>& data, int16_t kind, const Shape* included) {
  ShapeObject* object = NewShapeObject(ShapeEditor().objects, data, {0, 0}, kind,
                                       kind >= 0 ? kShapeObjectFromInclude : int16_t{0}, 0, included);
  if (object == nullptr) return;
  changed_ = true;
  // The new object needs its row before MakeCurrent can select it.
  FillList();
  MakeCurrent(object);
  RedrawArea();
}

void CObjectEditDlg::OnCommand(int id) {
  ShapeEditorState& s = ShapeEditor();
  const ShapeRect small{5, 5, 20, 20};
  switch (id) {
    case kObjectDelete: DeleteCurrent(); return;
    case kObjectClose: Close(); return;
    case 17566: AddObject(RectRecord(small), kShapeLine); return;
    case 17567: AddObject(RectRecord(small), kShapeEllipse); return;
    case 17568: AddObject(RectRecord(small), kShapeRectangle); return;
    case 17569: AddObject(RectRecord(small), kShapeDiamond); return;
    case 17596: AddObject(RectRecord(small), kShapeCurrent); return;
    case 17570: {
      std::vector<uint8_t> data = RectRecord(small);
      // The second rectangle record supplies the arc's two points: start (5, 5) and end (20, 20),
      // the corners of its rectangle.
      const std::vector<uint8_t> points = RectRecord({5, 5, 20, 20});
      data.insert(data.end(), points.begin(), points.end());
      AddObject(data, kShapeArc);
      return;
    }
    case 17586:
    case 17588: {
      int count = 0;
      CObjEditPolyCnt dialog(this, count);
      // A polygon needs two points at least; a smaller count adds nothing.
      if (dialog.DoModal() != kIdOk || count < 2 || count > 10000) return;
      std::vector<uint8_t> data(kPolyHeaderSize + 8 * static_cast<size_t>(count), 0);
      // The count was limited to 10000 above, so it fits the 16-bit field.
      SetShapeDataInt16(data, 0, static_cast<int16_t>(count));
      // The points lie on a diagonal 5 units apart: three points become (5, 5), (10, 10) and (15,
      // 15), ready to be given their real coordinates in the rows.
      for (int i = 0; i < count; ++i) {
        SetShapeDataInt32(data, kPolyHeaderSize + 8 * static_cast<size_t>(i), 5 + 5 * i);
        SetShapeDataInt32(data, kPolyHeaderSize + 8 * static_cast<size_t>(i) + 4, 5 + 5 * i);
      }
      const ShapeRect bounds = PolyPointsBounds(data);
      const int32_t values[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
      for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(data, 4 + 4 * i, values[i]);
      AddObject(data, id == 17586 ? kShapePolyClosed : kShapePolyOpen);
      return;
    }
    case 17589: {
      const Shape* chosen = ChooseRootShape(this);
      if (chosen == nullptr || chosen == s.currentShape) return;
      // Asks whether the chosen shape already reaches the current one, since adding it would then
      // close a loop. Choosing the current shape itself was turned away above without a message.
      if (ShapeIncludesShape(chosen, s.currentShape)) {
        ReportIncludeCycle(*chosen);
        return;
      }
      AddObject(MakeIncludedRecord({20, 20}, *chosen), kShapeIncluded, chosen);
      return;
    }
    case 17591: AddObject(BuildBlockPoints({16, 16, 32, 32}, {}, 16, -1), kShapeBlock); return;
    case 17592: {
      std::string text;
      FontSpec font = s.defaultFont;
      if (!AskShapeText(this, text, font) || text.empty()) return;
      // An accepted font becomes the starting font of the next text; a cancelled or empty one
      // leaves the default alone.
      s.defaultFont = font;
      AddObject(MakeTextRecord({10, 10}, text, font), kShapeText);
      if (current_ != nullptr) MeasureTextObject(*current_);
      return;
    }
    case 17593: AddObject(RectRecord({32, 40, 96, 152}), kShapeSevenSegment); return;
    case 17594: AddObject(RectRecord({24, 24, 40, 40}), kShapeLed); return;
    case 17595: AddObject(RectRecord({16, 16, 64, 64}), kShapeSwitch); return;
    case kPatternTransparent:
    case kPatternSolid: {
      s.pattern = id;
      if (current_ == nullptr) return;
      const int16_t flags = ApplyPatternToFlags(current_->kind, current_->flags, id);
      if (flags != current_->flags) {
        current_->flags = flags;
        changed_ = true;
        RedrawArea();
      }
      // The marks are taken from the flags the object ended up with, not from the button pressed,
      // so they agree with what is stored.
      for (QAction* action : tool_bar_->actions()) {
        const int command = action->data().toInt();
        if (command == kPatternTransparent || command == kPatternSolid) {
          action->setChecked((command == kPatternSolid) == ((current_->flags & kShapeObjectFilled) != 0));
        }
      }
      return;
    }
    default: return;
  }
}

void CObjectEditDlg::Close() {
  // Taking the focus away from a field makes it finish editing and commit; CommitTracked below
  // picks up an edit that is still pending.
  setFocus();
  ShapeEditor().pattern = saved_pattern_;
  CommitTracked();
  Recompute();
  // Tested after the last commit, because that commit may be the one that sets changed_. OK and
  // Cancel both arrive here, and neither takes back edits already made in the list.
  if (changed_) ShapeEditor().modified = true;
  EndDialog(changed_ ? 1 : 0);
}
