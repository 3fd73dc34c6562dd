// The edits of a schematic view: the whole-circuit undo pair, the region commands (Rotate, Flip
// X, Flip Y) on the selection inside the box, selection by rectangle, the shift of a page back
// into positive coordinates, and the end of a component placement. Every edit saves the circuit
// for Undo first and marks the document modified.
#include <algorithm>
#include <climits>
#include <cmath>

#include <QApplication>

#include "circuit/attribute_layout.h"
#include "circuit/component_pins.h"
#include "circuit/node_numbering.h"
#include "circuit/schematic_item_selection.h"
#include "core/error_codes.h"
#include "core/preferences.h"
#include "editors/components/component_placement.h"
#include "editors/components/part_numbering.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/ui/attribute_display_dialog.h"
#include "editors/schematic/ui/box_dialog.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/make_macro_command.h"
#include "editors/schematic/ui/spice_netlist_command.h"
#include "editors/schematic/ui/text_transfer_command.h"
#include "editors/schematic/ui/translate_commands.h"
#include "editors/schematic/ui/schematic_circuit_commands.h"
#include "editors/schematic/ui/schematic_search_dialog.h"
#include "editors/schematic/ui/schematic_pictures.h"
#include "editors/schematic/ui/schematic_print.h"
#include "editors/schematic/ui/schematic_window.h"
#include "core/message_format.h"
#include "core/string_table.h"
#include "engine/run_status.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/command_state.h"
#include "plots/open_analysis.h"

namespace {

// The status text of a Step Box in progress.
constexpr int kCopyingProgressText = 13571;

// The pointer is a function-local static, so it exists at the first call, whatever the order in
// which other files initialize. It stays null until an editor is installed, and
// InitPlacedComponent then keeps a new component without a dialog.
PlacedComponentEditor*& InstalledEditor() {
  static PlacedComponentEditor* editor = nullptr;
  return editor;
}

SchematicModeTools*& InstalledTools() {
  static SchematicModeTools* tools = nullptr;
  return tools;
}

// The selection byte of an item after a region selection: an item the region `meets` gets the
// region mark (mode 1), is selected (mode 2) or has its selection toggled (mode 4); an item it
// misses is unselected and unmarked, except in mode 4. Whether the byte changed.
bool MarkByRect(uint8_t& selection, bool meets, int mode) {
  // Mode 1 leaves the selected bit of an item it meets as it was, but an item it misses loses both
  // bits. In mode 4 a miss changes nothing, so the comparison at the end gives false for it.
  const uint8_t before = selection;
  if (meets && mode == 1) {
    selection = static_cast<uint8_t>(selection | kRegionMark);
  } else if (meets) {
    selection = mode == 4 ? static_cast<uint8_t>(selection ^ kSelectedBit) : static_cast<uint8_t>(selection | kSelectedBit);
  } else if (mode != 4) {
    selection = 0;
  }
  return before != selection;
}

}  // namespace

PlacedComponentEditor* InstalledPlacedComponentEditor() { return InstalledEditor(); }

void SetPlacedComponentEditor(PlacedComponentEditor* editor) { InstalledEditor() = editor; }

SchematicModeTools* InstalledSchematicModeTools() { return InstalledTools(); }

// MapEditingCommands looks at this pointer once, when a view maps its commands. Tools set later do
// not add the Text, Flag, Help and Info modes to a view that is already mapped.
void SetSchematicModeTools(SchematicModeTools* tools) { InstalledTools() = tools; }

SchematicLists CCirDraw::Lists() { return SchematicLists{circuit, undoLists, snapshotLists, ActivePage()}; }

// The clamp keeps the index inside the array when no valid pane is active: a pane of -1 gives the
// page of pane 0.
int CCirDraw::ActivePage() const {
  const int pane = GetActivePane();
  return paneCurrentPage[static_cast<size_t>(std::clamp(pane, 0, kPaneCount - 1))];
}

// Text and circuit are saved together because SwapSavedView exchanges both. Saving just one would
// let an undo pair a circuit with the text of another moment.
void CCirDraw::SaveViewForUndo() {
  if (UndoRecordingSuspended) return;
  SaveTextForUndo();
  SaveUndoState(Lists());
}

// FinishEdit has to follow both swaps, since node numbers, page extents and scroll bars still
// describe the circuit that was just swapped out.
void CCirDraw::SwapSavedView() {
  if (UndoBlocked()) return;
  SwapUndoState(Lists());
  SwapTextUndo();
  FinishEdit();
  setFocus();
}

