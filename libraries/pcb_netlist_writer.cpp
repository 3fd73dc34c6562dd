/*
 * Maps schematic parts to packages, their pins to pads and the circuit's nodes to nets, and leaves
 * the text layout to the format classes. ExportPcbNetlist drives a run: it opens the error
 * listing, checks the packages, flattens the circuit and calls the format's WriteNetlist, which
 * calls back into WriteNets or the lookup methods. Hidden-pin nets must be written before the
 * ordinary nodes, because they record in writtenNodeNumbers the nodes they have taken over. The
 * record strings grow during a run and are not reset at its start, so a writer serves one export.
 */
#include "libraries/pcb_netlist_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "netlist/defines.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/one_off_build.h"
#include "netlist/simulation_arrays.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"

namespace {

constexpr int kErrExtensionId = 18520;  // "File Name can't have an Extension of 'ERR'."

// Shared by all writers in the process, so a second export normally reuses the library already in
// memory.
bool PackageLibraryLoaded = false;

std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64] = {};
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// "yyyy M d" and "H m s": no leading zeros on the month, day and time parts.
std::string NumericDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The tm structure counts years from 1900 and months from 0, so a tm_mon of 11 is written as 12.
  return StrSprintf("%d %d %d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string NumericTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return StrSprintf("%d %d %d", local.tm_hour, local.tm_min, local.tm_sec);
}

std::string PartAttribute(const SchematicItem& item, int id) { return GetAttributeValue(&item, id); }

int ComponentPinCount(const SchematicItem& item) {
  return item.component != nullptr ? item.component->PinCount() : 0;
}

// The net a hidden pin's "$.O name" attribute names, defines expanded.
std::string HiddenPinNet(Circuit& circuit, const SchematicItem& item, const std::string& optionalName) {
  const std::string value = GetAttributeValue(&item, "$.O " + optionalName);
  std::string expanded;
  // On failure the unexpanded text serves as the net name, so the pin keeps its net.
  if (ExpandDefines(CircuitDefinitions(circuit), item.scopeIndex, value, expanded) != kOk) return value;
  return expanded;
}

}  // namespace

CPcbNetlistWriter::CPcbNetlistWriter(Circuit& c, int v) : circuit(c), variant(v) {
  // The library is read for the first writer, and again whenever the preference is found switched
  // off. Either way the preference is left on.
  if (!PackageLibraryLoaded || !PackageOption()) {
    PackageLibraryLoaded = true;
    // The export reads the package library whether or not the preference loads it at start-up.
    PackageOption() = true;
    ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName());
  }
  // This points at the program's own library, not at a copy, so the entries must stay in place
  // while the writer is in use.
  packages = &PackageLibrary();
  // The clock texts are fixed here, but title and circuitName stay empty until the caller sets
  // them.
  dateText = NumericDate();
  timeText = NumericTime();
  shortDate = LocalTime("%x");
}

void CPcbNetlistWriter::ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[1400];
  // A line longer than the buffer is cut to 1399 characters and still ends properly.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // ExportPcbNetlist passes this flag on as showErrors, so a mere warning also brings up the
  // listing.
  errorsWritten = true;
  errors.Write(buffer);
}

bool CPcbNetlistWriter::IsNetlistPart(const SchematicItem& item) const {
  // Callers rely on this filter: once it returns true they dereference the component, and PartType
  // dereferences the definition, without further tests.
  if (item.kind != kItemComponent || item.live != 1 || item.component == nullptr) return false;
  // Parts inside expanded macros are not parts of the board.
  if (item.scopeIndex != 1) return false;
  const int code = item.Definition();
  const ComponentDefinition* definition = FindComponentDefinition(code);
  return code > 0 && definition != nullptr && definition->pinLayout != kPinLayoutWiring;
}

std::string CPcbNetlistWriter::RefDes(const SchematicItem& item) const {
  // COMPNAME goes before PART, so the gates of one package share a single designator while each
  // keeps its own part name.
  const std::string name = PartAttribute(item, kAttrCompName);
  return name.empty() ? PartAttribute(item, kAttrPart) : name;
}

