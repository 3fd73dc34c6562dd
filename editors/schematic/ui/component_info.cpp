#include "editors/schematic/ui/component_info.h"

#include <string>

#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/schematic/component_definition_place.h"
#include "editors/schematic/ui/schematic_window.h"
#include "expr/expr_engine_values.h"
#include "framework/ui/circuit_text_area.h"

namespace {

constexpr int kMessageDefinitionMissing = 30976;  // "%W"%s" is not in the circuit, its files or ..."
constexpr int kTextWindow = 2;

}  // namespace

void OpenComponentDefinition(CCirDraw& view, SchematicItem& part) {
  if (ExprValues().runningAnalysisKind != -1 || part.kind != kItemComponent) return;
  const DefinitionPlace place =
      FindComponentDefinition(view.circuit, view.textArea->GetText(), view.document.path, part);
  FoundItem item;
  switch (place.kind) {
    case DefinitionPlaceKind::kNone:
      return;
    case DefinitionPlaceKind::kTextLine:
      item.kind = kFoundTextPosition;
      item.textPos = static_cast<int>(place.textPos);
      item.view = &view;
      view.ShowFoundItem(item);
      return;
    case DefinitionPlaceKind::kGridText:
      item.kind = kFoundGridText;
      item.gridText = place.gridText;
      item.view = &view;
      view.ShowFoundItem(item);
      return;
    case DefinitionPlaceKind::kTextFile:
      item.kind = kFoundTextPosition;
      item.textPos = static_cast<int>(place.textPos);
      item.path = place.path;
      item.fileKind = kTextWindow;
      GoToFoundItem(item);
      return;
    case DefinitionPlaceKind::kCircuitFile:
      OpenCircuitFile(place.path, kOpenNoRecentFile);
      return;
    case DefinitionPlaceKind::kAttributeDialog:
      if (PlacedComponentEditor* editor = InstalledPlacedComponentEditor()) editor->Edit(view, part);
      return;
    case DefinitionPlaceKind::kFileMissing:
      ShowMessage("E", kErrorFileNotFound, place.path);
      return;
    case DefinitionPlaceKind::kDefinitionMissing:
      ShowMessage("W", kMessageDefinitionMissing, place.name);
      return;
  }
}
