// The program-wide state of start-up: how the program was started (interactive or a batch run
// with its switches), whether start-up failed, and the platform facts the drawing, cursor and text
// code read. One instance each; ResetStartupState puts them back for tests.
#pragma once

#include <string>

#include "app/command_line.h"

// 0 interactive; 1 a batch run with /R, 2 with /S, 8 with neither (see app/command_line.h).
extern int BatchMode;
// Full path of the batch command file; empty when none.
extern std::string BatchFileName;
// Set by /PC and /PA (both by /P); read by the batch run.
extern int PrintFlagC;
extern int PrintFlagA;
// Set by a fatal start-up error: the settings data file is then not written at exit.
extern int FatalStartupFlag;
// 1 while a file is being opened into a window (the program-wide busy flag).
extern int FileOpeningFlag;

// Platform facts. The program runs as on an NT-family system of version 4 or later with a
// keyboard that is not of the Japanese type: platform kind 4, NT flag 1, new shell.
extern int PlatformKind;
extern int NtFlag;
extern int KeyboardType;
extern int NewShellFlag;
extern int Windows95FamilyFlag;

// Records the platform facts above.
void DetectWindowsVersion();

// Records how the command line started the program: the batch mode, its command file and the
// print switches.
void ApplyCommandLineRequest(const CommandLineRequest& request);

void ResetStartupState();
