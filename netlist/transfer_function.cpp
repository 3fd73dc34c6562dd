#include "netlist/transfer_function.h"

#include <cctype>
#include <optional>
#include <vector>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/function_source.h"
#include "models/independent_source.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/device_links.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/quiet_operating_point.h"
#include "netlist/sim_model.h"

namespace {

// The component kinds an input source may be.
constexpr int kSpiceCurrentSource = 11;
constexpr int kPulseSource = 13;
constexpr int kSineSource = 17;
constexpr int kSpiceVoltageSource = 30;
constexpr int kCurrentFunctionSource = 35;
constexpr int kVoltageFunctionSource = 37;

bool IsCurrentInput(int kind) { return kind == kSpiceCurrentSource || kind == kCurrentFunctionSource; }

// The built part of that name, among the whole netlist.
const DeviceInstance* FindTfSourcePart(const RunContext& run, std::string_view name) {
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    if (EqualsNoCase(instance.qualifiedName, name)) return &instance;
  }
  return nullptr;
}

// Raises a source by kTransferStep for one run and puts it back afterwards. A SPICE source is
// raised in the value its operating point takes: the DC value, or the first value of its PULSE,
// SIN, EXP or SFFM; the pulse and sine sources in the first parameter of their model; the
// function sources through their own flag.
class RaisedSource {
 public:
  // Whether the part is an input source that can be raised.
  static bool CanRaise(const DeviceInstance& part) { return Target(part) != nullptr || FunctionOf(part) != nullptr; }

  explicit RaisedSource(const DeviceInstance* part) {
    if (part == nullptr) return;
    function_ = FunctionOf(*part);
    if (function_ != nullptr) {
      function_->transferInput = true;
      return;
    }
    target_ = Target(*part);
    if (target_ != nullptr) {
      saved_ = *target_;
      *target_ += kTransferStep;
    }
  }
  ~RaisedSource() {
    if (function_ != nullptr) function_->transferInput = false;
    if (target_ != nullptr) *target_ = saved_;
  }
  RaisedSource(const RaisedSource&) = delete;
  RaisedSource& operator=(const RaisedSource&) = delete;

 private:
  static double* Target(const DeviceInstance& part) {
    if (part.kind == kSpiceVoltageSource || part.kind == kSpiceCurrentSource) {
      auto* source = static_cast<TimeSource*>(part.device);
      if (source == nullptr) return nullptr;
      switch (source->wave.waveKind) {
        case kWaveDc: return &source->wave.dcValue;
        case kWavePulse:
        case kWaveSin:
        case kWaveExp:
        case kWaveSffm: return &source->wave.params[0];
        default: return nullptr;  // a PWL's points are made from its text at the run's start
      }
    }
    if ((part.kind == kPulseSource || part.kind == kSineSource) && part.model != nullptr && !part.model->values.empty()) {
      return &part.model->values[0];
    }
    return nullptr;
  }
  static FunctionSource* FunctionOf(const DeviceInstance& part) {
    if (part.kind != kCurrentFunctionSource && part.kind != kVoltageFunctionSource) return nullptr;
    return static_cast<FunctionSource*>(part.device);
  }

  double* target_ = nullptr;
  double saved_ = 0.0;
  FunctionSource* function_ = nullptr;
};

// The input source, when the name is a part of one of the seven kinds that can be raised.
const DeviceInstance* FindTfSource(const RunContext& run, const std::string& name) {
  std::string wanted = name;
  Trim(wanted);
  if (wanted.empty()) return nullptr;
  const DeviceInstance* part = FindTfSourcePart(run, wanted);
  if (part == nullptr) return nullptr;
  return RaisedSource::CanRaise(*part) ? part : nullptr;
}

// The input quantity of a source that has its own unknowns: the current through a voltage
// source's branch, the voltage across a current source. False (nothing read) for the other kinds.
// With a null engine it only says whether it can.
bool InputQuantityFromSolution(const DeviceInstance& part, const EngineState* engine, double* value = nullptr) {
  int plus = 0;
  int minus = 0;
  int branch = 0;
  if (part.kind == kSpiceVoltageSource || part.kind == kSpiceCurrentSource) {
    const auto* source = static_cast<const TimeSource*>(part.device);
    if (source == nullptr) return false;
    plus = source->plusNode;
    minus = source->minusNode;
    branch = source->isVoltage ? source->branchRow : 0;
  } else if (part.kind == kCurrentFunctionSource || part.kind == kVoltageFunctionSource) {
    const auto* source = static_cast<const FunctionSource*>(part.device);
    if (source == nullptr) return false;
    plus = source->outPlus;
    minus = source->outMinus;
    branch = source->VoltageOutput() ? source->branch : 0;
  } else {
    return false;
  }
  if (engine == nullptr) return true;
  const std::vector<double>& x = engine->solution;
  const auto at = [&](int index) { return index > 0 && static_cast<size_t>(index) < x.size() ? x[static_cast<size_t>(index)] : 0.0; };
  *value = branch > 0 ? at(branch) : at(plus) - at(minus);
  return true;
}

