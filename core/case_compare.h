// Comparing and upper-casing texts through the program's case maps (core/char_class.h): keys,
// names and file names are compared without regard to case throughout the program.
#pragma once

#include <string>
#include <string_view>

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The text upper-cased through the upper-case map.
std::string UpperCased(std::string_view text);
// The same in place, for a text that is not needed as it was.
void UpperCase(std::string& text);
