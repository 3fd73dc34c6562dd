// What the file document bases ask of the program around them: the "File Warning" preference,
// whether a batch run or a demonstration is running, and whether saving or reverting a window is
// blocked now (an analysis set up on it, the digital path-delay view open). The main frame sets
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
};

DocumentHost* CurrentDocumentHost();
void SetDocumentHost(DocumentHost* host);
