#include "app/settings_data_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/last_used.h"
#include "editors/schematic/schematic_search.h"
#include "app/startup_state.h"
#include "app/calculator.h"
#include "app/tips_file.h"
#include "app/preferences_settings.h"
#include "app/toolbar_settings.h"
#include "app/user_names_ini.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/format_code.h"
#include "core/kept_lines.h"
#include "core/key_value_parsers.h"
#include "core/last_error.h"
#include "core/product_name.h"
#include "core/preferences.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "plots/probe_menu_defaults.h"
#include "editors/text_search.h"
#include "engine/simulation_options.h"
#include "framework/color_slots.h"
#include "framework/print_settings.h"
#include "libraries/components/library_file_sections.h"
#include "libraries/components/recent_components.h"

namespace {

using SectionHandlerFunction = int (*)(CIODat& stream);

// One row of the section table: the section's name and the handler that reads and writes it.
// A row without a handler is a section whose owner this build does not have yet: it is kept
// verbatim from reading to writing.
struct SectionHandler {
  const char* name;
  SectionHandlerFunction handler;
};

int DataFileHeaderSection(CIODat& stream);
int GlobalSettingsSection(CIODat& stream);
int RecentFilesSection(CIODat& stream);
int PalettesFileSection(CIODat& stream) { return PalettesSection(stream); }

constexpr SectionHandler kSectionTable[] = {
    {"Main", DataFileHeaderSection},
    {"Global Settings", GlobalSettingsSection},
    {"Preferences", PreferencesSection},
    {"Palettes", PalettesFileSection},
    {"Printer", [](CIODat& stream) { return PrinterSection(stream); }},
    {"Tool Windows", ReadWriteToolWindows},
    {"Component Palette", ReadWritePaletteNames},
    {"Main Toolbar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "Main Toolbar"); }},
    {"Cir Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "Cir Default ToolBar"); }},
    {"Txt Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "Txt Default ToolBar"); }},
    {"LBR Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "LBR Default ToolBar"); }},
    {"G2D Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "G2D Default ToolBar"); }},
    {"G3D Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "G3D Default ToolBar"); }},
    {"PFM Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "PFM Default ToolBar"); }},
    {"MCL Default ToolBar", [](CIODat& stream) { return ReadWriteToolBarSet(stream, "MCL Default ToolBar"); }},
    {"Tool Bitmaps", [](CIODat& stream) { return ReadWriteToolBitmaps(stream, SettingsFileVersionRead()); }},
    {"Last Loaded Files", RecentFilesSection},
    {"Last Used Components", [](CIODat& stream) { return RecentComponentsSection(stream); }},
    {"Last Used Calculator Expressions", [](CIODat& stream) { return CalculatorExpressionsSection(stream); }},
    {"Last Used Schematic Search Text", [](CIODat& stream) { return SchematicSearchTextSection(stream); }},
    {"Last Used Text Area Search Text", [](CIODat& stream) { return TextSearchSection(stream); }},
    {"Last Used Text Area Replace Text", [](CIODat& stream) { return TextReplaceSection(stream); }},
    {"Component Files", [](CIODat& stream) { return ComponentFilesSection(stream); }},
    {"Shape Files", [](CIODat& stream) { return ShapeFilesSection(stream); }},
    {"Probe", [](CIODat& stream) { return ProbeSettingsSection(stream); }},
    {"Tip", [](CIODat& stream) { return TipSection(stream); }},
};
static_assert(std::size(kSectionTable) == 26);

constexpr char kFileTypeSettingsDataFile[] = "QNTR.DAT";
constexpr int32_t kCurrentVersion = 0x60000;  // 6.00
constexpr int32_t kOlderLayoutVersion = 0x5001E;  // 5.30
constexpr char kBadFileSuffix[] = ".bad";
constexpr char kOlderLayoutSuffix[] = ".old";
constexpr int kMessageOlderLayoutKept = 19953;
// The older layout keeps at most 5 print title texts and 8 recent files.
constexpr int32_t kOlderRecentFileCapacity = 8;

// Two section headers name the same section by the reader's rule (MatchSection): the first
// letter of the name as written, the rest in any case.
bool SameSettingsSection(std::string_view first, std::string_view second) {
  if (first.size() >= 2 && second.size() >= 2 && first[1] != second[1]) return false;
  return EqualsNoCase(first, second);
}

// What the file owns between start-up and the save at exit.
struct SettingsFileState {
  std::string path;
  int screen_width = 0;
  int screen_height = 0;
  bool screen_changed = false;
  WindowPlacement main_window_placement;
  KeptLines kept{SameSettingsSection};
  // The file on disk could not be read as settings: keep it before writing over it.
  bool keep_unreadable_file = false;
  // The file on disk has the older layout, of which this build keeps only part: keep it before
  // the first save in the new layout.
  bool keep_older_layout_file = false;
  int32_t version_read = 0;
};

SettingsFileState& StateSettingsDataFile() {
  static SettingsFileState state;
  return state;
}

std::string ScreenText() {
  return std::to_string(StateSettingsDataFile().screen_width) + "," + std::to_string(StateSettingsDataFile().screen_height);
}

int DataFileHeaderSection(CIODat& stream) {
  if (stream.mode() != kStreamRead) {
    stream.WriteKeyText("FileType", kFileTypeSettingsDataFile);
    stream.WriteKeyText("Version", VersionText(kCurrentVersion));
    stream.WriteKeyText("Program", kProductName);
    stream.WriteKeyText("QNTRDATA", DataDirectory());
    return stream.WriteKeyText("Screen", ScreenText());
  }
  bool valid = false;
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    if (key == "FILETYPE") {
      valid = EqualsNoCase(value, kFileTypeSettingsDataFile);
    } else if (key == "SCREEN") {
      const size_t comma = value.find(',');
      const int width = DecimalInt32(value.substr(0, comma));
      const int height = comma == std::string::npos ? 0 : DecimalInt32(value.substr(comma + 1));
      StateSettingsDataFile().screen_changed = width != StateSettingsDataFile().screen_width || height != StateSettingsDataFile().screen_height;
    } else if (key == "VERSION") {
      StateSettingsDataFile().version_read = ParseVersionText(value);
    } else if (key == "QNTRDATA") {
      SetDataDirectory(value);
    } else if (key != "PROGRAM") {
      stream.KeepLine();
    }
  }
  return valid ? stream.error() : kErrorReported;
}

int GlobalSettingsSection(CIODat& stream) { return SimulationOptionsSection(stream); }

int RecentFilesSection(CIODat& stream) { return RecentFileList().Section(stream); }

// The row of a section line: its first letter must be the upper-case first letter of the name,
// the rest matches in any case.
const SectionHandler* MatchSection(const std::string& line) {
  for (const SectionHandler& row : kSectionTable) {
    if (line.size() < 2 || line[1] != ToUpperChar(row.name[0])) continue;
    if (EqualsNoCase(line, "[" + std::string(row.name) + "]")) return &row;
  }
  return nullptr;
}

int ReadSections(CIODat& stream) {
  std::string current;
  stream.NextKeyLine(current);
  // A file without its [Main] section and file type (a text file of another kind, a file in
  // another encoding) is not a settings file.
  bool header_read = false;
  while (!current.empty()) {
    const SectionHandler* row = MatchSection(current);
    const int result = row != nullptr && row->handler != nullptr ? row->handler(stream) : stream.SkipSection();
    if (result != 0) return result;
    if (row != nullptr && row->handler == DataFileHeaderSection) header_read = true;
    // A handler and a skip both stop at the next section line (or the end of the file).
    current = stream.section_name();
  }
  if (stream.error() != 0) return stream.error();
  return header_read ? 0 : kErrorUnrecognisedFileHeader;
}

int WriteSections(CIODat& stream) {
  for (const SectionHandler& row : kSectionTable) {
    const std::string header = "[" + std::string(row.name) + "]";
    if (row.handler == nullptr && StateSettingsDataFile().kept.Find(header) == nullptr) continue;
    stream.WriteSectionHeader(row.name);
    if (row.handler != nullptr) {
      if (const int result = row.handler(stream); result != 0) return result;
    }
  }
  return stream.error();
}

// Reads `count` one-field records of the older layout and drops them.
int SkipOlderTexts(CIODat& stream, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (const int result = stream.FieldText(text, kFieldEndsLine); result != 0) return result;
  }
  return 0;
}

// The older fixed layout, after its first field. What this build keeps is stored: the data
// directory, the simulation options, the option word with two number formats and the node
// recalculation threshold, and the recent files. The fonts, the print titles and the status-bar
// setting are read past; their owners are built later.
int ReadOlderLayout(CIODat& stream) {
  std::string text;
  if (int result = stream.FieldText(text, kFieldEndsLine); result != 0) return result;
  SetDataDirectory(text);

  // The simulation options record; the two number formats and the node-recalculation setting
  // it ends with belong to the preferences.
  FormatCode tag_format;
  FormatCode node_voltage_format;
  int32_t node_recalc = 0;
  if (int result = SimulationOptionsFileSection(stream, tag_format, node_voltage_format, node_recalc);
      result != 0) {
    return result;
  }
  int32_t count = 0;

  // Font records: a 16-bit field, three one-byte fields and a face name.
  if (int result = stream.FieldInt32(count, kFieldEndsLine); result != 0) return result;
  if (int result = stream.CheckCount(count, 5); result != 0) return result;
  for (int32_t i = 0; i < count; ++i) {
    int16_t height = 0;
    uint8_t byte = 0;
    stream.FieldInt16(height, 0);
    for (int k = 0; k < 3; ++k) stream.FieldUInt8(byte, 0);
    if (int result = stream.FieldText(text, kFieldEndsLine); result != 0) return result;
  }

  uint32_t option_word = 0;
  if (int result = stream.FieldUInt32(option_word, kFieldEndsLine); result != 0) return result;
  // The older layout's word has no Inertial Cancellation choice of the user's: it is on.
  SetOperationalOptions(static_cast<int>(option_word) | kOptionDigitalEngineFlag);
  Preferences().tag_format = tag_format;
  Preferences().node_voltage_format = node_voltage_format;
  Preferences().node_recalc_threshold = node_recalc;

  // Print title texts.
  if (int result = stream.FieldInt32(count, kFieldEndsLine); result != 0) return result;
  if (int result = stream.CheckCount(count, 1); result != 0) return result;
  if (int result = SkipOlderTexts(stream, count); result != 0) return result;

  // Records of two 32-bit fields and an integer pair, read and not kept.
  if (int result = stream.FieldInt32(count, kFieldEndsLine); result != 0) return result;
  if (int result = stream.CheckCount(count, 4); result != 0) return result;
  for (int32_t i = 0; i < count; ++i) {
    int32_t first = 0, second = 0;
    stream.FieldInt32(first, 0);
    stream.FieldInt32(second, 0);
    if (int result = stream.FieldIntPair(first, second, kFieldEndsLine); result != 0) return result;
  }

  int32_t status_bar_visible = 1;
  if (int result = stream.FieldInt32(status_bar_visible, kFieldEndsLine); result != 0) return result;

  // The recent files: entries 1 onward of a list of 8; more texts than that are read past.
  if (int result = stream.FieldInt32(count, kFieldEndsLine); result != 0) return result;
  if (int result = stream.CheckCount(count, 1); result != 0) return result;
  std::vector<std::string> files;
  for (int32_t i = 0; i < count; ++i) {
    if (int result = stream.FieldText(text, kFieldEndsLine); result != 0) return result;
    if (static_cast<int32_t>(files.size()) < kOlderRecentFileCapacity) files.push_back(text);
  }
  CLastUsed& recent = RecentFileList();
  recent.SetCapacity(kOlderRecentFileCapacity);
  // The list puts each text it is given at the front: give them last first.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    if (!it->empty()) recent.Add(*it);
  }
  return 0;
}

// The first field of the file, read by a stream of its own so that the file's stream starts at
// the first line for the sectioned layout.
std::string FirstField(const std::string& path) {
  CIO peek;
  std::string field;
  if (peek.OpenReadPlain(path) == 0) peek.ReadField(field);
  peek.Close();
  return field;
}

bool IsOlderLayoutMark(const std::string& field) { return field == "5.3" || field == "5.30"; }

// Keeps the file that could not be read beside it as qntr.dat.bad, replacing an older one.
int KeepUnreadableFile() {
  std::error_code error;
  const std::string& path = StateSettingsDataFile().path;
  if (!std::filesystem::exists(path, error)) return 0;
  std::filesystem::copy_file(path, path + kBadFileSuffix, std::filesystem::copy_options::overwrite_existing,
                             error);
  return error ? SystemErrorCode(error.value()) : 0;
}

// Keeps the file of the older layout beside it as qntr.dat.old, replacing an older copy.
int KeepOlderLayoutFile() {
  std::error_code error;
  const std::string& path = StateSettingsDataFile().path;
  if (!std::filesystem::exists(path, error)) return 0;
  std::filesystem::copy_file(path, path + kOlderLayoutSuffix, std::filesystem::copy_options::overwrite_existing,
                             error);
  return error ? SystemErrorCode(error.value()) : 0;
}

}  // namespace

const std::string& SettingsFilePath() { return StateSettingsDataFile().path; }

void SetSettingsFilePath(const std::string& path) { StateSettingsDataFile().path = path; }

void SetCurrentScreenSize(int width, int height) {
  StateSettingsDataFile().screen_width = width;
  StateSettingsDataFile().screen_height = height;
}

bool ScreenChanged() { return StateSettingsDataFile().screen_changed; }

WindowPlacement& MainWindowPlacement() { return StateSettingsDataFile().main_window_placement; }

int32_t SettingsFileVersionRead() { return StateSettingsDataFile().version_read; }

void ApplyDefaultSettings() {
  SetDataDirectory("");
  SetDefaultOptionTexts(kDefaultEveryText);
  ApplyDefaultToolBarSettings();
  InitDefaultPalettes();
  ApplyDefaultCalculatorHistory();
  ApplyDefaultTipSettings();
  ClearRecentComponents();
  ApplyDefaultPrintSettings(ProgramPrintSettings());
  // The palettes' placement, the colours and fonts of each window kind get their defaults here
  // as their owners are built.
  ResetProbeMenuDefaults();
  StateSettingsDataFile().kept.Clear();
  StateSettingsDataFile().screen_changed = false;
}

int TransferSettingsDataFile(CIODat& stream) {
  stream.SetKeptLines(&StateSettingsDataFile().kept);
  int result = 0;
  if (stream.mode() == kStreamRead) {
    StateSettingsDataFile().version_read = kCurrentVersion;
    if (IsOlderLayoutMark(FirstField(stream.name()))) {
      std::string mark;
      stream.ReadField(mark);
      StateSettingsDataFile().version_read = kOlderLayoutVersion;
      result = ReadOlderLayout(stream);
    } else {
      result = ReadSections(stream);
    }
    // A file written on a screen of another size keeps everything but the window's place.
    if (result == 0 && StateSettingsDataFile().screen_changed) StateSettingsDataFile().main_window_placement.length = 0;
  } else {
    result = WriteSections(stream);
  }
  const int closed = stream.Close();
  stream.SetKeptLines(nullptr);
  return result != 0 ? result : closed;
}

int LoadStartupSettings() {
  CIODat stream;
  ApplyDefaultSettings();
  ReadUserNamesFromIni();
  StateSettingsDataFile().keep_unreadable_file = false;
  StateSettingsDataFile().keep_older_layout_file = false;
  if (StateSettingsDataFile().path.empty()) return 0;
  if (stream.OpenReadPlain(StateSettingsDataFile().path) != 0) {
    // No settings file yet (or none that can be opened): the defaults stand, without a word.
    ClearLastError();
    return 0;
  }
  const int result = TransferSettingsDataFile(stream);
  ClearLastError();
  if (result != 0) {
    ApplyDefaultSettings();
    StateSettingsDataFile().main_window_placement = WindowPlacement{};
    StateSettingsDataFile().keep_unreadable_file = true;
  } else if (StateSettingsDataFile().version_read == kOlderLayoutVersion) {
    // Only part of the older layout is read: the whole file is kept before it is overwritten.
    StateSettingsDataFile().keep_older_layout_file = true;
    ShowMessage("E", kMessageOlderLayoutKept, StateSettingsDataFile().path, StateSettingsDataFile().path + kOlderLayoutSuffix);
  }
  return result;
}

int SaveSettingsDataFile() {
  if (FatalStartupFlag != 0 || StateSettingsDataFile().path.empty()) return 0;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(StateSettingsDataFile().path).parent_path(), error);
  if (StateSettingsDataFile().keep_unreadable_file) {
    if (const int kept = KeepUnreadableFile(); kept != 0) return kept;
    StateSettingsDataFile().keep_unreadable_file = false;
  }
  if (StateSettingsDataFile().keep_older_layout_file) {
    if (const int kept = KeepOlderLayoutFile(); kept != 0) return kept;
    StateSettingsDataFile().keep_older_layout_file = false;
  }
  CIODat stream;
  if (const int opened = stream.OpenWrite(StateSettingsDataFile().path); opened != 0) return opened;
  const int result = TransferSettingsDataFile(stream);
  if (result == 0) ClearLastError();
  return result;
}

void KeepSettingsFileBeforeSave() { StateSettingsDataFile().keep_unreadable_file = true; }

void ResetSettingsDataFile() {
  StateSettingsDataFile() = SettingsFileState{};
  SetDataDirectory("");
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kSettingsDataFileReset([] {
  ResetSettingsDataFile();
});

}  // namespace
