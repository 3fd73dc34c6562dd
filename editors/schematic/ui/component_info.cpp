#include "editors/schematic/ui/component_info.h"

#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_definition.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "editors/schematic/ui/schematic_window.h"
#include "expr/expr_engine_values.h"
#include "framework/ui/circuit_text_area.h"
#include "netlist/macro_expansion.h"

namespace {

// The position in the text of the first line that begins with the keyword and then the name
// (case ignored, blanks between); npos when none.
size_t FindStatementLine(const std::string& text, const std::string& keyword, const std::string& name) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = UpperCased(text.substr(start, end - start));
    Trim(line);
    if (line.starts_with(keyword + " ")) {
      std::string rest = line.substr(keyword.size());
      Trim(rest);
      const std::string wanted = UpperCased(name);
      if (rest.starts_with(wanted) &&
          (rest.size() == wanted.size() || rest[wanted.size()] == ' ' || rest[wanted.size()] == '(')) {
        return start;
      }
    }
    start = end + 1;
  }
  return std::string::npos;
}

// Shows a line of the view's text area, selected with its continuation lines.
void ShowTextLine(CCirDraw& view, size_t position) {
  FoundItem item;
  item.kind = kFoundTextPosition;
  item.textPos = static_cast<int>(position);
  item.view = &view;
  view.ShowFoundItem(item);
}

}  // namespace

void OpenComponentDefinition(CCirDraw& view, SchematicItem& part) {
  if (ExprValues().runningAnalysisKind != -1 || part.kind != kItemComponent) return;
  const std::string text = view.textArea->GetText();
  const int code = part.Definition();
  if (code == kDefinitionMacro) {
    std::string name = GetAttributeValue(&part, kAttrValue);
    name = name.substr(0, name.find('('));
    Trim(name);
    const std::string path = ResolveMacroFileName(name, view.document.path);
    if (FileExists(path) == kOk) {
      OpenCircuitFile(path, kOpenNoRecentFile);
      return;
    }
    if (const size_t line = FindStatementLine(text, ".MACRO", name); line != std::string::npos) {
      ShowTextLine(view, line);
      return;
    }
    ShowMessage("E", kErrorFileNotFound, path);
    return;
  }
  const std::string model = GetAttributeValue(&part, kAttrModel);
  if (!model.empty()) {
    if (const size_t line = FindStatementLine(text, ".MODEL", model); line != std::string::npos) {
      ShowTextLine(view, line);
      return;
    }
  }
  if (code == kDefinitionGround || code == kDefinitionJumper) return;
  if (PlacedComponentEditor* editor = InstalledPlacedComponentEditor()) editor->Edit(view, part);
}
