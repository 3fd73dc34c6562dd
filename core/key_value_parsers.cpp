/*
 * Turns the value texts of settings keys into numbers, colours, rectangles, placements and fonts,
 * and back into text. Positional readers take fields off the front of a view the caller passes by
 * reference, so the order of the calls is the order of the fields. Named readers search the whole
 * list again for each item, so items may come in any order and an absent one leaves its target as
 * it was. The text writers near the end produce the layouts that the matching parsers accept.
 */
#include "core/key_value_parsers.h"

#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/decimal_text.h"
#include "core/line_pattern.h"
#include "core/text_format.h"

// The position in this table is the number SlopeUnitFromText returns, so reordering the names
// changes the meaning of the numbers.
const std::array<const char*, 3> kSlopeUnitNames = {
    "Normal",
    "dB/Octave",
    "dB/Decade",
};

const std::array<const char*, 3> kAnalysisKindNames = {
    "Transient",
    "AC",
    "DC",
};

namespace {

// The cast keeps bytes above 127 from turning negative where char is signed.
bool IsBlank(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

}  // namespace

int IsTrue(std::string_view text) { return EqualsNoCase(text, "True") ? 1 : 0; }
int IsYes(std::string_view text) { return EqualsNoCase(text, "Yes") ? 1 : 0; }
int IsOn(std::string_view text) { return EqualsNoCase(text, "On") ? 1 : 0; }

int32_t ParseColorIndex(std::string_view text) {
  if (EqualsNoCase(TrimmedBlanks(text), "NONE")) return kNoColor;
  int32_t index = DecimalInt32(text);
  // The key tables write "no colour" as its number, so the number must read back as itself.
  if (index == kNoColor) return kNoColor;
  if (index < 0) return 0;
  // The test for 74 has to come before this step, since 74 % 64 is 10, an ordinary slot. An index
  // of 64 wraps to 0 and 75 to 11.
  return index % kColorSlotCount;
}

// Only blanks before the field go; those between the text and its comma stay in it, so "10 ,20"
// gives "10 " and leaves "20". Without a comma the rest of the list is the field. An exhausted
// list keeps giving empty fields, so reading past the end does no harm to the view.
std::string NextCommaField(std::string_view& list) {
  SkipBlanks(list);
  size_t comma = list.find(',');
  std::string field(list.substr(0, comma));
  list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  return field;
}

int32_t NextCommaInt(std::string_view& list) { return DecimalInt32(NextCommaField(list)); }

double NextCommaDouble(std::string_view& list) { return DecimalDouble(NextCommaField(list)); }

std::string NextQuotedField(std::string_view& list) {
  if (!list.empty() && list.front() == ',') {
    list.remove_prefix(1);
    return {};
  }
  if (list.empty() || list.front() != '"') return {};
  // The search starts behind the opening quote. For "a,b",5 the closing quote is at 4, so three
  // characters are taken and the comma inside them does not split the field. If the closing quote
  // is absent, the rest of the list becomes the field.
  size_t close = list.find('"', 1);
  std::string field(list.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                   : close - 1));
  list.remove_prefix(close == std::string_view::npos ? list.size() : close + 1);
  SkipBlanks(list);
  // Only one comma goes, so a second one directly after it is still there for the next call to
  // read as an empty field.
  if (!list.empty() && list.front() == ',') list.remove_prefix(1);
  return field;
}

// The list is a copy of the caller's view, so the caller's position does not advance and a
// rectangle can only be the last part of a longer list. Separate statements fix the reading order,
// which the arguments of a single call would not.
void ParseRect(IntRect& rect, std::string_view list) {
  rect.left = NextCommaInt(list);
  rect.top = NextCommaInt(list);
  rect.right = NextCommaInt(list);
  rect.bottom = NextCommaInt(list);
}

void ParsePlacement(std::string_view text, WindowPlacement& placement) {
  // Starting from a default placement keeps an earlier length from surviving when the width test
  // below does not set a new one.
  placement = WindowPlacement{};
  placement.flags = NextCommaInt(text);
  placement.show_command = NextCommaInt(text);
  placement.min_position.x = NextCommaInt(text);
  placement.min_position.y = NextCommaInt(text);
  placement.max_position.x = NextCommaInt(text);
  placement.max_position.y = NextCommaInt(text);
  ParseRect(placement.normal, text);
  if (placement.normal.right != placement.normal.left) {
    placement.length = kWindowPlacementLength;
  }
}

// The first equals sign splits the item, so "Name=a=b" has the value "a=b"; an item without one is
// passed over. The value is overwritten or cleared on every call, which lets callers reuse one
// string for several lookups.
bool FindListItem(std::string_view list, std::string_view name, std::string& value) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    if (EqualsNoCase(TrimmedBlanks(item.substr(0, equals)), TrimmedBlanks(name))) {
      value = std::string(TrimmedBlanks(item.substr(equals + 1)));
      return true;
    }
  }
  value.clear();
  return false;
}

