// The record layouts of the three PCB netlist formats.
#include "libraries/pcb_netlist_formats.h"

#include <cctype>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/text_format.h"
#include "core/title_text.h"
#include "netlist/defines.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_writer.h"

const char* const kPcbCopyrightNotice = "Copyright the Quanterel developers";
const char* const kPcbProgramVersion = "6.2";

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string PcbAttribute(const SchematicItem& item, int id) { return GetAttributeValue(&item, id); }

// What a Protel record and its net entries call the part's type.
std::string PartType(const SchematicItem& item) {
  const int code = item.Definition();
  // The result is dereferenced without a test, so the item must be one that IsNetlistPart
  // accepted: that check requires a definition to exist for the code.
  const ComponentDefinition& definition = *FindComponentDefinition(code);
  // These four codes bypass the model search, so a model attribute in their definition does not
  // decide the type; the tests after the loop do.
  const bool namedByValue = code == 2 || code == 3 || code == 4 || code == 15;
  if (!namedByValue) {
    for (int16_t id : definition.attributes) {
      // The first match in the definition's own attribute order wins, and its text is returned
      // even when it is empty.
      if (id == kAttrModel || id == kAttrTimingModel) return PcbAttribute(item, id);
    }
  }
  if (code == kDefinitionSubcircuit) return PcbAttribute(item, kAttrName);
  for (int16_t id : definition.attributes) {
    if (id == kAttrValue) return PcbAttribute(item, kAttrValue);
  }
  return definition.displayName;
}

// The text ends a Protel 2 net entry. For codes other than 2 and 5 it is empty, which leaves the
// entry with a space before its line break.
std::string PinType(const SchematicItem& item) {
  const int code = item.Definition();
  return code == 2 || code == 5 ? "PASSIVE" : "";
}

bool IsDigitsOnly(const std::string& text) {
  // Without this test an empty name would pass the loop and count as a number.
  if (text.empty()) return false;
  for (char c : text) {
    // The cast matters because isdigit is undefined for negative values, which a plain char above
    // 127 can have.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

}  // namespace

// ---- Accel ASCII

void CAccel::WriteNetlist() {
  netlist.Write("ACCEL_ASCII " + Quoted(title) + "\n\n");
  netlist.Write("(asciiHeader\n");
  netlist.Write("  (asciiVersion 2 2)\n");
  netlist.Write("  (timeStamp " + dateText + " " + timeText + ")\n");
  netlist.Write("  (fileAuthor " + Quoted(UserName) + ")\n");
  netlist.Write("  (copyright " + Quoted(kPcbCopyrightNotice) + ")\n");
  netlist.Write("  (program \"Quanterel\" " + Quoted(kPcbProgramVersion) + ")\n");
  netlist.Write("  (headerString " + Quoted("Created by Quanterel") + ")\n");
  netlist.Write("  (fileUnits Mil)\n");
  netlist.Write(")\n\n");
  // This parenthesis stays open around both the part records and the nets; the last write of the
  // method closes it.
  netlist.Write("(netlist " + Quoted(circuitName) + "\n");
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    // Parts that share a COMPNAME are gates of one physical package, so the first of them in the
    // item list stands for all.
    if (!IsNetlistPart(*item) || IsLaterGate(*item)) continue;
    const std::optional<std::string> footprint = FootprintName(*item);
    // Only a part without a package is turned away here. A package whose names are all empty still
    // gives a record, with "" as its originalName.
    if (!footprint) {
      ReportError("Warning '%s' has no Package\n", PcbAttribute(*item, kAttrPart).c_str());
      continue;
    }
    ++partsWritten;
    netlist.Write("  (compInst " + Quoted(RefDes(*item)));
    netlist.Write("\n    (compRef " + Quoted(item->component->name) + ")");
    netlist.Write("\n    (originalName " + Quoted(*footprint) + ")\n");
    // The value is written only for a part without a COMPNAME, so a record that may stand for
    // several gates carries no compValue.
    if (PcbAttribute(*item, kAttrCompName).empty()) netlist.Write("    (compValue " + Quoted(PcbAttribute(*item, kAttrValue)) + ")\n");
    netlist.Write("  )\n");
  }
  WriteNets(true);
  netlist.Write(")\n");
}

std::optional<std::string> CAccel::NetNodeEntry(const SchematicItem& item, const std::string* packagePin,
                                                const std::string&) {
  // A pin without a pad yields no entry, and WriteNetEntry then writes nothing for it.
  if (packagePin == nullptr) return std::nullopt;
  return "    (node " + Quoted(RefDes(item)) + " " + Quoted(*packagePin) + ")\n";
}

// The flag is ignored because this format quotes each net name.
void CAccel::WriteNetHeader(const std::string& name, bool) { netlist.Write("  (net " + Quoted(name) + "\n"); }
void CAccel::WriteNetEnd() { netlist.Write("  )\n"); }

// ---- Protel

