// Grid texts as node names: whether a text may name a node, whether a name is taken, and
// renumbering a new text so that its name is unique.
#pragma once

#include <string_view>

class Circuit;
struct GridTextItem;

// Sets the node-name flag of a grid text when its text is a valid name that is not reserved;
// clears it for a Flag and for an empty text.
void UpdateNodeNameFlag(GridTextItem& text);

// Whether another grid text of the circuit has the same text, without regard to case.
bool GridTextExists(const Circuit& circuit, const GridTextItem& text);

// Gives the text the next free number after its stem (IN becomes IN1, A7 becomes A8 or the
// next free number). A Flag is always renumbered, a plain grid text only while the Text
// Increment preference is on.
void MakeNameUnique(const Circuit& circuit, GridTextItem& text);
