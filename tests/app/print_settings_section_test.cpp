// The settings file's [Printer] section: the default title block, the orientation and the text
// header and footer, read and written back.
#include "framework/print_settings.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "core/file_names.h"
#include "tests/support/temporary_folder.h"

namespace {

TEST(PrintSettingsSectionTest, ThePrinterSectionIsReadAndWrittenBack) {
  TemporaryFolder folder;
  ::setenv("QUANTEREL_CONFIG_DIR", folder.path().c_str(), 1);
  ::setenv("QUANTEREL_DATA_DIR", folder.Path("data").c_str(), 1);
  FreeProgramDirectory();
  InitProgramDirectory();
  SetSettingsFilePath(folder.Path("qntr.dat"));
  SetCurrentScreenSize(1280, 1024);
  const std::string header = "[Main]\r\nFileType=QNTR.DAT\r\nVersion=6.00\r\nProgram=Quanterel\r\nScreen=1280,1024\r\n\r\n";

  // Without a section the defaults hold.
  folder.Write("qntr.dat", header);
  ASSERT_EQ(LoadStartupSettings(), 0);
  PrintSettings& settings = ProgramPrintSettings();
  EXPECT_EQ(settings.titleBlockFields[0], "$name");
  EXPECT_EQ(settings.titleBlockFields[4], "Page $page of $maxpage");
  EXPECT_EQ(settings.oneTitle, 1);
  EXPECT_EQ(settings.orientation, kOrientationPortrait);
  EXPECT_EQ(settings.header, "$|Page $Page");
  EXPECT_EQ(settings.footer, "$<$user\\n$company");

  // Field numbers outside 1 to 5 and unknown orientations are passed over.
  folder.Write("qntr.dat", header +
                               "[Printer]\r\nField_2=Filter bank\r\nField_9=lost\r\nField_0=lost\r\nOne Title=no\r\n"
                               "Orientation=2\r\nHeader=$<Top\r\nFooter=\r\n");
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(settings.titleBlockFields[1], "Filter bank");
  EXPECT_EQ(settings.titleBlockFields[0], "$name");
  EXPECT_EQ(settings.oneTitle, 0);
  EXPECT_EQ(settings.orientation, kOrientationLandscape);
  EXPECT_EQ(settings.header, "$<Top");
  EXPECT_EQ(settings.footer, "");

  ASSERT_EQ(SaveSettingsDataFile(), 0);
  ApplyDefaultPrintSettings(settings);
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(settings.titleBlockFields[1], "Filter bank");
  EXPECT_EQ(settings.oneTitle, 0);
  EXPECT_EQ(settings.orientation, kOrientationLandscape);
  EXPECT_EQ(settings.header, "$<Top");
  EXPECT_EQ(settings.footer, "");

  // A text with a line break is saved on one line and read back with its line break.
  settings.header = "$<Top\r\n$user";
  settings.titleBlockFields[2] = "Two\r\nlines";
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  ApplyDefaultPrintSettings(settings);
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(settings.header, "$<Top\r\n$user");
  EXPECT_EQ(settings.titleBlockFields[2], "Two\r\nlines");

  folder.Write("qntr.dat", header + "[Printer]\r\nOrientation=7\r\n");
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(settings.orientation, kOrientationPortrait);
  FreeProgramDirectory();
  ResetSettingsDataFile();
}

}  // namespace
