// The model text writer: a model as .MODEL statement text, from parameter values (a model
// library entry, the defaults of a type) or from a statement of the circuit's table with its AKO
// clause. The text goes into circuit texts, back into the statement table when a binary library
// model is found, and into the model library window.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct NetlistDefinitions;
struct ModelEntry;

// WriteModelStatement flags.
constexpr int kWriteEveryParam = 1;        // also the parameters equal to their defaults
constexpr int kWritePlusContinuation = 2;  // continuation lines begin with "+ "
constexpr int kWriteGivenOnly = 4;         // with given flags: only the rows whose flag is set

// ".MODEL name TYPE (A=1 B=2 ...)" of the type's first `values.size()` rows. `given` (one byte per
// row) and `texts` (a value text per row, which replaces the formatted value) may be empty;
// `text_values` holds the texts of the state-text and text rows (empty: their defaults). Lines are
// broken with "\r\n" before an item that would pass `width` (the WIDTH option of the caller's run;
// 80 when it is not set, 0).
std::string WriteModelStatement(int type, int flags, int width, std::span<const double> values, std::string_view name,
                                std::span<const uint8_t> given, std::span<const std::string> texts,
                                std::span<const std::string> text_values = {});

// The WIDTH of the program's option settings, read from its text without a run (an empty text
// reads as the default, a value out of range as its limit): the width of the statements a
// window writes outside any run.
int OptionSettingsWidth();

// The statement of a model: the circuit's statement of the type and name (scope 1 and the scopes
// around it; an LPNP name not found is looked for as PNP) with its AKO clause and its parameter
// text as written; else the library entry's values when one is given; else the type's defaults.
// `source_file` and `comment` (when given) receive where the statement came from and its comment.
// Lines are broken before `width` as WriteModelStatement breaks them.
std::string WriteModelStatementWithAko(const NetlistDefinitions& defs, int type, int width, std::string_view name,
                                       const ModelEntry* library_entry, bool continuation,
                                       std::string* source_file, std::string* comment);

// The line before which added statements go: for a schematic's text area its last line; for a
// text circuit the last line that begins with ".END" (not ".ENDS"), else its last line.
int FindTextEndLine(const std::vector<std::string>& lines, bool schematic);
