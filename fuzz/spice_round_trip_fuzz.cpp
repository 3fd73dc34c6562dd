// A text circuit read, written as a SPICE netlist in each dialect, and read again: the written
// netlist must build whenever the circuit did, with the same named nodes, the same devices (apart
// from those the writer adds or leaves out, which it marks) and the same operating point. The
// input is the circuit's text.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "app/program_services.h"
#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_node_names.h"
#include "plots/spice_export_analyses.h"
#include "fuzz/fuzz_support.h"

namespace {

// Key polls after which Esc stops an operating point that will not settle.
constexpr int kMostPolls = 2000;

class BoundedRunStatus : public RecordingRunStatus {
 public:
  int PollKeyPress() override { return ++polls_ > kMostPolls ? kEscapeKey : 0; }

 private:
  int polls_ = 0;
};

// What one reading of a text gave: whether it built, its device counts by list, the operating
// point of its named top-level analog nodes (empty when it did not settle).
struct Reading {
  bool built = false;
  std::array<int, kDeviceListCount> devices{};
  std::map<std::string, double> nodes;
  std::map<int, double> nets;  // the same values by node number
  std::set<std::string> digitalNodes;  // the names of the top-level digital nodes
  bool solved = false;
};

Reading ReadBuildAndSolve(const std::string& text) {
  Reading reading;
  BoundedRunStatus status;
  SetRunStatus(&status);
  {
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea = text;
    AnalysisRunDriver driver(circuit);
    driver.RunAnalysis(kKindTransient, false);
    if (driver.BuildError == kOk && driver.Engine() != nullptr) {
      reading.built = true;
      for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
        if (entry.scope == 1 && entry.digital) reading.digitalNodes.insert(UpperCased(entry.name));
      }
      RunContext& run = driver.Context();
      for (int list = 0; list < kDeviceListCount; ++list) {
        reading.devices[static_cast<size_t>(list)] = static_cast<int>(run.deviceLists[static_cast<size_t>(list)].items.count);
      }
      run.options.CPTIME = std::min(run.options.CPTIME, 2.0);
      RunInputs inputs;
      RecordingRunResults results;
      inputs.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
      inputs.limits[kTransientTimeRange] = "1m";
      if (driver.RunSetUpAnalysis(inputs, results) == kOk) {
        reading.solved = true;
        const std::vector<double>& solution = driver.Engine()->solution;
        for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
          if (entry.scope != 1 || entry.digital || entry.net <= 0 || static_cast<size_t>(entry.net) >= solution.size()) continue;
          reading.nodes[UpperCased(entry.name)] = solution[static_cast<size_t>(entry.net)];
          reading.nets[entry.net] = solution[static_cast<size_t>(entry.net)];
        }
      }
    }
    driver.EndAnalysis(true);
  }
  SetRunStatus(nullptr);
  return reading;
}

// Whether the writer changed the circuit's devices on purpose: parts it cannot write become
// comments, controlled sources get a sensing source or load "added by" them, opamps become
// subcircuits, and subcircuit calls are written as calls.
bool WriterChangedDevices(const std::string& netlist) {
  const std::string upper = UpperCased(netlist);
  for (const char* mark : {"NOT SUPPORTED", "ADDED BY", ".SUBCKT"}) {
    if (upper.find(mark) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const std::string text(input.Rest());
  const Reading original = ReadBuildAndSolve(text);
  if (!original.built) return 0;

  const std::filesystem::path path = fuzz::PrivateFolder() / "round_trip.cir";
  for (const int dialect : {kSpiceDialectPSpice, kSpiceDialect3, kSpiceDialect2G}) {
    fuzz::ResetForInput();
    SpiceExportSettings.SpiceDialect = dialect;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    int written = kOk;
    {
      Circuit circuit;
      circuit.kind = kCircuitText;
      circuit.textArea = text;
      written = ExportTextCircuitToSpice(circuit, kSpiceAnalysisTransient | kSpiceAnalysisAc | kSpiceAnalysisDc,
                                         path.string(), "round_trip.ckt");
    }
    // A write refused with a message writes nothing.
    if (written != kOk) {
      if (std::filesystem::exists(path)) fuzz::Fail("a refused write leaves no netlist");
      continue;
    }
    const std::string netlist = fuzz::ReadFile(path);
    // SPICE 2G has no digital parts and no behavioural sources: such circuits are not its own.
    if (dialect == kSpiceDialect2G && UpperCased(netlist).find("NOT SUPPORTED") != std::string::npos) continue;
    const Reading again = ReadBuildAndSolve(netlist);
    if (!again.built) fuzz::Fail("a written netlist reads back and builds");
    if (again.digitalNodes != original.digitalNodes) fuzz::Fail("a written netlist keeps the digital nodes");
    if (!WriterChangedDevices(netlist) && again.devices != original.devices) {
      fuzz::Fail("a written netlist has the circuit's devices");
    }
    // SPICE 2G writes node numbers, which read back as the names of the nodes.
    std::map<std::string, double> expected = original.nodes;
    if (dialect == kSpiceDialect2G) {
      expected.clear();
      for (const auto& [net, value] : original.nets) expected[std::to_string(net)] = value;
    }
    for (const auto& [name, value] : expected) {
      if (again.nodes.empty()) break;
      const auto found = again.nodes.find(name);
      if (found == again.nodes.end()) fuzz::Fail("a written netlist keeps the circuit's node names");
      if (!std::isfinite(value)) continue;
      if (std::fabs(found->second - value) > 1e-4 * std::max(1.0, std::fabs(value))) {
        fuzz::Fail("a written netlist has the circuit's operating point");
      }
    }
  }
  return 0;
}
