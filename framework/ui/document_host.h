// What the document window bases ask of the program around them: the "File Warning" preference,
// whether a batch run or a demonstration is running, whether saving or reverting a window is
// blocked now (an analysis set up on it, the digital path-delay view open), and the analysis
// states that choose the top window and the cursors. The main frame sets
// the host; without one, changes are asked about and nothing is blocked.
#pragma once

class CIODraw;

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
};

DocumentHost* CurrentDocumentHost();
void SetDocumentHost(DocumentHost* host);
