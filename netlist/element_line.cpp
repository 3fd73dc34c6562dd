#include "netlist/element_line.h"

#include <array>
#include <map>
#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/digital_primitive_line.h"
#include "netlist/dot_commands.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "netlist/spice_reader_state.h"

namespace {

constexpr int kChebyshevId = 10902;       // "%EQuanterel does not support CHEBYSHEV."
constexpr int kMissingNodesId = 10908;    // "%EMissing nodes."
constexpr int kIllegalInputId = 10932;    // "%EIllegal input format. ..."
constexpr int kExpectingButFoundId = 11902;  // "%EExpecting '%s' but found '%s'."

constexpr int kCacheSlots = 10;

// Definition codes the element lines make.
constexpr int kCodeResistor = 2;
constexpr int kCodeInductor = 3;
constexpr int kCodeCapacitor = 4;
constexpr int kCodeDiode = 5;
constexpr int kCodeNpn = 6;
constexpr int kCodePnp = 7;
constexpr int kCodePmos = 8;
constexpr int kCodeNmos = 9;
constexpr int kCodeISpice = 11;
constexpr int kCodeTline = 15;
constexpr int kCodePjfet = 24;
constexpr int kCodeNjfet = 25;
constexpr int kCodeVSpice = 30;
constexpr int kCodeNpn4 = 36;
constexpr int kCodePnp4 = 38;
constexpr int kCodeGaAsFet = 48;
constexpr int kCodeFIofI = 51;
constexpr int kCodeHVofI = 53;
constexpr int kCodeVoltageSwitch = 115;
constexpr int kCodeCurrentSwitch = 116;
constexpr int kCodeCoupling = 123;

// The five definitions of E and G lines: linear, VALUE, TABLE, LAPLACE, FREQ.
constexpr std::array<int, 5> kVoltageControlledCodes = {52, 37, 41, 33, 45};
constexpr std::array<int, 5> kCurrentControlledCodes = {50, 35, 39, 31, 43};

struct ElementState {
  std::array<LibraryComponent*, kCacheSlots> cache = {};
  // The library generation the cache was filled at: a later one may have freed its components.
  uint64_t cacheGeneration = 0;
  // One temporary component per definition code, made when first needed.
  std::array<std::unique_ptr<LibraryComponent>, kComponentDefinitionCount> temporary;
  int autoPartNumber = 1;  // numbers the temporary components' names
  // The components of subcircuit calls, one per pin count: a call has as many pins as its line
  // names nodes.
  std::map<int, std::unique_ptr<LibraryComponent>> callComponents;
};

// Kept per thread, not in the build state: the parts an element line makes point at these
// components, and an open circuit keeps its parts after the build that made them has gone, so the
// components must outlive every build (a build in another thread makes its own).
ElementState& State() {
  static thread_local ElementState state;
  return state;
}

// The token vector of the last statement read, kept for the next one, whose tokens then refill
// its strings instead of making new ones. A statement read while another one is (a line an
// expansion reads) finds it taken and makes a vector of its own.
std::vector<std::string>& SpareLineTokens() {
  static thread_local std::vector<std::string> spare;
  return spare;
}

const std::string kNoLineToken;

// One statement being read: its tokens (a copy the handlers may edit), the position of the next
// token, and the part being made. Its token vector goes back to the spare when it ends.
struct Line {
  NetlistBuildState& build;
  Circuit& circuit;
  const std::string& text;
  std::vector<std::string> tokens;
  size_t pos = 1;
  SchematicItem* part = nullptr;
  int scope = kCircuitScope;

  ~Line() { SpareLineTokens() = std::move(tokens); }

