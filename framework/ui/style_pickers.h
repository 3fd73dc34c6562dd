// The controls with which dialogs choose how something is drawn: combo boxes that show line
// patterns, line end styles and fill patterns as pictures; the grid of 64 colour swatches with an
// optional "No Color" button and element list beside it; the small colour dialog built on it; and
// the pens of a pattern and width.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QBrush>
#include <QComboBox>
#include <QPen>

#include "framework/graphic_object.h"
#include "framework/ui/dialog_base.h"

class DrawContext;
class QListWidget;
class QPainter;

// A combo box whose items are drawn as pictures of their item data.
class StyleCombo : public QComboBox {
 public:
  explicit StyleCombo(QWidget* parent = nullptr);
  // Draws the item's picture into the rectangle (already shrunk by 2) in the colour.
  virtual void DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const = 0;
  // Draws one item: the background by its state, the picture, the focus rectangle.
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Line patterns: data 0-4 (solid, dash, dot, dash-dot, dash-dot-dot).
class CPattern : public StyleCombo {
 public:
  using StyleCombo::StyleCombo;
  void DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const override;
};

// Line end styles: data 0-2 (plain, filled arrow head, open arrow head).
class CLinePattern : public StyleCombo {
 public:
  using StyleCombo::StyleCombo;
  void DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const override;
};

// Fill patterns: data 10 (solid) first, then the hatch styles 0-5.
class CHatchPattern : public StyleCombo {
 public:
  using StyleCombo::StyleCombo;
  void DrawPicture(QPainter& painter, const QRect& rect, int data, const QColor& color) const override;
};

// Fill the combos and select a code: a line pattern outside 0-4 selects the first item and a
// negative one nothing; a fill pattern 10 the first item, n the item n + 1, others the first; a
// line end style outside 0-2 the first.
void FillLinePatternCombo(CPattern& combo, int code);
void FillHatchCombo(CHatchPattern& combo, int code);
void FillLineEndCombo(CLinePattern& combo, int code);
// Sets the height of the combo's selection field from the dialog font.
void SetStyleComboItemHeight(QComboBox& combo);
// The item data of the selected item; -1 when none is selected.
int GetComboItemData(const QComboBox& combo);

// The Qt pen style of a line pattern code and the brush style of a fill pattern code.
Qt::PenStyle PenStyleOfPattern(int pattern);
Qt::BrushStyle BrushStyleOfFill(int fill_pattern);

// A pen of a line pattern, width and colour index: wider than 1 and not solid gives a geometric
// pen with square end caps; every other pen is a plain pen with flat ends.
QPen CreateStylePen(const DrawContext& context, int pattern, int width, int color);

// An arrow head of the size with its tip at `tip`, pointing away from `from`; filled or open.
void DrawArrowHead(QPainter& painter, QPoint from, QPoint tip, int size, bool filled);

// Sets the context's text colour to the index and its background to black when that colour is
// white, else to white; returns the background's brush.
QBrush ContrastTextColors(DrawContext& context, int color);
// The brush of the dialog's background.
QBrush SendCtlColor(const QWidget& dialog);
// Fills the window's client rectangle (one pixel wider and higher) with the brush, no border.
void PaintControlFrame(const QWidget& window, DrawContext& context, const QBrush& brush);

class ColorChoice;

// One swatch of a colour grid. Index 0-63 shows that colour; index 64 is "No Color" (colour 74).
class CButtonColor : public QAbstractButton {
 public:
  CButtonColor(ColorChoice& grid, int index, QWidget* parent);
  int Index() const { return index_; }
  int Color() const { return index_ == 64 ? kNoFillColor : index_; }
  // Whether the swatch was last drawn sunken (it shows the current element's colour).
  bool ShownCurrent() const { return shown_current_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorChoice& grid_;
  int index_;
  bool shown_current_ = false;
};

// The first control ids of the two grids of the graphic object dialog.
constexpr int kLineColorGridId = 19800;
constexpr int kFillColorGridId = 19865;
constexpr int kNoColorSwatch = 64;

// A grid of colour swatches on a page, with an optional list of the elements whose colours it
// edits. The page holds a placeholder widget with the id first id + first index where the grid
// goes.
class ColorChoice {
 public:
  ColorChoice() = default;
  ColorChoice(const ColorChoice&) = delete;
  ColorChoice& operator=(const ColorChoice&) = delete;

  // Builds the grid on the page. Returns 0, or 15002 when the placeholder is missing.
  int Attach(QWidget& page, int list_id, const std::vector<std::string>* names, int count, int32_t* colors,
             int first_id, int initial_selection, bool has_no_color, std::vector<DrawAttributes>* elements,
             int first_index = 0, int list_offset = 0);
  int AttachSimple(QWidget& page, int32_t* colors, int first_id, bool has_no_color);

  void Enable(bool on);
  bool Enabled() const { return enabled_; }
  void SelectionChanged();
  void FillList();
  // The element the swatches show: the list's selection, or element 0 without a list; -1 none.
  int CurrentElement() const;
  // The colour of element n; -1 for the leading entries without colour.
  int GetColor(int element) const;
  void SetColor(int element, int color);
  // A press on a swatch: the current element takes its colour.
  void SwatchPressed(CButtonColor& swatch);
  // The swatch of index 0-64 (null when it was not created) and of a colour (74: "No Color").
  CButtonColor* Swatch(int index) const;
  CButtonColor* SwatchOfColor(int color) const;
  void RepaintColor(int color);

  int selectedColor = -1;
  int firstId = 0;
  int firstIndex = 0;
  bool hasNoColor = false;
  int listOffset = 0;

 private:
  QListWidget* list_ = nullptr;
  const std::vector<std::string>* names_ = nullptr;
  int count_ = 0;
  int32_t* colors_ = nullptr;
  std::vector<DrawAttributes>* elements_ = nullptr;
  bool enabled_ = true;
  std::array<CButtonColor*, 65> swatches_{};
  int shown_color_ = -1;
};

// The modal "Color" dialog: 64 swatches; a press chooses, OK stores.
class CColorDlg : public CDialog2 {
 public:
  static constexpr int kTemplateId = 9900;
  CColorDlg(QWidget* parent, int32_t& color);
  bool OnInitDialog() override;
  void OnOK() override;
  ColorChoice& Grid() { return grid_; }
  int32_t Choice() const { return choice_; }

 private:
  int32_t& color_;
  int32_t choice_;
  ColorChoice grid_;
};

// Run the colour dialog; on OK the chosen index replaces the low byte of the colour (the rest of
// an int is kept) and the result is true; Cancel changes nothing.
bool RunColorDialog(QWidget* parent, int32_t& color);
bool RunColorDialogByte(QWidget* parent, uint8_t& color);
