/*
 * Keeps a list of packages, reads and writes it as key=value text, and picks the package for a
 * placed part. Reading goes line by line into a separate list, which joins the caller's list only
 * once the whole file has been accepted. Writing puts the keys in the order that reading depends
 * on. The list holds plain pointers to library components, and a package whose component was not
 * found keeps that component's name as text instead. The package option gates reading alone, not
 * writing or lookup.
 */
#include "circuit/package_library.h"

#include <limits>
#include <new>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "core/key_value_parsers.h"
#include "core/program_state.h"
#include "core/show_message.h"

namespace {

constexpr std::string_view kFileType = "PKG";
constexpr int32_t kFileVersion = 65536;  // 1.0
constexpr std::string_view kNoConnection = "NC#";
constexpr std::string_view kNoName = "No name";

// Starts off, so ReadPackageLibrary returns 0 without opening a file until a caller sets it
// through PackageOption().
bool package_option = false;

const ProgramStateJoin kPackageLibraryReset([] {
  ClearPackageList();
  package_option = false;
});

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The value as a whole decimal number within the bounds; false for anything else.
bool BoundedNumber(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty()) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (!IsDigitChar(text[k])) return false;
  }
  // Twelve digits fit easily in 64 bits, so the conversion below cannot overflow and the range
  // test sees the true value. Leading zeros count towards the twelve.
  if (text.size() - i > 12) return false;
  value = DecimalInt64(text);
  return value >= low && value <= high;
}

// Reads one P line into pin k of the package; false when its number is not a 16-bit number.
bool ReadPinLine(PackageEntry& package, int k, std::string_view value) {
  // The index is not checked here; ReadPackages calls this only when k is below PinCount().
  PackagePin& pin = package.pins[static_cast<size_t>(k)];
  const std::string number = NextCommaField(value);
  // Three cases: "NC#" in either case stores the no-connection value, a number is range-checked,
  // and an empty field leaves the number as it was, which is 0 after ResizePins.
  if (EqualsNoCase(number, kNoConnection)) {
    pin.number = kPackagePinNoConnection;
  } else if (!number.empty()) {
    int64_t n = 0;
    if (!BoundedNumber(number, std::numeric_limits<int16_t>::min(),
                       std::numeric_limits<int16_t>::max(), n)) {
      return false;
    }
    pin.number = static_cast<int16_t>(n);
  }
  // The gate field is expected only in a package with gates, so the C line has to be read before
  // the P lines. Otherwise the gate letter would become part of the name.
  if (package.gateCount != 0) {
    const std::string gate = NextCommaField(value);
    pin.gate = gate.empty() ? '\0' : gate[0];
  }
  // The rest of the line is the name, so a name holding commas reads back whole.
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  // With gates, "7,A,IN,1" gives number 7, gate A and the name "IN,1". Without a name, pin 0 is
  // called "1", the default that WritePackage leaves out.
  pin.name = value.empty() ? std::to_string(k + 1) : std::string(value);
  return true;
}