void CCirDraw::ResetEditState(bool clear_marks) {
  undoLists.items.FreeAll();
  undoLists.texts.FreeAll();
  ClearUndo(clear_marks);
}

// Nodes are renumbered only while no analysis is open (kind -1). The extents of all pages are
// renewed, not just the active one's, and this comes before the scroll bars are updated.
void CCirDraw::FinishEdit() {
  if (OpenAnalysisKind() == -1) UpdateNodeNumbers(circuit, false, false, ProgramRunStatus());
  for (int page = 0; page < PageCount(); ++page) UpdatePageExtent(page);
  UpdateAllScrollBars();
  InvalidateAll();
}

// A left edge of -1 is the mark for "no box"; the other edges are not looked at. Callers get a
// default GridBox then and test it with IsUnset.
GridBox CCirDraw::Box() const {
  if (box.left() == -1) return GridBox{};
  return GridBox{box.left(), box.top(), box.right(), box.bottom()};
}

void CCirDraw::BoxSet(const GridBox& grid_box) {
  if (grid_box.IsUnset()) {
    BoxInit();
  } else {
    // QRect takes both corners as inclusive, so Box() reads back the same numbers: corners (2, 3)
    // and (5, 7) give right() 5 and bottom() 7, although width() is 4.
    box = QRect(QPoint(grid_box.left, grid_box.top), QPoint(grid_box.right, grid_box.bottom));
  }
}

int CCirDraw::CountSelectedOnPage() const {
  const int page = ActivePage();
  int count = 0;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    count += item->live == 1 && item->page == page && (item->selection & kSelectedBit) != 0 ? 1 : 0;
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    count += text->live == 1 && text->page == page && (text->selection & kSelectedBit) != 0 ? 1 : 0;
  }
  return count;
}

// The handlers test the analysis and the box again themselves, but text focus and an empty
// selection are tested only here.
void CCirDraw::UpdateRegionCommand(CommandState& state) {
  state.Enable(!textArea->hasFocus() && OpenAnalysisKind() == -1 && !Box().IsUnset() && CountSelectedOnPage() > 0);
}

void CCirDraw::OnRotateBox() {
  GridBox grid_box = Box();
  if (OpenAnalysisKind() != -1 || grid_box.IsUnset()) return;
  KeepForUndo(EditUndo::kView);
  if (!RotateSelection(circuit, ActivePage(), grid_box)) return;
  // The box has to be set before ShiftPageIntoView, which moves it together with the page. Setting
  // it from grid_box afterwards would put it back at the unshifted place.
  BoxSet(grid_box);
  MarkWiresChanged(circuit);
  Edit(kEditCircuit);
  ShiftPageIntoView(true);
  FinishEdit();
}

void CCirDraw::OnBoxCopy(bool mirror) {
  GridBox grid_box = Box();
  if (OpenAnalysisKind() != -1 || grid_box.IsUnset()) return;
  // The data is held by reference, so what the dialog is given to work on is the same object that
  // the copy below reads.
  BoxDialogData& data = mirror ? MirrorBoxData() : StepBoxData();
  CBoxDlg dialog(mirror ? kMirrorBoxTemplate : kStepBoxTemplate, data, this);
  if (dialog.DoModal() != kIdOk) return;
  // The undo state is kept only after OK, so a cancelled dialog leaves the earlier undo state
  // alone. It must come before RegionSelect, which already changes selection bytes.
  KeepForUndo(EditUndo::kView);
  // Mode 1 marks what the box meets and also clears the selection of the other live objects on
  // this page.
  RegionSelect(grid_box, 1);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int page = ActivePage();
  // The status bar tells how far a long Step Box has come.
  auto progress = [](int percent) {
    RunStatus& status = ProgramRunStatus();
    if (!status.StatusBarShown()) return;
    const MessageArg args[] = {percent};
    status.SetStatusText(FormatMessageText(StringText(kCopyingProgressText), args));
  };
  const int result =
      mirror ? MirrorRegion(circuit, page, data, grid_box) : StepRegion(circuit, page, data, grid_box, progress);
  // Qt stacks override cursors, so the one set above needs exactly one restore. Doing it before
  // the result is tested covers success and failure alike.
  QApplication::restoreOverrideCursor();
  if (result != kOk) {
    // What was copied goes again: the circuit is as it was before the command.
    UndoRedo();
    // Undo exchanges the two states, so the partial copy would now be the saved one. Dropping it
    // keeps a second undo from bringing it back.
    ResetEditState(true);
  } else {
    BoxSet(grid_box);
    Edit(kEditCircuit);
  }
  FinishEdit();
}