  const std::string& Token(size_t i) const { return i < tokens.size() ? tokens[i] : kNoLineToken; }
  bool Ended() const { return pos >= tokens.size(); }
};

MessageWindow* Owner(const Line& line) { return line.circuit.window; }

const MessageComponent* Subject(const Line& line) { return line.part; }

// Reports a message about the statement: it names the part when one is being made, and the
// statement's place is recorded.
int Fail(const Line& line, int id) {
  if (line.part != nullptr) {
    ShowMessage("dNE", Owner(line), Subject(line), id);
  } else {
    ShowMessage("dtE", Owner(line), line.text, id);
  }
  SetSpiceErrorPositionOfCurrentStatement(line.build.definitions, line.build.reader.lines);
  return kErrorReported;
}

template <class... Args>
int FailWith(const Line& line, int id, const Args&... args) {
  if (line.part != nullptr) {
    ShowMessage("dNE", Owner(line), Subject(line), id, args...);
  } else {
    ShowMessage("dtE", Owner(line), line.text, id, args...);
  }
  SetSpiceErrorPositionOfCurrentStatement(line.build.definitions, line.build.reader.lines);
  return kErrorReported;
}

void SetPartAttribute(Line& line, int id, std::string_view text) {
  if (line.part == nullptr || id == 0) return;
  if (SetAttribute(line.circuit, *line.part, id, text) == nullptr) throw std::bad_alloc();
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Whether a Q line names a substrate node that is not a number: its model name then follows the
// fourth node, so token 5 is a name, and not OFF or an instance keyword with its "=" (IC=,
// AREA=), which follow the model name.
bool NamedSubstrateNode(const Line& line) {
  const std::string& after = line.Token(5);
  if (after.empty() || std::isalpha(static_cast<unsigned char>(after[0])) == 0) return false;
  return after != "OFF" && line.Token(6) != "=";
}

// "^" (not at the start) becomes "**", the power operator of expressions.
std::string CaretToPower(const std::string& value) {
  if (value.find('^', 1) == std::string::npos) return value;
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '^' && i > 0) {
      out += "**";
    } else {
      out += value[i];
    }
  }
  return out;
}

// Sets a value attribute of the part to the value with its carets rewritten (CaretToPower); an
// empty value sets nothing. A value without a caret to rewrite is set as it stands, uncopied.
void SetValueAttribute(Line& line, int id, const std::string& value) {
  if (value.empty()) return;
  if (value.find('^', 1) == std::string::npos) {
    SetPartAttribute(line, id, value);
  } else {
    SetPartAttribute(line, id, CaretToPower(value));
  }
}

// The tokens from pos to the end, a blank after a token unless the token begins with "(", "="
// or ",", or the next token begins with ")", "=" or ",". pos moves to the end.
std::string JoinLineValueTokens(Line& line) { return JoinValueTokens(line.tokens, line.pos); }

int ParseNodeToken(Line& line, int pin) {
  if (line.Ended()) return Fail(line, kMissingNodesId);
  int32_t index = -1;
  const int result = ParseSpiceNodeName(line.build, line.tokens[line.pos], index, line.scope, -1, false);
  if (result != kOk) {
    if (result == kErrorReported) SetSpiceErrorPositionOfCurrentStatement(line.build.definitions, line.build.reader.lines);
    return result;
  }
  line.part->pinNodes[static_cast<size_t>(pin)] = index;
  ++line.pos;
  return kOk;
}

int ParseNodeTokens(Line& line, int count) {
  for (int pin = 0; pin < count; ++pin) {
    if (const int result = ParseNodeToken(line, pin); result != kOk) return result;
  }
  return kOk;
}

int DefinitionPinCount(int code) {
  const ComponentDefinition* definition = FindComponentDefinition(code);
  return definition != nullptr && definition->pinCount > 0 ? definition->pinCount : 0;
}

// A new component item for the statement: on no page, pointing at its statement's line, in the
// statement's scope, with its PART name. Null when memory runs out.
SchematicItem* NewTextPart(Line& line) {
  SchematicItem* part = NewStatementPart(line.build, line.circuit, line.scope, line.Token(0));
  if (part != nullptr) line.part = part;
  return part;
}

