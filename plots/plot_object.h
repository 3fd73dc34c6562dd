// The graphic objects of an analysis plot: lines, boxes, polygons, texts and the tags made from
// the plot cursors (a point tag at one cursor, a horizontal or vertical dimension tag between the
// two). Unlike a schematic's objects, a plot object is anchored to the data of one graph: its
// points are kept in that graph's X and Y units, so it follows the curves when the plot is
// zoomed or resized. An object of no graph (-1) is anchored to the window, in 1/10000 of the
// view's drawing area. Each object belongs to one analysis kind; the plot shows only the objects
// of its kind. The plot window turns them into pixels and draws them (plots/ui/plot_objects.cpp);
// circuit files carry them in their AObject sections (circuitfiles/plot_object_sections.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/font_spec.h"

// Kinds (bits 8-11 of the kind word).
constexpr uint16_t kPlotObjectKindMask = 0x0F00;
constexpr uint16_t kPlotLine = 0x100;
constexpr uint16_t kPlotEllipse = 0x200;
constexpr uint16_t kPlotRectangle = 0x300;
constexpr uint16_t kPlotDiamond = 0x400;
constexpr uint16_t kPlotArc = 0x500;
constexpr uint16_t kPlotPie = 0x600;
constexpr uint16_t kPlotVerticalTag = 0x800;    // the Y distance of two curve points, at an X
constexpr uint16_t kPlotPointTag = 0x900;       // a label with a leader to one curve point
constexpr uint16_t kPlotHorizontalTag = 0xA00;  // the X distance of two curve points, at a Y
constexpr uint16_t kPlotPolygon = 0xC00;
constexpr uint16_t kPlotText = 0xF00;
// Low bits of lines and tags: an arrow head (1 filled, 2 open).
constexpr uint16_t kPlotArrowFilled = 0x1;
constexpr uint16_t kPlotArrowOpen = 0x2;

// State bits.
constexpr uint8_t kPlotObjectSelected = 0x01;
constexpr uint8_t kPlotObjectMarked = 0x04;  // new; cleared by the next change

// A colour slot of none: no line, or a hollow inside.
constexpr uint8_t kPlotNoColor = 74;
// Window units per drawing area.
constexpr double kPlotWindowUnits = 10000.0;

// A polygon point: its coordinate, or the side of the plot beyond which it stays (1 left or
// bottom, 2 right or top).
struct CPointPoly {
  double x = 0.0;
  int32_t xSide = 0;
  double y = 0.0;
  int32_t ySide = 0;
  bool operator==(const CPointPoly&) const = default;
};

struct PlotObject {
  // Drawing attributes.
  uint8_t lineWidth = 1;
  uint8_t linePattern = 0;
  uint8_t lineColor = kPlotNoColor;
  uint8_t fillColor = kPlotNoColor;
  uint8_t hatch = 10;  // 10 solid
  uint8_t state = kPlotObjectMarked;
  std::string text;
  // The two defining points in the units of their graphs (or window units).
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  // A dimension tag's line: its X (vertical tag) or its Y (horizontal tag).
  double anchor = 0.0;
  int32_t analysis = 1;  // the analysis kind + 1
  int32_t graph1 = -1;
  int32_t graph2 = -1;
  FontSpec font;
  uint16_t placement = 0;
  uint16_t kindWord = 0;
  std::vector<CPointPoly> points;
  bool firstPointRepeated = false;  // a closed polygon's first point was appended again
  int32_t layer = 0;                // 1 behind the curves, 0 over them

  uint16_t Kind() const { return kindWord & kPlotObjectKindMask; }
  int AnalysisKind() const { return analysis - 1; }
  bool Selected() const { return (state & kPlotObjectSelected) != 0; }
  bool IsDimensionTag() const { return Kind() == kPlotVerticalTag || Kind() == kPlotHorizontalTag; }
  bool IsTag() const { return IsDimensionTag() || Kind() == kPlotPointTag; }
};

// Deletes the objects of an analysis kind, and every object that belongs to no kind (0 to 2) or
// has no kind word; -1 deletes only those. Returns how many went.
int DeletePlotObjects(std::vector<PlotObject>& objects, int analysis_kind);
// Whether an object of the kind is drawn behind the curves (a change then repaints the plot).
bool HasBackgroundPlotObjects(const std::vector<PlotObject>& objects, int analysis_kind);
// Clears the marks of every object.
void ClearPlotObjectMarks(std::vector<PlotObject>& objects);

// The program-wide clipboard of plot objects, shared by every analysis view: Cut and Copy fill
// it, Paste copies it into a plot. Its objects hold their points as pixel offsets from the
// top-left corner of the block that was copied (their graphs are -1), so that a paste puts them
// anywhere and they take the graph they land on.
std::vector<PlotObject>& ClipboardGraphics();
// Selects every object of an analysis kind; true when any was not selected.
bool SelectAllPlotObjects(std::vector<PlotObject>& objects, int analysis_kind);
// The one selected object of an analysis kind goes to the end of the list (drawn last, over the
// others) or to its start (drawn first); false unless exactly one is selected and it moved.
bool MoveSelectedPlotObjectToEnd(std::vector<PlotObject>& objects, int analysis_kind, bool to_front);