void CCirDraw::FlipSelection(bool flip_x) {
  const GridBox grid_box = Box();
  if (OpenAnalysisKind() != -1 || grid_box.IsUnset()) return;
  KeepForUndo(EditUndo::kView);
  // The leading :: is needed: inside the class the plain name finds this member function, which
  // hides the free function.
  if (!::FlipSelection(circuit, ActivePage(), grid_box, flip_x)) return;
  MarkWiresChanged(circuit);
  ShiftPageIntoView(true);
  Edit(kEditCircuit);
  FinishEdit();
}

// Finds the lowest grid x and y on the active page and moves the whole page by one offset, so
// objects keep their places relative to each other. Returns false when nothing had to move. The
// caller keeps the undo state; this method does not.
bool CCirDraw::ShiftPageIntoView(bool only_when_negative) {
  const int page = ActivePage();
  int64_t min_x = INT_MAX;
  int64_t min_y = INT_MAX;
  auto lower = [&](int64_t x, int64_t y) {
    // An object counts as soon as one coordinate is negative, and then both enter the minimum. One
    // at (-3, 5) gives min_y 5, which is why the sign is tested again for each axis below.
    if (only_when_negative && x >= 0 && y >= 0) return;
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
  };
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page) continue;
    const QRect b = GetDisplayBox(*item);
    // Boxes are in eighths of a grid step. Rounding down matters left of zero: a left edge of -1
    // becomes grid -1, where integer division would give 0 and miss an item just off the edge.
    lower(static_cast<int64_t>(std::floor(b.left() / 8.0)), static_cast<int64_t>(std::floor(b.top() / 8.0)));
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != page) continue;
    const QRect b = GetBoundsRect(*text);
    if (!b.isEmpty()) lower(b.left() / 8, b.top() / 8);
  }
  // The start value is still there when the page is empty or, in the negative-only case, when
  // nothing lies off the sheet.
  if (min_x == INT_MAX) return false;
  int dx = 0;
  int dy = 0;
  // With a lowest x of -3 the shift is 2 - (-3) = 5 and the leftmost object lands at 2. In the
  // other case a lowest x of 10 gives 6 - 10 = -4, so the page can also move left and starts at 6.
  if (only_when_negative) {
    dx = min_x < 0 ? static_cast<int>(2 - min_x) : 0;
    dy = min_y < 0 ? static_cast<int>(2 - min_y) : 0;
  } else {
    dx = static_cast<int>(6 - min_x);
    dy = static_cast<int>(6 - min_y);
  }
  if (dx == 0 && dy == 0) return false;
  CopySchematicObjects(Lists(), dx, dy, 0, kCopyShiftPage, 0);
  // An unset box must not be moved: its left edge of -1 would become a real coordinate, such as 4
  // after a shift by 5, and the box would count as set.
  if (!Box().IsUnset()) box.translate(dx, dy);
  return true;
}

// Only live objects on the active page are touched; selections on other pages stay as they are.
// The result tells whether a selection byte changed, not whether something was met.
bool CCirDraw::RegionSelect(const GridBox& g, int select_mode) {
  const int page = ActivePage();
  // The region in eighths, its right and bottom edges included.
  const QRect eighths(QPoint(g.left * 8, g.top * 8), QPoint(g.right * 8 + 1, g.bottom * 8 + 1));
  // Pins are tested in grid steps, with one step more at the right and bottom. For a box from x 2
  // to x 5, pins at 2 to 6 are inside, while the region in eighths runs from 16 to 41.
  auto inside_grid = [&](GridPoint p) { return p.x >= g.left && p.x <= g.right + 1 && p.y >= g.top && p.y <= g.bottom + 1; };
  bool changed = false;
  auto mark = [&](uint8_t& selection, bool meets) { changed |= MarkByRect(selection, meets, select_mode); };
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page) continue;
    bool takes_part = true;
    if (item->kind == kItemWire) {
      // A wire that only touches the region from outside stays out.
      const int32_t lo_y = std::min(item->y1, item->y2), hi_y = std::max(item->y1, item->y2);
      const int32_t lo_x = std::min(item->x1, item->x2), hi_x = std::max(item->x1, item->x2);
      // A vertical wire from y 3 to y 7 stays out of a box whose top is 7, although their
      // rectangles overlap at that edge.
      if (item->x1 == item->x2 && (hi_y == g.top || lo_y == g.bottom)) takes_part = false;
      if (item->y1 == item->y2 && (hi_x == g.left || lo_x == g.right)) takes_part = false;
    } else if (item->kind == kItemComponent && item->PinTable().size() > 1) {
      // For a component with several pins an overlapping display box is not enough: at least one
      // pin must lie in the region. With one pin or none, the box alone decides.
      takes_part = false;
      for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) {
        takes_part |= inside_grid(PinPosition(item, pin));
      }
    }
    mark(item->selection, takes_part && GetDisplayBox(*item).intersects(eighths));
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != page) continue;
    mark(text->selection, GetBoundsRect(*text).intersects(eighths));
  }
  return changed;
}