// The part of a definition: a text part with its library component and `nodes` pin nodes parsed
// from token 1 on.
int CreateTextPart(Line& line, int code, int nodes) {
  if (code == kCodeNpn || code == kCodeNpn4 || code == kCodeNjfet || code == kCodeNmos) {
    line.build.reader.ModelBoundPartsPending = true;
  }
  SchematicItem* part = NewTextPart(line);
  if (part == nullptr) return kErrorOutOfMemory;

  if (code == kCodeNpn) {
    if (line.Token(4) == "[" && line.Token(6) == "]") {
      line.tokens.erase(line.tokens.begin() + 6);
      line.tokens.erase(line.tokens.begin() + 4);
      code = kCodeNpn4;
      nodes = 4;
    } else if (AllDigits(line.Token(4)) || NamedSubstrateNode(line)) {
      code = kCodeNpn4;
      nodes = 4;
    }
  }

  LibraryComponent* component = FindLibraryComponent(code);
  if (component == nullptr) component = CreateAutoComponent(line.build.definitions, code);
  if (component == nullptr) return kErrorReported;
  part->component = component;

  const int pins = DefinitionPinCount(code);
  if (pins > 0) {
    if (!part->ResizePinNodes(pins)) return kErrorOutOfMemory;
    std::fill(part->pinNodes.begin(), part->pinNodes.end(), 0);
  }
  line.pos = 1;
  return ParseNodeTokens(line, std::min(nodes, pins));
}

// The optional model name (for kinds with a model type whose handlers do not read it
// themselves) and the value: every further token into the definition's main attribute.
int ParseElementValue(Line& line, int code) {
  const ComponentDefinition* definition = FindComponentDefinition(code);
  if (definition == nullptr) return kOk;
  if (definition->modelType != -1 && (definition->flags & kDefinitionModelMayBeEmpty) == 0) {
    SetPartAttribute(line, kAttrModel, line.Token(line.pos));
    if (line.Ended()) return kOk;
    ++line.pos;
  }
  if (line.pos + 1 == line.tokens.size()) {
    // A value of one token (the common "1K") is that token, joined with nothing.
    const std::string& value = line.tokens[line.pos];
    line.pos = line.tokens.size();
    SetValueAttribute(line, definition->attributes[0], value);
    return kOk;
  }
  SetValueAttribute(line, definition->attributes[0], JoinLineValueTokens(line));
  return kOk;
}

int ParseSimpleElement(Line& line, int code, int nodes) {
  if (const int result = CreateTextPart(line, code, nodes); result != kOk) return result;
  // CreateTextPart may have made an NPN a 4-node NPN4.
  return ParseElementValue(line, line.part->Definition());
}

int ParseTwoNodeElement(Line& line, int code) { return ParseSimpleElement(line, code, 2); }

// R, L and C: a model name stands before the value when another token follows it that is not
// "=" ahead of a keyword's value.
int ParsePassiveElement(Line& line, int code) {
  if (const int result = CreateTextPart(line, code, 2); result != kOk) return result;
  const std::string& first = line.Token(line.pos);
  if (!first.empty() && first[0] != '{' && !line.Token(line.pos + 1).empty() && line.Token(line.pos + 2) != "=") {
    SetPartAttribute(line, kAttrModel, first);
    ++line.pos;
  }
  return ParseElementValue(line, code);
}

// The index of the token before the "}" that closes the group at pos; 0 when there is none
// (with `require`, the token at pos must be "{" and a missing brace is reported).
size_t FindClosingBrace(Line& line, size_t pos, bool require, int& error) {
  error = kOk;
  if (require && line.Token(pos) != "{") {
    error = FailWith(line, kErrorExpecting, "{");
    return 0;
  }
  int depth = 0;
  for (size_t i = pos; i < line.tokens.size(); ++i) {
    const std::string& token = line.tokens[i];
    if (require && token == "{") ++depth;
    if (token == "}") {
      if (require && --depth > 0) continue;
      return i - 1;
    }
  }
  if (require) error = FailWith(line, kErrorExpecting, "}");
  return 0;
}