bool CPcbNetlistWriter::IsLaterGate(const SchematicItem& item) const {
  const std::string name = PartAttribute(item, kAttrCompName);
  if (name.empty()) return false;
  // The scan stops at the item itself, so only earlier parts count. Case is ignored: with U1
  // followed by u1, the second is the later gate.
  for (const SchematicItem* other = circuit.items.head; other != nullptr && other != &item; other = other->next) {
    if (IsNetlistPart(*other) && EqualsNoCase(PartAttribute(*other, kAttrCompName), name)) return true;
  }
  return false;
}

const SchematicItem* CPcbNetlistWriter::NextGate(const SchematicItem& item) const {
  const std::string name = PartAttribute(item, kAttrCompName);
  if (name.empty()) return nullptr;
  // Starting from the first gate, repeated calls visit the rest in list order. For items named U1,
  // U2 and u1, the call on the first returns the third, and the call on that one returns null.
  for (const SchematicItem* other = item.next; other != nullptr; other = other->next) {
    if (IsNetlistPart(*other) && EqualsNoCase(PartAttribute(*other, kAttrCompName), name)) return other;
  }
  return nullptr;
}

const PackageEntry* CPcbNetlistWriter::PackageOf(const SchematicItem& item) const {
  return packages != nullptr ? FindPackageForPart(*packages, item) : nullptr;
}

std::optional<std::string> CPcbNetlistWriter::FootprintName(const SchematicItem& item) const {
  const PackageEntry* package = PackageOf(item);
  if (package == nullptr) return std::nullopt;
  // Each format has its own name in the package entry, and the master name fills in when that is
  // empty. No value means there is no package; an empty string means that both names are empty.
  const std::string& own = variant == kPcbAccel ? package->accel : variant == kPcbOrcad ? package->orcad : package->protel;
  return own.empty() ? package->master : own;
}

std::string CPcbNetlistWriter::NetName(int node) const {
  const std::string name = NetlistNodeName(circuit, node, 1);
  // Only the exact name "0" is changed, so ground has a readable name in the formats that ask for
  // it here.
  return name == "0" ? std::string("GND") : name;
}

std::optional<std::string> CPcbNetlistWriter::PackagePinName(const PackageEntry& package, const SchematicItem& item,
                                                             int pin) {
  const int count = ComponentPinCount(item);
  const std::string componentName = item.component != nullptr ? item.component->name : std::string();
  bool noConnectionPassed = false;
  if (package.gateCount != 0) {
    const std::string gateText = PartAttribute(item, kAttrGate);
    // Only the first character of the gate text counts, in upper case, and a part without one is
    // taken as gate A.
    const char gate = gateText.empty() ? 'A' : static_cast<char>(std::toupper(static_cast<unsigned char>(gateText[0])));
    // Record k is pin k mod the component's pins of the gate its letter names.
    for (int k = 0; k < package.PinCount() && count > 0; ++k) {
      const PackagePin& record = package.pins[static_cast<size_t>(k)];
      // The record is skipped but still uses up its index, so the records after it keep their pin
      // positions.
      if (record.number == kPackagePinNoConnection) {
        noConnectionPassed = true;
        continue;
      }
      // A '*' record belongs to every gate, so several gates can arrive at the same pad.
      if ((record.gate == gate || record.gate == '*') && k % count == pin) return std::to_string(record.number);
    }
    // A pin that was not found is reported only if no unconnected record was passed; otherwise the
    // pin is taken to have no pad, without an error.
    if (!noConnectionPassed) {
      ReportError("Translate Error Component:Component %s Gate=%c Pin %s not found in package library\n",
                  componentName.c_str(), gate, GetComponentPinName(item.component, pin).c_str());
    }
    return std::nullopt;
  }
  // Without gates the records follow the component's pin order, so the pin number is the index.
  if (pin < package.PinCount() && package.pins[static_cast<size_t>(pin)].number != kPackagePinNoConnection) {
    return std::to_string(package.pins[static_cast<size_t>(pin)].number);
  }
  // The whole package is searched here, so one unconnected record anywhere silences the error.
  for (const PackagePin& record : package.pins) noConnectionPassed = noConnectionPassed || record.number == kPackagePinNoConnection;
  if (!noConnectionPassed) {
    ReportError("Translate Error:Component %s Pin %s not found in package library\n", componentName.c_str(),
                GetComponentPinName(item.component, pin).c_str());
  }
  return std::nullopt;
}

