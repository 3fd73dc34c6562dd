#include "editors/schematic/ui/make_macro_command.h"

#include <memory>

#include "circuit/component_group.h"
#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "circuit/node_numbering.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "editors/components/make_macro.h"
#include "editors/schematic/ui/make_macro_dialogs.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/run_status.h"
#include "framework/ui/circuit_text_area.h"
#include "platform/ui/command_state.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kReplaceMacroId = 17234;  // "%WYou are attempting to create a macro by the name of %s, ..."
constexpr int kStyleYesNoWarning = 0x34;

// The library that holds the component; null when none.
ComponentLibrary* LibraryOf(const LibraryComponent* component) {
  for (const std::unique_ptr<ComponentLibrary>& library : ComponentLibraries()) {
    for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (c == component) return library.get();
    }
  }
  return nullptr;
}

// Whether a file lies in the program's data folder (the install's libraries).
bool InProgramDataFolder(const std::string& path) {
  const std::string folder = ProgramFilePath("");
  return !folder.empty() && path.size() > folder.size() && EqualsNoCase(path.substr(0, folder.size()), folder);
}

// The file name the dialog proposes: the circuit's own, its extension MAC.
std::string ProposedMacroName(const CCirDraw& view) {
  std::string name = view.Document().path;
  if (name.empty()) return std::string();
  ReplaceExtension(name, "MAC");
  return name;
}

}  // namespace

void MakeMacroCommand(CCirDraw& view) {
  const GridBox box = view.Box();
  const int page = view.ActivePage();
  if (OpenAnalysisKind() != -1 || !HasMacroSelection(view.circuit, page, box)) return;
  std::string path = ProposedMacroName(view);
  CMakeMacroDlg dialog(path, &view);
  if (dialog.DoModal() != kIdOk) return;

  if (const int refused = CheckMacroFileName(path, view.Document().path); refused != kOk) {
    ShowMessage("E", refused);
    return;
  }
  const std::string name = PathFileTitle(path);
  if (FindComponent(name) != nullptr && ShowMessage("ES", kReplaceMacroId, kStyleYesNoWarning, name) != kButtonYes) {
    return;
  }

  // The circuit's nodes as they are now, wires with them; the undo copy holds it.
  UpdateNodeNumbers(view.circuit, true, false, ProgramRunStatus());
  PropagateWireNodes(view.circuit);
  view.KeepForUndo(EditUndo::kView);
  auto macro = std::make_unique<CircuitDocument>();
  DialogPinNameChooser chooser(&view);
  MadeMacro made;
  int result = MakeMacro(view.circuit, page, box, path, macro->circuit, &chooser, made);
  if (result == kOk) result = SaveCircuitFile(*macro, path);
  ComponentLibrary* library = made.component != nullptr ? LibraryOf(made.component) : nullptr;
  // The program's own data folder is never written: a library there keeps the new component for
  // this session only.
  if (result == kOk && library != nullptr && !InProgramDataFolder(library->fileName)) {
    result = WriteComponentLibrary(*library);
  }
  if (result != kOk) {
    if (result != kErrorReported) ShowMessage("E", result, path);
    // Everything goes back: the source from its undo copy, a component that was new.
    if (made.componentAdded && library != nullptr) {
      library->components.Delete(made.component);
      library->BuildNameIndex();
    }
    view.UndoRedo();
    view.ResetEditState(true);
    view.FinishEdit();
    return;
  }
  // The Component menu is made again now that the new component is complete (a new Macros
  // group made it earlier, while the component was still empty; an existing group did not).
  if (ComponentGroupsChanging != nullptr) ComponentGroupsChanging();
  view.BoxSet(GridBox{});
  view.Edit(kEditCircuit);
  view.FinishEdit();
  OpenCircuitFile(path, kOpenNoRecentFile);
}

void MapMakeMacroCommand(CCirDraw& view) {
  view.MapCommand(kCommandMakeMacro, [&view](int) { MakeMacroCommand(view); });
  view.MapUpdate(kCommandMakeMacro, [&view](CommandState& state) { view.UpdateRegionCommand(state); });
}
