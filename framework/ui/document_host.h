// What the document window bases ask of the program around them: the "File Warning" preference,
// whether a batch run or a demonstration is running, whether saving or reverting a window is
// blocked now (an analysis set up on it, the digital path-delay view open), and the analysis
// states that choose the top window and the cursors, and the windows it opens for them (the load
// dialog's preview, a circuit file's place, a written model library). The main frame sets
// the host; without one, changes are asked about and nothing is blocked.
#pragma once

#include <string>

class CCTDraw;
class CIODraw;
class CIOFrame;

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual bool FileWarningOn() const = 0;
  virtual bool BatchRunning() const = 0;
  virtual bool DemonstrationPlaying() const = 0;
  // Save and Save As of the window are disabled.
  virtual bool SaveBlocked(const CIODraw& view) const = 0;
  // Revert of the window is disabled.
  virtual bool RevertBlocked(const CIODraw& view) const = 0;
  // The window's frame ignores a close request.
  virtual bool CloseBlocked(const CIODraw& view) const = 0;

  // An analysis is set up and its plot view is probing the circuit: the active document window
  // stays the top one, and circuit windows show the busy cursor while a run is in progress.
  virtual bool ProbeShowing() const { return false; }
  virtual bool ProbeRunInProgress() const { return false; }
  // An analysis is set up on the current circuit (its schematic shows the arrow cursor).
  virtual bool AnalysisSetUp() const { return false; }
  // The digital path-delay view is open: document frames stay open and edit modes are disabled.
  virtual bool PathDelayViewOpen() const { return false; }
  // An analysis run is in progress; the main frame's probe mode is on.
  virtual bool RunInProgress() const { return false; }
  virtual bool ProbeModeOn() const { return false; }
  // Leaves the main frame's probe mode (Dynamic DC) when it is on: the circuits changed during it
  // are offered back as they were.
  virtual void ExitProbeMode() {}
  // The "Component Cursor" preference: no mouse cursor while components are placed.
  virtual bool ComponentCursorOn() const { return false; }
  // Opens a schematic file in a new window for the load dialog's preview, quietly and off the
  // recent-file list: the window's frame, or null when the file cannot be opened (nothing is
  // reported). A host that opens none leaves the dialog without a preview.
  virtual CIOFrame* OpenSchematicPreview(const std::string& path) {
    (void)path;
    return nullptr;
  }
  // Opens a circuit file in a new window of a kind (1 schematic, 2 text) and gives its view, for
  // a place in a file no window shows (an Info target, an error's line); null after a failure
  // the opening reported. A host that opens none drops such a place.
  virtual CCTDraw* OpenCircuitWindow(const std::string& path, int file_kind) {
    (void)path;
    (void)file_kind;
    return nullptr;
  }
  // Shows a model library file a text window wrote (SPICE Text File to Binary Library) in a
  // model library window; false when the host shows none (the library is only written).
  virtual bool ShowModelLibrary(const std::string& path) {
    (void)path;
    return false;
  }
};

DocumentHost* CurrentDocumentHost();
void SetDocumentHost(DocumentHost* host);
