/*
 * Answers the document windows from live program state: each analysis question looks up the active
 * plot view again and checks it for null, so no answer outlives a closed plot. The opening calls
 * hand over to the program's file and library openers. The host and the suspension objects share
 * one counter, which decides whether the cursor preference counts.
 */
#include "app/ui/program_document_host.h"

#include <string>
#include <vector>

#include "app/demonstration.h"
#include "app/preferences_settings.h"
#include "app/ui/main_frame.h"
#include "app/ui/open_file_of_kind.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/preferences.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/analysis_runs.h"
#include "libraries/models/ui/model_library_window.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// A count and not a flag, so suspensions may overlap: with two alive, ending one leaves 1 and the
// cursor stays off.
int ComponentCursorSuspensions = 0;

}  // namespace

bool ProgramDocumentHost::FileWarningOn() const { return (OperationalOptions() & kOptionFileWarning) != 0; }

bool ProgramDocumentHost::BatchRunning() const { return BatchRunActive(); }

bool ProgramDocumentHost::DemonstrationPlaying() const { return DemoPlaying(); }

bool ProgramDocumentHost::PathDelayViewOpen() const { return DigitalTraceDialog() != nullptr; }

CIOFrame* ProgramDocumentHost::OpenSchematicPreview(const std::string& path) {
  return OpenCircuitFile(path, kOpenQuiet | kOpenNoRecentFile);
}

CCTDraw* ProgramDocumentHost::OpenCircuitWindow(const std::string& path, int file_kind) {
  const OpenFileResult opened = OpenFileOfKind(path, file_kind);
  // A null window casts to null, so a failed open and a window or view of another type all come
  // back as null.
  auto* frame = dynamic_cast<CMDIFrame*>(opened.window);
  return frame != nullptr ? dynamic_cast<CCTDraw*>(frame->view) : nullptr;
}

bool ProgramDocumentHost::ShowModelLibrary(const std::string& path) {
  // The conditional yields a temporary vector, so the loop walks its own list even if closing a
  // window changes the main frame's.
  for (MdiChildFrame* child : TheMainFrame != nullptr ? TheMainFrame->ChildFrames() : std::vector<MdiChildFrame*>{}) {
    auto* open = dynamic_cast<CLBRFrame*>(child);
    // Titles match the path without regard to case; a modified window is passed over, which keeps
    // its unsaved edits.
    if (open == nullptr || !EqualsNoCase(open->GetTitle(), path) || open->LibraryView().IsModified()) continue;
    open->close();
  }
  OpenLibraryWindow(path);
  return true;
}

namespace {

// Whether the view is the circuit window of the analysis set up now.
bool IsAnalysedCircuit(const CIODraw& view) {
  const CG2DDraw* plot = ActivePlotView();
  return plot != nullptr && plot->AnalysedCircuit() != nullptr &&
         static_cast<const CIODraw*>(plot->AnalysedCircuit()) == &view;
}

}  // namespace

bool ProgramDocumentHost::SaveBlocked(const CIODraw& view) const { return IsAnalysedCircuit(view); }

bool ProgramDocumentHost::RevertBlocked(const CIODraw& view) const {
  return PathDelayViewOpen() || IsAnalysedCircuit(view);
}

bool ProgramDocumentHost::CloseBlocked(const CIODraw& view) const { return IsAnalysedCircuit(view); }

bool ProgramDocumentHost::AnalysisSetUp() const {
  const CG2DDraw* plot = ActivePlotView();
  return plot != nullptr && plot->AnalysisSetUp();
}

bool ProgramDocumentHost::RunInProgress() const {
  const CG2DDraw* plot = ActivePlotView();
  // A paused run still counts, and the engine is asked even when there is no plot view.
  return (plot != nullptr && (plot->Running() || plot->Paused())) || EngineRunInProgress();
}

bool ProgramDocumentHost::ProbeModeOn() const {
  const CG2DDraw* plot = ActivePlotView();
  return plot != nullptr && plot->AnalysisSetUp() && plot->probeState != kProbeStateNone;
}

bool ProgramDocumentHost::ProbeRunInProgress() const { return ProbeModeOn() && RunInProgress(); }

void ProgramDocumentHost::ExitProbeMode() {
  if (TheMainFrame != nullptr) TheMainFrame->LeaveDynamicDcMode();
}

bool ProgramDocumentHost::ProbeShowing() const {
  const CG2DDraw* plot = ActivePlotView();
  // Unlike ProbeModeOn, this depends on an analysis kind being open, not on the view's own
  // AnalysisSetUp().
  return plot != nullptr && plot->probeState != kProbeStateNone && OpenAnalysisKind() != -1;
}

bool ProgramDocumentHost::ComponentCursorOn() const {
  return Preferences().component_cursor != 0 && ComponentCursorSuspensions == 0;
}

ProgramDocumentHost& TheProgramDocumentHost() {
  // Built on the first call and the same object afterwards, so callers can compare its address to
  // tell whether this host is installed.
  static ProgramDocumentHost host;
  return host;
}

ComponentCursorSuspension::ComponentCursorSuspension() { ++ComponentCursorSuspensions; }

// Copying is deleted, so each increment is matched by one decrement.
ComponentCursorSuspension::~ComponentCursorSuspension() { --ComponentCursorSuspensions; }
