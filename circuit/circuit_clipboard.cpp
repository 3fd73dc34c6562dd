/*
 * Moves schematic items and grid texts between three pairs of lists: those of the circuit, of an
 * undo buffer and of the program-wide clipboard. CopyObjects picks the source and target pairs
 * from a flag word and runs CopyList on the items first and the texts second; CopyList relinks a
 * record or clones it through CopyCircuitObject or CopyTextObject, then shifts it. ObjectsBounds
 * and AdvancePastePosition supply the geometry for placing a block. The last two functions convert
 * grid texts to and from plain text without touching the clipboard lists, which are globals with
 * no lock here.
 */
#include "circuit/circuit_clipboard.h"

#include <algorithm>
#include <new>

#include "circuit/attribute_list.h"
#include "circuit/circuit.h"
#include "circuit/component_pins_table.h"
#include "circuit/grid_text_names.h"
#include "core/error_codes.h"
#include "core/program_state.h"

ItemList<SchematicItem> ClipboardObjects;
ItemList<GridTextItem> ClipboardTexts;

void FreeClipboardObjectLists() {
  ClipboardObjects.FreeAll();
  ClipboardTexts.FreeAll();
}

namespace {

// Registers the freeing function with the program state, so the two global lists are emptied along
// with the other joined state.
const ProgramStateJoin kClipboardListsJoin(&FreeClipboardObjectLists);

// A component is placed at its first point; wires and graphic items span both.
bool SpansTwoPoints(const SchematicItem& item) { return item.kind != kItemComponent; }

void ShiftItem(SchematicItem& item, int dx, int dy) {
  item.x1 += dx;
  item.y1 += dy;
  // The second point of a component is left alone because it carries no position; ObjectsBounds
  // ignores it by the same test.
  if (SpansTwoPoints(item)) {
    item.x2 += dx;
    item.y2 += dy;
  }
  item.boxStale = 1;
}

// kCopyAllObjects bypasses the mask entirely, so with that flag a mask of 0 still takes unmarked
// records; without it a mask of 0 takes nothing.
bool Takes(uint8_t selection, int flags, int mask) {
  return (flags & kCopyAllObjects) != 0 || (selection & mask) != 0;
}

// Copies or moves the records of one list into another; the count, or -1 when memory ran out.
template <typename T, typename Copy, typename Shift>
int CopyList(ItemList<T>& source, ItemList<T>& target, int dx, int dy, int flags, int mask, bool into_circuit,
             int16_t page, Copy copy, Shift shift) {
  int copied = 0;
  // A list that is both source and target would never end; no flag word names one.
  if (&source == &target) return 0;
  T* record = source.head;
  while (record != nullptr) {
    if (!Takes(record->selection, flags, mask)) {
      record = record->next;
      continue;
    }
    T* moved = nullptr;
    // The successor is read before the record can be relinked, since Link on the target may
    // overwrite its next pointer. In a move the value returned by Unlink replaces it.
    T* after = record->next;
    if ((flags & kCopyMove) != 0) {
      after = source.Unlink(record);
      moved = record;
    } else {
      // Only cloning allocates a record, so a move does not reach either -1 exit. On failure the
      // half-filled clone is deleted before it is linked, and the clones already in the target
      // remain there.
      if (AllocationRefused()) return -1;
      moved = new (std::nothrow) T();
      if (moved == nullptr || !copy(*moved, *record)) {
        delete moved;
        return -1;
      }
    }
    shift(*moved, dx, dy);
    if (into_circuit) {
      moved->page = page;
      // Assignment, not OR: whatever marks the record had in the source are dropped, leaving just
      // these two bits.
      moved->selection = static_cast<uint8_t>(kSelectedBit | kNewObjectMark);
      moved->live = 1;
    }
    target.Link(moved);
    ++copied;
    record = after;
  }
  return copied;
}

}  // namespace

