// The kinds of the files the program opens.
#pragma once

#include <string>

// The kind of a file named on the command line, dropped on the main window or picked from the
// recent files: 1 schematic, 2 text circuit, 3 model library, -1 not found, 0 a file of a kind
// this program cannot open yet. The name may be completed in place.
int ResolveOpenFileKind(std::string& name);
