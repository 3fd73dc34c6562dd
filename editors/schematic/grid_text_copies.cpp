#include "editors/schematic/grid_text_copies.h"

#include <algorithm>
#include <cctype>

#include "circuit/circuit.h"
#include "circuit/grid_text_names.h"
#include "core/item_list.h"
#include "editors/drawing/wire_rewiring.h"

namespace {

constexpr int kInsufficientMemory = 15002;
// A new text's selection byte: selected, and new (so Undo of the placing removes it).
constexpr uint8_t kSelectedNew = kSelectedBit | 0x04;
// The largest grid coordinate a schematic holds.
constexpr int64_t kMaxGridCoordinate = 32000;

// The next position along a row or down a column: never below 1, never past the largest
// coordinate (a pitch read from the sheet may be any int).
int32_t NextGridPosition(int32_t at, int32_t pitch) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} + pitch, 1, kMaxGridCoordinate));
}

// Restores the list insertion order when the copies are done, whatever way the loop ends.
class HeadInsertion {
 public:
  HeadInsertion() { ListInsertOrder = kListInsertAtHead; }
  ~HeadInsertion() { ListInsertOrder = kListInsertAtTail; }
  HeadInsertion(const HeadInsertion&) = delete;
  HeadInsertion& operator=(const HeadInsertion&) = delete;
};

uint8_t ColorByte(int slot) { return static_cast<uint8_t>(std::clamp(slot, 0, 255)); }

}  // namespace

TextSheetValues TextValuesOf(const GridTextItem& item) {
  TextSheetValues values;
  values.font = item.font;
  values.lineWidth = item.lineWeight;
  values.lineColor = item.lineColor;
  values.fillColor = item.fillColor;
  values.text = item.text;
  return values;
}

TextSheetValues NewTextValues(const Circuit& circuit) {
  TextSheetValues values;
  values.font = circuit.gridTextFont;
  return values;
}

bool ApplyTextValues(GridTextItem& item, const TextSheetValues& values, bool* text_changed) {
  item.lineWeight = static_cast<uint8_t>(std::clamp(values.lineWidth, 1, kMaxTextLineWidth));
  item.lineColor = ColorByte(values.lineColor);
  item.fillColor = ColorByte(values.fillColor);
  bool changed = false;
  if (!values.text.empty() && values.text != item.text) {
    item.text = values.text;
    changed = true;
  }
  item.font = values.font;
  if (text_changed != nullptr) *text_changed = changed;
  const uint8_t former_flags = item.flags;
  UpdateNodeNameFlag(item);
  return item.flags != former_flags;
}

bool SteppingIsValid(const GridTextStepping& stepping) {
  if (stepping.instancesX <= 0 || stepping.instancesY <= 0) return false;
  return static_cast<int64_t>(stepping.instancesX) * stepping.instancesY <= kMaxGridTextCopies;
}

std::string NextNumberedText(const std::string& text) {
  size_t digits_at = text.size();
  while (digits_at > 0 && std::isdigit(static_cast<unsigned char>(text[digits_at - 1])) != 0) --digits_at;
  std::string number = text.substr(digits_at);
  // The number as "%d" would print it: no leading zeros, and 0 for no digits.
  const size_t first = number.find_first_not_of('0');
  number = first == std::string::npos ? "0" : number.substr(first);
  // Counts on in decimal, so a run of any length gives its successor.
  int carry = 1;
  for (size_t i = number.size(); i-- > 0 && carry != 0;) {
    if (number[i] == '9') {
      number[i] = '0';
    } else {
      ++number[i];
      carry = 0;
    }
  }
  if (carry != 0) number.insert(number.begin(), '1');
  return text.substr(0, digits_at) + number;
}

int CreateGridTextCopies(Circuit& circuit, const TextSheetValues& values, const GridTextStepping& stepping,
                         GridPoint origin, bool flag, bool node_snap, std::vector<GridTextItem*>* made) {
  if (values.text.empty() || !SteppingIsValid(stepping)) return 0;
  int result = 0;
  std::string text = values.text;
  HeadInsertion head_insertion;
  int y = origin.y;
  for (int row = 0; row < stepping.instancesY; ++row) {
    int x = origin.x;
    for (int column = 0; column < stepping.instancesX; ++column) {
      GridTextItem* item = circuit.NewGridTextObject();
      if (item == nullptr) {
        result = kInsufficientMemory;
        break;  // the rest of this row
      }
      item->font = values.font;
      item->lineWeight = static_cast<uint8_t>(std::clamp(values.lineWidth, 1, kMaxTextLineWidth));
      item->lineColor = ColorByte(values.lineColor);
      item->fillColor = ColorByte(values.fillColor);
      item->text = text;
      text = NextNumberedText(text);
      item->x = x;
      item->y = y;
      if (flag) {
        item->flags |= kGridTextIsFlag;
      } else if (node_snap) {
        GridPoint point{item->x, item->y};
        if (SnapToNearestConnection(circuit, item->page, point)) {
          item->x = point.x;
          item->y = point.y;
        }
      }
      item->selection = kSelectedNew;
      UpdateNodeNameFlag(*item);
      if (made != nullptr) made->push_back(item);
      x = NextGridPosition(x, stepping.pitchX);
    }
    y = NextGridPosition(y, stepping.pitchY);
  }
  return result;
}
