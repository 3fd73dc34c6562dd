/*
 * Draws graphic objects and their selection handles, and runs the dialog that edits one object.
 * The dialog works on its own copies: its constructor creates the controls that suit the kind,
 * OnInitDialog fills them, and OnOK reads them back and sets changed when something differs.
 * EditGraphicObject supplies the remaining fields between construction and DoModal, and writes the
 * copies into the object only after OK with a change. Code that fills or reads a control finds it
 * by id and skips it when absent, so BuildLayout decides what can be edited.
 */
#include "framework/ui/graphic_object_dialog.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/show_message.h"
#include "framework/graphic_hit_test.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kStringBadPointValue = 30991;
constexpr int kArrowSize = 5;
constexpr int kHandleSize = 5;

const char* KindCaption(int kind) {
  switch (kind) {
    case kGraphicLine:
      return "Line";
    case kGraphicEllipse:
      return "Ellipse";
    case kGraphicRectangle:
      return "Rectangle";
    case kGraphicDiamond:
      return "Diamond";
    case kGraphicArc:
      return "Arc";
    case kGraphicPie:
      return "Pie";
    case kGraphicTag:
      return "Tag";
    case kGraphicPolygon:
      return "Polygon";
    default:
      return "Measure";
  }
}

// In these windows a polygon's background flag is not offered: its box is disabled and unchecked,
// and EditGraphicObject stores 0 whatever the object had.
bool NoBackgroundWindow(int window_kind) {
  return window_kind == kWindowKindNoBackgroundA || window_kind == kWindowKindNoBackgroundB;
}

bool HasLineEnds(int kind) { return kind == kGraphicLine || IsMeasureOrTag(kind); }

QCheckBox* Check(const QWidget& dialog, int id) { return qobject_cast<QCheckBox*>(FindControl(dialog, id)); }

template <typename T>
T* AddControl(QWidget& parent, QBoxLayout& layout, int id, const char* label) {
  // The control is found later by its id alone, and Qt deletes it with its parent. The stretch of
  // 1 lets it take the width the label leaves.
  auto* row = new QHBoxLayout();
  if (label != nullptr) row->addWidget(new QLabel(label, &parent));
  auto* control = new T(&parent);
  SetControlId(*control, id);
  row->addWidget(control, 1);
  layout.addLayout(row);
  return control;
}

QPolygon DiamondOf(const QRect& r) {
  const int mx = r.left() + r.width() / 2;
  const int my = r.top() + r.height() / 2;
  return QPolygon({QPoint(mx, r.top()), QPoint(r.right(), my), QPoint(mx, r.bottom()), QPoint(r.left(), my)});
}

}  // namespace

// Returns 0 for a kind without a dialog, such as text, and EditGraphicObject then gives up before
// creating anything.
int GraphicDialogTemplate(int kind) {
  switch (kind) {
    case kGraphicLine:
      return 18806;
    case kGraphicEllipse:
    case kGraphicDiamond:
    case kGraphicPie:
      return 18807;
    case kGraphicRectangle:
      return 18803;
    case kGraphicArc:
      return 18808;
    case kGraphicVerticalMeasure:
    case kGraphicTag:
    case kGraphicHorizontalMeasure:
      return 18805;
    case kGraphicPolygon:
      return 17510;
    default:
      return 0;
  }
}

// Drawing.

