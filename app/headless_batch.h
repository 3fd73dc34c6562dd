// A batch run started where there is no display at all: the program starts without windows,
// runs the command file headless and ends. With a display a batch run shows the main window.
#pragma once

#include <string>
#include <vector>

// Whether the process can show windows (a display server or a chosen Qt platform).
bool DisplayAvailable();

// Whether the command line starts a batch run ("@file" as its first word).
bool IsBatchCommandLine(const std::vector<std::string>& arguments);

// Whether the batch asks for printing (the command line's /P, /PC or /PA, or a line of its
// command file): printing needs the windowed program, which then runs the batch offscreen.
bool BatchAsksForPrinting(const std::vector<std::string>& arguments);

// Starts the program's headless services, runs the batch and returns the exit code: 0 when the
// batch ran (its circuits' errors are in its log), 1 when it could not start.
int RunHeadlessBatch(const std::vector<std::string>& arguments);