void CPcbNetlistWriter::WriteNetEntry(const SchematicItem& item, const std::string* packagePin,
                                      const std::string& componentPin) {
  const std::optional<std::string> entry = NetNodeEntry(item, packagePin, componentPin);
  if (!entry) return;
  // Entries end in a line break, so with the one in front the search matches whole lines only:
  // "U1-1" is not found in a list that holds "U1-14". Gates sharing a '*' pad on one net produce
  // equal entries, and this keeps just the first.
  if (netEntries.find("\n" + *entry) != std::string::npos) return;
  netlist.Write(*entry);
  netEntries += "\n" + *entry;
}

void CPcbNetlistWriter::WriteNet(int node, const std::string& name) {
  // Duplicates are suppressed within one net only, so the list has to start empty for each net.
  netEntries.clear();
  WriteNetHeader(name, variant == kPcbAccel);
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!IsNetlistPart(*item)) continue;
    const PackageEntry* package = PackageOf(*item);
    if (package == nullptr) continue;
    for (size_t pin = 0; pin < item->pinNodes.size(); ++pin) {
      // Each matching pin is handled separately, so a part with two pins on this node can
      // contribute two entries.
      if (item->pinNodes[pin] != node) continue;
      const std::optional<std::string> packagePin = PackagePinName(*package, *item, static_cast<int>(pin));
      const std::string componentPin = GetComponentPinName(item->component, static_cast<int>(pin));
      // A missing pad is passed on as null, and the format decides whether an entry results.
      WriteNetEntry(*item, packagePin ? &*packagePin : nullptr, componentPin);
    }
  }
  WriteNetEnd();
}

void CPcbNetlistWriter::WriteHiddenPinNets(bool quoted) {
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!IsNetlistPart(*item) || item->Definition() != kDefinitionSubcircuit) continue;
    const PackageEntry* package = PackageOf(*item);
    if (package == nullptr) continue;
    const int count = ComponentPinCount(*item);
    // Package records from the component's pin count upwards have no pin on the schematic symbol;
    // those are the hidden ones.
    for (int k = count; k < package->PinCount(); ++k) {
      const std::string& optionalName = package->pins[static_cast<size_t>(k)].name;
      const std::string net = HiddenPinNet(circuit, *item, optionalName);
      if (net.empty() || writtenNetNames.find("\t" + net) != std::string::npos) continue;
      // A result of -1 means the circuit has no node of that name, so the net then consists of
      // hidden pins alone.
      const int node = FindNodeIndexByName(circuit, UpperCased(net), 1);
      writtenNetNames += "\t" + net;
      // This makes WriteNets pass over the node; without it the node's pins would appear a second
      // time in a net of their own.
      if (node != -1) writtenNodeNumbers += StrSprintf("%d\t", node);
      netEntries.clear();
      WriteNetHeader(net, quoted);
      // Every hidden pin of every subcircuit part that names the same net.
      for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
        // The scan began at the head of the list, so it also reaches the part that started this
        // net and writes its pin.
        if (!IsNetlistPart(*other) || other->Definition() != kDefinitionSubcircuit) continue;
        const PackageEntry* otherPackage = PackageOf(*other);
        if (otherPackage == nullptr) continue;
        for (int h = ComponentPinCount(*other); h < otherPackage->PinCount(); ++h) {
          const PackagePin& record = otherPackage->pins[static_cast<size_t>(h)];
          if (!EqualsNoCase(HiddenPinNet(circuit, *other, record.name), net)) continue;
          // The pad comes straight from the record, because a hidden pin has no component pin for
          // PackagePinName to translate.
          const std::string pad = std::to_string(record.number);
          WriteNetEntry(*other, &pad, record.name);
        }
      }
      // The circuit's node of that name joins the net.
      if (node != -1) {
        for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
          if (!IsNetlistPart(*other)) continue;
          const PackageEntry* otherPackage = PackageOf(*other);
          if (otherPackage == nullptr) continue;
          for (size_t pin = 0; pin < other->pinNodes.size(); ++pin) {
            // The entry list was not cleared after the hidden pins, so a pad already listed for
            // them is not repeated here.
            if (other->pinNodes[pin] != node) continue;
            const std::optional<std::string> padName = PackagePinName(*otherPackage, *other, static_cast<int>(pin));
            WriteNetEntry(*other, padName ? &*padName : nullptr, GetComponentPinName(other->component, static_cast<int>(pin)));
          }
        }
      }
      WriteNetEnd();
    }
  }
}

