/*
 * Parses one U statement by walking a cursor over its tokens: type, parameters, power and ground,
 * nodes, models, keywords, then free text. The type's definition row and the parameters give two
 * counts and a number of parts, which fix the pin count, the number of node tokens and the library
 * component the parts share. Tables of arithmetic then map each node token to a part and pin.
 * Attributes are gathered on the first part and copied to the others at the end. Errors are
 * reported where they are found and passed up as a result code, while memory failures travel as
 * exceptions to the entry function.
 */
#include "netlist/digital_primitive_line.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <new>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/element_line.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"

namespace {

constexpr int kDigitalMissingNodesId = 10908;     // "%EMissing nodes."
constexpr int kUnknownComponentId = 10910; // "%EUnknown component %s."
constexpr int kIllegalGateCountId = 10913; // "%EIllegal number of gates."
constexpr int kIllegalPinCountId = 10914;  // "%EIllegal pin count."
constexpr int kIllegalNumberId = 10922;    // "%EIllegal number '%s'."
constexpr int kZeroDigitalNodeId = 10923;  // "%ECan't use 0 for a digital node name."

// Flags of a definition row read here.
constexpr int32_t kOneParameter = 0x2000;
constexpr int32_t kTwoParameters = 0x4000;
constexpr int32_t kThreeParameters = 0x8000;
constexpr int32_t kLastParameterIsCount = 0x100;
// A mask of several bits: a row with any one of them set takes its first count from the
// parameters.
constexpr int32_t kFirstCountParameter = 0x40024;
constexpr int32_t kSecondCountParameter = 0x200000;
constexpr int32_t kArrayGate = 0x10000000;

// Definition codes of the kinds the statement treats apart.
enum DigitalLineCode : int {
  // The range tests below rely on this numbering being contiguous, and the codes also index the
  // definition table, so a value can't be moved by itself.
  kBufA = 66, kInvA = 67, kAndA = 68, kNandA = 69, kOrA = 70, kNorA = 71, kXorA = 72, kNxorA = 73,
  kAo = 74, kOai = 77,
  kBuf3 = 78, kNxor3 = 85,
  kBuf3A = 86, kInv3A = 87, kAnd3A = 88, kNand3A = 89, kOr3A = 90, kNor3A = 91, kXor3A = 92, kNxor3A = 93,
  kJkff = 94, kDff = 95, kSrff = 96, kDltch = 97,
  kPullUp = 98, kPullDown = 99,
  kPland = 101, kPlnxorc = 112,
  kStim = 117,
  kLogicExp = 120, kPinDelay = 121, kConstraint = 122,
  kFileStim = 124,
};

bool IsAndOrGroupType(int code) { return code >= kAo && code <= kOai; }
bool IsGateArrayType(int code) { return code >= kBufA && code <= kNxorA; }
bool IsTristateArrayType(int code) { return code >= kBuf3A && code <= kNxor3A; }
bool IsStorageType(int code) { return code >= kJkff && code <= kDltch; }
bool IsPullResistorType(int code) { return code == kPullUp || code == kPullDown; }
bool IsPlaType(int code) { return code >= kPland && code <= kPlnxorc; }
bool HasPinsNamedByText(int code) { return code == kLogicExp || code == kPinDelay || code == kConstraint; }

// The components the statements made for counts or pins no loaded library has, one per kind,
// counts and pin texts: a statement that repeats another's shape shares its component. Kept per
// thread, not in the build state: the parts made from the statements point at them, and an open
// circuit keeps its parts after the build that made them has gone.
std::map<std::string, std::unique_ptr<LibraryComponent>>& DigitalLineComponents() {
  // The map owns the components through pointers, so adding an entry never moves a component that
  // parts already point at.
  static thread_local std::map<std::string, std::unique_ptr<LibraryComponent>> components;
  return components;
}

struct NamedPinText {
  char letter = 'i';
  std::string name;
};

// A statement being read.
struct PrimitiveStatement {
  NetlistBuildState& build;
  Circuit& circuit;
  const std::string& text;
  const std::vector<std::string>& tokens;
  int scope;
  // Starts past the name (token 0) and the type (token 1).
  size_t pos = 2;
  SchematicItem* part = nullptr;  // the part that messages name

  // Reading past the end gives an empty text, so the parser can look ahead at pos + 1 without a
  // bounds check and treat a missing token as a mismatch.
  const std::string& Token(size_t i) const {
    static const std::string kEmpty;
    return i < tokens.size() ? tokens[i] : kEmpty;
  }
  bool Ended() const { return pos >= tokens.size(); }

