// PCB netlist export: a schematic written as a netlist for a printed-circuit-board program in
// one of four formats (Accel ASCII, Protel 1, Protel 2, OrCAD/PCB II). Every part is mapped to
// its package of the package library, every part pin to a package pin (with gates for packages
// that hold several), every node to a net; hidden supply pins of subcircuit packages are tied to
// the nets the part's attributes name. Problems go to an error listing beside the netlist (the
// netlist's name with the extension ERR).
//
// This is the headless half: the schematic window's commands run the save dialog and show the
// files the export reports (libraries/pcb_netlist_formats.h has the three writer classes).
#pragma once

#include <cstdarg>
#include <functional>
#include <optional>
#include <string>

#include "circuit/package_library.h"
#include "core/item_list.h"
#include "core/text_stream.h"

class Circuit;
struct SchematicItem;

// The schematic window's commands and the save dialog's filters of the formats.
constexpr int kCommandPcbProtel1 = 18507;  // "Schematic to &Protel 1 Text File..."
constexpr int kCommandPcbProtel2 = 18508;  // "Schematic to Protel &2 Text File..."
constexpr int kCommandPcbAccel = 18509;    // "Schematic to &Accel Text File..."
constexpr int kCommandPcbOrcad = 18510;    // "Schematic to &OrCad Text File..."
constexpr const char* kPcbAccelFilter = "Accel (*.NET)|*.NET|";
constexpr const char* kPcbProtelFilter = "Protel (*.NET)|*.NET|";
constexpr const char* kPcbOrcadFilter = "OrCad (*.NET)|*.NET|";

// Writer variants.
constexpr int kPcbAccel = 0;
constexpr int kPcbOrcad = 1;
constexpr int kPcbProtel = 2;

class CPcbNetlistWriter {
 public:
  // Loads the package library the first time a writer is made.
  CPcbNetlistWriter(Circuit& circuit, int variant);
  virtual ~CPcbNetlistWriter() = default;
  CPcbNetlistWriter(const CPcbNetlistWriter&) = delete;
  CPcbNetlistWriter& operator=(const CPcbNetlistWriter&) = delete;

  // Writes the whole netlist file.
  virtual void WriteNetlist() = 0;
  // The text of one pin of a net, or none.
  virtual std::optional<std::string> NetNodeEntry(const SchematicItem& item, const std::string* packagePin,
                                                  const std::string& componentPin) = 0;

  Circuit& circuit;
  int variant;
  CIO netlist;
  CIO errors;
  bool errorsWritten = false;
  std::string writtenNetNames;     // "\t" before each net name written for hidden pins
  std::string writtenNodeNumbers;  // "\t" then "%d\t" for each node written
  std::string netEntries;          // "\n" before each entry of the current net
  int partsWritten = 0;
  // The package list the export reads (the program's package library).
  const ItemList<PackageEntry>* packages = nullptr;

  // The texts the header shows, taken when the writer is made (tests pin them).
  std::string title;        // the circuit window's title
  std::string circuitName;  // the circuit's file name up to its first point
  std::string dateText;     // "yyyy M d"
  std::string timeText;     // "H m s"
  std::string shortDate;    // the locale's short date

  // A printf-style line to the error listing (the format is the program's own text).
  void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Terms of the formats.
  bool IsNetlistPart(const SchematicItem& item) const;
  std::string RefDes(const SchematicItem& item) const;
  bool IsLaterGate(const SchematicItem& item) const;
  const SchematicItem* NextGate(const SchematicItem& item) const;
  const PackageEntry* PackageOf(const SchematicItem& item) const;
  std::optional<std::string> FootprintName(const SchematicItem& item) const;
  std::string NetName(int node) const;
  // The package pin name of component pin `pin`, or none (a Translate Error is listed).
  std::optional<std::string> PackagePinName(const PackageEntry& package, const SchematicItem& item, int pin);

  // The nets: hidden-pin nets, then every node not written yet; `quoted` puts net names in
  // double quotes (Accel), else they are written plain (Protel).
  void WriteNets(bool quoted);
  void WriteNet(int node, const std::string& name);
  void WriteNetEntry(const SchematicItem& item, const std::string* packagePin, const std::string& componentPin);
  void WriteHiddenPinNets(bool quoted);

 protected:
  virtual void WriteNetHeader(const std::string& name, bool quoted) = 0;
  virtual void WriteNetEnd() = 0;
};

// What an export did, for the window: the files to show.
struct PcbExportResult {
  int code = 0;                 // 0, or the code shown
  bool netlistWritten = false;  // the netlist was written: show it
  bool showErrors = false;      // the error listing holds problems: show it
  std::string netlistPath;
  std::string errorPath;
};

// The export to the chosen file name (the save dialog's answer; empty: cancelled). The package
// checks come first: a failure lists its problems and writes no netlist. Once they pass,
// `renumberParts` (when given) renames the parts for the netlist: the schematic window renames
// them through its edit path, keeping the circuit for the undo that restores the names after the
// export; without it the parts keep their names.
PcbExportResult ExportPcbNetlist(CPcbNetlistWriter& writer, const std::string& fileName,
                                 const std::function<void()>& renumberParts = {});

// The package checks: gates, COMPNAME, equal packages and distinct gates of one COMPNAME. 0, or
// 15055 when any failed (its lines are in the error listing).
int CheckPcbPackages(CPcbNetlistWriter& writer);

// The proposed netlist name for a window title: its extension replaced by NET.
std::string ProposedPcbNetlistName(const std::string& title);
