/*
 * Splits a pattern at its last slash, reads the folder before it and keeps the entry names that
 * match the wildcard part. An unreadable folder gives the same empty list as one without matches.
 */
#include "platform/system/directory_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/system/file_lookup.h"

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  // Greedy match with one backtrack point: the position after the last `*` seen.
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FileNameCharsEqual(pattern[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and the rest is tried again. For "abcbd" against
      // "a*bd", the first "b" fits but "c" fails against "d", so the star grows to "bc" and "bd"
      // then matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListMatchingFiles(std::string_view pattern) {
  std::string slashed = WithForwardSlashes(pattern);
  size_t cut = slashed.rfind('/');
  std::string folder = cut == std::string::npos ? "." : slashed.substr(0, cut);
  if (folder.empty()) folder = "/";
  std::string name_pattern = cut == std::string::npos ? slashed : slashed.substr(cut + 1);

  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(ResolveCaseInsensitive(folder), error);
  if (error) return names;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (MatchesWildcard(name, name_pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}
