/*
 * Binds part functions in an expression, such as a voltage or current of a named device or of the
 * device between two nodes, to the solution. FinishPartFunction finds the device through the
 * SolutionView, has PartQuantity build work ops for the quantity, and puts them in place of the
 * argument list. PartQuantity emits each node read through EmitNodeOp, which picks the op for the
 * analysis. Nothing is evaluated here: the ops carry addresses, indices or states taken from the
 * view, so what they point to must outlive their use. An empty op list means that the device has
 * no such quantity.
 */
#include "engine/solution_name_binder.h"

#include <iterator>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_kinds.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_error_report.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_parse_request.h"
#include "expr/expr_symbol_table.h"

namespace {

// Class-word bits of the kinds whose voltage is read between two of their nodes.
constexpr uint32_t kClassTwoPort = kExpressionBitsTwoPort;
constexpr uint32_t kClassTwoTerminal = kExpressionBitsTwoTerminal;
// Compared for equality rather than used as a mask, so even a part whose class word is 0 passes.
constexpr uint32_t kAnyPart = 0xFFFFFFFFu;

// How expressions read a bound device: its device list's row of the installed kind table; a
// device of no list, or of a list without a row, reads nothing by kind.
ExpressionReading ReadingOf(const BoundDevice& device) {
  // The list number is checked before it is used to look up the table, and a missing row gives a
  // default reading instead of a null pointer.
  const DeviceKindRow* row = device.list >= 0 && device.list < kDeviceListCount ? DeviceKindOf(device.list) : nullptr;
  return row != nullptr ? row->expression : ExpressionReading{};
}

// The device classes searched between two nodes, in search order.
constexpr uint32_t kBetweenNodesClasses[] = {0x8, 0x2, 0x4, 0x1, 0x800, 0x400, 0x100, 0x1000, 0x4000};

// Whether the expression compiles for an AC analysis: the context it binds to runs one.
bool InAcAnalysis(const ExprParse& request) { return request.context->values.runningAnalysisKind == 1; }

// Operators and parentheses leave the operand at its default; value ops pass an address or a
// device.
ExprWorkOp WorkOpSolutionNameBinder(int opcode, int precedence, ExprOperand operand = {}) {
  ExprWorkOp op;
  op.opcode = opcode;
  op.precedence = precedence;
  op.operand = operand;
  return op;
}

// Divide ranks above subtract, so a node difference that is to be divided needs parentheses around
// it, as in the resistor current below.
constexpr int kPrecedenceSubtract = 10;
constexpr int kPrecedenceDivide = 11;

}  // namespace

// With `report` false the error number comes back without a call to ReportExprError, so a caller
// can try a name quietly. The reserved-name test comes first: a part that bears a reserved name
// gets that error even if it exists. `part` may already be filled when the class test fails, so
// use it only after kOk.
int FindPartForFunction(ExprParse& request, const SolutionView& view, std::string_view name,
                        std::string_view function, uint32_t deviceClasses, BoundDevice& part, bool report) {
  auto fail = [&](int id, std::initializer_list<std::string_view> texts) {
    return report ? ReportExprError(request, id, texts) : id;
  };
  if (IsExprReservedName(name, false)) return fail(kExprErrorReservedName, {name});
  if (!view.FindPart(name, request.scope, part)) return fail(kExprErrorLabelNotFound, {name, function});
  if (deviceClasses != kAnyPart && !(part.classWord & deviceClasses)) {
    return fail(kExprErrorIllegalPartExpression, {function, name});
  }
  return kOk;
}

int FindDeviceBetweenNodes(ExprParse& request, const SolutionView& view, int a, int b,
                           std::string_view textA, std::string_view textB, uint32_t deviceClasses,
                           BoundDevice& device, bool& reversed) {
  // Matches are counted over all the classes searched, and anything but exactly one is an error.
  // Two enabled resistors in parallel between the nodes fail, and so does a resistor beside a
  // capacitor if the mask admits both. The outputs therefore mean something only after kOk.
  int matches = 0;
  std::vector<DeviceBetweenNodes> devices;
  for (uint32_t deviceClass : kBetweenNodesClasses) {
    // A class bit that is absent from kBetweenNodesClasses is not searched, so a function limited
    // to such a class finds no device between nodes.
    if (!(deviceClasses & deviceClass)) continue;
    devices.clear();
    view.ListDevices(deviceClass, devices);
    for (const DeviceBetweenNodes& d : devices) {
      // A disabled device does not count, so it cannot make an otherwise single match ambiguous.
      if (!d.enabled) continue;
      const bool inOrder = d.node[0] == a && d.node[1] == b;
      if (!inOrder && !(d.node[0] == b && d.node[1] == a)) continue;
      ++matches;
      device = d.device;  // the last match is the one kept
      reversed = inOrder;
    }
  }
  if (matches == 0) return ReportExprError(request, kExprErrorNoDeviceBetweenNodes, {textA, textB});
  if (matches > 1) return ReportExprError(request, kExprErrorSeveralDevicesBetweenNodes, {textA, textB});
  return kOk;
}

