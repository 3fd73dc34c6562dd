/*
 * Keeps one SPICE text file in a document window, from opening through editing, probing and
 * printing to saving. OpenTextWindowFile first looks for a window that already shows the file,
 * else makes one with CreateTextCircuitWindow and fills it with LoadTextWindowFromFile, which
 * takes the path from the frame title, so the title must be set before the load. The text lives in
 * the edit control; circuit.textArea is a copy refreshed after a successful load or save. Changes
 * in the control come back through OnDocumentChanged to the document's edit path. A result of
 * kErrorReported means the user has already seen the message.
 */
#include "editors/ui/text_circuit_window.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>

#include <QFocusEvent>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include "app/new_window_defaults.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "framework/ui/multi_preview_dialog.h"
#include "core/binary_file.h"
#include "core/case_compare.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/spice_text_library.h"
#include "editors/ui/context_prompts.h"
#include "editors/ui/search_dialog.h"
#include "editors/ui/text_preview_dialog.h"
#include "editors/ui/text_print.h"
#include "editors/ui/txt_edit.h"
#include "plots/open_analysis.h"
#include "plots/tools/probe_waveforms.h"
#include "plots/ui/analysis_plot_window.h"
#include "framework/file_kinds.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_host.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/open_documents.h"
#include "framework/ui/print_job.h"
#include "models/model_library_file.h"
#include "netlist/definitions_context.h"
#include "platform/ui/command_state.h"
#include "platform/system/file_lookup.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

constexpr int kMessageWriteError = 15008;  // "%EError in writing file %s."

MdiMainFrame* MainWindow() {
  UiApplication* application = UiApplication::Current();
  return application != nullptr ? application->MainWindow() : nullptr;
}

void RedrawMainWindow() {
  if (MdiMainFrame* main = MainWindow()) main->repaint();
}

}  // namespace

// ---- CTxtDraw

CTxtDraw::CTxtDraw(CircuitDocument& document) : CCTDraw(document, CircuitTextEditMaker()) {
  kind = kWindowTextCircuit;
  circuit.kind = kWindowTextCircuit;
  // Over the text the status bar says what a click does: a probe click while the analysis probes.
  WatchContextPrompts(*this, {textArea}, [](const QPoint&) {
    constexpr int kTextWindowPrompt = 17886;  // "Text area"
    constexpr int kTextProbePrompt = 17910;   // "Click on a node or a part."
    const DocumentHost* host = CurrentDocumentHost();
    return host != nullptr && host->ProbeShowing() ? kTextProbePrompt : kTextWindowPrompt;
  });
  // A text file carries no colours or fonts: every text window starts from the defaults of
  // new text windows.
  textFontSpec = NewTextAreaFont();
  backgroundSlot = NewTextAreaBackground();
  // The comment record is the text font with only the colour slot replaced, so textFontSpec must
  // be set before this copy. The edit control holds the slot separately and is given it as well.
  commentFontSpec = textFontSpec;
  commentFontSpec.colorSlot = static_cast<uint8_t>(NewTextAreaCommentColor());
  Edit().commentColorSlot = commentFontSpec.colorSlot;
  SetTextFont(nullptr, false);
  textArea->onTextChanged = [this] { OnDocumentChanged(); };
  // Every left press arrives here; TextWindowProbeClick returns at once unless the active plot
  // probes this circuit.
  Edit().onLeftPress = [this](Qt::KeyboardModifiers) { TextWindowProbeClick(); };

  MapCommand(kCommandTextFont, [this](int) { ChooseFont(); });
  MapCommand(kCommandTextColor, [this](int) { ChooseTextColor(); });
  MapCommand(kCommandCircuitProperties, [this](int) { ShowCircuitProperties(*this); });
  MapUpdate(kCommandTextColor, [](CommandState& state) { state.Enable(true); });
  MapCommand(kCommandTextToLibrary, [this](int) { ConvertToLibrary(); });
  MapUpdate(kCommandTextToLibrary, [](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    state.Enable(host == nullptr || !host->AnalysisSetUp());
  });
  MapCommand(kCommandFind, [this](int) { FindInCircuitText(*this, true); });
  MapCommand(kCommandReplace, [this](int) { ReplaceInCircuitText(*this); });
  MapCommand(kCommandPrint, [this](int) { PrintTextWindow(*this); });
  MapUpdate(kCommandPrint, [](CommandState& state) { state.Enable(true); });
  MapCommand(kCommandPrintPreview, [this](int) {
    const DocumentHost* host = CurrentDocumentHost();
    if (host != nullptr && host->AnalysisSetUp()) {
      ShowMultiPrintPreview(OpenAnalysisKind(), this);
      return;
    }
    ShowTextPrintPreview(*this);
  });
  MapUpdate(kCommandPrintPreview, [](CommandState& state) { state.Enable(true); });
}

CTxtDraw::~CTxtDraw() = default;

