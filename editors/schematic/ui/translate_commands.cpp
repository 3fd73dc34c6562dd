#include "editors/schematic/ui/translate_commands.h"

#include <memory>

#include "circuit/part_renaming.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/old_circuit_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "engine/run_status.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/spice_netlist_command.h"
#include "framework/file_kinds.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_host.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/file_document.h"
#include "framework/ui/open_documents.h"
#include "libraries/pcb_netlist_formats.h"
#include "platform/ui/command_state.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// The writing commands wait while an analysis is set up or the path view is open.
bool TranslateCommandsAllowed() {
  const DocumentHost* host = CurrentDocumentHost();
  return host == nullptr || (!host->AnalysisSetUp() && !host->PathDelayViewOpen());
}

// What a file written from the window carries that the view holds outside the document: the
// window data, the dependent plot windows open now and the text area's text.
void TakeViewStateIntoDocument(CCirDraw& view) {
  view.StoreDocumentWindowData();
  if (auto* plot_frame = dynamic_cast<CG2DFrame*>(view.plotFrame)) plot_frame->PlotView().StoreDependentPlotsInDocument();
  view.CommitTextArea();
}

std::unique_ptr<CPcbNetlistWriter> MakePcbWriter(Circuit& circuit, int command) {
  switch (command) {
    case kCommandPcbProtel1: return std::make_unique<CProtel>(circuit, 1);
    case kCommandPcbProtel2: return std::make_unique<CProtel>(circuit, 2);
    case kCommandPcbAccel: return std::make_unique<CAccel>(circuit);
    default: return std::make_unique<COrCad>(circuit);
  }
}

const char* PcbFilter(int command) {
  if (command == kCommandPcbAccel) return kPcbAccelFilter;
  if (command == kCommandPcbOrcad) return kPcbOrcadFilter;
  return kPcbProtelFilter;
}

// The error listing is written anew: a window that shows an earlier one closes first, unless it
// holds edits of its own (then it keeps them, and showing the new listing leaves it alone).
void CloseErrorListingWindow(const std::string& netlist) {
  std::string listing = netlist;
  ReplaceExtension(listing, "ERR");
  std::string path;
  int error = 0;
  CMDIFrame* frame = FindOpenDocument(path, listing, kFindNameIsFullPath | kFindNotRecent | kFindSilent | kFindLookInDefinitions,
                                      kWindowTextCircuit, error);
  auto* file_view = frame != nullptr ? dynamic_cast<CIODraw*>(frame->view) : nullptr;
  if (file_view != nullptr && !file_view->IsModified()) file_view->CloseFrame();
}

}  // namespace

int SaveOlderCircuitCommand(CCirDraw& view, int command) {
  auto* frame = dynamic_cast<CIOFrame*>(view.frame);
  if (frame == nullptr) return kErrorReported;
  std::string name;
  if (frame->AskSaveAsName(name) != 1) return 1;
  TakeViewStateIntoDocument(view);
  CircuitDocument& document = view.Document();
  // A copy in an older format is not a save of the circuit's own file: its modified mark stays.
  const bool modified = document.modified;
  int result = kOk;
  {
    BusyCursorScope busy;
    if (command == kCommandSaveVersion503) {
      result = WriteOldCircuitFile(document, name, ProgramRunStatus());
    } else {
      result = SaveCircuitVersion5(document, name);
      if (result != kOk) {
        ShowMessage("E", result, name);
        result = kErrorReported;
      }
    }
  }
  document.modified = modified;
  if (result == kOk) AddRecentFile(name);
  return result;
}

void PcbNetlistCommand(CCirDraw& view, int command) {
  if (!TranslateCommandsAllowed()) return;
  const std::string title = view.GetFrameTitle();
  std::string name = ProposedPcbNetlistName(title);
  // The netlist is shown in a text window: a schematic window may not hold the name.
  if (RunFileSaveDialog(&view, kWindowTextCircuit, name, PcbFilter(command), kFileSpiceText) == -1 || name.empty()) {
    return;
  }
  if (!EqualsNoCase(PathExtension(name), ".ERR")) CloseErrorListingWindow(name);
  view.CommitTextArea();
  std::unique_ptr<CPcbNetlistWriter> writer = MakePcbWriter(view.circuit, command);
  writer->title = PathFileTitle(title) + PathExtension(title);
  writer->circuitName = writer->title.substr(0, writer->title.find('.'));
  const bool modified = view.IsModified();
  const bool document_modified = view.Document().modified;
  bool renamed = false;
  PcbExportResult result;
  {
    BusyCursorScope busy;
    result = ExportPcbNetlist(*writer, name, [&] {
      // The parts renamed in the order of their places, as one edit that Undo takes back.
      view.Edit(kEditWithViewUndo, [&] {
        RenameParts(view.circuit);
        if (view.circuit.textArea != view.textArea->GetText()) view.textArea->SetText(view.circuit.textArea);
      });
      renamed = true;
    });
  }
  if (renamed) {
    // The circuit gets its own names back; nothing is left to undo and its mark is as it was.
    view.UndoRedo();
    view.ResetEditState(false);
    view.Document().modified = document_modified;
    view.SetModified(modified);
  }
  if (result.showErrors) ShowWrittenTextFile(result.errorPath);
  if (result.netlistWritten) ShowWrittenTextFile(result.netlistPath);
}

void MapTranslateCommands(CCirDraw& view) {
  for (int id : {kCommandSaveVersion503, kCommandSaveVersion520}) {
    view.MapCommand(id, [&view](int command) {
      if (TranslateCommandsAllowed()) SaveOlderCircuitCommand(view, command);
    });
  }
  for (int id : {kCommandPcbProtel1, kCommandPcbProtel2, kCommandPcbAccel, kCommandPcbOrcad}) {
    view.MapCommand(id, [&view](int command) { PcbNetlistCommand(view, command); });
  }
  for (int id : {kCommandSaveVersion503, kCommandSaveVersion520, kCommandPcbProtel1, kCommandPcbProtel2, kCommandPcbAccel,
                 kCommandPcbOrcad}) {
    view.MapUpdate(id, [](CommandState& state) { state.Enable(TranslateCommandsAllowed()); });
  }
}