void CProtel::WriteNetlist() {
  const bool v2 = version == 2;
  if (v2) netlist.Write("PROTEL NETLIST 2.0\n");
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!IsNetlistPart(*item) || IsLaterGate(*item)) continue;
    const std::optional<std::string> footprint = FootprintName(*item);
    // Unlike the Accel writer, this one also rejects an empty footprint, since the record is read
    // by line position and would hold a blank line there.
    if (!footprint || footprint->empty()) {
      ReportError("Warning '%s' has no Package\n", PcbAttribute(*item, kAttrPart).c_str());
      continue;
    }
    ++partsWritten;
    netlist.Write("[\n");
    // Version 2 puts a label line before each value; version 1 writes the same values in the same
    // order without labels. A version 1 record is thus "[", designator, footprint, type, three
    // blank lines, "]".
    if (v2) netlist.Write("DESIGNATOR\n");
    netlist.Write(RefDes(*item) + "\n");
    if (v2) netlist.Write("FOOTPRINT\n");
    netlist.Write(*footprint + "\n");
    if (v2) netlist.Write("PARTTYPE\n");
    netlist.Write(PartType(*item) + "\n");
    if (v2) netlist.Write("DESCRIPTION\n");
    // The memo appears in version 2 only. Otherwise a blank line keeps the following fields in
    // place.
    netlist.Write(v2 && !item->component->memo.empty() ? item->component->memo + "\n" : "\n");
    if (v2) netlist.Write("PART FIELD 1\n");
    netlist.Write("\n");
    if (v2) netlist.Write("LIBRARYFIELD1 1\n");
    netlist.Write("\n");
    netlist.Write("]\n");
  }
  // With false, node 0 arrives under its plain name "0", and WriteNetHeader turns it into GND.
  WriteNets(false);
  if (v2) {
    for (const char* line : {"{", "TRACK", "10", "VIA", "50", "NET TOPOLOGY", "SHORTEST", "ROUTING PRIORITY", "MEDIUM",
                             "LAYER", "UNDEFINED", "}"}) {
      netlist.Write(std::string(line) + "\n");
    }
  }
}

std::optional<std::string> CProtel::NetNodeEntry(const SchematicItem& item, const std::string* packagePin,
                                                 const std::string& componentPin) {
  // Both names are required in either version, although version 1 prints only the package pin.
  if (packagePin == nullptr || componentPin.empty()) return std::nullopt;
  if (version == 1) return StrSprintf("%s-%s\n", RefDes(item).c_str(), packagePin->c_str());
  // For designator U1, pad 3, type AMP and component pin OUT, version 1 gives "U1-3" and version 2
  // gives "U1-3 AMP-OUT " followed by the pin type.
  return StrSprintf("%s-%s %s-%s %s\n", RefDes(item).c_str(), packagePin->c_str(), PartType(item).c_str(),
                    componentPin.c_str(), PinType(item).c_str());
}

void CProtel::WriteNetHeader(const std::string& name, bool) {
  netlist.Write("(\n");
  // Zero is tested first because it also consists of digits only: "0" becomes GND, "12" becomes
  // node_12 and "OUT" stays as it is.
  if (name == "0") {
    netlist.Write("GND\n");
  } else if (IsDigitsOnly(name)) {
    netlist.Write("node_" + name + "\n");
  } else {
    netlist.Write(name + "\n");
  }
}

void CProtel::WriteNetEnd() { netlist.Write(")\n"); }

// ---- OrCAD/PCB II

void COrCad::WriteNetlist() {
  // The brace opens a header comment that runs up to the "Time Stamp" line, which closes it.
  netlist.Write("( { OrCAD/PCB II Netlist Format\n");
  // The format pads or cuts the title to exactly 46 characters, so "Revised:" starts in the same
  // column as "Revision:" on the next line.
  netlist.Write(StrSprintf("%-46.46sRevised: %s\n", title.c_str(), shortDate.c_str()));
  netlist.Write(StrSprintf("%-46.46sRevision: %s\n", "", "A"));
  netlist.Write(CompanyName + "\n");
  netlist.Write("\n\n\n\n\n");
  netlist.Write("Time Stamp - }\n");
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!IsNetlistPart(*item)) continue;
    // The package is looked up before later gates are skipped, so each gate without a package gets
    // its own warning.
    const PackageEntry* package = PackageOf(*item);
    if (package == nullptr) {
      ReportError("Warning '%s' has no Package\n", PcbAttribute(*item, kAttrPart).c_str());
      continue;
    }
    if (IsLaterGate(*item)) continue;
    ++partsWritten;
    const std::optional<std::string> footprint = FootprintName(*item);
    if (!footprint) continue;
    netlist.Write(StrSprintf(" (%s %s %s %s\n", "Z", footprint->c_str(), RefDes(*item).c_str(),
                             item->component->name.c_str()));
    const int count = item->component->PinCount();
    // This layout lists nets under each part, so WriteNets is not used. The walk covers the part
    // and then each later item with the same COMPNAME; a part without a COMPNAME ends after
    // itself. All gates are read against the first one's package, which CheckPcbPackages requires
    // them to share.
    for (const SchematicItem* gate = item; gate != nullptr; gate = NextGate(*gate)) {
      // The second bound guards against an item that holds fewer nodes than its component has
      // pins.
      for (int pin = 0; pin < count && pin < static_cast<int>(gate->pinNodes.size()); ++pin) {
        const std::optional<std::string> pad = PackagePinName(*package, *gate, pin);
        if (!pad) continue;
        netlist.Write(StrSprintf("  (%s %s)\n", pad->c_str(), NetName(gate->pinNodes[static_cast<size_t>(pin)]).c_str()));
      }
    }
    // Hidden pins: the records past the component's pins of a package without gates (the
    // records of a package with gates go on gate by gate).
    for (int k = count; package->gateCount == 0 && k < package->PinCount(); ++k) {
      const PackagePin& record = package->pins[static_cast<size_t>(k)];
      std::string net = GetAttributeValue(item, "$.O " + record.name);
      std::string expanded;
      // If the defines cannot be expanded, the attribute's text is written unchanged.
      if (ExpandDefines(CircuitDefinitions(circuit), item->scopeIndex, net, expanded) == 0) net = expanded;
      netlist.Write(StrSprintf("  (%d %s)\n", record.number, net.c_str()));
    }
    netlist.Write(" )\n");
  }
  netlist.Write(")\n");
}