// The cast is unchecked: it relies on the control made by the CircuitTextEditMaker() that the
// constructor hands to the base class.
CTxtEdit& CTxtDraw::Edit() const { return *static_cast<CTxtEdit*>(textArea); }

int CTxtDraw::GetTextLength() const { return Edit().GetTextLength(); }

void CTxtDraw::DeleteAllObjects() {
  savedText.reset();
  lastAction = kUndoNothing;
}

void CTxtDraw::OnDocumentChanged() {
  const DocumentHost* host = CurrentDocumentHost();
  // Text changes made while a batch runs are not user edits to record, so they do not reach the
  // edit path.
  if (host != nullptr && host->BatchRunning()) return;
  Edit(kEditCircuit);
}

// With an analysis set up the base class decides what is repeated; otherwise the last text search
// is.
void CTxtDraw::FindAgain() {
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && host->AnalysisSetUp()) {
    CCTDraw::FindAgain();
    return;
  }
  FindInCircuitText(*this, false);
}

void CTxtDraw::TextWindowProbeClick() {
  CG2DDraw* plot = ActivePlotView();
  if (plot == nullptr || !plot->ProbesCircuit(*this)) return;
  const TextEditBuffer& text = Edit().Buffer();
  // The place comes from the caret, not from mouse coordinates, so the control must have moved the
  // caret before it calls onLeftPress.
  const int line = text.LineFromChar(text.caret);
  // The words of a subcircuit's definition are its own, not the circuit's: nothing to plot.
  if (!plot->ProbeIsNoiseMode() && !IsOutsideSubcircuit(text.GetTextCopy(), line)) return;
  // The caret counts from the start of the text and ProbeWordAt wants a column: caret 57 on a line
  // that starts at 50 gives column 7.
  const std::string word = ProbeWordAt(text.GetLine(line), text.caret - text.LineIndex(line));
  if (word.empty()) return;
  // The plot is made after the press is handled: the replay pumps events while it runs.
  QTimer::singleShot(0, plot, [plot = QPointer<CG2DDraw>(plot), word] {
    // Tested when the timer fires, not at the press: by then the plot may be gone or busy with
    // another probe, and the click is dropped.
    if (plot != nullptr && plot->probeState == kProbeStateIdle) plot->ProbePlotVariable(word);
  });
}

void CTxtDraw::ChooseFont() {
  FontSpec spec = textFontSpec;
  if (ChooseFontForSpec(this, spec, kChooseFontFixedPitchOnly)) ChangeTextFont(spec, true);
  textArea->setFocus();
}

void CTxtDraw::ConvertToLibrary() {
  std::string name = GetFrameTitle();
  const std::string extension = PathExtension(name);
  // The new extension follows the case of the old one: "ckt" and "Ckt" differ from their
  // upper-case form and give "lbr", while "CKT" or no extension gives "LBR".
  const bool lower = !extension.empty() && extension != UpperCased(extension);
  ReplaceExtension(name, lower ? "lbr" : "LBR");
  if (RunSaveFileDialog(this, kWindowModelLibrary, name, kFileModelLibrary) == -1 || name.empty()) return;
  ModelLibrary library;
  {
    // The inner block ends the busy cursor before a message or the library window can appear.
    BusyCursorScope busy;
    ConvertModelStatementsToLibrary(Edit().GetText(), library);
  }
  if (WriteModelLibrary(library, name) != 0) {
    ShowMessage("E", kMessageWriteError, name);
    textArea->setFocus();
    return;
  }
  // The written library is shown in its window.
  DocumentHost* host = CurrentDocumentHost();
  if (host == nullptr || !host->ShowModelLibrary(name)) textArea->setFocus();
}

int CTxtDraw::WriteFile(const std::string& path) { return SaveTextWindowToFile(*this, path); }

// The file read is the one named by the frame title. Null means the load failed and was reported,
// with mode and recent files left unchanged.
CIODraw* CTxtDraw::ReadFile() {
  if (LoadTextWindowFromFile(*this) != 0) return nullptr;
  newDocument = false;
  AddRecentFile(GetFrameTitle());
  if (frame != nullptr) frame->ShowMaximized();
  SetMode(kModeSelect);
  return this;
}

// ---- CTxtFrame

CTxtFrame::CTxtFrame() : textView_(Document()) {
  kind = kWindowTextCircuit;
  textView_.kind = kWindowTextCircuit;
  view = &textView_;
  // The view is a member of the frame and lives exactly as long; its links back to the frame are
  // set before SetView and the tool bar use it.
  textView_.frame = this;
  textView_.fileFrame = this;
  SetView(&textView_);
  SetupWindowToolBar(textView_);
  textView_.SetMode(kModeSelect);
  ApplyNewCircuitDefaults();
  textView_.SetTextFont(nullptr, false);
}

CTxtFrame::~CTxtFrame() = default;

void CTxtFrame::ShowMaximized() {
  CCTFrame::ShowMaximized();
  textView_.textArea->setFocus();
}

void CTxtFrame::focusInEvent(QFocusEvent* event) {
  CCTFrame::focusInEvent(event);
  textView_.textArea->setFocus();
}

