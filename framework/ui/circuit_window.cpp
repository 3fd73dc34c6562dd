/*
 * Implements a circuit window's frame and view: which window is current, its title and closing,
 * its text font, and the Edit menu with its undo. An Edit command first decides whether it is
 * meant for the text area or for the schematic's objects; objects then move between the circuit,
 * the clipboard lists and the undo lists through CopyObjects. Changes that go through Edit have
 * their former state recorded before they run and the document marked modified after. The undo
 * methods mostly exchange the present state with the saved one, so that a second Undo brings the
 * change back. Analysis state comes from the document host, which may be absent.
 */
#include "framework/ui/circuit_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QResizeEvent>

#include "circuit/schematic_item_selection.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "netlist/statement_help.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/cursors.h"
#include "framework/ui/dialog_host.h"
#include "framework/ui/model_statements_command.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_host.h"
#include "framework/ui/style_pickers.h"
#include "framework/ui/window_list.h"
#include "platform/ui/command_state.h"
#include "platform/ui/system_clipboard.h"

// These four pointers own nothing. MakeCurrent sets them together, and the destructors of the view
// and the frame clear them so that they don't dangle.
CCTDraw* CurrentCircuitView = nullptr;
CCTFrame* CurrentCircuitFrame = nullptr;
CMDIFrame* CurrentAnalysisFrame = nullptr;
CDraw* CurrentPlotView = nullptr;
// A search result waiting to be shown; the destructor of the view it names resets it.
FoundItem PendingFoundItem;
CCTFrame* StartupCircuitWindow = nullptr;

namespace {

constexpr int kMessagePasteOutside = 13557;  // "Paste region is outside drawing area."
// The furthest grid coordinate, across and down, that a pasted block may reach.
constexpr int32_t kDrawingLimit = 32000;
constexpr int kMinTextHeight = 2;
constexpr int kMaxTextHeight = 72;
// Flags of a new circuit view: a window of a new circuit, and one that can be previewed.
constexpr int kViewNewCircuit = 0x40;
constexpr int kViewCanPreview = 0x80;

// The joined function resets the current-window pointers and the pending search result; it leaves
// StartupCircuitWindow alone.
const ProgramStateJoin kCurrentCircuitJoin([] {
  ClearCurrentCircuit(0);
  PendingFoundItem = FoundItem{};
});

// May be null, so callers test it and treat a missing host as no analysis and no path-delay view.
const DocumentHost* Host() { return CurrentDocumentHost(); }

bool PathDelayOpen() { return Host() != nullptr && Host()->PathDelayViewOpen(); }

}  // namespace

// Clears the four pointers as a set, since they describe one circuit and its plot, and hands the
// argument back unchanged.
int ClearCurrentCircuit(int value) {
  CurrentCircuitView = nullptr;
  CurrentCircuitFrame = nullptr;
  CurrentAnalysisFrame = nullptr;
  CurrentPlotView = nullptr;
  return value;
}

// ---- CCTFrame

CCTFrame::CCTFrame() = default;

CCTFrame::~CCTFrame() {
  if (StartupCircuitWindow == this) StartupCircuitWindow = nullptr;
  if (CurrentCircuitFrame == this) ClearCurrentCircuit(0);
}

// Null when the frame has no view or its view is not a circuit view, so callers test the result.
CCTDraw* CCTFrame::CircuitView() const { return dynamic_cast<CCTDraw*>(view); }

void CCTFrame::SetTitle(const std::string& title) {
  CIOFrame::SetTitle(title);
  // A circuit read from a file, or named for one, goes by the window's name from now on (Save
  // As): its analysis files, the names its output writes and its macro, include and netlist
  // files follow the file the user has, not the one it was read from.
  CircuitDocument& document = Document();
  // A circuit with an empty path keeps it empty: a new title alone does not make it count as read
  // from a file.
  if (!document.path.empty()) document.path = title;
  if (!document.circuit.filePath.empty()) document.circuit.filePath = title;
  if (CCTDraw* circuit_view = CircuitView()) {
    circuit_view->fileName.clear();
    PathAppendNameExt(circuit_view->fileName, title);
  }
}