void CPcbNetlistWriter::WriteNets(bool quoted) {
  WriteHiddenPinNets(quoted);
  // Starting at 0 means that node 0 is tried even if no part has a higher one.
  int highest = 0;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!IsNetlistPart(*item)) continue;
    for (int32_t node : item->pinNodes) highest = std::max(highest, static_cast<int>(node));
  }
  for (int node = 0; node <= highest; ++node) {
    // The string holds each number followed by a tab, and the tab added in front here completes
    // the match: after node 12 was recorded, "\t12\t" is found but "\t2\t" is not. Only the
    // hidden-pin pass records nodes; this loop needs no record, as it visits each number once.
    if (("\t" + writtenNodeNumbers).find(StrSprintf("\t%d\t", node)) != std::string::npos) continue;
    // Only nodes some part of the board reaches.
    bool used = false;
    for (const SchematicItem* item = circuit.items.head; item != nullptr && !used; item = item->next) {
      if (!IsNetlistPart(*item)) continue;
      for (int32_t n : item->pinNodes) used = used || n == node;
    }
    if (!used) continue;
    // The quoted form has ground renamed by NetName, whereas the plain form passes "0" through for
    // the format's own header to handle.
    WriteNet(node, quoted ? NetName(node) : NetlistNodeName(circuit, node, 1));
  }
}

int CheckPcbPackages(CPcbNetlistWriter& writer) {
  // A failed check sets the result and the loop goes on, so one run lists the problems of all
  // parts.
  int result = kOk;
  for (const SchematicItem* item = writer.circuit.items.head; item != nullptr; item = item->next) {
    if (!writer.IsNetlistPart(*item)) continue;
    const std::string part = PartAttribute(*item, kAttrPart);
    const std::string gate = PartAttribute(*item, kAttrGate);
    const std::string compName = PartAttribute(*item, kAttrCompName);
    const PackageEntry* package = writer.PackageOf(*item);
    if (package != nullptr && package->gateCount != 0) {
      const bool gateOk = gate.size() == 1 || (!gate.empty() && gate[0] >= 'A' && gate[0] <= 'Z');
      if (!gateOk) {
        writer.ReportError("Bad Gate value '%s' for '%s'.\n", gate.c_str(), part.c_str());
        result = kErrorReported;
      }
      // COMPNAME is the only link between the gates of a package, so a part of a gated package
      // cannot do without one.
      if (compName.empty()) {
        writer.ReportError("missing COMPNAME value '%s'\n", part.c_str());
        result = kErrorReported;
      }
    }
    if (compName.empty()) continue;
    // Only earlier parts are compared, so each pair is examined once.
    for (const SchematicItem* other = writer.circuit.items.head; other != nullptr && other != item; other = other->next) {
      if (!writer.IsNetlistPart(*other) || !EqualsNoCase(PartAttribute(*other, kAttrCompName), compName)) continue;
      const std::string otherPart = PartAttribute(*other, kAttrPart);
      const PackageEntry* otherPackage = writer.PackageOf(*other);
      // The entries are compared by address. Two parts that both lack a package count as equal and
      // pass on to the next test, which then skips them.
      if (otherPackage != package) {
        writer.ReportError("'%s' and '%s' must have the same Package\n", part.c_str(), otherPart.c_str());
        result = kErrorReported;
      } else if (package != nullptr && EqualsNoCase(PartAttribute(*other, kAttrGate), gate)) {
        writer.ReportError("'%s' and '%s' can't have the same GATE '%s' for COMPNAME '%s'\n", part.c_str(),
                           otherPart.c_str(), gate.c_str(), compName.c_str());
        result = kErrorReported;
      }
    }
  }
  return result;
}

