// Where the program's files live on Linux. Folder paths are returned without a trailing `/`.
//
// - The program's data folder holds what the program only reads (default libraries, Standard.shp,
//   NOM.LIB, QNTR.INC, FILTER.BIN, help and tips): `data/` beside the executable in the build
//   tree, `../share/quanterel` from the executable's folder when installed.
// - The user's config folder holds what the program writes about itself (qntr.dat, QX6.INI, the
//   bar layout): QUANTEREL_CONFIG_DIR, else $XDG_CONFIG_HOME/quanterel, else ~/.config/quanterel.
// - The user's data folder is the default data directory (circuits, libraries the user edits):
//   QUANTEREL_DATA_DIR, else $XDG_DATA_HOME/quanterel, else ~/.local/share/quanterel.
// - The user's cache folder holds what the program can always make again (the library index
//   files): QUANTEREL_CACHE_DIR, else $XDG_CACHE_HOME/quanterel, else ~/.cache/quanterel.
// - The temporary folder: the first folder listed in TMP (up to its first `;`), else TMPDIR,
//   else /tmp.
#pragma once

#include <string>

// The folder of the running program file.
std::string ExecutableDirectory();

// The program's read-only data folder: the one set by SetProgramDataDirectory, else `data`
// beside the executable when it exists, else `../share/quanterel` from the executable's folder.
std::string ProgramDataDirectory();

// Makes `folder` the program's data folder (start-up options and tests); an empty text goes back
// to finding it from the executable's place.
void SetProgramDataDirectory(const std::string& folder);

std::string UserConfigDirectory();
std::string UserDataDirectory();
std::string UserCacheDirectory();
std::string TemporaryDirectory();

// The user's home folder: HOME, else the password database's entry, else "/".
std::string HomeDirectory();
