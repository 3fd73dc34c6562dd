// The AObject section of a plot's graphic object: any lines are read as its keys. A section
// read is written, read and written again, and the two writes must be the same lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "circuitfiles/plot_object_sections.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  ResetFaceNameTable();
  fuzz::Input input(data, size);
  const uint8_t border = input.Byte();
  VerbatimSection section;
  section.header = "[AObject]";
  std::string_view rest = input.Rest();
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    section.lines.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  PlotObject object;
  if (!PlotObjectFromSection(section, border, object)) return 0;
  const VerbatimSection first = PlotObjectSection(object, border);
  PlotObject again;
  if (!PlotObjectFromSection(first, border, again)) fuzz::Fail("a written plot object reads back");
  const VerbatimSection second = PlotObjectSection(again, border);
  if (first.lines != second.lines) fuzz::Fail("a plot object written twice gives the same keys");
  return 0;
}
