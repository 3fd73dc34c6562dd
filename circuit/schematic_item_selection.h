// Selecting the items and grid texts of a schematic as a whole: select or clear all, count the
// selection, and find the top-left corner of what is selected.
#pragma once

#include "circuit/schematic_item.h"

class Circuit;
struct GridTextItem;

// Which records an operation takes.
constexpr int kSelectItems = 1;
constexpr int kSelectGridTexts = 2;

// Sets the selection of the items and/or grid texts: with a non-zero value those of the
// current page are selected, with 0 the records of every page are cleared. A record whose
// selected bit already equals the value keeps its whole selection byte. Whether any changed.
bool SelectAll(Circuit& circuit, int flags, int value);

// The last selected record a count met.
struct SelectedRecord {
  SchematicItem* item = nullptr;
  GridTextItem* text = nullptr;
};

// The number of selected items and/or grid texts on every page; `last` (optional) gets the
// last selected record met (items first, then grid texts).
int CountSelected(const Circuit& circuit, int flags, SelectedRecord* last = nullptr);

// The smallest x and the smallest y of the selected records on the current page (items by their
// first point, grid texts by their position); (30000, 30000) when nothing is selected there.
GridPoint SelectionOrigin(const Circuit& circuit);