  template <class... Args>
  int Fail(int id, const Args&... args) const {
    // Until a part exists the message quotes the statement's text instead. The fixed return value
    // lets callers write "return s.Fail(...)".
    if (part != nullptr) {
      ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(part), id, args...);
    } else {
      ShowMessage("dtE", circuit.window, text, id, args...);
    }
    SetSpiceErrorPositionOfCurrentStatement(build.definitions, build.reader.lines);
    return kErrorReported;
  }
};

void SetLineAttribute(const Circuit& circuit, SchematicItem& part, int id, std::string_view value) {
  // Turns a failed store into an exception, so the many attribute calls need no checks of their
  // own; ParseDigitalPrimitive catches it and returns kErrorOutOfMemory.
  if (SetAttribute(circuit, part, id, value) == nullptr) throw std::bad_alloc();
}

bool AllDecimalDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The row of the type name: the first U row whose display name is the name exactly.
int FindPrimitiveType(const std::string& name) {
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& row = ComponentDefinitions[static_cast<size_t>(code)];
    if (row.spiceLetter == 'U' && row.displayName != nullptr && *row.displayName != '\0' && name == row.displayName) {
      return code;
    }
  }
  return -1;
}

int TypeParameterCount(int32_t flags) {
  // Tested from the largest down, so a row with more than one of these flags takes the highest
  // count.
  if ((flags & kThreeParameters) != 0) return 3;
  if ((flags & kTwoParameters) != 0) return 2;
  if ((flags & kOneParameter) != 0) return 1;
  return 0;
}

// The value of a text of decimal digits, held at the largest int when it is larger (a stimulus
// format such as 11111111 is a digit string of any length, read as its text elsewhere).
int DigitsValue(const std::string& digits) {
  constexpr int kLargest = std::numeric_limits<int>::max();
  int value = 0;
  for (const char c : digits) {
    const int digit = c - '0';
    // Tests before multiplying, so the int never overflows. At 214748364 a next digit 7 passes,
    // (2147483647 - 7) / 10 being 214748364, and gives the largest int exactly; a digit 8 lowers
    // the limit to 214748363 and returns the held value.
    if (value > (kLargest - digit) / 10) return kLargest;
    value = value * 10 + digit;
  }
  return value;
}

// The parenthesised parameters "( p1 , p2 )": 0 or the reported error.
int ReadTypeParameters(PrimitiveStatement& s, int count, std::vector<int>& values) {
  if (s.Token(s.pos) != "(") return s.Fail(kErrorExpecting, "(");
  ++s.pos;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (s.Token(s.pos) != ",") return s.Fail(kErrorExpecting, ",");
      ++s.pos;
    }
    const std::string& value = s.Token(s.pos);
    // Checked before the digits test so that "(2,)" is reported as a missing value, not as an
    // illegal number ")".
    if (value == ")" || value.empty()) return s.Fail(kErrorExpecting, "value");
    if (!AllDecimalDigits(value)) return s.Fail(kIllegalNumberId, value);
    values.push_back(DigitsValue(value));
    ++s.pos;
  }
  if (s.Token(s.pos) != ")") return s.Fail(kErrorExpecting, ")");
  ++s.pos;
  return kOk;
}

// A loaded library's component of the definition with both counts, or null.
LibraryComponent* FindLibraryCountedComponent(int code, int first, int second) {
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      // Only the kind and the two counts are compared, not pin names, so kinds whose pins are
      // named by the statement must not be looked up here.
      if (c->definition == code && c->firstCount == first && c->secondCount == second) return c;
    }
  }
  return nullptr;
}

