// The windowed program: the program's windows, menus and dialogs live in a second executable
// beside the program's own (`quanterel-windowed`), so that a batch run without a display starts
// without loading the window system's libraries. The program's entry point becomes it for every
// start that may show a window.
#pragma once

#include <string>

// The windowed program's file: beside the running executable.
std::string WindowedProgramPath();

// Replaces this process by the windowed program with the same arguments (argv as main received
// it, argv[0] included). Returns only when that failed, with exit code 1 after the message.
int StartWindowedProgram(char** argv);
