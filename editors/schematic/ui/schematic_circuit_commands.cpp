/*
 * Carries out the whole-circuit commands and the moves in the drawing order on view.circuit, and
 * binds them to the view's command ids. Renamings and moves run as a callback inside view.Edit,
 * followed by FinishEdit, while the node label reset changes the labels first and reports the edit
 * afterwards. The renamings and the reset test CircuitCommandsAllowed themselves as well as in
 * their update handlers, so a call that bypasses the menu is held back too.
 */
#include "editors/schematic/ui/schematic_circuit_commands.h"

#include "circuit/node_numbering.h"
#include "circuit/part_renaming.h"
#include "circuit/schematic_item_selection.h"
#include "core/item_list.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/document_host.h"
#include "platform/ui/command_state.h"

namespace {

// The whole-circuit commands wait while an analysis is set up or the path view is open.
bool CircuitCommandsAllowed() {
  const DocumentHost* host = CurrentDocumentHost();
  // Without a host there is no analysis or path view to wait for, so the commands are allowed.
  return host == nullptr || (!host->AnalysisSetUp() && !host->PathDelayViewOpen());
}

// Runs a renaming over the circuit with the text area's text in it; the view shows the result.
template <typename Rename>
void RenameInCircuit(CCirDraw& view, Rename rename) {
  if (!CircuitCommandsAllowed()) return;
  view.Edit(kEditWithViewUndo, [&] {
    const std::string text = view.textArea->GetText();
    // The renaming works on the circuit's copy of the text, so the text area's present contents go
    // in first. They are written back only if the renaming changed them.
    view.circuit.textArea = text;
    rename(view.circuit);
    if (view.circuit.textArea != text) view.textArea->SetText(view.circuit.textArea);
    for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      // The callback does not report which items it changed, so all of them are marked.
      item->attributesChanged = 1;
      item->boxStale = 1;
    }
  });
  view.FinishEdit();
}

// Moves one node to the end or the start of its list.
template <typename T>
void MoveInList(ItemList<T>& list, T* node, bool to_front) {
  // Link takes the insertion end from this shared setting. It is put back afterwards, or later
  // insertions elsewhere would go to the wrong end. Front means the tail, since later nodes are
  // drawn over earlier ones.
  const int order = ListInsertOrder;
  list.Unlink(node);
  ListInsertOrder = to_front ? kListInsertAtTail : kListInsertAtHead;
  list.Link(node);
  ListInsertOrder = order;
}

}  // namespace

bool ResetNodePositions(CCirDraw& view) {
  NodeNumberingState& nodes = view.circuit.nodes;
  bool moved = false;
  // Labels count from 1 and slot 0 is skipped. The size test guards against a count that reaches
  // past the vector: with labelCount 3 and size 3, only labels 1 and 2 are visited.
  for (int node = 1; node <= nodes.labelCount && static_cast<size_t>(node) < nodes.labels.size(); ++node) {
    NodeLabel& label = nodes.labels[static_cast<size_t>(node)];
    if (label.dx == 0 && label.dy == 0) continue;
    label.dx = 0;
    label.dy = 0;
    moved = true;
  }
  return moved;
}

bool BringToFrontOrBack(CCirDraw& view, bool to_front) {
  SchematicItem* item = nullptr;
  GridTextItem* text = nullptr;
  int count = 0;
  for (SchematicItem* i = view.circuit.items.head; i != nullptr; i = i->next) {
    // The count runs on through both lists and rises only for live, selected objects. One item and
    // one text make 2, which is refused below, so past that test exactly one of the two pointers
    // is set.
    if (i->live == 1 && (i->selection & kSelectedBit) != 0 && ++count == 1) item = i;
  }
  for (GridTextItem* t = view.circuit.gridTexts.head; t != nullptr; t = t->next) {
    if (t->live == 1 && (t->selection & kSelectedBit) != 0 && ++count == 1) text = t;
  }
  if (count != 1) return false;
  // Already where it would go: nothing changes.
  if (item != nullptr && (to_front ? item->next == nullptr : view.circuit.items.head == item)) return false;
  // Both place checks come before Edit, so a request that would change nothing makes no edit to
  // undo.
  if (text != nullptr && (to_front ? text->next == nullptr : view.circuit.gridTexts.head == text)) return false;
  view.Edit(kEditWithViewUndo, [&] {
    if (item != nullptr) {
      MoveInList(view.circuit.items, item, to_front);
    } else {
      MoveInList(view.circuit.gridTexts, text, to_front);
    }
  });
  view.FinishEdit();
  return true;
}

void OnRenameComponents(CCirDraw& view) { RenameInCircuit(view, [](Circuit& c) { RenameParts(c); }); }

void OnRenameDefines(CCirDraw& view) { RenameInCircuit(view, [](Circuit& c) { RenameClashingDefines(c); }); }

void OnResetNodePositions(CCirDraw& view) {
  // The label offsets are not part of the undo pair: the last edit stays the one Undo takes back.
  if (!CircuitCommandsAllowed()) return;
  // If all offsets were already 0, no edit is reported and nothing is redrawn.
  if (ResetNodePositions(view)) {
    view.Edit(kEditCircuit);
    view.InvalidateAll();
  }
}

void MapSchematicCircuitCommands(CCirDraw& view) {
  view.MapCommand(kCommandRenameComponents, [&view](int) { OnRenameComponents(view); });
  view.MapCommand(kCommandRenameDefines, [&view](int) { OnRenameDefines(view); });
  view.MapCommand(kCommandResetNodePositions, [&view](int) { OnResetNodePositions(view); });
  for (int id : {kCommandRenameComponents, kCommandRenameDefines, kCommandResetNodePositions}) {
    view.MapUpdate(id, [](CommandState& state) { state.Enable(CircuitCommandsAllowed()); });
  }
  view.MapCommand(kCommandBringToFront, [&view](int) { BringToFrontOrBack(view, true); });
  view.MapCommand(kCommandSendToBack, [&view](int) { BringToFrontOrBack(view, false); });
  for (int id : {kCommandBringToFront, kCommandSendToBack}) {
    view.MapUpdate(id, [&view](CommandState& state) {
      // Counts items and grid texts together, the same condition BringToFrontOrBack applies. The
      // focus test exists only here; the command itself does not repeat it.
      state.Enable(!view.textArea->hasFocus() && CountSelected(view.circuit, kSelectItems | kSelectGridTexts) == 1);
    });
  }
}