// One operating point with the input source as it stands or, with `perturb`, raised for this
// solve only: the values of the expressions, and then the input quantity when the source gives
// it from its own unknowns (the expressions ask for it otherwise).
int RunTfPoint(QuietOperatingPoint& point, const std::vector<std::string>& expressions, const DeviceInstance* source,
               bool perturb, std::vector<double>& values) {
  std::optional<RaisedSource> raise;
  if (perturb) raise.emplace(source);
  const int result = point.Solve(expressions, values);
  if (result == kOk && source != nullptr && expressions.size() == 1) {
    values.push_back(0.0);
    InputQuantityFromSolution(*source, point.Engine(), &values.back());
  }
  return result;
}

// The text of a difference quotient: "%g", or "inf" when the difference is 0.
std::string QuotientText(double numerator, double difference, double& value) {
  if (difference == 0.0) {
    value = 0.0;
    return "inf";
  }
  value = numerator / difference;
  return StrSprintf("%g", value);
}

// The text an error leaves in a result field.
std::string TransferErrorText(int error) {
  if (error == kErrorReported) return "Error";
  int id = error;
  return FormatErrorMessage(id).text;
}

// The form of the output expression for its output impedance.
struct OutputForm {
  enum Kind { kNone, kVoltage, kSourceCurrent } kind = kNone;
  std::string first;   // V(first[,second]) or I(first)
  std::string second;
};

OutputForm ParseOutputForm(const std::string& output) {
  OutputForm form;
  std::string text = output;
  Trim(text);
  if (text.size() < 4 || text[1] != '(' || text.back() != ')') return form;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  std::string inside = text.substr(2, text.size() - 3);
  if (inside.find_first_of("()") != std::string::npos) return form;
  if (letter == 'V') {
    const size_t comma = inside.find(',');
    form.first = inside.substr(0, comma);
    if (comma != std::string::npos) form.second = inside.substr(comma + 1);
    Trim(form.first);
    Trim(form.second);
    if (form.first.empty() || (comma != std::string::npos && form.second.empty())) return form;
    form.kind = OutputForm::kVoltage;
  } else if (letter == 'I') {
    form.first = inside;
    Trim(form.first);
    if (!form.first.empty() && form.first.find(',') == std::string::npos) form.kind = OutputForm::kSourceCurrent;
  }
  return form;
}

// The output impedance by the form of the output. The text stays empty when there is nothing to
// show (no input source).
void MeasureOutputImpedance(Circuit& circuit, const std::string& output, double nominal,
                            TransferFunctionResult& result, RunStatus* status) {
  const OutputForm form = ParseOutputForm(output);
  if (form.kind == OutputForm::kSourceCurrent) {
    // The output's own voltage source is raised; the output is its current.
    QuietOperatingPoint point(circuit, status);
    if (const int error = point.BeginServiceRun(); error != kOk) {
      result.outputImpedanceText = TransferErrorText(error);
      return;
    }
    const DeviceInstance* source = FindTfSourcePart(point.Driver().Context(), form.first);
    if (source == nullptr || IsCurrentInput(source->kind) || !RaisedSource::CanRaise(*source)) {
      result.outputImpedanceText = "N/A";
      return;
    }
    std::vector<double> z0;
    std::vector<double> z1;
    int error = point.Solve({output}, z0);
    if (error == kOk) {
      const RaisedSource raised(source);
      error = point.Solve({output}, z1);
    }
    if (error != kOk) {
      result.outputImpedanceText = TransferErrorText(error);
      return;
    }
    result.outputImpedanceText = QuotientText(kTransferStep, z0[0] - z1[0], result.outputImpedance);
    return;
  }
  if (form.kind != OutputForm::kVoltage) {
    result.outputImpedanceText = "N/A";
    return;
  }
  // A test voltage source holds the output at its nominal value, then 1e-6 higher; the change of
  // its current gives the impedance the output shows.
  TransferTestSource test;
  test.plusNode = form.first;
  test.minusNode = form.second;
  test.value = nominal;
  CircuitBuildState& build = CircuitBuild(circuit);
  build.transferFunctionRequested = true;
  build.transferTestSource = &test;
  QuietOperatingPoint point(circuit, status);
  const int built = point.BeginServiceRun();
  build.transferFunctionRequested = false;
  build.transferTestSource = nullptr;
  if (test.heldByVoltageSource) {
    result.outputImpedance = 0.0;
    result.outputImpedanceText = "0";
    return;
  }
  if (built != kOk) {
    result.outputImpedanceText = TransferErrorText(built);
    return;
  }
  if (!test.possible || test.made == nullptr) {
    result.outputImpedanceText = "N/A";
    return;
  }
  std::vector<double> none;
  double z0 = 0.0;
  double z1 = 0.0;
  int error = point.Solve({}, none);
  if (error == kOk) {
    z0 = point.Engine()->solution[static_cast<size_t>(test.made->branchRow)];
    test.made->wave.dcValue = nominal + kTransferStep;
    error = point.Solve({}, none);
    z1 = point.Engine()->solution[static_cast<size_t>(test.made->branchRow)];
  }
  if (error != kOk) {
    result.outputImpedanceText = TransferErrorText(error);
    return;
  }
  result.outputImpedanceText = QuotientText(kTransferStep, z0 - z1, result.outputImpedance);
}

}  // namespace