int ParseControlledSource(Line& line, const std::array<int, 5>& codes) {
  const std::string form = line.Token(3);
  int form_index = 0;
  if (form == "VALUE") form_index = 1;
  if (form == "TABLE") form_index = 2;
  if (form == "LAPLACE") form_index = 3;
  if (form == "FREQ") form_index = 4;
  const int code = codes[static_cast<size_t>(form_index)];
  if (const int result = CreateTextPart(line, code, 2); result != kOk) return result;
  if (form == "CHEBYSHEV") return Fail(line, kChebyshevId);
  if (form_index == 0) return ParseElementValue(line, code);

  ++line.pos;  // the keyword
  if (form_index == 1) {
    if (line.Token(line.pos) == "=") ++line.pos;
    int error = kOk;
    const size_t last = FindClosingBrace(line, line.pos, true, error);
    if (error != kOk) return error;
    line.tokens.resize(last + 2);
    return ParseElementValue(line, code);
  }

  // TABLE, LAPLACE, FREQ: the braced input V(A[,B]).
  int error = kOk;
  const size_t last = FindClosingBrace(line, line.pos, true, error);
  if (error != kOk) return error;
  std::string expression;
  for (size_t i = line.pos + 1; i <= last; ++i) expression += line.tokens[i];
  SetPartAttribute(line, kAttrExpression, expression);
  // The tokens of the input, read on their own.
  CTokenArray input;
  if (input.Split(expression.c_str(), CTokenArray::kElementNames) != kOk) return kErrorOutOfMemory;
  std::vector<std::string> in;
  for (int32_t i = 0; *input.Token(i) != '\0'; ++i) in.emplace_back(input.Token(i));
  size_t k = 0;
  if (k < in.size() && in[k] == "V") ++k;
  if (k >= in.size() || in[k] != "(") return Fail(line, kIllegalInputId);
  ++k;
  auto node_at = [&](size_t at, int pin) -> int {
    if (at >= in.size()) return Fail(line, kIllegalInputId);
    int32_t index = -1;
    const int result = ParseSpiceNodeName(line.build, in[at], index, line.scope, -1, false);
    if (result != kOk) return result;
    if (static_cast<size_t>(pin) < line.part->pinNodes.size()) line.part->pinNodes[static_cast<size_t>(pin)] = index;
    return kOk;
  };
  if (const int result = node_at(k++, 2); result != kOk) return result;
  if (k < in.size() && in[k] == ",") {
    if (const int result = node_at(k + 1, 3); result != kOk) return result;
    k += 2;
  }
  if (k >= in.size() || in[k] != ")" || k + 1 != in.size()) return Fail(line, kIllegalInputId);
  line.pos = last + 2;
  if (form_index == 4) {
    std::string keywords;
    while (!line.Ended()) {
      const std::string& token = line.tokens[line.pos];
      if (FindFreqKeyword(token) < 0) break;
      keywords += token + " ";
      ++line.pos;
    }
    if (!keywords.empty()) SetPartAttribute(line, kAttrKeyword, keywords);
  }
  return ParseElementValue(line, code);
}

// B: a GaAsFET, or with "I =" or "V =" a function source written as a G or E line.
int ParseBLine(Line& line) {
  const std::string kind = line.Token(3);
  if ((kind == "I" || kind == "V") && line.Token(4) == "=") {
    line.tokens[3] = "VALUE";
    line.tokens.insert(line.tokens.begin() + 5, "{");
    line.tokens.emplace_back("}");
    return ParseControlledSource(line, kind == "I" ? kCurrentControlledCodes : kVoltageControlledCodes);
  }
  return ParseSimpleElement(line, kCodeGaAsFet, 3);
}

int ParseTLine(Line& line) {
  if (const int result = CreateTextPart(line, kCodeTline, 4); result != kOk) return result;
  if (!line.Token(line.pos).empty() && line.Token(line.pos + 1) != "=") {
    SetPartAttribute(line, kAttrModel, line.Token(line.pos));
    ++line.pos;
  }
  return ParseElementValue(line, kCodeTline);
}

int ParseWLine(Line& line) {
  if (const int result = CreateTextPart(line, kCodeCurrentSwitch, 2); result != kOk) return result;
  const std::string ref = line.Token(line.pos);
  SetPartAttribute(line, kAttrRef, ref);
  if (ref.empty()) return kOk;
  ++line.pos;
  return ParseElementValue(line, kCodeCurrentSwitch);
}

int ParseKLine(Line& line) {
  if (const int result = CreateTextPart(line, kCodeCoupling, 0); result != kOk) return result;
  ParseCouplingElement(line.circuit, *line.part, line.tokens, 1);
  return kOk;
}

int ExpectEquals(Line& line) {
  if (line.Token(line.pos) != "=") return FailWith(line, kErrorExpecting, "=");
  ++line.pos;
  return kOk;
}

