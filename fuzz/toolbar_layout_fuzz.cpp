// The tool-bar layout from any bytes: the tool-bar sections of the settings file (the main
// buttons, the window kinds' sets and positions, the component buttons' names and glyphs, the
// palette names) and the bar-layout profile. The promises:
// - the sections never change how many records a set has, and a position stays top or left;
// - the settings the program saves read back into the same file;
// - the profile's reader keeps at most 6 main bars and 9 palettes, none with bar id 0, and what
//   it read is written and read back as the same layout.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/bar_layout.h"
#include "app/settings_data_file.h"
#include "app/startup_state.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "engine/simulation_options.h"
#include "framework/window_button_sets.h"
#include "fuzz/fuzz_support.h"

namespace {

const std::filesystem::path& SettingsFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path = fuzz::PrivateFolder() / "config";
    std::filesystem::create_directories(path);
    ::setenv("QUANTEREL_CONFIG_DIR", path.c_str(), 1);
    ::setenv("QUANTEREL_DATA_DIR", (fuzz::PrivateFolder() / "data").c_str(), 1);
    return path;
  }();
  return folder;
}

void StartUp(const std::filesystem::path& path) {
  fuzz::ResetForInput();
  FreeProgramDirectory();
  InitProgramDirectory();
  ResetStartupState();
  ResetSettingsDataFile();
  ResetSimulationOptions();
  RecentFileList().Init(8, "FILE_", "");
  SetSettingsFilePath(path.string());
  SetCurrentScreenSize(1280, 1024);
}

void CheckSets() {
  if (MainButtonRecords().size() != 54) fuzz::Fail("the main buttons stay 54 records");
  for (int kind : ToolBarKinds()) {
    const WindowButtonSet* set = GetToolBarButtonSet(kind);
    if (set->position != kToolBarTop && set->position != kToolBarLeft) fuzz::Fail("a position is top or left");
    for (const ButtonRecord& record : set->records) {
      if (record.visible != 0 && record.visible != 1) fuzz::Fail("a visible value is 0 or 1");
    }
  }
}

bool SameEntry(const BarLayoutEntry& a, const BarLayoutEntry& b) {
  return a.bar_id == b.bar_id && a.visible == b.visible && a.floating == b.floating && a.horizontal == b.horizontal &&
         a.x == b.x && a.y == b.y && a.side == b.side && a.row == b.row && a.order == b.order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::string bytes(input.Rest());

  if (mode & 1) {
    const CDockState2 layout = ParseBarLayout(bytes);
    int main_bars = 0, palettes = 0;
    for (const BarLayoutEntry& entry : layout.bars) {
      if (entry.bar_id == 0) fuzz::Fail("no entry without a bar id");
      if (entry.bar_id >= kFirstMainBarId && entry.bar_id < kFirstMainBarId + kMainBarCount) ++main_bars;
      if (entry.bar_id >= kFirstPaletteBarId && entry.bar_id < kFirstPaletteBarId + kPaletteCount) ++palettes;
    }
    if (main_bars > kMaxSavedMainBars || palettes > kMaxSavedPalettes) fuzz::Fail("the counts are cut");
    // What was read, written and read again, is the same layout (a bar saved twice keeps its first
    // entry).
    const CDockState2 again = ParseBarLayout(FormatBarLayout(layout, bytes));
    const CDockState2 twice = ParseBarLayout(FormatBarLayout(again, {}));
    if (again.bars.size() != twice.bars.size()) fuzz::Fail("the layout reads back");
    for (size_t i = 0; i < again.bars.size(); ++i) {
      if (!SameEntry(again.bars[i], twice.bars[i])) fuzz::Fail("the layout reads back");
    }
    return 0;
  }

  const std::filesystem::path path = SettingsFolder() / "qntr.dat";
  fuzz::WriteFile(path, "[Main]\r\nFileType=QNTR.DAT\r\nVersion=" + std::string(mode & 2 ? "5.40" : "6.00") +
                            "\r\n" + bytes);
  StartUp(path);
  const int loaded = LoadStartupSettings();
  CheckSets();
  if (loaded != 0) return 0;
  if (SaveSettingsDataFile() != 0) fuzz::Fail("the settings are saved to a writable folder");
  const std::string written = fuzz::ReadFile(path);
  StartUp(path);
  if (LoadStartupSettings() != 0) fuzz::Fail("the saved settings read back");
  CheckSets();
  if (SaveSettingsDataFile() != 0) fuzz::Fail("the read-back settings save");
  if (fuzz::ReadFile(path) != written) fuzz::Fail("saving what was read back gives the same file");
  return 0;
}