// Takes a component that is already in the circuit's list and either completes it or deletes it.
// The caller must not use the pointer afterwards without knowing that it was kept.
void CCirDraw::InitPlacedComponent(SchematicItem* item) {
  if (item == nullptr) return;
  bool keep = true;
  const QRect display = GetDisplayBox(*item);
  int32_t* counter = nullptr;
  if (display.left() < 0 || display.top() < 0) {
    keep = false;  // dropped off the sheet
  } else {
    counter = PrepareNewComponent(circuit, *item);
    PlacedComponentEditor* editor = InstalledPlacedComponentEditor();
    if (ShowsDialogWhenPlaced(*item) && editor != nullptr) keep = editor->EditNewComponent(*this, *item);
  }
  if (!keep) {
    circuit.items.Delete(item);
    // The counter is null when the item was dropped off the sheet, because PrepareNewComponent has
    // not run then and there is no count to take back.
    if (counter != nullptr) --*counter;
    ResetEditState(true);
  } else {
    LayoutAttributeTexts(*item);
    NotePartNumber(circuit, *item);
    Edit(kEditCircuit);
    Rewire(circuit, item, false);
    // Raised before FinishEdit, which is where the node numbers are brought up to date.
    circuit.nodes.connectivityChanged = true;
  }
  netlistStale = 1;
  FinishEdit();
}

void CCirDraw::OnColor() {
  if (textArea->hasFocus()) {
    ChooseTextColor();
    return;
  }
  if (CountSelected(circuit, kSelectItems | kSelectGridTexts) == 0) return;
  // The dialog starts from the first selected grid text's colour, else the first selected item's.
  uint8_t color = 0;
  const GridTextItem* first_text = nullptr;
  const SchematicItem* first_item = nullptr;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr && first_text == nullptr; text = text->next) {
    if ((text->selection & kSelectedBit) != 0) first_text = text;
  }
  for (const SchematicItem* item = circuit.items.head; item != nullptr && first_item == nullptr; item = item->next) {
    if ((item->selection & kSelectedBit) != 0) first_item = item;
  }
  // The count above was not zero, so when no grid text is selected there is a selected item and
  // first_item is not null.
  color = first_text != nullptr ? first_text->font.colorSlot : first_item->lineColor;
  KeepForUndo(EditUndo::kView);
  if (!RunColorDialogByte(this, color)) return;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if ((item->selection & kSelectedBit) == 0) continue;
    item->lineColor = color;
    // kNoColorSlot means unfilled. Such an item keeps it, otherwise choosing a line colour would
    // fill the shape.
    if (item->fillColor != kNoColorSlot) item->fillColor = color;
    for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) a->font.colorSlot = color;
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if ((text->selection & kSelectedBit) != 0) text->font.colorSlot = color;
  }
  Edit(kEditCircuit);
  // Colours move nothing and connect nothing, so a repaint is enough and the renumbering in
  // FinishEdit is not needed.
  InvalidateAll();
}

