// Info on a component of a schematic: what defines it opens (editors/schematic/
// component_definition_place.h finds it). A macro's circuit file opens in a schematic window, a
// file the part names (and a library file at the statement) in a text window; a statement of
// the circuit is selected in its text area or its grid texts. Without a definition the
// component's attribute dialog opens (not for Ground and Jumper). The Info mode of a schematic
// (installed with the schematic's mode tools) calls it for the component clicked.
#pragma once

#include <string>

class CCTDraw;
class CCirDraw;
struct SchematicItem;

void OpenComponentDefinition(CCirDraw& view, SchematicItem& part);

// Info on a line of a circuit's text (a double click in Info mode): the statement the line
// belongs to opens what it names (a subcircuit call's library file, a .LIB, .INC or .MACRO file).
void OpenDefinitionAtLine(CCTDraw& view, int line);
// Opens what a statement of the circuit's text names (its first line, continuation lines left
// out).
void OpenDefinitionOfText(CCTDraw& view, const std::string& statement);
