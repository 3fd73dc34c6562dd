/*
 * Keeps one borrowed finder pointer, null until installed, and passes file lookups to it.
 */
#include "core/open_text_source.h"

namespace {

OpenTextSourceFinder*& InstalledFinder() {
  static OpenTextSourceFinder* finder = nullptr;
  return finder;
}

}  // namespace

// Replaces the previous finder without deleting it.
void SetOpenTextSourceFinder(OpenTextSourceFinder* finder) { InstalledFinder() = finder; }

OpenTextSource* FindWindowForFile(const std::string& file_name) {
  OpenTextSourceFinder* finder = InstalledFinder();
  return finder != nullptr ? finder->FindOpenTextSource(file_name) : nullptr;
}
