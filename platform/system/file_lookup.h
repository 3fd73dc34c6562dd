// File names as the program meets them: typed by users, read from files written on other systems
// or on case-insensitive file systems. Such names may use `\` or `/` between folders and may
// differ in case from the name on disk. The program keeps a name as it was given, and when no
// file has exactly that name it looks, folder by folder, for one that differs only in case.
#pragma once

#include <string>
#include <string_view>

// The name with every `\` turned into `/`.
std::string WithForwardSlashes(std::string_view name);

// Whether two characters or two names are equal when ASCII letters are compared without regard
// to case (bytes of other scripts compare exactly).
bool FileNameCharsEqual(char a, char b);
bool FileNamesEqual(std::string_view a, std::string_view b);

// Whether something (file, folder, link target) exists under exactly this name.
bool PathExistsExactly(const std::string& path);

// The name under which to open `path`: the name itself when it exists; else the name with
// forward slashes when that exists; else the same path with each component that is missing
// replaced by the entry of its folder that differs from it only in case (the first in name
// order when several do). When some component matches nothing, the result is the name with
// forward slashes, so that opening it fails with "no such file" and creating it makes the name
// the user gave.
std::string ResolveCaseInsensitive(std::string_view path);

// Whether the program may replace the file: the file and its folder are writable by this user
// (a save writes a temporary file beside it and renames it over the file).
bool CanReplaceFile(const std::string& path);

// Copies a file to a name that no file has yet; never replaces an existing file. False when the
// name is taken or the copy fails (a partial copy is removed).
bool CopyFileToNewName(const std::string& from, const std::string& to);
