// The settings data file "qntr.dat" in the user's config folder: a sectioned key=value file of
// 26 sections, each read and written by one handler. It is read once at start-up (after the
// defaults and the INI file's names) and written when the main window is destroyed. A file whose
// first field is "5.3" or "5.30" is an older fixed layout of comma records; it is read (a
// warning says that only part of it is kept), and the next save keeps it as "qntr.dat.old"
// before it writes the sectioned form.
//
// Sections whose handlers this build does not have yet, and sections the table does not name,
// are kept verbatim and written back. A file that could not be read as settings (no [Main]
// section with its FileType, a wrong header, a damaged section) is kept as "qntr.dat.bad" before
// it is first overwritten.
#pragma once

#include <cstdint>
#include <string>

#include "core/key_value_file.h"
#include "core/window_placement.h"

// The settings data file stream.
class CIODat : public IOKEYS {};

// The settings file's path (the user's config folder and "qntr.dat"); empty until start-up.
const std::string& SettingsFilePath();
void SetSettingsFilePath(const std::string& path);

// The screen size, written under "Screen" and compared with the one read.
void SetCurrentScreenSize(int width, int height);
// Set when the file was written on a screen of another size.
bool ScreenChanged();

// The main frame's saved window placement (length 0: none).
WindowPlacement& MainWindowPlacement();

// The version word of the file being read (or last read).
int32_t SettingsFileVersionRead();

// Sets every setting the file can hold to its default and forgets what was kept of the file.
void ApplyDefaultSettings();

// The defaults, the INI file's user and company names, then the settings data file. A missing
// file leaves the defaults; a file that cannot be read as settings leaves the defaults (the INI
// names stay) and is kept as qntr.dat.bad at the next save. Returns 0, or the code of the failed
// read.
int LoadStartupSettings();

// Reads or writes the whole file by the stream's mode; 0 or an error code.
int TransferSettingsDataFile(CIODat& stream);

// Writes the whole file through a temporary file and a rename. Nothing after a fatal start-up
// error or without a path. Returns 0 or the error code of the failed save (the old file then
// stays as it was).
int SaveSettingsDataFile();

// The file on disk is kept as qntr.dat.bad before the next save writes over it (a section that
// could not be read, whose values the save would replace by the defaults).
void KeepSettingsFileBeforeSave();

// Puts every value this file owns back to its state before start-up (for tests).
void ResetSettingsDataFile();
