#include "plots/operating_point_report.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_format.h"
#include "core/text_edit.h"
#include "core/text_stream.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/inductor.h"
#include "netlist/device_instance.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kMinValueWidth = 10;
// Fixed decimals, lower-case suffixes.
constexpr int kReportFormatFlags = kFormatLowerSuffix | kFormatFixedDecimals;

// Texts kept one after another in one buffer, each found by where it ends: the report keeps a
// text for every value of every device, and one buffer spares a string for each.
class PackedTexts {
 public:
  void Reserve(size_t count) { ends_.reserve(count); }

  // Appends a value's text. The texts stand in fixed-width columns: the blanks FormatNumber
  // pads with (the unity suffix) are not part of them.
  void AddValue(double value, const FormatCode& format) {
    const size_t start = chars_.size();
    AppendFormattedNumber(chars_, value, format.digits, format.letter, kReportFormatFlags);
    const size_t first = chars_.find_first_not_of(' ', start);
    if (first == std::string::npos) {
      chars_.resize(start);
    } else {
      chars_.erase(start, first - start);
      chars_.resize(chars_.find_last_not_of(' ') + 1);
    }
    ends_.push_back(chars_.size());
  }

  // Appends a copy of text k.
  void AddCopy(size_t k) {
    const size_t begin = k == 0 ? 0 : ends_[k - 1];
    chars_.append(chars_, begin, ends_[k] - begin);
    ends_.push_back(chars_.size());
  }

  std::string_view operator[](size_t k) const {
    const size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(chars_).substr(begin, ends_[k] - begin);
  }

  size_t size() const { return ends_.size(); }

  // The length of the longest text, at least `minimum`.
  int Widest(int minimum) const {
    int widest = minimum;
    for (size_t k = 0; k < ends_.size(); ++k)
      widest = std::max(widest, static_cast<int>((*this)[k].size()));
    return widest;
  }

 private:
  std::string chars_;
  std::vector<size_t> ends_;
};

// As printf's "%-*.*s" with width and precision `width`: at most `width` characters of the text,
// left-justified in `width`. The node part's cells are put together by hand: a circuit of many
// nodes writes thousands of them, and formatting each through printf cost more than the rest of
// the report.
void AppendLeft(std::string& line, std::string_view text, int width) {
  const size_t end = line.size() + static_cast<size_t>(std::max(width, 0));
  line += text;
  StrPadRight(line, end);
}

// As printf's "%*s" (the whole text), or "%*.*s" when `precision` is given: right-justified in
// `width`.
void AppendRight(std::string& line, std::string_view text, int width, int precision = -1) {
  if (precision >= 0) text = text.substr(0, static_cast<size_t>(precision));
  const size_t field = std::max(static_cast<size_t>(std::max(width, 0)), text.size());
  line.resize(line.size() + field, ' ');
  text.copy(line.data() + line.size() - text.size(), text.size());
}

