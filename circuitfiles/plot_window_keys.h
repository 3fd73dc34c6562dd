// What the sections of the performance, 3D and Monte Carlo windows share: the keys every one
// begins with, the keys all read alike, the Tools and AObject sections that follow a window's own
// section, and the reading of one window's section into a record of its kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/plot_window_records.h"

class CCirIO;

// "[section]", then Analysis, Title, AutoTitle, Window Placement, PrintPreview (without a kind
// letter) and Font.
void WritePlotWindowHead(CCirIO& stream, const char* section, const PlotWindowRecord& window);
// A colour slot as the section's colour keys write it.
inline uint8_t WindowColorByte(int32_t color) { return static_cast<uint8_t>(color); }
// The plot specification's keys for the window kind (kPlotSpecKeys...).
void WritePlotSpec(CCirIO& stream, const PlotSpec& spec, int which);
// The key lines of the window's own section that were not read, then its Tools and AObject
// sections.
void WriteWindowTail(CCirIO& stream, PlotWindowRecord& window);
// Reads the Tools and AObject sections that follow a window's own section into its record.
int ReadWindowFollowers(CCirIO& stream, PlotWindowRecord& window);
// The keys every window reads alike (Title, AutoTitle, Window Placement, PrintPreview, Font,
// Object Default Font, WinBackGround Color, Select Color, Select Box Color); false for another.
bool ReadSharedWindowKey(PlotWindowRecord& window, const std::string& key, const std::string& value);

// Reads one window's section: its Analysis key appends a record of that kind to `windows` (keys
// before it are passed over; an unknown kind ends the section without a window); every other key
// goes to ReadSharedWindowKey and then to `read_key`, and the keys neither knows are kept with
// the record. The window, or null when the section made none, is left in `made`. Returns the
// stream's error.
template <typename Record, typename ReadKey>
int ReadPlotWindowSection(CCirIO& stream, std::vector<Record>& windows, ReadKey&& read_key, Record*& made) {
  made = nullptr;
  stream.performanceOwner = nullptr;
  std::vector<std::string>* lines = nullptr;
  return ReadSectionKeys(
      stream,
      [&](const std::string& key, const std::string& value) {
        if (key == "ANALYSIS") {
          const int kind = AnalysisKindFromText(value);
          if (kind < 0) return KeyUse::kEndSection;
          windows.emplace_back();
          made = &windows.back();
          made->kind = kind;
          lines = &made->keptLines;
          stream.analysisKind = kind;
          return KeyUse::kKnown;
        }
        if (made == nullptr) return KeyUse::kKnown;  // before the key that makes the window
        if (ReadSharedWindowKey(*made, key, value) || read_key(*made, key, value)) return KeyUse::kKnown;
        return KeyUse::kUnknown;
      },
      &lines);
}
