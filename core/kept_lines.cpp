#include "core/kept_lines.h"

#include "core/case_compare.h"

KeptLines::Section& KeptLines::SectionFor(std::string_view header) {
  for (Section& section : sections_) {
    if (EqualsNoCase(section.header, header)) return section;
  }
  sections_.push_back(Section{std::string(header), {}});
  return sections_.back();
}

void KeptLines::Keep(std::string_view header, std::string_view line) {
  SectionFor(header).lines.emplace_back(line);
}

void KeptLines::KeepSection(std::string_view header) { SectionFor(header); }

const KeptLines::Section* KeptLines::Find(std::string_view header) const {
  for (const Section& section : sections_) {
    if (EqualsNoCase(section.header, header)) return &section;
  }
  return nullptr;
}