// The component the statement's parts share: made (or found among the ones made before) for
// the kind, counts, pin count and pin texts. Null when memory ran out.
LibraryComponent* DigitalLineComponent(int code, int first, int second, int pins, const std::vector<NamedPinText>& texts) {
  // The key spells out the whole shape: code 120, counts 2 and 1, and 3 pins A, B (inputs) and Y
  // (output) give "120 2 1 3 iA iB oY". Anything that makes two components differ has to be part
  // of it, or statements would share the wrong one.
  std::string key = std::to_string(code) + ' ' + std::to_string(first) + ' ' + std::to_string(second) + ' ' +
                    std::to_string(pins);
  for (const NamedPinText& t : texts) key += ' ' + std::string(1, t.letter) + t.name;
  // The lookup inserts an empty slot at once, and the slot is filled only after every step has
  // succeeded. A failure therefore leaves it null, and the next statement of this shape tries
  // again. The number in the name below already counts this slot.
  std::unique_ptr<LibraryComponent>& slot = DigitalLineComponents()[key];
  if (slot != nullptr) return slot.get();
  auto component = std::make_unique<LibraryComponent>();
  component->definition = static_cast<int16_t>(code);
  component->flags = kComponentTemporary;
  component->firstCount = static_cast<int16_t>(first);
  component->secondCount = static_cast<int16_t>(second);
  if (component->SetName("U" + std::to_string(code) + "_" + std::to_string(DigitalLineComponents().size()) + "$") != kOk ||
      component->ResizePins(pins) != kOk) {
    return nullptr;
  }
  for (size_t i = 0; i < texts.size() && i < static_cast<size_t>(pins); ++i) {
    if (component->SetPinName(static_cast<int>(i), texts[i].letter, texts[i].name, {}) != kOk) return nullptr;
  }
  slot = std::move(component);
  return slot.get();
}

// The pin count of a kind with counts, as the statement's parameters give it.
int TypePinCount(int code, const std::vector<int>& p, int gates, int first, int second) {
  // A parameter the statement lacks counts as 0. For an AND-OR group, gates is the number of
  // groups: 2 inputs by 3 groups gives 2 * 3 + 1 = 7 pins. PINDLY with (2,1,3) has 2 paths in and
  // 2 out, 1 enable and 3 references, 8 in all. The remaining kinds are answered by a temporary
  // component that carries just the code and counts.
  auto at = [&](size_t i) { return i < p.size() ? p[i] : 0; };
  if (IsAndOrGroupType(code)) return at(0) * gates + 1;
  if (code == kLogicExp) return at(0) + at(1);
  if (code == kPinDelay) return 2 * at(0) + at(1) + at(2);
  if (code == kConstraint) return at(0);
  LibraryComponent probe;
  probe.definition = static_cast<int16_t>(code);
  probe.firstCount = static_cast<int16_t>(first);
  probe.secondCount = static_cast<int16_t>(second);
  return GetComponentPinCount(&probe);
}

// The number of node tokens, by the type as written (K the first count, N the parts).
int TypeNodeTokenCount(int written, int k, int n, int pins) {
  // Pins shared by an array are written once, hence the constants. ANDA(2,4) has 4 * (2 + 1) = 12
  // nodes, AND3A(2,4) one more for the common enable, and DFF(2) has 3 * 2 + 3 = 9, three of them
  // common to both flip-flops. These counts must agree with the mapping in TypePinOfToken.
  if (written == kBufA || written == kInvA) return 2 * n;
  if (written >= kAndA && written <= kNorA) return n * (k + 1);
  if (written == kXorA || written == kNxorA) return 3 * n;
  if (written == kBuf3A || written == kInv3A) return 2 * n + 1;
  if (written >= kAnd3A && written <= kNor3A) return n * (k + 1) + 1;
  if (written == kXor3A || written == kNxor3A) return 3 * n + 1;
  if (written == kJkff || written == kSrff) return 4 * n + 3;
  if (written == kDff || written == kDltch) return 3 * n + 3;
  if (IsPullResistorType(written)) return n * pins;
  return pins;
}

// The part and pin of node token k.
void TypePinOfToken(int written, int k, int n, int first, int& part, int& pin) {
  // m is the number of input tokens of the whole array. When first is 0, m is 0 too, so the
  // divisions by first below are never reached. Kinds not listed keep the defaults: one part, with
  // token k on pin k.
  const int m = first * n;
  part = 0;
  pin = k;
  if (IsGateArrayType(written)) {
    // All inputs come first, gate by gate, then all outputs. For ANDA(2,4), m is 8: token 5 is
    // part 2, pin 1, and token 9 is the output, pin 2, of part 1.
    if (k < m) {
      part = k / first;
      pin = k % first;
    } else {
      part = k - m;
      pin = first;
    }
  } else if (IsTristateArrayType(written)) {
    // As for plain gates, but with one enable token between the inputs and outputs. For
    // NAND3A(2,3), token 6 is the enable, pin 2 of all three parts, and token 7 is the output, pin
    // 3, of part 0.
    if (k < m) {
      part = k / first;
      pin = k % first;
    } else if (k == m) {
      part = -1;  // the shared enable: every part
      pin = first;
    } else {
      part = k - m - 1;
      pin = first + 1;
    }
  } else if (IsStorageType(written)) {
    // The first three tokens go to pins 0 to 2 of every part; the rest are grouped by pin, not by
    // part. For DFF(2), tokens 3 and 4 are pin 3 of parts 0 and 1, and token 5 is pin 4 of part 0.
    // The caller has made sure n is at least 1.
    if (k < 3) {
      part = -1;
      pin = k;
    } else {
      part = (k - 3) % n;
      pin = (k - 3) / n + 3;
    }
  } else if (IsPullResistorType(written)) {
    part = k;
    pin = 0;
  }
}

