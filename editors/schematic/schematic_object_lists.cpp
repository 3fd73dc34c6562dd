/*
 * Copies, moves, shifts or deletes schematic items and grid texts through one routine steered by a
 * flag word. The flags are resolved to a source and a target pair of lists, and comparing the two
 * decides whether qualifying items are copied or changed in place. Objects are walked first, then
 * grid texts by the same scheme. Undo and probe saves call that routine with fixed flags, while
 * undoing and restoring exchange or move whole lists and then refresh what the circuit derives
 * from them.
 */
#include "editors/schematic/schematic_object_lists.h"

#include <algorithm>
#include <new>
#include <utility>

#include "circuit/attribute_layout.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/grid_text_names.h"
#include "circuit/library_component.h"
#include "circuit/part_renaming.h"
#include "core/error_codes.h"
#include "core/memory.h"
#include "core/show_message.h"
#include "editors/components/part_numbering.h"
#include "editors/drawing/wire_rewiring.h"

namespace {

// The lists are borrowed, not owned. CopySchematicObjects compares the items pointers of two pairs
// to tell work within one pair from a copy between pairs.
struct Pair {
  ItemList<SchematicItem>* items;
  ItemList<GridTextItem>* texts;
};

// Sources are tested in the order circuit, snapshot, clipboard, undo; destinations in the order
// circuit, snapshot, clipboard, undo: the last one given wins.
Pair SourceOf(const SchematicLists& lists, int flags) {
  Pair pair{&lists.circuit.items, &lists.circuit.gridTexts};
  if ((flags & kCopyFromSnapshot) != 0) pair = {&lists.snapshot.items, &lists.snapshot.texts};
  if ((flags & kCopyFromClipboard) != 0) pair = {&ClipboardObjects, &ClipboardTexts};
  if ((flags & kCopyFromUndo) != 0) pair = {&lists.undo.items, &lists.undo.texts};
  return pair;
}

Pair DestinationOf(const SchematicLists& lists, int flags) {
  Pair pair{&lists.circuit.items, &lists.circuit.gridTexts};
  if ((flags & kCopyToSnapshot) != 0) pair = {&lists.snapshot.items, &lists.snapshot.texts};
  if ((flags & kCopyToClipboard) != 0) pair = {&ClipboardObjects, &ClipboardTexts};
  if ((flags & kCopyToUndo) != 0) pair = {&lists.undo.items, &lists.undo.texts};
  return pair;
}

void ShiftListItem(SchematicItem& item, int dx, int dy) {
  item.x1 += dx;
  item.y1 += dy;
  if (item.kind != kItemComponent) {
    item.x2 += dx;
    item.y2 += dy;
  }
}

// A quarter turn keeps a mirrored part mirrored: only the turn bits count round.
int16_t TurnedOrientation(int orientation, int rotation) {
  // The sum wraps at four quarter turns: turn bits 3 with rotation 2 give 5, and 5 & 3 is 1.
  return static_cast<int16_t>((orientation & kOrientationMirrored) | ((orientation + rotation) & 3));
}

}  // namespace

