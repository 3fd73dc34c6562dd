/*
 * Holds the program's preferences, gives them their defaults and reads or writes them as a section
 * of the settings file. One key table, built by KeyTable over whichever preferences object it is
 * given, serves both directions; keys outside that table are handled separately. Reading goes into
 * copies that replace the live values only when the values pass their checks, and then passes the
 * results on to the package option, the engine and the plot defaults. The state sits in one static
 * object that the accessors share. EnsureDefaultPreferences lets other code ask for values before
 * the defaults were given.
 */
#include "app/preferences_settings.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/new_window_defaults.h"
#include "circuit/package_library.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_table.h"
#include "core/log_font.h"
#include "core/preferences.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "engine/gmin_stepping.h"

// The place in this list is the value kept in `patch_color`, and the text is what the settings
// file holds, so reordering changes the meaning of stored values and renaming makes old files
// unreadable for that colour.
const std::array<const char*, 6> kPatchColorNames = {"Clear", "Spectrum", "Gray", "Blue", "Red", "Green"};

namespace {

constexpr int kMessagePreferencesNotRead = 30952;
constexpr size_t kFirstCustomColorKeyLength = 13;  // "CUSTOM_COLOR_"
// The place right after the named rows 0 to 62. It has no row in kDefaultElements and no key in
// the settings file.
constexpr int kElementNoName = 63;
constexpr int kElementNoNameColor = 64;

// Which font an element gets besides the default one.
enum class ElementFont { standard, small, medium, pin, courier };

// The name serves as the element's key in the settings file as well as in the list
// DefaultElementNames returns.
struct DefaultElement {
  const char* name;
  uint8_t color;
  ElementFont font;
};

// The order must match DefaultElementIndex, whose numbers index the same places: "Wire" stands at
// 6, as kElementWire does. A row put in or taken out here shifts the later elements.
constexpr DefaultElement kDefaultElements[kNamedDefaultElements] = {
    {"Status Bar Text", 0, ElementFont::standard},
    {"Circuit Background", 15, ElementFont::standard},
    {"Circuit Object", 4, ElementFont::standard},
    {"Select", 9, ElementFont::standard},
    {"Select Box", 4, ElementFont::standard},
    {"Component", 12, ElementFont::standard},
    {"Wire", 2, ElementFont::standard},
    {"Node Number", 13, ElementFont::small},
    {"Pin", 9, ElementFont::pin},
    {"Node Voltage", 0, ElementFont::standard},
    {"Grid Text", 1, ElementFont::medium},
    {"Circuit Text Area", 4, ElementFont::courier},
    {"Digital Path", 9, ElementFont::standard},
    {"Attribute Text", 2, ElementFont::medium},
    {"Circuit Text Area Comment", 8, ElementFont::standard},
    {"Circuit Text Area Background", 15, ElementFont::standard},
    {"Title Block", 0, ElementFont::standard},
    {"CIR Current", 12, ElementFont::small},
    {"CIR Power", 9, ElementFont::small},
    {"Digital 0", 0, ElementFont::standard},
    {"Digital R", 11, ElementFont::standard},
    {"Digital F", 11, ElementFont::standard},
    {"Digital 1", 9, ElementFont::standard},
    {"Digital X", 7, ElementFont::standard},
    {"Digital Z", 8, ElementFont::standard},
    {"Analysis Window Background", 15, ElementFont::standard},
    {"Analysis Text", 12, ElementFont::standard},
    {"Analysis Object", 4, ElementFont::standard},
    {"G2D Select", 9, ElementFont::standard},
    {"G2D Select Box", 4, ElementFont::standard},
    {"Analysis Grid", 8, ElementFont::standard},
    {"Analysis Graph Background", 15, ElementFont::standard},
    {"Cursor Select Color Primary", 7, ElementFont::standard},
    {"Cursor Select Color Secondary", 9, ElementFont::standard},
    {"MC Window Background", 7, ElementFont::standard},
    {"MC Font", 12, ElementFont::standard},
    {"MCL Default Object", 4, ElementFont::standard},
    {"MCL Select", 9, ElementFont::standard},
    {"MCL Select Box", 4, ElementFont::standard},
    {"MC Grid", 8, ElementFont::standard},
    {"MC Graph Background", 15, ElementFont::standard},
    {"MC Bar Front", 15, ElementFont::standard},
    {"MC Bar Top/Side", 7, ElementFont::standard},
    {"3D Window Background", 15, ElementFont::standard},
    {"3D Font", 12, ElementFont::standard},
    {"G3D Default Object", 4, ElementFont::standard},
    {"G3D Select", 9, ElementFont::standard},
    {"G3D Select Box", 4, ElementFont::standard},
    {"3D Grid", 8, ElementFont::standard},
    {"3D X Axis Plain Color", 15, ElementFont::standard},
    {"3D Y Axis Plain Color", 15, ElementFont::standard},
    {"3D Z Axis Plain Color", 15, ElementFont::standard},
    {"3D Wire Grid Color", 0, ElementFont::standard},
    {"Text Background", 15, ElementFont::standard},
    {"Text Text", 4, ElementFont::courier},
    {"Text Comment", 8, ElementFont::standard},
    {"PFM Window Background", 15, ElementFont::standard},
    {"PFM Text", 12, ElementFont::standard},
    {"PFM Default Object", 4, ElementFont::standard},
    {"PFM Select", 9, ElementFont::standard},
    {"PFM Select Box", 4, ElementFont::standard},
    {"PFM Grid", 8, ElementFont::standard},
    {"PFM Graph Background", 15, ElementFont::standard},
};

// Five colours given twice, so the first and the sixth waveform both start with slot 12.
constexpr int32_t kWaveformColors[kWaveformColorSets] = {12, 9, 2, 13, 0, 12, 9, 2, 13, 0};

// Places 0 and 1 belong to the analysis plots, 2 and 3 to the performance plots and 4 to 6 to the
// 3D plots. The value keys, kFormatAxis and the format arrays in the preferences share this order.
constexpr const char* kScaleFormatKeys[kPlotFormatCount] = {
    "G2D ScaleFormatX", "G2D ScaleFormatY", "PFM ScaleFormatX", "PFM ScaleFormatY",
    "G3D ScaleFormatX", "G3D ScaleFormatY", "G3D ScaleFormatZ"};
constexpr const char* kValueFormatKeys[kPlotFormatCount] = {
    "G2D ValueFormatX", "G2D ValueFormatY", "PFM ValueFormatX", "PFM ValueFormatY",
    "G3D ValueFormatX", "G3D ValueFormatY", "G3D ValueFormatZ"};
// The axis (0 X, 1 Y, 2 Z) of each of the seven formats.
constexpr int kFormatAxis[kPlotFormatCount] = {0, 1, 0, 1, 0, 1, 2};

// Used until SetDefaultTextMetrics is called. Ten points, at 72 to the inch, are about 13 pixels
// on a display with 96 pixels per inch.
struct DefaultTextMetrics {
  int32_t points = 10;
  int32_t pixels_per_inch = 96;
};

// The metrics stand beside the values, not among them, because InitDefaultPalettes replaces the
// values as a whole and still needs the metrics afterwards.
struct PreferencesState {
  ProgramPreferences values;
  DefaultTextMetrics metrics;
  // The key texts of the waveform rows ("G2D Waveform 1"...), which the key table points into.
  std::vector<std::string> waveform_keys;
  // Set once the defaults were given (at start-up, before the settings file is read).
  bool defaults_given = false;
};

// A static inside the function is made on first use, so the reset object at the end, which is
// itself set up at program start, can rely on it whatever the order of initialization.
PreferencesState& StatePreferencesSettings() {
  static PreferencesState state;
  return state;
}

// Filled once and then left alone, because the key tables keep pointers to these texts and a
// change to the vector could leave them dangling. The G2D keys come first and the PFM keys follow.
const std::vector<std::string>& WaveformKeys() {
  std::vector<std::string>& keys = StatePreferencesSettings().waveform_keys;
  if (keys.empty()) {
    for (const char* prefix : {"G2D Waveform ", "PFM Waveform "}) {
      for (int i = 1; i <= kWaveformColorSets; ++i) keys.push_back(prefix + std::to_string(i));
    }
  }
  return keys;
}

FormatCode Code(const char* text) {
  FormatCode code;
  SetFormatCode(code, text);
  return code;
}

// The key table of the section, in writing order, over `p` and the main window's placement.
std::vector<CIOList> KeyTable(ProgramPreferences& p, WindowPlacement& placement, int32_t& options) {
  // The rows hold the addresses of `p`, `placement` and `options`, so those must stay alive and in
  // place as long as the table is used. A read through the table changes exactly the objects given
  // here.
  std::vector<CIOList> table = {
      {"Main Window Placement", &placement, KeyType::kPlacement},
      {"Operational Options", &options, KeyType::kInt},
      {"Package Editor", &p.package_library_load, KeyType::kYesNo},
      {"Component Cursor", &p.component_cursor, KeyType::kYesNo},
      {"Warning Time", &p.warning_time, KeyType::kDouble},
      {"Add DC Path To Ground", &p.add_dc_path, KeyType::kYesNo},
      {"Check DC Path To Ground", &p.check_dc_path, KeyType::kYesNo},
      {"Select Wavefrom Color", &p.select_waveform_color, KeyType::kYesNo},
      {"Gmin Stepping", &p.gmin_stepping, KeyType::kYesNo},
      {"Show Slider", &p.show_slider, KeyType::kYesNo},
      {"Analysis Progress Bar", &p.analysis_progress_bar, KeyType::kYesNo},
      {"Analysis On Top", &p.plot_on_top, KeyType::kYesNo},
      {"G2D Same Y Scales", &p.same_y_scales_2d, KeyType::kYesNo},
      {"PFM Same Y Scales", &p.same_y_scales_performance, KeyType::kYesNo},
      {"Status Bar", &p.status_bar_shown, KeyType::kYesNo},
      {"Status Bar Show Time", &p.show_clock, KeyType::kYesNo},
      {"Status Bar Track", &p.show_coordinates, KeyType::kYesNo},
      {"TagFormat", &p.tag_format, KeyType::kFormatCode},
      {"NodeVoltageFormat", &p.node_voltage_format, KeyType::kFormatCode},
      {"OperatingPointFormat", &p.operating_point_format, KeyType::kFormatCode},
  };
  // Adds the scale keys of a range and then its value keys. The range is split over three calls so
  // that each plot kind's keys stay together and the G2D slope follows the G2D formats.
  const auto formats = [&](int first, int last) {
    for (int i = first; i <= last; ++i) table.push_back({kScaleFormatKeys[i], &p.scale_formats[static_cast<size_t>(i)], KeyType::kFormatCode});
    for (int i = first; i <= last; ++i) table.push_back({kValueFormatKeys[i], &p.value_formats[static_cast<size_t>(i)], KeyType::kFormatCode});
  };
  formats(0, 1);
  table.push_back({"G2D Slope Calculation", &p.slope_2d, KeyType::kSlopeUnit});
  formats(2, 3);
  formats(4, 6);
  table.push_back({"G3D Slope Calculation", &p.slope_3d, KeyType::kSlopeUnit});
  table.push_back({"PathDelayFormat", &p.path_delay_format, KeyType::kFormatCode});
  table.push_back({"CalculatorFormat", &p.calculator_format, KeyType::kFormatCode});
  table.push_back({"NodeRecalc", &p.node_recalc_threshold, KeyType::kInt});
  table.push_back({"AlignZ", &p.align_z, KeyType::kYesNo});
  table.push_back({"Align Cursors", &p.align_cursors, KeyType::kYesNo});
  // A heading row, with no value behind it.
  table.push_back({"Default Attributes", {}, KeyType::kComment});
  for (int i = 0; i < kNamedDefaultElements; ++i) {
    table.push_back({kDefaultElements[i].name, &p.default_elements[static_cast<size_t>(i)], KeyType::kFont});
  }
  const std::vector<std::string>& keys = WaveformKeys();
  for (int i = 0; i < kWaveformColorSets; ++i) {
    table.push_back({keys[static_cast<size_t>(i)].c_str(), &p.waveforms_2d[static_cast<size_t>(i)], KeyType::kLineColors});
  }
  for (int i = 0; i < kWaveformColorSets; ++i) {
    // The performance keys stand in the second half of the list, hence the offset by
    // kWaveformColorSets.
    table.push_back({keys[static_cast<size_t>(kWaveformColorSets + i)].c_str(),
                     &p.waveforms_performance[static_cast<size_t>(i)], KeyType::kLineColors});
  }
  return table;
}

// Whether a text is a whole decimal integer (blanks around it allowed).
bool IsWholeInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // A blank text or a lone sign has no digits and is refused. " -12 " passes; "12a" and "1.5" stop
  // at a character that is neither digit nor blank and fail at the end. The size of the number is
  // not checked.
  if (i == digits) return false;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i == text.size();
}

