// The docking layout of the main window's bars (the six main tool bars, the nine component
// palettes and any other bar), kept from one run to the next in the bar-layout profile: an INI
// file in the user's config folder. A summary section "General-Summary" holds the counts and the
// screen size; each bar has a section of its own: "Tool-Bar%d" (bar id - 14900) for the main
// bars, "Component-Bar%d" (bar id - 14950) for the palettes and "General-Bar%d" (in saving
// order) for the others. Sections of the file that are not the layout's are kept when it is
// saved again.
#pragma once

#include <string>
#include <vector>

constexpr int kFirstPaletteBarId = 14950;
constexpr int kMaxSavedMainBars = 6;
constexpr int kMaxSavedPalettes = 9;

// Where a docked bar sits.
enum class DockSide { top = 0, bottom = 1, left = 2, right = 3 };

struct BarLayoutEntry {
  int bar_id = 0;
  int visible = 1;
  int floating = 0;
  int horizontal = 1;
  int x = 0;  // the floating window's place, or the bar's place on its dock
  int y = 0;
  DockSide side = DockSide::top;
  int row = 0;  // the bar's dock row, counted from the window's edge
  int order = 0;  // its place in that row
};

// The layout of all the bars, as the profile keeps it.
struct CDockState2 {
  int screen_width = 0;
  int screen_height = 0;
  std::vector<BarLayoutEntry> bars;  // general bars, then main bars, then palettes

  // Reads the layout. A missing file or section gives an empty layout; counts above 6 main bars
  // or 9 palettes are cut and entries whose bar id is 0 are dropped. Values that are no numbers
  // read as 0.
  static CDockState2 LoadState(const std::string& path);
  // Writes the layout through a temporary file; the sections of the file that are not the
  // layout's stay. Returns 0 or the error of the failed save (the file then stays as it was).
  int SaveState(const std::string& path) const;
};

// The profile's path: "toolbars.ini" in the user's config folder.
std::string BarLayoutProfilePath();

// The layout in a profile's text (as LoadState reads it).
CDockState2 ParseBarLayout(const std::string& text);
// The file's new text for the layout, with the other sections of `old_text` kept.
std::string FormatBarLayout(const CDockState2& layout, const std::string& old_text);
