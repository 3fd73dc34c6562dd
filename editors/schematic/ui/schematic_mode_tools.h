// The program's tools of the schematic's Text, Flag, Help and Info modes: a press in Text or Flag
// mode opens the grid-text sheet for a new text at that point; in Help mode a component opens
// the help topic of its kind and a grid text holding a statement the topic of the statement; in
// Info mode a component opens what defines it (component_info.h).
#pragma once

#include "editors/schematic/ui/schematic_window.h"

class ProgramSchematicModeTools : public SchematicModeTools {
 public:
  void NewGridText(CCirDraw& view, GridPoint point, bool flag) override;
  void ShowObjectHelp(CCirDraw& view, const SchematicHit& hit) override;
  void OpenComponentDefinition(CCirDraw& view, const SchematicHit& hit) override;
};

// The one the program installs.
ProgramSchematicModeTools& TheSchematicModeTools();
