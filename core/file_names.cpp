/*
 * Turns bare names into full paths, finds files whatever the case of their names, and takes path
 * text apart. A macro file's name goes from CircuitFileName, which settles its extension, through
 * CircuitFilePath to ResolveDataPath, which chooses a folder, has NormalisePath make the path
 * absolute and returns what FileExists says. The folders, the recent-file list and the two run
 * states are function-local statics, built at their first use and shared by all callers.
 */
#include "core/file_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/last_used.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/text_edit.h"
#include "platform/system/environment.h"
#include "platform/system/file_lookup.h"
#include "platform/system/locations.h"

namespace {

struct ProgramFolders {
  std::string program_data;  // empty until recorded
  std::string user_config;
};

ProgramFolders& RecordedFolders() {
  static ProgramFolders folders;
  return folders;
}

std::string& DataDirectoryText() {
  static std::string folder;
  return folder;
}

struct RecentFileState {
  bool batch_run_active = false;
  bool demo_playback_active = false;
};

RecentFileState& RecentState() {
  static RecentFileState state;
  return state;
}

// One separator is enough: "./amp.CIR" counts as having a folder, so it is taken from the current
// folder and not from the data directory.
bool HasFolder(std::string_view path) { return path.find_first_of("/\\") != std::string_view::npos; }

size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string ProgramDataFolder() {
  const std::string& recorded = RecordedFolders().program_data;
  return recorded.empty() ? ProgramDataDirectory() : recorded;
}

std::string UserConfigFolder() {
  const std::string& recorded = RecordedFolders().user_config;
  return recorded.empty() ? UserConfigDirectory() : recorded;
}

}  // namespace

void InitProgramDirectory() {
  RecordedFolders().program_data = ProgramDataDirectory();
  RecordedFolders().user_config = UserConfigDirectory();
}

void FreeProgramDirectory() { RecordedFolders() = ProgramFolders{}; }

std::string ProgramFilePath(std::string_view name) { return JoinPath(ProgramDataFolder(), name); }

std::string ProgramDirPath(std::string_view name) { return JoinPath(UserConfigFolder(), name); }

const std::string& DataDirectory() {
  std::string& folder = DataDirectoryText();
  // The default is stored here, so it is settled at the first call; setting an empty folder brings
  // it back at the next one.
  if (folder.empty()) folder = UserDataDirectory() + "/";
  return folder;
}

void SetDataDirectory(std::string_view folder) {
  std::string& text = DataDirectoryText();
  text = WithForwardSlashes(folder);
  // ResolveDataPath puts a name straight after this text, so the closing separator must be there.
  if (!text.empty() && text.back() != '/') text += '/';
}

int FileExists(const std::string& path) {
  struct stat status;
  // errno is cleared so that a lookup that fails without setting it reports ENOENT and not a code
  // left by earlier work.
  errno = 0;
  std::string found = ResolveCaseInsensitive(path);
  if (!found.empty() && ::stat(found.c_str(), &status) == 0) return kOk;
  return SystemErrorCode(errno != 0 ? errno : ENOENT);
}

int NormalisePath(std::string& path, int base) {
  // This must come before the path goes to std::filesystem, which on POSIX systems takes a
  // backslash for an ordinary character of a name.
  path = WithForwardSlashes(path);
  if (!HasFolder(path)) {
    path = JoinPath(base == kBaseProgramDirectory ? ProgramDataFolder() : DataDirectory(), path);
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return 1;
  path = ResolveCaseInsensitive(absolute.lexically_normal().string());
  return 0;
}

int ResolveDataPath(std::string& path) {
  Trim(path);
  if (!HasFolder(path)) {
    std::string name = path;
    path = DataDirectory() + name;
    if (FileExists(path) != kOk) {
      std::string list = EnvironmentValue("VU6RUZI").value_or("");
      size_t start = 0;
      // With "a;b" the passes read "a" at 0 and "b" at 2, then start becomes 4, past the size of
      // 3, and the loop ends. An empty list gives one pass over an empty folder.
      while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        Trim(folder);
        // An empty entry is skipped: JoinPath would return the bare name, and the file would be
        // looked for in the current folder.
        if (!folder.empty() && FileExists(JoinPath(WithForwardSlashes(folder), name)) == kOk) {
          path = JoinPath(WithForwardSlashes(folder), name);
          break;
        }
        start = end + 1;
      }
    }
  }
  // The path holds a separator by now, so the base has no effect here.
  NormalisePath(path, kBaseDataDirectory);
  return FileExists(path);
}

