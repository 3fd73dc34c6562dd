// The sensitivity settings of a circuit file and the Tools and AObject sections after a plot
// window's own section: kept section by section as they were read and written back unchanged, so
// a circuit saved here loses none of them.
#include "circuitfiles/kept_plot_sections.h"

#include <string_view>
#include <utility>

#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/analysis_sections.h"
#include "core/case_compare.h"
#include "circuitfiles/circuit_sections.h"
#include "core/kept_lines.h"
#include "core/text_stream.h"

namespace {

bool IsHeader(std::string_view header, std::string_view name) {
  return header.size() == name.size() + 2 && header.front() == '[' && header.back() == ']' &&
         EqualsNoCase(header.substr(1, name.size()), name);
}

}  // namespace

int ReadVerbatimSection(CCirIO& stream, VerbatimSection& section) {
  // Kept as the document keeps a section it does not read, then taken from there: these are
  // written back in their place, not at the end of the file.
  auto& blocks = stream.document->keptSections;
  const size_t before = blocks.size();
  const int result = KeepCircuitSection(stream);
  if (blocks.size() > before) {
    section = std::move(blocks.back());
    blocks.pop_back();
  }
  return result;
}

int ReadFollowingSections(CCirIO& stream, std::vector<VerbatimSection>& sections, bool plot_specs) {
  for (;;) {
    const std::string& header = stream.section_name();
    if (IsHeader(header, "Tools") && stream.toolsOwner != nullptr) {
      if (const int result = ToolsSection(stream); result != 0) return result;
      continue;
    }
    if (!IsHeader(header, "Tools") && !IsHeader(header, "AObject") &&
        !(plot_specs && IsHeader(header, "Performance WaveForm"))) {
      return stream.error();
    }
    sections.emplace_back();
    if (const int result = ReadVerbatimSection(stream, sections.back()); result != 0) return result;
  }
}

int WriteVerbatimSections(CCirIO& stream, const std::vector<VerbatimSection>& sections) {
  for (const VerbatimSection& section : sections) {
    if (!IsVersion6(stream) && IsHeader(section.header, "Tools")) continue;
    std::string_view name = section.header;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    stream.WriteSectionHeader(name);
    for (const std::string& line : section.lines) stream.WriteLineAsRead(line);
  }
  return stream.error();
}

int SensSection(CCirIO& stream) {
  auto& sections = FileData(stream).sensitivity;
  // A 5.20 file has no sensitivity settings.
  if (stream.mode() != kStreamRead) return IsVersion6(stream) ? WriteVerbatimSections(stream, sections) : stream.error();
  sections.emplace_back();
  return ReadVerbatimSection(stream, sections.back());
}