// The pin kind letter of a per-pin-named kind's pin k.
char TypePinLetter(int code, int k, const std::vector<int>& p) {
  auto at = [&](size_t i) { return i < p.size() ? p[i] : 0; };
  if (code == kLogicExp) return k < at(0) ? 'i' : 'o';
  if (code == kPinDelay) {
    // With parameters (2,1,1), pins 0 and 1 are inputs, 2 an enable, 3 a reference, and 4 and 5
    // outputs.
    if (k < at(0)) return 'i';
    if (k < at(0) + at(1)) return 'e';
    if (k < at(0) + at(1) + at(2)) return 'r';
    return 'o';
  }
  return 'i';
}

// IO_LEVEL, MNTYMXDLY, TIMESTEP: one token, or a braced group kept with its braces.
std::string CollectBracedText(PrimitiveStatement& s) {
  // The tokens of a group are joined with single blanks, and nested braces are counted so that
  // only the matching one ends it. An unclosed group takes the rest of the statement.
  if (s.Token(s.pos) != "{") return s.Ended() ? std::string() : s.tokens[s.pos++];
  std::string text;
  int depth = 0;
  for (; s.pos < s.tokens.size(); ++s.pos) {
    const std::string& token = s.tokens[s.pos];
    if (!text.empty()) text += ' ';
    text += token;
    if (token == "{") ++depth;
    if (token == "}" && --depth == 0) {
      ++s.pos;
      break;
    }
  }
  return text;
}

// A text between two delimiters ("|name|"); a token without them is taken as it is.
std::string CollectDelimitedText(PrimitiveStatement& s, char delimiter) {
  if (s.Ended()) return {};
  std::string text = s.tokens[s.pos++];
  // The size test in the loop is needed because a lone "|" both opens and seems to close the text.
  // Tokens "|my" and "file.stm|" give "my file.stm"; without a closing delimiter the text runs to
  // the end of the statement.
  if (text.empty() || text.front() != delimiter) return text;
  while ((text.size() < 2 || text.back() != delimiter) && !s.Ended()) text += ' ' + s.tokens[s.pos++];
  text.erase(0, 1);
  if (!text.empty() && text.back() == delimiter) text.pop_back();
  return text;
}

}  // namespace

