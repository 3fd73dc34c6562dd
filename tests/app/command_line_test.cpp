#include "app/command_line.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  const char* line;
  int result;
  int batch_mode;
  const char* batch_file;  // relative to the current directory; "" for none
  bool print_c;
  bool print_a;
  std::vector<std::string> files;
  const char* rejected;
};

const CommandLineCase kCases[] = {
    {"", 0, 0, "", false, false, {}, ""},
    {"amp.cir", 0, 0, "", false, false, {"amp.cir"}, ""},
    {"  amp.cir   Filter.CKT ", 0, 0, "", false, false, {"amp.cir", "Filter.CKT"}, ""},
    {"\"my amp.cir\" b.ckt", 0, 0, "", false, false, {"my amp.cir", "b.ckt"}, ""},
    {"\"open to the end b.ckt", 0, 0, "", false, false, {"open to the end b.ckt"}, ""},
    {"@run.bat", 0, 8, "run.bat", false, false, {}, ""},
    {"@run.bat /S", 0, 2, "run.bat", false, false, {}, ""},
    {"@run.bat /R", 0, 1, "run.bat", false, false, {}, ""},
    {"@run.bat/S", 0, 2, "run.bat", false, false, {}, ""},
    {"@run.bat /PC", 0, 8, "run.bat", true, false, {}, ""},
    {"@run.bat /PA /R", 0, 1, "run.bat", false, true, {}, ""},
    {"@run.bat /P", 0, 8, "run.bat", true, true, {}, ""},
    {"@run.bat /p /r", 0, 1, "run.bat", true, true, {}, ""},
    {"@run.bat /PC/PA/S", 0, 2, "run.bat", true, true, {}, ""},
    // /S is taken, so /R is not looked for and stays in the line.
    {"@run.bat /S /R", 10150, 2, "run.bat", false, false, {}, "/R"},
    {"@run.bat /PCX", 10150, 8, "run.bat", false, false, {}, "/PCX"},
    {"@run.bat /Q", 10150, 8, "run.bat", false, false, {}, "/Q"},
    {"@", 10150, 8, "", false, false, {}, "@"},
    // Outside a batch line every switch is an error, and no file is opened.
    {"amp.cir /S", 10150, 0, "", false, false, {}, "/S"},
    {"amp.cir/S b.cir", 10150, 0, "", false, false, {}, "/S b.cir"},
    {"/X amp.cir", 10150, 0, "", false, false, {}, "/X"},
    // A file name with folders is a file, not a switch.
    {"/no/such/folder/amp.cir", 0, 0, "", false, false, {"/no/such/folder/amp.cir"}, ""},
    {"@/no/such/folder/run.bat /S", 0, 2, "/no/such/folder/run.bat", false, false, {}, ""},
    // A quote ends a plain word, so a "/" inside quotes stays there when the words before it
    // are taken off (these lines used to make the parser loop for ever).
    {"amp.cir x\"b c/d\"", 0, 0, "", false, false, {"amp.cir", "x", "b c/d"}, ""},
    {"a x\"b c/d", 0, 0, "", false, false, {"a", "x", "b c/d"}, ""},
    {"a /\"b c/d\"", 0, 0, "", false, false, {"a", "/", "b c/d"}, ""},  // "/" names a folder
};

TEST(CommandLineTest, ParsesFilesBatchSwitchesAndErrors) {
  const std::filesystem::path here = std::filesystem::current_path();
  for (const CommandLineCase& c : kCases) {
    SCOPED_TRACE(c.line);
    CommandLineRequest request;
    EXPECT_EQ(ParseCommandLine(c.line, request), c.result);
    EXPECT_EQ(request.rejected_text, c.rejected);
    if (c.result != 0) continue;
    EXPECT_EQ(request.batch_mode, c.batch_mode);
    const std::string batch_file = std::string(c.batch_file).empty()
                                       ? std::string()
                                       : (here / c.batch_file).lexically_normal().string();
    EXPECT_EQ(request.batch_file_name, batch_file);
    EXPECT_EQ(request.print_flag_c, c.print_c);
    EXPECT_EQ(request.print_flag_a, c.print_a);
    EXPECT_EQ(request.files, c.files);
  }
}

TEST(CommandLineTest, ExistingFoldersAndFilesWithoutExtensionAreNotSwitches) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qntr_cmdline_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "circuits");
  const std::string file = (folder / "circuits" / "Amplifier").string();
  std::ofstream(file) << "* text circuit\n";

  CommandLineRequest request;
  ASSERT_EQ(ParseCommandLine(file + " " + (folder / "circuits").string(), request), 0);
  EXPECT_EQ(request.files, (std::vector<std::string>{file, (folder / "circuits").string()}));

  // A name that does not exist and holds no "." reads as switches.
  EXPECT_EQ(ParseCommandLine((folder / "missing").string(), request), kErrorCommandLine);
  std::filesystem::remove_all(folder);
}

TEST(CommandLineTest, WordsAndSwitchesLeaveTheRestOfTheLine) {
  std::string line = "A.CIR/S B.CIR";
  std::string word;
  NextCommandLineWord(line, word);
  EXPECT_EQ(word, "A.CIR");
  EXPECT_EQ(line, "/S B.CIR");

  EXPECT_EQ(TakeSwitch(line, "/S"), 0);
  EXPECT_EQ(line, "B.CIR");
  EXPECT_EQ(TakeSwitch(line, "/S"), -1);
}

TEST(CommandLineTest, JoinedArgumentsKeepBlanksInsideOneWord) {
  const std::string line = JoinCommandLineArguments({"my amp.cir", "b.cir"});
  CommandLineRequest request;
  ASSERT_EQ(ParseCommandLine(line, request), 0);
  EXPECT_EQ(request.files, (std::vector<std::string>{"my amp.cir", "b.cir"}));
}

}  // namespace
