#include "app/ui/program_document_host.h"

#include "app/demonstration.h"
#include "app/preferences_settings.h"
#include "core/file_names.h"
#include "core/preferences.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "engine/analysis_runs.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

int ComponentCursorSuspensions = 0;

}  // namespace

bool ProgramDocumentHost::FileWarningOn() const { return (OperationalOptions() & kOptionFileWarning) != 0; }

bool ProgramDocumentHost::BatchRunning() const { return BatchRunActive(); }

bool ProgramDocumentHost::DemonstrationPlaying() const { return DemonstrationIsPlaying(); }

bool ProgramDocumentHost::PathDelayViewOpen() const { return DigitalTraceDialog() != nullptr; }

bool ProgramDocumentHost::ProbeShowing() const {
  const CG2DDraw* plot = ActivePlotView();
  return plot != nullptr && plot->probeState != kProbeStateNone && RunningAnalysisKind() != -1;
}

bool ProgramDocumentHost::ComponentCursorOn() const {
  return Preferences().component_cursor != 0 && ComponentCursorSuspensions == 0;
}

ProgramDocumentHost& TheProgramDocumentHost() {
  static ProgramDocumentHost host;
  return host;
}

ComponentCursorSuspension::ComponentCursorSuspension() { ++ComponentCursorSuspensions; }

ComponentCursorSuspension::~ComponentCursorSuspension() { --ComponentCursorSuspensions; }
