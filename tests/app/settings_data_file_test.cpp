#include "app/settings_data_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/last_used.h"
#include "core/preferences.h"
#include "app/startup_state.h"
#include "app/user_names_ini.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "engine/simulation_options.h"
#include "plots/probe_menu_defaults.h"

namespace {

std::string ReadWholeSettingsDataFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Cuts one section (its header line up to the empty line before the next section) out of a file's
// text and returns it.
std::string CutSection(std::string& text, const std::string& header) {
  const size_t start = text.find(header + "\r\n");
  if (start == std::string::npos) return {};
  size_t end = text.find("\r\n\r\n", start);
  end = end == std::string::npos ? text.size() : end + 4;
  std::string section = text.substr(start, end - start);
  text.erase(start, end - start);
  return section;
}

class SettingsDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("qntr_settings_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("QUANTEREL_CONFIG_DIR", folder_.c_str(), 1);
    ::setenv("QUANTEREL_DATA_DIR", (folder_ / "data").c_str(), 1);
    FreeProgramDirectory();
    InitProgramDirectory();
    ResetStartupState();
    ResetSettingsDataFile();
    ResetSimulationOptions();
    RecentFileList().Init(8, "FILE_", "");
    path_ = folder_ / "qntr.dat";
    SetSettingsFilePath(path_.string());
    SetCurrentScreenSize(1280, 1024);
  }
  void TearDown() override {
    ResetSettingsDataFile();
    RecentFileList().Init(8, "FILE_", "");
    FreeProgramDirectory();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// The sections of a user's file: those this build reads (Main, Global Settings, Last Loaded
// Files, Preferences, Probe), unknown keys in known sections (the Probe keys before its Analysis
// key among them) and an unknown section. A file is its sections joined by empty lines.
const std::string kMainSection =
    "[Main]\r\nFileType=QNTR.DAT\r\nVersion=6.00\r\nProgram=Quanterel\r\n"
    "QNTRDATA=/home/ann/circuits/\r\nScreen=1280,1024\r\nComment=kept\r\n";
const std::string kOwnSection = "[My Own Section]\r\nColor = blue\r\n";
const std::string kOptionsSection = "[Global Settings]\r\nRELTOL=.002\r\nMETHOD=GEAR\r\n";
const std::string kProbeSection = "[Probe]\r\nShow=False\r\nIndex=12\r\n";
const std::string kRecentSection =
    "[Last Loaded Files]\r\nMax=8\r\nFILE_1=/home/ann/circuits/amp.cir\r\n"
    "FILE_2=/home/ann/circuits/filter.ckt\r\n";
const std::string kPreferencesSection = "[Preferences]\r\nOperational Options=50759\r\nOptions=50759\r\n";
const std::string kUserFile = kMainSection + "\r\n" + kOwnSection + "\r\n" + kOptionsSection + "\r\n" +
                              kProbeSection + "\r\n" + kRecentSection + "\r\n" + kPreferencesSection;

TEST_F(SettingsDataFileTest, RoundTripKeepsSectionsAndKeysItDoesNotKnow) {
  WriteWhole(path_, kUserFile);
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(DataDirectory(), "/home/ann/circuits/");
  EXPECT_EQ(RecentFileList().Text(0), "/home/ann/circuits/amp.cir");
  EXPECT_EQ(RecentFileList().Text(1), "/home/ann/circuits/filter.ckt");
  EXPECT_FALSE(ScreenChanged());

  ASSERT_EQ(SaveSettingsDataFile(), 0);
  // Known sections in table order; the kept ones in their table places; the unknown section at
  // the end. The simulation options (every option, its own section's business) keep the values
  // read.
  std::string saved_text = ReadWholeSettingsDataFile(path_);
  const std::string options = CutSection(saved_text, "[Global Settings]");
  EXPECT_NE(options.find("\r\nRELTOL=.002\r\n"), std::string::npos) << options;
  EXPECT_NE(options.find("\r\nMETHOD=GEAR\r\n"), std::string::npos) << options;
  // The palette: 64 entries, the last the default dark grey 202020.
  const std::string palettes = CutSection(saved_text, "[Palettes]");
  EXPECT_NE(palettes.find("\r\nPALETTE_0=0\r\n"), std::string::npos) << palettes;
  EXPECT_NE(palettes.find("\r\nPALETTE_63=2105376\r\n"), std::string::npos) << palettes;
  // The tool-bar sections carry the defaults: every main button's visible value, each window
  // kind's position and buttons, the component buttons' names and glyphs, the palette names.
  EXPECT_EQ(CutSection(saved_text, "[Tool Windows]"), "[Tool Windows]\r\n\r\n");
  EXPECT_NE(CutSection(saved_text, "[Main Toolbar]").find("\r\nUNDO=On\r\n"), std::string::npos);
  EXPECT_NE(CutSection(saved_text, "[LBR Default ToolBar]").find("\r\nPos=Left\r\nFIND=On\r\n"), std::string::npos);
  for (const char* section : {"[Cir Default ToolBar]", "[Txt Default ToolBar]", "[G2D Default ToolBar]",
                              "[G3D Default ToolBar]", "[PFM Default ToolBar]", "[MCL Default ToolBar]"}) {
    EXPECT_NE(CutSection(saved_text, section).find("\r\nPos=Top\r\nSELECT=On\r\n"), std::string::npos) << section;
  }
  EXPECT_NE(CutSection(saved_text, "[Component Palette]").find("\r\nBar 1=Analog Models\r\n"), std::string::npos);
  EXPECT_NE(CutSection(saved_text, "[Tool Bitmaps]").find("\r\nBITMAP_NAME_12=Sine Source\r\n"), std::string::npos);
  // The preferences are written whole; a key of another version stays.
  const std::string preferences = CutSection(saved_text, "[Preferences]");
  EXPECT_NE(preferences.find("\r\nOperational Options=50759\r\n"), std::string::npos) << preferences;
  EXPECT_NE(preferences.find("\r\nOptions=50759\r\n"), std::string::npos) << preferences;
  // The text areas' search histories are written even while empty.
  EXPECT_EQ(CutSection(saved_text, "[Last Used Text Area Search Text]"),
            "[Last Used Text Area Search Text]\r\nMax=10\r\n\r\n");
  EXPECT_EQ(CutSection(saved_text, "[Last Used Text Area Replace Text]"),
            "[Last Used Text Area Replace Text]\r\nMax=10\r\n\r\n");
  // The schematic Search's recent searches, none yet.
  EXPECT_EQ(CutSection(saved_text, "[Last Used Schematic Search Text]"),
            "[Last Used Schematic Search Text]\r\nMax=10\r\n\r\n");
  // The calculator's history (empty) and the tips' settings (their defaults).
  EXPECT_EQ(CutSection(saved_text, "[Last Used Calculator Expressions]"),
            "[Last Used Calculator Expressions]\r\nMax=10\r\n\r\n");
  EXPECT_EQ(CutSection(saved_text, "[Tip]"), "[Tip]\r\nShow=Yes\r\nIndex=0\r\n\r\n");
  // The recent components (none yet) and the library files (none loaded in this test).
  EXPECT_EQ(CutSection(saved_text, "[Last Used Components]"), "[Last Used Components]\r\nMax=10\r\n\r\n");
  EXPECT_EQ(CutSection(saved_text, "[Component Files]"), "[Component Files]\r\n\r\n");
  EXPECT_EQ(CutSection(saved_text, "[Shape Files]"), "[Shape Files]\r\n\r\n");
  // The print settings carry their defaults.
  EXPECT_EQ(CutSection(saved_text, "[Printer]"),
            "[Printer]\r\nField_1=$name\r\nField_2=$user $company\r\nField_3\r\nField_4=$date\r\n"
            "Field_5=Page $page of $maxpage\r\nOne Title=Yes\r\nOrientation=1\r\nHeader=$|Page $Page\r\n"
            "Footer=$<$user\\n$company\r\n\r\n");
  // The Probe sections of the three kinds, the keys it did not know after the first one's.
  const std::string probe_sections =
      "[Probe]\r\nAnalysis=Transient\r\nTrace=Many\r\nSave=VandI\r\nSeparate=False\r\nGraph Group=1\r\n"
      "Show=False\r\nIndex=12\r\n\r\n"
      "[Probe]\r\nAnalysis=AC\r\nTrace=Many\r\nSave=VandI\r\nSeparate=False\r\nGraph Group=1\r\n\r\n"
      "[Probe]\r\nAnalysis=DC\r\nTrace=Many\r\nSave=VandI\r\nSeparate=False\r\nGraph Group=1\r\n";
  EXPECT_EQ(saved_text, kMainSection + "\r\n" + kRecentSection + "\r\n" + probe_sections + "\r\n" + kOwnSection);

  // Read back, the saved file gives the same settings and the same file.
  const std::string saved = ReadWholeSettingsDataFile(path_);
  ResetSettingsDataFile();
  SetSettingsFilePath(path_.string());
  SetCurrentScreenSize(1280, 1024);
  RecentFileList().Init(8, "FILE_", "");
  ASSERT_EQ(LoadStartupSettings(), 0);
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  EXPECT_EQ(ReadWholeSettingsDataFile(path_), saved);
}

TEST_F(SettingsDataFileTest, SectionNamesMatchInAnyCaseButTheirFirstLetter) {
  WriteWhole(path_,
             "[MAIN]\nfiletype=qntr.dat\n[last loaded files]\nFILE_1=/a.cir\n[LAST LOADED FILES]\nfile_1=/b.cir\n");
  ASSERT_EQ(LoadStartupSettings(), 0);
  // "[last loaded files]" starts with a lower-case letter: skipped like an unknown section.
  EXPECT_EQ(RecentFileList().Text(0), "/b.cir");
}

TEST_F(SettingsDataFileTest, AnotherScreenSizeDropsOnlyTheWindowPlace) {
  WriteWhole(path_, "[Main]\nFileType=QNTR.DAT\nScreen=800,600\n[Last Loaded Files]\nFILE_1=/a.cir\n");
  MainWindowPlacement().length = kWindowPlacementLength;
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_TRUE(ScreenChanged());
  EXPECT_EQ(MainWindowPlacement().length, 0);
  EXPECT_EQ(RecentFileList().Text(0), "/a.cir");
}

TEST_F(SettingsDataFileTest, ForeignOrDamagedFileGivesDefaultsAndIsKeptAsBadBeforeTheSave) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"wrong file type", "[Main]\nFileType=CIRCUIT\nQNTRDATA=/elsewhere/\n"},
      {"no file type", "[Main]\nVersion=6.00\nQNTRDATA=/elsewhere/\n"},
      // No header at all: a text file of another kind, a UTF-16 file, sections without [Main].
      {"plain text", "QNTRDATA=/elsewhere/\nsome notes\n"},
      {"UTF-16", std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0", 18)},
      {"no main section", "[Probe]\nShow=False\n[Last Loaded Files]\nFILE_1=/a.cir\n"},
      {"lower-case main section", "[main]\nFileType=QNTR.DAT\n"},
      {"older layout cut short", "5.30\n/elsewhere/\n3\n"},
      {"older layout with a huge count", "5.30\n/elsewhere/\n99999999\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path_.string() + ".bad");
    WriteWhole(path_, c.text);
    EXPECT_NE(LoadStartupSettings(), 0);
    EXPECT_EQ(DataDirectory(), (folder_ / "data").string() + "/");
    ASSERT_EQ(SaveSettingsDataFile(), 0);
    EXPECT_EQ(ReadWholeSettingsDataFile(path_.string() + ".bad"), c.text);
    EXPECT_NE(ReadWholeSettingsDataFile(path_).find("FileType=QNTR.DAT"), std::string::npos);
  }
}

TEST_F(SettingsDataFileTest, SectionsTheReaderSkipsStayApartFromTheKnownOnes) {
  // "[main]" and "[last loaded files]" are skipped on reading; the save writes them back as
  // sections of their own, so the saved file reads as the same settings.
  const std::string text =
      "[Main]\r\nFileType=QNTR.DAT\r\n\r\n[main]\r\nFileType=OTHER\r\n\r\n"
      "[last loaded files]\r\nFILE_1=/x.cir\r\n\r\n[Last Loaded Files]\r\nFILE_1=/a.cir\r\n";
  WriteWhole(path_, text);
  ASSERT_EQ(LoadStartupSettings(), 0);
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  const std::string saved = ReadWholeSettingsDataFile(path_);
  EXPECT_NE(saved.find("\r\n[main]\r\nFileType=OTHER\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\n[last loaded files]\r\nFILE_1=/x.cir\r\n"), std::string::npos) << saved;
  for (int round = 0; round < 2; ++round) {
    ResetSettingsDataFile();
    SetSettingsFilePath(path_.string());
    SetCurrentScreenSize(1280, 1024);
    RecentFileList().Init(8, "FILE_", "");
    ASSERT_EQ(LoadStartupSettings(), 0) << saved;
    EXPECT_EQ(RecentFileList().Text(0), "/a.cir");
    ASSERT_EQ(SaveSettingsDataFile(), 0);
    EXPECT_EQ(ReadWholeSettingsDataFile(path_), saved);
  }
}

TEST_F(SettingsDataFileTest, KeptLineEndingInACarriageReturnKeepsIt) {
  WriteWhole(path_, "[Main]\r\nFileType=QNTR.DAT\r\nComment=x\r\r\n\r\n[My Own Section]\r\nShow=No\r\r\n");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(LoadStartupSettings(), 0);
    ASSERT_EQ(SaveSettingsDataFile(), 0);
    const std::string saved = ReadWholeSettingsDataFile(path_);
    EXPECT_NE(saved.find("\r\nComment=x\r\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[My Own Section]\r\nShow=No\r\r\n"), std::string::npos) << saved;
  }
}

