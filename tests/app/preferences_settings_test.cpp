/*
 * Checks that program preferences take their defaults, survive a save and load through the
 * settings file's [Preferences] section, and cope with older, unknown or unreadable keys. A
 * fixture gives each test an empty temporary folder and reset program-wide state. The tests write
 * a file there, load it into the global preferences, and compare those and the saved bytes with
 * what is expected. Since the preferences are global, a reload proves something only if the state
 * was reset or deliberately altered beforehand.
 */
#include "app/preferences_settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/startup_state.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/message_routes.h"
#include "core/preferences.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "engine/simulation_options.h"

namespace {

// Opens in binary so that CR LF pairs compare byte for byte. A file that cannot be opened gives an
// empty string, so a missing copy shows up as a failed comparison.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The key names of one section of a settings file's text, in order.
std::vector<std::string> SectionKeys(const std::string& text, const std::string& header) {
  std::vector<std::string> keys;
  // Including the line break in the search makes the header match only as a whole line end; a
  // section that is absent gives an empty list.
  size_t at = text.find(header + "\r\n");
  if (at == std::string::npos) return keys;
  at += header.size() + 2;
  // An empty line ends the section: at that point the next two characters are already CR LF.
  while (at < text.size() && text.compare(at, 2, "\r\n") != 0) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    // A line without '=' is kept whole, because find then returns npos and substr takes
    // everything.
    keys.push_back(line.substr(0, line.find('=')));
    at = end + 2;
  }
  return keys;
}

class PreferencesSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("qntr_prefs_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so no old settings file
    // is loaded.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("QUANTEREL_CONFIG_DIR", folder_.c_str(), 1);
    ::setenv("QUANTEREL_DATA_DIR", (folder_ / "data").c_str(), 1);
    ResetProgramState();
    FreeProgramDirectory();
    InitProgramDirectory();
    ResetStartupState();
    RecentFileList().Init(8, "FILE_", "");
    path_ = folder_ / "qntr.dat";
    // Needs path_, so it comes after the assignment above.
    Restart();
  }
  void TearDown() override {
    ResetProgramState();
    ResetSettingsDataFile();
    RecentFileList().Init(8, "FILE_", "");
    FreeProgramDirectory();
    std::filesystem::remove_all(folder_);
  }
  // A new start of the program's settings with the same file.
  void Restart() {
    // The reset comes first, then the path and screen size are given again. Nothing is loaded
    // here, and the preferences and recent files are not reset by name; a test that needs them
    // fresh does that itself before LoadStartupSettings.
    ResetSettingsDataFile();
    SetSettingsFilePath(path_.string());
    SetCurrentScreenSize(1280, 1024);
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before a load follows.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Both sections end in an empty line, so tests can join them and others by plain concatenation.
const std::string kMain = "[Main]\r\nFileType=QNTR.DAT\r\nVersion=6.00\r\n\r\n";
const std::string kRecent = "[Last Loaded Files]\r\nMax=8\r\nFILE_1=/home/ann/amp.cir\r\n\r\n";

TEST_F(PreferencesSettingsTest, DefaultsFollowTheElementTable) {
  InitDefaultPalettes();
  const ProgramPreferences& p = Preferences();
  EXPECT_EQ(OperationalOptions(), 0xC247);
  EXPECT_EQ(p.calculator_format.code, "16e");
  EXPECT_EQ(p.tag_format.code, "2");
  EXPECT_EQ(p.value_formats[6].code, "3");
  EXPECT_EQ(p.patch_color, 1);
  EXPECT_EQ(p.node_recalc_threshold, 1000000);
  EXPECT_EQ(p.show_coordinates, 1);
  EXPECT_EQ(p.show_clock, 0);
  EXPECT_EQ(p.waveforms_2d[3].lineColor, 13);
  EXPECT_EQ(p.waveforms_performance[9].textColor, 0);
  // 10 points at 96 pixels per inch: -13; small 7 points -9; medium 8 points -11; pin -13 * 2 / 3.
  struct Element {
    int index;
    const char* name;
    int color;
    int height;
    const char* face;
  };
  const Element elements[] = {
      {0, "Status Bar Text", 0, -13, "Arial"},  {7, "Node Number", 13, -9, "Arial"},
      {8, "Pin", 9, -8, "Arial"},               {10, "Grid Text", 1, -11, "Arial"},
      {11, "Circuit Text Area", 4, -13, "Courier New"}, {54, "Text Text", 4, -13, "Courier New"},
      {62, "PFM Graph Background", 15, -13, "Arial"},
  };
  // With 72 points to the inch, 10 points give 13.33 and 8 points 10.67, hence 13 and 11. The pin
  // height is cut toward zero instead: -26 / 3 is -8.
  for (const Element& e : elements) {
    const FontSpec& font = p.default_elements[static_cast<size_t>(e.index)];
    EXPECT_STREQ(DefaultElementNames()[static_cast<size_t>(e.index)], e.name);
    EXPECT_EQ(font.colorSlot, e.color) << e.name;
    EXPECT_EQ(font.height, e.height) << e.name;
    EXPECT_EQ(FaceName(font.faceIndex), e.face) << e.name;
  }
  EXPECT_EQ(p.default_elements[63].colorSlot, 64);
}

TEST_F(PreferencesSettingsTest, TheSectionRoundTripsThroughTheSettingsFile) {
  Write(kMain);
  ASSERT_EQ(LoadStartupSettings(), 0);
  ProgramPreferences& p = Preferences();
  // The word becomes 0xD24F; the extra bit shows that loading and saving do not mask it.
  SetOperationalOptions(0xC247 | 0x1000 | 0x8);  // Date Stamp, and a bit no page shows
  p.warning_time = 4.25;
  p.gmin_stepping = 0;
  p.show_clock = 1;
  p.status_bar_shown = 0;
  p.node_recalc_threshold = 4321;
  p.slope_3d = 2;
  SetFormatCode(p.path_delay_format, "5e");
  SetFormatCode(p.scale_formats[5], "7");
  p.patch_color = 4;
  p.custom_colors[0] = 0xFFFFFF;
  p.custom_colors[15] = 0x123456;
  p.default_elements[5].colorSlot = 33;
  p.default_elements[5].flags = 0x06;
  p.waveforms_2d[9].lineWidth = 3;
  p.waveforms_performance[0].rainbow = 1;
  // A copy, not a reference: p refers to the global preferences, which are reset below.
  const ProgramPreferences before = p;
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  const std::string saved = ReadWhole(path_);

  const std::vector<std::string> keys = SectionKeys(saved, "[Preferences]");
  // Stops the test on a wrong count, which keeps the fixed indexes below in range.
  ASSERT_EQ(keys.size(), 142u) << saved;
  EXPECT_EQ(keys[0], "Main Window Placement");
  EXPECT_EQ(keys[1], "Operational Options");
  EXPECT_EQ(keys[7], "Select Wavefrom Color");
  EXPECT_EQ(keys[24], "G2D Slope Calculation");
  EXPECT_EQ(keys[41], ";Default Attributes");
  EXPECT_EQ(keys[42], "Status Bar Text");
  // Places follow from the counts: 63 element lines from 42 to 104, 20 waveform lines from 105 to
  // 124, the patch color at 125, then 16 custom colors up to 141.
  EXPECT_EQ(keys[105], "G2D Waveform 1");
  EXPECT_EQ(keys[125], "G3D PatchColor");
  EXPECT_EQ(keys.back(), "CUSTOM_COLOR_15");
  EXPECT_NE(saved.find("\r\nG3D PatchColor=Red\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nCUSTOM_COLOR_0=16777215\r\n"), std::string::npos);

  // Clears the values set above, so that what is checked next must come from the file.
  ResetProgramState();
  Restart();
  RecentFileList().Init(8, "FILE_", "");
  ASSERT_EQ(LoadStartupSettings(), 0);
  const ProgramPreferences& after = Preferences();
  EXPECT_EQ(OperationalOptions(), 0xC247 | 0x1000 | 0x8);
  EXPECT_EQ(after.warning_time, before.warning_time);
  EXPECT_EQ(after.gmin_stepping, 0);
  EXPECT_EQ(after.show_clock, 1);
  EXPECT_EQ(after.status_bar_shown, 0);
  // The test set only status_bar_shown; loading gives the start-up value too.
  EXPECT_EQ(after.status_bar_at_startup, 0);
  EXPECT_EQ(after.node_recalc_threshold, 4321);
  EXPECT_EQ(after.slope_3d, 2);
  EXPECT_EQ(after.path_delay_format.code, "5e");
  EXPECT_EQ(after.scale_formats[5].code, "7");
  EXPECT_EQ(after.patch_color, 4);
  EXPECT_EQ(after.custom_colors, before.custom_colors);
  EXPECT_FALSE(FontSpec::Differs(after.default_elements[5], before.default_elements[5]));
  EXPECT_EQ(after.waveforms_2d[9].lineWidth, 3);
  EXPECT_EQ(after.waveforms_performance[0].rainbow, 1);
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  // Saving what was just loaded must give the same bytes, so repeated saves do not drift.
  EXPECT_EQ(ReadWhole(path_), saved);
}

TEST_F(PreferencesSettingsTest, OlderKeysAreReadAndUnknownOnesKept) {
  Write(kMain +
        "[Preferences]\r\nScaleFormat=4\r\nValueFormat=6e\r\nSame Y Scales=No\r\nG3D PatchColor=blue\r\n"
        "CUSTOM_COLOR_16=99\r\nCUSTOM_COLOR_3=77\r\nFuture Key=kept\r\n\r\n");
  ASSERT_EQ(LoadStartupSettings(), 0);
  const ProgramPreferences& p = Preferences();
  // The single older ScaleFormat key fills every scale format, and ValueFormat every value format.
  for (const FormatCode& code : p.scale_formats) EXPECT_EQ(code.code, "4");
  for (const FormatCode& code : p.value_formats) EXPECT_EQ(code.code, "6e");
  EXPECT_EQ(p.same_y_scales_2d, 0);
  EXPECT_EQ(p.same_y_scales_performance, 0);
  // Color names are read without regard to case: "blue" is 3.
  EXPECT_EQ(p.patch_color, 3);
  EXPECT_EQ(p.custom_colors[3], 77);
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  const std::string saved = ReadWhole(path_);
  EXPECT_NE(saved.find("\r\nFuture Key=kept\r\n"), std::string::npos) << saved;
  // The custom colors run from 0 to 15, so number 16 is kept like an unknown key.
  EXPECT_NE(saved.find("\r\nCUSTOM_COLOR_16=99\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nG3D ScaleFormatZ=4\r\n"), std::string::npos) << saved;
}

// A preferences section whose values do not read keeps every default, says so, and the rest of
// the file is read as usual; the file is kept beside it before the save replaces the section.
TEST_F(PreferencesSettingsTest, AnUnreadableSectionKeepsTheDefaultsAndTheRestOfTheFile) {
  // Each line fails differently: a word for a number, text after a number, neither yes nor no, too
  // few numbers, and an empty value.
  const struct {
    const char* line;
  } cases[] = {{"Operational Options=lots"}, {"Warning Time=3 s"}, {"Gmin Stepping=perhaps"},
               {"Main Window Placement=1,2,3"}, {"NodeRecalc="}};
  for (const auto& c : cases) {
    // The good Show Slider line stands before the bad one, so finding 0 afterwards shows that
    // values already read are dropped too.
    const std::string text = kMain + "[Preferences]\r\nShow Slider=Yes\r\n" + c.line + "\r\n\r\n" + kRecent;
    Write(text);
    Restart();
    RecentFileList().Init(8, "FILE_", "");
    RecordingMessageSink sink;
    // Declared after the sink, so the former route is back before the sink is destroyed.
    const ScopedOverride<MessageSink*> route(ProgramMessageRoutes().sink, &sink);
    ASSERT_EQ(LoadStartupSettings(), 0) << c.line;
    EXPECT_EQ(Preferences().show_slider, 0) << c.line;
    EXPECT_EQ(OperationalOptions(), kDefaultOperationalOptions);
    EXPECT_EQ(RecentFileList().Text(0), "/home/ann/amp.cir") << c.line;
    ASSERT_EQ(sink.Messages().size(), 1u) << c.line;
    EXPECT_NE(sink.Messages()[0].text.find(c.line), std::string::npos) << sink.Messages()[0].text;
    ASSERT_EQ(SaveSettingsDataFile(), 0);
    EXPECT_EQ(ReadWhole(path_.string() + ".bad"), text) << c.line;
    EXPECT_NE(ReadWhole(path_).find("\r\nShow Slider=No\r\n"), std::string::npos);
    // Removed so that the next case has to produce its own copy.
    std::filesystem::remove(path_.string() + ".bad");
  }
}

TEST_F(PreferencesSettingsTest, AFileWithoutTheSectionLeavesTheDefaults) {
  Write(kMain + kRecent);
  // Set away from its default, so the 0 below shows that loading restores defaults even when the
  // section is absent.
  Preferences().show_slider = 1;
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(Preferences().show_slider, 0);
  EXPECT_EQ(Preferences().calculator_format.code, "16e");
}

}  // namespace
