// Info on a component of a schematic: what defines it opens. A macro's circuit file opens in a
// schematic window (or, when there is no such file, its .MACRO statement in the text area is
// shown); any other kind shows the .MODEL statement its MODEL names in the circuit's text area;
// without one, the component's attribute dialog opens (not for Ground and Jumper). The Info mode
// of a schematic (installed with the schematic's mode tools) calls it for the component clicked.
#pragma once

class CCirDraw;
struct SchematicItem;

void OpenComponentDefinition(CCirDraw& view, SchematicItem& part);
