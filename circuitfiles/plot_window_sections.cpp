// Performance, Performance WaveForm and Monte Carlo sections: one section per performance or
// Monte Carlo window of the circuit, each followed by the window's Tools and AObject sections, and
// a performance window's by one Performance WaveForm section per curve (what the plot windows'
// sections share is circuitfiles/plot_window_keys.h).
#include <string>
#include <vector>

#include "circuitfiles/analysis_sections.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/plot_window_keys.h"
#include "core/decimal_text.h"
#include "core/text_stream.h"

namespace {

// ---- Performance

void WritePerformanceWindow(CCirIO& stream, PerformanceWindowRecord& w) {
  // Two separate groups of keys depend on the version. For other versions they are left out, so a
  // record read back from such a file keeps its own defaults for them, for example trackerCursor
  // 1.
  const bool v6 = IsVersion6(stream);
  WritePlotWindowHead(stream, "Performance", w);
  stream.WriteKeyColor("Grid Color", WindowColorByte(w.gridColor));
  stream.WriteKeyColor("Graph Background", WindowColorByte(w.graphBackground));
  stream.WriteKeyFont("Object Default Font", w.objectFont);
  stream.WriteKeyColor("WinBackGround Color", WindowColorByte(w.windowBackground));
  if (v6) {
    stream.WriteKeyColor("Select Color", WindowColorByte(w.selectColor));
    stream.WriteKeyColor("Select Box Color", WindowColorByte(w.selectBoxColor));
    stream.WriteKeyBool("Tracker Intercept", w.trackerIntercept);
    stream.WriteKeyBool("Tracker Mouse", w.trackerMouse);
    stream.WriteKeyBool("Tracker Cursor", w.trackerCursor);
  }
  // The record has no field for this key, so a constant goes out. The reader still has to
  // recognise the key, since an unrecognised one would be kept with the window's unknown lines.
  stream.WriteKeyOnOff("ScaleColor", 1);
  stream.WriteKeyYesNo("Same Y Scales", w.sameYScales);
  // The option word is unsigned but written as a signed number, and the reader casts it back the
  // same way. The default 0x18 goes out as 24.
  stream.WriteKeyInt("Options", static_cast<int32_t>(w.options));
  if (v6) stream.WriteKeyBool("Horizontal Cursor", w.horizontalCursor);
  WriteWindowTail(stream, w);
  // The curve sections carry no window name, so their place in the file ties them to this window:
  // they must follow its tail and come before the next Performance section. A window without
  // curves writes none.
  for (const PlotSpec& curve : w.curves) {
    stream.WriteSectionHeader("Performance WaveForm");
    WritePlotSpec(stream, curve, kPlotSpecKeysPerformance);
  }
}

int ReadPerformanceWindow(CCirIO& stream) {
  PerformanceWindowRecord* window = nullptr;
  // Keys are compared in capitals, so "Grid Color" as written is matched here as "GRID COLOR". A
  // name added to this chain must be in capitals too, or it will not match.
  const auto read_key = [](PerformanceWindowRecord& w, const std::string& key, const std::string& value) {
    if (key == "GRID COLOR") {
      w.gridColor = ParseColorIndex(value);
    } else if (key == "GRAPH BACKGROUND") {
      w.graphBackground = ParseColorIndex(value);
    } else if (key == "TRACKER INTERCEPT") {
      w.trackerIntercept = IsTrue(value);
    } else if (key == "TRACKER MOUSE") {
      w.trackerMouse = IsTrue(value);
    } else if (key == "TRACKER CURSOR") {
      w.trackerCursor = IsTrue(value);
    } else if (key == "SCALECOLOR") {
      // Always on; nothing to keep.
    } else if (key == "SAME Y SCALES") {
      w.sameYScales = IsYes(value);
    } else if (key == "OPTIONS") {
      w.options = static_cast<uint32_t>(DecimalInt32(value));
    } else if (key == "HORIZONTAL CURSOR") {
      w.horizontalCursor = IsTrue(value);
    } else {
      // False hands the key back as unknown to the window, so a new key needs a branch above as
      // well as a line in the writer.
      return false;
    }
    return true;
  };
  const int result = ReadPlotWindowSection(stream, FileData(stream).performanceWindows, read_key, window);
  if (result != 0 || window == nullptr) return result;
  // The window owns the Performance WaveForm sections that come after its Tools and objects.
  stream.performanceOwner = window;
  return ReadWindowFollowers(stream, *window);
}

// ---- Monte Carlo

void WriteMonteCarloWindow(CCirIO& stream, MonteCarloWindowRecord& w) {
  WritePlotWindowHead(stream, "Monte Carlo", w);
  stream.WriteKeyFont("Object Default Font", w.objectFont);
  stream.WriteKeyColor("BackGroundColor", WindowColorByte(w.backgroundColor));
  stream.WriteKeyColor("Grid Color", WindowColorByte(w.gridColor));
  stream.WriteKeyColor("Fore Color", WindowColorByte(w.foreColor));
  stream.WriteKeyColor("Shadow Color", WindowColorByte(w.shadowColor));
  stream.WriteKeyColor("WinBackGround Color", WindowColorByte(w.windowBackground));
  if (IsVersion6(stream)) {
    stream.WriteKeyColor("Select Color", WindowColorByte(w.selectColor));
    stream.WriteKeyColor("Select Box Color", WindowColorByte(w.selectBoxColor));
  }
  stream.WriteKeyInt("Intervals", w.intervals);
  stream.WriteKeyText("Format", w.format.code);
  // The plot specification has no section of its own here, unlike a performance curve. Its keys
  // belong to the Monte Carlo section and so must be written before the tail, which starts new
  // sections.
  WritePlotSpec(stream, w.spec, kPlotSpecKeysMonteCarlo);
  WriteWindowTail(stream, w);
}

int ReadMonteCarloWindow(CCirIO& stream) {
  MonteCarloWindowRecord* window = nullptr;
  const auto read_key = [](MonteCarloWindowRecord& w, const std::string& key, const std::string& value) {
    if (key == "BACKGROUNDCOLOR") {
      w.backgroundColor = ParseColorIndex(value);
    } else if (key == "GRID COLOR") {
      w.gridColor = ParseColorIndex(value);
    } else if (key == "FORE COLOR") {
      w.foreColor = ParseColorIndex(value);
    } else if (key == "SHADOW COLOR") {
      w.shadowColor = ParseColorIndex(value);
    } else if (key == "INTERVALS") {
      w.intervals = DecimalInt32(value);
    } else if (key == "FORMAT") {
      SetFormatCode(w.format, value);
    } else {
      // The window's own keys are tried first, so a name that both sides used would go to the
      // window. What is left is offered to the plot specification, whose answer decides whether
      // the key counts as known.
      return ReadPlotSpecKey(w.spec, key, value);
    }
    return true;
  };
  const int result = ReadPlotWindowSection(stream, FileData(stream).monteCarloWindows, read_key, window);
  if (result != 0 || window == nullptr) return result;
  return ReadWindowFollowers(stream, *window);
}

}  // namespace

