// The windowed program's answers to what the document windows ask of it (DocumentHost): the
// "File Warning" and "Component Cursor" preferences, whether a batch run or a demonstration is
// running, and whether the digital path-delay view is open (the schematics then keep still, stay
// open and are not reverted), and the states of the analysis set up now (from the plot view whose
// session it is): while one is set up its circuit window is neither saved, reverted nor closed.
// It opens the windows the document windows ask for: the File Open dialog's preview, a circuit
// file at a place to show, a model library a text window wrote.
#pragma once

#include <string>

#include "framework/ui/document_host.h"

class ProgramDocumentHost final : public DocumentHost {
 public:
  bool FileWarningOn() const override;
  bool BatchRunning() const override;
  bool DemonstrationPlaying() const override;
  bool SaveBlocked(const CIODraw& view) const override;
  bool RevertBlocked(const CIODraw& view) const override;
  bool CloseBlocked(const CIODraw& view) const override;
  bool AnalysisSetUp() const override;
  bool RunInProgress() const override;
  bool ProbeModeOn() const override;
  bool ProbeRunInProgress() const override;
  void ExitProbeMode() override;
  bool PathDelayViewOpen() const override;
  // The analysis set up is probing its circuit: the plot window is kept in front of the circuit
  // window, so the active one of the two, not the front one, is the top document window.
  bool ProbeShowing() const override;
  // The preference, unless a ComponentCursorSuspension lives.
  bool ComponentCursorOn() const override;
  // The schematic read into a new window of its own, quietly and off the recent-file list.
  CIOFrame* OpenSchematicPreview(const std::string& path) override;
  // The file opened in a window of its kind, as File Open opens it.
  CCTDraw* OpenCircuitWindow(const std::string& path, int file_kind) override;
  // A window that shows the file without edits of its own closes, and a model library window
  // reads the file anew.
  bool ShowModelLibrary(const std::string& path) override;
};

// The program's host (installed by the application at start-up).
ProgramDocumentHost& TheProgramDocumentHost();

// The "Component Cursor" preference counts as off while one of these lives (the Transfer
// Function and Sensitivity dialogs); the preference itself is left as the user set it.
class ComponentCursorSuspension {
 public:
  ComponentCursorSuspension();
  ~ComponentCursorSuspension();
  ComponentCursorSuspension(const ComponentCursorSuspension&) = delete;
  ComponentCursorSuspension& operator=(const ComponentCursorSuspension&) = delete;
};
