// A windowed test's private program home: fresh config, data and runtime folders under the
// temporary directory, named for the test program and its process, the program-wide state as a
// new process has it (a test before it in the same process may have changed it), and the
// program-wide settings that start-up reads put back to their defaults. Returns the folder; the
// test removes it in its TearDown.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings_data_file.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "engine/simulation_options.h"

// `prefix` is short: the runtime folder holds a local socket, whose path must stay under 108
// bytes.
inline std::filesystem::path PrepareProgramHome(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
  fs::remove_all(home);
  ResetProgramState();
  for (const char* sub : {"config", "data", "runtime"}) fs::create_directories(home / sub);
  fs::permissions(home / "runtime", fs::perms::owner_all);
  ::setenv("QUANTEREL_CONFIG_DIR", (home / "config").c_str(), 1);
  ::setenv("QUANTEREL_DATA_DIR", (home / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  FreeProgramDirectory();
  ResetSettingsDataFile();
  ResetSimulationOptions();
  RecentFileList().Init(8, "FILE_", "");
  return home;
}

// The example file `name` of the source tree copied to `target` (a file there is replaced):
// `target`.
inline std::filesystem::path CopyExample(const std::string& name, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  fs::copy_file(fs::path(QNTR_SOURCE_DIR) / "examples" / name, target, fs::copy_options::overwrite_existing);
  return target;
}
