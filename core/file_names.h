// File names and the folders the program finds its files in:
// - the program's folder: the read-only data folder for the program's own files (help, tips,
//   templates, default libraries, QNTR.INC), and the user's config folder for the files the
//   program writes about itself (the settings data file, the filter designer's settings);
// - the data directory: circuits, libraries and user files named without a folder;
// - the temporary folder.
// Names keep the case they were given in; a name is found without regard to case when no file
// has exactly that name, and both `\` and `/` separate folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/circuit_kinds.h"

class CLastUsed;

// Bases of NormalisePath.
constexpr int kBaseDataDirectory = 1;
constexpr int kBaseProgramDirectory = 2;

// Records the program's data folder and the user's config folder (start-up, before any file is
// opened); FreeProgramDirectory forgets them, after which they are found again on first use.
void InitProgramDirectory();
void FreeProgramDirectory();

// A program file: the program's data folder and the name.
std::string ProgramFilePath(std::string_view name);
// A file the program keeps about itself: the user's config folder and the name.
std::string ProgramDirPath(std::string_view name);

// The data directory, with a trailing `/`. The settings set it (key QNTRDATA); by default it is
// the user's data folder.
const std::string& DataDirectory();
void SetDataDirectory(std::string_view folder);

// Finds a data file. Blanks around the path are removed. A bare name (no folder) is looked for
// in the data directory; when it is not there, the folders listed in VU6RUZI (separated by ";")
// are searched in order, and when none holds it the data directory stays. The path is then
// normalised. `path` receives the full path in every case; returns 0 when the file exists, else
// the FileExists code.
int ResolveDataPath(std::string& path);

// A bare name is put into the base folder (kBaseDataDirectory or kBaseProgramDirectory); the
// path is made absolute against the current folder, "." and ".." resolved, and matched on disk
// without regard to case. Returns 1 when it cannot be made absolute, else 0.
int NormalisePath(std::string& path, int base);

// The temporary folder (TMP's first folder, else TMPDIR, else /tmp) and the name.
std::string TempFilePath(std::string_view name);

// 0 when the file exists (found without regard to case), else 16000 plus the error number.
int FileExists(const std::string& path);

// The position of the extension's point (the last point after the last folder separator), or
// npos.
size_t FindExtension(std::string_view path);
// Cuts the path at the extension's point and returns the extension after it; nothing when the
// path has none.
std::optional<std::string> CutExtension(std::string& path);
// CutExtension, then a point and the extension (given without its point).
void ReplaceExtension(std::string& path, std::string_view extension);
// The file title (the name without folder and extension) and the extension with its point
// (empty when none).
std::string PathFileTitle(std::string_view path);
std::string PathExtension(std::string_view path);
// Appends the path's file title and extension to the text.
void PathAppendNameExt(std::string& text, std::string_view path);

// The full path of a circuit file: for a schematic every extension other than .MAC and .CIR
// (compared without regard to case) becomes CIR; then ResolveDataPath, whose result is returned.
int CircuitFilePath(std::string& path, std::string_view name, int kind);
// Appends ".MAC" to a path without extension and returns 1; else 0.
int DefaultMacroExtension(std::string& path);
// The full path of a macro file: DefaultMacroExtension; an extension other than CIR and MAC gives
// 12516; otherwise CircuitFilePath for a schematic and 0.
int CircuitFileName(std::string& path, std::string_view name);

// The recent-circuit list (8 entries, keys FILE_1...), and the two states in which files opened
// are not put on it: a batch run and the playback of a demonstration (set by their runners).
CLastUsed& RecentFileList();
void SetBatchRunActive(bool active);
bool BatchRunActive();
void SetDemoPlaybackActive(bool active);
bool DemoPlaybackActive();
// Puts the path at the front of the recent-circuit list, unless a batch run or a demonstration
// playback is active.
void AddRecentFile(std::string_view path);