// N: a digital input (the digital node, the analog node pair and the net node).
int ParseNLine(Line& line) {
  if (const int result = CreateTextPart(line, kDefinitionDigitalInput, 3); result != kOk) return result;
  SetPartAttribute(line, kAttrModel, line.Token(line.pos));
  if (!line.Ended()) ++line.pos;
  if (line.Token(line.pos) != "DGTLNET") {
    const std::string found = line.Ended() ? "nothing" : line.Token(line.pos);
    ShowMessage("dNE", Owner(line), Subject(line), kExpectingButFoundId, "DGTLNET", found);
  } else {
    ++line.pos;
    if (const int result = ExpectEquals(line); result != kOk) return result;
    if (const int result = ParseNodeToken(line, 3); result != kOk) return result;
  }
  SetPartAttribute(line, kAttrIoModel, line.Token(line.pos));
  if (!line.Ended()) ++line.pos;
  if (line.Token(line.pos) == "IS") {
    ++line.pos;
    if (line.Token(line.pos) != "=") return FailWith(line, kErrorExpectingToFollow, "=", "IS");
    ++line.pos;
    SetPartAttribute(line, kAttrInitialState, line.Token(line.pos));
  }
  return kOk;
}

// O: a digital output.
int ParseOLine(Line& line) {
  if (const int result = CreateTextPart(line, kDefinitionDigitalOutput, 2); result != kOk) return result;
  SetPartAttribute(line, kAttrModel, line.Token(line.pos));
  if (!line.Ended()) ++line.pos;
  if (line.Token(line.pos) != "DGTLNET") {
    const std::string found = line.Ended() ? "nothing" : line.Token(line.pos);
    ShowMessage("dNE", Owner(line), Subject(line), kExpectingButFoundId, "DGTLNET", found);
    return kOk;
  }
  ++line.pos;
  if (const int result = ExpectEquals(line); result != kOk) return result;
  if (const int result = ParseNodeToken(line, 2); result != kOk) return result;
  SetPartAttribute(line, kAttrIoModel, line.Token(line.pos));
  return kOk;
}

// The component of a subcircuit call with `pins` pins, made when first needed. Null when memory
// runs out.
LibraryComponent* CallComponent(int pins) {
  std::unique_ptr<LibraryComponent>& slot = State().callComponents[pins];
  if (slot != nullptr) return slot.get();
  auto component = std::make_unique<LibraryComponent>();
  component->definition = static_cast<int16_t>(kDefinitionSubcircuit);
  component->flags = kComponentTemporary;
  if (component->SetName("X" + std::to_string(pins) + "$") != kOk || component->ResizePins(pins) != kOk) {
    return nullptr;
  }
  slot = std::move(component);
  return slot.get();
}

// The tokens from `pos` up to the next PARAMS: or TEXT:, each followed by one blank.
std::string CollectAttributeTokens(const Line& line, size_t& pos) {
  std::string text;
  for (; pos < line.tokens.size(); ++pos) {
    const std::string& token = line.tokens[pos];
    if (token == "PARAMS:" || token == "TEXT:") break;
    text += token + " ";
  }
  return text;
}

// X: a subcircuit call. The last token before PARAMS: or TEXT: names the subcircuit, the ones
// before it are the call's nodes; the sections after it are the call's parameters.
int ParseSubcircuitCallLine(Line& line) {
  size_t end = 1;
  while (end < line.tokens.size() && line.tokens[end] != "PARAMS:" && line.tokens[end] != "TEXT:") ++end;
  if (end < 2) return Fail(line, kMissingNodesId);
  const int pins = static_cast<int>(end) - 2;
  SchematicItem* part = NewSubcircuitCallPart(line.build, line.circuit, line.scope, line.Token(0), pins);
  if (part == nullptr) return kErrorOutOfMemory;
  line.part = part;
  SetPartAttribute(line, kAttrName, line.Token(end - 1));
  SetPartAttribute(line, kAttrFile, CurrentLineSourceName(line.build.reader.lines));
  for (size_t pos = end; pos < line.tokens.size();) {
    const bool params = line.tokens[pos] == "PARAMS:";
    ++pos;
    const std::string text = CollectAttributeTokens(line, pos);
    SetPartAttribute(line, params ? kAttrParams : kAttrTextParams, text);
  }
  line.pos = 1;
  return ParseNodeTokens(line, pins);
}

int ParseULine(Line& line) { return ParseDigitalPrimitive(line.build, line.circuit, line.text, line.tokens, line.scope); }

