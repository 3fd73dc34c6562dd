// Listing the files of a folder that match a wildcard pattern, the way file searches take them:
// `*` stands for any run of characters, `?` for any one character, and letters match without
// regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether a file name matches a wildcard pattern.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// The names (without folder) of the entries that match the last component of `pattern`, in the
// folder its other components name (found without regard to case; the current folder when there
// are none), sorted by name. "." and ".." are never listed. Empty when the folder cannot be read.
std::vector<std::string> ListMatchingFiles(std::string_view pattern);