void DrawGraphicObject(DrawContext& context, const GraphicObject& object, const QRect& pixels,
                       const PolygonPointMapper& map_point) {
  QPainter& painter = context.Painter();
  const DrawAttributes& a = object.attributes;
  const int kind = object.Kind();
  painter.save();
  painter.setPen(a.lineColor == kNoFillColor ? QPen(Qt::NoPen) : CreateStylePen(context, a.linePattern, a.lineWidth, a.lineColor));
  painter.setBrush(a.fillColor == kNoFillColor ? QBrush(Qt::NoBrush)
                                               : QBrush(ColorSlotColor(a.fillColor), BrushStyleOfFill(a.fillPattern)));
  // Lines keep the rectangle's own corners because their direction matters: with left 50 and right
  // 10 the line starts at 50, and the arrow heads depend on which end is the start. Shapes use the
  // normalized box, where left and top are the smaller values.
  const QPoint start(pixels.left(), pixels.top());
  const QPoint end(pixels.right(), pixels.bottom());
  const QRect box = pixels.normalized();
  const int end_style = object.style & kGraphicEndStyleMask;
  switch (kind) {
    case kGraphicLine:
    case kGraphicVerticalMeasure:
    case kGraphicHorizontalMeasure:
    case kGraphicTag:
      painter.drawLine(start, end);
      if (end_style == kLineEndFilledArrow || end_style == kLineEndOpenArrow) {
        // The head is outlined with a solid pen so that a dashed line pattern does not break it
        // up.
        QPen solid = painter.pen();
        solid.setStyle(Qt::SolidLine);
        painter.setPen(solid);
        DrawArrowHead(painter, start, end, kArrowSize, end_style == kLineEndFilledArrow);
        // Measures get a head at each end, the second call swapping the two points; lines and tags
        // get one.
        if (kind != kGraphicLine && kind != kGraphicTag) {
          DrawArrowHead(painter, end, start, kArrowSize, end_style == kLineEndFilledArrow);
        }
      }
      if (kind != kGraphicLine && !object.text.empty()) {
        CFont2 font;
        CreateFontFromSpec(font, object.font);
        painter.setFont(font.Font());
        painter.setPen(ColorSlotColor(object.font.colorSlot));
        // A tag's text begins at its start point, a measure's 4 pixels right of the middle: from
        // (10, 20) to (110, 60) that is (64, 40). The y value is the baseline of the text, not its
        // top.
        const QPoint at = kind == kGraphicTag ? start : QPoint((start.x() + end.x()) / 2 + 4, (start.y() + end.y()) / 2);
        painter.drawText(at, QString::fromStdString(object.text));
      }
      break;
    case kGraphicEllipse:
      painter.drawEllipse(box);
      break;
    case kGraphicRectangle:
      if (object.style & kGraphicRoundCorners) {
        // The radii are a sixth of each side, so a box 60 by 30 has corners of 10 by 5.
        painter.drawRoundedRect(box, box.width() / 6.0, box.height() / 6.0);
      } else {
        painter.drawRect(box);
      }
      break;
    case kGraphicDiamond:
      painter.drawPolygon(DiamondOf(box));
      break;
    case kGraphicArc:
      // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock, so this
      // is the upper half of the ellipse.
      painter.drawArc(box, 0, 180 * 16);
      break;
    case kGraphicPie:
      // The slice runs from 45 to 315 degrees, which leaves a quarter open towards the right.
      painter.drawPie(box, 45 * 16, 270 * 16);
      break;
    case kGraphicPolygon: {
      QPolygon polygon;
      for (const PolygonPoint& p : object.polygon.points) {
        if (map_point) {
          polygon << map_point(p);
        } else {
          // Without a mapper, a coordinate in minimum or maximum mode sticks to an edge of the box
          // and others are taken as pixels, rounded. The minimum of y is the bottom edge because
          // pixel rows count downwards.
          const int x = p.xMode == kPointMin ? box.left() : p.xMode == kPointMax ? box.right() : int(std::lround(p.x));
          const int y = p.yMode == kPointMin ? box.bottom() : p.yMode == kPointMax ? box.top() : int(std::lround(p.y));
          polygon << QPoint(x, y);
        }
      }
      painter.drawPolygon(polygon);
      break;
    }
    case kGraphicText: {
      CFont2 font;
      CreateFontFromSpec(font, object.font);
      painter.setFont(font.Font());
      painter.setPen(ColorSlotColor(object.font.colorSlot));
      painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(object.text));
      break;
    }
    default:
      break;
  }
  painter.restore();
}