void PrepareTfOutputImpedance(NetlistBuildState& build, Circuit& circuit) {
  TransferTestSource* test = CircuitBuild(circuit).transferTestSource;
  if (test == nullptr) return;
  test->made = nullptr;
  const int plus = FindNodeNumberByName(circuit, test->plusNode, kCircuitScope, false);
  const int minus = test->minusNode.empty() ? 0 : FindNodeNumberByName(circuit, test->minusNode, kCircuitScope, false);
  if (plus < 0 || minus < 0 || plus == minus) {
    test->possible = false;
    return;
  }
  // A voltage source across the same two nodes already holds the output: the test source would
  // close a loop of voltage sources.
  for (DeviceRecord* d = build.run->deviceLists[kIndependentSourceList].items.head; d != nullptr; d = d->next) {
    const auto& source = static_cast<const TimeSource&>(*d);
    if (source.isVoltage && ((source.plusNode == plus && source.minusNode == minus) ||
                             (source.plusNode == minus && source.minusNode == plus))) {
      test->heldByVoltageSource = true;
      test->possible = false;
      return;
    }
  }
  constexpr int kVoltageSource = 30;
  test->made = AddSourceDevice(build, plus, minus, kVoltageSource, test->value);
  if (test->made == nullptr) test->possible = false;
}

int ComputeTransferFunction(Circuit& circuit, const std::string& output, const std::string& inputSource,
                            TransferFunctionResult& result, RunStatus* status) {
  result = TransferFunctionResult();
  std::vector<double> nominal;
  std::vector<double> raised;
  int kind = 0;
  {
    QuietOperatingPoint point(circuit, status);
    int error = point.BeginServiceRun();
    const DeviceInstance* source = error == kOk ? FindTfSource(point.Driver().Context(), inputSource) : nullptr;
    if (error == kOk && source == nullptr) {
      result.transferText = "Bad source.";
      return kOk;
    }
    std::vector<std::string> expressions{output};
    if (source != nullptr) {
      kind = source->kind;
      // The input quantity: the voltage across a current source, the current through any other;
      // read from the source's own unknowns where it has them (its name may be a node's too).
      if (!InputQuantityFromSolution(*source, nullptr)) {
        expressions.push_back(StrSprintf(IsCurrentInput(kind) ? "V(%s)" : "I(%s)", source->qualifiedName.c_str()));
      }
    }
    if (error == kOk) error = RunTfPoint(point, expressions, source, false, nominal);
    if (error == kOk) error = RunTfPoint(point, expressions, source, true, raised);
    if (error != kOk) {
      result.error = error;
      result.transferText = TransferErrorText(error);
      return error;
    }
  }
  result.sourceFound = true;
  result.transferFunction = (raised[0] - nominal[0]) / kTransferStep;
  result.transferText = StrSprintf("%g", result.transferFunction);
  const double q0 = nominal[1];
  const double q1 = raised[1];
  if (IsCurrentInput(kind)) {
    result.inputImpedance = (q0 - q1) / kTransferStep;
    result.inputImpedanceText = StrSprintf("%g", result.inputImpedance);
  } else {
    result.inputImpedanceText = QuotientText(kTransferStep, q0 - q1, result.inputImpedance);
  }
  MeasureOutputImpedance(circuit, output, nominal[0], result, status);
  return kOk;
}

std::string TransferFunctionText(const std::string& output, const std::string& inputSource,
                                 const TransferFunctionResult& result) {
  std::string text = StrSprintf("Output Expression =%s\r\nInput Source Name =%s", output.c_str(), inputSource.c_str());
  if (!result.transferText.empty()) text += "\r\nTransfer Function =" + result.transferText;
  if (!result.inputImpedanceText.empty()) text += "\r\nInput Impedance =" + result.inputImpedanceText;
  if (!result.outputImpedanceText.empty()) text += "\r\nOutput Impedance =" + result.outputImpedanceText;
  return text;
}