void CCTFrame::ApplyNewCircuitDefaults() {
  if (CCTDraw* circuit_view = CircuitView()) circuit_view->ApplyNewCircuitDefaults();
}

// Refuses to close while the path-delay view is open, or while an analysis is set up and this is
// the current circuit's frame. Other circuit windows may close during an analysis.
void CCTFrame::closeEvent(QCloseEvent* event) {
  const DocumentHost* host = Host();
  const bool current_with_analysis =
      CurrentCircuitFrame == this && host != nullptr && host->AnalysisSetUp();
  if (PathDelayOpen() || current_with_analysis) {
    event->ignore();
    return;
  }
  CIOFrame::closeEvent(event);
  // The base handler can still refuse the close, so the start-up pointer is dropped only once the
  // event stands accepted.
  if (event->isAccepted() && StartupCircuitWindow == this) StartupCircuitWindow = nullptr;
}

// ---- CCTDraw

CCTDraw::CCTDraw(CircuitDocument& document, const CircuitTextAreaMaker& textAreaMaker)
    : circuit(document.circuit), document_(document) {
  // The text area comes first: the change handler below and the command handlers use it without
  // testing for null.
  textArea = textAreaMaker.CreateCircuitTextArea(*this);
  textArea->onTextChanged = [this] { OnTextAreaChanged(); };
  transferFunctions.Init(16, {}, {});

  MapCommand(kCommandZoomTextIn, [this](int id) { ZoomText(id); });
  MapCommand(kCommandZoomTextOut, [this](int id) { ZoomText(id); });
  MapCommand(kCommandFindAgain, [this](int) { FindAgain(); });
  MapCommand(kCommandFindAgainKey, [this](int) { FindAgain(); });
  MapCommand(kCommandKeywordHelp, [this](int) { ShowKeywordHelpAtCaret(); });
  MapAddModelStatementsCommand(*this);
}

// Each pointer is cleared only if it refers to this view, so closing a window in the background
// leaves the current circuit in place.
CCTDraw::~CCTDraw() {
  if (CurrentCircuitView == this) ClearCurrentCircuit(0);
  if (PendingFoundItem.view == this) PendingFoundItem = FoundItem{};
  DeleteTextFont();
}

void CCTDraw::resizeEvent(QResizeEvent* event) {
  CIODraw::resizeEvent(event);
  // A text circuit window is its text area; a schematic shows it on its text page.
  textArea->setVisible(kind == kWindowTextCircuit);
  // Only a text circuit's area is stretched over the view here; a schematic's keeps the geometry
  // it has.
  if (kind == kWindowTextCircuit) textArea->setGeometry(rect());
}

