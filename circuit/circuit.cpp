/*
 * Appends items and grid texts to a circuit's lists with their starting values, adding the page
 * and the circuit's own font or colour only for a schematic.
 */
#include "circuit/circuit.h"


SchematicItem* Circuit::NewComponentObject() {
  SchematicItem* item = items.NewItem(kSchematicItemTag);
  if (item == nullptr) return nullptr;
  item->live = 1;
  item->fillPattern = kNoFillPattern;
  item->linePattern = 0;
  item->boxStale = 1;
  if (IsSchematic()) {
    item->page = currentPage;
    item->fillColor = kNoColorSlot;
    item->lineWeight = 1;
    // The colour is copied now, so changing the default font later leaves this item as it is.
    item->lineColor = objectDefaultFont.colorSlot;
  }
  return item;
}

GridTextItem* Circuit::NewGridTextObject() {
  GridTextItem* text = gridTexts.NewItem(kGridTextTag);
  if (text == nullptr) return nullptr;
  text->live = 1;
  text->fillPattern = kNoFillPattern;
  text->linePattern = 0;
  text->lineColor = kNoColorSlot;
  text->fillColor = kNoColorSlot;
  text->lineWeight = 1;
  text->node = -1;
  if (IsSchematic()) {
    text->font = gridTextFont;
    text->page = currentPage;
  }
  return text;
}
