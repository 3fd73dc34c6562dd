/*
 * Lets the netlist code write the missing model statements into the circuit's text, then replays
 * the result through the text area as a single undoable edit.
 */
#include "framework/ui/model_statements_command.h"

#include <string>

#include "core/error_codes.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_host.h"
#include "netlist/model_text_writer_commands.h"
#include "platform/ui/command_state.h"

namespace {

// Without a current document host there is no analysis or path-delay view to conflict with.
bool ModelStatementsAllowed() {
  const DocumentHost* host = CurrentDocumentHost();
  return host == nullptr || (!host->AnalysisSetUp() && !host->PathDelayViewOpen());
}

}  // namespace

bool AddModelStatements(CCTDraw& view) {
  if (!ModelStatementsAllowed() || view.textArea->IsReadOnly()) return false;
  // Takes over pending typing first, so that the comparison below sees just what the collection
  // added.
  view.CommitTextArea();
  const std::string before = view.circuit.textArea;
  {
    BusyCursorScope busy;
    CollectCircuitModels(view.circuit);
  }
  // Leaving here avoids an Undo step that changes nothing.
  if (view.circuit.textArea == before) return false;
  // The build wrote the statements into the circuit's text only: the text area still shows the
  // text before them, which the undo copy keeps.
  const std::string added = view.circuit.textArea;
  view.Edit(kEditWithViewUndo, [&] {
    view.textArea->SetText(added);
    view.CommitTextArea();
  });
  return true;
}

void MapAddModelStatementsCommand(CCTDraw& view) {
  view.MapCommand(kCommandAddModelStatements, [&view](int) { AddModelStatements(view); });
  view.MapUpdate(kCommandAddModelStatements, [](CommandState& state) { state.Enable(ModelStatementsAllowed()); });
}
