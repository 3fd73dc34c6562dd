/*
 * Sets the node-name flag of a grid text and renumbers a text until no other text in the circuit's
 * list matches it.
 */
#include "circuit/grid_text_names.h"

#include <string>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/preferences.h"
#include "expr/reserved_or_bad_name.h"

void UpdateNodeNameFlag(GridTextItem& text) {
  const bool valid = !text.text.empty() && !text.IsFlag() && !IsReservedOrBadName(text.text);
  if (valid) {
    text.flags |= kGridTextNodeName;
  } else {
    text.flags &= static_cast<uint8_t>(~kGridTextNodeName);
  }
}

bool GridTextExists(const Circuit& circuit, const GridTextItem& text) {
  for (const GridTextItem* other = circuit.gridTexts.head; other != nullptr; other = other->next) {
    // The match is by address, so a text already in the list does not clash with itself.
    if (other == &text) continue;
    if (EqualsNoCase(other->text, text.text)) return true;
  }
  return false;
}

void MakeNameUnique(const Circuit& circuit, GridTextItem& text) {
  if (!text.IsFlag() && (OperationalOptions() & kOptionTextIncrement) == 0) return;
  size_t stem_length = text.text.size();
  // "IN12" is cut to the stem "IN" and counted from 12, so IN13 is tried first.
  while (stem_length > 0 && HasCharClass(static_cast<unsigned char>(text.text[stem_length - 1]), kClassDigit)) {
    --stem_length;
  }
  long long number = 0;
  // The bound keeps the number far from overflow however many digits the text ends with. Leading
  // zeros are lost: A007 becomes A8.
  for (size_t i = stem_length; i < text.text.size() && number < 1000000000; ++i) {
    number = number * 10 + (text.text[i] - '0');
  }
  const std::string stem = text.text.substr(0, stem_length);
  do {
    ++number;
    text.text = stem + std::to_string(number);
  } while (GridTextExists(circuit, text));
}