TEST_F(SettingsDataFileTest, MissingFileLeavesDefaultsWithoutError) {
  EXPECT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(DataDirectory(), (folder_ / "data").string() + "/");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsDataFileTest, OlderLayoutIsReadAndSavedInSectionsAsVersion600) {
  WriteWhole(path_,
             "5.30\r\n"
             "/home/ann/old data/\r\n"
             "2\r\n1e-3\r\n1e-6\r\n3\r\n5E\r\n0\r\n"  // options record
             "1\r\n12,0,0,0,Arial\r\n"                // fonts
             "33351\r\n"                              // option word (0xC247 without 0x4000)
             "2\r\nTitle one\r\nTitle two\r\n"        // print titles
             "1\r\n1,2,3,4\r\n"                       // records read past
             "1\r\n"                                  // status bar
             "2\r\n/home/ann/a.cir\r\n/home/ann/b.cir\r\n");
  const std::string older = ReadWholeSettingsDataFile(path_);
  RecordingMessageSink sink;
  const ScopedOverride<MessageSink*> route(ProgramMessageRoutes().sink, &sink);
  ASSERT_EQ(LoadStartupSettings(), 0);
  // Only part of the older layout is kept: the user is told, and the file is kept whole.
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find(path_.string() + ".old"), std::string::npos) << sink.Messages()[0].text;
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".old"));
  EXPECT_EQ(DataDirectory(), "/home/ann/old data/");
  EXPECT_EQ(RecentFileList().capacity(), 8);
  EXPECT_EQ(RecentFileList().Text(0), "/home/ann/a.cir");
  EXPECT_EQ(RecentFileList().Text(1), "/home/ann/b.cir");
  // Inertial cancellation is on after an older file, whatever its word held.
  EXPECT_EQ(OperationalOptions(), 0xC247);

  ASSERT_EQ(SaveSettingsDataFile(), 0);
  const std::string saved = ReadWholeSettingsDataFile(path_);
  EXPECT_EQ(saved.rfind("[Main]\r\nFileType=QNTR.DAT\r\nVersion=6.00\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("FILE_2=/home/ann/b.cir\r\n"), std::string::npos);
  EXPECT_NE(saved.find("[Global Settings]\r\nABSTOL=1e-3\r\n"), std::string::npos) << saved;
  EXPECT_EQ(ReadWholeSettingsDataFile(path_.string() + ".old"), older);

  // A failed copy leaves the older file as it was.
  WriteWhole(path_, older);
  ASSERT_EQ(LoadStartupSettings(), 0);
  std::filesystem::remove(path_.string() + ".old");
  std::filesystem::create_directories(path_.string() + ".old/locked");
  EXPECT_NE(SaveSettingsDataFile(), 0);
  EXPECT_EQ(ReadWholeSettingsDataFile(path_), older);
}

// The Probe sections, one per analysis kind: read without regard to case, lines before an
// Analysis key and keys not known kept, a graph group out of 1 to 9 left as it was; written back
// for the three kinds in order.
TEST_F(SettingsDataFileTest, TheProbeSectionsKeepEachKindsProbeChoices) {
  WriteWhole(path_, std::string(kUserFile) +
                        "\r\n[Probe]\r\nTrace=One\r\nAnalysis=DC\r\ntrace=one\r\nSave=all\r\nSeparate=TRUE\r\n"
                        "Graph Group=4\r\nColour=7\r\n"
                        "\r\n[Probe]\r\nAnalysis=AC\r\nTrace=Many\r\nSave=VandI\r\nGraph Group=12\r\n");
  ASSERT_EQ(LoadStartupSettings(), 0);
  const ProbeMenuRecord& transient = ProbeSettings[0];
  const ProbeMenuRecord& ac = ProbeSettings[1];
  const ProbeMenuRecord& dc = ProbeSettings[2];
  EXPECT_EQ(transient.traceMode, 16005);  // the line before an Analysis key counts for no kind
  EXPECT_EQ(dc.traceMode, 16004);
  EXPECT_EQ(dc.saveMode, 16006);
  EXPECT_EQ(dc.separateAnalogDigital, 1);
  EXPECT_EQ(dc.graphGroup, 4);
  EXPECT_EQ(ac.traceMode, 16005);
  EXPECT_EQ(ac.saveMode, 16007);
  EXPECT_EQ(ac.graphGroup, 1);
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  const std::string saved = ReadWholeSettingsDataFile(path_);
  EXPECT_NE(saved.find("[Probe]\r\nAnalysis=Transient\r\nTrace=Many\r\nSave=VandI\r\nSeparate=False\r\n"
                       "Graph Group=1\r\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("[Probe]\r\nAnalysis=AC\r\nTrace=Many\r\nSave=VandI\r\nSeparate=False\r\nGraph Group=1\r\n\r\n"
                       "[Probe]\r\nAnalysis=DC\r\nTrace=One\r\nSave=All\r\nSeparate=True\r\nGraph Group=4\r\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("Colour=7\r\n"), std::string::npos) << saved;
}

TEST_F(SettingsDataFileTest, FailedSaveIsReportedAndNothingAfterAFatalStart) {
  WriteWhole(path_, kUserFile);
  ASSERT_EQ(LoadStartupSettings(), 0);
  // The settings path names a folder: the file cannot be written, and the old contents stay.
  SetSettingsFilePath(folder_.string());
  EXPECT_NE(SaveSettingsDataFile(), 0);
  SetSettingsFilePath(path_.string());

  std::filesystem::remove(path_);
  FatalStartupFlag = 1;
  EXPECT_EQ(SaveSettingsDataFile(), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsDataFileTest, UserAndCompanyNamesComeFromTheIniFile) {
  WriteWhole(folder_ / "QX6.INI",
             "[Other]\nUserName=wrong\n[quanterel]\nUserName = Ann Smith\nCompanyName=Smith & Co\n");
  ReadUserNamesFromIni();
  EXPECT_EQ(UserName, "Ann Smith");
  EXPECT_EQ(CompanyName, "Smith & Co");
  std::filesystem::remove(folder_ / "QX6.INI");
  ReadUserNamesFromIni();
  EXPECT_EQ(UserName, "");
  EXPECT_EQ(CompanyName, "");
}

}  // namespace
