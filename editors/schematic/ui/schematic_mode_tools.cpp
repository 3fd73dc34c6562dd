/*
 * Serves the schematic's Text, Flag, Help and Info modes by passing each press on to a text sheet,
 * a help topic or a definition. Help and definition work from a hit-test result, and nothing opens
 * when it holds no fitting object. One object serves the program, so each call brings its view.
 */
#include "editors/schematic/ui/schematic_mode_tools.h"

#include "circuit/component_definition.h"
#include "circuit/grid_text.h"
#include "circuit/schematic_item.h"
#include "editors/schematic/ui/component_info.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/text_sheet.h"
#include "framework/ui/dialog_host.h"
#include "netlist/statement_help.h"

void ProgramSchematicModeTools::NewGridText(CCirDraw& view, GridPoint point, bool flag) {
  CGridTextSheet::RunForNew(view, point, flag);
}

void ProgramSchematicModeTools::ShowObjectHelp(CCirDraw& view, const SchematicHit& hit) {
  // A component shows the topic of its kind; a grid text holding a statement the topic of that
  // statement; wires and other texts have none.
  if (hit.item != nullptr) {
    if (hit.item->kind != kItemComponent) return;
    const int code = hit.item->Definition();
    // The code indexes the table below, so it must be in range first.
    if (code < 0 || code >= kComponentDefinitionCount) return;
    if (const int topic = ComponentDefinitions[static_cast<size_t>(code)].helpId; topic != 0) ShowContextHelp(topic);
    return;
  }
  if (hit.text != nullptr && hit.text->text.starts_with(".")) {
    view.ShowStatementHelp(hit.text->text);
  }
}

void ProgramSchematicModeTools::OpenComponentDefinition(CCirDraw& view, const SchematicHit& hit) {
  if (hit.item != nullptr) ::OpenComponentDefinition(view, *hit.item);
}

// Built at the first call and kept until the program ends, so an installed pointer to it stays
// valid.
ProgramSchematicModeTools& TheSchematicModeTools() {
  static ProgramSchematicModeTools tools;
  return tools;
}
