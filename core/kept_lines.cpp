/*
 * Stores lines grouped by header, using a linear search in which the first section accepted by
 * match_ wins. New sections go to the end, so they keep the order in which their headers were
 * first met.
 */
#include "core/kept_lines.h"

#include "core/case_compare.h"

namespace {

bool SameHeaderAnyCase(std::string_view first, std::string_view second) { return EqualsNoCase(first, second); }

}  // namespace

KeptLines::KeptLines() : match_(SameHeaderAnyCase) {}

// The reference lasts only until another section is added, because push_back may move the
// elements.
KeptLines::Section& KeptLines::SectionFor(std::string_view header) {
  for (Section& section : sections_) {
    if (match_(section.header, header)) return section;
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
    if (match_(section.header, header)) return &section;
  }
  return nullptr;
}
