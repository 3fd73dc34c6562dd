// The help topic of a line of circuit text: a statement's keyword (".TRAN ...") gives the help
// id of its row of the dot-command table, a part line ("R1 1 2 1K") the help id of the first
// component kind with that SPICE letter. The Help mode of the circuit windows, keyword help
// (Alt+F1) and a double click in Help mode ask for it.
#pragma once

#include <string_view>

// The help id of the line, 0 when it has none. Leading blanks are skipped. The statements
// allowed where the line stands (a schematic's statements, or a text circuit's) are tried
// first, in table order; a statement allowed only elsewhere still finds its topic.
int StatementHelpId(std::string_view line, bool in_schematic);