bool IsWholeNumber(std::string_view text) {
  // strtod needs a terminated string, which a view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  std::strtod(copy.c_str(), &end);
  // strtod leaves `end` at the start when it finds no number. After a number only blanks may
  // follow, so "1e-3 " passes and "5 s" does not.
  if (end == copy.c_str()) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

// Whether a value reads for the type of the row the key names; keys of other types, and keys of
// no row, always read.
bool ValueReads(const std::vector<CIOList>& table, std::string_view key, std::string_view value) {
  // The first row with this key decides, and case is ignored.
  for (const CIOList& row : table) {
    if (!EqualsNoCase(row.key, key)) continue;
    switch (row.type) {
      case KeyType::kInt:
        return IsWholeInteger(value);
      case KeyType::kDouble:
        return IsWholeNumber(value);
      case KeyType::kYesNo:
        return EqualsNoCase(value, "Yes") || EqualsNoCase(value, "No");
      case KeyType::kPlacement: {
        size_t start = 0;
        int fields = 0;
        for (;;) {
          const size_t comma = value.find(',', start);
          // Without a further comma the length comes out huge, and substr cuts it to the end of
          // the text. An empty field, as in "1,,3" or after a closing comma, has no digits and
          // fails.
          if (!IsWholeInteger(value.substr(start, comma - start))) return false;
          ++fields;
          if (comma == std::string_view::npos) break;
          start = comma + 1;
        }
        // A placement is exactly ten whole numbers; "1,2,3" counts three and is refused.
        return fields == 10;
      }
      default:
        return true;
    }
  }
  return true;
}

// One key line of the section into the preferences (`p`, the placement and the option word).
// False for a key the section does not know.
bool ReadPreferenceKey(std::vector<CIOList>& table, ProgramPreferences& p, const std::string& key,
                       const std::string& value) {
  // Any result but 0 counts as handled by the table; only then do the keys without a row get their
  // turn.
  if (ReadKeyTable(table, key, value) != 0) return true;
  // The size test asks for at least one character after the prefix, so the bare prefix is not
  // taken for a colour.
  if (key.size() > kFirstCustomColorKeyLength && key.compare(0, kFirstCustomColorKeyLength, "CUSTOM_COLOR_") == 0) {
    const std::string_view number = std::string_view(key).substr(kFirstCustomColorKeyLength);
    if (IsWholeInteger(number)) {
      const int32_t n = DecimalInt32(number);
      // An index outside the colours makes the key unknown, so PreferencesSection keeps the line
      // instead of storing it.
      if (n >= 0 && n < kCustomColorCount) {
        p.custom_colors[static_cast<size_t>(n)] = DecimalInt32(value);
        return true;
      }
    }
    return false;
  }
  if (key == "G3D PATCHCOLOR") {
    for (size_t i = 0; i < kPatchColorNames.size(); ++i) {
      // A name that is not in the list leaves the colour as it was, and the key still counts as
      // known.
      if (EqualsNoCase(value, kPatchColorNames[i])) p.patch_color = static_cast<int32_t>(i);
    }
  } else if (key == "SAME Y SCALES") {
    // One key sets both plot kinds. It overwrites what the separate keys gave earlier in the
    // section, while separate keys that come later win over it.
    p.same_y_scales_2d = p.same_y_scales_performance = IsYes(value);
  } else if (key == "SCALEFORMAT") {
    // Likewise fills the seven formats at once, so keys for a single axis take effect only when
    // they stand after this one.
    for (FormatCode& code : p.scale_formats) SetFormatCode(code, value);
  } else if (key == "VALUEFORMAT") {
    for (FormatCode& code : p.value_formats) SetFormatCode(code, value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The live object: changes made through it take effect at once, but values copied elsewhere, such
// as the plot defaults and the engine's Gmin switch, need their own apply calls.
ProgramPreferences& Preferences() { return StatePreferencesSettings().values; }

// Built on the first call and then shared. The places are those of `default_elements`, without the
// nameless one.
const std::array<const char*, kNamedDefaultElements>& DefaultElementNames() {
  static const std::array<const char*, kNamedDefaultElements> names = [] {
    std::array<const char*, kNamedDefaultElements> list{};
    for (int i = 0; i < kNamedDefaultElements; ++i) list[static_cast<size_t>(i)] = kDefaultElements[i].name;
    return list;
  }();
  return names;
}

// Only stores the numbers. Font heights already worked out stay as they are until
// InitDefaultPalettes runs again.
void SetDefaultTextMetrics(int32_t points, int32_t pixels_per_inch) {
  StatePreferencesSettings().metrics = {points, pixels_per_inch};
}

// Resets more than the preferences object: the operational options and the package option go back
// to their defaults too. Callers that want to keep those must save them first, as
// EnsureDefaultPreferences does.
void InitDefaultPalettes() {
  ProgramPreferences& p = StatePreferencesSettings().values;
  p = ProgramPreferences{};
  p.tag_format = p.node_voltage_format = p.operating_point_format = p.path_delay_format = Code("2");
  p.calculator_format = Code("16e");
  p.scale_formats.fill(Code("2"));
  p.value_formats.fill(Code("3"));
  for (int i = 0; i < kWaveformColorSets; ++i) {
    LineTextColorSet colors;
    colors.lineColor = colors.textColor = kWaveformColors[i];
    p.waveforms_2d[static_cast<size_t>(i)] = p.waveforms_performance[static_cast<size_t>(i)] = colors;
  }
  const DefaultTextMetrics& metrics = StatePreferencesSettings().metrics;
  const int16_t height = static_cast<int16_t>(PointsToFontHeight(metrics.points, metrics.pixels_per_inch));
  const uint16_t arial = FontFaceIndex("Arial");
  const uint16_t courier = FontFaceIndex("Courier New");
  for (int i = 0; i < kDefaultElementCount; ++i) {
    FontSpec& font = p.default_elements[static_cast<size_t>(i)];
    font = FontSpec{height, arial, 0, 0};
    // The nameless place has to be left before kDefaultElements is indexed, since that table ends
    // one place earlier.
    if (i == kElementNoName) {
      font.colorSlot = kElementNoNameColor;
      continue;
    }
    const DefaultElement& element = kDefaultElements[i];
    font.colorSlot = element.color;
    switch (element.font) {
      case ElementFont::small:
        // Whole-number division: 10 points give 10 * 6 / 8 = 7 points here, and 10 * 7 / 8 = 8
        // points for the medium font.
        font.height = static_cast<int16_t>(PointsToFontHeight(metrics.points * 6 / 8, metrics.pixels_per_inch));
        break;
      case ElementFont::medium:
        font.height = static_cast<int16_t>(PointsToFontHeight(metrics.points * 7 / 8, metrics.pixels_per_inch));
        break;
      case ElementFont::pin:
        // Pins take two thirds of the finished height, not of the point size as the small and
        // medium fonts do.
        font.height = static_cast<int16_t>(height * 2 / 3);
        break;
      case ElementFont::courier:
        font.faceIndex = courier;
        break;
      case ElementFont::standard:
        break;
    }
  }
  SetOperationalOptions(kDefaultOperationalOptions);
  PackageOption() = false;
  // Set last. From now on EnsureDefaultPreferences returns at once and leaves later edits alone.
  StatePreferencesSettings().defaults_given = true;
}

// The engine reads its own switch, so this must be called after `gmin_stepping` changes for the
// change to reach a run.
void ApplyRunPreferences() { GminSteppingPreference = StatePreferencesSettings().values.gmin_stepping != 0; }

void EnsureDefaultPreferences() {
  if (StatePreferencesSettings().defaults_given) return;
  // Both values live outside the preferences object and may have been set already, so they are put
  // back after the defaults overwrite them.
  const int32_t options = OperationalOptions();
  const bool package = PackageOption();
  InitDefaultPalettes();
  SetOperationalOptions(options);
  PackageOption() = package;
}

void SetAllScaleFormats(const FormatCode& code) { StatePreferencesSettings().values.scale_formats.fill(code); }

// `first` and `last` are axes, not places in the list. The range 0 to 0 sets the X formats at
// places 0, 2 and 4; the range 2 to 2 sets only place 6, the Z format of the 3D plots.
void SetValueFormats(int first, int last, const FormatCode& code) {
  for (int i = 0; i < kPlotFormatCount; ++i) {
    if (kFormatAxis[i] >= first && kFormatAxis[i] <= last) StatePreferencesSettings().values.value_formats[static_cast<size_t>(i)] = code;
  }
}

// Writes or reads the section depending on the stream's mode. The result is the stream's error; a
// value that does not read is not an error for the caller, who gets 0 and the defaults.
int PreferencesSection(CIODat& stream) {
  ProgramPreferences& live = StatePreferencesSettings().values;
  if (stream.mode() != kStreamRead) {
    // The package option is the package library's own switch.
    live.package_library_load = PackageOption() ? 1 : 0;
    // The table needs an address to write from, so the options go through a local copy.
    int32_t options = OperationalOptions();
    std::vector<CIOList> table = KeyTable(live, MainWindowPlacement(), options);
    stream.WriteKeyTable(table);
    // The remainder keeps the index inside the list whatever number is stored: 7 is written as
    // "Spectrum", the name at place 1.
    stream.WriteKeyText("G3D PatchColor", kPatchColorNames[static_cast<size_t>(live.patch_color) % kPatchColorNames.size()]);
    for (int i = 0; i < kCustomColorCount; ++i) {
      stream.WriteKeyText("CUSTOM_COLOR_" + std::to_string(i), std::to_string(live.custom_colors[static_cast<size_t>(i)]));
    }
    return stream.error();
  }
  // The section is read into a copy, which replaces the preferences only when every value read.
  ProgramPreferences read = live;
  // Placement and options are copied for the same reason as the preferences: the table would
  // otherwise change them line by line before the whole section is known to be good.
  WindowPlacement placement = MainWindowPlacement();
  int32_t options = OperationalOptions();
  std::vector<CIOList> table = KeyTable(read, placement, options);
  std::string line, key, value, bad_key;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    // Only the first bad line is remembered, for the message. Reading goes on to the end of the
    // section, so later unknown lines are still kept.
    if (bad_key.empty() && !ValueReads(table, key, value)) bad_key = line;
    // Keys of other versions are written back as they were.
    if (!ReadPreferenceKey(table, read, key, value)) stream.KeepLine();
  }
  // Leaves before anything live was replaced, so a stream error keeps the former preferences,
  // placement and options.
  if (stream.error() != 0) return stream.error();
  if (!bad_key.empty()) {
    // One bad value discards the whole section: the defaults replace the preferences and the
    // options, while the main window's placement stays as it was.
    InitDefaultPalettes();
    KeepSettingsFileBeforeSave();
    ShowMessage("E", kMessagePreferencesNotRead, SettingsFilePath(), bad_key);
  } else {
    // The table pointed into the copies, so the three results have to be moved to their live
    // places here.
    live = read;
    MainWindowPlacement() = placement;
    SetOperationalOptions(options);
  }
  // This and the steps below run after a good read and after a fall back to the defaults, so the
  // copies held elsewhere agree with `live` in both cases.
  PackageOption() = live.package_library_load != 0;
  ApplyRunPreferences();
  // New plots take their waveform styles, formats and slope method from the preferences read.
  ApplyPreferencesToPlotDefaults();
  // Taken once per read, so a later change to `status_bar_shown` does not alter what was read at
  // this point.
  live.status_bar_at_startup = live.status_bar_shown;
  return 0;
}

namespace {

// Loads face names into the font face table, so it runs after that table is emptied.
const ProgramStateJoin kPreferencesSettingsReset([] { InitDefaultPalettes(); }, ProgramStateRound::kLoadsOtherModules);

}  // namespace
