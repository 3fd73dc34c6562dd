/*
 * Exports the circuit of a schematic view as a SPICE netlist and shows the written file in a text
 * window. The menu command opens a dialog for file name and title, resolves the path, refuses the
 * circuit's own file and then runs the export. The text window opens only if the export returns
 * kOk.
 */
#include "editors/schematic/ui/spice_netlist_command.h"

#include <filesystem>
#include <system_error>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/spice_export_document.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_host.h"
#include "netlist/spice_export_settings.h"
#include "netlist/ui/tospice_dialog.h"
#include "platform/ui/command_state.h"

namespace {

// Whether two names are the same file (the circuit's own file is never overwritten by its
// netlist).
bool SameFile(const std::string& a, const std::string& b) {
  // The equivalent test needs existing files and reports false with an error otherwise, so a name
  // not yet written is compared by its normalized absolute path: /a/x/../b and /a/b match.
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::absolute(a, error).lexically_normal() == std::filesystem::absolute(b, error).lexically_normal();
}

}  // namespace

void ShowWrittenTextFile(const std::string& path) {
  int error = 0;
  CTxtFrame* frame = OpenTextWindowFile(path, kOpenNoRecentFile, error);
  if (frame == nullptr) return;
  CTxtDraw& view = frame->TextView();
  // A window with unsaved changes keeps its text; only an unmodified one is loaded from the file.
  if (!view.IsModified()) {
    LoadTextWindowFromFile(view);
    view.SetModified(false);
  }
}

void OnTranslateToSpice(CCirDraw& view) {
  const std::string title = view.GetFrameTitle();
  CTospiceDlg dialog(&view, title, title);
  if (dialog.DoModal() != kIdOk || dialog.fileName.empty()) return;
  std::string path = dialog.fileName;
  // The path is resolved before the comparison, so the check sees the same name the export writes
  // to.
  ResolveDataPath(path);
  if (!view.Document().path.empty() && SameFile(path, view.Document().path)) {
    ShowMessage("E", kErrorCannotAccess, path);
    return;
  }
  int result = 0;
  {
    BusyCursorScope busy;
    result = ExportDocumentToSpice(view.Document(), SpiceExportSettings.analyses, path, dialog.title);
  }
  if (result == kOk) ShowWrittenTextFile(path);
}

void MapSpiceNetlistCommand(CCirDraw& view) {
  view.MapCommand(kCommandTranslateToSpice, [&view](int) { OnTranslateToSpice(view); });
  view.MapUpdate(kCommandTranslateToSpice, [](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    state.Enable(host == nullptr || (!host->AnalysisSetUp() && !host->DemonstrationPlaying()));
  });
}
