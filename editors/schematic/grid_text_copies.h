// What the text sheets of a schematic edit, without their windows: the working copy of a grid
// text's look and text (TextSheetValues), taking it from and giving it to a grid text, and the
// numbered copies a new grid text is placed as (a grid of Instances X by Instances Y, Pitch X
// and Pitch Y apart, each copy's trailing number one higher than the one before).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/grid_text.h"
#include "circuit/schematic_item.h"
#include "core/font_spec.h"

class Circuit;

// The orientation bits of a text's font style.
constexpr uint8_t kTextOrientationBits = kFontRotated90 | kFontRotated270 | kFontRotated180;
// The widest box line a text may have.
constexpr int kMaxTextLineWidth = 10;
// At most this many copies in one placing.
constexpr int kMaxGridTextCopies = 1024;

// Messages of the text sheets.
constexpr int kMessageBadInstances = 15140;  // "%EInstances must be >0 and their product ..."

// The working copy of a text: its font (the colour slot is the text colour, the upper style bits
// the orientation), its box line width (1 to 10) and the line and fill colour slots of its box
// (kNoColorSlot: none), and the text itself (lines separated by CR LF).
struct TextSheetValues {
  FontSpec font;
  int lineWidth = 1;
  int lineColor = kNoColorSlot;
  int fillColor = kNoColorSlot;
  std::string text;
  bool operator==(const TextSheetValues&) const = default;
};

// The values of an existing grid text.
TextSheetValues TextValuesOf(const GridTextItem& item);
// The values a new grid text starts with: the schematic's grid-text font, line width 1, no box
// colours, no text.
TextSheetValues NewTextValues(const Circuit& circuit);

// Gives a grid text the values: line width, box colours, font, and the text when `values.text` is
// not empty; then its node-name bit is recomputed. Returns whether the text changed (in
// `text_changed`) and whether its kind flags did (the return value): a grid text that names a
// node connects what it touches, so the caller rewires.
bool ApplyTextValues(GridTextItem& item, const TextSheetValues& values, bool* text_changed = nullptr);

// The Stepping page's numbers.
struct GridTextStepping {
  int instancesX = 1;
  int pitchX = 5;
  int instancesY = 1;
  int pitchY = 2;
};
// Both counts above 0 and their product at most kMaxGridTextCopies.
bool SteppingIsValid(const GridTextStepping& stepping);

// The text of the next numbered copy: the trailing run of digits (none counts as 0) read as n,
// the text becomes the part before the digits followed by n + 1 ("N9" gives "N10", "IN" gives
// "IN1", "A007" gives "A8"). A run of any length counts on without overflowing.
std::string NextNumberedText(const std::string& text);

// Places the copies of a new grid text (a Flag with `flag`) starting at `origin` on the circuit's
// current page: row by row, each copy Pitch X to the right of the one before (never left of 1),
// each row Pitch Y below (never above 1); the first copy carries the text, each next one the text
// numbered on. A plain grid text snaps onto the nearest connection point with `node_snap`. The new
// texts are selected and new and go at the head of the list; nothing is made for an empty text.
// Returns 0, or 15002 when memory ran out (the copies made so far stay). `made` gets the texts
// made, in order.
int CreateGridTextCopies(Circuit& circuit, const TextSheetValues& values, const GridTextStepping& stepping,
                         GridPoint origin, bool flag, bool node_snap, std::vector<GridTextItem*>* made = nullptr);
