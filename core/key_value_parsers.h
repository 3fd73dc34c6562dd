// Reading and writing the values of sectioned key=value files: flags, colour indices, comma
// lists, rectangles, window placements, fonts, line colours, slope units, analysis kinds and
// version numbers. Versions are held as major << 16 | minor with a two-digit minor, so 6.20 is 6
// in the high and 20 in the low half.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/font_spec.h"
#include "core/window_placement.h"

// The colour index that means no colour; written "NONE" by WriteKeyColor.
constexpr int32_t kNoColor = 74;
// Colour indices name the 64 shared colour slots.
constexpr int32_t kColorSlotCount = 64;

// The line and text colours of a waveform or plot, as type-11 keys store them.
struct LineTextColorSet {
  int32_t textColor = 0;
  int32_t lineColor = 0;
  int32_t lineWidth = 1;
  int32_t reserved = 0;
  int32_t linePattern = 0;  // core/line_pattern.h
  int32_t rainbow = 0;
};

// "Normal", "dB/Octave", "dB/Decade", in slope unit order.
extern const std::array<const char*, 3> kSlopeUnitNames;
// "Transient", "AC", "DC", in analysis kind order.
extern const std::array<const char*, 3> kAnalysisKindNames;

// 1 when the text equals True, Yes or On without regard to case, else 0.
int IsTrue(std::string_view text);
int IsYes(std::string_view text);
int IsOn(std::string_view text);

// 74 for NONE (any case) and for 74 itself; otherwise the decimal value, 0 when negative and
// modulo 64 when 64 or more.
int32_t ParseColorIndex(std::string_view text);

// The next field of a comma list: blanks skipped, the text up to the next comma; the field and
// its comma are removed from the front of the list (which is empty after its last field).
std::string NextCommaField(std::string_view& list);
int32_t NextCommaInt(std::string_view& list);
double NextCommaDouble(std::string_view& list);

// A field in double quotes: its inside, then blanks and one comma after it are consumed. A list
// that begins with a comma gives an empty field and loses the comma; any other list gives an
// empty field and stays unchanged.
std::string NextQuotedField(std::string_view& list);

// Four comma fields into left, top, right, bottom.
void ParseRect(IntRect& rect, std::string_view list);

// Reads the ten numbers of a placement in their written order (flags, show command, minimised
// x and y, maximised x and y, left, top, right, bottom). The length is set only when the normal
// rectangle's right differs from its left, so an empty placement is never applied.
void ParsePlacement(std::string_view text, WindowPlacement& placement);

// In a list of name=value items separated by commas, the value of the first item whose name
// equals `name` without regard to case, blanks removed around both; empty when absent. Item
// values cannot contain commas.
std::string FindListValue(std::string_view list, std::string_view name);
// The same, telling an absent item from an empty value.
bool FindListItem(std::string_view list, std::string_view name, std::string& value);

// Sets each part of the font whose item is present: Height, FStyle, Color (ParseColorIndex) and
// Name (the face index, adding a new face to the table); absent items leave their part.
void ParseFont(std::string_view text, FontSpec& font);

// Sets each part of the colour set whose item is present: Line, Text (colour indices),
// LineWidth, LinePattern and Rainbow (Yes or No).
void ParseLineColors(std::string_view text, LineTextColorSet& colors);

// 0, 1 or 2 for Normal, dB/Octave and dB/Decade without regard to case; 0 for anything else.
int SlopeUnitFromText(std::string_view text);

// 0 for TRANSIENT, 1 for AC, 2 for DC without regard to case; -1 otherwise.
int AnalysisKindFromText(std::string_view text);

// The value texts the writers give a placement ("%d,%d, %d,%d, %d,%d, %d,%d,%d,%d"), a font
// ("Height=%d,FStyle=%d,Color=%d,Name=face") and a colour set ("Line=%d,Text=%d", then
// ",LineWidth=%d" for widths of 2 or more, ",LinePattern=name" for a named pattern and
// ",Rainbow=Yes" when set).
std::string PlacementText(const WindowPlacement& placement);
std::string FontText(const FontSpec& font);
std::string LineColorsText(const LineTextColorSet& colors);

// A version text as a version number: without a point, the number shifted 16 bits up; with a
// point, the major (kept to 16 bits) and a minor of at most the two characters after the point,
// one digit counting as tens: 6.2 and 6.20 are both 6 and 20, 6.05 is 6 and 5.
int32_t ParseVersionText(std::string_view text);

// "%d.%02d" of the high and the low 16 bits of a version number: 6.20.
std::string VersionText(int32_t version);