int CopySchematicObjects(SchematicLists lists, int dx, int dy, int rotation, int flags, int mask) {
  Circuit& circuit = lists.circuit;
  const Pair source = SourceOf(lists, flags);
  const Pair target = DestinationOf(lists, flags);
  // The target is emptied before the source is read, so this flag needs a source pair other than
  // the target.
  if ((flags & kCopyClearTarget) != 0) {
    target.items->FreeAll();
    target.texts->FreeAll();
  }
  const bool same = source.items == target.items;
  const bool duplicate = (flags & kCopyDuplicate) != 0;
  const bool from_circuit = source.items == &circuit.items;
  const bool into_circuit = target.items == &circuit.items;
  const bool to_page = into_circuit && (flags & (kCopyKeepPages | kCopyFromUndo)) == 0;
  const bool rename = into_circuit && (flags & kCopyKeepNames) == 0 &&
                      (from_circuit || source.items == &ClipboardObjects);
  const int16_t page = static_cast<int16_t>(lists.page);
  // The page is tested only when the circuit is the source; items from the other pairs pass
  // whatever page they hold. kCopyAllObjects lifts the selection test but not the page test.
  auto qualifies = [&](int16_t item_page, uint8_t selection) {
    return (!from_circuit || item_page == page || (flags & kCopyAllPages) != 0) &&
           ((selection & mask) != 0 || (flags & kCopyAllObjects) != 0);
  };
  int processed = 0;

  // The objects.
  SchematicItem* last = source.items->tail;
  for (SchematicItem* item = source.items->head; item != nullptr;) {
    // The successor and the last-item test are taken before the item can be deleted. Duplicates
    // are linked into the very list being walked, so the tail noted at the start has to end the
    // run, or copies would be visited as well.
    SchematicItem* next = item->next;
    const bool was_last = item == last;
    if (!qualifies(item->page, item->selection)) {
      item = next;
      if (duplicate && was_last) break;
      continue;
    }
    ++processed;
    if (!same || duplicate) {
      SchematicItem* copy = nullptr;
      if (!AllocationRefused()) copy = new (std::nothrow) SchematicItem();
      // A failure leaves only this loop: copies made so far stay in the target and the grid texts
      // are still tried. A moved item is deleted from its source only after its copy is linked, so
      // a failed copy does not lose it.
      if (copy == nullptr || !CopyCircuitObject(*copy, *item)) {
        delete copy;
        ShowMessage("E", kErrorOutOfMemory);
        break;
      }
      if (same) item->selection = 0;
      ShiftListItem(*copy, dx, dy);
      copy->boxStale = 1;
      copy->selection |= kNewObjectMark;
      if (to_page) copy->page = page;
      target.items->Link(copy);
      // The copy is already linked, so the name test runs on a circuit that contains it. A PART
      // name in use is replaced by the next one for the definition; a free one is kept and its
      // number noted.
      if (rename && copy->kind == kItemComponent && copy->Definition() != kDefinitionTie &&
          FindAttribute(copy, kAttrPart) != nullptr) {
        if (PartNameInUse(circuit, *copy)) {
          const ComponentDefinition* definition = FindComponentDefinition(copy->Definition());
          if (definition != nullptr) {
            SetAttribute(circuit, *copy, kAttrPart, NextPartName(circuit.partNumbers, copy->Definition(), *definition));
          }
        } else {
          NotePartNumber(circuit, *copy);
        }
      }
      if ((flags & kCopyMove) != 0) next = source.items->Delete(item);
    } else if ((flags & kCopyMove) != 0) {
      next = source.items->Delete(item);
    } else {
      ShiftListItem(*item, dx, dy);
      // Turning changes the orientation only; the position moves by (dx, dy) alone. The texts are
      // laid out after the new orientation is set.
      if (item->kind == kItemComponent && rotation != 0) {
        item->orientation = TurnedOrientation(item->orientation, rotation);
        LayoutAttributeTexts(*item);
        item->boxStale = 1;
        item->attributesChanged = 1;
        // The library component keeps its own three orientation bits, cleared first so that no old
        // bit survives the merge.
        if (item->component != nullptr) {
          item->component->flags = static_cast<uint16_t>(
              (item->component->flags & ~kComponentOrientationMask) |
              ((item->orientation & 7) << kComponentOrientationShift));
        }
      }
      if (dx != 0 || dy != 0) {
        item->boxStale = 1;
        item->attributesChanged = 1;
      }
    }
    if (duplicate && was_last) break;
    item = next;
  }

  // The grid texts.
  GridTextItem* last_text = source.texts->tail;
  for (GridTextItem* text = source.texts->head; text != nullptr;) {
    GridTextItem* next = text->next;
    const bool was_last = text == last_text;
    if (!qualifies(text->page, text->selection)) {
      text = next;
      if (duplicate && was_last) break;
      continue;
    }
    ++processed;
    if (!same || duplicate) {
      GridTextItem* copy = nullptr;
      if (!AllocationRefused()) copy = new (std::nothrow) GridTextItem();
      // CopyTextObject reports success as 0, whereas CopyCircuitObject above returns true.
      if (copy == nullptr || CopyTextObject(*copy, *text) != 0) {
        delete copy;
        ShowMessage("E", kErrorOutOfMemory);
        break;
      }
      if (same) text->selection = 0;
      copy->x += dx;
      copy->y += dy;
      copy->selection |= kNewObjectMark;
      if (to_page) copy->page = page;
      target.texts->Link(copy);
      if (rename && (copy->IsFlag() || copy->IsNodeName()) && GridTextExists(circuit, *copy)) {
        MakeNameUnique(circuit, *copy);
      }
      if ((flags & kCopyMove) != 0) next = source.texts->Delete(text);
    } else if ((flags & kCopyMove) != 0) {
      next = source.texts->Delete(text);
    } else {
      text->x += dx;
      text->y += dy;
    }
    if (duplicate && was_last) break;
    text = next;
  }
  // Shifts and deletions within the circuit count too, since it is then both source and target.
  if (into_circuit && processed > 0) {
    circuit.nodes.connectivityChanged = true;
    MarkWiresChanged(circuit);
  }
  return processed;
}

// With mask 0 no selection bit can qualify an item, so the flag word must admit them all. 0x4A5
// contains 0x80 (kCopyAllPages), which lifts the page test.
void SaveUndoState(SchematicLists lists) { CopySchematicObjects(lists, 0, 0, 0, kCopySaveUndo, 0); }

void MarkObjectBoxesStale(Circuit& circuit) {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) item->boxStale = 1;
}

// The part number table and the wire state depend on the lists, so they are refreshed after the
// exchange, for the circuit alone.
void SwapUndoState(SchematicLists lists) {
  std::swap(lists.circuit.items, lists.undo.items);
  std::swap(lists.circuit.gridTexts, lists.undo.texts);
  MarkObjectBoxesStale(lists.circuit);
  RebuildPartNumberTable(lists.circuit);
  lists.circuit.nodes.connectivityChanged = true;
  MarkWiresChanged(lists.circuit);
}

void SaveProbeSnapshot(SchematicLists lists) { CopySchematicObjects(lists, 0, 0, 0, kCopySaveSnapshot, 0); }

// Dropping the snapshot leaves the circuit's lists untouched, so its derived state is refreshed
// only on a restore.
void RestoreProbeSnapshot(SchematicLists lists, bool restore) {
  if (restore) {
    lists.circuit.items = std::move(lists.snapshot.items);
    lists.circuit.gridTexts = std::move(lists.snapshot.texts);
    RebuildPartNumberTable(lists.circuit);
    lists.circuit.nodes.connectivityChanged = true;
    MarkWiresChanged(lists.circuit);
  }
  lists.snapshot.items.FreeAll();
  lists.snapshot.texts.FreeAll();
}
