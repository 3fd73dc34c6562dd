// Reading the LOGIC, PINDELAY and CONSTRAINT texts of digital primitives into their run records.
#include "digital/primitive_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"

namespace {

// The args of a failure fill the %s places of its message from left to right, so each throw below
// lists them in that order.
constexpr int kMustSpecifyLogicId = 13221;          // "%EMust specify LOGIC:."
constexpr int kAssignToInputId = 13222;             // "%ECan't assign value to input '%s'."
constexpr int kAssignToNonOutputId = 13223;         // "%ECan't assign expression to '%s'."
constexpr int kExpectingAfterValueId = 13225;       // "%EExpecting '%s' but found '%s' after value '%s'."
constexpr int kIllegalVariableId = 13226;           // "%EIllegal variable '%s'."
constexpr int kUnknownConstraintFormatId = 13227;   // "%EUnknown format '%s' in Constraint."
constexpr int kMustSpecifyEnableId = 13228;         // "%EMust specify Enable HI|LO for TRISTATE:."
constexpr int kMustSpecifyPinDelaySectionId = 13229;
constexpr int kMustSpecifyConstraintSectionId = 13230;
constexpr int kMustBeInputNodeId = 13231;           // "%ENode '%s' must be an input node."
constexpr int kIllegalDataRangeId = 13232;          // "%EIllegal range '%s' value for DATA()."
constexpr int kNotAnEnableId = 13233;               // "%ECan't assign '%s' to ENABLE."
constexpr int kIllegalTemporaryId = 13243;          // "%EIllegal <temporary value> in LOGICEXP."
constexpr int kIllegalEnableNodeId = 13244;         // "%EIllegal <enable node> in TRISTATE."
constexpr int kIllegalOutputNodeId = 13245;         // "%EIllegal <output node> in PINDLY."
constexpr int kIllegalConstraintNodeId = 13246;     // "%EIllegal <node> in CONSTRAINT."
constexpr int kIllegalDataNodeId = 13247;           // "%EIllegal <input node> following DATA in CONSTRAINT."
constexpr int kIllegalBooleanId = 13248;            // "%EIllegal <Boolean variable>."

// The compiler's contexts of the three kinds of expression, and the local names' class.
constexpr uint32_t kLogicContext = 75;
constexpr uint32_t kConditionContext = 105;
constexpr uint32_t kDelayContext = 128;
constexpr uint32_t kLocalNameClass = 1;

bool IsTextBlank(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }
bool IsPrimitiveNameChar(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassName); }

// Names and expression texts both go through this before compiling, which is how expressions
// ignore case although section and statement keywords do not.
std::string UpperCasedName(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperChar(c);
  return out;
}

// NameToken can hand back a lone punctuation mark or an empty string; this is where such a token
// is refused as a name.
bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!IsPrimitiveNameChar(c)) return false;
  }
  return true;
}

// The failure the reader stops at.
struct TextFailure {
  int id;
  std::vector<std::string> args;
};

// A position in a primitive's text with its token rules.
class TextCursor {
 public:
  explicit TextCursor(const std::string& text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && IsTextBlank(text_[pos_])) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  // The null character stands for the end of the text, so loops can test for the end without a
  // bounds check of their own.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Does no bounds check: callers advance only after Peek has shown a character there, which keeps
  // pos_ within the text as Keyword needs.
  void Advance() { ++pos_; }
  size_t Position() const { return pos_; }

