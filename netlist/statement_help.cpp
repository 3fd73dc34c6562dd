/*
 * Strips leading blanks, then takes the help id from the dot-command table for a line that starts
 * with a point, or from the component definitions for one that starts with a letter.
 */
#include "netlist/statement_help.h"

#include <cctype>
#include <cstdint>

#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "netlist/dot_commands.h"

namespace {

constexpr int kPartKindHelpBase = 6000;

bool IsHelpLineBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the statement (without its point) begins with the keyword, followed by a blank or the
// end.
bool StatementBeginsWithKeyword(std::string_view statement, std::string_view keyword) {
  if (!StartsWithNoCase(statement, keyword)) return false;
  // The prefix match guarantees the statement is at least as long as the keyword, so once equal
  // lengths are ruled out the index is in range.
  return statement.size() == keyword.size() || IsHelpLineBlank(statement[keyword.size()]);
}

int DotCommandHelpId(std::string_view statement, uint32_t allowed) {
  for (const DotCommandRow& row : DotCommandTable) {
    if ((row.flags & allowed) != 0 && StatementBeginsWithKeyword(statement, row.keyword)) return row.helpId;
  }
  return -1;
}

}  // namespace

int StatementHelpId(std::string_view line, bool in_schematic) {
  size_t start = 0;
  while (start < line.size() && IsHelpLineBlank(line[start])) ++start;
  line.remove_prefix(start);
  if (line.empty()) return 0;
  if (line[0] == '.') {
    const std::string_view statement = line.substr(1);
    int id = DotCommandHelpId(statement, in_schematic ? kDotInSchematic : kDotInTextCircuit);
    // The first pass found no row, so rows allowed in either place count now.
    if (id < 0) id = DotCommandHelpId(statement, kDotInSchematic | kDotInTextCircuit);
    return id < 0 ? 0 : id;
  }
  if (std::isalpha(static_cast<unsigned char>(line[0])) == 0) return 0;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  for (int code = 1; code < kComponentDefinitionCount; ++code) {
    // The lowest matching code wins: code 3 would give 6000 + 3 = 6003.
    if (ComponentDefinitions[static_cast<size_t>(code)].spiceLetter == letter) return kPartKindHelpBase + code;
  }
  return 0;
}
