// Sign normalisation that callers apply to an expression text before compiling it.
#pragma once

#include <string>

// Removes leading blanks; then, repeatedly, merges two signs separated only by blanks into one
// at the place of the first ("-" when exactly one of them is "-", else "+"); finally removes
// trailing blanks and reduces runs of blanks to one. "1 - -2" becomes "1 +2".
void CollapseSigns(std::string& text);