void CCirDraw::OnFont() {
  if (textArea->hasFocus()) {
    FontSpec spec = textFontSpec;
    if (ChooseFontForSpec(this, spec)) {
      ChangeTextFont(spec, true);
      Edit(kEditCircuit);
    }
    return;
  }
  if (CountSelected(circuit, kSelectItems | kSelectGridTexts) == 0) return;
  // The dialog starts from the first selected grid text's font, else the first attribute of the
  // first selected item, else the schematic's attribute font.
  FontSpec spec = circuit.attributeTextFont;
  bool found = false;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr && !found; text = text->next) {
    if ((text->selection & kSelectedBit) != 0) spec = text->font, found = true;
  }
  for (const SchematicItem* item = circuit.items.head; item != nullptr && !found; item = item->next) {
    if ((item->selection & kSelectedBit) != 0 && item->attributes.head != nullptr) spec = item->attributes.head->font, found = true;
  }
  if (!ChooseFontForSpec(this, spec)) return;
  // This comes after the dialog, so a cancel changes nothing, and before the loops, so that the
  // undo state still holds the old fonts.
  Edit(kEditWithViewUndo);
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if ((item->selection & kSelectedBit) == 0) continue;
    for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) a->font = spec;
    item->attributesChanged = 1;
    // Another font changes the size of the attribute texts, so the item's stored box no longer
    // fits.
    item->boxStale = 1;
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if ((text->selection & kSelectedBit) == 0) continue;
    // The upper four bits of the style byte stay the text's own.
    const uint8_t own_bits = static_cast<uint8_t>(text->font.flags & 0xF0);
    // The assignment overwrites the whole style byte, so the text's own bits had to be read first.
    // Own flags 0x31 and chosen flags 0x02 give 0x32.
    text->font = spec;
    text->font.flags = static_cast<uint8_t>((spec.flags & 0x0F) | own_bits);
  }
  FinishEdit();
}

void CCirDraw::MapEditingCommands() {
  MapCommand(kModeColor, [this](int) { OnColor(); });
  MapCommand(kCommandSchematicFont, [this](int) { OnFont(); });
  for (int id : {kModeColor, kCommandSchematicFont}) {
    MapUpdate(id, [this](CommandState& state) {
      // Unlike the region commands, these two stay enabled while the text area has the focus,
      // since their handlers then work on the text.
      state.Enable(textArea->hasFocus() || CountSelected(circuit, kSelectItems | kSelectGridTexts) > 0);
    });
  }
  MapCommand(kCommandStepBox, [this](int) { OnStepBox(); });
  MapCommand(kCommandMirrorBox, [this](int) { OnMirrorBox(); });
  MapCommand(kCommandRotateBox, [this](int) { OnRotateBox(); });
  MapCommand(kCommandFlipRegionX, [this](int) { FlipSelection(true); });
  MapCommand(kCommandFlipRegionY, [this](int) { FlipSelection(false); });
  for (int id : {kCommandStepBox, kCommandMirrorBox, kCommandRotateBox, kCommandFlipRegionX, kCommandFlipRegionY}) {
    MapUpdate(id, [this](CommandState& state) { UpdateRegionCommand(state); });
  }
  MapCommand(kCommandAttributeDisplay, [this](int) { RunAttributeDisplayDialog(*this); });
  // The exclusive-or flips this one option and leaves the others. The option belongs to the
  // program, not to the view, so the lambdas here capture nothing.
  MapCommand(kCommandRubberbanding, [](int) { SetOperationalOptions(OperationalOptions() ^ kOptionRubberbanding); });
  MapUpdate(kCommandRubberbanding, [](CommandState& state) {
    state.Enable(true);
    state.SetCheck((OperationalOptions() & kOptionRubberbanding) != 0);
  });
  MapSchematicCircuitCommands(*this);
  MapSchematicPictureCommands(*this);
  MapSchematicPrintCommands(*this);
  MapMakeMacroCommand(*this);
  MapSpiceNetlistCommand(*this);
  MapTranslateCommands(*this);
  MapTextTransferCommand(*this);
  MapSchematicSearchCommands(*this);
  MapDigitalPathCommands(*this);
  std::vector<int> offered{kModeSelect, kModeComponent, kModeWire, kModeWireDiagonal, kModeGraphics, kModeLine,
                            kModeEllipse, kModeRectangle, kModeDiamond, kModeArc, kModePie, kModePointToEndPaths,
                            kModePointToPointPaths};
  // The text and help modes come with the tools that serve them.
  if (InstalledSchematicModeTools() != nullptr) offered.insert(offered.end(), {kModeText, kModeFlag, kModeHelp, kModeInfo});
  SetOfferedCommands(std::move(offered));
}
