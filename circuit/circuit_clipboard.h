// Moving and copying the objects of a circuit between the circuit, a view's undo lists and the
// program-wide clipboard lists, and the plain-text form of grid texts that travels through the
// system clipboard.
//
// The clipboard lists are shared by every window and replaced whole by each Copy or Cut; their
// objects are stored relative to the top-left corner of what was copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "circuit/grid_text.h"
#include "circuit/schematic_item.h"
#include "core/font_spec.h"
#include "core/item_list.h"

class Circuit;

// The components, wires and graphic items, and the grid texts of the clipboard.
extern ItemList<SchematicItem> ClipboardObjects;
extern ItemList<GridTextItem> ClipboardTexts;
// Empties both lists.
void FreeClipboardObjectLists();

// A view's undo lists: the objects an edit took out of the circuit.
struct CircuitObjectLists {
  ItemList<SchematicItem> items;
  ItemList<GridTextItem> texts;
};

// The "new" mark of an object (the objects an edit added), beside the selected bit.
constexpr uint8_t kNewObjectMark = 0x04;

// Flag words of CopyObjects: which records, where from, where to.
constexpr int kCopyAllObjects = 0x001;     // every record of the source, whatever its marks
constexpr int kCopyMove = 0x002;           // the records leave the source
constexpr int kCopyClearTarget = 0x004;    // the destination is emptied first
constexpr int kCopyFromClipboard = 0x010;
constexpr int kCopyFromCircuit = 0x020;
constexpr int kCopyFromUndo = 0x040;
constexpr int kCopyToClipboard = 0x100;
constexpr int kCopyToCircuit = 0x200;
constexpr int kCopyToUndo = 0x400;

// Copies (or moves) the records of the source whose selection byte has a bit of `mask` (every
// record with kCopyAllObjects) to the destination, shifted by (dx, dy) grid units. Records that
// arrive in the circuit go on its current page, selected and marked new; records that leave it
// keep their marks. Returns the number of records copied, or -1 when memory ran out (the copy
// stops there; what was copied stays).
int CopyObjects(Circuit& circuit, CircuitObjectLists& undo, int dx, int dy, int flags, int mask);

// A full copy of a component, wire or graphic item: positions, kind, flags, style, pin table and
// attributes. False when memory runs out.
bool CopyCircuitObject(SchematicItem& target, const SchematicItem& source);
// A copy of a grid text with its node-name flag brought up to date; 0, or 15002.
int CopyTextObject(GridTextItem& target, const GridTextItem& source);

// The rectangle of grid points the records with a bit of `mask` in their selection byte (all
// records with mask 0) of the two lists cover. Empty (left > right) when none does.
struct GridBounds {
  int32_t left = 1;
  int32_t top = 1;
  int32_t right = 0;
  int32_t bottom = 0;
  bool IsEmpty() const { return left > right; }
  int32_t Width() const { return IsEmpty() ? 0 : right - left; }
  int32_t Height() const { return IsEmpty() ? 0 : bottom - top; }
};
GridBounds ObjectsBounds(const ItemList<SchematicItem>& items, const ItemList<GridTextItem>& texts, int mask);

// The position of the next paste of a block of the given size: to the right of the last one while
// it stays within the visible width, else at the start of the next row of blocks, and back to the
// top once the rows leave the visible height. Successive pastes tile the visible area.
GridPoint AdvancePastePosition(GridPoint position, int32_t block_width, int32_t block_height, int32_t left,
                               int32_t top, int32_t visible_width, int32_t visible_height);

// The clipboard text of the selected grid texts of a circuit (every page): a line break (CR LF),
// then the texts separated by line breaks; a line break inside a text is followed by "+", which
// marks a continuation line. Empty when no grid text is selected.
std::string BuildClipboardText(const Circuit& circuit);

// Cuts a clipboard text into grid texts appended to `texts`: items end at a line break (CR LF, or
// a bare LF) that is not followed by "+"; the "+" of a continuation is removed and its line break
// kept; a "+" at the start of an item is its own text; empty items are skipped. Each text is selected and new, takes the font and the page, and
// stands at x 0 on the next free row (rows advance by `row_step` per line). 0, or 15002 when
// memory ran out (the texts made so far stay).
int ClipboardTextToGridTexts(std::string_view text, const FontSpec& font, int16_t page, int32_t row_step,
                             ItemList<GridTextItem>& texts);
