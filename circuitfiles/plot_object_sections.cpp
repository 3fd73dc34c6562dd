/*
 * Converts graphic objects of the analysis plot window between the key lines of their sections and
 * PlotObject values. The two document functions walk the section list held in the document and
 * hand each entry to the single-section reader or writer. Both take the default line colour from
 * the same object font, because the writer leaves out a colour equal to it and the reader puts it
 * back. The order of key lines matters: the object's kind has to be known before its positions are
 * read, and the writer keeps to that order.
 */
#include "circuitfiles/plot_object_sections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_sections.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_value_parsers.h"
#include "core/line_pattern.h"
#include "core/text_format.h"
#include "core/text_stream.h"
#include "expr/constant_expression.h"

namespace {

// Only blanks and tabs are dropped in front, while line ends are dropped at the back as well. A
// text of blanks alone gives an empty string, which the section reader uses to skip blank lines.
std::string TrimmedKeyText(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

// A polygon coordinate: "MIN" and "MAX" stand beyond the plot's low and high edge.
void ReadPolygonCoordinate(const std::string& field, double& value, int32_t& side) {
  const std::string word = TrimmedKeyText(field);
  if (word == "MIN" || word == "MAX") {
    // The side takes the place of the number, so the value is zeroed and PolygonCoordinateText
    // later writes the word back from the side alone.
    side = word == "MIN" ? 1 : 2;
    value = 0.0;
    return;
  }
  side = 0;
  int error = 0;
  value = ParseValueEx(word, &error);
  // When the value parser reports an error, the leading number counts instead, and text with none
  // gives 0. The check that follows also turns infinities and NaN into 0.
  if (error != 0) value = std::strtod(word.c_str(), nullptr);
  if (!std::isfinite(value)) value = 0.0;
}

// A coordinate that is no number reads as 0.
double FiniteCoordinate(double value) { return std::isfinite(value) ? value : 0.0; }

// The side wins over the value. Numbers keep ten significant digits, so 1234567.891234 is written
// as 1234567.891.
std::string PolygonCoordinateText(double value, int32_t side) {
  if (side == 1) return "MIN";
  if (side == 2) return "MAX";
  return StrSprintf("%.10G", value);
}

// Corners keep sixteen significant digits, more than polygon points do: a third is written as
// 0.3333333333333333.
std::string CornerText(double value) { return StrSprintf("%.16g", value); }

}  // namespace

// Style keys gather in `draw` and flag bits in `word`, and both are copied into the object only
// after the last line. The object is overwritten even when the result is false, so callers must
// test the result before using it.
bool PlotObjectFromSection(const VerbatimSection& section, uint8_t default_border, PlotObject& object) {
  object = PlotObject{};
  object.lineColor = default_border;
  object.state = 0;
  // Seeded from the fresh object, so a style key missing from the section leaves its default in
  // place.
  DrawAttributes draw{object.lineWidth, object.linePattern, object.lineColor, object.fillColor, object.hatch};
  uint16_t word = 0;
  for (const std::string& line : section.lines) {
    const size_t equals = line.find('=');
    // A line without an equals sign is taken whole as the key and gets an empty value.
    std::string key = TrimmedKeyText(std::string_view(line).substr(0, equals));
    if (key.empty() || key[0] == ';') continue;
    // Keys match in any letter case, but values keep theirs. The cast to unsigned char is needed
    // because toupper is undefined for negative characters.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string value = equals == std::string::npos ? std::string() : TrimmedKeyText(std::string_view(line).substr(equals + 1));
    std::string_view fields = value;
    if (key == "OBJECT") {
      // Bits are added rather than assigned, so flags set by an earlier line survive.
      word |= ObjectKindFromName(value);
    } else if (key == "STYLE") {
      word |= ParseStyleWords(value, draw);
    } else if (key == "W") {
      object.graph1 = DecimalInt32(value);
    } else if (key == "W2") {
      object.graph2 = DecimalInt32(value);
    } else if (key == "FIRST") {
      object.firstPointRepeated = IsYes(value) != 0;
    } else if (key == "POS") {
      // The kind gathered so far decides the layout. For a polygon each Pos line appends one
      // point, so three lines make three points; for other kinds one line holds all four corner
      // values.
      if ((word & kObjectKindMask) == kObjectPoly) {
        CPointPoly point;
        ReadPolygonCoordinate(NextCommaField(fields), point.x, point.xSide);
        ReadPolygonCoordinate(NextCommaField(fields), point.y, point.ySide);
        object.points.push_back(point);
      } else {
        object.x1 = FiniteCoordinate(NextCommaDouble(fields));
        object.y1 = FiniteCoordinate(NextCommaDouble(fields));
        object.x2 = FiniteCoordinate(NextCommaDouble(fields));
        object.y2 = FiniteCoordinate(NextCommaDouble(fields));
      }
    } else if (key == "POSM") {
      object.anchor = FiniteCoordinate(NextCommaDouble(fields));
    } else if (key == "LAYER") {
      object.layer = DecimalInt32(value) == 1 ? 1 : 0;
    } else if (key == "ANALYSIS") {
      const int kind = AnalysisKindFromText(value);
      // Stored one higher than the kind, so an unknown, negative kind ends below 1 and fails the
      // range check at the end. Kinds 0 to 2 pass as 1 to 3.
      object.analysis = kind + 1;
    } else if (ReadStyleKey(key, value, draw, word, false) != 0) {
    } else if (key == "FONT") {
      ParseFont(value, object.font);
    } else if (key == "TEXT") {
      // A text of several lines is kept on one line, its line breaks marked.
      object.text.clear();
      for (const char c : value) {
        if (c == kLineBreakMark) {
          object.text += "\r\n";
        } else {
          object.text += c;
        }
      }
    }
  }
  // Keeps the width within 1 to 10: a weight of 0 becomes 1 and 25 becomes 10.
  object.lineWidth = std::clamp<uint8_t>(draw.lineWeight, 1, 10);
  object.linePattern = draw.linePattern;
  object.lineColor = draw.lineColor;
  object.fillColor = draw.fillColor;
  object.hatch = draw.fillPattern;
  object.kindWord = word;
  // A dimension tag measures between two graphs; a file without W2 keeps both on one.
  if (object.IsDimensionTag() && object.graph2 < 0) object.graph2 = object.graph1;
  // For other kinds the second graph follows the first, whatever a W2 line said.
  if (!object.IsDimensionTag()) object.graph2 = object.graph1;
  return ObjectKindName(word) != nullptr && object.analysis >= 1 && object.analysis <= 3;
}

// Values that match the reader's defaults, such as the border colour, are mostly left out to keep
// the section short.
VerbatimSection PlotObjectSection(const PlotObject& object, uint8_t default_border) {
  VerbatimSection section;
  section.header = "[AObject]";
  std::vector<std::string>& lines = section.lines;
  // An empty value writes the bare key, which the reader accepts as a key with no value.
  const auto add = [&lines](std::string_view key, std::string_view value) {
    lines.push_back(value.empty() ? std::string(key) : std::string(key) + "=" + std::string(value));
  };
  const int kind = object.AnalysisKind();
  if (kind >= 0 && kind < static_cast<int>(kAnalysisKindNames.size())) add("Analysis", kAnalysisKindNames[static_cast<size_t>(kind)]);
  const uint16_t word = object.kindWord;
  if (const char* name = ObjectKindName(word)) add("Object", name);
  // The style keys as the schematic's objects write them.
  const uint16_t kind_bits = word & kObjectKindMask;
  // These kinds write their arrowheads and no fill colour; the remaining kinds write a fill colour
  // and no arrowheads.
  const bool arrows = kind_bits == kObjectLine || kind_bits == kObjectMeasureV || kind_bits == kObjectMeasureH ||
                      kind_bits == kObjectTag;
  if ((word & kObjectLocked) != 0) add("Locked", "True");
  // A rectangle has no arrowheads, so the back-arrow bit means rounded corners here.
  if (kind_bits == kObjectRectangle && (word & kObjectArrowBack) != 0) add("Rounded", "True");
  if (object.lineWidth > 1) add("Weight", std::to_string(object.lineWidth));
  const auto color = [](uint8_t slot) { return slot == kPlotNoColor ? std::string("NONE") : std::to_string(slot); };
  if (arrows) {
    if ((word & kObjectArrowForward) != 0) add("EndPoint", "ArrowF");
    if ((word & kObjectArrowBack) != 0) add("EndPoint", "Arrow");
  } else if (object.fillColor != kPlotNoColor) {
    add("CFill", color(object.fillColor));
  }
  if (object.lineColor != default_border) add("CBorder", color(object.lineColor));
  if (const char* pattern = LinePatternName(object.linePattern)) add("Pattern", pattern);
  static constexpr const char* kHatchNames[] = {"Horizontal", "Vertical", "F Diagonal", "B Diagonal", "Cross", "Diagonal Cross"};
  // The hatch indexes the name table, so 2 writes "F Diagonal"; 6 and above have no name and write
  // no key.
  if (object.hatch < 6) add("Fill Pattern", kHatchNames[object.hatch]);
  if (object.graph1 != -1) add("w", std::to_string(object.graph1));
  if (kind_bits == kObjectMeasureV || kind_bits == kObjectMeasureH) add("w2", std::to_string(object.graph2));
  if (kind_bits == kObjectPoly) {
    add("First", object.firstPointRepeated ? "Yes" : "No");
    for (const CPointPoly& p : object.points) {
      // One line per point, in order. A point at the low x edge with y 5 gives "Pos=MIN,5".
      add("Pos", PolygonCoordinateText(p.x, p.xSide) + "," + PolygonCoordinateText(p.y, p.ySide));
    }
  } else {
    add("Pos", CornerText(object.x1) + "," + CornerText(object.y1) + "," + CornerText(object.x2) + "," + CornerText(object.y2));
    if (kind_bits == kObjectMeasureV || kind_bits == kObjectMeasureH) add("Posm", CornerText(object.anchor));
  }
  // An object drawn behind the curves (a filter's requirements) stays behind them.
  if (object.layer == 1) add("Layer", "1");
  if (kind_bits == kObjectMeasureV || kind_bits == kObjectMeasureH || kind_bits == kObjectTag || kind_bits == kObjectText) {
    add("Font", FontText(object.font));
  }
  if (kind_bits == kObjectText) {
    std::string one_line;
    for (const char c : object.text) {
      // Each carriage return becomes the mark and the line feed is dropped, so a CR LF pair yields
      // one mark, which the reader expands to the pair again.
      if (c == '\r') {
        one_line += kLineBreakMark;
      } else if (c != '\n') {
        one_line += c;
      }
    }
    add("Text", one_line);
  }
  return section;
}

// Sections the reader rejects are left out of the result but stay in the document.
std::vector<PlotObject> DocumentPlotObjects(const CircuitDocument& document) {
  std::vector<PlotObject> objects;
  const uint8_t border = document.windowData.analysisObjectFont.colorSlot;
  for (const VerbatimSection& section : document.analysisFile.window.objects) {
    PlotObject object;
    if (PlotObjectFromSection(section, border, object)) objects.push_back(std::move(object));
  }
  return objects;
}

// Replaces the document's whole section list, so `objects` must hold everything that is to be
// kept. Objects of kind 0 are not stored.
void StoreDocumentPlotObjects(CircuitDocument& document, const std::vector<PlotObject>& objects) {
  const uint8_t border = document.windowData.analysisObjectFont.colorSlot;
  std::vector<VerbatimSection>& sections = document.analysisFile.window.objects;
  sections.clear();
  for (const PlotObject& object : objects) {
    if (object.Kind() != 0) sections.push_back(PlotObjectSection(object, border));
  }
}
