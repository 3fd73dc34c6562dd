// What the dot commands need of the SPICE line reader: opening an include file as the next line
// source, and the file and line of the statement being read, recorded for the error locator.
// The line reader provides them.
#pragma once

#include <string>

class Circuit;
struct NetlistBuildState;

// Opens the file as the next line source of the build's read (its name resolved through the
// data path). 0, or the open error (reported, or 15055 after "Too many .includes.").
int PushIncludeSource(NetlistBuildState& build, Circuit& circuit, const std::string& name);

// The file name and 0-based line of the statement the build is reading: the include file's
// name, else the circuit's title.
struct SpiceStatementPosition {
  std::string fileName;
  int line = 0;
};
SpiceStatementPosition StatementPosition(const NetlistBuildState& build);

// Records the statement the build is reading as the place of its error.
void SetSpiceErrorPosition(NetlistBuildState& build);