int ParseDigitalPrimitive(NetlistBuildState& build, Circuit& circuit, const std::string& text,
                          const std::vector<std::string>& tokens, int scope) {
  PrimitiveStatement s{build, circuit, text, tokens, scope};
  try {
    const int written = FindPrimitiveType(s.Token(1));
    if (written < 0) {
      ShowMessage("dtE", circuit.window, s.Token(0), kUnknownComponentId, s.Token(1));
      SetSpiceErrorPositionOfCurrentStatement(s.build.definitions, s.build.reader.lines);
      return kErrorReported;
    }
    const ComponentDefinition& written_row = ComponentDefinitions[static_cast<size_t>(written)];
    std::vector<SchematicItem*> parts;
    // Made before the parameters are read, so that later errors can name the part.
    SchematicItem* first_part = NewStatementPart(build, circuit, scope, s.Token(0));
    if (first_part == nullptr) return kErrorOutOfMemory;
    s.part = first_part;
    parts.push_back(first_part);

    std::vector<int> p;
    const int parameter_count = TypeParameterCount(written_row.flags);
    if (parameter_count > 0) {
      if (const int result = ReadTypeParameters(s, parameter_count, p); result != kOk) return result;
    }
    // An array gate's parts are the single gate it repeats.
    const int code = (written_row.flags & kArrayGate) != 0 ? written_row.pinLayout : written;
    const ComponentDefinition& row = ComponentDefinitions[static_cast<size_t>(code)];
    // For an AND-OR group this is the number of groups inside one part, not a number of parts,
    // until it is set to 1 below.
    int n = (written_row.flags & kLastParameterIsCount) != 0 && !p.empty() ? p.back() : 1;

    int first = 0;
    int second = 0;
    // The stimulus kinds keep their first parameter as the second count and leave the first at 0.
    if (code == kStim || code == kFileStim) {
      second = p.empty() ? 0 : p[0];
    } else {
      if ((row.flags & kFirstCountParameter) != 0 && !p.empty()) first = p[0];
      if ((row.flags & kSecondCountParameter) != 0 && p.size() > 1) second = p[1];
    }
    // These gates have a fixed number of inputs, which the statement doesn't give. TypePinOfToken
    // divides by this count, so BUFA(4) needs 1 here, not its parameter 4.
    if (written == kBufA || written == kInvA || written == kBuf3A || written == kInv3A) first = 1;
    if (written == kXorA || written == kNxorA || written == kXor3A || written == kNxor3A) first = 2;
    if (code == kPinDelay) second = p.empty() ? 0 : p[0];

    // The node tokens and, for the per-pin-named kinds, the pins' texts.
    int pins = TypePinCount(code, p, n, first, second);
    // Has to follow TypePinCount, which needs the number of groups.
    if (IsAndOrGroupType(code)) n = 1;
    if (pins < 0) return s.Fail(kIllegalPinCountId);
    if (n < 1) return s.Fail(kIllegalGateCountId);
    const int node_tokens = TypeNodeTokenCount(written, first, n, pins);
    // The cursor stays here while the node names are read ahead, past power and ground, because
    // the component needs them as pin names before any part can be given its pins.
    const size_t power_at = s.pos;
    const size_t nodes_at = power_at + 2;
    std::vector<NamedPinText> texts;
    if (HasPinsNamedByText(code)) {
      for (int k = 0; k < pins; ++k) {
        const std::string& node = s.Token(nodes_at + static_cast<size_t>(k));
        if (node.empty()) return s.Fail(kDigitalMissingNodesId);
        if (node == "0") return s.Fail(kZeroDigitalNodeId);
        texts.push_back({TypePinLetter(code, k, p), node});
      }
    }

    LibraryComponent* component = nullptr;
    // These kinds skip the libraries, where a match on counts alone could have other pins. They
    // can still share a component made for an earlier statement, as its key includes the pin
    // texts.
    const bool always_new = parameter_count == 3 || row.pinCount == -1;
    if (!always_new && !IsAndOrGroupType(code)) component = FindLibraryCountedComponent(code, first, second);
    if (component == nullptr) component = DigitalLineComponent(code, first, second, std::max(pins, 0), texts);
    if (component == nullptr) return kErrorOutOfMemory;

    for (int k = 1; k < n; ++k) {
      SchematicItem* part = NewStatementPart(build, circuit, scope, {});
      if (part == nullptr) return kErrorOutOfMemory;
      parts.push_back(part);
    }
    build.currentPart = first_part;
    for (SchematicItem* part : parts) {
      part->component = component;
      if (!part->ResizePinNodes(pins)) return kErrorOutOfMemory;
      std::fill(part->pinNodes.begin(), part->pinNodes.end(), 0);
    }

    // The cursor is just past ")", so two tokens back is the last parameter. Its text is stored
    // rather than its number, which would have lost a long digit string.
    if (code == kStim && p.size() > 1) {
      SetLineAttribute(circuit, *first_part, kAttrFormat, s.Token(power_at - 2));
    }
    SetLineAttribute(circuit, *first_part, kAttrPowerNode, s.Token(s.pos));
    if (!s.Ended()) ++s.pos;
    SetLineAttribute(circuit, *first_part, kAttrGroundNode, s.Token(s.pos));
    if (!s.Ended()) ++s.pos;

    for (int k = 0; k < node_tokens; ++k) {
      // Also catches a statement that ended at power or ground, as those reads accept an empty
      // text.
      if (s.Ended()) return s.Fail(kDigitalMissingNodesId);
      int32_t index = -1;
      const int result = ParseSpiceNodeName(s.build, s.tokens[s.pos], index, scope, -1, false);
      if (result != kOk) {
        if (result == kErrorReported) SetSpiceErrorPositionOfCurrentStatement(s.build.definitions, s.build.reader.lines);
        return result;
      }
      ++s.pos;
      int part = 0;
      int pin = 0;
      TypePinOfToken(written, k, n, first, part, pin);
      for (int j = 0; j < n; ++j) {
        // A part of -1 stands for a shared pin, which gives every part the same node.
        if (part >= 0 && part != j) continue;
        SchematicItem& target = *parts[static_cast<size_t>(j)];
        if (pin >= 0 && pin < static_cast<int>(target.pinNodes.size())) target.pinNodes[static_cast<size_t>(pin)] = index;
      }
    }

    // The models, then the keywords, then the kind's own text.
    const bool keyword_next = s.Token(s.pos + 1) == "=";
    if (row.modelType != -1 && !s.Ended() && !keyword_next) {
      SetLineAttribute(circuit, *first_part, kAttrTimingModel, s.tokens[s.pos++]);
    }
    if (!s.Ended() && s.Token(s.pos + 1) != "=") SetLineAttribute(circuit, *first_part, kAttrIoModel, s.tokens[s.pos++]);
    for (bool recognised = true; recognised && !s.Ended();) {
      const std::string keyword = s.Token(s.pos);
      // Only value_follows sets this again, so the first word that isn't a keyword of this kind
      // ends the loop with the cursor still on it, and it becomes the start of the rest.
      recognised = false;
      auto value_follows = [&]() -> int {
        ++s.pos;
        if (s.Token(s.pos) != "=") return s.Fail(kErrorExpecting, "=");
        ++s.pos;
        recognised = true;
        return kOk;
      };
      if (keyword == "IO_LEVEL") {
        if (const int result = value_follows(); result != kOk) return result;
        SetLineAttribute(circuit, *first_part, kAttrIoLevel, CollectBracedText(s));
      } else if (IsPlaType(code) && keyword == "DATA") {
        if (const int result = value_follows(); result != kOk) return result;
        std::string data;
        // The text runs through the token that holds the second "$", or to the end of the
        // statement if there are fewer. Characters are counted, not tokens, as the mark may be
        // joined to other text.
        for (int dollars = 0; !s.Ended() && dollars < 2; ++s.pos) {
          data += s.tokens[s.pos] + ' ';
          dollars += static_cast<int>(std::count(s.tokens[s.pos].begin(), s.tokens[s.pos].end(), '$'));
        }
        SetLineAttribute(circuit, *first_part, kAttrData, data);
      } else if ((IsPlaType(code) || code == kFileStim) && keyword == "FILE") {
        if (const int result = value_follows(); result != kOk) return result;
        SetLineAttribute(circuit, *first_part, kAttrFile, CollectDelimitedText(s, '|'));
      } else if (code == kFileStim && keyword == "SIGNAMES") {
        if (const int result = value_follows(); result != kOk) return result;
        SetLineAttribute(circuit, *first_part, kAttrSigNames, JoinValueTokens(s.tokens, s.pos));
      } else if (code == kStim && keyword == "TIMESTEP") {
        if (const int result = value_follows(); result != kOk) return result;
        SetLineAttribute(circuit, *first_part, kAttrTimeStep, CollectBracedText(s));
      } else if (!IsPullResistorType(code) && code != kConstraint && keyword == "MNTYMXDLY") {
        if (const int result = value_follows(); result != kOk) return result;
        SetLineAttribute(circuit, *first_part, kAttrMinTypMaxDelay, CollectBracedText(s));
      }
    }
    if (!s.Ended()) {
      // Kinds without a text of their own get attribute 0, and nothing is stored for them.
      const std::string rest = JoinValueTokens(s.tokens, s.pos);
      const int attribute = code == kLogicExp    ? kAttrLogic
                            : code == kPinDelay   ? kAttrPinDelay
                            : code == kConstraint ? kAttrConstraint
                            : code == kStim       ? kAttrCommand
                                                  : 0;
      if (attribute != 0) SetLineAttribute(circuit, *first_part, attribute, rest);
    }

    // The array's further parts: the first part's attributes, named after it.
    for (int k = 1; k < n; ++k) {
      SchematicItem& part = *parts[static_cast<size_t>(k)];
      if (CopyAttributes(part, *first_part) != kOk) return kErrorOutOfMemory;
      // Set after the copy, so that the part ends up with its own name and not the first part's.
      SetLineAttribute(circuit, part, kAttrPart, s.Token(0) + "__" + std::to_string(k));
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
}