// Reads the packages of the file into `into`; 0 or the id of the message to show for `line`.
int ReadPackages(IOKEYS& stream, CPackageHeader& into, std::string& line) {
  std::string key, value;
  // Lines apply to the package of the latest MASTER line; keys met before the first one are
  // skipped, apart from FILETYPE.
  PackageEntry* package = nullptr;
  LibraryComponent* last_component = nullptr;
  for (;;) {
    if (stream.ReadKeyValue(key, value) != 0) return kErrorBadFormat;
    if (key.empty()) break;
    // Kept for the caller, which shows the offending line when a value is rejected.
    line = key + "=" + value;
    if (key == "FILETYPE") {
      if (!EqualsNoCase(value, kFileType)) return kErrorUnrecognisedFileHeader;
      continue;
    }
    if (key == "MASTER") {
      package = into.NewItem(kPackageEntryTag);
      if (package == nullptr) return kErrorOutOfMemory;
      package->master = value;
      continue;
    }
    if (package == nullptr) continue;
    if (key == "O") {
      if (package->AddPackageOtherName(value) != 0) return kErrorOutOfMemory;
    } else if (key == "ORCAD") {
      package->orcad = value;
    } else if (key == "C") {
      int64_t gates = 0;
      if (!BoundedNumber(value, 0, 26, gates)) return kErrorBadFormat;
      package->gateCount = static_cast<int32_t>(gates);
    } else if (key == "COMP") {
      // Neighbouring packages often belong to one component, so the last one found is reused while
      // the name stays the same. A failed search leaves null and the next COMP line searches
      // again.
      if (last_component == nullptr || !EqualsNoCase(last_component->name, value)) {
        last_component = FindComponent(value, nullptr, true);
      }
      package->component = last_component;
      // The name is kept so that writing the list again does not lose the link to a component that
      // is not loaded.
      if (last_component == nullptr) package->componentName = value;
    } else if (key == "PINCNT") {
      int64_t count = 0;
      if (!BoundedNumber(value, 0, kMaxPackagePins, count)) return kErrorBadFormat;
      // The pins must exist before their P lines arrive, because a P line whose index is not below
      // the current count is ignored without an error.
      if (package->ResizePins(static_cast<int>(count)) != 0) return kErrorOutOfMemory;
    } else if (key.size() > 1 && key[0] == 'P' && IsDigitChar(key[1])) {
      // The digit after P separates pin lines from PINCNT and PROTEL. The index counts from 0, so
      // "P0" is the first pin.
      const int64_t k = DecimalInt64(std::string_view(key).substr(1));
      if (k >= 0 && k < package->PinCount() && !ReadPinLine(*package, static_cast<int>(k), value)) {
        return kErrorBadFormat;
      }
    } else if (key == "PROTEL") {
      package->protel = value;
    } else if (key == "ACCEL") {
      package->accel = value;
    }
  }
  return 0;
}

// The order matters to ReadPackages: Master opens the package, and C and PinCnt come before the
// pin lines that depend on them.
void WritePackage(IOKEYS& stream, const PackageEntry& p) {
  stream.WriteKeyText("Master", p.master);
  if (!p.accel.empty()) stream.WriteKeyText("Accel", p.accel);
  if (!p.orcad.empty()) stream.WriteKeyText("OrCad", p.orcad);
  if (!p.protel.empty()) stream.WriteKeyText("Protel", p.protel);
  if (p.gateCount != 0) stream.WriteKeyInt("C", p.gateCount);
  for (const std::string& name : p.otherNames) stream.WriteKeyText("O", name);
  stream.WriteKeyInt("PinCnt", p.PinCount());
  stream.WriteKeyText("Comp", p.PackageComponentName());
  for (int k = 0; k < p.PinCount(); ++k) {
    const PackagePin& pin = p.pins[static_cast<size_t>(k)];
    std::string text = pin.number == kPackagePinNoConnection ? std::string(kNoConnection)
                                                            : std::to_string(pin.number);
    if (p.gateCount != 0) {
      // The comma is written even without a gate letter, so "7,,OUT" reads back with an empty gate
      // and the name OUT rather than gate O.
      text += ',';
      if (pin.gate != '\0') text += pin.gate;
    }
    if (pin.name != std::to_string(k + 1)) text += "," + pin.name;
    stream.WriteKeyText("P" + std::to_string(k), text);
  }
  stream.Write(std::string_view("\n"));
}

// Compares the definition and the three counts, not the names, so different components of the same
// shape pass.
bool SameKind(const LibraryComponent& a, const LibraryComponent& b) {
  return a.definition == b.definition && a.PinCount() == b.PinCount() &&
         a.firstCount == b.firstCount && a.secondCount == b.secondCount;
}

const PackageEntry* FindMaster(const CPackageHeader& list, const LibraryComponent* c,
                               std::string_view master, bool ignore_case) {
  for (const PackageEntry* p = list.head; p != nullptr; p = p->next) {
    // Compares pointers, so a null c matches the packages that have no linked component. The first
    // match in list order wins.
    if (p->component != c) continue;
    if (ignore_case ? EqualsNoCase(p->master, master) : p->master == master) return p;
  }
  return nullptr;
}

}  // namespace

int PackageEntry::ResizePins(int n) {
  if (n <= 0) {
    pins.clear();
    pins.shrink_to_fit();
    return 0;
  }
  try {
    // The new array is allocated before the old pins are touched. Going from 4 pins to 6 moves
    // four over and leaves two at their defaults; going to 3 drops the last.
    std::vector<PackagePin> resized(static_cast<size_t>(n));
    for (size_t k = 0; k < resized.size() && k < pins.size(); ++k) {
      resized[k].number = pins[k].number;
      resized[k].name = std::move(pins[k].name);
      resized[k].gate = pins[k].gate;
    }
    pins = std::move(resized);
  } catch (const std::bad_alloc&) {
    pins.clear();
    return kErrorOutOfMemory;
  }
  return 0;
}

