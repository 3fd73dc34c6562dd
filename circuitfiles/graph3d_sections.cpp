// Graph 3D sections: one per 3D window of the circuit, followed by the window's Tools and AObject
// sections. The keys after the window's own go to its plot specification; keys neither knows are
// kept and written back.
#include <cmath>
#include <string>

#include "circuitfiles/analysis_sections.h"
#include "circuitfiles/plot_window_keys.h"
#include "core/decimal_text.h"
#include "core/number_parse.h"
#include "core/text_stream.h"

namespace {

// Position in this string is the axis index: 0, 1 and 2 give X, Y and Z. ReadGraph3DKey gets the
// same index back by subtracting 'X' from the letter, so the order here and the order of the
// per-axis arrays must stay the same.
constexpr const char* kAxisLetters = "XYZ";

void WriteGraph3DWindow(CCirIO& stream, Graph3DWindowRecord& w) {
  const bool v6 = IsVersion6(stream);
  WritePlotWindowHead(stream, "Graph 3D", w);
  stream.WriteKeyFont("Object Default Font", w.objectFont);
  stream.WriteKeyColor("WinBackGround Color", WindowColorByte(w.windowBackground));
  stream.WriteKeyColor("WireGrid Color", WindowColorByte(w.wireGridColor));
  stream.WriteKeyColor("Grid Color", WindowColorByte(w.gridColor));
  stream.WriteKeyColor("BackGroundX", WindowColorByte(w.planeColor[0]));
  stream.WriteKeyColor("BackGroundY", WindowColorByte(w.planeColor[1]));
  stream.WriteKeyColor("BackGroundZ", WindowColorByte(w.planeColor[2]));
  // The two selection colors go only into version 6 files; an older format gets the same sequence
  // without them.
  if (v6) {
    stream.WriteKeyColor("Select Color", WindowColorByte(w.selectColor));
    stream.WriteKeyColor("Select Box Color", WindowColorByte(w.selectBoxColor));
  }
  stream.WriteKeyInt("Color", w.patchColorMode);
  stream.WriteKeyOnOff("Isolines", w.isolines);
  stream.WriteKeyOnOff("Axis Background", w.axisBackground);
  stream.WriteKeyOnOff("Grid", w.grid);
  stream.WriteKeyOnOff("Axes", w.axes);
  stream.WriteKeyOnOff("Scales", w.scales);
  stream.WriteKeyOnOff("Contour", w.contour);
  stream.WriteKeyOnOff("Flash Cursor", w.flashCursor);
  stream.WriteKeyInt("Patches X", w.patchesX);
  stream.WriteKeyInt("Patches Z", w.patchesZ);
  stream.WriteKeyDouble("XRot", w.rotation[0]);
  stream.WriteKeyDouble("YRot", w.rotation[1]);
  stream.WriteKeyDouble("ZRot", w.rotation[2]);
  stream.WriteKeyYesNo("Performance", w.performance);
  // Each pass writes a pair of keys for one axis: with a = 1 they are VFmtY, the value format, and
  // SFmtY, the scale format.
  for (size_t a = 0; a < 3; ++a) {
    stream.WriteKeyText(std::string("VFmt") + kAxisLetters[a], w.axisValueFormat[a].code);
    stream.WriteKeyText(std::string("SFmt") + kAxisLetters[a], w.axisScaleFormat[a].code);
  }
  // A zero slope method is written as no line at all, in version 6 too, so a reader can tell it
  // only by the key being absent.
  if (v6 && w.slopeMethod != 0) stream.WriteKeySlopeUnit("Slope Calculation", w.slopeMethod);
  WritePlotSpec(stream, w.plotSpec, kPlotSpecKeys3D);
  WriteWindowTail(stream, w);
}

// Stores one key of the window's section and returns whether it was recognized. Keys are compared
// in upper case, so "Grid Color" as written has to arrive here as "GRID COLOR". No file version is
// checked: a slope key is accepted wherever it appears.
bool ReadGraph3DKey(Graph3DWindowRecord& w, const std::string& key, const std::string& value) {
  // Text that IsOn does not accept stores 0; the field is never left as it was, unlike the angles
  // below.
  const auto flag = [&](int32_t& field) { field = IsOn(value) ? 1 : 0; };
  const auto angle = [&](double& field) {
    // A number that does not read as a finite value leaves the angle as it was.
    const double parsed = ParseNumber(value);
    if (std::isfinite(parsed)) field = parsed;
  };
  if (key == "WIREGRID COLOR") {
    w.wireGridColor = ParseColorIndex(value);
  } else if (key == "GRID COLOR") {
    w.gridColor = ParseColorIndex(value);
  } else if (key.size() == 11 && key.starts_with("BACKGROUND") && key[10] >= 'X' && key[10] <= 'Z') {
    // The length test comes first so that key[10] exists, and the letter range keeps the index
    // within 0 to 2: "BACKGROUNDZ" gives 'Z' - 'X' = 2.
    w.planeColor[static_cast<size_t>(key[10] - 'X')] = ParseColorIndex(value);
  } else if (key == "COLOR") {
    w.patchColorMode = DecimalInt32(value);
  } else if (key == "ISOLINES") {
    flag(w.isolines);
  } else if (key == "AXIS BACKGROUND") {
    flag(w.axisBackground);
  } else if (key == "GRID") {
    flag(w.grid);
  } else if (key == "AXES") {
    flag(w.axes);
  } else if (key == "SCALES") {
    flag(w.scales);
  } else if (key == "CONTOUR") {
    flag(w.contour);
  } else if (key == "FLASH CURSOR") {
    flag(w.flashCursor);
  } else if (key == "PATCHES X") {
    w.patchesX = DecimalInt32(value);
  } else if (key == "PATCHES Z") {
    w.patchesZ = DecimalInt32(value);
  } else if (key.size() == 4 && key[0] >= 'X' && key[0] <= 'Z' && key.ends_with("ROT")) {
    angle(w.rotation[static_cast<size_t>(key[0] - 'X')]);
  } else if (key == "PERFORMANCE") {
    w.performance = IsYes(value) ? 1 : 0;
  } else if (key == "SLOPE CALCULATION") {
    w.slopeMethod = SlopeUnitFromText(value);
  } else if (key.size() == 5 && (key.starts_with("VFMT") || key.starts_with("SFMT")) && key[4] >= 'X' && key[4] <= 'Z') {
    // For "SFMTY" the index is 1 and the leading S picks the scale format; a leading V picks the
    // value format.
    const size_t a = static_cast<size_t>(key[4] - 'X');
    SetFormatCode(key[0] == 'V' ? w.axisValueFormat[a] : w.axisScaleFormat[a], value);
  } else {
    // The plot specification is asked last, so a name matched above never reaches it. Its answer
    // becomes the result, and false means that neither knew the key.
    return ReadPlotSpecKey(w.plotSpec, key, value);
  }
  return true;
}

}  // namespace

// Reading and writing differ in scope: a read call takes one window's section and what follows it,
// while a write call puts out the windows of the whole circuit.
int Graph3DSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) {
    Graph3DWindowRecord* window = nullptr;
    const int result = ReadPlotWindowSection(stream, FileData(stream).graph3dWindows, ReadGraph3DKey, window);
    // Without a window there is nothing to attach following sections to, so the result is returned
    // as it is, even when it is 0.
    if (result != 0 || window == nullptr) return result;
    return ReadWindowFollowers(stream, *window);
  }
  // Windows are written grouped by ascending analysis kind, keeping their stored order within a
  // kind: kinds 1, 0, 1 come out as 0, 1, 1. A window is written only if its kind lies in the
  // loop's range.
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    for (Graph3DWindowRecord& window : FileData(stream).graph3dWindows) {
      if (window.kind == kind) WriteGraph3DWindow(stream, window);
    }
  }
  return stream.error();
}