int UnknownCommand(Line& line) {
  ShowMessage("dtE", Owner(line), line.Token(0), kErrorUnknownCommand);
  SetSpiceErrorPositionOfCurrentStatement(line.build.definitions, line.build.reader.lines);
  return kErrorReported;
}

using LetterHandler = int (*)(Line&);

// The handler of each letter A to Z; null: "Unknown command.".
constexpr std::array<LetterHandler, 26> ElementLetterTable = {
    /* A */ nullptr,
    /* B */ &ParseBLine,
    /* C */ [](Line& line) { return ParsePassiveElement(line, kCodeCapacitor); },
    /* D */ [](Line& line) { return ParseTwoNodeElement(line, kCodeDiode); },
    /* E */ [](Line& line) { return ParseControlledSource(line, kVoltageControlledCodes); },
    /* F */ [](Line& line) { return ParseTwoNodeElement(line, kCodeFIofI); },
    /* G */ [](Line& line) { return ParseControlledSource(line, kCurrentControlledCodes); },
    /* H */ [](Line& line) { return ParseTwoNodeElement(line, kCodeHVofI); },
    /* I */ [](Line& line) { return ParseTwoNodeElement(line, kCodeISpice); },
    /* J */ [](Line& line) { return ParseSimpleElement(line, kCodeNjfet, 3); },
    /* K */ &ParseKLine,
    /* L */ [](Line& line) { return ParsePassiveElement(line, kCodeInductor); },
    /* M */ [](Line& line) { return ParseSimpleElement(line, kCodeNmos, 4); },
    /* N */ &ParseNLine,
    /* O */ &ParseOLine,
    /* P */ nullptr,
    /* Q */ [](Line& line) { return ParseSimpleElement(line, kCodeNpn, 3); },
    /* R */ [](Line& line) { return ParsePassiveElement(line, kCodeResistor); },
    /* S */ [](Line& line) { return ParseSimpleElement(line, kCodeVoltageSwitch, 4); },
    /* T */ &ParseTLine,
    /* U */ &ParseULine,
    /* V */ [](Line& line) { return ParseTwoNodeElement(line, kCodeVSpice); },
    /* W */ &ParseWLine,
    /* X */ &ParseSubcircuitCallLine,
    /* Y */ nullptr,
    /* Z */ [](Line& line) { return ParseSimpleElement(line, kCodeGaAsFet, 3); },
};

// The kind a model type stands for, for the re-binding of transistor parts.
int DefinitionOfModelType(int type) {
  switch (type) {
    case kModelNpn: return kCodeNpn;
    case kModelPnp: return kCodePnp;
    case kModelLateralPnp: return kCodePnp4;
    case kModelNjf: return kCodeNjfet;
    case kModelPjf: return kCodePjfet;
    case kModelNmos: return kCodeNmos;
    case kModelPmos: return kCodePmos;
    default: return -1;
  }
}

bool ModelTypeFits(int code, int type) {
  switch (code) {
    case kCodeNpn:
    case kCodeNpn4: return type == kModelNpn || type == kModelPnp || type == kModelLateralPnp;
    case kCodeNjfet: return type == kModelNjf || type == kModelPjf;
    case kCodeNmos: return type == kModelNmos || type == kModelPmos;
    default: return false;
  }
}

int OppositeModelType(int code) {
  switch (code) {
    case kCodeNpn:
    case kCodeNpn4: return kModelPnp;
    case kCodeNjfet: return kModelPjf;
    case kCodeNmos: return kModelPmos;
    default: return -1;
  }
}

