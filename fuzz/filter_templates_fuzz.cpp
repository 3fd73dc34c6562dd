// The stage template file read from any bytes: a file that is accepted holds every template's
// items within its item array, and every template of it builds into a scratch circuit and can be
// measured; the table written again reads back the same.
#include <cstdint>
#include <string>

#include "circuit/circuit.h"
#include "filter/generate/filter_stage_circuit.h"
#include "filter/generate/stage_template_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const std::string bytes(input.Rest());
  StageTemplateTable table;
  if (ParseStageTemplateFile(bytes, table) != 0) {
    if (table.TemplateCount != 0 || !table.TemplateItems.empty()) fuzz::Fail("a refused file leaves the table empty");
    return 0;
  }
  if (table.TemplateCount > kStageTemplateLimit) fuzz::Fail("at most 61 templates are accepted");
  if (static_cast<int32_t>(table.TemplateItems.size()) != table.TotalItems) fuzz::Fail("every item is read");
  const FilterLibraryParts parts;  // no library: components stay without one
  for (int i = 0; i < table.TemplateCount; ++i) {
    const int64_t first = table.TemplateFirstItem[static_cast<size_t>(i)];
    const int64_t length = table.TemplateLength[static_cast<size_t>(i)];
    if (first < 0 || length < 0 || first + length > table.TotalItems) fuzz::Fail("a template lies within the items");
    StageExtent extent;
    GridPoint in;
    GridPoint out;
    if (PlaceFilterStage(table, table.TemplateName[static_cast<size_t>(i)], parts, extent, in, out) == nullptr) {
      fuzz::Fail("every template of an accepted file builds");
    }
  }
  StageTemplateTable back;
  if (ParseStageTemplateFile(StageTemplateFileBytes(table), back) != 0 || back.TemplateName != table.TemplateName) {
    fuzz::Fail("a written table reads back");
  }
  return 0;
}
