// The package editor's operations on the program-wide package list: the letter tabs the
// packages are filed under, a new package's pins, copying a package, the pin choices of a row,
// and finding a package by its display name ("COMPONENT PACKAGE") or a pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "circuit/package_library.h"

struct LibraryComponent;

constexpr int kOtherTab = -1;  // the tab "other": names that begin with neither letter nor digit
constexpr std::string_view kNoConnectionChoice = "NC#";
// "These packages were not merged: their names are in use." with the names.
constexpr int kPackagesNotMergedId = 31581;

// The tab a display name is filed under: its first character upper-cased when a letter or a
// digit, else kOtherTab.
int PackageTabOf(std::string_view display_name);
// The tabs that hold packages: digits, letters, then "other", each once.
std::vector<int> PackageTabs();
// The tab's text: the character, or "other".
std::string PackageTabText(int tab);
// The packages of a tab, in list order.
std::vector<PackageEntry*> PackagesOfTab(int tab);

// A package holds gates when it was made with Add Complex.
bool IsComplexPackage(const PackageEntry& package);
// A new package for the component at the end of the list: a plain one gets a pin per component
// pin, pin k on component pin k with the PCB text k + 1; a complex one starts without pins.
PackageEntry* AddPackage(LibraryComponent& component, bool complex);
// Pins a..b take their defaults: the gate 'A' + k / m and component pin k % m for a complex
// package (m: the component's pins) where still unset, and the PCB text k + 1 where empty.
void InitPackagePins(PackageEntry& package, int first, int last);
// Changes the pin count, keeping the first pins and giving new ones their defaults.
void SetPackagePinCount(PackageEntry& package, int count);
// The package name, footprints and pins of `source` go to `target` (gates only when complex);
// pin indexes the target's component does not have become 0.
void CopyPackageEntry(PackageEntry& target, const PackageEntry& source);
// The choices of a pin row: the component's pin names, its further names, then "NC#".
std::vector<std::string> PackagePinChoices(const PackageEntry& package);
// The package whose display name equals the text without regard to case, or null.
PackageEntry* FindPackageByDisplayName(std::string_view text);
// The display names that match the pattern (WildcardCompare), in list order.
std::vector<std::string> PackagesMatching(std::string_view pattern);
// Deletes a package from the list.
void DeletePackage(PackageEntry* package);
// Appends to the program's list a copy of every package of `source` whose display name the list
// does not hold yet; the display names left out, in list order. `added` counts the copies.
std::vector<std::string> MergePackages(const ItemList<PackageEntry>& source, int& added);