void DrawGraphicHandles(DrawContext& context, const GraphicObject& object, const QRect& pixels) {
  QPainter& painter = context.Painter();
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ColorSlotColor(0));
  const IntRect r{pixels.left(), pixels.top(), pixels.right(), pixels.bottom()};
  const int kind = object.Kind();
  unsigned mask = kHandleMaskAll;
  if (HasLineEnds(kind)) mask = kHandleMaskEnds;
  if (kind == kGraphicDiamond) mask = kHandleMaskSides;
  const int mx = r.left + (r.right - r.left) / 2;
  const int my = r.top + (r.bottom - r.top) / 2;
  // Bit n of the mask selects points[n]. The order runs row by row from the top left and leaves
  // out the centre: 0 to 2 along the top, 3 and 4 at the sides, 5 to 7 along the bottom.
  // Reordering the points would put handles where the masks do not mean them.
  const QPoint points[8] = {{r.left, r.top}, {mx, r.top},       {r.right, r.top}, {r.left, my},
                            {r.right, my},   {r.left, r.bottom}, {mx, r.bottom},   {r.right, r.bottom}};
  for (int bit = 0; bit < 8; ++bit) {
    if (mask & (1u << bit)) {
      // Half of 5 is 2 in integers, so a handle at x = 100 covers 98 to 102 with its point in the
      // middle.
      painter.drawRect(points[bit].x() - kHandleSize / 2, points[bit].y() - kHandleSize / 2, kHandleSize, kHandleSize);
    }
  }
  painter.restore();
}

// The dialog.

CEditElementDlg::CEditElementDlg(int template_id, uint16_t style_word, const DrawAttributes& edited, QWidget* parent)
    : CDialog2(template_id, nullptr, parent),
      style(style_word),
      initialStyle(style_word),
      attributes(edited),
      kind_(GraphicKind(style_word)) {
  setWindowTitle(KindCaption(kind_));
  // These flags must be set before BuildLayout, which reads them to decide which controls to
  // create.
  hasInterior = kind_ == kGraphicEllipse || kind_ == kGraphicRectangle || kind_ == kGraphicDiamond ||
                kind_ == kGraphicPie || kind_ == kGraphicPolygon;
  showsLinePattern = kind_ != kGraphicVerticalMeasure && kind_ != kGraphicHorizontalMeasure && kind_ != kGraphicTag;
  showsFillPattern = hasInterior;
  BuildLayout();
}

