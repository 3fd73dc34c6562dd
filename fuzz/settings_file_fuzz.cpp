// The settings file "qntr.dat" read at start-up from any bytes, with its promises:
// - a file that cannot be read as settings is kept whole as qntr.dat.bad before the save;
// - a file of the older layout is kept whole as qntr.dat.old before the save;
// - a save that fails (here: the copy cannot be made) leaves the file as it was;
// - the file the program saves reads back without error, and once read back it saves as the
//   same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_data_file.h"
#include "app/startup_state.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/text_stream.h"
#include "engine/simulation_options.h"
#include "framework/print_settings.h"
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

// The program's state before start-up, with the settings file at `path`.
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

// Whether the reader takes the bytes for the older layout: its first field (up to a line end or
// a comma, trailing spaces removed) is "5.3" or "5.30".
bool OlderLayout(std::string_view bytes) {
  std::string field(bytes.substr(0, std::min(bytes.find_first_of(",\n"), bytes.size())));
  if (field.size() < bytes.size() && bytes[field.size()] == '\n' && !field.empty() && field.back() == '\r') {
    field.pop_back();
  }
  while (!field.empty() && field.back() == ' ') field.pop_back();
  return field == "5.3" || field == "5.30";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path path = SettingsFolder() / "qntr.dat";
  const std::string bad = path.string() + ".bad";
  const std::string old = path.string() + ".old";
  std::error_code error;
  std::filesystem::remove_all(bad, error);
  std::filesystem::remove_all(old, error);

  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::string bytes(input.Rest());
  fuzz::WriteFile(path, bytes);

  StartUp(path);
  const int loaded = LoadStartupSettings();
  // A line break saved in a print setting's text is read back as a line break.
  const PrintSettings& print = ProgramPrintSettings();
  std::vector<std::string> texts(print.titleBlockFields.begin(), print.titleBlockFields.end());
  texts.push_back(print.header);
  texts.push_back(print.footer);
  for (const std::string& text : texts) {
    if (text.find(kLineBreakMark) != std::string::npos) fuzz::Fail("a saved line break reads back as one");
  }
  if (mode & 1) {
    // The copies cannot be made: a folder stands in their place. A save that would need one
    // fails, and the file stays as it was.
    std::filesystem::create_directories(bad + "/x");
    std::filesystem::create_directories(old + "/x");
    const int saved = SaveSettingsDataFile();
    if (saved != 0 && fuzz::ReadFile(path) != bytes) fuzz::Fail("a failed save leaves the file as it was");
    if (loaded != 0 && saved == 0) fuzz::Fail("an unreadable file is not overwritten without its copy");
    if (loaded == 0 && OlderLayout(bytes) && saved == 0) fuzz::Fail("an older file is not overwritten without its copy");
    std::filesystem::remove_all(bad, error);
    std::filesystem::remove_all(old, error);
    return 0;
  }

  if (SaveSettingsDataFile() != 0) fuzz::Fail("the settings are saved to a writable folder");
  if (loaded != 0 && fuzz::ReadFile(bad) != bytes) fuzz::Fail("an unreadable file is kept whole as .bad");
  if ((loaded == 0 && OlderLayout(bytes)) || std::filesystem::exists(old)) {
    if (fuzz::ReadFile(old) != bytes) fuzz::Fail("an older-layout file is kept whole as .old");
  }

  // The program's own file reads back without error. Read and saved once more it stays the same
  // bytes: a value of the older layout may still lose blanks the sectioned reader trims (a form
  // feed after a number) on its first round.
  StartUp(path);
  if (LoadStartupSettings() != 0) fuzz::Fail("the saved settings read back");
  if (SaveSettingsDataFile() != 0) fuzz::Fail("the read-back settings save");
  const std::string written = fuzz::ReadFile(path);
  StartUp(path);
  if (LoadStartupSettings() != 0) fuzz::Fail("the saved settings read back");
  if (SaveSettingsDataFile() != 0) fuzz::Fail("the read-back settings save");
  if (fuzz::ReadFile(path) != written) fuzz::Fail("saving what was read back gives the same file");
  return 0;
}
