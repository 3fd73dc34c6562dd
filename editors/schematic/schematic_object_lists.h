// The object lists of a schematic and the one operation that moves or copies items between them:
// the circuit, the program-wide clipboard, the view's undo pair (the circuit as it was before the
// last edit) and the probe snapshot. Cut, Copy, Paste, Undo, drags, duplicates, rotations and the
// region operations are all made of it.
#pragma once

#include "circuit/circuit_clipboard.h"

class Circuit;

// Flag bits beyond those of circuit/circuit_clipboard.h.
constexpr int kCopyKeepNames = 0x00008;     // no renaming of components and node names that arrive
constexpr int kCopyAllPages = 0x00080;      // with the circuit as source: items of every page
constexpr int kCopyDuplicate = 0x00800;     // copy within one pair, up to its last item at the start
constexpr int kCopyKeepPages = 0x04000;     // copies keep their pages
constexpr int kCopyToSnapshot = 0x10000;
constexpr int kCopyFromSnapshot = 0x20000;

// The flag words in use.
constexpr int kCopySaveUndo = 0x4A5;        // the whole circuit into the emptied undo pair
constexpr int kCopySaveSnapshot = 0x100A5;  // the same into the probe snapshot
constexpr int kCopyShiftSelection = 0x220;  // move (and turn) the selection in place
constexpr int kCopyDuplicateSelection = 0xA20;
constexpr int kCopyShiftPage = 0x221;       // move everything on the page

// The four pairs of a schematic view and the page that copies into the circuit go to (the page
// of the active pane).
struct SchematicLists {
  Circuit& circuit;
  CircuitObjectLists& undo;
  CircuitObjectLists& snapshot;
  int page = 0;
};

// Copies or moves the items (and grid texts) of the source pair whose selection byte shares a bit
// with `mask` (all with kCopyAllObjects) to the destination pair, shifted by (dx, dy) grid units;
// within one pair without kCopyDuplicate the items are shifted in place, components also turned
// by `rotation` quarter turns (deleted with kCopyMove). Copies into the circuit are selected and
// new; components and node names that arrive from the circuit or the clipboard get fresh names
// when theirs are taken. The number of items plus texts processed; out of memory is reported once
// per list and the walk of that list stops.
int CopySchematicObjects(SchematicLists lists, int dx, int dy, int rotation, int flags, int mask);

// The undo pair takes the whole circuit (every page), replacing what it held.
void SaveUndoState(SchematicLists lists);
// Undo: the circuit and the undo pair are exchanged whole, so a second exchange redoes.
void SwapUndoState(SchematicLists lists);
// Every object's display box is measured again before it is next drawn or hit.
void MarkObjectBoxesStale(Circuit& circuit);

// The probe snapshot: the whole circuit when probing starts. At its end the circuit is given the
// snapshot back (`restore`) or the snapshot is dropped; either way the snapshot is left empty.
void SaveProbeSnapshot(SchematicLists lists);
void RestoreProbeSnapshot(SchematicLists lists, bool restore);
