/*
 * Draws and runs the controls that choose line patterns, hatches, line ends and colours. The
 * combos keep a code as each item's data and draw it as a picture, through one DrawItem for both
 * the closed field and the drop-down list. ColorChoice builds a grid of swatches in place of a
 * placeholder control and ties it to a colour array or to drawing records, with an optional list
 * that says which element is edited. Swatches ask the grid for the current colour whenever they
 * paint, so a change needs just a store and a repaint. CColorDlg wraps such a grid around a single
 * colour.
 */
#include "framework/ui/style_pickers.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QVBoxLayout>

#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kInsufficientMemory = 15002;
constexpr int kArrowSizeStylePickers = 5;

// Draws the combo's items in its drop-down list.
class StyleItemDelegate : public QStyledItemDelegate {
 public:
  // The combo is both the delegate's Qt parent, which deletes it, and the object that draws the
  // items.
  explicit StyleItemDelegate(StyleCombo& combo) : QStyledItemDelegate(&combo), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    combo_.DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                    option.state & QStyle::State_HasFocus);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height comes from the property that SetStyleComboItemHeight stores on the combo. Where
    // it is not set, toInt gives 0 and the default height stays.
    size.setHeight(std::max(size.height(), combo_.property("qntr_item_height").toInt()));
    size.setWidth(std::max(size.width(), 60));
    return size;
  }

 private:
  StyleCombo& combo_;
};

QColor SystemColor(QPalette::ColorRole role) { return QApplication::palette().color(role); }

// The slot of a system colour: button shadow 70, button highlight 71, button face 65.
constexpr int kSlotButtonFace = 65;
constexpr int kSlotButtonShadow = 70;
constexpr int kSlotButtonHighlight = 71;
constexpr int kSlotLightGrey = 7;

}  // namespace

StyleCombo::StyleCombo(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new StyleItemDelegate(*this));
  setMinimumWidth(80);
}

void StyleCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) const {
  if (!isEnabled()) return;
  // No item to draw: a focused control still gets a dotted frame, so the keyboard focus can be
  // seen.
  if (index < 0) {
    if (focused) {
      painter.setPen(QPen(SystemColor(QPalette::WindowText), 1, Qt::DotLine));
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    return;
  }
  // The picture is made off screen and copied in one step, which also cuts off whatever a pen
  // draws past the item. The image is a pixel larger each way, and the copy below leaves that
  // pixel out.
  QImage image(rect.width() + 1, rect.height() + 1, QImage::Format_RGB32);
  QPainter memory(&image);
  const QColor background = selected ? SystemColor(QPalette::Highlight) : SystemColor(QPalette::Base);
  memory.fillRect(image.rect(), background);
  const QColor ink = selected ? SystemColor(QPalette::HighlightedText) : SystemColor(QPalette::Text);
  // For an item 60 wide the image is 61 wide, and the picture gets columns 2 to 57.
  DrawPicture(memory, image.rect().adjusted(2, 2, -3, -3), itemData(index).toInt(), ink);
  memory.end();
  painter.drawImage(rect.topLeft(), image, QRect(0, 0, rect.width(), rect.height()));
  if (focused) {
    painter.setPen(QPen(ink, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

void StyleCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws just the frame and arrow; the field's content comes from DrawItem below.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (!isEnabled()) return;
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The focus frame is asked for just when nothing is selected; a selected picture is drawn
  // without it.
  DrawItem(painter, field, currentIndex(), false, hasFocus() && currentIndex() < 0);
}

void CPattern::DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const {
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(QPen(color, 1, PenStyleOfPattern(data), Qt::FlatCap));
  // The middle row: for top 2 and bottom 15 this is 2 + 12 / 2 = 8.
  const int y = rect.top() + (rect.bottom() - rect.top() - 1) / 2;
  painter.drawLine(rect.left(), y, rect.right(), y);
}

void CLinePattern::DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const {
  painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
  const int y = rect.top() + (rect.bottom() - rect.top() - 1) / 2;
  painter.drawLine(rect.left(), y, rect.right(), y);
  painter.setBrush(color);
  // Another code leaves the plain line. The arrow's tip is at the right end, with the line's left
  // end giving its direction.
  if (data == kLineEndFilledArrow || data == kLineEndOpenArrow) {
    DrawArrowHead(painter, {rect.left(), y}, {rect.right(), y}, kArrowSizeStylePickers, data == kLineEndFilledArrow);
  }
}

void CHatchPattern::DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const {
  painter.fillRect(rect, QBrush(color, BrushStyleOfFill(data)));
}

// Codes outside 1 to 4 count as solid, so 0 and unknown codes still give a visible line.
Qt::PenStyle PenStyleOfPattern(int pattern) {
  switch (pattern) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

// Codes outside 0 to 5 fill solid, in step with FillHatchCombo, which selects its solid entry for
// them.
Qt::BrushStyle BrushStyleOfFill(int fill_pattern) {
  switch (fill_pattern) {
    case 0:
      return Qt::HorPattern;
    case 1:
      return Qt::VerPattern;
    case 2:
      return Qt::FDiagPattern;
    case 3:
      return Qt::BDiagPattern;
    case 4:
      return Qt::CrossPattern;
    case 5:
      return Qt::DiagCrossPattern;
    default:
      return Qt::SolidPattern;
  }
}

void SetStyleComboItemHeight(QComboBox& combo) {
  // The dialog font's height, with room for the picture's margins.
  const int height = combo.fontMetrics().height() + 2;
  // StyleItemDelegate::sizeHint reads this property. With a font 16 pixels high the items get at
  // least 18 and the closed combo at least 24.
  combo.setProperty("qntr_item_height", height);
  combo.setMinimumHeight(height + 6);
}

void FillLinePatternCombo(CPattern& combo, int code) {
  SetStyleComboItemHeight(combo);
  combo.clear();
  for (int data = 0; data <= 4; ++data) combo.addItem(QString(), data);
  // A negative code selects nothing, which GetComboItemData reports as -1; a code above 4 falls
  // back to the solid line in row 0.
  combo.setCurrentIndex(code < 0 ? -1 : (code <= 4 ? code : 0));
}

void FillHatchCombo(CHatchPattern& combo, int code) {
  SetStyleComboItemHeight(combo);
  combo.clear();
  combo.addItem(QString(), static_cast<int>(kFillSolid));
  for (int data = 0; data <= 5; ++data) combo.addItem(QString(), data);
  // The solid entry takes row 0, so hatch codes sit one row lower: code 3 selects row 4, and a
  // code outside 0 to 5 selects row 0.
  combo.setCurrentIndex(code >= 0 && code <= 5 ? code + 1 : 0);
}

void FillLineEndCombo(CLinePattern& combo, int code) {
  SetStyleComboItemHeight(combo);
  combo.clear();
  for (int data = 0; data <= 2; ++data) combo.addItem(QString(), data);
  combo.setCurrentIndex(code >= 0 && code <= 2 ? code : 0);
}

int GetComboItemData(const QComboBox& combo) {
  // -1 marks an empty selection, which a caller must tell apart from the codes that start at 0.
  return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

QPen CreateStylePen(const DrawContext&, int pattern, int width, int color) {
  // Wide patterned lines take the slot's brush and square caps. Thin or solid ones take the plain
  // colour and flat caps, with a width of at least 1, since Qt treats width 0 as a cosmetic pen.
  if (width > 1 && pattern != 0) {
    return QPen(ColorSlotBrush(color), width, PenStyleOfPattern(pattern), Qt::SquareCap, Qt::MiterJoin);
  }
  return QPen(QBrush(ColorSlotColor(color)), std::max(width, 1), PenStyleOfPattern(pattern), Qt::FlatCap, Qt::MiterJoin);
}

// Finds the two back corners by going back from the tip at 0.45 radians to either side of the
// line. For a line to the right and size 5 the length is 10, so the corners lie 9 pixels back and
// 4 above and below. If `from` equals `tip`, atan2 gives 0 and the head points right.
void DrawArrowHead(QPainter& painter, QPoint from, QPoint tip, int size, bool filled) {
  const double angle = std::atan2(double(tip.y() - from.y()), double(tip.x() - from.x()));
  const double spread = 0.45;
  const double length = size * 2.0;
  const QPoint left(tip.x() - int(std::lround(length * std::cos(angle - spread))),
                    tip.y() - int(std::lround(length * std::sin(angle - spread))));
  const QPoint right(tip.x() - int(std::lround(length * std::cos(angle + spread))),
                     tip.y() - int(std::lround(length * std::sin(angle + spread))));
  if (filled) {
    // The fill takes the pen's colour, and the caller's brush is put back afterwards.
    const QBrush before = painter.brush();
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(QPolygon({tip, left, right}));
    painter.setBrush(before);
  } else {
    painter.drawLine(tip, left);
    painter.drawLine(tip, right);
  }
}

QBrush ContrastTextColors(DrawContext& context, int color) {
  context.SetTextColorIndex(color);
  // Slot 15 is the background unless the text has the same colour, when slot 0 is used to keep it
  // readable. The comparison is by colour and not by slot number, so another slot holding that
  // colour is caught as well.
  const int background = ColorRef(color) == ColorRef(15) ? 0 : 15;
  context.SetBkColorIndex(background);
  return ColorSlotBrush(background);
}

QBrush SendCtlColor(const QWidget& dialog) { return dialog.palette().brush(QPalette::Window); }

void PaintControlFrame(const QWidget& window, DrawContext& context, const QBrush& brush) {
  QPainter& painter = context.Painter();
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawRect(window.rect().adjusted(0, 0, 1, 1));
}

// Swatches.

CButtonColor::CButtonColor(ColorChoice& grid, int index, QWidget* parent)
    : QAbstractButton(parent), grid_(grid), index_(index) {
  setFocusPolicy(Qt::StrongFocus);
  if (index == kNoColorSwatch) setText("No Color");
  // The choice is made as the button goes down, without waiting for the release.
  connect(this, &QAbstractButton::pressed, this, [this] { grid_.SwatchPressed(*this); });
}

QSize CButtonColor::sizeHint() const {
  // As wide as the grid under it: eight columns of 18 pixels make 144.
  if (index_ == kNoColorSwatch) return {8 * 18, fontMetrics().height() + 6};
  return {18, 18};
}

void CButtonColor::paintEvent(QPaintEvent*) {
  const int element = grid_.CurrentElement();
  if (element < 0) return;  // nothing selected: nothing drawn
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, SendCtlColor(*window()));
  const int current = grid_.GetColor(element);
  // Decided afresh at each paint from the grid's data, so a repaint is enough to move the mark.
  // With the grid disabled no swatch is marked.
  shown_current_ = grid_.Enabled() && current >= 0 && current == Color();
  if (shown_current_) grid_.selectedColor = Color();
  const QColor black = ColorOfRgb(0);
  const QColor face = ColorSlotColor(kSlotButtonFace);
  const QColor shadow = ColorSlotColor(kSlotButtonShadow);
  const QColor light = ColorSlotColor(kSlotButtonHighlight);
  // The two-pixel bevel is drawn sunken for the current colour and raised for the others, by
  // swapping the light and dark edges.
  const QColor outer_tl = shown_current_ ? shadow : light;
  const QColor inner_tl = shown_current_ ? black : face;
  const QColor inner_br = shown_current_ ? face : shadow;
  const QColor outer_br = shown_current_ ? light : black;
  const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
  painter.setPen(outer_tl);
  painter.drawLine(x0, y1, x0, y0);
  painter.drawLine(x0, y0, x1, y0);
  painter.setPen(inner_tl);
  painter.drawLine(x0 + 1, y1 - 1, x0 + 1, y0 + 1);
  painter.drawLine(x0 + 1, y0 + 1, x1 - 1, y0 + 1);
  painter.setPen(inner_br);
  painter.drawLine(x0 + 1, y1 - 1, x1 - 1, y1 - 1);
  painter.drawLine(x1 - 1, y1 - 1, x1 - 1, y0 + 1);
  painter.setPen(outer_br);
  painter.drawLine(x0, y1, x1, y1);
  painter.drawLine(x1, y1, x1, y0);
  const QRect inside = r.adjusted(2, 2, -2, -2);
  if (index_ == kNoColorSwatch) {
    painter.fillRect(inside, face);
    painter.setPen(ColorSlotColor(66));
    painter.drawText(inside, Qt::AlignCenter, text());
  } else {
    // A disabled grid shows light grey in place of the palette colours.
    painter.fillRect(inside, grid_.Enabled() ? ColorOfRgb(PaletteColor(index_, true)) : ColorSlotColor(kSlotLightGrey));
  }
  if (hasFocus() && grid_.Enabled()) {
    painter.setPen(QPen(black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(inside.adjusted(1, 1, -2, -2));
    painter.drawRect(inside.adjusted(3, 3, -4, -4));
  }
}

// The grid.

int ColorChoice::Attach(QWidget& page, int list_id, const std::vector<std::string>* names, int count,
                        int32_t* colors, int first_id, int initial_selection, bool has_no_color,
                        std::vector<DrawAttributes>* elements, int first_index, int list_offset) {
  names_ = names;
  count_ = count;
  colors_ = colors;
  firstId = first_id;
  firstIndex = first_index;
  hasNoColor = has_no_color;
  elements_ = elements;
  listOffset = list_offset;
  selectedColor = -1;
  // List id 0 means a grid without a list, which edits element 0.
  list_ = list_id != 0 ? qobject_cast<QListWidget*>(FindControl(page, list_id)) : nullptr;

  // The page must hold a placeholder with the id of the first swatch, inside a parent. Without it
  // the error is returned before a widget is made, though the fields above are already set.
  QWidget* placeholder = FindControl(page, first_id + first_index);
  if (placeholder == nullptr || placeholder->parentWidget() == nullptr) return kInsufficientMemory;
  QWidget* parent = placeholder->parentWidget();
  auto* frame = new QWidget(parent);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (has_no_color) {
    auto* button = new CButtonColor(*this, kNoColorSwatch, frame);
    SetControlId(*button, first_id + kNoColorSwatch);
    button->setFont(page.font());
    swatches_[kNoColorSwatch] = button;
    column->addWidget(button);
    column->addSpacing(1);
  }
  auto* grid = new QGridLayout();
  grid->setSpacing(0);
  // The ordinary swatches use the indices below kNoColorSwatch, which is itself the last place in
  // the array.
  for (int index = first_index; index < kNoColorSwatch; ++index) {
    auto* swatch = new CButtonColor(*this, index, frame);
    swatch->setFixedSize(18, 18);
    // The first swatch takes over the placeholder's id, which is why the placeholder's own id is
    // cleared below: it lives on until the event loop deletes it, and a lookup could find it
    // instead.
    SetControlId(*swatch, first_id + index);
    swatches_[index] = swatch;
    // Eight to a row, counted from first_index: with first_index 0, index 10 goes to row 1, column
    // 2.
    grid->addWidget(swatch, (index - first_index) / 8, (index - first_index) % 8);
  }
  column->addLayout(grid);
  // The grid takes the placeholder's place.
  SetControlId(*placeholder, 0);
  if (parent->layout() != nullptr) {
    // replaceWidget hands back the old layout item, which the caller owns. Deleting it leaves the
    // placeholder widget itself alive.
    delete parent->layout()->replaceWidget(placeholder, frame);
  } else {
    frame->move(placeholder->pos());
  }
  placeholder->hide();
  placeholder->deleteLater();
  frame->show();
  if (list_ != nullptr) {
    // The frame is the connection's context, so the connection ends with the grid even if the list
    // lives longer.
    QObject::connect(list_, &QListWidget::currentRowChanged, frame, [this] { SelectionChanged(); });
    if (names_ != nullptr) {
      FillList();
      list_->setCurrentRow(initial_selection);
    }
  }
  // Sets the starting mark for grids without a list too, where no selection change would do it; -1
  // means that no colour is marked.
  shown_color_ = CurrentElement() >= 0 ? GetColor(CurrentElement()) : -1;
  return 0;
}

int ColorChoice::AttachSimple(QWidget& page, int32_t* colors, int first_id, bool has_no_color) {
  return Attach(page, 0, nullptr, 1, colors, first_id, 0, has_no_color, nullptr);
}

void ColorChoice::Enable(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  for (int index = firstIndex; index < kNoColorSwatch; ++index) {
    if (swatches_[index] != nullptr) swatches_[index]->update();
  }
}

void ColorChoice::FillList() {
  if (list_ == nullptr || names_ == nullptr) return;
  list_->clear();
  for (const std::string& name : *names_) list_->addItem(QString::fromStdString(name));
}

int ColorChoice::CurrentElement() const {
  // Without a list there is one element, number 0. With a list, -1 means that no row is selected.
  if (list_ == nullptr) return 0;
  return list_->currentRow();
}

// List rows before listOffset have no colour: with an offset of 2, row 3 reads entry 1 and row 1
// gives -1. The colour array comes before the records when both are set, and just its low byte
// counts. Rows past the end give -1 as well.
int ColorChoice::GetColor(int element) const {
  if (element < listOffset || element < 0) return -1;
  const int n = element - listOffset;
  if (colors_ != nullptr) return n < count_ ? static_cast<int>(colors_[n] & 0xFF) : -1;
  if (elements_ != nullptr && n < static_cast<int>(elements_->size())) {
    const DrawAttributes& record = (*elements_)[n];
    // The grid's own id decides which of a record's two colours it edits, so a fill grid and a
    // line grid can share one set of records.
    return firstId == kFillColorGridId ? record.fillColor : record.lineColor;
  }
  return -1;
}

// Uses the same mapping from row to entry as GetColor, so the two must change together. Rows
// without an entry are ignored.
void ColorChoice::SetColor(int element, int color) {
  if (element < listOffset || element < 0) return;
  const int n = element - listOffset;
  if (colors_ != nullptr) {
    if (n < count_) colors_[n] = color;
    return;
  }
  if (elements_ != nullptr && n < static_cast<int>(elements_->size())) {
    DrawAttributes& record = (*elements_)[n];
    (firstId == kFillColorGridId ? record.fillColor : record.lineColor) = static_cast<uint8_t>(color);
  }
}

CButtonColor* ColorChoice::Swatch(int index) const {
  return index >= 0 && index <= kNoColorSwatch ? swatches_[index] : nullptr;
}

CButtonColor* ColorChoice::SwatchOfColor(int color) const {
  // The no-fill colour has a swatch of its own; other colours use their value as the index.
  return Swatch(color == kNoFillColor ? kNoColorSwatch : color);
}

void ColorChoice::RepaintColor(int color) {
  if (CButtonColor* swatch = SwatchOfColor(color)) swatch->update();
}

void ColorChoice::SelectionChanged() {
  const int element = CurrentElement();
  if (element < listOffset) return;
  // The former swatch is repainted first, as shown_color_ is its one record and is overwritten
  // next. Swatches read the new row's colour when they paint, so the first loses its mark and the
  // second gains it.
  RepaintColor(shown_color_);
  shown_color_ = GetColor(element);
  RepaintColor(shown_color_);
}

void ColorChoice::SwatchPressed(CButtonColor& swatch) {
  const int element = CurrentElement();
  if (element < 0 || !enabled_) return;
  const int former = GetColor(element);
  // A row without a colour cannot be given one by a press.
  if (former < 0) return;
  SetColor(element, swatch.Color());
  // Both the former and the pressed swatch need a repaint, one to rise and one to sink.
  RepaintColor(former);
  swatch.update();
  shown_color_ = swatch.Color();
  selectedColor = swatch.Color();
}

// The colour dialog.

CColorDlg::CColorDlg(QWidget* parent, int32_t& color)
    : CDialog2(kTemplateId, nullptr, parent), color_(color), choice_(color & 0xFF) {
  setWindowTitle("Color");
  auto* layout = new QVBoxLayout(this);
  auto* placeholder = new QWidget(this);
  // Carries the id by which the grid finds its place in OnInitDialog.
  SetControlId(*placeholder, kLineColorGridId);
  layout->addWidget(placeholder);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "OK"}, {kIdCancel, "Cancel"}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CColorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  choice_ = color_ & 0xFF;
  // The grid edits choice_ directly, so choice_ must live as long as the grid; color_ stays as it
  // was until OK.
  grid_.AttachSimple(*this, &choice_, kLineColorGridId, false);
  adjustSize();
  return true;
}

void CColorDlg::OnOK() {
  // The one place where the caller's colour is written, so Cancel leaves it unchanged.
  color_ = choice_;
  EndDialog(kIdOk);
}

bool RunColorDialog(QWidget* parent, int32_t& color) {
  int32_t chosen = color & 0xFF;
  CColorDlg dialog(parent, chosen);
  if (dialog.DoModal() != kIdOk) return false;
  // Just the low byte is replaced: 0x01000005 with 9 chosen becomes 0x01000009. The work is done
  // unsigned to keep the sign bit out of the masking.
  color = static_cast<int32_t>((static_cast<uint32_t>(color) & 0xFFFFFF00u) | (static_cast<uint32_t>(chosen) & 0xFF));
  return true;
}

bool RunColorDialogByte(QWidget* parent, uint8_t& color) {
  int32_t value = color;
  // The byte is widened to the type the dialog edits, and after a cancel the caller's value is
  // left as it was.
  if (!RunColorDialog(parent, value)) return false;
  color = static_cast<uint8_t>(value & 0xFF);
  return true;
}
