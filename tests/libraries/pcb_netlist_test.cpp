// PCB netlists of a small schematic in each format, against golden files: packages with their
// footprints, a two-gate package shared by two parts, nets of several pins, a named net, ground,
// and a part without a package (named in the error listing). Then the package checks that stop
// an export before any netlist is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/title_text.h"
#include "libraries/pcb_netlist_formats.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text and no error, so a missing file shows up as a
// failed comparison in the caller.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// CR LF line ends as the files have them.
std::string WithCrLf(const std::string& text) {
  // Puts a CR before every LF, so the text passed in must not contain CR LF already.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Builds one small circuit and its packages for all the tests below. The packages are kept in a
// list of the fixture and handed to each writer, so an export that is given no list would not see
// them.
class PcbNetlistTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    // The base class goes first because it prepares the circuit_ that the parts below are added
    // to.
    SchematicCircuitTest::SetUp();
    UserName = "Ada Lovelace";
    CompanyName = "Analytical Engines";
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("quanterel_pcb_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // R1 from IN to OUT, R2 from OUT to ground, C1 (no package) across R2, and a dual transistor
    // package U1 whose gate A is Q1 and gate B is Q2.
    SchematicItem& r1 = R("R1", 1, 2, "10K");
    SchematicItem& r2 = R("R2", 2, 0, "4.7K");
    C("C1", 2, 0, "1U");
    SchematicItem& q1 = Q("Q1", 3, 2, 0, "QN");
    SchematicItem& q2 = Q("Q2", 1, 3, 0, "QN");
    // The two transistors become one part by sharing the COMPNAME value U1, and the GATE value
    // tells them apart.
    SetAttribute(circuit_, q1, kAttrCompName, "U1");
    SetAttribute(circuit_, q1, kAttrGate, "A");
    SetAttribute(circuit_, q2, kAttrCompName, "U1");
    SetAttribute(circuit_, q2, kAttrGate, "B");
    // The names match the masters of the packages added below, and C1 gets no entry there.
    r1.component->name = "RESISTOR";
    q1.component->name = "NPN";
    // The pins of node 2 are labelled OUT.
    Text("OUT", r2.x1, r2.y1);
    resistor_ = r1.component;
    npn_ = q1.component;
    (void)r2;

    // Adds one package. Each pair gives a pin's number and gate, while the pin's name is its place
    // counted from 1, taken from the list size before the pin is added.
    auto add = [&](const char* master, LibraryComponent* component, std::vector<std::pair<int, char>> pins, int gates,
                   const char* accel, const char* orcad, const char* protel) {
      PackageEntry* entry = packages_.NewItem(kPackageEntryTag);
      entry->master = master;
      entry->component = component;
      entry->gateCount = gates;
      entry->accel = accel;
      entry->orcad = orcad;
      entry->protel = protel;
      for (const auto& [number, gate] : pins) entry->pins.push_back({std::to_string(entry->pins.size() + 1), static_cast<int16_t>(number), gate});
    };
    add("RESISTOR", resistor_, {{1, 0}, {2, 0}}, 0, "AX400", "AXIAL.400", "AXIAL0.4");
    add("NPN", npn_, {{1, 'A'}, {2, 'A'}, {3, 'A'}, {7, 'B'}, {6, 'B'}, {5, 'B'}}, 2, "SO8", "", "SO-8");
  }
  // Undoes SetUp in reverse, with the base class last. The user and company names are globals and
  // would otherwise reach later tests.
  void TearDown() override {
    packages_.FreeAll();
    UserName.clear();
    CompanyName.clear();
    fs::remove_all(folder_);
    SchematicCircuitTest::TearDown();
  }

  // Writes the circuit with the writer; the netlist's and the error listing's texts.
  std::pair<std::string, std::string> Export(CPcbNetlistWriter& writer, const char* name) {
    writer.packages = &packages_;
    // Title, date and time are fixed texts, since the current ones would make the output differ
    // from the golden files at each run.
    writer.title = "AMPLIFIER.CIR";
    writer.circuitName = "AMPLIFIER";
    writer.dateText = "2026 12 15";
    writer.timeText = "4 5 6";
    writer.shortDate = "12/15/26";
    const fs::path path = folder_ / name;
    const PcbExportResult result = ExportPcbNetlist(writer, path.string());
    EXPECT_TRUE(result.netlistWritten);
    EXPECT_TRUE(result.showErrors);  // C1 has no package
    return {ReadFile(path), ReadFile(result.errorPath)};
  }

  void ExpectGolden(const std::string& written, const char* golden) {
    // The path starts at the source directory set by the build, so the test can run from any
    // working directory. The golden files have plain LF ends, which are converted before
    // comparing.
    const std::string expected = ReadFile(fs::path(QNTR_SOURCE_DIR) / "tests/libraries/golden" / golden);
    EXPECT_EQ(written, WithCrLf(expected)) << golden;
  }

  ItemList<PackageEntry> packages_;
  LibraryComponent* resistor_ = nullptr;
  LibraryComponent* npn_ = nullptr;
  fs::path folder_;
};

