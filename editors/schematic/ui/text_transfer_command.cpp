#include "editors/schematic/ui/text_transfer_command.h"

#include <algorithm>

#include "circuit/circuit_clipboard.h"
#include "circuit/schematic_item_selection.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/schematic/ui/attribute_text_editor.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/document_host.h"
#include "framework/ui/document_window.h"
#include "framework/ui/font_ui.h"
#include "platform/ui/command_state.h"
#include "platform/ui/system_clipboard.h"

namespace {

// Suspends the recording of undo codes while the move runs its cut and paste: the whole move is
// the one step its view undo copy holds.
class SuspendUndoCodes {
 public:
  SuspendUndoCodes() : was_(UndoRecordingSuspended) { UndoRecordingSuspended = true; }
  ~SuspendUndoCodes() { UndoRecordingSuspended = was_; }
  SuspendUndoCodes(const SuspendUndoCodes&) = delete;
  SuspendUndoCodes& operator=(const SuspendUndoCodes&) = delete;

 private:
  bool was_;
};

// Shows the text pane, or hides it when it is the only pane shown, so that the moved text is in
// sight: the text area's pane in the one case, the drawing in the other.
void ShowTextPane(CCirDraw& view, bool show) {
  const bool hidden = (view.textPaneState & kTextPaneHidden) != 0;
  bool drawing_shown = false;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    drawing_shown = drawing_shown || (view.IsPaneVisible(pane) && pane != view.TextPane());
  }
  if (show ? !hidden : (hidden || drawing_shown)) return;
  view.ToggleTextPane(view.textPaneState & ~kTextPaneHidden, true);
  view.activePane = view.GetActivePane();
}

// Where the text lands: the last mouse position when it lies in the active pane, else a little
// inside the pane's visible corner.
GridPoint TransferPosition(const CCirDraw& view) {
  const int pane = std::clamp(view.GetActivePane(), 0, kPaneCount - 1);
  if (view.PaneRect(pane).contains(view.mousePoint)) return view.GridPointAt(view.mousePoint, pane);
  const QRect visible = view.VisibleGridArea();
  return GridPoint{visible.left() + 2, visible.top() + 2};
}

bool TextAreaToDrawing(CCirDraw& view) {
  const std::string selected = view.textArea->GetSelText();
  if (selected.empty() || view.textArea->IsReadOnly()) return false;
  bool moved = false;
  view.circuit.currentPage = static_cast<int16_t>(view.ActivePage());
  view.Edit(kEditWithViewUndo, [&] {
    SuspendUndoCodes suspend;
    view.textArea->Cut();
    view.CommitTextArea();
    ClipboardObjects.FreeAll();
    ClipboardTexts.FreeAll();
    const int row_step = (FontHeightToPoints(view.textFontSpec.height) + 7) / 8;
    if (ClipboardTextToGridTexts(selected, view.textFontSpec, view.circuit.currentPage, row_step, ClipboardTexts) != kOk) {
      ShowMessage("E", kErrorOutOfMemory);
    }
    if (ClipboardTexts.head == nullptr) return;
    // The first line stands at the position; the others follow below it.
    GridPoint at = TransferPosition(view);
    at.y = std::max(at.y - ClipboardTexts.head->y, 0);
    moved = view.PasteAt(std::max(at.x, 1), std::max(at.y, 1), false) > 0;
  });
  ShowTextPane(view, false);
  view.setFocus();
  view.FinishEdit();
  return moved;
}

bool MoveGridTextToTextArea(CCirDraw& view) {
  const bool any = CountSelected(view.circuit, kSelectGridTexts) > 0;
  if (!any || view.textArea->IsReadOnly()) {
    ShowTextPane(view, true);
    view.textArea->setFocus();
    return false;
  }
  bool moved = false;
  view.Edit(kEditWithViewUndo, [&] {
    SuspendUndoCodes suspend;
    // Only grid texts move: the objects are unselected first.
    SelectAll(view.circuit, kSelectItems, 0);
    const std::string text = BuildClipboardText(view.circuit);
    if (text.empty()) return;
    CircuitObjectLists taken;
    CopyObjects(view.circuit, taken, 0, 0, kCopyToUndo | kCopyFromCircuit | kCopyClearTarget | kCopyMove, kSelectedBit);
    taken.items.FreeAll();
    taken.texts.FreeAll();
    // The lines go at the end of the text, on a line of their own, and stay selected there.
    std::string area = view.textArea->GetText();
    const int start = static_cast<int>(area.size());
    area += text;
    view.textArea->SetText(area);
    view.textArea->SetSel(start, static_cast<int>(area.size()));
    view.CommitTextArea();
    moved = true;
  });
  ClipboardObjects.FreeAll();
  ClipboardTexts.FreeAll();
  view.FinishEdit();
  ShowTextPane(view, true);
  view.textArea->setFocus();
  return moved;
}

}  // namespace

bool OnTransferText(CCirDraw& view) {
  CloseAttributeEditor(view);
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && host->AnalysisSetUp()) return false;
  return view.textArea->hasFocus() ? TextAreaToDrawing(view) : MoveGridTextToTextArea(view);
}

void MapTextTransferCommand(CCirDraw& view) {
  view.MapCommand(kCommandTransferText, [&view](int) { OnTransferText(view); });
  view.MapUpdate(kCommandTransferText, [](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    state.Enable(host == nullptr || !host->AnalysisSetUp());
  });
}
