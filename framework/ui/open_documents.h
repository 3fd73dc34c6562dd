// Finding the window that already shows a file, so that opening a file twice brings its window
// forward instead of reading it again.
#pragma once

#include <string>

class CMDIFrame;

// Flags of FindOpenDocument.
constexpr int kFindNameIsFullPath = 0x200;      // the name is used as given
constexpr int kFindNotRecent = 0x800;           // the name stays off the recent-file list
constexpr int kFindLookInDefinitions = 0x2000;  // only look: no activation, no redraw (the
                                                // translation's check for an open listing)
constexpr int kFindSilent = 0x80;               // report no error message

// Finds the schematic or text circuit window that shows the file `name` (completed to a circuit
// file path of `default_kind` unless kFindNameIsFullPath) and activates it. `path` receives the
// completed name and `error` the error: 0, the completion's error when no window shows the file,
// or after a message was shown 15055. Returns the window's frame, or null.
CMDIFrame* FindOpenDocument(std::string& path, const std::string& name, int flags, int default_kind, int& error);
