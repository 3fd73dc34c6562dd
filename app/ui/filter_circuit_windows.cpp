#include "app/ui/filter_circuit_windows.h"

#include "app/ui/main_frame.h"
#include "circuit/component_group.h"
#include "circuit/component_libraries.h"
#include "circuitfiles/plot_object_sections.h"
#include "circuit/component_library_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "editors/schematic/ui/schematic_window.h"
#include "filter/filter_messages.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/document_frames.h"
#include "libraries/components/component_editing.h"

namespace {

constexpr int kStyleOverwriteQuestion = 0x24;

std::vector<CCirDraw*> SchematicViews() {
  std::vector<CCirDraw*> views;
  if (TheMainFrame == nullptr) return views;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    auto* frame = dynamic_cast<CMDIFrame*>(child);
    if (auto* view = frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr) views.push_back(view);
  }
  return views;
}

CCirDraw* ViewOfFile(const std::string& path) {
  for (CCirDraw* view : SchematicViews()) {
    if (EqualsNoCase(view->GetFrameTitle(), path) || EqualsNoCase(view->Document().path, path)) return view;
  }
  return nullptr;
}

}  // namespace

CCirDraw* SchematicFilterCircuitWindows::ViewOf(const Circuit& circuit) {
  for (CCirDraw* view : SchematicViews()) {
    if (&view->circuit == &circuit) return view;
  }
  return nullptr;
}

Circuit* SchematicFilterCircuitWindows::NewSchematicWindow() {
  CCirFrame* frame = ::NewSchematicWindow(nullptr);
  auto* view = frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  return view != nullptr ? &view->circuit : nullptr;
}

Circuit* SchematicFilterCircuitWindows::TopmostSchematic() {
  auto* view = dynamic_cast<CCirDraw*>(GetTopDocumentView());
  if (view == nullptr) return nullptr;
  // The generation reads and extends the circuit's text: what is typed in its text area first.
  view->CommitTextArea();
  return &view->circuit;
}

Circuit* SchematicFilterCircuitWindows::WindowOfFile(const std::string& path) {
  CCirDraw* view = ViewOfFile(path);
  return view != nullptr ? &view->circuit : nullptr;
}

Circuit* SchematicFilterCircuitWindows::ReopenSchematicFile(const std::string& path, int& answer) {
  CCirDraw* open = ViewOfFile(path);
  answer = kButtonYes;
  if (open != nullptr || FileExists(path) == 0) {
    answer = ShowMessage("ES", kMessageMacroFileExists, kStyleOverwriteQuestion, path);
    if (answer != kButtonYes) return nullptr;
  }
  if (open != nullptr && open->frame != nullptr) {
    // The open copy goes without a question: its file is about to be written over.
    open->SetModified(false);
    open->frame->close();
  }
  std::string name = path;
  CCirFrame* frame = ::NewSchematicWindow(&name);
  auto* view = frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  return view != nullptr ? &view->circuit : nullptr;
}

AnalysisSetups* SchematicFilterCircuitWindows::PlotSettings(Circuit& circuit) {
  CCirDraw* view = ViewOf(circuit);
  return view != nullptr ? &view->Document().analyses : nullptr;
}

void SchematicFilterCircuitWindows::AddPlotObjects(Circuit& circuit, const std::vector<PlotObject>& objects) {
  CCirDraw* view = ViewOf(circuit);
  if (view == nullptr) return;
  // The designers are closed while an analysis window is open, so the document holds the plot's
  // objects; its analysis window takes them when it opens.
  std::vector<PlotObject> all = DocumentPlotObjects(view->Document());
  all.insert(all.end(), objects.begin(), objects.end());
  StoreDocumentPlotObjects(view->Document(), all);
}

int SchematicFilterCircuitWindows::SaveCircuit(Circuit& circuit, const std::string& path) {
  CCirDraw* view = ViewOf(circuit);
  return view != nullptr ? view->SaveToFile(path) : kErrorReported;
}

void SchematicFilterCircuitWindows::ShowGenerated(Circuit& circuit) {
  CCirDraw* view = ViewOf(circuit);
  if (view == nullptr) return;
  // The text area shows the model statements and definitions the generation added; a run or a
  // save takes the circuit's text from it.
  if (view->textArea != nullptr && view->textArea->GetText() != view->circuit.textArea) {
    view->textArea->SetText(view->circuit.textArea);
  }
  view->Edit(kEditCircuit);
  view->FinishEdit();
  if (view->frame != nullptr) ShowFrameMaximized(*view->frame);
  view->SetMode(kModeSelect);
  view->Redraw(kRedrawFull);
}

void SchematicFilterCircuitWindows::CloseWindow(Circuit& circuit) {
  CCirDraw* view = ViewOf(circuit);
  if (view == nullptr || view->frame == nullptr) return;
  view->SetModified(false);
  view->frame->close();
}

void SchematicFilterCircuitWindows::ComponentLibraryChanged() {
  if (ComponentLibraries().empty()) return;
  // The part went into the first library. The program's own data folder is never written: a
  // library read from there is saved as the user's copy, which is read from then on.
  ComponentLibrary& library = *ComponentLibraries().front();
  RedirectProgramLibrary(library);
  int error = WriteComponentLibrary(library);
  if (error != 0 && error != kErrorReported) {
    const std::string reason = FormatErrorMessage(error).text;
    ShowMessage("E", kMessageMacroLibraryNotSaved, library.fileName, reason);
  }
  if (ComponentGroupsChanging != nullptr) ComponentGroupsChanging();
}

void InstallFilterCircuitWindows() {
  static SchematicFilterCircuitWindows windows;
  InstalledFilterCircuitWindows() = &windows;
}
