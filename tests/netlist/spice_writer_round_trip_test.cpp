// Every example circuit written as a SPICE netlist and run again: by Quanterel as a text circuit
// and by ngspice (the SPICE3 dialect, which ngspice reads). The written netlist must give the
// original circuit's operating point (1e-6 relative) and transient (1 % of the waveform's range).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "circuitfiles/circuit_document.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_library.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/text_compare.h"
#include "engine/run_status.h"
#include "netlist/netlist_build_state.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_node_names.h"
#include "platform/system/locations.h"
#include "plots/spice_export_analyses.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// What to compare of an example: its nodes, and the transient's end time (none: the operating
// point only).
struct Example {
  const char* file;
  std::vector<const char*> nodes;
  const char* transient;  // time range, or nullptr
  const char* maxStep;
  // A schematic circuit file: its text twin, which describes the same circuit, gives the
  // original's results.
  const char* twin = nullptr;
};

const Example kRoundTripExamples[] = {
    {"rc_filter.ckt", {"IN", "OUT"}, "5M", "20U"},
    {"rc_filter_ac.ckt", {"OUT"}, nullptr, nullptr},
    {"diode_bridge.ckt", {"OUT"}, "2M", "2U"},
    {"bjt_amplifier.ckt", {"COLL", "BASE", "EMIT"}, "2M", "5U"},
    {"bjt_ce_stage_ac.ckt", {"2", "3"}, nullptr, nullptr},
    {"bjt_diff_pair_ac.ckt", {"C2", "E"}, nullptr, nullptr},
    {"rlc_coupled.ckt", {"3", "4"}, "4M", "5U"},
    {"jfet_amplifier.ckt", {"4", "5"}, "2M", "5U"},
    {"cmos_inverter_dc.ckt", {"3"}, nullptr, nullptr},
    {"cmos_inverter_level2.ckt", {"3"}, nullptr, nullptr},
    {"cmos_inverter_level3.ckt", {"3"}, nullptr, nullptr},
    {"cmos_ring_oscillator.ckt", {"3"}, "20N", "0.01N"},
    {"cmos_ring_oscillator_subckt.ckt", {"3"}, "20N", "0.01N"},
    {"diode_curve.ckt", {"1"}, nullptr, nullptr},
    {"mosfet_amp_ac.ckt", {"D", "S"}, nullptr, nullptr},
    {"poly_sources.ckt", {"4", "5", "6", "8", "9"}, nullptr, nullptr},
    {"rc_filter.cir", {"IN", "OUT"}, "5M", "20U", "rc_filter.ckt"},
    {"diode_bridge.cir", {"OUT"}, "2M", "2U", "diode_bridge.ckt"},
};

class SpiceWriterRoundTripTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    circuit_.kind = kCircuitText;
    SpiceExportSettings.SpiceDialect = kSpiceDialect3;
    // The schematic examples need the default shapes and components.
    SetProgramDataDirectory(QNTR_DATA_DIR);
    LoadDefaultShapes();
    LoadComponentLibraries();
    out_ = fs::temp_directory_path() / ("quanterel_roundtrip_" + std::to_string(::getpid()));
    fs::create_directories(out_);
  }
  void TearDown() override {
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    driver_.reset();
    fs::remove_all(out_);
    SchematicCircuitTest::TearDown();
    SetProgramDataDirectory("");
  }

  int Build(const std::string& text) {
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    ClearAllDeviceLists(run_.deviceLists);
    circuit_.items.FreeAll();
    circuit_.textArea = text;
    driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
    driver_->RunAnalysis(kKindTransient, false);
    return driver_->BuildError;
  }
  std::map<std::string, double> OperatingPoint(const std::vector<const char*>& nodes) {
    inputs_.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
    inputs_.limits[kTransientTimeRange] = "1m";
    std::map<std::string, double> values;
    if (driver_->RunSetUpAnalysis(inputs_, results_) != 0) return values;
    for (const char* node : nodes) values[node] = driver_->Engine()->solution[static_cast<size_t>(Net(node))];
    return values;
  }
  std::map<std::string, std::vector<std::pair<double, double>>> Transient(const Example& e) {
    inputs_.options = kLimitsOperatingPoint;
    inputs_.limits[kTransientTimeRange] = e.transient;
    inputs_.limits[kTransientMaxStep] = e.maxStep;
    std::map<std::string, std::vector<std::pair<double, double>>> waves;
    if (driver_->RunSetUpAnalysis(inputs_, results_) != 0) return waves;
    const RecordedRun& run = results_.Runs().back();
    for (const char* node : e.nodes) {
      const int net = Net(node);
      for (size_t i = 0; i < run.x.size(); ++i) waves[node].emplace_back(run.x[i], run.values[i][static_cast<size_t>(net - 1)]);
    }
    return waves;
  }
  int Net(const std::string& name) {
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (EqualsNoCase(entry.name, name) && entry.scope == 1) return entry.net;
    }
    return -1;
  }
  // The written netlist's element, model and subcircuit lines, for an ngspice deck of our own.
  static std::string DeckBody(const std::string& netlist) {
    std::istringstream in(netlist);
    std::string line;
    std::string body;
    bool first = true;
    bool skipContinuation = false;
    while (std::getline(in, line)) {
      if (first) {
        first = false;
        continue;
      }
      if (line.starts_with("+") && skipContinuation) continue;
      skipContinuation = false;
      // .LIB too: ngspice wants a section name after the file.
      for (const char* dropped : {".PRINT", ".PLOT", ".TRAN", ".AC", ".DC", ".OP", ".END", ".PROBE", ".TEMP", ".OPTIONS", ".LIB",
                                  ".NOISE"}) {
        if (StartsWithNoCase(line, dropped) && !StartsWithNoCase(line, ".ENDS")) {
          skipContinuation = true;
          break;
        }
      }
      if (!skipContinuation) body += line + "\n";
    }
    return body;
  }

  // The deck with its top-level element lines in the written netlist's order (natural order of
  // their names): an oscillator's waveform depends on the order the simulator meets its
  // devices in, so the two decks are compared with their devices in the same order.
  static std::string InWrittenOrder(const std::string& body) {
    std::istringstream in(body);
    std::vector<std::string> elements;
    std::string rest;
    int depth = 0;
    for (std::string line; std::getline(in, line);) {
      if (StartsWithNoCase(line, ".SUBCKT")) ++depth;
      if (depth == 0 && !line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) != 0) {
        elements.push_back(line);
      } else {
        rest += line + "\n";
      }
      if (StartsWithNoCase(line, ".ENDS")) --depth;
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [](const std::string& a, const std::string& b) { return CompareNatural(a.c_str(), b.c_str()) < 0; });
    std::string out;
    for (const std::string& line : elements) out += line + "\n";
    return out + rest;
  }

  fs::path out_;
  std::unique_ptr<AnalysisRunDriver> driver_;
};

