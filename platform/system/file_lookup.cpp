/*
 * Compares file names without regard to ASCII case and uses that to find the real name of a path
 * on disk. Resolving tries the cheap exact lookups first and scans a folder only for a component
 * that is missing under its given spelling. The last two functions serve saving and copying and
 * work on exact names.
 */
#include "platform/system/file_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The entry of `folder` whose name equals `name` without regard to case, or an empty text.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return {};
  std::vector<std::string> matches;
  for (const auto& entry : entries) {
    std::string entry_name = entry.path().filename().string();
    if (FileNamesEqual(entry_name, name)) matches.push_back(std::move(entry_name));
  }
  if (matches.empty()) return {};
  // The smallest name in byte order is taken, so the result does not depend on the order the
  // folder is read in: for "DATA.LIB", "Data.lib" wins over "data.lib".
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string WithForwardSlashes(std::string_view name) {
  std::string result(name);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

bool FileNameCharsEqual(char a, char b) {
  // Folded by hand, so that the process's locale has no influence on which names are equal.
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return fold(a) == fold(b);
}

bool FileNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!FileNameCharsEqual(a[i], b[i])) return false;
  }
  return true;
}

bool PathExistsExactly(const std::string& path) {
  struct stat status;
  // stat follows symbolic links, so a link whose target is gone counts as missing.
  return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

std::string ResolveCaseInsensitive(std::string_view path) {
  std::string given(path);
  // The unchanged name goes first because a backslash is an ordinary character in a Linux file
  // name.
  if (PathExistsExactly(given)) return given;
  std::string slashed = WithForwardSlashes(path);
  if (slashed != given && PathExistsExactly(slashed)) return slashed;
  if (slashed.empty()) return slashed;

  // Walk the components; `resolved` always names something that exists.
  std::string resolved = slashed.front() == '/' ? "/" : "";
  size_t start = slashed.front() == '/' ? 1 : 0;
  while (start <= slashed.size()) {
    size_t end = slashed.find('/', start);
    if (end == std::string::npos) end = slashed.size();
    std::string component = slashed.substr(start, end - start);
    bool last = end == slashed.size();
    if (!component.empty()) {
      std::string exact = resolved + component;
      std::string next;
      if (component == "." || component == ".." || PathExistsExactly(exact)) {
        next = exact;
      } else {
        std::string found = FindEntryIgnoringCase(resolved, component);
        if (found.empty()) return slashed;
        next = resolved + found;
      }
      // Each folder keeps its slash, so the next component can simply be appended. With "lib" on
      // disk, "/home/LIB/a.cir" goes through "/home/" and "/home/lib/" before the file is looked
      // up.
      resolved = last ? next : next + "/";
    }
    start = end + 1;
  }
  return resolved;
}

bool CanReplaceFile(const std::string& path) {
  const std::filesystem::path file(path);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // A rename needs write access to the folder, not just to the file. A file that does not exist
  // fails the first test, so the answer for a new name is false.
  return access(path.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}

bool CopyFileToNewName(const std::string& from, const std::string& to) {
  std::error_code error;
  if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error)) return true;
  // A name that was taken stays as it was; only a copy this call began is removed.
  if (error != std::errc::file_exists) std::filesystem::remove(to, error);
  return false;
}
