#include "editors/schematic/ui/component_info.h"

#include <string>

#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/schematic/component_definition_place.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kMessageDefinitionMissing = 30976;  // "%W"%s" is not in the circuit, its files or ..."
constexpr int kTextWindow = 2;
constexpr int kModelLibraryWindow = 3;

// Shows the place: a line of the view's text area, a grid text of its circuit, a file in a text
// window (at the statement), a macro's circuit or a model library in their windows; or reports
// what is missing. A part without a definition opens its attribute dialog.
void ShowDefinitionPlace(CCTDraw& view, const DefinitionPlace& place, SchematicItem* part) {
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
    case DefinitionPlaceKind::kModelLibrary:
      item.path = place.path;
      item.fileKind = kModelLibraryWindow;
      GoToFoundItem(item);
      return;
    case DefinitionPlaceKind::kAttributeDialog:
      if (auto* schematic = dynamic_cast<CCirDraw*>(&view); schematic != nullptr && part != nullptr) {
        if (PlacedComponentEditor* editor = InstalledPlacedComponentEditor()) editor->Edit(*schematic, *part);
      }
      return;
    case DefinitionPlaceKind::kFileMissing:
      ShowMessage("E", kErrorFileNotFound, place.path);
      return;
    case DefinitionPlaceKind::kDefinitionMissing:
      ShowMessage("W", kMessageDefinitionMissing, place.name);
      return;
  }
}

}  // namespace

void OpenComponentDefinition(CCirDraw& view, SchematicItem& part) {
  if (OpenAnalysisKind() != -1 || part.kind != kItemComponent) return;
  ShowDefinitionPlace(view, FindComponentDefinition(view.circuit, view.textArea->GetText(), view.Document().path, part),
                      &part);
}

void OpenDefinitionAtLine(CCTDraw& view, int line) {
  // The longest line read.
  constexpr size_t kLongestLine = 399;
  if (OpenAnalysisKind() != -1) return;
  // The statement's first line: up over its "+" continuation lines.
  while (line > 0 && view.textArea->GetLine(line).starts_with('+')) --line;
  std::string text = view.textArea->GetLine(line);
  if (text.size() > kLongestLine) text.resize(kLongestLine);
  OpenDefinitionOfText(view, text);
}

void OpenDefinitionOfText(CCTDraw& view, const std::string& statement) {
  ShowDefinitionPlace(view, FindStatementDefinition(view.circuit, statement, view.Document().path), nullptr);
}