// Binds one part to the kind of the model statement its MODEL names in its scope (or the scopes
// that opened it); `found` tells whether one was found.
int BindPartToModelKind(Circuit& circuit, SchematicItem& part, bool& found) {
  found = false;
  const NetlistDefinitions& defs = CircuitDefinitions(circuit);
  const std::string model = GetAttributeValue(&part, kAttrModel);
  const int code = part.Definition();
  int scope = part.scopeIndex;
  while (scope >= 0) {
    for (const ModelStatement& statement : defs.modelStatements) {
      if (statement.scope != scope || !EqualsNoCase(statement.name, model)) continue;
      if (!ModelTypeFits(code, statement.type)) continue;
      int target = DefinitionOfModelType(statement.type);
      if (code == kCodeNpn4) target = target == kCodeNpn ? kCodeNpn4 : kCodePnp4;
      if (target < 0) continue;
      found = true;
      if (target == code) return kOk;
      LibraryComponent* component = FindLibraryComponent(target);
      if (component == nullptr) component = CreateAutoComponent(&defs, target);
      if (component == nullptr) return kErrorReported;
      part.component = component;
      return kOk;
    }
    if (scope <= kCircuitScope || scope >= static_cast<int>(defs.scopes.size())) break;
    scope = defs.scopes[static_cast<size_t>(scope)].parentScope;
  }
  return kOk;
}

}  // namespace

std::string JoinValueTokens(const std::vector<std::string>& tokens, size_t& pos) {
  std::string out;
  for (; pos < tokens.size(); ++pos) {
    const std::string& token = tokens[pos];
    out += token;
    if (pos + 1 >= tokens.size()) break;
    const std::string& next = tokens[pos + 1];
    const char first = token.empty() ? '\0' : token[0];
    const char next_first = next.empty() ? '\0' : next[0];
    if (first == '(' || first == '=' || first == ',') continue;
    if (next_first == ')' || next_first == '=' || next_first == ',') continue;
    out += ' ';
  }
  pos = tokens.size();
  return out;
}

int FindFreqKeyword(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kKeywords = {"MAG", "DB", "DEG", "RAD", "R_I"};
  for (size_t k = 0; k < kKeywords.size(); ++k) {
    if (word == kKeywords[k]) return static_cast<int>(k);
  }
  return -1;
}

SchematicItem* NewStatementPart(NetlistBuildState& build, Circuit& circuit, int scope, std::string_view part_name) {
  SchematicItem* part = circuit.NewComponentObject();
  if (part == nullptr) return nullptr;
  build.currentPart = part;
  part->kind = kItemComponent;
  part->page = -1;
  part->x1 = StatementStartLine(CurrentLineSource(build.reader.lines));
  part->scopeIndex = static_cast<int16_t>(scope);
  if (!part_name.empty() && SetAttribute(circuit, *part, kAttrPart, part_name) == nullptr) throw std::bad_alloc();
  return part;
}

SchematicItem* NewSubcircuitCallPart(NetlistBuildState& build, Circuit& circuit, int scope, std::string_view part_name,
                                     int pins) {
  SchematicItem* part = NewStatementPart(build, circuit, scope, part_name);
  if (part == nullptr) return nullptr;
  part->component = CallComponent(pins);
  if (part->component == nullptr || !part->ResizePinNodes(pins)) return nullptr;
  std::fill(part->pinNodes.begin(), part->pinNodes.end(), 0);
  return part;
}

DotCommandDispatch& DotCommandDispatcher() {
  static DotCommandDispatch dispatcher = &DispatchDotCommand;
  return dispatcher;
}

int ParseSpiceLine(NetlistBuildState& build, Circuit& circuit, const std::string& text) {
  build.currentPart = nullptr;
  const CTokenArray& tokens = build.reader.StatementTokens;
  const char* first = tokens.Token(0);
  if (*first == '\0' || *first == '*') return kOk;
  if (*first == '.') return DotCommandDispatcher()(build, circuit, text);

  Line line{build, circuit, text, std::move(SpareLineTokens())};
  const NetlistDefinitions& defs = CircuitDefinitions(circuit);
  line.scope = defs.currentScope > kCircuitScope ? defs.currentScope : kCircuitScope;
  try {
    line.tokens.clear();
    for (int32_t i = 0; *tokens.Token(i) != '\0'; ++i) line.tokens.emplace_back(tokens.Token(i));
    const char letter = *first;
    LetterHandler handler = nullptr;
    if (letter >= 'A' && letter <= 'Z') handler = ElementLetterTable[static_cast<size_t>(letter - 'A')];
    if (handler == nullptr) return UnknownCommand(line);
    return handler(line);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
}

void ParseCouplingElement(Circuit& circuit, SchematicItem& part, std::vector<std::string> tokens, size_t first) {
  // A brace group becomes one token.
  for (size_t i = first; i < tokens.size(); ++i) {
    if (tokens[i] != "{") continue;
    int depth = 1;
    size_t j = i + 1;
    while (j < tokens.size() && depth > 0) {
      if (tokens[j] == "{") ++depth;
      if (tokens[j] == "}") --depth;
      tokens[i] += " " + tokens[j];
      ++j;
    }
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i + 1), tokens.begin() + static_cast<std::ptrdiff_t>(j));
  }
  std::string inductors;
  size_t i = first;
  for (; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (i + 3 >= tokens.size()) {
      const char c = token.empty() ? '\0' : token[0];
      const bool number = std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == '{';
      if (number) break;
    }
    if (!inductors.empty()) inductors += ' ';
    inductors += token;
  }
  if (!inductors.empty()) SetAttribute(circuit, part, kAttrInductors, inductors);
  if (i < tokens.size()) {
    SetAttribute(circuit, part, kAttrCoupling, tokens[i]);
    SetAttribute(circuit, part, kAttrModel, i + 1 < tokens.size() ? tokens[i + 1] : std::string());
  }
}

