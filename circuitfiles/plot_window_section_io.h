// What the sections of the windows that measure an analysis's runs share (Performance, Monte
// Carlo, Graph 3D): each opens with the analysis kind, which makes the window's record, holds the
// keys every kind keeps alike (title, placement, print arrangement, fonts, window and selection
// colours) beside its own, keeps the key lines it does not know, and is followed by the window's
// Tools and AObject sections.
#pragma once

#include <string>
#include <vector>

#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/plot_window_records.h"

// The section header and the keys every kind opens with: Analysis, Title, AutoTitle, Window
// Placement, PrintPreview (without a kind letter) and Font.
void WritePlotWindowHead(CCirIO& stream, const char* section, const PlotWindowRecord& window);
// "Select Color" and "Select Box Color" (6.00 files only).
void WritePlotWindowSelectColors(CCirIO& stream, const PlotWindowRecord& window);
// The record's kept key lines, then its Tools and AObject sections.
void WritePlotWindowTail(CCirIO& stream, PlotWindowRecord& window);
// A window colour key's value: the slot as the file's colour byte.
inline uint8_t PlotWindowColorByte(int32_t color) { return static_cast<uint8_t>(color); }

// A key every kind reads alike into the record; false for another key.
bool ReadPlotWindowKey(PlotWindowRecord& window, const std::string& key, const std::string& value);
// The Tools and AObject sections that follow a window's section.
int ReadPlotWindowFollowers(CCirIO& stream, PlotWindowRecord& window);

// Reads one window's section: "Analysis" appends a record to `windows` (an unknown kind passes
// the section over and makes none), the shared keys go into it, any other key to
// `own_key(record, key, value)`, which answers whether it knew it; unknown keys are kept with the
// record. Then the window's Tools and AObject sections. `made` receives the record (null when
// none was made). Returns the stream's error.
template <class Record, class OwnKey>
int ReadPlotWindowSection(CCirIO& stream, std::vector<Record>& windows, OwnKey&& own_key, Record** made = nullptr) {
  Record* window = nullptr;
  std::vector<std::string>* lines = nullptr;
  stream.performanceOwner = nullptr;
  if (made != nullptr) *made = nullptr;
  const int result = ReadSectionKeys(
      stream,
      [&](const std::string& key, const std::string& value) {
        if (key == "ANALYSIS") {
          const int kind = AnalysisKindFromText(value);
          if (kind < 0) return KeyUse::kEndSection;
          window = &windows.emplace_back();
          window->kind = kind;
          lines = &window->keptLines;
          stream.analysisKind = kind;
          return KeyUse::kKnown;
        }
        if (window == nullptr) return KeyUse::kKnown;  // before the key that makes the window
        if (ReadPlotWindowKey(*window, key, value) || own_key(*window, key, value)) return KeyUse::kKnown;
        return KeyUse::kUnknown;
      },
      &lines);
  if (result != 0 || window == nullptr) return result;
  if (made != nullptr) *made = window;
  return ReadPlotWindowFollowers(stream, *window);
}