// Clones the fields one by one and deep-copies the pin table, so the clone and its source never
// share one. The wire node goes back to -1 and digitalWire to false, because those results belong
// to the source's place in its circuit. After a false return the target is partly filled and fit
// only for deletion, which is what CopyList does with it.
bool CopyCircuitObject(SchematicItem& target, const SchematicItem& source) {
  target.tag = source.tag;
  target.lineWeight = source.lineWeight;
  target.linePattern = source.linePattern;
  target.lineColor = source.lineColor;
  target.fillColor = source.fillColor;
  target.fillPattern = source.fillPattern;
  target.selection = source.selection;
  target.kind = source.kind;
  target.x1 = source.x1;
  target.y1 = source.y1;
  target.x2 = source.x2;
  target.y2 = source.y2;
  target.component = source.component;
  target.style = source.style;
  target.showPackagePins = source.showPackagePins;
  target.orientation = source.orientation;
  target.page = source.page;
  target.live = source.live;
  target.attributesChanged = source.attributesChanged;
  target.boxStale = 1;
  target.wireNode = -1;
  target.digitalWire = false;
  try {
    target.pinNodes = source.pinNodes;
    target.pinTable = source.pinTable ? std::make_unique<ComponentPinTable>(*source.pinTable) : nullptr;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The target's old attributes go first, so copying onto an item already in use does not mix two
  // sets. A source without attributes leaves the target with none.
  target.attributes.FreeAll();
  if (source.attributes.head != nullptr && CopyAttributes(target, source) != 0) return false;
  return true;
}

int CopyTextObject(GridTextItem& target, const GridTextItem& source) {
  target.tag = source.tag;
  target.lineWeight = source.lineWeight;
  target.linePattern = source.linePattern;
  target.lineColor = source.lineColor;
  target.fillColor = source.fillColor;
  target.fillPattern = source.fillPattern;
  target.selection = source.selection;
  target.page = source.page;
  target.x = source.x;
  target.y = source.y;
  target.node = source.node;
  target.font = source.font;
  target.flags = source.flags;
  target.live = source.live;
  try {
    target.text = source.text;
    target.secondText = source.secondText;
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  UpdateNodeNameFlag(target);
  return 0;
}

int CopyObjects(Circuit& circuit, CircuitObjectLists& undo, int dx, int dy, int flags, int mask) {
  ItemList<SchematicItem>* item_source = &circuit.items;
  ItemList<GridTextItem>* text_source = &circuit.gridTexts;
  // When several source flags are set, the clipboard wins over undo; with neither, the circuit is
  // the source, so kCopyFromCircuit is not tested. The target flags below work the same way.
  if ((flags & kCopyFromClipboard) != 0) {
    item_source = &ClipboardObjects;
    text_source = &ClipboardTexts;
  } else if ((flags & kCopyFromUndo) != 0) {
    item_source = &undo.items;
    text_source = &undo.texts;
  }
  ItemList<SchematicItem>* item_target = &circuit.items;
  ItemList<GridTextItem>* text_target = &circuit.gridTexts;
  if ((flags & kCopyToClipboard) != 0) {
    item_target = &ClipboardObjects;
    text_target = &ClipboardTexts;
  } else if ((flags & kCopyToUndo) != 0) {
    item_target = &undo.items;
    text_target = &undo.texts;
  }
  // Clearing happens before anything is read. If source and target were the same lists, their
  // records would be lost.
  if ((flags & kCopyClearTarget) != 0) {
    item_target->FreeAll();
    text_target->FreeAll();
  }
  const bool into_circuit = (flags & kCopyToCircuit) != 0;
  const int16_t page = circuit.currentPage;
  const int items = CopyList(*item_source, *item_target, dx, dy, flags, mask, into_circuit, page,
                             [](SchematicItem& to, const SchematicItem& from) { return CopyCircuitObject(to, from); },
                             [](SchematicItem& item, int x, int y) { ShiftItem(item, x, y); });
  // Texts are not attempted once the items have failed, so the caller may find items in the target
  // without their texts.
  if (items < 0) return -1;
  const int texts = CopyList(*text_source, *text_target, dx, dy, flags, mask, into_circuit, page,
                             [](GridTextItem& to, const GridTextItem& from) { return CopyTextObject(to, from) == 0; },
                             [](GridTextItem& text, int x, int y) {
                               text.x += x;
                               text.y += y;
                             });
  if (texts < 0) return -1;
  return items + texts;
}

GridBounds ObjectsBounds(const ItemList<SchematicItem>& items, const ItemList<GridTextItem>& texts, int mask) {
  GridBounds bounds;
  bool any = false;
  auto add = [&](int32_t x, int32_t y) {
    if (!any) {
      // The first point replaces the default bounds (1, 1, 0, 0), which would otherwise pull the
      // minimum and maximum toward the origin. A single point gives width and height 0 yet is not
      // empty.
      bounds = GridBounds{x, y, x, y};
      any = true;
      return;
    }
    bounds.left = std::min(bounds.left, x);
    bounds.top = std::min(bounds.top, y);
    bounds.right = std::max(bounds.right, x);
    bounds.bottom = std::max(bounds.bottom, y);
  };
  for (const SchematicItem* item = items.head; item != nullptr; item = item->next) {
    if (mask != 0 && (item->selection & mask) == 0) continue;
    add(item->x1, item->y1);
    if (SpansTwoPoints(*item)) add(item->x2, item->y2);
  }
  for (const GridTextItem* text = texts.head; text != nullptr; text = text->next) {
    if (mask != 0 && (text->selection & mask) == 0) continue;
    add(text->x, text->y);
  }
  return bounds;
}

// With left and top 0, a visible area of 100 by 60 and blocks of 40 by 30, positions run (0,0),
// (40,0), (80,0), then x 120 exceeds 100 and the next is (0,30). After the row at y 60, y 90
// exceeds 60 and returns to 0. Only the block's starting corner is tested, so a block may extend
// past the edge.
GridPoint AdvancePastePosition(GridPoint position, int32_t block_width, int32_t block_height, int32_t left,
                               int32_t top, int32_t visible_width, int32_t visible_height) {
  position.x += block_width;
  if (position.x - left <= visible_width) return position;
  position.x = left;
  position.y += block_height;
  if (position.y - top > visible_height) position.y = top;
  return position;
}

std::string BuildClipboardText(const Circuit& circuit) {
  std::string text;
  for (const GridTextItem* item = circuit.gridTexts.head; item != nullptr; item = item->next) {
    if ((item->selection & kSelectedBit) == 0) continue;
    text += "\r\n";
    for (char c : item->text) {
      text += c;
      // The "+" follows the LF, so both CR LF and a bare LF inside a text are marked: "A", CR LF,
      // "B" becomes "A", CR LF, "+B".
      if (c == '\n') text += '+';
    }
  }
  return text;
}

int ClipboardTextToGridTexts(std::string_view text, const FontSpec& font, int16_t page, int32_t row_step,
                             ItemList<GridTextItem>& texts) {
  int32_t row = 1;
  size_t at = 0;
  while (at < text.size()) {
    std::string item;
    int lines = 1;
    // One item: up to a line break that no "+" continues.
    while (at < text.size()) {
      const char c = text[at];
      // A CR without an LF after it is not a break and stays in the item as an ordinary character.
      const bool crlf = c == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
      if (c != '\n' && !crlf) {
        item += c;
        ++at;
        continue;
      }
      at += crlf ? 2 : 1;
      // A "+" continues only an item that has begun: a text that itself starts with "+" (or
      // follows an empty line) keeps its "+".
      if (!item.empty() && at < text.size() && text[at] == '+') {
        item += "\r\n";
        ++lines;
        ++at;
        continue;
      }
      break;
    }
    // The line break that BuildClipboardText puts before its first text ends an empty item here
    // and is dropped without using up a row.
    if (item.empty()) continue;
    GridTextItem* grid_text = texts.NewItem(kGridTextTag);
    if (grid_text == nullptr) return kErrorOutOfMemory;
    grid_text->text = std::move(item);
    grid_text->selection = static_cast<uint8_t>(kSelectedBit | kNewObjectMark);
    grid_text->live = 1;
    grid_text->node = -1;
    grid_text->lineColor = kNoColorSlot;
    grid_text->fillColor = kNoColorSlot;
    grid_text->fillPattern = kNoFillPattern;
    grid_text->lineWeight = 1;
    grid_text->font = font;
    grid_text->page = page;
    grid_text->x = 0;
    // The row advances by the item's own line count before it is stored. With row_step 2, a
    // one-line item gets y 3 and a two-line item after it gets y 7.
    row += row_step * lines;
    grid_text->y = row;
    UpdateNodeNameFlag(*grid_text);
  }
  return 0;
}