std::string FindListValue(std::string_view list, std::string_view name) {
  std::string value;
  FindListItem(list, name, value);
  return value;
}

void ParseFont(std::string_view text, FontSpec& font) {
  std::string value;
  // The height keeps 16 bits and the style flags 8, so larger numbers lose their upper bits here.
  if (FindListItem(text, "Height", value)) font.height = static_cast<int16_t>(DecimalInt32(value));
  if (FindListItem(text, "FStyle", value)) font.flags = static_cast<uint8_t>(DecimalInt32(value));
  if (FindListItem(text, "Color", value)) {
    // ParseColorIndex gives 0 to 63 or 74, so the result fits a byte.
    font.colorSlot = static_cast<uint8_t>(ParseColorIndex(value));
  }
  if (FindListItem(text, "Name", value)) font.faceIndex = FontFaceIndex(value);
}

void ParseLineColors(std::string_view text, LineTextColorSet& colors) {
  std::string value;
  if (FindListItem(text, "Line", value)) colors.lineColor = ParseColorIndex(value);
  if (FindListItem(text, "Text", value)) colors.textColor = ParseColorIndex(value);
  if (FindListItem(text, "LineWidth", value)) colors.lineWidth = DecimalInt32(value);
  // A name that ParseLinePattern does not know leaves the pattern as it was.
  if (FindListItem(text, "LinePattern", value)) ParseLinePattern(colors.linePattern, value);
  if (FindListItem(text, "Rainbow", value)) colors.rainbow = IsYes(value);
}

int SlopeUnitFromText(std::string_view text) {
  for (size_t i = 0; i < kSlopeUnitNames.size(); ++i) {
    if (EqualsNoCase(text, kSlopeUnitNames[i])) return static_cast<int>(i);
  }
  // Unknown text cannot be told from "Normal" here, whereas AnalysisKindFromText gives it a result
  // of its own, -1.
  return 0;
}

int AnalysisKindFromText(std::string_view text) {
  for (size_t i = 0; i < kAnalysisKindNames.size(); ++i) {
    if (EqualsNoCase(text, kAnalysisKindNames[i])) return static_cast<int>(i);
  }
  return -1;
}

// The order must match ParsePlacement, whose field reader skips the blanks after the commas. The
// length is not written, because reading derives it again from the rectangle.
std::string PlacementText(const WindowPlacement& placement) {
  return StrSprintf("%d,%d, %d,%d, %d,%d, %d,%d,%d,%d", placement.flags, placement.show_command,
                    placement.min_position.x, placement.min_position.y, placement.max_position.x,
                    placement.max_position.y, placement.normal.left, placement.normal.top,
                    placement.normal.right, placement.normal.bottom);
}

std::string FontText(const FontSpec& font) {
  return StrSprintf("Height=%d,FStyle=%d,Color=%d,Name=%s", font.height, font.flags,
                    font.colorSlot, FaceName(font.faceIndex).c_str());
}

// Left-out items depend on the defaults of LineTextColorSet: read back into a fresh set they give
// width 1, no pattern and no rainbow, but a set already in use keeps its old values for them.
std::string LineColorsText(const LineTextColorSet& colors) {
  std::string text = StrSprintf("Line=%d,Text=%d", colors.lineColor, colors.textColor);
  if (colors.lineWidth >= 2) text += StrSprintf(",LineWidth=%d", colors.lineWidth);
  if (const char* pattern = LinePatternName(colors.linePattern)) {
    text += ",LinePattern=";
    text += pattern;
  }
  if (colors.rainbow) text += ",Rainbow=Yes";
  return text;
}

int32_t ParseVersionText(std::string_view text) {
  size_t point = text.find('.');
  uint32_t major = static_cast<uint32_t>(DecimalInt32(text.substr(0, point))) & 0xFFFF;
  uint32_t minor = 0;
  if (point != std::string_view::npos) {
    // A point at the very end gives an empty view and a minor of 0. Further digits are ignored, so
    // "6.205" gives 20, and "6.2b" has one digit and also gives 20.
    std::string_view after = text.substr(point + 1, 2);
    size_t digits = 0;
    while (digits < after.size() && after[digits] >= '0' && after[digits] <= '9') ++digits;
    if (digits == 1) minor = static_cast<uint32_t>(after[0] - '0') * 10;
    if (digits == 2) minor = static_cast<uint32_t>((after[0] - '0') * 10 + (after[1] - '0'));
  }
  // Shifting as unsigned keeps a major of 0x8000 or more from overflowing a signed value. For 6.2
  // this gives 6 * 65536 + 20 = 393236.
  return static_cast<int32_t>(major << 16 | minor);
}

// The padding to two digits matters for reading back: a minor of 5 must be written "6.05", because
// "6.5" would be read as 50.
std::string VersionText(int32_t version) {
  return StrSprintf("%d.%02d", version >> 16, version & 0xFFFF);
}