// Reading handles the one section the stream stands at, while writing puts out the windows of the
// whole circuit in one call.
int PerformanceSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadPerformanceWindow(stream);
  // Windows go out grouped by kind, and within a kind in the order of the list: kinds 2, 0, 2 are
  // written as 0, 2, 2. A window's kind must lie below kAnalysisKindCount for this loop to reach
  // it.
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    for (PerformanceWindowRecord& window : FileData(stream).performanceWindows) {
      if (window.kind == kind) WritePerformanceWindow(stream, window);
    }
  }
  return stream.error();
}

// Written with its performance window. A curve section read without a performance window before
// it belongs to nothing and is kept with the file's other unread sections.
int PerformanceWaveFormSection(CCirIO& stream) {
  // Nothing is left to write here, because WritePerformanceWindow has already put out each
  // window's curves behind it.
  if (stream.mode() != kStreamRead) return stream.error();
  // The owner is a record inside the performanceWindows list, so the pointer holds only until
  // another window is added to that list.
  PerformanceWindowRecord* window = stream.performanceOwner;
  if (window == nullptr) return KeepCircuitSection(stream);
  // The curve is added before its keys are read, so a section without keys still gives a curve
  // with default values, and the curves keep the order of their sections.
  window->curves.emplace_back();
  PlotSpec& curve = window->curves.back();
  return ReadSectionKeys(stream, [&](const std::string& key, const std::string& value) {
    // Keys of no plot specification are passed over.
    ReadPlotSpecKey(curve, key, value);
    return KeyUse::kKnown;
  });
}

// Works as PerformanceSection does, with the same grouping by kind. No owner has to be remembered
// for later sections, since the single plot specification is read with the window.
int MonteCarloSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadMonteCarloWindow(stream);
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    for (MonteCarloWindowRecord& window : FileData(stream).monteCarloWindows) {
      if (window.kind == kind) WriteMonteCarloWindow(stream, window);
    }
  }
  return stream.error();
}
