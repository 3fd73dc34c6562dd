/*
 * Writes small settings files, loads them with LoadStartupSettings and checks the button records,
 * tool bar positions, component glyphs and palette names they leave in the global program state.
 * Most tests then save to the same path and look for exact pieces of the text, or compare all of
 * it. The fixture gives every test its own fresh state, folder and screen size.
 */
#include "app/toolbar_settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/startup_state.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "engine/simulation_options.h"
#include "framework/window_button_sets.h"

namespace {

class ToolBarSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("qntr_toolbar_settings_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("QUANTEREL_CONFIG_DIR", folder_.c_str(), 1);
    ::setenv("QUANTEREL_DATA_DIR", (folder_ / "data").c_str(), 1);
    ResetProgramState();
    FreeProgramDirectory();
    InitProgramDirectory();
    RecentFileList().Init(8, "FILE_", "");
    path_ = folder_ / "qntr.dat";
    SetSettingsFilePath(path_.string());
    SetCurrentScreenSize(1280, 1024);
    SetScreenWidthForButtons(1280);
  }
  void TearDown() override {
    ResetProgramState();
    FreeProgramDirectory();
    std::filesystem::remove_all(folder_);
  }

  // Loads a settings file of the header and the sections given.
  int Load(const std::string& sections) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the settings are loaded from it.
    std::ofstream(path_, std::ios::binary) << "[Main]\r\nFileType=QNTR.DAT\r\nVersion=" << version_ << "\r\n" << sections;
    return LoadStartupSettings();
  }
  std::string Saved() {
    // Saving goes to the path that Load wrote, so the text returned holds what was loaded together
    // with what the program adds. Reading in binary keeps the \r\n line ends that the tests search
    // for.
    EXPECT_EQ(SaveSettingsDataFile(), 0);
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const ButtonRecord& MainRecord(int command) {
    for (const ButtonRecord& record : MainButtonRecords()) {
      if (record.command == command) return record;
    }
    // Static, so that the reference returned for a command without a record stays valid after the
    // call.
    static const ButtonRecord none;
    return none;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
  // Load writes this into the header, so a test that needs an older format has to change it before
  // calling Load.
  std::string version_ = "6.00";
};

TEST_F(ToolBarSettingsTest, SectionLinesSetVisibleValuesAndPositionsInAnyCase) {
  // Section names, keys and values are given in mixed case on purpose, and NOSUCH belongs to no
  // button. Cir, LBR and G2D fill the button sets 1, 3 and 5 checked below.
  ASSERT_EQ(Load("[Main Toolbar]\r\nUNDO=off\r\ncut=OFF\r\nFILEDEL=On\r\nNOSUCH=On\r\n"
                 "[Cir Default ToolBar]\r\nPos=left\r\nGRID=Off\r\n"
                 "[G2D Default ToolBar]\r\nPos=TOP\r\nSTART=Off\r\n"
                 "[LBR Default ToolBar]\r\nPos=Top\r\n"),
            0);
  EXPECT_EQ(MainRecord(17200).visible, 0);
  EXPECT_EQ(MainRecord(17201).visible, 0);
  EXPECT_EQ(MainRecord(12508).visible, 1);
  EXPECT_EQ(MainRecord(17202).visible, 1);  // not named: keeps its default
  EXPECT_EQ(GetToolBarButtonSet(1)->position, kToolBarLeft);
  EXPECT_EQ(GetToolBarButtonSet(3)->position, kToolBarTop);
  EXPECT_EQ(GetToolBarButtonSet(5)->position, kToolBarTop);
  for (const ButtonRecord& record : GetToolBarButtonSet(1)->records) {
    if (record.command == 17409) {
      EXPECT_EQ(record.visible, 0);
    }
  }
  for (const ButtonRecord& record : GetToolBarButtonSet(5)->records) {
    if (record.command == 16063) {
      EXPECT_EQ(record.visible, 0);
    }
  }
  // Written back: the values read, and the key no record has is kept.
  const std::string saved = Saved();
  // The file did not name TCOMP01, so saving also writes buttons that were left at their defaults.
  // Spelling is made uniform on the way: cut=OFF comes back as CUT=Off and Pos=left as Pos=Left.
  EXPECT_NE(saved.find("[Main Toolbar]\r\nTCOMP01=On\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nUNDO=Off\r\nCUT=Off\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nNOSUCH=On\r\n"), std::string::npos);
  EXPECT_NE(saved.find("[Cir Default ToolBar]\r\nPos=Left\r\nSELECT=On\r\n"), std::string::npos);
}

TEST_F(ToolBarSettingsTest, SectionNamesSelectTheirButtonSets) {
  ApplyDefaultToolBarSettings();
  struct Case {
    const char* section;
    int kind;  // 0: the main array, -1: none
  };
  // The first letters decide: a leading bracket, the case and whatever follows the prefix make no
  // difference, and Pf is enough for the set that PFM names.
  for (const Case& c : {Case{"Main Toolbar", 0}, Case{"[main anything", 0}, Case{"CIR Default ToolBar", 1},
                        Case{"txt", 2}, Case{"Lbr", 3}, Case{"g2d", 5}, Case{"G3D x", 8}, Case{"PFM", 19},
                        Case{"Pf", 19}, Case{"MCL Default ToolBar", 6}, Case{"Tool Bitmaps", -1}}) {
    const ToolBarSetRef set = ToolBarSetOfSection(c.section);
    EXPECT_EQ(set.found, c.kind != -1) << c.section;
    if (c.kind == 0) {
      // The main array is found but has no position, so a null position alone does not mean that
      // the section is unknown.
      EXPECT_EQ(set.position, nullptr) << c.section;
    } else if (c.kind > 0) {
      EXPECT_EQ(set.position, &GetToolBarButtonSet(c.kind)->position) << c.section;
    }
  }
}

TEST_F(ToolBarSettingsTest, BitmapsAndPaletteNamesReadTheirKeysAndIgnoreOthers) {
  // Bitmap keys count buttons from 1, so BITMAP_NAME_13 sets names[12] and BITMAP_NAME_0 has no
  // button, which leaves Ground in names[0]. Palette keys count from 0, so Bar 8 sets entry 8.
  ASSERT_EQ(Load("[Tool Bitmaps]\r\nBITMAP_COLS=16\r\nBITMAP_ROWS=15\r\nBITMAP_NAME_13=Zener\r\n"
                 "bitmap_data_3=1,2\r\nBITMAP_DATA_21=5,5,5\r\nBITMAP_NAME_0=Nothing\r\nBITMAP_DATA_13=-1,7\r\n"
                 "[Component Palette]\r\nBar 0=Mine\r\nbar 8=Last\r\nBar 9=Too far\r\nBar 2=\r\nBarX=1\r\n"),
            0);
  const ComponentButtons& buttons = ComponentButtonState();
  EXPECT_EQ(buttons.names[12], "Zener");
  EXPECT_EQ(buttons.names[0], "Ground");
  // Only the first two rows of button 3's glyph change.
  EXPECT_EQ(buttons.glyphs[2][0], 1);
  EXPECT_EQ(buttons.glyphs[2][1], 2);
  EXPECT_EQ(buttons.glyphs[2][7], 130815);
  EXPECT_EQ(buttons.glyphs[12][0], -1);
  EXPECT_EQ(buttons.glyphs[12][1], 7);
  EXPECT_EQ(PaletteNames()[0], "Mine");
  EXPECT_EQ(PaletteNames()[8], "Last");
  EXPECT_EQ(PaletteNames()[2], "Digital");  // an empty value keeps the name
  const std::string saved = Saved();
  EXPECT_NE(saved.find("[Tool Bitmaps]\r\nBITMAP_COLS=16\r\nBITMAP_ROWS=15\r\nBITMAP_NAME_1=Ground\r\n"),
            std::string::npos);
  // A glyph is saved with all fifteen rows however few were loaded: here the two rows read, then
  // the thirteen the button already had.
  EXPECT_NE(saved.find("\r\nBITMAP_DATA_3=1,2,0,640,640,640,640,130815,640,640,640,640,0,0,0\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nBITMAP_NAME_13=Zener\r\nBITMAP_DATA_13=-1,7,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"),
            std::string::npos);
  EXPECT_EQ(saved.find("BITMAP_NAME_14"), std::string::npos);
  EXPECT_NE(saved.find("[Component Palette]\r\nBar 0=Mine\r\n"), std::string::npos);
}

TEST_F(ToolBarSettingsTest, FilesOfVersion540CarryAFieldBeforeTheGlyphRows) {
  version_ = "5.40";
  // The leading 99 is skipped and 4 and 5 become the first two rows. In a 6.00 file the first
  // number is already row 0, as BITMAP_DATA_3=1,2 shows in the test before.
  ASSERT_EQ(Load("[Tool Bitmaps]\r\nBITMAP_DATA_1=99,4,5\r\n"), 0);
  EXPECT_EQ(ComponentButtonState().glyphs[0][0], 4);
  EXPECT_EQ(ComponentButtonState().glyphs[0][1], 5);
}

TEST_F(ToolBarSettingsTest, TheSavedToolBarsReadBackUnchanged) {
  ASSERT_EQ(Load("[Main Toolbar]\r\nCALC=Off\r\n[Txt Default ToolBar]\r\nPos=Left\r\nFONT=Off\r\n"), 0);
  const std::string saved = Saved();
  // Clears the loaded values so that the second load has to restore them from the saved file; the
  // path and screen size are set again before it.
  ResetProgramState();
  SetSettingsFilePath(path_.string());
  SetCurrentScreenSize(1280, 1024);
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(MainRecord(17312).visible, 0);
  EXPECT_EQ(GetToolBarButtonSet(2)->position, kToolBarLeft);
  // Saving once more must give the same text byte for byte, so a change in the order, spelling or
  // number of lines between two saves shows up here.
  EXPECT_EQ(Saved(), saved);
}

}  // namespace
