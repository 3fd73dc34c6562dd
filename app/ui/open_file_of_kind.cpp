/*
 * Opens a named file in the type of window its kind number calls for, and returns the window with
 * an error code. An untouched start-up schematic is closed first when a circuit is to be opened,
 * and FileOpeningFlag stays 1 while the file is opened or its failure reported. Command line files
 * take the same path, one after another.
 */
#include "app/ui/open_file_of_kind.h"

#include "app/file_kinds.h"
#include "app/startup_state.h"
#include "app/ui/main_frame.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/file_kinds.h"
#include "libraries/models/ui/model_library_window.h"

namespace {

constexpr int kStringNoDocumentWindows = 19950;

}  // namespace

OpenFileResult OpenFileOfKind(const std::string& name, int kind) {
  OpenFileResult result;
  // The untouched first empty schematic is closed before a circuit opens in its place.
  if ((kind == 1 || kind == 2) && StartupCircuitWindow != nullptr) {
    CCTDraw* first = StartupCircuitWindow->CircuitView();
    // Text is looked for both in the circuit and in the text area control, so text in either keeps
    // the window.
    if (first != nullptr && first->circuit.items.count == 0 && first->circuit.gridTexts.count == 0 &&
        first->circuit.textArea.empty() && first->textArea->GetText().empty()) {
      first->SetModified(false);
      CCTFrame* closing = StartupCircuitWindow;
      // Cleared before close(), so that code run by the closing cannot reach the window through
      // this pointer.
      StartupCircuitWindow = nullptr;
      closing->close();
    }
  }
  FileOpeningFlag = 1;
  MessageWindow* owner = TheMainFrame;
  if (kind == -1) {
    // This ShowMessage call takes no name, so the name is set as the last error text first.
    SetLastErrorText(name);
    ShowMessage("PE", owner, kErrorFileNotFound);
    result.error = kErrorReported;
  } else if (kind == 1) {
    int error = 0;
    result.window = OpenCircuitFile(name, kOpenMaximized, &error);
    result.error = error;
  } else if (kind == kFileSpiceText) {
    int error = 0;
    result.window = OpenTextWindowFile(name, 0, error);
    result.error = error;
  } else if (kind == kFileModelLibrary) {
    result.window = OpenLibraryWindow(name);
    result.error = result.window != nullptr ? 0 : kErrorReported;
  } else {
    // Other kinds of file are reported as ones this version cannot open.
    ShowMessage("PE", owner, kStringNoDocumentWindows, name);
    result.error = kErrorReported;
  }
  FileOpeningFlag = 0;
  return result;
}

void OpenCommandLineFiles(const std::vector<std::string>& files) {
  // The result is dropped, so a failed file does not stop the ones after it.
  for (std::string name : files) {
    const int kind = ResolveOpenFileKind(name);
    OpenFileOfKind(name, kind);
  }
}