std::string TempFilePath(std::string_view name) { return JoinPath(TemporaryDirectory(), name); }

size_t FindExtension(std::string_view path) {
  size_t point = path.rfind('.');
  size_t separator = LastSeparator(path);
  if (point == std::string_view::npos) return std::string_view::npos;
  // A point inside a folder name is no extension: in "v1.2/amp" the point at 2 lies before the
  // separator at 4.
  if (separator != std::string_view::npos && point < separator) return std::string_view::npos;
  return point;
}

std::optional<std::string> CutExtension(std::string& path) {
  size_t point = FindExtension(path);
  if (point == std::string::npos) return std::nullopt;
  std::string extension = path.substr(point + 1);
  path.erase(point);
  return extension;
}

// The extension must not be a view into the path, which is cut before the extension is read.
void ReplaceExtension(std::string& path, std::string_view extension) {
  CutExtension(path);
  path += '.';
  path += extension;
}

std::string PathFileTitle(std::string_view path) {
  size_t separator = LastSeparator(path);
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  return std::string(name.substr(0, FindExtension(name)));
}

std::string PathExtension(std::string_view path) {
  size_t point = FindExtension(path);
  return point == std::string_view::npos ? std::string() : std::string(path.substr(point));
}

void PathAppendNameExt(std::string& text, std::string_view path) {
  text += PathFileTitle(path);
  text += PathExtension(path);
}

int CircuitFilePath(std::string& path, std::string_view name, int kind) {
  path = std::string(name);
  // An extension that already is CIR keeps the case it was given in: the name stays the user's.
  std::string extension = PathExtension(path);
  // For a schematic "amp" and "amp.net" both become "amp.CIR", while "amp.mac" stays; for other
  // kinds the name goes on unchanged.
  if (kind == kCircuitSchematic && !EqualsNoCase(extension, ".MAC") &&
      !EqualsNoCase(extension, ".CIR")) {
    ReplaceExtension(path, "CIR");
  }
  return ResolveDataPath(path);
}

int DefaultMacroExtension(std::string& path) {
  if (FindExtension(path) != std::string::npos) return 0;
  path += ".MAC";
  return 1;
}

int CircuitFileName(std::string& path, std::string_view name) {
  path = std::string(name);
  DefaultMacroExtension(path);
  std::string extension = PathExtension(path);
  if (!EqualsNoCase(extension, ".CIR") && !EqualsNoCase(extension, ".MAC")) {
    return kErrorNotCircuitFileName;
  }
  std::string given = path;
  // The result is not passed on: kOk says that the name is acceptable, not that the file exists.
  CircuitFilePath(path, given, kCircuitSchematic);
  return kOk;
}

namespace {

// The recent-file list as at start-up: eight empty slots.
CLastUsed EmptyRecentFileList() {
  CLastUsed recent;
  recent.Init(8, "FILE_", "");
  return recent;
}

// The recent files and the batch and demo states go back to start-up; the recorded folders are
// the installation's and stay.
const ProgramStateJoin kRecentFilesJoin([] {
  RecentFileList() = EmptyRecentFileList();
  RecentState() = RecentFileState{};
});

}  // namespace

CLastUsed& RecentFileList() {
  static CLastUsed list = EmptyRecentFileList();
  return list;
}

// A plain flag, not a count: one call with false ends the state however many calls set it.
void SetBatchRunActive(bool active) { RecentState().batch_run_active = active; }
bool BatchRunActive() { return RecentState().batch_run_active; }
void SetDemoPlaybackActive(bool active) { RecentState().demo_playback_active = active; }
bool DemoPlaybackActive() { return RecentState().demo_playback_active; }

void AddRecentFile(std::string_view path) {
  if (BatchRunActive() || DemoPlaybackActive()) return;
  RecentFileList().Add(path);
}
