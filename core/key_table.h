// Typed key tables: a group of settings read or written in one call. Each row names a key, the
// value it stands for and the type that says how the value is written and read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/font_spec.h"
#include "core/format_code.h"
#include "core/key_value_parsers.h"
#include "core/window_placement.h"

// The row types, with how the value is written after the key and "=".
enum class KeyType : int32_t {
  kColorIndex = 1,   // int32 colour index: decimal; read with ParseColorIndex
  kColorByte = 2,    // uint8 colour index: decimal; read with ParseColorIndex
  kOnOff = 3,        // int32 flag: On or Off
  kPlacement = 4,    // WindowPlacement: ten integers
  kYesNo = 5,        // int32 flag: Yes or No
  kFormatCode = 6,   // FormatCode: the code text; read with SetFormatCode
  kDouble = 7,       // double: "%.16g"
  kInt = 8,          // int32: decimal
  kComment = 9,      // no value: the key is a comment, written as ";" and the key, never read
  kFont = 10,        // FontSpec: Height=..,FStyle=..,Color=..,Name=..
  kLineColors = 11,  // LineTextColorSet: Line=..,Text=.. and the optional parts
  kTextBuffer = 12,  // std::string: the text
  kHeapText = 13,    // std::string: the text
  kTrueFalse = 14,   // int32 flag: True or False
  kSlopeUnit = 15,   // int32 slope unit index: Normal, dB/Octave or dB/Decade
};

using KeyValuePointer = std::variant<std::monostate, int32_t*, uint8_t*, WindowPlacement*,
                                     FormatCode*, double*, FontSpec*, LineTextColorSet*, std::string*>;

// One row of a typed key table.
struct CIOList {
  const char* key;
  KeyValuePointer value;
  KeyType type;
};

// Whether the row's value pointer is of the kind its type needs (a row that is not is skipped
// by both the writer and the reader).
bool KeyRowIsConsistent(const CIOList& row);

// The value text a row writes (the comment text for a comment row).
std::string KeyRowValueText(const CIOList& row);

// Stores the value, converted by the row's type, into every row whose key equals `key` without
// regard to case. Returns 1 when a row matched, else 0.
int ReadKeyTable(std::span<const CIOList> table, std::string_view key, std::string_view value);
