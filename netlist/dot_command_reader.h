// What the dot commands need of the SPICE line reader: opening an include file as the next line
// source, and the file and line of the statement being read, recorded for the error locator.
// The line reader provides them.
#pragma once

#include <string>

class Circuit;

// Opens the file as the next line source of the text pass (its name resolved through the data
// path). 0, or the open error (reported, or 15055 after "Too many .includes.").
int PushIncludeSource(Circuit& circuit, const std::string& name);

// The file name and 0-based line of the statement being read: the include file's name, else
// the circuit's title.
struct SpiceStatementPosition {
  std::string fileName;
  int line = 0;
};
SpiceStatementPosition CurrentSpiceStatementPosition();

// Records the statement being read as the place of the build's error.
void SetSpiceErrorPosition();
