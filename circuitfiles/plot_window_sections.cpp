// Performance, Performance WaveForm and Monte Carlo sections: one section per performance or
// Monte Carlo window of the circuit, each followed by the window's Tools and AObject sections, and
// a performance window's by one Performance WaveForm section per curve.
#include <string>
#include <vector>

#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/analysis_sections.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/kept_plot_sections.h"
#include "core/decimal_text.h"
#include "core/text_format.h"
#include "core/text_stream.h"

namespace {

void WritePlotSpecKeys(CCirIO& stream, const PlotSpec& spec, int which) {
  for (const auto& [key, value] : PlotSpecKeys(spec, which, IsVersion6(stream))) stream.WriteKeyText(key, value);
}

// The print-preview arrangement without a kind letter.
void WriteWindowPrintPreview(CCirIO& stream, const PrintPreviewSetting& setting) {
  stream.WriteKeyText("PrintPreview", StrSprintf("%s,%.16g,%.16g,%.16g,%.16g", setting.on != 0 ? "On" : "Off",
                                                 setting.values[0], setting.values[1], setting.values[2],
                                                 setting.values[3]));
}

// The Tools and AObject sections after a window's own section.
void WriteWindowFollowers(CCirIO& stream, PlotWindowRecord& window) {
  stream.toolsOwner = &window.tools;
  ToolsSection(stream);
  stream.toolsOwner = nullptr;
  WriteVerbatimSections(stream, window.objects);
}

int ReadWindowFollowers(CCirIO& stream, PlotWindowRecord& window) {
  window.objects.clear();
  stream.toolsOwner = &window.tools;
  const int result = ReadFollowingSections(stream, window.objects, false);
  stream.toolsOwner = nullptr;
  return result;
}

// Keys both window kinds read alike; false for another key.
bool ReadSharedKey(PlotWindowRecord& window, const std::string& key, const std::string& value) {
  if (key == "TITLE") {
    window.title = value;
  } else if (key == "AUTOTITLE") {
    window.autoTitle = IsYes(value);
  } else if (key == "WINDOW PLACEMENT") {
    ParsePlacement(value, window.placement);
  } else if (key == "PRINTPREVIEW") {
    ReadPrintPreview(value, window.printPreview);
  } else if (key == "FONT") {
    ParseFont(value, window.font);
  } else if (key == "OBJECT DEFAULT FONT") {
    ParseFont(value, window.objectFont);
  } else if (key == "WINBACKGROUND COLOR") {
    window.windowBackground = ParseColorIndex(value);
  } else if (key == "SELECT COLOR") {
    window.selectColor = ParseColorIndex(value);
  } else if (key == "SELECT BOX COLOR") {
    window.selectBoxColor = ParseColorIndex(value);
  } else {
    return false;
  }
  return true;
}

uint8_t WindowColorByte(int32_t color) { return static_cast<uint8_t>(color); }

// ---- Performance

void WritePerformanceWindow(CCirIO& stream, PerformanceWindowRecord& w) {
  const bool v6 = IsVersion6(stream);
  stream.WriteSectionHeader("Performance");
  stream.WriteKeyAnalysis(w.kind);
  stream.WriteKeyText("Title", w.title);
  stream.WriteKeyYesNo("AutoTitle", w.autoTitle);
  stream.WriteKeyPlacement("Window Placement", w.placement);
  WriteWindowPrintPreview(stream, w.printPreview);
  stream.WriteKeyFont("Font", w.font);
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
  stream.WriteKeyOnOff("ScaleColor", 1);
  stream.WriteKeyYesNo("Same Y Scales", w.sameYScales);
  stream.WriteKeyInt("Options", static_cast<int32_t>(w.options));
  if (v6) stream.WriteKeyBool("Horizontal Cursor", w.horizontalCursor);
  for (const std::string& line : w.keptLines) stream.WriteLineAsRead(line);
  WriteWindowFollowers(stream, w);
  for (const PlotSpec& curve : w.curves) {
    stream.WriteSectionHeader("Performance WaveForm");
    WritePlotSpecKeys(stream, curve, kPlotSpecKeysPerformance);
  }
}

int ReadPerformanceWindow(CCirIO& stream) {
  auto& windows = FileData(stream).performanceWindows;
  PerformanceWindowRecord* window = nullptr;
  stream.performanceOwner = nullptr;
  std::vector<std::string>* lines = nullptr;
  const int result = ReadSectionKeys(
      stream,
      [&](const std::string& key, const std::string& value) {
        if (key == "ANALYSIS") {
          const int kind = AnalysisKindFromText(value);
          if (kind < 0) return KeyUse::kEndSection;
          windows.emplace_back();
          window = &windows.back();
          window->kind = kind;
          lines = &window->keptLines;
          stream.analysisKind = kind;
          return KeyUse::kKnown;
        }
        if (window == nullptr) return KeyUse::kKnown;  // before the key that makes the window
        PerformanceWindowRecord& w = *window;
        if (ReadSharedKey(w, key, value)) {
        } else if (key == "GRID COLOR") {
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
          return KeyUse::kUnknown;
        }
        return KeyUse::kKnown;
      },
      &lines);
  if (result != 0 || window == nullptr) return result;
  // The window owns the Performance WaveForm sections that come after its Tools and objects.
  stream.performanceOwner = window;
  return ReadWindowFollowers(stream, *window);
}

// ---- Monte Carlo

void WriteMonteCarloWindow(CCirIO& stream, MonteCarloWindowRecord& w) {
  stream.WriteSectionHeader("Monte Carlo");
  stream.WriteKeyAnalysis(w.kind);
  stream.WriteKeyText("Title", w.title);
  stream.WriteKeyYesNo("AutoTitle", w.autoTitle);
  stream.WriteKeyPlacement("Window Placement", w.placement);
  WriteWindowPrintPreview(stream, w.printPreview);
  stream.WriteKeyFont("Font", w.font);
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
  WritePlotSpecKeys(stream, w.spec, kPlotSpecKeysMonteCarlo);
  for (const std::string& line : w.keptLines) stream.WriteLineAsRead(line);
  WriteWindowFollowers(stream, w);
}

int ReadMonteCarloWindow(CCirIO& stream) {
  auto& windows = FileData(stream).monteCarloWindows;
  MonteCarloWindowRecord* window = nullptr;
  stream.performanceOwner = nullptr;
  std::vector<std::string>* lines = nullptr;
  const int result = ReadSectionKeys(
      stream,
      [&](const std::string& key, const std::string& value) {
        if (key == "ANALYSIS") {
          const int kind = AnalysisKindFromText(value);
          if (kind < 0) return KeyUse::kEndSection;
          windows.emplace_back();
          window = &windows.back();
          window->kind = kind;
          lines = &window->keptLines;
          stream.analysisKind = kind;
          return KeyUse::kKnown;
        }
        if (window == nullptr) return KeyUse::kKnown;
        MonteCarloWindowRecord& w = *window;
        if (ReadSharedKey(w, key, value)) {
        } else if (key == "BACKGROUNDCOLOR") {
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
        } else if (!ReadPlotSpecKey(w.spec, key, value)) {
          return KeyUse::kUnknown;
        }
        return KeyUse::kKnown;
      },
      &lines);
  if (result != 0 || window == nullptr) return result;
  return ReadWindowFollowers(stream, *window);
}

}  // namespace

int PerformanceSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadPerformanceWindow(stream);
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
  if (stream.mode() != kStreamRead) return stream.error();
  PerformanceWindowRecord* window = stream.performanceOwner;
  if (window == nullptr) return KeepCircuitSection(stream);
  window->curves.emplace_back();
  PlotSpec& curve = window->curves.back();
  return ReadSectionKeys(stream, [&](const std::string& key, const std::string& value) {
    // Keys of no plot specification are passed over.
    ReadPlotSpecKey(curve, key, value);
    return KeyUse::kKnown;
  });
}

int MonteCarloSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadMonteCarloWindow(stream);
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    for (MonteCarloWindowRecord& window : FileData(stream).monteCarloWindows) {
      if (window.kind == kind) WriteMonteCarloWindow(stream, window);
    }
  }
  return stream.error();
}
