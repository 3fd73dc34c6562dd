// Opening a file into a window of its kind: 1 schematic circuit, 2 text circuit, 3 model library;
// -1 means the file was not found. Used by the command line, File Open, the recent files and
// dropped files.
#pragma once

#include <string>
#include <vector>

class MdiChildFrame;

struct OpenFileResult {
  MdiChildFrame* window = nullptr;  // the new or activated window
  int error = 0;                    // 0, or the code of a failure already reported (15055)
};

OpenFileResult OpenFileOfKind(const std::string& name, int kind);

// Opens each file named on the command line by its kind; a file that is not found is reported
// and start-up goes on.
void OpenCommandLineFiles(const std::vector<std::string>& files);
