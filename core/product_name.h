// The product name as the program's file formats carry it: the Program key of sectioned files and
// the name field of the binary library file header. A file format constant, not a shown text.
#pragma once

#include <string_view>

inline constexpr std::string_view kProductName = "Quanterel";
