// Drawing graphic objects and the properties dialog that edits one of them: pattern, width,
// colours, line ends, round corners, lock, a polygon's points, a measure's or tag's font.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QRect>

#include "framework/graphic_object.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/style_pickers.h"

class DrawContext;
class QCheckBox;
class QScrollBar;

// Maps a polygon point to pixels (plots map MIN and MAX to their axis limits).
using PolygonPointMapper = std::function<QPoint(const PolygonPoint&)>;

// Draws the object in the pixel rectangle (x1, y1 the start, x2, y2 the end of a line).
void DrawGraphicObject(DrawContext& context, const GraphicObject& object, const QRect& pixels,
                       const PolygonPointMapper& map_point = nullptr);
// Draws the handles of a selected object: small squares at its handle points.
void DrawGraphicHandles(DrawContext& context, const GraphicObject& object, const QRect& pixels);

// Window kinds whose polygons are never background objects.
constexpr int kWindowKindNoBackgroundA = 6;
constexpr int kWindowKindNoBackgroundB = 8;

// What the properties dialog needs of the view that owns the object: undo, erasing and
// redrawing, marking the document changed. The schematic and plot views implement it.
class GraphicObjectHost {
 public:
  virtual ~GraphicObjectHost() = default;
  virtual int WindowKind() const = 0;
  virtual void SaveUndoObject(const GraphicObject& object) = 0;
  virtual void EraseObject(const GraphicObject& object) = 0;
  virtual void Redraw() = 0;
  virtual void MarkChanged() = 0;
};

// Control ids of the dialog.
constexpr int kEditWeight = 18811;
constexpr int kEditLinePattern = 18810;
constexpr int kEditFillPattern = 18809;
constexpr int kEditLineEnd = 18812;
constexpr int kEditRoundCorners = 18804;
constexpr int kEditLock = 107;
constexpr int kEditBackground = 17560;
constexpr int kEditFont = 18022;
constexpr int kEditPointScroll = 17559;
constexpr int kEditPointX = 17530;
constexpr int kEditPointY = 17550;
constexpr int kEditPointAdd = 17511;
constexpr int kEditPointRemove = 17520;
constexpr int kEditPointRows = 9;

// The template of a kind; 0 for kinds that have none.
int GraphicDialogTemplate(int kind);

class CEditElementDlg : public CDialog2 {
 public:
  CEditElementDlg(int template_id, uint16_t style, const DrawAttributes& attributes, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

  // The polygon's "+" and "-" on a row, a point field left, the scroll bar moved.
  void OnAddPoint(int row);
  void OnRemovePoint(int row);
  void OnPointFieldDone(int row, bool y);
  void OnScroll(int position);
  void OnFont();

  uint16_t style;
  uint16_t initialStyle;
  int32_t background = 0;
  int32_t initialBackground = 0;
  DrawAttributes attributes;
  bool hasInterior = false;
  bool showsLinePattern = false;
  bool showsFillPattern = false;
  FontSpec font;
  bool changed = false;
  std::vector<PolygonPoint> points;
  int windowKind = 0;

  ColorChoice& LineGrid() { return line_grid_; }
  ColorChoice& FillGrid() { return fill_grid_; }
  int ScrollPosition() const { return scroll_position_; }

 private:
  void BuildLayout();
  void FillRows();

  int kind_;
  int32_t line_color_ = 0;
  int32_t fill_color_ = kNoFillColor;
  ColorChoice line_grid_;
  ColorChoice fill_grid_;
  int scroll_position_ = 0;
  QScrollBar* scroll_ = nullptr;
};

// Runs the dialog on the object and applies the result through the host; true when it applied.
bool EditGraphicObject(GraphicObjectHost& host, GraphicObject& object, QWidget* parent = nullptr);