int SolutionNameBinder::FindNodeIndexByName(std::string_view name, int scope) const {
  return view_.FindNodeByName(name, scope);
}

int SolutionNameBinder::NodeCount(bool digital) const { return view_.NodeCount(digital); }

// Fills the op in place for one node. The analysis kind is looked up now, not at evaluation, so an
// op built for AC keeps its node index while the others keep an address or a state. The digital
// test precedes the AC test, so a digital node is read by its state in any analysis.
void SolutionNameBinder::EmitNodeOp(ExprParse& request, ExprWorkOp& op, int node, bool digital) const {
  op.precedence = kPrecedenceOperand;
  if (node < 0) {
    op.opcode = kOpValue;
    op.operand = ExprOperand::Address(nullptr);  // replaced by the part's quantity, or reported
  } else if (digital) {
    op.opcode = kOpDigitalNode;
    op.operand = ExprOperand();
    op.operand.digitalState = view_.DigitalNodeState(node);
  } else if (InAcAnalysis(request)) {
    op.opcode = kOpAcNodeVoltage;
    op.operand = ExprOperand::Index(node);
  } else {
    op.opcode = kOpValue;
    op.operand = ExprOperand::Address(view_.SolutionEntry(node));
  }
}

namespace {

// Builds the ops that replace a part function's argument list.
class PartQuantity {
 public:
  // Keeps references only, so the object must not outlive the binder, the view or the request.
  PartQuantity(const SolutionNameBinder& binder, const SolutionView& view, ExprParse& request)
      : binder_(binder), view_(view), request_(request) {}

  // Stays empty when the device lacks the quantity; FinishPartFunction takes that as nothing
  // bound, so a method must not leave half an expression here.
  std::vector<ExprWorkOp> ops;

  void Node(int node) {
    ExprWorkOp op;
    binder_.EmitNodeOp(request_, op, node, false);
    ops.push_back(op);
  }
  // V(a) - V(b); V(a) alone when b is ground.
  void VoltageDifference(int a, int b) {
    // No parentheses are added, because the ops end up between the argument list's own "(" and
    // ")". Nodes 3 and 5 give V(3) - V(5); nodes 3 and 0 give V(3) alone.
    Node(a);
    if (b != 0) {
      ops.push_back(WorkOpSolutionNameBinder(kOpSubtract, kPrecedenceSubtract));
      Node(b);
    }
  }
  void Value(const double* address, bool complex = false) {
    // A null address adds no op, which is how a quantity the device does not have leaves the list
    // empty.
    if (address) ops.push_back(WorkOpSolutionNameBinder(complex ? kOpComplexValue : kOpValue, kPrecedenceOperand, ExprOperand::Address(address)));
  }
  void Branch(int index) {
    // Branch currents are read by index in the same way as node voltages, so they follow the same
    // AC or address choice. A negative index means no branch and adds nothing.
    if (index >= 0) Node(index);
  }

