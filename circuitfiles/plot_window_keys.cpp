/*
 * Writes and reads the parts that several kinds of plot window have in common, moving values
 * between a window record and the circuit stream. The head opens the section, and the tail must
 * come last because it starts further sections. While Tools data is handled, the stream points at
 * the record's own tools.
 */
#include "circuitfiles/plot_window_keys.h"

#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/kept_plot_sections.h"
#include "core/text_format.h"
#include "core/text_stream.h"

// Analysis comes straight after the header because ReadPlotWindowSection passes over any key
// before it.
void WritePlotWindowHead(CCirIO& stream, const char* section, const PlotWindowRecord& window) {
  stream.WriteSectionHeader(section);
  stream.WriteKeyAnalysis(window.kind);
  stream.WriteKeyText("Title", window.title);
  stream.WriteKeyYesNo("AutoTitle", window.autoTitle);
  stream.WriteKeyPlacement("Window Placement", window.placement);
  const PrintPreviewSetting& setting = window.printPreview;
  stream.WriteKeyText("PrintPreview", StrSprintf("%s,%.16g,%.16g,%.16g,%.16g", setting.on != 0 ? "On" : "Off",
                                                 setting.values[0], setting.values[1], setting.values[2],
                                                 setting.values[3]));
  stream.WriteKeyFont("Font", window.font);
}

void WritePlotSpec(CCirIO& stream, const PlotSpec& spec, int which) {
  // The key list depends on the window kind and on whether the stream is version 6.
  for (const auto& [key, value] : PlotSpecKeys(spec, which, IsVersion6(stream))) stream.WriteKeyText(key, value);
}

void WriteWindowTail(CCirIO& stream, PlotWindowRecord& window) {
  // These lines belong to the window's own section, so they must go out before the Tools header
  // starts another.
  for (const std::string& line : window.keptLines) stream.WriteLineAsRead(line);
  stream.toolsOwner = &window.tools;
  ToolsSection(stream);
  stream.toolsOwner = nullptr;
  WriteVerbatimSections(stream, window.objects);
}

int ReadWindowFollowers(CCirIO& stream, PlotWindowRecord& window) {
  // Cleared first, so a repeated read replaces the objects instead of adding to them.
  window.objects.clear();
  stream.toolsOwner = &window.tools;
  const int result = ReadFollowingSections(stream, window.objects, false);
  // Reset so that the stream keeps no pointer to a record that may move or be destroyed.
  stream.toolsOwner = nullptr;
  return result;
}

// Keys are compared exactly, so they must arrive in upper case. False leaves the record untouched
// and lets the caller try its own keys.
bool ReadSharedWindowKey(PlotWindowRecord& window, const std::string& key, const std::string& value) {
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
