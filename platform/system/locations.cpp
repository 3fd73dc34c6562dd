/*
 * Works out each folder path anew at every call from environment variables, the executable's place
 * and the user's home, so a changed variable takes effect at the next call. The only stored state
 * is the override of the program's data folder. Nothing here creates a folder, so a returned path
 * need not exist.
 */
#include "platform/system/locations.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/system/environment.h"

namespace {

// Built at first use, so it is ready even when called during static initialisation. An empty text
// means that no override is set.
std::string& ProgramDataOverride() {
  static std::string folder;
  return folder;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Stops at one character so that the root survives: "/a//" becomes "/a", and "//" becomes "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A folder named by an XDG variable counts only when it is an absolute path.
std::string XdgFolder(const char* variable, const char* fallback_below_home) {
  std::optional<std::string> value = NonEmptyEnvironmentValue(variable);
  if (value && value->front() == '/') return WithoutTrailingSlash(*value) + "/quanterel";
  return WithoutTrailingSlash(HomeDirectory()) + "/" + fallback_below_home + "/quanterel";
}

}  // namespace

std::string ExecutableDirectory() {
  std::error_code error;
  // The link names the running program file itself, so neither the current folder nor the way the
  // program was started matters.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error).string();
  return program.parent_path().string();
}

std::string ProgramDataDirectory() {
  if (!ProgramDataOverride().empty()) return ProgramDataOverride();
  std::string beside = ExecutableDirectory() + "/data";
  if (IsFolder(beside)) return beside;
  // An executable in "/opt/q/bin" gives "/opt/q/share/quanterel".
  std::filesystem::path installed =
      std::filesystem::path(ExecutableDirectory()).parent_path() / "share" / "quanterel";
  return installed.lexically_normal().string();
}

void SetProgramDataDirectory(const std::string& folder) {
  ProgramDataOverride() = WithoutTrailingSlash(folder);
}

std::string UserConfigDirectory() {
  if (std::optional<std::string> folder = NonEmptyEnvironmentValue("QUANTEREL_CONFIG_DIR")) {
    // Taken even when it is a relative path, unlike the XDG variable below, and with no program
    // name appended.
    return WithoutTrailingSlash(*folder);
  }
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserDataDirectory() {
  if (std::optional<std::string> folder = NonEmptyEnvironmentValue("QUANTEREL_DATA_DIR")) {
    return WithoutTrailingSlash(*folder);
  }
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserCacheDirectory() {
  if (std::optional<std::string> folder = NonEmptyEnvironmentValue("QUANTEREL_CACHE_DIR")) {
    return WithoutTrailingSlash(*folder);
  }
  return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string TemporaryDirectory() {
  if (std::optional<std::string> list = NonEmptyEnvironmentValue("TMP")) {
    // Without a semicolon, find gives npos and substr keeps the whole text. "/a;/b" gives "/a",
    // while ";/b" gives an empty first entry and falls through to TMPDIR.
    std::string first = list->substr(0, list->find(';'));
    if (!first.empty()) return WithoutTrailingSlash(first);
  }
  if (std::optional<std::string> folder = NonEmptyEnvironmentValue("TMPDIR")) {
    return WithoutTrailingSlash(*folder);
  }
  return "/tmp";
}

std::string HomeDirectory() {
  if (std::optional<std::string> home = NonEmptyEnvironmentValue("HOME")) return *home;
  // The entry lives in storage owned by the C library; returning it as a string copies it before a
  // later lookup can overwrite it.
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}