// Tries a selected word first and falls back to the statement on the line where the selection
// ends.
void CCTDraw::ShowKeywordHelpAtCaret() {
  // The longest line looked at for its statement.
  constexpr size_t kLongestHelpLine = 2048;
  int start = 0, end = 0;
  textArea->GetSel(start, end);
  // The test for an empty selection matters further down, since all_of is true for an empty word.
  if (start != end && textArea->LineFromChar(start) == textArea->LineFromChar(end)) {
    const std::string word = textArea->GetSelText();
    const bool plain_word = std::all_of(word.begin(), word.end(), [](char c) {
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // may hold for letters outside ASCII.
      return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
    if (plain_word && ShowHelpKey(word)) return;
  }
  std::string line = textArea->GetLine(textArea->LineFromChar(end));
  if (line.size() > kLongestHelpLine) line.resize(kLongestHelpLine);
  ShowStatementHelp(line);
}

void CCTDraw::ShowStatementHelp(std::string_view line) {
  if (const int topic = StatementHelpId(line, kind == kWindowSchematic); topic != 0) ShowContextHelp(topic);
}

void CCTDraw::MakeCurrent() {
  CurrentCircuitView = this;
  // A null frame or one of another type gives null here, and a view without a plot window clears
  // the two plot pointers, so nothing of the former circuit remains.
  CurrentCircuitFrame = dynamic_cast<CCTFrame*>(frame);
  CurrentAnalysisFrame = plotFrame;
  CurrentPlotView = plotFrame != nullptr ? plotFrame->view : nullptr;
}

// Builds the suffix from one letter for the kind and at most two characters of the tail: kind 1
// with tail "123" gives "A12", and a kind outside 0 to 3 gives just "12".
std::string CCTDraw::MakeAnalysisFileName(int kind, const std::string& tail, bool keep_extension) const {
  static constexpr char kLetters[] = "TADF";
  std::string suffix;
  if (kind >= 0 && kind < 4) suffix += kLetters[kind];
  suffix += tail.substr(0, 2);
  std::string name = GetFrameTitle();
  if (keep_extension) {
    const size_t point = FindExtension(name);
    // Turning the extension's point into an underscore makes the old extension part of the name,
    // so that replacing the extension no longer removes it.
    if (point != std::string::npos) name[point] = '_';
  }
  ReplaceExtension(name, suffix);
  return name;
}

// Tells whether Edit commands have text to work on: a text circuit counts even without the
// keyboard focus, a schematic only while its text area has it.
bool CCTDraw::HasInputFocus() const {
  if (frame == nullptr) return false;
  if (frame->kind == kWindowTextCircuit) return true;
  if (frame->kind != kWindowSchematic) return false;
  return textArea->hasFocus();
}

bool CCTDraw::IsEditable() const {
  if (!HasInputFocus()) return false;
  const DocumentHost* host = Host();
  const bool set_up = host != nullptr && host->AnalysisSetUp();
  // During an analysis, text can be changed only in a text circuit other than the current one.
  return !set_up || (kind == kWindowTextCircuit && !IsCurrentCircuit());
}

// Must run before the change, because it copies the state that the change is about to replace.
void CCTDraw::KeepForUndo(const CircuitEdit& edit) {
  switch (edit.undo) {
    case EditUndo::kKeep:
      return;
    case EditUndo::kView:
      SaveViewForUndo();
      return;
    case EditUndo::kTextFont:
      // This returns before ClearUndo, so while recording is suspended the existing record stays
      // as it is.
      if (UndoRecordingSuspended) return;
      ClearUndo(false);
      lastAction = kUndoTextFont;
      savedFontSpec = textFontSpec;
      return;
    case EditUndo::kValueLabel: {
      const std::vector<ValueLabel>& labels = document_.valueLabels;
      // An index outside the label list records nothing and leaves the previous record in place.
      if (UndoRecordingSuspended || edit.valueLabel < 0 || static_cast<size_t>(edit.valueLabel) >= labels.size()) return;
      ClearUndo(false);
      lastAction = kUndoValueLabel;
      const ValueLabel& label = labels[static_cast<size_t>(edit.valueLabel)];
      // The label is remembered by its item and kind, not its index; SwapValueLabelOffset searches
      // for that pair.
      undoLabel_ = KeptLabelOffset{label.item, label.kind, label.dx, label.dy};
      return;
    }
    case EditUndo::kObject:
      // A grid text takes precedence over an item. With both null the call still clears the old
      // record, so Undo cannot apply to an earlier object.
      if (edit.text != nullptr) {
        SaveUndoObject(edit.text);
      } else {
        SaveUndoObject(edit.item);
      }
      return;
  }
}

// The steps have a fixed order: record, change, mark as modified. An empty function is allowed,
// for callers that have made their change already.
void CCTDraw::Edit(const CircuitEdit& edit, const std::function<void()>& change) {
  KeepForUndo(edit);
  if (change) change();
  // The one place a circuit window's document becomes modified: the file's flag, the window's
  // modified mark and the `changed` flag the circuit subsystems read.
  document_.modified = true;
  SetModified(true);
  // A change of settings alone marks the file as modified but does not report the circuit itself
  // as edited.
  if (edit.scope == EditScope::kCircuit) CircuitEdited();
}

int CCTDraw::GetTextLength() const { return 0; }

std::string CCTDraw::GetSelectedText() const { return textArea->GetSelText(); }

// A null spec rebuilds the font from the present textFontSpec. Nothing is recorded for undo here
// and the document is not marked modified; callers that want either do it themselves.
void CCTDraw::SetTextFont(const FontSpec* spec, bool redraw) {
  if (spec != nullptr) textFontSpec = *spec;
  CreateFontFromSpec(textFont, textFontSpec);
  textArea->SetTextFont(textFont.Font(), redraw);
}

void CCTDraw::ChangeTextFont(const FontSpec& spec, bool record_undo) {
  if (record_undo) KeepForUndo(EditUndo::kTextFont);
  SetTextFont(&spec, true);
}

// Changes the font height by one unit within 2 to 72. At a limit it returns before Edit, so
// neither an undo record nor a modified mark results.
void CCTDraw::ZoomText(int command) {
  FontSpec spec = textFontSpec;
  const int height = std::abs(static_cast<int>(spec.height));
  int zoomed = height;
  if (command == kCommandZoomTextOut && height > kMinTextHeight) --zoomed;
  if (command == kCommandZoomTextIn && height < kMaxTextHeight) ++zoomed;
  if (zoomed == height) return;
  // The sign is kept while the size changes: zooming in turns -12 into -13 and 12 into 13.
  spec.height = static_cast<int16_t>(spec.height < 0 ? -zoomed : zoomed);
  Edit({.undo = EditUndo::kTextFont, .scope = EditScope::kSettings}, [&] { SetTextFont(&spec, true); });
}

void CCTDraw::ChooseTextColor() {
  uint8_t color = textFontSpec.colorSlot;
  if (RunColorDialogByte(this, color) && color != textFontSpec.colorSlot) {
    // The dialog worked on a copy, so the record taken here still holds the old colour.
    KeepForUndo(EditUndo::kTextFont);
    textFontSpec.colorSlot = color;
    textArea->viewport()->update();
  }
  textArea->setFocus();
}

void CCTDraw::ApplyNewCircuitDefaults() {
  flags = kViewNewCircuit | kViewCanPreview;
  // The analysis plot window's defaults for a new circuit come with that window.
  if (kind == kWindowSchematic) SetMode(kModeComponent);
  SetTextFont(nullptr, false);
  BoxInit();
  // Comes last, so that setting the mode, font and box leaves no new window marked as modified.
  SetModified(false);
}

void CCTDraw::ShowFoundItem(const FoundItem& item) {
  if (item.kind == kFoundComponent || item.kind == kFoundGridText) {
    // Everything is deselected first, because the exclusive-or below switches the bit on only if
    // it is off.
    SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
    if (item.kind == kFoundComponent && item.component != nullptr) {
      circuit.currentPage = item.component->page;
      item.component->selection ^= kSelectedBit;
    }
    if (item.kind == kFoundGridText && item.gridText != nullptr) {
      circuit.currentPage = item.gridText->page;
      item.gridText->selection ^= kSelectedBit;
    }
    InvalidateAll();
    return;
  }
  if (item.kind != kFoundTextPosition) return;
  textArea->setFocus();
  // The stored position may lie beyond the end of the text if the text became shorter after the
  // search.
  const int position = std::clamp(item.textPos, 0, textArea->GetTextLength());
  const int line = textArea->LineFromChar(position);
  if (item.selectLine != 0) {
    // The line two lines below the top of the area, the caret at the position.
    textArea->ScrollToLine(line - 2);
    textArea->SetSel(position, position);
    textArea->ScrollToLine(line - 2);
    return;
  }
  // The line with the "+" continuation lines after it.
  int last = line;
  while (last + 1 < textArea->GetLineCount() && textArea->GetLine(last + 1).starts_with('+')) ++last;
  const int start = textArea->LineIndex(line);
  // GetLine leaves out the line end, so the selection stops before the last line break: a last
  // line at offset 40 with 12 characters ends it at 52.
  const int end = textArea->LineIndex(last) + static_cast<int>(textArea->GetLine(last).size());
  // Scrolling comes before selecting, so a line out of view lands a third of the way down instead
  // of where the caret's own scrolling would leave it.
  textArea->EnsureVisible(start);
  textArea->SetSel(start, end);
}

// Uses up the request: the item is reset on every path, found or not, so it cannot be shown twice.
void GoToFoundItem(FoundItem& item) {
  BusyCursorScope busy;
  CCTDraw* view = item.view;
  if (view != nullptr) {
    // The window may have closed since the search, so the pointer is looked up in the window list
    // before anything is read through it.
    if (!WindowList::IsCircuitWindow(view)) {
      item = FoundItem{};
      return;
    }
    if (view->frame != nullptr) ActivateDocumentFrame(*view->frame);
  } else if (!item.path.empty()) {
    DocumentHost* host = CurrentDocumentHost();
    view = host != nullptr ? host->OpenCircuitWindow(item.path, item.fileKind) : nullptr;
    if (view == nullptr) {
      item = FoundItem{};
      return;
    }
  } else {
    item = FoundItem{};
    return;
  }
  view->ShowFoundItem(item);
  item = FoundItem{};
}

void CCTDraw::FindAgain() {
  // While an analysis is set up, F3 ends it: the analysis window is asked to close.
  const DocumentHost* host = Host();
  if (host != nullptr && host->AnalysisSetUp()) {
    // In probe mode the key does nothing: the analysis stays open and no search takes place.
    if (!host->ProbeModeOn() && CurrentAnalysisFrame != nullptr) CurrentAnalysisFrame->Close();
    return;
  }
  // Repeating a search belongs to the circuit editors' find.
}

// ---- Edit menu

bool CCTDraw::SchematicObjectMode() const { return kind == kWindowSchematic && !textArea->hasFocus(); }

// Asks about the program's analysis, not this view's, so it is true for other circuit windows too.
// IsCurrentCircuit makes the distinction where it matters.
bool CCTDraw::AnalysisActive() const {
  const DocumentHost* host = Host();
  return host != nullptr && host->AnalysisSetUp();
}

void CCTDraw::TextEditDone() { textArea->setFocus(); }

// The circuit holds its own copy of the text, which has to be refreshed from the area before it is
// relied on.
void CCTDraw::CommitTextArea() {
  if (textArea != nullptr) circuit.textArea = textArea->GetText();
}

void CCTDraw::OnTextAreaChanged() {
  const DocumentHost* host = Host();
  // Changes during a batch run neither mark the circuit modified nor alter the undo state.
  if (host != nullptr && host->BatchRunning()) return;
  SetUndoAction(kUndoTextTyped);
  Edit(kEditCircuit);
}

void CCTDraw::PasteClipboardText() {
  // The clipboard lists follow the system clipboard's text, so a Paste into a schematic gives
  // what was copied from a text area.
  ClipboardObjects.FreeAll();
  ClipboardTexts.FreeAll();
  const std::optional<std::string> text = GetClipboardText();
  // The lists are already empty at this point, so a clipboard without text leaves nothing to paste
  // into a schematic.
  if (!text) return;
  // Rounds the height up to whole grid units of eight: 8 points give a step of 1 row, 9 or 10
  // points give 2.
  const int row_step = (FontHeightToPoints(textFontSpec.height) + 7) / 8;
  if (ClipboardTextToGridTexts(*text, textFontSpec, 0, row_step, ClipboardTexts) != 0) {
    ShowMessage("E", kErrorOutOfMemory);
  }
}

void CCTDraw::CopyClipboardText() {
  const std::string text = BuildClipboardText(circuit);
  // A selection that yields no text leaves the system clipboard as it was.
  if (!text.empty()) PutClipboardText(text);
}

void CCTDraw::EditCut(bool redraw) {
  if (!SchematicObjectMode()) {
    if (!IsEditable()) return;
    textArea->Cut();
    PasteClipboardText();
    TextEditDone();
    return;
  }
  if (AnalysisActive()) return;
  // The text is built while the selected objects are still in the circuit; the copy below moves
  // them out.
  CopyClipboardText();
  const GridPoint origin = SelectionOrigin(circuit);
  // Shifting by the negative origin stores the objects relative to (0, 0), so that a later paste
  // only adds its position; pasteOffset keeps the origin that was taken off.
  const int cut = CopyObjects(circuit, undoLists, -origin.x, -origin.y,
                              kCopyToClipboard | kCopyFromCircuit | kCopyClearTarget | kCopyMove, kSelectedBit);
  if (cut <= 0) {
    ClearUndo(true);
    return;
  }
  SetUndoAction(kUndoObjectsCut);
  pasteOffset = QPoint(origin.x, origin.y);
  savedBox = box;
  Edit(kEditCircuit);
  if (redraw) Redraw(0x30438);
}

void CCTDraw::EditCopy() {
  if (!SchematicObjectMode()) {
    // Copying changes nothing, so this asks for focus and not for IsEditable: text can still be
    // copied during an analysis.
    if (!HasInputFocus() && kind != kWindowTextCircuit) return;
    textArea->Copy();
    PasteClipboardText();
    TextEditDone();
    return;
  }
  if (AnalysisActive()) return;
  CopyClipboardText();
  const GridBounds bounds = ObjectsBounds(circuit.items, circuit.gridTexts, kSelectedBit);
  if (bounds.IsEmpty()) return;
  CopyObjects(circuit, undoLists, -bounds.left, -bounds.top, kCopyToClipboard | kCopyFromCircuit | kCopyClearTarget,
              kSelectedBit);
}

// The area starts at (0, 0) whatever the scroll position; a view of 800 x 600 pixels gives 100 x
// 75 units, with fractions cut off.
QRect CCTDraw::VisibleGridArea() const {
  // One grid unit is eight pixels at zoom 1.
  return QRect(0, 0, static_cast<int>(width() * 0.125), static_cast<int>(height() * 0.125));
}

int CCTDraw::PasteAt(int dx, int dy, bool flag) {
  (void)flag;
  // The old selection is dropped even if nothing can be pasted afterwards; in that case the result
  // is 0 and the circuit is not marked as edited.
  SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
  const int copied = CopyObjects(circuit, undoLists, dx, dy, kCopyToCircuit | kCopyFromClipboard | kCopyAllObjects, 1);
  if (copied <= 0) return 0;
  Edit(kEditCircuit);
  Redraw(0x30438);
  return copied;
}

void CCTDraw::EditPaste() {
  if (!SchematicObjectMode()) {
    if (!IsEditable()) return;
    textArea->Paste();
    TextEditDone();
    return;
  }
  if (AnalysisActive()) return;
  const GridBounds bounds = ObjectsBounds(ClipboardObjects, ClipboardTexts, 0);
  if (bounds.IsEmpty()) return;
  const GridPoint position{std::max(pastePosition.x, 1), std::max(pastePosition.y, 1)};
  // The sums are made in 64 bits so that they cannot overflow. A block reaching 20 units right,
  // pasted at 31990, would end at 32010 and is refused as a whole.
  if (int64_t{position.x} + bounds.right > kDrawingLimit || int64_t{position.y} + bounds.bottom > kDrawingLimit) {
    ShowMessage("E", kMessagePasteOutside);
    return;
  }
  PasteAt(position.x, position.y, false);
  pasteOffset = QPoint(position.x, position.y);
  SetUndoAction(kUndoObjectsPasted);
  savedBox = box;
  const QRect visible = VisibleGridArea();
  // The place for the next paste is worked out from this one, the block's size and the visible
  // area.
  pastePosition = AdvancePastePosition(position, bounds.Width(), bounds.Height(), visible.left(), visible.top(),
                                       visible.width(), visible.height());
}

void CCTDraw::EditClear() {
  if (!SchematicObjectMode()) {
    if (!IsEditable()) return;
    textArea->Clear();
    TextEditDone();
    return;
  }
  if (AnalysisActive()) return;
  // The objects are moved to the undo lists, not destroyed, and the clipboard lists are not a
  // target. With nothing selected the circuit stays unmarked.
  if (SaveSelectionToUndo(kSelectedBit) <= 0) return;
  SetUndoAction(kUndoObjectsDeleted);
  savedBox = box;
  Edit(kEditCircuit);
  Redraw(0x30438);
}

void CCTDraw::EditSelectAll() {
  if (!SchematicObjectMode()) {
    if (!HasInputFocus() && kind != kWindowTextCircuit) return;
    textArea->SetSel(0, -1);
    TextEditDone();
    return;
  }
  if (AnalysisActive()) return;
  ClearUndo(false);
  SelectAll(circuit, kSelectItems | kSelectGridTexts, 1);
  Redraw(0x438);
}

// Follows the same split between objects and text as the Edit methods, so a change to their
// conditions usually needs one here as well.
void CCTDraw::UpdateEditCommand(CommandState& state) {
  const int id = state.id;
  bool enabled = false;
  if (kind != kWindowSchematic && kind != kWindowTextCircuit) {
    state.Enable(false);
    return;
  }
  const bool active = AnalysisActive();
  if (SchematicObjectMode()) {
    if (active) {
      enabled = id == kCommandUndo && lastAction != kUndoNothing;
    } else {
      switch (id) {
        case kCommandUndo:
          enabled = lastAction != kUndoNothing;
          break;
        case kCommandCut:
        case kCommandCopy:
        case kCommandClear:
          enabled = CountSelected(circuit, kSelectItems | kSelectGridTexts) > 0;
          break;
        case kCommandPaste:
          // A schematic pastes from the program's own object lists, whereas the text branch below
          // asks the system clipboard.
          enabled = ClipboardObjects.count + ClipboardTexts.count > 0;
          break;
        case kCommandSelectAll:
          enabled = circuit.items.count + circuit.gridTexts.count > 0;
          break;
        default:
          break;
      }
    }
  } else {
    switch (id) {
      case kCommandUndo:
        // A saved whole text (code 12) can be undone too, else its Undo would be unreachable.
        enabled = textArea->CanUndo() || lastAction == kUndoTextFont || lastAction == kUndoViewSaved;
        break;
      case kCommandCut:
      case kCommandCopy:
      case kCommandClear:
        enabled = textArea->HasSelection();
        break;
      case kCommandPaste:
        enabled = ClipboardHasText();
        break;
      case kCommandSelectAll:
        enabled = !textArea->GetText().empty();
        break;
      default:
        break;
    }
  }
  // The commands that change the circuit wait while an analysis is set up on it, and while the
  // path-delay view is open (its paths point at the parts).
  const bool changes = id == kCommandUndo || id == kCommandCut || id == kCommandPaste || id == kCommandClear;
  // Applied after the choices above, so it overrides them: an analysis blocks changes to the
  // current circuit, an open path-delay view blocks them in every circuit window.
  if (changes && ((IsCurrentCircuit() && active) || PathDelayOpen())) enabled = false;
  state.Enable(enabled);
}

void CCTDraw::SaveViewForUndo() { SaveTextForUndo(); }

void CCTDraw::SwapSavedView() { SwapTextUndo(); }

void CCTDraw::SaveTextForUndo() {
  if (UndoRecordingSuspended) return;
  // The base class saves its part of the view state first; the text and font are added to it.
  CIODraw::SaveViewForUndo();
  savedText = textArea->GetText();
  savedFontSpec = textFontSpec;
}

void CCTDraw::SwapTextUndo() {
  if (AnalysisActive()) return;
  // The present text must be read before SetText replaces it; it then becomes the saved text,
  // ready for the next Undo.
  std::string current = textArea->GetText();
  SetTextFont(&savedFontSpec, true);
  if (savedText) textArea->SetText(*savedText);
  savedText = std::move(current);
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  CIODraw::SwapSavedView();
}

void CCTDraw::ClearObjectMarks() {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    // Clears just the mark of newly added objects; the selected bit in the same byte survives.
    item->selection &= static_cast<uint8_t>(~kNewObjectMark);
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    text->selection &= static_cast<uint8_t>(~kNewObjectMark);
  }
}

// Applies to schematics only; in probe mode Undo stays available although an analysis is set up.
bool CCTDraw::UndoBlocked() const {
  const DocumentHost* host = Host();
  return kind == kWindowSchematic && host != nullptr && host->AnalysisSetUp() && !host->ProbeModeOn();
}

bool CCTDraw::ObjectUndoAllowed() const { return kind == kWindowSchematic; }

// Empties the undo lists and moves the objects whose selection has a mask bit out of the circuit
// into them, without shifting them. Returns the copy's count; callers treat 0 or less as nothing
// moved.
int CCTDraw::SaveSelectionToUndo(int mask) {
  undoLists.items.FreeAll();
  undoLists.texts.FreeAll();
  return CopyObjects(circuit, undoLists, 0, 0, kCopyToUndo | kCopyFromCircuit | kCopyClearTarget | kCopyMove, mask);
}

void CCTDraw::RestoreFromUndo() {
  // With a zero shift the objects return to the places they were taken from.
  CopyObjects(circuit, undoLists, 0, 0, kCopyToCircuit | kCopyFromUndo | kCopyMove | kCopyAllObjects, kSelectedBit);
  ClearUndo(false);
}

void CCTDraw::UndoAddedObjects() {
  // Additions are found by their mark, not by the selection, and are moved to the undo lists so
  // that they can be put back.
  SaveSelectionToUndo(kNewObjectMark);
  Redraw(0x34418);
}

void CCTDraw::RestoreDeletedObjects() {
  RestoreFromUndo();
  Redraw(0x30618);
}

void CCTDraw::SaveUndoObject(SchematicItem* item) {
  ClearUndo(false);
  if (item == nullptr) return;
  auto copy = std::make_unique<SchematicItem>();
  // The old record is gone by now, so a failed copy leaves no object to undo instead of a
  // half-filled one.
  if (!CopyCircuitObject(*copy, *item)) return;
  undoItemCopy_ = std::move(copy);
  // Only one of the two saved copies may exist, because SwapUndoObject tells from it which type
  // undoObject points to.
  undoGridText.reset();
  undoObject = item;
  SetUndoAction(kUndoObjectEdited);
}

void CCTDraw::SaveUndoObject(GridTextItem* text) {
  ClearUndo(false);
  if (text == nullptr) return;
  auto copy = std::make_unique<GridTextItem>();
  // CopyTextObject reports success with 0, the reverse of CopyCircuitObject, whose result is true
  // on success.
  if (CopyTextObject(*copy, *text) != 0) return;
  undoGridText = std::move(copy);
  undoItemCopy_.reset();
  undoObject = text;
  SetUndoAction(kUndoObjectEdited);
}

void CCTDraw::SwapUndoObject() {
  // The object stays in its list; only its contents are exchanged with the saved copy.
  if (undoItemCopy_ && undoObject != nullptr) {
    auto* item = static_cast<SchematicItem*>(undoObject);
    SchematicItem current;
    // The saved copy is overwritten only after both copies have succeeded; a failure before that
    // leaves it unchanged.
    if (!CopyCircuitObject(current, *item) || !CopyCircuitObject(*item, *undoItemCopy_)) return;
    CopyCircuitObject(*undoItemCopy_, current);
  } else if (undoGridText && undoObject != nullptr) {
    auto* text = static_cast<GridTextItem*>(undoObject);
    GridTextItem current;
    if (CopyTextObject(current, *text) != 0 || CopyTextObject(*text, *undoGridText) != 0) return;
    CopyTextObject(*undoGridText, current);
  }
}

void CCTDraw::SwapValueLabelOffset() {
  // Undo puts the label back where it was before the drag; a second Undo moves it again. The
  // label's place is saved with the circuit, so the circuit is modified; its values stay.
  for (ValueLabel& label : document_.valueLabels) {
    // If the label no longer exists, the loop ends without a change and the circuit is not marked
    // modified.
    if (label.item != undoLabel_.item || label.kind != undoLabel_.kind) continue;
    std::swap(label.dx, undoLabel_.dx);
    std::swap(label.dy, undoLabel_.dy);
    Edit(kEditSettings);
    InvalidateAll();
    return;
  }
}

void CCTDraw::SwapTextFont() {
  Edit(kEditSettings);
  // The former spec is set aside first, since SetTextFont overwrites textFontSpec from
  // savedFontSpec; exchanging them lets a second Undo restore the newer font.
  const FontSpec former = textFontSpec;
  SetTextFont(&savedFontSpec, true);
  savedFontSpec = former;
}

bool CCTDraw::TextUndo() {
  // False tells the caller that the text could not be edited; true means the area was asked to
  // undo, not that it had anything to undo.
  if (!IsEditable()) return false;
  textArea->Undo();
  TextEditDone();
  return true;
}
