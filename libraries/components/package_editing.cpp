#include "libraries/components/package_editing.h"

#include <algorithm>

#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/case_compare.h"
#include "core/text_compare.h"

namespace {

bool IsDigitOrLetter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char UpperPackageChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int ComponentPins(const PackageEntry& package) {
  return package.component != nullptr ? std::max(1, package.component->PinCount()) : 1;
}

}  // namespace

int PackageTabOf(std::string_view display_name) {
  if (display_name.empty() || !IsDigitOrLetter(display_name.front())) return kOtherTab;
  return UpperPackageChar(display_name.front());
}

std::vector<int> PackageTabs() {
  std::vector<int> tabs;
  for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    const int tab = PackageTabOf(p->PackageDisplayName());
    if (std::find(tabs.begin(), tabs.end(), tab) == tabs.end()) tabs.push_back(tab);
  }
  // Digits, then letters, then "other".
  std::sort(tabs.begin(), tabs.end(), [](int a, int b) {
    if (a == kOtherTab || b == kOtherTab) return b == kOtherTab && a != kOtherTab;
    return a < b;
  });
  return tabs;
}

std::string PackageTabText(int tab) { return tab == kOtherTab ? "other" : std::string(1, static_cast<char>(tab)); }

std::vector<PackageEntry*> PackagesOfTab(int tab) {
  std::vector<PackageEntry*> packages;
  for (PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    if (PackageTabOf(p->PackageDisplayName()) == tab) packages.push_back(p);
  }
  return packages;
}

bool IsComplexPackage(const PackageEntry& package) { return package.gateCount != 0; }

PackageEntry* AddPackage(LibraryComponent& component, bool complex) {
  PackageEntry* p = PackageLibrary().NewItem(kPackageEntryTag);
  if (p == nullptr) return nullptr;
  p->component = &component;
  if (complex) {
    p->gateCount = 1;
    return p;
  }
  p->ResizePins(component.PinCount());
  InitPackagePins(*p, 0, p->PinCount() - 1);
  return p;
}

void InitPackagePins(PackageEntry& package, int first, int last) {
  const int m = ComponentPins(package);
  for (int k = std::max(first, 0); k <= last && k < package.PinCount(); ++k) {
    PackagePin& pin = package.pins[static_cast<size_t>(k)];
    if (IsComplexPackage(package)) {
      if (pin.gate == 0) pin.gate = static_cast<char>('A' + std::min(k / m, 25));
      if (pin.number == 0) pin.number = static_cast<int16_t>(k % m);
    } else if (pin.number == 0) {
      pin.number = static_cast<int16_t>(k);
    }
    if (pin.name.empty()) pin.name = std::to_string(k + 1);
  }
  if (IsComplexPackage(package)) {
    // The gates the pins name.
    std::string letters;
    for (const PackagePin& pin : package.pins) {
      if (pin.gate >= 'A' && pin.gate <= 'Z' && letters.find(pin.gate) == std::string::npos) letters += pin.gate;
    }
    package.gateCount = std::max<int32_t>(1, static_cast<int32_t>(letters.size()));
  }
}

void SetPackagePinCount(PackageEntry& package, int count) {
  const int old = package.PinCount();
  if (count < 0 || count == old) return;
  package.ResizePins(count);
  InitPackagePins(package, old, count - 1);
}

void CopyPackageEntry(PackageEntry& target, const PackageEntry& source) {
  target.master = source.master;
  target.accel = source.accel;
  target.orcad = source.orcad;
  target.protel = source.protel;
  target.gateCount = source.gateCount;
  target.pins = source.pins;
  const int limit = static_cast<int>(PackagePinChoices(target).size()) - 1;
  for (PackagePin& pin : target.pins) {
    if (!IsComplexPackage(target)) pin.gate = 0;
    if (pin.number >= limit) pin.number = 0;
  }
}

std::vector<std::string> PackagePinChoices(const PackageEntry& package) {
  std::vector<std::string> choices;
  if (package.component != nullptr) choices = GetComponentPinNames(package.component);
  for (const std::string& name : package.otherNames) choices.push_back(name);
  choices.emplace_back(kNoConnectionChoice);
  return choices;
}

PackageEntry* FindPackageByDisplayName(std::string_view text) {
  for (PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    if (EqualsNoCase(p->PackageDisplayName(), text)) return p;
  }
  return nullptr;
}

std::vector<std::string> PackagesMatching(std::string_view pattern) {
  const std::string text(pattern);
  std::vector<std::string> names;
  for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    const std::string name = p->PackageDisplayName();
    if (!name.empty() && WildcardCompare(text.c_str(), name.c_str()) == 0) names.push_back(name);
  }
  return names;
}

void DeletePackage(PackageEntry* package) { PackageLibrary().Delete(package); }

std::vector<std::string> MergePackages(const ItemList<PackageEntry>& source, int& added) {
  std::vector<std::string> skipped;
  added = 0;
  for (const PackageEntry* p = source.head; p != nullptr; p = p->next) {
    const std::string name = p->PackageDisplayName();
    if (FindPackageByDisplayName(name) != nullptr) {
      skipped.push_back(name);
      continue;
    }
    PackageEntry* made = PackageLibrary().NewItem(kPackageEntryTag);
    if (made == nullptr) break;
    made->master = p->master;
    made->accel = p->accel;
    made->orcad = p->orcad;
    made->protel = p->protel;
    made->gateCount = p->gateCount;
    made->otherNames = p->otherNames;
    made->component = p->component;
    made->componentName = p->componentName;
    made->pins = p->pins;
    ++added;
  }
  return skipped;
}