void CEditElementDlg::BuildLayout() {
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  auto* weight = AddControl<QComboBox>(*this, *left, kEditWeight, "Weight");
  connect(weight, &QComboBox::currentIndexChanged, this, [] {});
  if (showsLinePattern) AddControl<CPattern>(*this, *left, kEditLinePattern, "Pattern");
  if (HasLineEnds(kind_)) AddControl<CLinePattern>(*this, *left, kEditLineEnd, "Style");
  if (showsFillPattern) AddControl<CHatchPattern>(*this, *left, kEditFillPattern, "Fill");
  if (kind_ == kGraphicRectangle) AddControl<QCheckBox>(*this, *left, kEditRoundCorners, nullptr)->setText("&Round Corners");
  if (IsMeasureOrTag(kind_) || kind_ == kGraphicPolygon) AddControl<QCheckBox>(*this, *left, kEditLock, nullptr)->setText("&Lock");
  if (kind_ == kGraphicPolygon) AddControl<QCheckBox>(*this, *left, kEditBackground, nullptr)->setText("Background");
  if (IsMeasureOrTag(kind_)) {
    auto* button = AddControl<QPushButton>(*this, *left, kEditFont, nullptr);
    button->setText("&Font...");
    // Without this, Enter pressed while the button has the focus would open the font dialog
    // instead of accepting this one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this] { OnFont(); });
  }
  left->addStretch();
  columns->addLayout(left);
  auto add_grid = [&](int id, const char* title) {
    auto* column = new QVBoxLayout();
    column->addWidget(new QLabel(title, this));
    // Only holds the place and the id; OnInitDialog attaches the colour grid to it.
    auto* placeholder = new QWidget(this);
    SetControlId(*placeholder, id);
    column->addWidget(placeholder);
    column->addStretch();
    columns->addLayout(column);
  };
  add_grid(kLineColorGridId, "Border");
  if (hasInterior) add_grid(kFillColorGridId, "Fill");
  layout->addLayout(columns);
  if (kind_ == kGraphicPolygon) {
    auto* rows = new QHBoxLayout();
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel("X", this), 0, 1);
    grid->addWidget(new QLabel("Y", this), 0, 2);
    // There is a fixed number of rows, each showing the point at scroll_position_ + r. The four
    // controls of a row have the ids of their columns plus r, and the handlers receive r, so they
    // must add the scroll position to reach the point.
    for (int r = 0; r < kEditPointRows; ++r) {
      auto* add = new QPushButton("+", this);
      auto* remove = new QPushButton("-", this);
      auto* x = new QLineEdit(this);
      auto* y = new QLineEdit(this);
      for (QPushButton* b : {add, remove}) {
        b->setAutoDefault(false);
        b->setFixedWidth(24);
      }
      SetControlId(*add, kEditPointAdd + r);
      SetControlId(*remove, kEditPointRemove + r);
      SetControlId(*x, kEditPointX + r);
      SetControlId(*y, kEditPointY + r);
      grid->addWidget(add, r + 1, 0);
      grid->addWidget(x, r + 1, 1);
      grid->addWidget(y, r + 1, 2);
      grid->addWidget(remove, r + 1, 3);
      connect(add, &QPushButton::clicked, this, [this, r] { OnAddPoint(r); });
      connect(remove, &QPushButton::clicked, this, [this, r] { OnRemovePoint(r); });
      connect(x, &QLineEdit::editingFinished, this, [this, r] { OnPointFieldDone(r, false); });
      connect(y, &QLineEdit::editingFinished, this, [this, r] { OnPointFieldDone(r, true); });
    }
    rows->addLayout(grid);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    SetControlId(*scroll_, kEditPointScroll);
    scroll_->setPageStep(kEditPointRows);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) { OnScroll(position); });
    rows->addWidget(scroll_);
    layout->addLayout(rows);
  }
  AddStandardButtons(*layout);
}

// Filling waits until here because windowKind, background and points are assigned after the
// constructor has run.
bool CEditElementDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* ends = dynamic_cast<CLinePattern*>(Control(kEditLineEnd))) FillLineEndCombo(*ends, style & kGraphicEndStyleMask);
  if (auto* lock = Check(*this, kEditLock)) lock->setChecked(style & kGraphicLocked);
  if (auto* corners = Check(*this, kEditRoundCorners)) corners->setChecked(style & kGraphicRoundCorners);
  if (auto* back = Check(*this, kEditBackground)) {
    back->setEnabled(!NoBackgroundWindow(windowKind));
    back->setChecked(!NoBackgroundWindow(windowKind) && background != 0);
  }
  line_color_ = attributes.lineColor;
  fill_color_ = attributes.fillColor;
  line_grid_.AttachSimple(*this, &line_color_, kLineColorGridId, hasInterior);
  if (hasInterior) fill_grid_.AttachSimple(*this, &fill_color_, kFillColorGridId, true);
  if (auto* fill = dynamic_cast<CHatchPattern*>(Control(kEditFillPattern))) FillHatchCombo(*fill, attributes.fillPattern);
  if (auto* pattern = dynamic_cast<CPattern*>(Control(kEditLinePattern))) FillLinePatternCombo(*pattern, attributes.linePattern);
  if (auto* weight = qobject_cast<QComboBox*>(Control(kEditWeight))) FillNumberCombo(*weight, 10, attributes.lineWidth);
  if (kind_ == kGraphicPolygon) FillRows();
  adjustSize();
  return true;
}

