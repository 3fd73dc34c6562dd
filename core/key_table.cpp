/*
 * Converts between typed settings and their text, driven by rows that pair a key with a pointer
 * and a type. Writing goes through KeyRowValueText and then the stream's key writer, while reading
 * finds the rows by key and stores the parsed value through the row's pointer. Both directions
 * first ask KeyRowIsConsistent, because the conversions dereference the pointer without a further
 * test. A new row type needs a case in all three switches.
 */
#include "core/key_table.h"

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_value_file.h"

namespace {

// Gives null in two cases: the variant holds a pointer of another kind, or it holds the right kind
// but that pointer is itself null. One test against null therefore covers both.
template <typename T>
T* ValueOf(const CIOList& row) {
  T* const* value = std::get_if<T*>(&row.value);
  return value != nullptr ? *value : nullptr;
}

}  // namespace

bool KeyRowIsConsistent(const CIOList& row) {
  switch (row.type) {
    case KeyType::kColorIndex:
    case KeyType::kOnOff:
    case KeyType::kYesNo:
    case KeyType::kInt:
    case KeyType::kTrueFalse:
    case KeyType::kSlopeUnit:
      return ValueOf<int32_t>(row) != nullptr;
    case KeyType::kColorByte:
      return ValueOf<uint8_t>(row) != nullptr;
    case KeyType::kPlacement:
      return ValueOf<WindowPlacement>(row) != nullptr;
    case KeyType::kFormatCode:
      return ValueOf<FormatCode>(row) != nullptr;
    case KeyType::kDouble:
      return ValueOf<double>(row) != nullptr;
    // A comment row carries its text in the key, so its value pointer is not looked at.
    case KeyType::kComment:
      return true;
    case KeyType::kFont:
      return ValueOf<FontSpec>(row) != nullptr;
    case KeyType::kLineColors:
      return ValueOf<LineTextColorSet>(row) != nullptr;
    case KeyType::kTextBuffer:
    case KeyType::kHeapText:
      return ValueOf<std::string>(row) != nullptr;
  }
  // Reached only when type holds a number outside the enumeration, and such a row is then skipped
  // like a mismatched one.
  return false;
}

// The row must have passed KeyRowIsConsistent, since a mismatched pointer would be dereferenced as
// null here.
std::string KeyRowValueText(const CIOList& row) {
  switch (row.type) {
    case KeyType::kColorIndex:
    case KeyType::kInt:
      return std::to_string(*ValueOf<int32_t>(row));
    case KeyType::kColorByte:
      return std::to_string(*ValueOf<uint8_t>(row));
    case KeyType::kOnOff:
      return *ValueOf<int32_t>(row) ? "On" : "Off";
    case KeyType::kYesNo:
      return *ValueOf<int32_t>(row) ? "Yes" : "No";
    case KeyType::kTrueFalse:
      return *ValueOf<int32_t>(row) ? "True" : "False";
    case KeyType::kSlopeUnit: {
      int32_t index = *ValueOf<int32_t>(row);
      // An index outside the name table is written as the first name; the stored setting itself
      // stays unchanged, as index is a local copy.
      if (index < 0 || index >= static_cast<int32_t>(kSlopeUnitNames.size())) index = 0;
      return kSlopeUnitNames[static_cast<size_t>(index)];
    }
    case KeyType::kPlacement:
      return PlacementText(*ValueOf<WindowPlacement>(row));
    case KeyType::kFormatCode:
      return ValueOf<FormatCode>(row)->code;
    case KeyType::kDouble:
      return FormatGeneral(*ValueOf<double>(row), 16);
    case KeyType::kComment:
      return row.key;
    case KeyType::kFont:
      return FontText(*ValueOf<FontSpec>(row));
    case KeyType::kLineColors:
      return LineColorsText(*ValueOf<LineTextColorSet>(row));
    case KeyType::kTextBuffer:
    case KeyType::kHeapText:
      return *ValueOf<std::string>(row);
  }
  return {};
}

int IOKEYS::WriteKeyTable(std::span<const CIOList> table) {
  for (const CIOList& row : table) {
    if (!KeyRowIsConsistent(row)) continue;
    if (row.type == KeyType::kComment) {
      Write(std::string(";") + row.key + "\n");
    } else {
      // Going through WriteKeyText keeps a text with carriage returns on a single line.
      WriteKeyText(row.key, KeyRowValueText(row));
    }
  }
  return error();
}

int ReadKeyTable(std::span<const CIOList> table, std::string_view key, std::string_view value) {
  int matched = 0;
  for (const CIOList& row : table) {
    if (row.type == KeyType::kComment || !KeyRowIsConsistent(row) || !EqualsNoCase(row.key, key)) {
      continue;
    }
    // Set before the conversion, so a result of 1 says that the key was found, not that the value
    // made sense. The loop goes on after a match, so two rows with the same key both receive the
    // value.
    matched = 1;
    switch (row.type) {
      case KeyType::kColorIndex:
        *ValueOf<int32_t>(row) = ParseColorIndex(value);
        break;
      // The parsed index is narrowed to its low eight bits to fit the byte.
      case KeyType::kColorByte:
        *ValueOf<uint8_t>(row) = static_cast<uint8_t>(ParseColorIndex(value));
        break;
      case KeyType::kOnOff:
        *ValueOf<int32_t>(row) = IsOn(value);
        break;
      case KeyType::kPlacement:
        ParsePlacement(value, *ValueOf<WindowPlacement>(row));
        break;
      case KeyType::kYesNo:
        *ValueOf<int32_t>(row) = IsYes(value);
        break;
      case KeyType::kFormatCode:
        SetFormatCode(*ValueOf<FormatCode>(row), value);
        break;
      case KeyType::kDouble:
        *ValueOf<double>(row) = DecimalDouble(value);
        break;
      case KeyType::kInt:
        *ValueOf<int32_t>(row) = DecimalInt32(value);
        break;
      case KeyType::kFont:
        ParseFont(value, *ValueOf<FontSpec>(row));
        break;
      case KeyType::kLineColors:
        ParseLineColors(value, *ValueOf<LineTextColorSet>(row));
        break;
      case KeyType::kTextBuffer:
      case KeyType::kHeapText:
        *ValueOf<std::string>(row) = std::string(value);
        break;
      case KeyType::kTrueFalse:
        *ValueOf<int32_t>(row) = IsTrue(value);
        break;
      case KeyType::kSlopeUnit:
        *ValueOf<int32_t>(row) = SlopeUnitFromText(value);
        break;
      case KeyType::kComment:
        break;
    }
  }
  return matched;
}
