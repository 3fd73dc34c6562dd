// Dragging the selection of a schematic (or a component just placed) in whole grid steps, with
// the wires that stretch to keep its connections (the Rubberbanding preference). The Select and
// Component tools each hold one for their drag.
#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>

#include "circuit/schematic_item.h"

class CCirDraw;
struct SchematicItem;

class SelectionDrag {
 public:
  // Phase 1 starts (options bit 0: an edit of the circuit, saved for undo), 2 moves, 3 ends; the
  // end returns whether the page was shifted.
  int TrackMouse(CCirDraw& view, const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys,
                 int options, int phase);

  // One connection point that must stay connected while the selection moves.
  struct Entry {
    GridPoint at;
    int page = 0;
    SchematicItem* wire = nullptr;
    bool create = false;  // no wire was found: a stub wire is made
    uint8_t savedFlags = 0;
    int movingEnd = 0;  // 1 or 2: the end of the wire that follows the drag
    bool xFixed = false;
    bool yFixed = false;
    int otherEnd = 0;  // an end that follows in both coordinates, 0 none
  };

 private:
  void AddDragEntry(GridPoint at, int page, SchematicItem* wire, SchematicItem* dragged, int moving_end);
  void AddDragPoint(CCirDraw& view, GridPoint at, int page, SchematicItem* dragged);
  void BuildDragConnectionList(CCirDraw& view, int page);
  void SetListedWireFlags(uint8_t flags);

  bool rubberbanding_ = false;
  int pane_ = 0;
  int page_ = 0;
  GridPoint start_;
  QRect bounds_;  // grid units
  GridPoint axisReference_;
  std::vector<Entry> entries_;
};