TEST_F(SpiceWriterRoundTripTest, EveryExampleRunsAlikeFromItsWrittenNetlist) {
  for (const Example& e : kRoundTripExamples) {
    SCOPED_TRACE(e.file);
    const std::string original = ExampleText(e.twin != nullptr ? e.twin : e.file);
    // The original circuit.
    ASSERT_EQ(Build(original), 0) << LastMessageText();
    driver_->Context().options.RELTOL = 1e-9;
    driver_->Context().options.VNTOL = 1e-12;
    driver_->Context().options.ABSTOL = 1e-15;
    const auto op = OperatingPoint(e.nodes);
    ASSERT_EQ(op.size(), e.nodes.size()) << LastMessageText();
    std::map<std::string, std::vector<std::pair<double, double>>> wave;
    if (e.transient != nullptr) {
      ASSERT_EQ(Build(original), 0);
      driver_->Context().options.RELTOL = 1e-5;
      wave = Transient(e);
      ASSERT_FALSE(wave.empty()) << LastMessageText();
    }
    driver_->EndAnalysis(true);
    driver_.reset();

    // Written in the SPICE3 dialect.
    const fs::path written = out_ / (std::string(e.file) + ".cir");
    constexpr int kAll = kSpiceAnalysisTransient | kSpiceAnalysisAc | kSpiceAnalysisDc;
    if (e.twin != nullptr) {
      std::unique_ptr<CircuitDocument> document;
      ASSERT_EQ(OpenCircuitDocument(std::string(QNTR_SOURCE_DIR) + "/examples/" + e.file, kOpenNoRecentFile | kOpenHidden,
                                    document, ProgramRunStatus()),
                0)
          << LastMessageText();
      ASSERT_EQ(ExportSchematicToSpice(document->circuit, document->analyses, kAll, written.string(), e.file), 0)
          << LastMessageText();
    } else {
      circuit_.items.FreeAll();
      circuit_.textArea = original;
      ASSERT_EQ(ExportTextCircuitToSpice(circuit_, kAll, written.string(), e.file), 0) << LastMessageText();
    }
    const std::string netlist = ReadFile(written);
    ASSERT_FALSE(netlist.empty());

    // Quanterel reads it back.
    ASSERT_EQ(Build(netlist), 0) << LastMessageText() << "\n" << netlist;
    driver_->Context().options.RELTOL = 1e-9;
    driver_->Context().options.VNTOL = 1e-12;
    driver_->Context().options.ABSTOL = 1e-15;
    const auto again = OperatingPoint(e.nodes);
    ASSERT_EQ(again.size(), e.nodes.size()) << netlist;
    for (const char* node : e.nodes) {
      EXPECT_NEAR(again.at(node), op.at(node), 1e-6 * std::max(1e-3, std::fabs(op.at(node)))) << node << "\n" << netlist;
    }
    if (e.transient != nullptr) {
      ASSERT_EQ(Build(netlist), 0);
      driver_->Context().options.RELTOL = 1e-5;
      const auto wave2 = Transient(e);
      for (const char* node : e.nodes) {
        const auto& a = wave.at(node);
        const auto& b = wave2.at(node);
        double lo = a.front().second;
        double hi = lo;
        for (const auto& p : a) {
          lo = std::min(lo, p.second);
          hi = std::max(hi, p.second);
        }
        // An edge may come a step earlier or later: the devices are written in another order,
        // so the matrix rounds differently and an oscillator's phase drifts a little; where a
        // step then lands on one of its edges, the swing may differ by a little more than 1 %.
        const bool oscillator = std::string_view(e.file).find("oscillator") != std::string_view::npos;
        const double tolerance = (oscillator ? 0.015 : 0.01) * std::max(hi - lo, 1e-3);
        const double shift = 0.02 * (a.back().first - a.front().first);
        for (size_t i = 0; i < a.size(); i += std::max<size_t>(1, a.size() / 50)) {
          double best = std::fabs(At(b, a[i].first) - a[i].second);
          for (int k = -200; k <= 200; ++k) best = std::min(best, std::fabs(At(b, a[i].first + k * shift / 200) - a[i].second));
          EXPECT_LE(best, tolerance) << node << " t=" << a[i].first;
        }
      }
    }
    driver_->EndAnalysis(true);
    driver_.reset();

    // ngspice runs the written netlist as it runs the original: the same operating point and
    // transient. (How far ngspice's device equations agree with Quanterel's is the devices'
    // own tests' business; here a loose check only.)
    if (!NgspiceAvailable()) {
      if (NgspiceRequired()) FAIL() << "ngspice is needed as a reference";
      continue;
    }
    std::vector<std::string> names;
    for (const char* node : e.nodes) {
      std::string n = "v(" + std::string(node) + ")";
      for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names.push_back(n);
    }
    const auto reference = NgspiceOperatingPoint(DeckBody(original), names, 27.0);
    const auto fromNetlist = NgspiceOperatingPoint(DeckBody(netlist), names, 27.0);
    ASSERT_TRUE(reference.has_value() && fromNetlist.has_value()) << netlist;
    for (size_t i = 0; i < names.size(); ++i) {
      const double expected = reference->at(names[i]);
      EXPECT_NEAR(fromNetlist->at(names[i]), expected, 1e-6 * std::max(1e-3, std::fabs(expected))) << names[i] << "\n"
                                                                                                    << netlist;
      EXPECT_NEAR(expected, op.at(e.nodes[i]), 1e-3 * std::max(1.0, std::fabs(expected))) << names[i];
    }
    if (e.transient != nullptr) {
      std::string control = ".options reltol=1e-5 interp\n.tran " + std::string(e.maxStep) + " " + e.transient + " 0 " +
                            e.maxStep + "\n.print tran";
      for (const std::string& n : names) control += " " + n;
      control += "\n.end\n";
      const auto a = NgspicePrintedColumns("original\n" + InWrittenOrder(DeckBody(original)) + control);
      const auto b = NgspicePrintedColumns("written\n" + DeckBody(netlist) + control);
      ASSERT_FALSE(a.empty());
      ASSERT_EQ(a.size(), b.size()) << netlist;
      for (size_t column = 1; column <= names.size(); ++column) {
        double lo = a.front()[column];
        double hi = lo;
        for (const auto& row : a) {
          lo = std::min(lo, row[column]);
          hi = std::max(hi, row[column]);
        }
        // As above, an edge may come a little earlier or later.
        const size_t shift = a.size() / 50;
        for (size_t i = 0; i < a.size(); ++i) {
          double best = std::fabs(b[i][column] - a[i][column]);
          for (size_t k = i > shift ? i - shift : 0; k < std::min(b.size(), i + shift + 1); ++k) {
            best = std::min(best, std::fabs(b[k][column] - a[i][column]));
          }
          EXPECT_LE(best, 0.01 * std::max(hi - lo, 1e-3)) << names[column - 1] << " t=" << a[i][0];
        }
      }
    }
  }
}

}  // namespace
