// The package library: for each package a footprint name for each of the three PCB netlist
// formats, the number of gates, the component it belongs to and, for each component pin, its
// package pin number (or no connection) and gate. One program-wide list is read from and
// written to a sectioned key=value text file (.PKG); a placed part finds its package through
// its PACKAGE, MODEL and NAME attributes or its component's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_list.h"

struct LibraryComponent;
struct SchematicItem;

constexpr int32_t kPackageEntryTag = 37;
constexpr int16_t kPackagePinNoConnection = -1;  // written NC#
// A package has at most as many pins as a component library file can give a component.
constexpr int kMaxPackagePins = 65535;

struct PackagePin {
  std::string name;
  int16_t number = 0;  // package pin number; kPackagePinNoConnection for none
  char gate = 0;       // gate letter, meaningful when the package has gates
};

struct PackageEntry : ItemNode<PackageEntry> {
  std::string master;  // the package name
  std::string accel;   // footprint names of the three netlist formats
  std::string orcad;
  std::string protel;
  int32_t gateCount = 0;  // 0: not divided into gates
  std::vector<std::string> otherNames;
  LibraryComponent* component = nullptr;  // the component the package belongs to, or null
  std::string componentName;              // kept when no component of that name is loaded
  std::vector<PackagePin> pins;           // pin k belongs to component pin k

  int PinCount() const { return static_cast<int>(pins.size()); }
  // Keeps the first min(old, n) pins whole (number, name and gate); new pins are zero.
  // 0, or 15002 with no pins when memory runs out.
  int ResizePins(int n);
  // 0, or 15002 when memory runs out.
  int AddPackageOtherName(std::string_view name);
  void ClearPackageOtherNames() { otherNames.clear(); }
  // The linked component's name, else the kept name, else empty.
  std::string_view PackageComponentName() const;
  // The component name and the master name ("No name" for an empty master).
  std::string PackageDisplayName() const;
};

// A list of packages, as the package library file holds them.
using CPackageHeader = ItemList<PackageEntry>;

// The program-wide package list.
CPackageHeader& PackageLibrary();
// Empties the package list (the packages point at library components, so it goes before the
// component libraries change).
void ClearPackageList();

// The main frame's package option: while it is off the package library is not read. A file
// that cannot be opened switches it off, so that it is not tried again until switched on anew.
bool& PackageOption();

// The package library file: the program's default package library, in its data folder.
constexpr std::string_view kDefaultPackageLibraryFile = "Standard.pkg";
std::string PackageLibraryFileName();

// Reads a package library file and appends its packages to the list. Does nothing (0) while
// the package option is off. A file that cannot be opened is reported with its error and
// switches the option off; a file of another kind or with impossible values (a pin count
// beyond kMaxPackagePins, a pin number beyond 16 bits, a gate count outside 0 to 26, the letters
// the gates are named by) is reported with the line and adds nothing. 0, or 15055 after a message.
int ReadPackageLibrary(CPackageHeader& list, const std::string& path);

// Writes the list to the file through a temporary file renamed over it; 0 or the stream's
// error.
int WritePackageLibrary(const CPackageHeader& list, const std::string& path);

// The package of a placed part, or null: by its PACKAGE attribute (without regard to case)
// among the packages of its component; by its MODEL attribute among packages whose component has the same definition and
// counts and the model's name; by its NAME attribute; then by its component's name.
const PackageEntry* FindPackageForPart(const CPackageHeader& list,
                                       const SchematicItem& item);