int PackageEntry::AddPackageOtherName(std::string_view name) {
  try {
    otherNames.emplace_back(name);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return 0;
}

// The view points into the component's or this entry's own string, so it must not outlive either
// or a change of the name.
std::string_view PackageEntry::PackageComponentName() const {
  if (component != nullptr) return component->name;
  return componentName;
}

std::string PackageEntry::PackageDisplayName() const {
  return std::string(PackageComponentName()) + " " + (master.empty() ? std::string(kNoName) : master);
}

CPackageHeader& PackageLibrary() {
  // Built on the first call, so the list exists whenever a caller asks for it, even during program
  // start-up.
  static CPackageHeader list;
  return list;
}

void ClearPackageList() { PackageLibrary().FreeAll(); }

bool& PackageOption() { return package_option; }

std::string PackageLibraryFileName() {
  // The package editor saves the program's own library as a copy in the data directory; that
  // copy is the one to read when it exists.
  const std::string user_copy = DataDirectory() + std::string(kDefaultPackageLibraryFile);
  if (FileExists(user_copy) == 0) return user_copy;
  return ProgramFilePath(kDefaultPackageLibraryFile);
}

int ReadPackageLibrary(CPackageHeader& list, const std::string& path) {
  if (!package_option) return 0;
  IOKEYS stream;
  if (const int error = stream.OpenRead(path); error != 0) {
    ShowMessage("ME", "File:", path, error);
    // Only a failed open switches the option off; a file with bad content leaves it on.
    package_option = false;
    return kErrorReported;
  }
  // Packages collect here first, so an error halfway through the file leaves the caller's list
  // unchanged.
  CPackageHeader read;
  std::string line;
  const int problem = ReadPackages(stream, read, line);
  stream.Close();
  if (problem != 0) {
    if (problem == kErrorBadFormat) {
      ShowMessage("Et", kErrorBadFormat, line, path);
    } else if (problem == kErrorUnrecognisedFileHeader) {
      ShowMessage("EM", problem, "File:", path);
    } else {
      ShowMessage("E", problem);
    }
    return kErrorReported;
  }
  while (PackageEntry* p = read.head) {
    // An entry carries its own list links, so it has to leave one list before it joins the other.
    // Entries are moved, not copied.
    read.Unlink(p);
    list.Link(p);
  }
  return 0;
}

int WritePackageLibrary(const CPackageHeader& list, const std::string& path) {
  IOKEYS stream;
  if (const int error = stream.OpenWrite(path); error != 0) return error;
  stream.WriteSectionHeader("Main");
  stream.WriteFileHeader(kFileType, kFileVersion);
  stream.WriteSectionHeader("Data");
  for (const PackageEntry* p = list.head; p != nullptr; p = p->next) WritePackage(stream, *p);
  // The results of the single writes are not looked at above; the value from Close stands for the
  // whole file.
  return stream.Close();
}

const PackageEntry* FindPackageForPart(const CPackageHeader& list,
                                       const SchematicItem& item) {
  const LibraryComponent* c = item.component;
  if (const std::string package = GetAttributeValue(&item, kAttrPackage); !package.empty()) {
    // A PACKAGE value that names no package of this component does not end the search; the later
    // rules still get their turn.
    if (const PackageEntry* p = FindMaster(list, c, package, true)) return p;
  }
  // MODEL is compared with component names, not master names, and can lead to a package of another
  // component of the same kind. The test of c guards the dereference in SameKind.
  if (const std::string model = GetAttributeValue(&item, kAttrModel); !model.empty() && c) {
    for (const PackageEntry* p = list.head; p != nullptr; p = p->next) {
      if (p->component != nullptr && SameKind(*p->component, *c) &&
          EqualsNoCase(p->component->name, model)) {
        return p;
      }
    }
  }
  if (const std::string name = GetAttributeValue(&item, kAttrName); !name.empty()) {
    // Unlike PACKAGE, the NAME value and the component name below must match the master name in
    // exact case.
    if (const PackageEntry* p = FindMaster(list, c, name, false)) return p;
  }
  if (c != nullptr && !c->name.empty()) return FindMaster(list, c, c->name, false);
  return nullptr;
}