// Shows the points from scroll_position_ on and hides the rows past the last one. The position is
// clamped first, because removing a point can leave it too far down: with two points more than
// rows the largest position is 2, and after one removal it is 1.
void CEditElementDlg::FillRows() {
  const int count = static_cast<int>(points.size());
  const int top = std::max(0, count - kEditPointRows);
  scroll_position_ = std::clamp(scroll_position_, 0, top);
  if (scroll_ != nullptr) {
    // Setting the range or value could emit valueChanged, and OnScroll would call this method
    // again before it is done.
    const QSignalBlocker block(scroll_);
    scroll_->setRange(0, top);
    scroll_->setValue(scroll_position_);
    scroll_->setVisible(count > kEditPointRows);
  }
  for (int r = 0; r < kEditPointRows; ++r) {
    const int n = scroll_position_ + r;
    const bool shown = n < count;
    for (int id : {kEditPointAdd + r, kEditPointRemove + r, kEditPointX + r, kEditPointY + r}) {
      if (QWidget* control = Control(id)) control->setVisible(shown);
    }
    if (!shown) continue;
    SetControlText(*Control(kEditPointX + r), FormatMinMaxValue(points[n].x, points[n].xMode));
    SetControlText(*Control(kEditPointY + r), FormatMinMaxValue(points[n].y, points[n].yMode));
  }
}

void CEditElementDlg::OnScroll(int position) {
  scroll_position_ = position;
  FillRows();
}

// Called when a field loses the focus or Enter is pressed in it, and by OnOK for the field still
// being edited. The text is parsed into copies, so a bad entry leaves the point untouched. A good
// one is written back in the standard form even when the value is the same.
void CEditElementDlg::OnPointFieldDone(int row, bool y) {
  const int n = scroll_position_ + row;
  if (n >= static_cast<int>(points.size())) return;
  QWidget* field = Control((y ? kEditPointY : kEditPointX) + row);
  PolygonPoint& point = points[n];
  double& value = y ? point.y : point.x;
  int32_t& mode = y ? point.yMode : point.xMode;
  double read_value = value;
  int32_t read_mode = mode;
  const std::string text = ControlText(*field);
  if (!ParseMinMaxValue(text, read_value, read_mode)) {
    // The valid text goes back before the message is shown: if the message takes the focus, the
    // field may finish a second time and must then parse. The message still quotes the rejected
    // entry, which was read into text earlier.
    SetControlText(*field, FormatMinMaxValue(value, mode));
    ShowMessage("E", kStringBadPointValue, text);
    return;
  }
  if (read_value != value || read_mode != mode) changed = true;
  value = read_value;
  mode = read_mode;
  SetControlText(*field, FormatMinMaxValue(value, mode));
}

// Inserts a default point before the one in this row. At scroll position 3, row 2 puts it at index
// 5 and the old point 5 becomes 6.
void CEditElementDlg::OnAddPoint(int row) {
  const size_t n = static_cast<size_t>(scroll_position_ + row);
  if (n > points.size()) return;
  try {
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(n), PolygonPoint());
  } catch (const std::bad_alloc&) {
    return;  // no room: nothing happens
  }
  changed = true;
  FillRows();
}

void CEditElementDlg::OnRemovePoint(int row) {
  const size_t n = static_cast<size_t>(scroll_position_ + row);
  // A polygon never drops below kMinPolygonPoints here; at that count the button does nothing.
  if (points.size() <= kMinPolygonPoints || n >= points.size()) return;
  points.erase(points.begin() + static_cast<std::ptrdiff_t>(n));
  changed = true;
  FillRows();
}

void CEditElementDlg::OnFont() {
  const FontSpec before = font;
  // The result can be ignored because Cancel leaves the record as it was. Comparing the records
  // also means that choosing the same font again is not a change.
  ChooseFontForSpec(this, font);
  if (FontSpec::Differs(before, font)) changed = true;
}

