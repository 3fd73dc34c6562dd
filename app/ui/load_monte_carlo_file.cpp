#include "app/ui/load_monte_carlo_file.h"

#include <filesystem>
#include <vector>

#include "app/monte_carlo_failed_cases.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/file_kinds.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/open_documents.h"

namespace {

// "Monte Carlo (*.tno;*.ano;*.dno)|*.tno;*.ano;*.dno|"
constexpr int kMonteCarloFileFilter = 10131;
// The circuit's state while it is open, the source of the copies.
constexpr const char* kMonteCarloSourceName = "T$$$$$$T.CIR";

// The schematic window that shows a file, without bringing it forward; null when none.
CCirFrame* SchematicWindowOf(const std::string& path) {
  std::string found;
  int error = 0;
  return dynamic_cast<CCirFrame*>(
      FindOpenDocument(found, path, kFindNameIsFullPath | kFindSilent | kFindNotRecent, kFileSchematic, error));
}

CCirDraw* SchematicViewOf(CCirFrame* frame) { return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr; }

}  // namespace

void LoadMonteCarloFile(QWidget* owner) {
  std::string directory;
  std::string selected;
  ShowOpenFileDialog(owner, directory, selected, kMonteCarloFileFilter, "Open MC", false);
  if (selected.empty()) return;
  std::string circuit_path = selected;
  ReplaceExtension(circuit_path, "CIR");
  const std::string folder = std::filesystem::path(selected).parent_path().string();

  // An open circuit is copied as it stands now, through a file of its state.
  std::string source = circuit_path;
  bool circuit_open = false;
  if (CCirDraw* open = SchematicViewOf(SchematicWindowOf(circuit_path))) {
    source = (std::filesystem::path(folder) / kMonteCarloSourceName).string();
    open->StoreDocumentWindowData();
    open->CommitTextArea();
    circuit_open = WriteCircuitFile(open->Document(), source, kCircuitVersion600) == 0;
    if (!circuit_open) return;
  }

  std::vector<FailedCase> cases;
  ReadMonteCarloFailures(selected, cases);
  const std::string title = PathFileTitle(circuit_path);
  int counter = 1;
  for (const FailedCase& failed : cases) {
    const std::string name = NextFailedCasePath(folder, title, counter, [](const std::string& path) {
      return FileExists(path) == 0 || SchematicWindowOf(path) != nullptr;
    });
    ++counter;
    CCirDraw* copy = SchematicViewOf(OpenCircuitFile(source, kOpenNoRecentFile | kOpenMaximized));
    // A copy that cannot be opened ends the reading; the copies made so far stay open.
    if (copy == nullptr) break;
    copy->SetFrameTitle(name);
    copy->Document().path = name;
    {
      // The new model names avoid the names of the circuit's libraries as well.
      CircuitLibraryModels libraries(copy->circuit);
      ApplyFailedCase(copy->Document(), failed, [&](std::string_view model, int type) { return libraries.Knows(model, type); });
    }
    if (copy->textArea != nullptr) copy->textArea->SetText(copy->circuit.textArea);
    copy->Edit(kEditCircuit);
    copy->InvalidateAll();
  }

  if (circuit_open) {
    std::error_code ignored;
    std::filesystem::remove(source, ignored);
  }
  if (cases.empty()) ShowMessage("E", kMessageNoMonteCarloFailures);
}
