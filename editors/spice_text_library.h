// SPICE Text File to Binary Library: the .MODEL statements of a text circuit (outside subcircuit
// definitions) become the models of a binary model library, each with every parameter of its
// type at its given or default value.
#pragma once

#include <string_view>

struct ModelLibrary;

// Adds one library entry per .MODEL statement at subcircuit depth 0; statements with errors are
// skipped. Returns the number of entries added.
int ConvertModelStatementsToLibrary(std::string_view text, ModelLibrary& library);