void CEditElementDlg::OnOK() {
  // A field still being edited is read first.
  if (kind_ == kGraphicPolygon) {
    // OK can be triggered from the keyboard without the focus leaving the field, so
    // editingFinished may not have come yet. An entry that does not parse is reported and replaced
    // by the old value, and the dialog still closes.
    for (int r = 0; r < kEditPointRows; ++r) {
      for (bool y : {false, true}) {
        QWidget* field = Control((y ? kEditPointY : kEditPointX) + r);
        if (field != nullptr && field->hasFocus()) OnPointFieldDone(r, y);
      }
    }
  }
  // The word is rebuilt from the kind alone, so another flag is set only when its control exists
  // and asks for it.
  uint16_t word = style & kGraphicKindMask;
  if (HasLineEnds(kind_)) {
    if (auto* ends = qobject_cast<QComboBox*>(Control(kEditLineEnd))) word |= static_cast<uint16_t>(std::max(0, ends->currentIndex()) & kGraphicEndStyleMask);
  }
  if (auto* lock = Check(*this, kEditLock); lock != nullptr && lock->isChecked()) word |= kGraphicLocked;
  if (auto* corners = Check(*this, kEditRoundCorners); corners != nullptr && corners->isChecked()) word |= kGraphicRoundCorners;
  style = word;
  // A value outside a byte, such as the -1 of a combo box with no selection, leaves the field as
  // it was. Only a real difference sets changed, so OK on an untouched dialog does not by itself
  // count as an edit.
  auto take = [this](uint8_t& field, int value) {
    if (value < 0 || value > 255) return;
    if (field != static_cast<uint8_t>(value)) changed = true;
    field = static_cast<uint8_t>(value);
  };
  if (auto* pattern = qobject_cast<QComboBox*>(Control(kEditLinePattern))) take(attributes.linePattern, pattern->currentIndex());
  if (auto* fill = qobject_cast<QComboBox*>(Control(kEditFillPattern))) take(attributes.fillPattern, GetComboItemData(*fill));
  if (auto* back = Check(*this, kEditBackground); back != nullptr && !NoBackgroundWindow(windowKind)) {
    background = back->isChecked() ? 1 : 0;
  }
  // The accepted values are remembered for this kind on every OK, even when the object stays the
  // same, but not on Cancel. They are copied after take has run, so a refused value is not
  // remembered.
  RememberedGraphicStyle& remembered = GraphicStyleTable[kind_];
  if (auto* weight = qobject_cast<QComboBox*>(Control(kEditWeight))) take(attributes.lineWidth, ComboGetOneBased(*weight));
  remembered.lineWidth = attributes.lineWidth;
  take(attributes.lineColor, line_color_);
  remembered.lineColor = attributes.lineColor;
  remembered.style = style;
  if (hasInterior) {
    take(attributes.fillColor, fill_color_);
    if (!HasLineEnds(kind_)) remembered.fillColor = attributes.fillColor;
  }
  if (style != initialStyle || background != initialBackground) changed = true;
  EndDialog(kIdOk);
}

// Returns true only if the object was changed; Cancel, OK without a difference and a kind without
// a dialog all return false and leave the object and host alone.
bool EditGraphicObject(GraphicObjectHost& host, GraphicObject& object, QWidget* parent) {
  const int template_id = GraphicDialogTemplate(object.Kind());
  if (template_id == 0) return false;
  CEditElementDlg dialog(template_id, object.style, object.attributes, parent);
  dialog.font = object.font;
  dialog.windowKind = host.WindowKind();
  if (object.Kind() == kGraphicPolygon) {
    dialog.points = object.polygon.points;
    // Both get the same value, since OnOK compares them to find out whether the background was
    // changed.
    dialog.background = dialog.initialBackground = object.polygon.background;
  }
  if (dialog.DoModal() != kIdOk || !dialog.changed) return false;
  // The host must save and erase the object while it still has its old points and attributes.
  // After the assignments the undo copy would hold the new state and erasing would work from the
  // new shape. Redrawing comes last for the same reason.
  host.SaveUndoObject(object);
  host.EraseObject(object);
  object.style = dialog.style;
  object.attributes = dialog.attributes;
  if (IsMeasureOrTag(object.Kind())) object.font = dialog.font;
  if (object.Kind() == kGraphicPolygon) {
    object.polygon.points = std::move(dialog.points);
    object.polygon.background = NoBackgroundWindow(host.WindowKind()) ? 0 : dialog.background;
  }
  host.Redraw();
  host.MarkChanged();
  return true;
}