TEST_F(PcbNetlistTest, AccelAsciiMatchesItsGoldenFile) {
  CAccel writer(circuit_);
  const auto [netlist, errors] = Export(writer, "AMP.NET");
  ExpectGolden(netlist, "accel.net");
  EXPECT_NE(errors.find("Warning 'C1' has no Package"), std::string::npos) << errors;
  EXPECT_EQ(writer.partsWritten, 3);  // R1, R2 and U1 once
}

TEST_F(PcbNetlistTest, ProtelVersionsOneAndTwoMatchTheirGoldenFiles) {
  {
    CProtel writer(circuit_, 1);
    ExpectGolden(Export(writer, "AMP1.NET").first, "protel1.net");
  }
  {
    // A new writer is made for each version, so nothing counted or collected in the first export
    // can reach the second.
    CProtel writer(circuit_, 2);
    ExpectGolden(Export(writer, "AMP2.NET").first, "protel2.net");
  }
}

TEST_F(PcbNetlistTest, OrcadMatchesItsGoldenFile) {
  COrCad writer(circuit_);
  const auto [netlist, errors] = Export(writer, "AMP.NET");
  ExpectGolden(netlist, "orcad.net");
  EXPECT_NE(errors.find("PCB File:"), std::string::npos);
}

TEST_F(PcbNetlistTest, PackageChecksStopTheExportBeforeAnyNetlist) {
  struct Case {
    const char* gate2;
    const char* compName2;
    const char* expected;
  };
  // Q1 stays gate A of U1 throughout, and only Q2 changes: first to the same gate, then to an
  // empty COMPNAME, then to a gate of two letters.
  const Case cases[] = {
      {"A", "U1", "'Q2' and 'Q1' can't have the same GATE 'A' for COMPNAME 'U1'"},
      {"B", "", "missing COMPNAME value 'Q2'"},
      {"bb", "U1", "Bad Gate value 'bb' for 'Q2'."},
  };
  for (const Case& c : cases) {
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      // Parts are recognised by their PART attribute, because the items are not kept as members of
      // the fixture.
      if (GetAttributeValue(item, kAttrPart) != "Q2") continue;
      // Both attributes are set in each case, since the circuit is shared by the loop and would
      // otherwise keep values from the case before.
      SetAttribute(circuit_, *item, kAttrGate, c.gate2);
      SetAttribute(circuit_, *item, kAttrCompName, c.compName2);
    }
    CAccel writer(circuit_);
    writer.packages = &packages_;
    const fs::path path = folder_ / "CHECK.NET";
    // Removed beforehand, so a file found after the export could only have been written by it.
    // Removing a file that does not exist is no error.
    fs::remove(path);
    const PcbExportResult result = ExportPcbNetlist(writer, path.string());
    EXPECT_FALSE(result.netlistWritten) << c.expected;
    EXPECT_FALSE(fs::exists(path));
    // The error listing is written even when the export stops, and its path comes from the result.
    EXPECT_NE(ReadFile(result.errorPath).find(c.expected), std::string::npos) << ReadFile(result.errorPath);
  }
}

TEST_F(PcbNetlistTest, AnErrExtensionIsRefused) {
  CAccel writer(circuit_);
  writer.packages = &packages_;
  // The extension is refused in lower case too, although the message shows it in capitals.
  const PcbExportResult result = ExportPcbNetlist(writer, (folder_ / "AMP.err").string());
  EXPECT_FALSE(result.netlistWritten);
  // Searching backwards from position 0 can match only at the very start, so this tests how the
  // message begins and allows further text after it.
  EXPECT_EQ(LastMessageText().rfind("File Name can't have an Extension of 'ERR'.", 0), 0u) << LastMessageText();
  EXPECT_FALSE(fs::exists(folder_ / "AMP.err"));
}

TEST_F(PcbNetlistTest, AFailedExportLeavesAnEarlierNetlistAsItWas) {
  const fs::path path = folder_ / "KEEP.NET";
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the export starts.
  std::ofstream(path) << "earlier netlist\n";
  for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
    // Q2 now claims the same gate of U1 as Q1, which makes the package check fail.
    if (GetAttributeValue(item, kAttrPart) == "Q2") SetAttribute(circuit_, *item, kAttrGate, "A");
  }
  CProtel writer(circuit_, 2);
  writer.packages = &packages_;
  ExportPcbNetlist(writer, path.string());
  // The file must not be opened for writing until the checks have passed, as opening it would
  // already empty it.
  EXPECT_EQ(ReadFile(path), "earlier netlist\n");
}

}  // namespace