// ---- Opening and saving

CTxtFrame* CreateTextCircuitWindow(const std::string& path) {
  // Null comes back without a message, for a missing main window as for failed memory; the callers
  // decide whether to report it.
  MdiMainFrame* main = MainWindow();
  if (main == nullptr) return nullptr;
  CTxtFrame* frame = nullptr;
  try {
    frame = new CTxtFrame;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // LoadTextWindowFromFile reads the path back from this title.
  frame->SetTitle(path);
  main->CreateDocumentFrame(frame);
  frame->resize(main->MdiClient().viewport()->size() * 3 / 4);
  frame->show();
  frame->TextView().textArea->setFocus();
  return frame;
}

int LoadTextWindowFromFile(CTxtDraw& view) {
  const std::string path = view.GetFrameTitle();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // A name that differs from the one on disk only in letter case gets a second try; the title
    // keeps the name as given.
    const std::string found = ResolveCaseInsensitive(path);
    if (found != path) file.open(found, std::ios::binary);
  }
  if (!file) {
    const int code = errno == ENOENT ? kErrorFileNotFound : FileErrorCode(errno);
    RedrawMainWindow();
    // ShowMessage gets only the code here, so the path is stored first.
    SetLastErrorText(path);
    ShowMessage("E", code);
    return kErrorReported;
  }
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return kErrorReported;
  }
  view.Edit().LoadFromFile(bytes);
  // Read back from the control rather than copied from bytes, so that both agree even if the
  // control alters the text while loading.
  view.circuit.textArea = view.Edit().GetText();
  view.newDocument = false;
  return 0;
}

int SaveTextWindowToFile(CTxtDraw& view, const std::string& path) {
  // Used in messages only: the bytes go to path, which may differ from the window's title.
  const std::string target = view.GetFrameTitle().empty() ? path : view.GetFrameTitle();
  std::string text;
  // The text is fetched before the file is opened, because "wb" empties an existing file; running
  // out of memory here leaves it intact. This failure is returned unreported.
  try {
    text = view.Edit().GetText();
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    ShowMessage("E", kMessageWriteError, target);
    return kErrorReported;
  }
  const size_t written = std::fwrite(text.data(), 1, text.size(), file);
  // fclose writes out what is still buffered, so a full disk may show only here; its result counts
  // as much as the byte count.
  const bool closed = std::fclose(file) == 0;
  if (written < text.size() || !closed) {
    ShowMessage("E", kMessageWriteError, target);
    return kErrorReported;
  }
  view.circuit.textArea = text;
  return 0;
}

CTxtFrame* OpenTextWindowFile(const std::string& path, int flags, int& error) {
  error = 0;
  std::string full_path;
  if (CMDIFrame* open = FindOpenDocument(full_path, path, flags | kFindNameIsFullPath, kFileSpiceText, error)) {
    return dynamic_cast<CTxtFrame*>(open);
  }
  // No window and no error means the file is simply not open yet; an error ends the attempt.
  if (error != 0) return nullptr;
  CTxtFrame* frame = CreateTextCircuitWindow(path);
  if (frame == nullptr) {
    error = kErrorOutOfMemory;
    // With kOpenQuiet the caller gets the bare memory code and no message; otherwise the message
    // is shown and the code becomes kErrorReported.
    if (!(flags & kOpenQuiet)) {
      ShowMessage("E", kErrorOutOfMemory);
      error = kErrorReported;
    }
    return nullptr;
  }
  CTxtDraw& view = frame->TextView();
  if (EqualsNoCase(path, GetGlobalIncludePath())) frame->textFrameState |= kTextFrameGlobalInclude;
  int loaded = 0;
  {
    BusyCursorScope busy;
    loaded = LoadTextWindowFromFile(view);
  }
  if (loaded != 0) {
    // The modified mark is cleared first so that closing has no unsaved change to deal with.
    // deleteLater puts off the deletion until control is back in the event loop.
    view.SetModified(false);
    frame->close();
    frame->deleteLater();
    RedrawMainWindow();
    error = kErrorReported;
    return nullptr;
  }
  view.untitled = false;
  // Filling the control can fire its change callback, so the mark is cleared after the load.
  view.SetModified(false);
  if (!(flags & (kOpenNoRecentFile | kOpenNoRecentFile2))) AddRecentFile(path);
  if (flags & (kOpenMaximized | kOpenMaximizedWhenNew)) frame->ShowMaximized();
  view.SetMode(kModeSelect);
  view.textArea->setFocus();
  return frame;
}

CTxtFrame* NewTextCircuitWindow() {
  CTxtFrame* frame = CreateTextCircuitWindow(MakeNewFileName(kWindowTextCircuit));
  if (frame == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return nullptr;
  }
  // Nothing is read from disk, so newDocument stays true, unlike in a window opened from a file.
  frame->TextView().untitled = true;
  frame->TextView().SetModified(false);
  return frame;
}
