#include "editors/schematic/ui/schematic_mode_tools.h"

#include "core/show_message.h"
#include "editors/schematic/ui/component_info.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/text_sheet.h"

namespace {

constexpr int kMessageObjectHelpMissing = 18215;  // "%EHelp on circuit objects is not available ..."

}  // namespace

void ProgramSchematicModeTools::NewGridText(CCirDraw& view, GridPoint point, bool flag) {
  CGridTextSheet::RunForNew(view, point, flag);
}

void ProgramSchematicModeTools::ShowObjectHelp(CCirDraw&, const SchematicHit&) {
  ShowMessage("E", kMessageObjectHelpMissing);
}

void ProgramSchematicModeTools::OpenComponentDefinition(CCirDraw& view, const SchematicHit& hit) {
  if (hit.item != nullptr) ::OpenComponentDefinition(view, *hit.item);
}

ProgramSchematicModeTools& TheSchematicModeTools() {
  static ProgramSchematicModeTools tools;
  return tools;
}
