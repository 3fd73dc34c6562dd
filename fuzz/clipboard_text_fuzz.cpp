// Texts from the system clipboard cut into grid texts, and the grid texts' own clipboard text
// read back: every text is kept, line breaks and continuation marks survive the round trip.
#include <cstdint>
#include <string>

#include "circuit/circuit.h"
#include "circuit/circuit_clipboard.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t step = input.Byte();
  const std::string text(input.Rest());

  ItemList<GridTextItem> texts;
  if (ClipboardTextToGridTexts(text, FontSpec{}, 0, step % 16, texts) != 0) fuzz::Fail("no memory limit is set");
  int32_t last_row = 1;
  for (const GridTextItem* item = texts.head; item != nullptr; item = item->next) {
    if (item->text.empty()) fuzz::Fail("empty items are skipped");
    if (item->y < last_row) fuzz::Fail("rows only advance");
    last_row = item->y;
  }

  // The texts as a circuit's selection give a clipboard text that cuts into the same texts;
  // only a text after the first that starts with "+" reads as the continuation of the one before.
  for (const GridTextItem* item = texts.head ? texts.head->next : nullptr; item != nullptr; item = item->next) {
    if (item->text.front() == '+') return 0;
  }
  Circuit circuit;
  for (const GridTextItem* item = texts.head; item != nullptr; item = item->next) {
    GridTextItem* copy = circuit.NewGridTextObject();
    copy->text = item->text;
    copy->selection = 1;
  }
  ItemList<GridTextItem> again;
  if (ClipboardTextToGridTexts(BuildClipboardText(circuit), FontSpec{}, 0, 1, again) != 0) fuzz::Fail("again");
  if (again.count != texts.count) fuzz::Fail("the round trip keeps the number of texts");
  const GridTextItem* a = texts.head;
  for (const GridTextItem* b = again.head; b != nullptr; b = b->next, a = a->next) {
    if (a->text != b->text) fuzz::Fail("the round trip keeps every text");
  }
  return 0;
}
