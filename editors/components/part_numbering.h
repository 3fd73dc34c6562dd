// The part numbers of a schematic: the highest number in use per SPICE letter, from which the next
// part name of a kind is drawn (NextPartName, circuit/part_renaming.h). Placement, copies, paste
// and reading a file note the names they bring in; undo and cut rebuild the table.
#pragma once

class Circuit;
struct SchematicItem;

// Raises the counter of the item's letter to the number its PART name ends in. Only a name that
// begins with the kind's letter counts (any name for the kinds without a letter); a tie's counter
// takes the number even when it is lower.
void NotePartNumber(Circuit& circuit, const SchematicItem& item);

// Clears the counters and notes every component of the circuit (all pages) in list order.
void RebuildPartNumberTable(Circuit& circuit);

// Whether another component of the circuit has the item's PART name (compared without regard to
// case).
bool PartNameInUse(const Circuit& circuit, const SchematicItem& item);
