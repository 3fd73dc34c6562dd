#include "plots/operating_point_report.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string_view>

#include "core/number_format.h"
#include "core/text_stream.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "models/inductor.h"
#include "netlist/device_instance.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kMinValueWidth = 10;
// Leading space, fixed decimals, lower-case suffixes.
constexpr int kReportFormatFlags = kFormatLowerSuffix | kFormatFixedDecimals | kFormatLeadingSpace;

std::string ValueText(double value, const FormatCode& format) {
  std::string text = FormatNumber(value, format.digits, format.letter, kReportFormatFlags);
  // The texts stand in fixed-width columns: the blanks FormatNumber pads with are not part of them.
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string DeviceName(const DeviceInstanceIndex& instances, const DeviceRecord& device) {
  const DeviceInstance* instance = instances.Find(&device);
  return instance != nullptr ? instance->qualifiedName : std::string();
}

// The model's name; empty when the part names none.
std::string ModelName(const DeviceInstanceIndex& instances, const DeviceRecord& device) {
  const DeviceInstance* instance = instances.Find(&device);
  return instance != nullptr && instance->model != nullptr ? instance->model->qualifiedName : std::string();
}

std::vector<const DeviceRecord*> Devices(int list) {
  std::vector<const DeviceRecord*> devices;
  for (const DeviceRecord* d = RunDeviceLists()[static_cast<size_t>(list)].items.head; d != nullptr; d = d->next) {
    devices.push_back(d);
  }
  return devices;
}

class ReportWriter {
 public:
  ReportWriter(CIO& out, const EngineState& state, const OperatingPointReportSetup& setup)
      : out_(out), state_(state), setup_(setup) {}

  void Write() {
    out_.Printf("\n");
    out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Values");
    WriteNodes();
    // Measure every family first, so that all of them share one column width.
    for (const OperatingPointFamily& family : OperatingPointFamilies()) Family(family, false);
    perLine_ = std::max(1, (setup_.lineWidth - 6) / (width_ + 4));
    for (const OperatingPointFamily& family : OperatingPointFamilies()) Family(family, true);
  }

 private:
  char Delimiter() const { return setup_.delimiter; }

  // The cells of one section of the node part, `columns` to a line.
  template <class Cell>
  void Cells(size_t count, int columns, Cell cell) {
    size_t j = 0;
    for (; j < count; ++j) {
      if (j % static_cast<size_t>(columns) != 0) out_.Printf("%c", Delimiter());
      cell(j);
      if ((j + 1) % static_cast<size_t>(columns) == 0) out_.Printf("\n");
    }
    if (count % static_cast<size_t>(columns) != 0) out_.Printf("\n");
    out_.Printf("\n");
  }

  void Header(size_t count, int columns, const char* format, int nameWidth, const char* name, int valueWidth,
              const char* value) {
    for (size_t j = 0; j < std::min(count, static_cast<size_t>(columns)); ++j) {
      if (j != 0) out_.Printf("%c", Delimiter());
      out_.Printf(format, nameWidth, nameWidth, name, Delimiter(), valueWidth, valueWidth, value);
    }
    out_.Printf("\n");
  }

  void WriteNodes() {
    const size_t nodes = static_cast<size_t>(std::max(0, state_.nodeCount));
    std::vector<std::string> voltages;
    for (size_t j = 1; j <= nodes; ++j) voltages.push_back(ValueText(Solution(static_cast<int>(j)), setup_.format));
    const std::vector<const DeviceRecord*> inductors = Devices(kInductorList);
    std::vector<std::string> inductorNames;
    std::vector<std::string> currents;
    for (const DeviceRecord* d : inductors) {
      const auto& inductor = static_cast<const InductorInstance&>(*d);
      inductorNames.push_back(DeviceName(instances_, *d));
      currents.push_back(ValueText(Solution(inductor.BranchRow(state_.nodeCount)), setup_.format));
    }
    int n = 8;
    int v = 11;
    for (size_t j = 1; j <= nodes; ++j) n = std::max(n, static_cast<int>(NodeName(j).size()));
    for (const std::string& name : inductorNames) n = std::max(n, static_cast<int>(name.size()));
    for (const std::string& text : voltages) v = std::max(v, static_cast<int>(text.size()));
    for (const std::string& text : currents) v = std::max(v, static_cast<int>(text.size()));
    const int columns = std::max(1, setup_.lineWidth / (v + n + 3));
    out_.Printf("\n");
    if (nodes > 0) {
      out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Voltages");
      Header(nodes, columns, "%-*.*s%c%*.*s ", n, "Node", v, "Voltage");
      Cells(nodes, columns, [&](size_t j) {
        out_.Printf("%-*.*s%c%*s ", n, n, NodeName(j + 1).c_str(), Delimiter(), v, voltages[j].c_str());
      });
    }
    if (!inductors.empty()) {
      out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Inductor Current");
      Header(inductors.size(), columns, "%*.*s%c%*.*s ", n, "Inductor", v, "Current");
      Cells(inductors.size(), columns, [&](size_t k) {
        out_.Printf("%-*.*s%c%*.*s ", n, n, inductorNames[k].c_str(), Delimiter(), v, v, currents[k].c_str());
      });
    }
    const auto& digital = setup_.digitalNodes;
    if (!digital.empty()) {
      int d = 8;
      for (const auto& node : digital) d = std::max(d, static_cast<int>(node.name.size()));
      const int digitalColumns = std::max(1, setup_.lineWidth / (d + 8));
      out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Digital States");
      Header(digital.size(), digitalColumns, "%-*.*s%c%*.*s", d, "Node", 5, "State");
      Cells(digital.size(), digitalColumns, [&](size_t j) {
        const char state[2] = {digital[j].state, 0};
        out_.Printf("%-*.*s%c%-*.*s", d, d, digital[j].name.c_str(), Delimiter(), 5, 5, state);
      });
    }
  }

  std::string NodeName(size_t j) const {
    return j < setup_.analogNodeNames.size() ? setup_.analogNodeNames[j] : std::to_string(j);
  }

  double Solution(int row) const {
    return row >= 0 && static_cast<size_t>(row) < state_.solution.size() ? state_.solution[static_cast<size_t>(row)]
                                                                          : 0.0;
  }

  // Measures (`write` clear) or writes one family's block.
  void Family(const OperatingPointFamily& family, bool write) {
    const std::vector<const DeviceRecord*> devices = Devices(family.deviceList);
    if (devices.empty()) return;
    if (!write) {
      for (const DeviceRecord* d : devices) {
        Measure(DeviceName(instances_, *d));
        for (const auto* rows : {&family.values, &family.powerTerms, &family.pinCurrents}) {
          for (const OperatingPointRow& row : *rows) Measure(ValueText(row.value(*d, state_), setup_.format));
        }
      }
      return;
    }
    out_.Printf("\n");
    out_.PrintCentered(setup_.lineWidth, "%s", family.title);
    for (size_t first = 0; first < devices.size(); first += static_cast<size_t>(perLine_)) {
      const size_t end = std::min(devices.size(), first + static_cast<size_t>(perLine_));
      const std::vector<const DeviceRecord*> group(devices.begin() + static_cast<std::ptrdiff_t>(first),
                                                   devices.begin() + static_cast<std::ptrdiff_t>(end));
      Group(family, group);
    }
  }

  void Group(const OperatingPointFamily& family, const std::vector<const DeviceRecord*>& group) {
    const int w = width_;
    for (size_t i = 0; i < group.size(); ++i) {
      const int cell = i == 0 ? w + 9 : w + 3;
      out_.Printf("%c%*.*s", i == 0 ? ' ' : Delimiter(), cell, cell, DeviceName(instances_, *group[i]).c_str());
    }
    if (family.hasModel &&
        std::any_of(group.begin(), group.end(), [this](const DeviceRecord* d) { return !ModelName(instances_, *d).empty(); })) {
      out_.Printf("\nModel ");
      for (size_t i = 0; i < group.size(); ++i) {
        const std::string model = ModelName(instances_, *group[i]);
        out_.Printf("%c%*.*s", i == 0 ? ' ' : Delimiter(), w + 3, w + 3, model.empty() ? "N\\A" : model.c_str());
      }
    }
    Rows(family.values, group);
    if (!family.powerTerms.empty()) {
      out_.Printf("%s\nPower Terms:", family.powerTermsAfterBlankLine ? "\n" : "");
      Rows(family.powerTerms, group);
    }
    if (!family.pinCurrents.empty()) {
      out_.Printf("\n\nPin Currents:");
      Rows(family.pinCurrents, group);
    }
    if (family.condition != nullptr) {
      if (family.conditionAfterBlankLine) out_.Printf("\n");
      out_.Printf("\nCondition:\nState  ");
      for (const DeviceRecord* d : group) out_.Printf("  %c%*.*s ", Delimiter(), w, w, ConditionName(family.condition(*d)));
    }
    out_.Printf("\n\n");
  }

  void Rows(const std::vector<OperatingPointRow>& rows, const std::vector<const DeviceRecord*>& group) {
    for (const OperatingPointRow& row : rows) {
      out_.Printf("%s", row.label);
      for (const DeviceRecord* d : group) {
        out_.Printf("  %c%*s ", Delimiter(), width_, ValueText(row.value(*d, state_), setup_.format).c_str());
      }
    }
  }

  void Measure(const std::string& text) { width_ = std::max(width_, static_cast<int>(text.size())); }

  CIO& out_;
  const EngineState& state_;
  const OperatingPointReportSetup& setup_;
  const DeviceInstanceIndex instances_;  // the devices' names and models, looked up once each
  int width_ = kMinValueWidth;
  int perLine_ = 1;
};

}  // namespace

const char* ConditionName(int condition) {
  static constexpr const char* kNames[] = {"", "SAT", "ON", "OFF", "HOT", "ZENER", "LIN", "WEAK"};
  return condition >= 1 && condition <= 7 ? kNames[condition] : "";
}

void WriteOperatingPointReport(CIO& out, const EngineState& state, const OperatingPointReportSetup& setup) {
  if (out.mode() != kStreamWrite) return;
  // The report shows an absent conductance as an infinite resistance (1 / 0): the floating-point
  // status it raises that way is the report's, not the run's, whose next solve would take it
  // for a fault of its own and stop.
  std::fexcept_t status_before{};
  std::fegetexceptflag(&status_before, FE_ALL_EXCEPT);
  ReportWriter(out, state, setup).Write();
  std::fesetexceptflag(&status_before, FE_ALL_EXCEPT);
}