std::string ProposedPcbNetlistName(const std::string& title) {
  std::string name = title;
  ReplaceExtension(name, "NET");
  return name;
}

PcbExportResult ExportPcbNetlist(CPcbNetlistWriter& writer, const std::string& fileName,
                                 const std::function<void()>& renumberParts) {
  PcbExportResult result;
  // A cancelled dialog returns code 0 with empty paths, before any file is opened.
  if (fileName.empty()) return result;
  // The listing takes the netlist's name with the extension ERR, so a netlist with that extension
  // would land on the same file.
  if (EqualsNoCase(PathExtension(fileName), ".ERR")) {
    ShowMessage("E", kErrExtensionId);
    result.code = kErrorReported;
    return result;
  }
  result.netlistPath = fileName;
  result.errorPath = fileName;
  ReplaceExtension(result.errorPath, "ERR");
  int code = writer.errors.OpenWrite(result.errorPath);
  if (code != kOk) {
    ShowMessage("E", code);
    result.code = kErrorReported;
    return result;
  }
  // The netlist file has not been opened yet, so a failed check leaves an existing one of that
  // name untouched.
  if (CheckPcbPackages(writer) != kOk) {
    writer.errors.Close();
    result.code = kErrorReported;
    return result;
  }
  // Renaming has to come before the netlist is built, so that its records carry the new names. The
  // test is needed because calling an empty function object throws.
  if (renumberParts) renumberParts();
  // Node names where texts name nodes, numbers elsewhere: the PSpice rules of the node names.
  const int dialect = SpiceExportSettings.SpiceDialect;
  SpiceExportSettings.SpiceDialect = kSpiceDialectPSpice;
  code = writer.netlist.OpenWrite(fileName);
  if (code != kOk) {
    ShowMessage("E", code);
    result.code = kErrorReported;
  } else {
    // This line is written directly and not through ReportError, so it does not count as a problem
    // and does not make the listing appear.
    writer.errors.Printf("PCB File:%s\n", fileName.c_str());
    NetlistDefinitions& defs = CircuitDefinitions(writer.circuit);
    defs.textOutputBuild = true;
    {
      OneOffNetlistBuild flattening;
      // The flattened build has to exist while the netlist is written, so WriteNetlist runs inside
      // this block and only when flattening returned 0.
      if (flattening.Flatten(writer.circuit, nullptr, kFlattenExpandMacros) == 0) writer.WriteNetlist();
      defs.textOutputBuild = false;
      // The clean-up runs whether or not flattening succeeded, and before the build object goes
      // out of scope.
      ClearSimulationArrays(flattening.build, defs, kReleaseAfterSuccess);
      FinishSimulationRun(flattening.build, flattening.run, writer.circuit);
    }
    const int closed = writer.netlist.Close();
    // The netlist counts as written only once the file has closed without an error.
    if (closed != kOk) {
      ShowMessage("E", closed);
      result.code = kErrorReported;
    } else {
      result.netlistWritten = true;
    }
    result.showErrors = writer.errorsWritten;
  }
  // This is reached on the failed open as well, so the user's dialect comes back in both cases.
  SpiceExportSettings.SpiceDialect = dialect;
  writer.errors.Close();
  return result;
}