  void Voltage(const BoundDevice& d, const char letters[2]) {
    const ExpressionVoltage reading = ReadingOf(d).voltage;
    // Line ports are tested before the class bits, so their letters decide even if the class word
    // has a two-terminal or two-port bit. The letters A and P read port A's plus node, B and M
    // port B's minus node, and A with neither P nor M the difference across port A.
    if (reading == ExpressionVoltage::kLinePorts) {
      const bool portA = letters[0] == 'A';
      const int plus = view_.DeviceNode(d, portA ? DeviceNodeRole::kPortAPlus : DeviceNodeRole::kPortBPlus);
      const int minus = view_.DeviceNode(d, portA ? DeviceNodeRole::kPortAMinus : DeviceNodeRole::kPortBMinus);
      if (letters[1] == 'P') {
        Node(plus);
      } else if (letters[1] == 'M') {
        Node(minus);
      } else {
        VoltageDifference(plus, minus);
      }
    } else if (d.classWord & kClassTwoTerminal) {
      VoltageDifference(view_.DeviceNode(d, DeviceNodeRole::kFirst), view_.DeviceNode(d, DeviceNodeRole::kSecond));
    } else if (d.classWord & kClassTwoPort) {
      if (reading == ExpressionVoltage::kControlledNodes) {
        VoltageDifference(view_.DeviceNode(d, DeviceNodeRole::kControlledPlus),
                          view_.DeviceNode(d, DeviceNodeRole::kControlledMinus));
      } else if (reading == ExpressionVoltage::kFirstTwoNodes) {
        VoltageDifference(view_.DeviceNode(d, DeviceNodeRole::kFirst), view_.DeviceNode(d, DeviceNodeRole::kSecond));
      }
    } else {
      const int first = view_.TerminalNode(d, letters[0]);
      // One letter reads the terminal against ground, and two read the difference: B and E give
      // V(B) - V(E). For an opamp reading, a second letter counts only if it is M; any other
      // leaves the first terminal against ground.
      const bool second =
          letters[1] != 0 && (reading != ExpressionVoltage::kOpampTerminals || letters[1] == 'M');
      VoltageDifference(first, second ? view_.TerminalNode(d, letters[1]) : 0);
    }
  }

  void Current(const BoundDevice& d, const char letters[2], bool reversed) {
    const bool ac = InAcAnalysis(request_);
    switch (ReadingOf(d).current) {
      case ExpressionCurrent::kNone: return;
      case ExpressionCurrent::kResistor: {
        // Fetched before any op is pushed, so a missing resistance returns with the list still
        // empty.
        const double* r = view_.DeviceValue(d, DeviceQuantity::kResistance, 0, 0, false);
        if (!r) return;
        int first = view_.DeviceNode(d, DeviceNodeRole::kFirst);
        int second = view_.DeviceNode(d, DeviceNodeRole::kSecond);
        if (reversed) std::swap(first, second);
        // Builds (V(first) - V(second)) / R. With nodes at 5 V and 2 V and 1000 ohms this gives
        // 0.003 A; without the parentheses only the second voltage would be divided.
        ops.push_back(WorkOpSolutionNameBinder(kOpOpenParen, kPrecedenceParenthesis));
        Node(first);
        ops.push_back(WorkOpSolutionNameBinder(kOpSubtract, kPrecedenceSubtract));
        Node(second);
        ops.push_back(WorkOpSolutionNameBinder(kOpCloseParen, kPrecedenceParenthesis));
        ops.push_back(WorkOpSolutionNameBinder(kOpDivide, kPrecedenceDivide));
        Value(r);
        return;  // the nodes are exchanged instead of negating
      }
      case ExpressionCurrent::kBranch: Branch(view_.BranchIndex(d, 0)); break;
      case ExpressionCurrent::kLinePort: Branch(view_.BranchIndex(d, letters[0])); break;
      case ExpressionCurrent::kStored: Value(view_.DeviceValue(d, DeviceQuantity::kCurrent, 0, 0, ac), ac); break;
      case ExpressionCurrent::kOutput: {
        // The output branch is preferred, and the stored current is read only when the device has
        // no such branch.
        const int output = view_.BranchIndex(d, kOutputBranch);
        if (output >= 0) {
          Branch(output);
        } else {
          Value(view_.DeviceValue(d, DeviceQuantity::kCurrent, 0, 0, ac), ac);
        }
        break;
      }
      case ExpressionCurrent::kTerminal:
        Value(view_.DeviceValue(d, DeviceQuantity::kTerminalCurrent, letters[0], 0, ac), ac);
        break;
    }
    // Wraps the whole reading as -( ... ). The empty test keeps a missing current from turning
    // into a negated nothing, which would no longer look unbound.
    if (reversed && !ops.empty()) {
      ops.insert(ops.begin(), {WorkOpSolutionNameBinder(kOpNegate, kPrecedenceUnary), WorkOpSolutionNameBinder(kOpOpenParen, kPrecedenceParenthesis)});
      ops.push_back(WorkOpSolutionNameBinder(kOpCloseParen, kPrecedenceParenthesis));
    }
  }