// Whether two values are the same number, bit for bit (so 0 and -0 differ, and a NaN matches
// itself): values that format to the same text.
bool SameValue(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// One value cell of a device row: two blanks, the delimiter, the text right-justified in
// `width` (cut to `precision` when given, as AppendRight) and a blank.
void AppendValueCell(std::string& block, char delimiter, std::string_view text, int width,
                     int precision = -1) {
  block += "  ";
  block += delimiter;
  AppendRight(block, text, width, precision);
  block += ' ';
}

std::string_view DeviceName(const DeviceInstanceIndex& instances, const DeviceRecord& device) {
  const DeviceInstance* instance = instances.Find(&device);
  return instance != nullptr ? std::string_view(instance->qualifiedName) : std::string_view();
}

// The model's name; empty when the part names none.
std::string ModelName(const DeviceInstanceIndex& instances, const DeviceRecord& device) {
  const DeviceInstance* instance = instances.Find(&device);
  return instance != nullptr && instance->model != nullptr ? instance->model->qualifiedName : std::string();
}

std::vector<const DeviceRecord*> Devices(const RunContext& run, int list) {
  std::vector<const DeviceRecord*> devices;
  for (const DeviceRecord* d = run.deviceLists[static_cast<size_t>(list)].items.head; d != nullptr; d = d->next) {
    devices.push_back(d);
  }
  return devices;
}

class OpReport {
 public:
  OpReport(CIO& out, const EngineState& state, const OperatingPointReportSetup& setup)
      : out_(out), state_(state), setup_(setup), instances_(state.run) {}

  void Write() {
    out_.Printf("\n");
    out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Values");
    WriteOperatingPointNodes();
    // Format and measure every family first, so that all of them share one column width.
    const std::span<const OperatingPointFamily> families = OperatingPointFamilies();
    std::vector<FamilyTexts> texts;
    texts.reserve(families.size());
    for (const OperatingPointFamily& family : families) texts.push_back(FormatFamily(family));
    perLine_ = std::max(1, (setup_.lineWidth - 6) / (width_ + 4));
    for (size_t k = 0; k < families.size(); ++k) Family(families[k], texts[k]);
  }

 private:
  // One family's devices, their names and their values' texts, made once for measuring and
  // writing: per device its values, power terms and pin currents, in that order. The names are
  // the part-name list's own texts, which stay while the report is written.
  struct FamilyTexts {
    std::vector<const DeviceRecord*> devices;
    std::vector<std::string_view> names;
    PackedTexts values;
    size_t perDevice = 0;
  };

  char Delimiter() const { return setup_.delimiter; }

  // The cells of one section of the node part, `columns` to a line: `cell(j, line)` appends cell
  // j to the line, which goes out whole.
  template <class Cell>
  void Cells(size_t count, int columns, Cell cell) {
    std::string& line = block_;
    line.clear();
    for (size_t j = 0; j < count; ++j) {
      if (j % static_cast<size_t>(columns) != 0) line += Delimiter();
      cell(j, line);
      if ((j + 1) % static_cast<size_t>(columns) == 0) {
        line += '\n';
        out_.Write(line);
        line.clear();
      }
    }
    if (count % static_cast<size_t>(columns) != 0) line += '\n';
    line += '\n';
    out_.Write(line);
  }

  void Header(size_t count, int columns, const char* format, int nameWidth, const char* name, int valueWidth,
              const char* value) {
    for (size_t j = 0; j < std::min(count, static_cast<size_t>(columns)); ++j) {
      if (j != 0) out_.Printf("%c", Delimiter());
      out_.Printf(format, nameWidth, nameWidth, name, Delimiter(), valueWidth, valueWidth, value);
    }
    out_.Printf("\n");
  }

  void WriteOperatingPointNodes() {
    const size_t nodes = static_cast<size_t>(std::max(0, state_.nodeCount));
    PackedTexts voltages;
    voltages.Reserve(nodes);
    for (size_t j = 1; j <= nodes; ++j) {
      // Neighbouring nodes often stand at the same voltage: its text is copied, not made again.
      const double value = Solution(static_cast<int>(j));
      if (j > 1 && SameValue(value, Solution(static_cast<int>(j - 1))))
        voltages.AddCopy(j - 2);
      else
        voltages.AddValue(value, setup_.format);
    }
    const std::vector<const DeviceRecord*> inductors = Devices(state_.run, kInductorList);
    std::vector<std::string_view> inductorNames;
    PackedTexts currents;
    for (const DeviceRecord* d : inductors) {
      const auto& inductor = static_cast<const InductorInstance&>(*d);
      inductorNames.push_back(DeviceName(instances_, *d));
      currents.AddValue(Solution(inductor.BranchRow(state_.nodeCount)), setup_.format);
    }
    int n = 8;
    for (size_t j = 1; j <= nodes; ++j) n = std::max(n, static_cast<int>(NodeNameLength(j)));
    for (const std::string_view name : inductorNames) n = std::max(n, static_cast<int>(name.size()));
    const int v = std::max(voltages.Widest(11), currents.Widest(11));
    const int columns = std::max(1, setup_.lineWidth / (v + n + 3));
    out_.Printf("\n");
    if (nodes > 0) {
      out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Voltages");
      Header(nodes, columns, "%-*.*s%c%*.*s ", n, "Node", v, "Voltage");
      Cells(nodes, columns, [&](size_t j, std::string& line) {
        AppendLeft(line, NodeName(j + 1), n);
        line += Delimiter();
        AppendRight(line, voltages[j], v);
        line += ' ';
      });
    }
    if (!inductors.empty()) {
      out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Inductor Current");
      Header(inductors.size(), columns, "%*.*s%c%*.*s ", n, "Inductor", v, "Current");
      Cells(inductors.size(), columns, [&](size_t k, std::string& line) {
        AppendLeft(line, inductorNames[k], n);
        line += Delimiter();
        AppendRight(line, currents[k], v, v);
        line += ' ';
      });
    }
    const auto& digital = setup_.digitalNodes;
    if (!digital.empty()) {
      int d = 8;
      for (const auto& node : digital) d = std::max(d, static_cast<int>(node.name.size()));
      const int digitalColumns = std::max(1, setup_.lineWidth / (d + 8));
      out_.PrintCentered(setup_.lineWidth, "%s", "DC Operating Point Digital States");
      Header(digital.size(), digitalColumns, "%-*.*s%c%*.*s", d, "Node", 5, "State");
      Cells(digital.size(), digitalColumns, [&](size_t j, std::string& line) {
        const char state[2] = {digital[j].state, 0};
        AppendLeft(line, digital[j].name, d);
        line += Delimiter();
        AppendLeft(line, state, 5);
      });
    }
  }

  bool NodeNamed(size_t j) const { return setup_.analogNodeNames != nullptr && j < setup_.analogNodeNames->size(); }

  std::string NodeName(size_t j) const { return NodeNamed(j) ? (*setup_.analogNodeNames)[j] : std::to_string(j); }

  size_t NodeNameLength(size_t j) const {
    return NodeNamed(j) ? (*setup_.analogNodeNames)[j].size() : std::to_string(j).size();
  }

  double Solution(int row) const {
    return row >= 0 && static_cast<size_t>(row) < state_.solution.size() ? state_.solution[static_cast<size_t>(row)]
                                                                          : 0.0;
  }

  FamilyTexts FormatFamily(const OperatingPointFamily& family) {
    FamilyTexts texts;
    texts.devices = Devices(state_.run, family.deviceList);
    texts.perDevice = family.values.size() + family.powerTerms.size() + family.pinCurrents.size();
    texts.names.reserve(texts.devices.size());
    texts.values.Reserve(texts.devices.size() * texts.perDevice);
    // A row's value is often the same for one device as for the one before (the equal parts of a
    // ladder): its text is then copied rather than made again.
    std::vector<double> previous(texts.perDevice);
    for (const DeviceRecord* d : texts.devices) {
      texts.names.push_back(DeviceName(instances_, *d));
      Measure(texts.names.back());
      size_t r = 0;
      for (const auto* rows : {&family.values, &family.powerTerms, &family.pinCurrents}) {
        for (const OperatingPointRow& row : *rows) {
          const double value = row.value(*d, state_);
          if (texts.values.size() >= texts.perDevice && SameValue(value, previous[r]))
            texts.values.AddCopy(texts.values.size() - texts.perDevice);
          else
            texts.values.AddValue(value, setup_.format);
          previous[r++] = value;
        }
      }
    }
    width_ = texts.values.Widest(width_);
    return texts;
  }

  // Writes one family's block.
  void Family(const OperatingPointFamily& family, const FamilyTexts& texts) {
    if (texts.devices.empty()) return;
    out_.Printf("\n");
    out_.PrintCentered(setup_.lineWidth, "%s", family.title);
    for (size_t first = 0; first < texts.devices.size(); first += static_cast<size_t>(perLine_)) {
      const size_t end = std::min(texts.devices.size(), first + static_cast<size_t>(perLine_));
      Group(family, texts, first, end);
    }
  }

  // One group of a family's devices, put together as one block of text and written at once.
  void Group(const OperatingPointFamily& family, const FamilyTexts& texts, size_t first, size_t end) {
    const int w = width_;
    const std::span<const DeviceRecord* const> group(texts.devices.data() + first, end - first);
    std::string& block = block_;
    block.clear();
    for (size_t i = 0; i < group.size(); ++i) {
      const int cell = i == 0 ? w + 9 : w + 3;
      block += i == 0 ? ' ' : Delimiter();
      AppendRight(block, texts.names[first + i], cell, cell);
    }
    if (FamilyHasModel(family) &&
        std::any_of(group.begin(), group.end(), [this](const DeviceRecord* d) { return !ModelName(instances_, *d).empty(); })) {
      block += "\nModel ";
      for (size_t i = 0; i < group.size(); ++i) {
        const std::string model = ModelName(instances_, *group[i]);
        block += i == 0 ? ' ' : Delimiter();
        AppendRight(block, model.empty() ? "N\\A" : model, w + 3, w + 3);
      }
    }
    // The texts of row `r` of the device's rows (values, power terms, pin currents in turn).
    const auto text = [&](size_t device, size_t r) {
      return texts.values[device * texts.perDevice + r];
    };
    size_t row = 0;
    Rows(family.values, first, end, row, text, block);
    if (!family.powerTerms.empty()) {
      if (family.powerTermsAfterBlankLine) block += '\n';
      block += "\nPower Terms:";
      Rows(family.powerTerms, first, end, row, text, block);
    }
    if (!family.pinCurrents.empty()) {
      block += "\n\nPin Currents:";
      Rows(family.pinCurrents, first, end, row, text, block);
    }
    if (family.condition != nullptr) {
      if (family.conditionAfterBlankLine) block += '\n';
      block += "\nCondition:\nState  ";
      for (const DeviceRecord* d : group) {
        AppendValueCell(block, Delimiter(), ConditionName(family.condition(*d)), w, w);
      }
    }
    block += "\n\n";
    out_.Write(block);
  }

  // Appends the rows of one list, the texts of devices [first, end); `row` counts the device's
  // rows written so far.
  template <class Text>
  void Rows(const std::vector<OperatingPointRow>& rows, size_t first, size_t end, size_t& row, const Text& text,
            std::string& block) {
    for (const OperatingPointRow& r : rows) {
      block += r.label;
      for (size_t d = first; d < end; ++d)
        AppendValueCell(block, Delimiter(), text(d, row), width_);
      ++row;
    }
  }

  void Measure(std::string_view text) { width_ = std::max(width_, static_cast<int>(text.size())); }

  CIO& out_;
  const EngineState& state_;
  const OperatingPointReportSetup& setup_;
  const DeviceInstanceIndex instances_;  // the devices' names and models, looked up once each
  int width_ = kMinValueWidth;
  int perLine_ = 1;
  std::string block_;  // the text of a line or block being put together, its room kept between them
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
  OpReport(out, state, setup).Write();
  std::fesetexceptflag(&status_before, FE_ALL_EXCEPT);
}
