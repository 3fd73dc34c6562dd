// The program-wide user preferences that belong to no document, and the "Preferences" section
// of the settings data file that keeps them: the yes/no options and values the main window acts
// on, the number format codes of the displays, the default colour and font of every kind of
// drawn element, the default waveform colour sets, the colour chooser's custom colours and a
// few plot defaults. The operational option word lives in core/preferences.h; the main window's
// placement in app/settings_data_file.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/settings_data_file.h"
#include "core/font_spec.h"
#include "core/format_code.h"
#include "core/key_value_parsers.h"

constexpr int kDefaultElementCount = 64;
constexpr int kNamedDefaultElements = 63;
constexpr int kWaveformColorSets = 10;
constexpr int kCustomColorCount = 16;
// Axes of the scale and value formats: 2D X and Y, performance X and Y, 3D X, Y and Z.
constexpr int kPlotFormatCount = 7;

// The names of the 3D patch colours, in index order.
extern const std::array<const char*, 6> kPatchColorNames;

struct ProgramPreferences {
  // Yes/no values (0 or 1) and values of the main window.
  int32_t package_library_load = 0;
  int32_t component_cursor = 1;
  double warning_time = 3.0;  // seconds the self-closing information boxes stay
  int32_t add_dc_path = 0;
  int32_t check_dc_path = 1;
  int32_t select_waveform_color = 1;
  int32_t gmin_stepping = 1;
  int32_t show_slider = 0;
  int32_t analysis_progress_bar = 0;
  int32_t plot_on_top = 1;
  int32_t align_z = 1;
  int32_t align_cursors = 0;
  int32_t show_clock = 0;
  int32_t show_coordinates = 1;
  // The status bar is shown; its start-up copy decides whether it is created shown.
  int32_t status_bar_shown = 1;
  int32_t status_bar_at_startup = 1;

  int32_t node_recalc_threshold = 1000000;
  int32_t same_y_scales_2d = 1;
  int32_t same_y_scales_performance = 1;
  int32_t slope_2d = 0;  // slope unit: Normal, dB/Octave, dB/Decade
  int32_t slope_3d = 0;
  FormatCode tag_format;
  FormatCode node_voltage_format;
  FormatCode operating_point_format;
  FormatCode path_delay_format;
  FormatCode calculator_format;
  std::array<FormatCode, kPlotFormatCount> scale_formats;
  std::array<FormatCode, kPlotFormatCount> value_formats;
  int32_t patch_color = 1;
  std::array<int32_t, kCustomColorCount> custom_colors{};
  std::array<LineTextColorSet, kWaveformColorSets> waveforms_2d{};
  std::array<LineTextColorSet, kWaveformColorSets> waveforms_performance{};
  std::array<FontSpec, kDefaultElementCount> default_elements{};
};

ProgramPreferences& Preferences();

// The names of the default elements 0-62: their settings keys and the names the default
// properties pages show. Element 63 has none and is not stored.
const std::array<const char*, kNamedDefaultElements>& DefaultElementNames();

// The default text size in points and the screen's vertical pixels per inch that the default
// element fonts are made at (the windowed program sets them from the screen at start-up).
void SetDefaultTextMetrics(int32_t points, int32_t pixels_per_inch);

// Every preference, the operational option word included, to its default.
void InitDefaultPalettes();
// The preferences' defaults when nothing gave them yet (a program part used without the
// program's start-up); the operational option word is kept.
void EnsureDefaultPreferences();

// Hands the preferences the analyses follow (the "Gmin Stepping" fall-back) to the engine, which
// reads them as each run starts. Called whenever the preferences are read or edited.
void ApplyRunPreferences();

// One code into all seven scale formats; into the value formats of axes first..last (0 X, 1 Y,
// 2 Z; the 2D and performance plots have only X and Y).
void SetAllScaleFormats(const FormatCode& code);
void SetValueFormats(int first, int last, const FormatCode& code);

// The "Preferences" section, read or written by the stream's mode. A section whose values do not
// read (a number, yes/no or placement value that is none) leaves every preference at its
// default, says so, and has the file kept beside it before it is next saved; the rest of the
// file is read as usual. Returns the stream's error.
int PreferencesSection(CIODat& stream);