  void Stored(const BoundDevice& d, DeviceQuantity quantity, const char letters[2]) {
    // Asks for the real value in every analysis, unlike the currents, which turn complex under AC.
    Value(view_.DeviceValue(d, quantity, letters[0], letters[1], false));
  }

  void Power(const BoundDevice& d, char letter) {
    // A letter other than G, D or S adds no op, so the call ends as an unbound name.
    switch (letter) {
      case 'G': Value(view_.DeviceValue(d, DeviceQuantity::kPowerGenerated, 0, 0, false)); break;
      case 'D': Value(view_.DeviceValue(d, DeviceQuantity::kPowerDissipated, 0, 0, false)); break;
      case 'S': Value(view_.DeviceValue(d, DeviceQuantity::kPowerStored, 0, 0, false)); break;
      default: break;
    }
  }

  // The core itself; the B or H op before the list reads its field.
  void Core(const BoundDevice& d) {
    const void* core = view_.MagneticCore(d);
    if (!core) return;
    ExprOperand operand;
    operand.device = core;
    ops.push_back(WorkOpSolutionNameBinder(kOpDevice, kPrecedenceOperand, operand));
  }

 private:
  const SolutionNameBinder& binder_;
  const SolutionView& view_;
  ExprParse& request_;
};

}  // namespace

int SolutionNameBinder::FinishPartFunction(ExprParse& request, const ExprPartCall& call) const {
  const ExprSymbol& row = *call.row;
  const int opcode = row.opcode;
  BoundDevice device;
  bool reversed = false;
  if (call.argCount >= 2) {
    for (int k = 0; k < 2; ++k) {
      // A negative node is a name that did not resolve. It is reported here because the search
      // would otherwise compare it with device nodes and blame a missing device.
      if (call.argNode[k] < 0) {
        return ReportExprError(request, kExprErrorUnknownIdentifier, {call.argText[k], request.text});
      }
    }
    if (int r = FindDeviceBetweenNodes(request, view_, call.argNode[0], call.argNode[1], call.argText[0],
                                       call.argText[1], row.deviceClasses, device, reversed)) {
      return r;
    }
  } else if (int r = FindPartForFunction(request, view_, call.argText[0], row.name, row.deviceClasses, device,
                                         true)) {
    return r;
  }

  PartQuantity quantity(*this, view_, request);
  const char* letters = call.terminalLetters;
  switch (opcode) {
    case kOpVoltage: quantity.Voltage(device, letters); break;
    case kOpCurrent:
      quantity.Current(device, letters, reversed);
      // The use is marked only when the request asks for it and a current was really bound.
      if (request.deviceUseFlag && !quantity.ops.empty()) view_.MarkDeviceUse(device, false);
      break;
    case kOpCharge: quantity.Stored(device, DeviceQuantity::kCharge, letters); break;
    case kOpCapacitance: quantity.Stored(device, DeviceQuantity::kCapacitance, letters); break;
    case kOpFlux: quantity.Stored(device, DeviceQuantity::kFlux, letters); break;
    case kOpInductance: quantity.Stored(device, DeviceQuantity::kInductance, letters); break;
    case kOpResistance: quantity.Stored(device, DeviceQuantity::kResistance, letters); break;
    case kOpPartPower:
      quantity.Power(device, letters[0]);
      if (request.deviceUseFlag && !quantity.ops.empty()) view_.MarkDeviceUse(device, true);
      break;
    case kOpFluxDensity:
    case kOpFieldStrength: quantity.Core(device); break;
    default: break;
  }
  // Nothing bound leaves the name's placeholder, which the compiler reports as unknown.
  if (quantity.ops.empty()) return kOk;

  // Replace what lies between the list's "(" and its ")" by the quantity's ops.
  std::vector<ExprWorkOp>& ops = *request.workOps;
  // The op at firstOpIndex must be the list's "(" and the last op its ")", with both present, or
  // the erased range would be invalid. With ops f ( x ) and firstOpIndex 1, the erase leaves f ( )
  // and the insert at position 2 gives f ( V3 - V5 ). The kept parentheses shield the quantity
  // from operators outside.
  const auto open = ops.begin() + static_cast<std::ptrdiff_t>(call.firstOpIndex);
  ops.erase(open + 1, ops.end() - 1);
  ops.insert(ops.begin() + static_cast<std::ptrdiff_t>(call.firstOpIndex) + 1, quantity.ops.begin(),
             quantity.ops.end());
  return kOk;
}