  // A run of name characters, or the single next character when it is none; empty at the end.
  std::string NameToken() {
    SkipBlanks();
    const size_t start = pos_;
    while (pos_ < text_.size() && IsPrimitiveNameChar(text_[pos_])) ++pos_;
    // Taking one odd character lets a message name it: at "= {A}" the token is "=", and the next
    // is "{".
    if (pos_ == start && pos_ < text_.size()) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // The next name token without taking it, or "Nothing" at the end.
  std::string Found() {
    const size_t keep = pos_;
    std::string token = NameToken();
    pos_ = keep;
    return token.empty() ? std::string("Nothing") : token;
  }
  // Takes the keyword when the text continues with it here (case matters).
  bool Keyword(std::string_view keyword) {
    SkipBlanks();
    // compare accepts a position equal to the length but throws beyond it. The match is on a
    // prefix, so the section keywords carry their colon to mark the end of the word.
    if (text_.compare(pos_, keyword.size(), keyword) != 0) return false;
    pos_ += keyword.size();
    return true;
  }
  // A run of name characters and points (a number with its suffixes); empty when none.
  std::string NumberToken() {
    SkipBlanks();
    const size_t start = pos_;
    while (pos_ < text_.size() && HasCharClass(static_cast<unsigned char>(text_[pos_]), kClassNameDot)) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Blanks, the character, or a failure naming what came before.
  void Expect(char c, const std::string& before) {
    SkipBlanks();
    if (Peek() != c) throw TextFailure{kExpectingAfterValueId, {std::string(1, c), Found(), before}};
    ++pos_;
  }

  // Blanks, "=", blanks, "{", the expression, "}": returns the expression's text.
  std::string BracedExpression(const std::string& before) {
    Expect('=', before);
    Expect('{', before);
    const size_t start = pos_;
    // Inner braces are counted so that they stay part of the expression: "{A & {B}}" returns "A &
    // {B}"; the depth goes 1, 2, 1, 0, and the last step ends the loop on the closing brace.
    int depth = 1;
    for (; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '{') ++depth;
      if (text_[pos_] == '}' && --depth == 0) break;
    }
    if (pos_ >= text_.size()) throw TextFailure{kExpectingAfterValueId, {"}", "Nothing", before}};
    std::string expression = text_.substr(start, pos_ - start);
    ++pos_;
    return expression;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

// The index of the name: with `search`, an output or temporary of that name at once, else the
// last input of that name; otherwise (or when none is found) the name appended with the kind.
// -1 for a name that is no name.
int AddPrimitiveName(PrimitiveNameTable& table, const std::string& name, int kind, bool search) {
  if (!IsValidName(name)) return -1;
  // Pins are added without a search, so two pins of one name each keep an entry and a pin's index
  // equals its position. With inputs A, B, A, a look-up of "a" finds 2; if an output A follows at
  // 3, it finds 3.
  if (search) {
    int input = -1;
    for (int i = 0; i < table.Count(); ++i) {
      const PrimitiveName& entry = table.names[static_cast<size_t>(i)];
      if (!EqualsNoCase(entry.name, name)) continue;
      if (entry.kind != kPrimitiveNameInput) return i;
      input = i;
    }
    if (input >= 0) return input;
  }
  // A name that is not found is added even when the caller goes on to reject it; callers that
  // accept only pins detect that case by an index past the pins they allow.
  table.names.push_back({UpperCasedName(name), kind});
  return table.Count() - 1;
}

// The pins of the primitive: the first `inputs` as inputs, the rest as outputs.
void AddPins(PrimitiveNameTable& table, const PrimitivePins& pins, int inputs) {
  // Needs an empty table, since later range checks take an index in it as a pin number.
  for (size_t i = 0; i < pins.names.size(); ++i) {
    const int kind = static_cast<int>(i) < inputs ? kPrimitiveNameInput : kPrimitiveNameOutput;
    if (AddPrimitiveName(table, pins.names[i], kind, false) < 0) throw TextFailure{kIllegalVariableId, {pins.names[i]}};
  }
}

// Compiles an expression over the primitive's names into digital ops.
void CompileOps(const PrimitiveNameTable& table, const PrimitivePins& pins, const std::string& text, uint32_t context,
                std::vector<DigitalExprOp>& ops) {
  // Only names already in the table are offered to the compiler, in table order. A temporary is
  // therefore a local for the expressions after its first assignment, not within it.
  std::vector<ExprLocalName> locals;
  locals.reserve(table.names.size());
  for (const PrimitiveName& name : table.names) locals.push_back({name.name, kLocalNameClass});
  CRPNHeader compiled;
  ExprContext own_context;
  ExprParse request;
  InitExprParse(request, UpperCasedName(text), &compiled, pins.analysisMask, context,
                pins.expressions != nullptr ? *pins.expressions : own_context);
  request.quiet = 1;
  request.localNames = &locals;
  int rc = CompileExpression(request);
  if (rc == kOk) rc = ExprToDigitalOps(ops, compiled, static_cast<int>(context));
  // The ops are complete by now, and both throws below would skip a later release.
  FreeCompiledExpr(compiled);
  if (rc == kErrorOutOfMemory) throw std::bad_alloc();
  if (rc != kOk) throw TextFailure{kErrorPendingText, {}};
}

// Runs a reader, turning its failure into the error record and the code.
template <class Reader>
int RunReader(PrimitiveTextError& error, Reader&& reader) {
  // Failures travel as exceptions so that the readers can stop at any depth. The record then holds
  // whatever was read up to that point; on success the error record is left as it was. Other
  // exceptions pass through.
  try {
    reader();
    return kOk;
  } catch (const TextFailure& failure) {
    error.id = failure.id;
    error.args = failure.args;
    return kErrorReported;
  } catch (const std::bad_alloc&) {
    error.id = kErrorOutOfMemory;
    error.args.clear();
    return kErrorOutOfMemory;
  }
}

// The text of a section keyword's statements: PINDELAY texts have two sections more.
struct SectionKeyword {
  const char* keyword;
  int kind;
  // When set, the keyword is not recognised in a CONSTRAINT text. There PINDLY: after a WIDTH:
  // section is read as a statement and fails as an unknown format.
  bool pinDelayOnly;
};
constexpr SectionKeyword kSectionKeywords[] = {
    {"BOOLEAN:", kCheckBoolean, false},   {"SETUP_HOLD:", kCheckSetupHold, false}, {"WIDTH:", kCheckWidth, false},
    {"FREQ:", kCheckFrequency, false},    {"GENERAL:", kCheckGeneral, false},      {"PINDLY:", kCheckPinDelay, true},
    {"TRISTATE:", kCheckTristate, true},
};

// The nine times of a SETUP_HOLD section, by keyword.
struct TimeKeyword {
  const char* keyword;
  int index;
};
// Looked up by whole word, so SETUPTIME does not match the start of SETUPTIME_HI and the order of
// the rows is free.
constexpr TimeKeyword kSetupHoldTimes[] = {
    {"SETUPTIME", kSetupTime},         {"SETUPTIME_HI", kSetupTimeHigh},          {"SETUPTIME_LO", kSetupTimeLow},
    {"HOLDTIME", kHoldTime},           {"HOLDTIME_HI", kHoldTimeHigh},            {"HOLDTIME_LO", kHoldTimeLow},
    {"RELEASETIME", kReleaseTime},     {"RELEASETIME_LH", kReleaseTimeLowHigh},   {"RELEASETIME_HL", kReleaseTimeHighLow},
};

// Reads the check sections of a PINDELAY (pin_delay set) or CONSTRAINT text into entries.
class CheckTextReader {
 public:
  CheckTextReader(const PrimitivePins& pins, const std::string& text, PrimitiveNameTable& names,
                  std::vector<TimingCheckEntry>& entries, int32_t input_count, bool pin_delay)
      : pins_(pins), cursor_(text), names_(names), entries_(entries), inputCount_(input_count), pinDelay_(pin_delay) {}

  // A section keyword stays in force until the next one. In "WIDTH: NODE = CLK MIN_HI = 20ns FREQ:
  // NODE = CLK" the keyword makes a WIDTH entry, two statements fill it, and FREQ: starts a new
  // entry. Each pass takes text or throws, so the loop ends.
  void Read() {
    while (!cursor_.AtEnd()) {
      if (ReadSectionKeyword()) continue;
      switch (section_) {
        case 0:
          throw TextFailure{pinDelay_ ? kMustSpecifyPinDelaySectionId : kMustSpecifyConstraintSectionId, {}};
        case kCheckBoolean:
          ReadBoolean();
          break;
        case kCheckPinDelay:
        case kCheckTristate:
          ReadOutputRule();
          break;
        default:
          ReadCheckStatement();
          break;
      }
    }
  }

 private:
  TimingCheckEntry& NewEntry(int kind) {
    TimingCheckEntry entry;
    entry.kind = kind;
    entry.errorLimit = pins_.errorDefault;
    entries_.push_back(std::move(entry));
    // The reference holds only until the next entry is added, because the vector may move its
    // storage.
    return entries_.back();
  }

  bool ReadSectionKeyword() {
    for (const SectionKeyword& k : kSectionKeywords) {
      if (k.pinDelayOnly && !pinDelay_) continue;
      if (!cursor_.Keyword(k.keyword)) continue;
      section_ = k.kind;
      // A timing check is one entry per section; assignments and output rules make one entry
      // per statement.
      if (section_ >= kCheckSetupHold && section_ <= kCheckGeneral) NewEntry(section_);
      // The enable is read once here and copied into each rule of the section.
      if (section_ == kCheckTristate) ReadEnable();
      return true;
    }
    return false;
  }

  // "ENABLE HI=name" or "ENABLE LO=name" right after TRISTATE:.
  void ReadEnable() {
    if (cursor_.NameToken() != "ENABLE") throw TextFailure{kMustSpecifyEnableId, {}};
    const std::string polarity = cursor_.NameToken();
    if (polarity != "HI" && polarity != "LO") throw TextFailure{kMustSpecifyEnableId, {}};
    if (cursor_.Peek() != '=') throw TextFailure{kExpectingAfterValueId, {"=", cursor_.Found(), polarity}};
    cursor_.Advance();
    const std::string name = cursor_.NameToken();
    const int index = AddPrimitiveName(names_, name, kPrimitiveNameInput, true);
    if (index < 0) throw TextFailure{kIllegalEnableNodeId, {}};
    // The enable pins follow the paths. With 4 paths and 1 enable only index 4 passes; an unknown
    // name was just appended behind all pins and fails here too.
    if (index < pins_.inputs || index >= pins_.inputs + pins_.enables) throw TextFailure{kNotAnEnableId, {name}};
    enableMode_ = polarity == "HI" ? kEnableHigh : kEnableLow;
    enablePin_ = index;
  }

  void ReadBoolean() {
    const std::string target = cursor_.NameToken();
    TimingCheckEntry& entry = NewEntry(kCheckBoolean);
    CompileOps(names_, pins_, cursor_.BracedExpression(target), kConditionContext, entry.ops);
    entry.target = AddPrimitiveName(names_, target, kPrimitiveNameTemporary, true);
    if (entry.target < 0) throw TextFailure{kIllegalBooleanId, {}};
    // Outputs pass this test in a PINDELAY text; in a CONSTRAINT text all pins count as inputs,
    // which leaves only temporaries as targets.
    if (names_.names[static_cast<size_t>(entry.target)].kind == kPrimitiveNameInput) {
      throw TextFailure{kAssignToInputId, {target}};
    }
  }

  // Output names, then the braced delay rule.
  void ReadOutputRule() {
    TimingCheckEntry& entry = NewEntry(section_);
    if (section_ == kCheckTristate) {
      entry.enableMode = enableMode_;
      entry.enablePin = enablePin_;
    }
    std::string last;
    for (;;) {
      cursor_.SkipBlanks();
      if (cursor_.Peek() == '=' || cursor_.Peek() == '\0') break;
      last = cursor_.NameToken();
      const int index = AddPrimitiveName(names_, last, kPrimitiveNameOutput, true);
      if (index < 0) throw TextFailure{kIllegalOutputNodeId, {}};
      // An unknown name has just been appended with the output kind, so the kind alone would let
      // it pass; its index past the last pin gives it away.
      if (names_.names[static_cast<size_t>(index)].kind != kPrimitiveNameOutput || index < inputCount_ ||
          index >= static_cast<int>(pins_.names.size())) {
        throw TextFailure{kAssignToNonOutputId, {last}};
      }
      entry.outputPins.push_back(index);
    }
    if (entry.outputPins.empty()) throw TextFailure{kIllegalOutputNodeId, {}};
    CompileOps(names_, pins_, cursor_.BracedExpression(last), kDelayContext, entry.ops);
  }

  // A node of NODE, CLOCK or DATA: one of the inputs.
  int32_t InputNode(int invalid_id) {
    const std::string name = cursor_.NameToken();
    const int index = AddPrimitiveName(names_, name, kPrimitiveNameInput, true);
    if (index < 0) throw TextFailure{invalid_id, {}};
    // This one range test covers outputs, temporaries and names that the look-up had to append,
    // since all of them lie behind the input-like pins.
    if (index >= inputCount_) throw TextFailure{kMustBeInputNodeId, {name}};
    return index;
  }

  double Value(const std::string& keyword) {
    cursor_.Expect('=', keyword);
    const std::string number = cursor_.NumberToken();
    if (number.empty()) throw TextFailure{kExpectingAfterValueId, {"=", cursor_.Found(), keyword}};
    return ParseNumber(number);
  }

  void ReadCheckStatement() {
    // The section keyword added this entry, and statements add none, so the last entry is the one
    // of the current section. A time or node given twice keeps the later value.
    TimingCheckEntry& entry = entries_.back();
    const std::string word = cursor_.NameToken();
    if (word == "WHEN") {
      CompileOps(names_, pins_, cursor_.BracedExpression(word), kConditionContext, entry.ops);
    } else if (word == "MESSAGE") {
      cursor_.Expect('=', word);
      cursor_.Expect('"', word);
      std::string message;
      while (cursor_.Peek() != '"') {
        if (cursor_.Peek() == '\0') throw TextFailure{kExpectingAfterValueId, {"\"", "Nothing", word}};
        message += cursor_.Peek();
        cursor_.Advance();
      }
      cursor_.Advance();
      entry.message = std::move(message);
    } else if (word == "ERRORLIMIT") {
      cursor_.Expect('=', word);
      const std::string number = cursor_.NameToken();
      char* end = nullptr;
      const long value = std::strtol(number.c_str(), &end, 10);
      if (number.empty() || end == nullptr || *end != '\0') {
        throw TextFailure{kExpectingAfterValueId, {"=", number.empty() ? "Nothing" : number, word}};
      }
      // A limit of 0 means no practical limit: it becomes 2147483647, as does a value too large
      // for 32 bits.
      entry.errorLimit = value <= 0 ? INT32_MAX : static_cast<int32_t>(std::min<long>(value, INT32_MAX));
    } else if (section_ == kCheckSetupHold && ReadSetupHoldStatement(entry, word)) {
    } else if (section_ == kCheckWidth && word == "NODE") {
      cursor_.Expect('=', word);
      entry.nodePin = InputNode(kIllegalConstraintNodeId);
    } else if (section_ == kCheckWidth && word == "MIN_HI") {
      // Only the seconds are set by this reader; the ticks keep their initial 0.
      entry.minHigh.seconds = Value(word);
    } else if (section_ == kCheckWidth && word == "MIN_LO") {
      entry.minLow.seconds = Value(word);
    } else if (section_ == kCheckFrequency && word == "NODE") {
      cursor_.Expect('=', word);
      entry.nodePin = InputNode(kIllegalConstraintNodeId);
    } else if (section_ == kCheckFrequency && word == "MINFREQ") {
      entry.minFrequency = Value(word);
      // The lowest frequency gives the longest period: 1e6 Hz becomes 1e-6 s. A value of 0 or less
      // leaves the period at 0 and avoids a division by zero.
      if (entry.minFrequency > 0.0) entry.maxPeriod.seconds = 1.0 / entry.minFrequency;
    } else if (section_ == kCheckFrequency && word == "MAXFREQ") {
      entry.maxFrequency = Value(word);
      if (entry.maxFrequency > 0.0) entry.minPeriod.seconds = 1.0 / entry.maxFrequency;
    } else {
      // GENERAL has no statements of its own, so anything but WHEN, MESSAGE and ERRORLIMIT ends
      // here in that section.
      throw TextFailure{kUnknownConstraintFormatId, {word}};
    }
  }

  // Called as a condition in the chain above: true means the statement has been read, false that
  // the word is none of this section's and nothing more was taken.
  bool ReadSetupHoldStatement(TimingCheckEntry& entry, const std::string& word) {
    if (word == "CLOCK") {
      const std::string edge = cursor_.NameToken();
      if (edge != "LH" && edge != "HL") {
        throw TextFailure{kExpectingAfterValueId, {"LH or HL", edge.empty() ? "Nothing" : edge, word}};
      }
      entry.clockEdge = edge == "LH" ? 1 : 0;
      cursor_.Expect('=', edge);
      entry.clockPin = InputNode(kIllegalConstraintNodeId);
      return true;
    }
    if (word == "DATA") {
      cursor_.Expect('(', word);
      cursor_.SkipBlanks();
      std::string count;
      // The minus sign is taken so that DATA(-2) is reported as a range error naming -2 rather
      // than as a missing parenthesis.
      if (cursor_.Peek() == '-') {
        count += '-';
        cursor_.Advance();
      }
      while (HasCharClass(static_cast<unsigned char>(cursor_.Peek()), kClassDigit)) {
        count += cursor_.Peek();
        cursor_.Advance();
      }
      cursor_.Expect(')', count);
      // An empty count or a lone minus becomes 0 and fails the range test; a number too large for
      // long is held at its limit by strtol and fails it as well.
      const long n = count.empty() || count == "-" ? 0 : std::strtol(count.c_str(), nullptr, 10);
      if (n < 1 || n > 4096) throw TextFailure{kIllegalDataRangeId, {count}};
      cursor_.Expect('=', word);
      for (long i = 0; i < n; ++i) {
        if (cursor_.AtEnd()) throw TextFailure{kExpectingAfterValueId, {"values", "Nothing", word}};
        // Appends, so pins from a second DATA statement join those of the first.
        entry.data.push_back({InputNode(kIllegalDataNodeId)});
      }
      return true;
    }
    for (const TimeKeyword& t : kSetupHoldTimes) {
      if (word != t.keyword) continue;
      entry.times[static_cast<size_t>(t.index)].seconds = Value(word);
      return true;
    }
    return false;
  }

  const PrimitivePins& pins_;
  TextCursor cursor_;
  PrimitiveNameTable& names_;
  std::vector<TimingCheckEntry>& entries_;
  int32_t inputCount_;
  bool pinDelay_;
  // 0 until the first section keyword, which makes Read refuse a statement that stands before any
  // section.
  int section_ = 0;
  int enableMode_ = 0;
  int32_t enablePin_ = -1;
};

}  // namespace

// Compares levels only; the mask drops the strength, so a change of strength alone gives 4. A new
// level 4 counts as a move away from the old one: coming from 0, 1 or 2 it gives 1, and from 3 or
// a level above 4 it gives 2.
int TransitionCode(int new_state, int old_state) {
  const int n = new_state & 7;
  const int o = old_state & 7;
  if (n == o) return 4;
  switch (n) {
    case 1: case 3: return 1;
    case 0: case 2: return 2;
    case 4: return (o == 0 || o == 1 || o == 2) ? 1 : 2;
    default: return 3;
  }
}

int ParseLogicExpPrimitive(const PrimitivePins& pins, const std::string& text, LogicExpPrimitive& record,
                           PrimitiveTextError& error) {
  return RunReader(error, [&] {
    record.inputCount = pins.inputs;
    AddPins(record.names, pins, pins.inputs);
    TextCursor cursor(text);
    if (!cursor.Keyword("LOGIC:")) throw TextFailure{kMustSpecifyLogicId, {}};
    while (!cursor.AtEnd()) {
      const std::string target = cursor.NameToken();
      LogicAssignment assignment;
      CompileOps(record.names, pins, cursor.BracedExpression(target), kLogicContext, assignment.ops);
      assignment.target = AddPrimitiveName(record.names, target, kPrimitiveNameTemporary, true);
      if (assignment.target < 0) throw TextFailure{kIllegalTemporaryId, {}};
      // Outputs and temporaries may be assigned, also more than once; each assignment then has the
      // same target and stays in text order.
      if (record.names.names[static_cast<size_t>(assignment.target)].kind == kPrimitiveNameInput) {
        throw TextFailure{kAssignToInputId, {target}};
      }
      record.assignments.push_back(std::move(assignment));
    }
    // Sized after the read, because the assignments may have added temporaries; one entry per name
    // is needed for targets to index it.
    record.locals.assign(record.names.names.size(), static_cast<uint8_t>(kLevelX));
  });
}

int ParsePinDelayPrimitive(const PrimitivePins& pins, const std::string& text, PinDelayPrimitive& record,
                           PrimitiveTextError& error) {
  return RunReader(error, [&] {
    record.pathCount = pins.inputs;
    record.enableCount = pins.enables;
    // These pins come first, so the outputs start at this index: 4 paths, 1 enable and 1 reference
    // put the first output at 6.
    record.inputLikeCount = pins.inputs + pins.enables + pins.references;
    AddPins(record.names, pins, record.inputLikeCount);
    CheckTextReader(pins, text, record.names, record.entries, record.inputLikeCount, true).Read();
    record.paths.assign(static_cast<size_t>(record.pathCount), PinDelayPath{});
    // Histories cover just the pins read as inputs, while changes and locals below have an entry
    // per name, temporaries included.
    record.histories.assign(static_cast<size_t>(record.inputLikeCount), PinHistory{});
    record.changes.assign(record.names.names.size(), PinChangeRecord{});
    record.locals.assign(record.names.names.size(), static_cast<uint8_t>(kLevelX));
  });
}

int ParseConstraintPrimitive(const PrimitivePins& pins, const std::string& text, ConstraintPrimitive& record,
                             PrimitiveTextError& error) {
  return RunReader(error, [&] {
    record.pinCount = static_cast<int32_t>(pins.names.size());
    // All pins are added as inputs, so any of them can be a CLOCK, DATA or NODE.
    AddPins(record.names, pins, record.pinCount);
    CheckTextReader(pins, text, record.names, record.entries, record.pinCount, false).Read();
    record.histories.assign(static_cast<size_t>(record.pinCount), PinHistory{});
    record.changes.assign(record.names.names.size(), PinChangeRecord{});
    record.locals.assign(record.names.names.size(), static_cast<uint8_t>(kLevelX));
  });
}