LibraryComponent* FindLibraryComponent(int code) {
  ElementState& state = State();
  if (code == 0) {
    ClearComponentCache();
    return nullptr;
  }
  if (state.cacheGeneration != ComponentLibraryGeneration()) {
    ClearComponentCache();
    state.cacheGeneration = ComponentLibraryGeneration();
  }
  for (LibraryComponent* cached : state.cache) {
    if (cached != nullptr && cached->definition == code) return cached;
  }
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* component = library->components.head; component != nullptr; component = component->next) {
      if (component->definition != code) continue;
      for (size_t slot = state.cache.size() - 1; slot > 0; --slot) state.cache[slot] = state.cache[slot - 1];
      state.cache[0] = component;
      return component;
    }
  }
  return nullptr;
}

void ClearComponentCache() { State().cache.fill(nullptr); }

LibraryComponent* CreateAutoComponent(const NetlistDefinitions* defs, int code) {
  const ComponentDefinition* definition = FindComponentDefinition(code);
  if (definition == nullptr) return nullptr;
  ElementState& state = State();
  std::unique_ptr<LibraryComponent>& slot = state.temporary[static_cast<size_t>(code)];
  if (slot != nullptr) return slot.get();
  try {
    auto component = std::make_unique<LibraryComponent>();
    component->definition = static_cast<int16_t>(code);
    component->flags = kComponentTemporary;
    std::string name(1, definition->spiceLetter);
    name += std::to_string(state.autoPartNumber++) + "$";
    if (component->SetName(name) != kOk || component->ResizePins(DefinitionPinCount(code)) != kOk) {
      throw std::bad_alloc();
    }
    slot = std::move(component);
  } catch (const std::bad_alloc&) {
    ShowMessage("dE", defs != nullptr ? defs->window : nullptr, kErrorOutOfMemory);
    return nullptr;
  }
  return slot.get();
}

void ResetElementLineState() {
  ElementState& state = State();
  state.autoPartNumber = 1;
  ClearComponentCache();
}

int BindModelTypedParts(Circuit& circuit, int scope, SchematicItem* first) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  for (SchematicItem* part = first != nullptr ? first : circuit.items.head; part != nullptr; part = part->next) {
    if (part->kind != kItemComponent || part->live != 1 || part->scopeIndex != scope) continue;
    const int code = part->Definition();
    if (code != kCodeNpn && code != kCodeNpn4 && code != kCodeNjfet && code != kCodeNmos) continue;
    const std::string model = GetAttributeValue(part, kAttrModel);
    if (model.empty()) continue;
    bool found = false;
    if (const int result = BindPartToModelKind(circuit, *part, found); result != kOk) return result;
    if (found) continue;
    // Not among the statements read so far: the model libraries may hold it.
    FindModelStatement(defs, OppositeModelType(code), part->scopeIndex, UpperCased(model));
    if (defs.buildError) return kErrorReported;
    if (const int result = BindPartToModelKind(circuit, *part, found); result != kOk) return result;
  }
  return kOk;
}

namespace {

// Back to the state at program start with every ResetProgramState(). The temporary components
// stay: parts of circuits still open may point at them.
const ProgramStateJoin kElementLineReset([] { ResetElementLineState(); });

}  // namespace
