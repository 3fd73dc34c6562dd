/*
 * Compiles expression text by one scan from left to right that appends infix work ops, after which
 * RunExprPasses orders and folds them into the target. CompileExpression opens a session, runs the
 * parser and then the passes; sub-expressions and literal arguments come back through it and share
 * that session. The parser keeps a stack of levels, one for the top and one for each function
 * whose list is being read, and tests names against the classes of the current level. Hidden
 * arguments are added at a comma or at the function's ")", before the passes see the ops.
 */
#include "expr/expr_compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>
#include <string_view>

#include "core/char_class.h"
#include "expr/digital_expr_levels.h"
#include "core/error_codes.h"
#include "expr/expr_check.h"
#include "expr/expr_classes.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_error_report.h"
#include "expr/expr_name_binding.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_symbol_table.h"
#include "core/number_parse.h"
#include "expr/constant_expression.h"

namespace {

// The top level takes one entry, so 19 functions can be open at once.
constexpr int kMaxArgumentLevels = 20;
// Counts the outermost compile too, so three more can be nested in it.
constexpr int kNestingLevels = 4;
// The longest token (identifier, node or part name, operator or number text) accepted.
constexpr size_t kTokenLimit = 87;
// Exponents of this many decades or more are refused in a number.
constexpr int kExponentLimit = 300;

}  // namespace

// The state one top-level compile shares with the compiles nested in it (sub-expressions and
// literal arguments): the nesting depth reached, the digital primitive's local names and the
// index variable of the SERIES being compiled, whose body is a nested compile that reads it. It
// lives as long as the top-level compile.
struct ExprCompileSession {
  ExprContext* context = nullptr;  // the context of the compile that opened the session
  // Compiles now running in this session, the outermost included; CompileExpression raises and
  // lowers it.
  int depth = 0;
  // Borrowed from the outermost request, which has to keep the list alive during the compile.
  const std::vector<ExprLocalName>* localNames = nullptr;
  // Empty while no SERIES is open, which is also how Token notices a second index variable.
  std::string seriesIndexName;
};

namespace {

// A plain char may be signed; the cast keeps a byte above 0x7F from reaching the class lookup as a
// negative number.
bool Has(char c, uint32_t mask) { return HasCharClass(static_cast<unsigned char>(c), mask); }

// The position of the next "," or ")" at parenthesis depth 0 from `position`, or the end.
size_t ArgumentEnd(const std::string& text, size_t position) {
  // Nested lists are skipped by depth; a ")" at depth 0 belongs to the enclosing function and ends
  // its last argument. In "F(A,B),C)" the scan from 0 passes the inner comma and returns 6.
  int depth = 0;
  for (size_t i = position; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      if (depth == 0) return i;
      --depth;
    } else if (text[i] == ',' && depth == 0) {
      return i;
    }
  }
  return text.size();
}

// The constant a function's missing last argument takes.
struct OptionalArgument {
  int opcode;
  int givenArgs;  // the argument count without it
  double value;
};
constexpr OptionalArgument kOptionalArguments[] = {
    {kOpThd, 1, -1},   // THD and IHD: all harmonics
    {kOpIhd, 1, -1},
    {kOpDifa, 2, 0},   // DIFA and DIFD: no tolerance
    {kOpDifd, 2, 0},
    {kOpJn, 2, -10},   // JN and YN: the C library's Bessel function rather than the series
    {kOpYn, 2, -10},
};

bool IsChangedFamily(int opcode) {
  return opcode == kOpChanged || opcode == kOpChangedLh || opcode == kOpChangedHl;
}

// The words of the "Can't Mix" message, by context class in bit order.
struct MixingWord {
  uint32_t classes;
  const char* word;
};
constexpr MixingWord kMixingWords[] = {
    {kExprClassTwoState, "'2 State' "},  {kExprClassFiveState, "'5 State' "},
    {kExprClassPinDelay, "'PinDly' "},   {kExprClassTransition, "'TRN' "},
    {kExprClassAnalog, "'Analog' "},     {kExprClassBin, "'BIN' "},
    {kExprClassOct, "'OCT' "},           {kExprClassDec, "'DEC' "},
    {kExprClassHex, "'HEX' "},           {kExprClassDifference, "'DIF[A|D]' "},
};

// The mixing classes of a context set; five-state digital includes two-state.
uint32_t MixingClasses(uint32_t set) {
  if ((set & kExprClassTwoState) && (set & kExprClassFiveState)) set &= ~kExprClassTwoState;
  uint32_t present = 0;
  // Class bits without a word in the table drop out here, so they cannot count as a mix.
  for (const MixingWord& w : kMixingWords) present |= set & w.classes;
  return present;
}

int PopCount(uint32_t bits) {
  int count = 0;
  // Each step clears the lowest set bit: 1100 becomes 1000 and then 0, a count of 2.
  for (; bits; bits &= bits - 1) ++count;
  return count;
}

// One level of the argument stack: the top level, or a function whose list is being read.
struct ParseLevel {
  // What the argument now being read may contain. It starts as the function's argument classes,
  // and Comma and OpenParenthesis change it from one argument to the next.
  uint32_t classes = 0;
  // Null at the top level, which belongs to no function.
  const ExprSymbol* row = nullptr;
  int opcode = 0;
  // Arguments already ended by a comma, hence also the zero-based index of the current one;
  // FinishFunction adds the last.
  int argCount = 0;
  int openDepth = 0;         // the parenthesis depth inside the function's own list
  bool listOpened = false;
  // An index rather than a pointer, because the op list grows and may move.
  size_t opIndex = 0;        // the function's op, when emitted at its name
  bool hasOp = false;
  size_t openIndex = 0;      // the "(" of its list
  // The first two names read by NameArgument, with their nodes below; a node of -1 means that the
  // name is not a node or that none was read.
  std::string argText[2];
  int argNode[2] = {-1, -1};
};

// The values of the context a compile binds to (CompileExpression gives every compile one
// before it starts).
ExprEngineValues& CompileValues(const ExprParse& request) { return request.context->values; }

// Parses one text once. It holds references to the request's work ops and target, so both must be
// set before it is constructed.
class Compiler {
 public:
  explicit Compiler(ExprParse& request)
      : request_(request), ops_(*request.workOps), target_(*request.target) {}

  // Parses the text into the work ops; 0 or the reported error.
  int Parse();

 private:
  ParseLevel& Level() { return levels_[top_]; }
  // The values of the context the expression binds to.
  ExprEngineValues& Values() { return CompileValues(request_); }
  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (pos_ < text_.size() && Has(text_[pos_], kClassBlank)) ++pos_;
  }
  // Returns the op's index, so that a caller can fill in the operand later.
  size_t Emit(int opcode, int precedence, ExprOperand operand = {}) {
    ExprWorkOp op;
    op.opcode = opcode;
    op.precedence = precedence;
    op.operand = operand;
    ops_.push_back(op);
    return ops_.size() - 1;
  }
  // Inserts ops before the ")" just emitted.
  void InsertBeforeClose(std::initializer_list<ExprWorkOp> inserted) {
    // Requires that the last op is the ")" of the function being finished. Positions stored in the
    // levels lie before it and stay valid.
    ops_.insert(ops_.end() - 1, inserted);
  }
  static ExprWorkOp Op(int opcode, int precedence, ExprOperand operand = {}) {
    ExprWorkOp op;
    op.opcode = opcode;
    op.precedence = precedence;
    op.operand = operand;
    return op;
  }
  int Report(int id, std::initializer_list<std::string_view> texts) {
    return ReportExprError(request_, id, texts);
  }
  std::string FunctionName() { return Level().row ? Level().row->name : ""; }
  std::string ArgumentNumber() { return std::to_string(Level().argCount + 1); }
  bool InsideCase() const {
    // Starts at 1 because level 0 is not a function.
    for (int i = 1; i <= top_; ++i) {
      if (levels_[i].opcode == kOpCase) return true;
    }
    return false;
  }
  bool InCaseDefaultPosition();
  void RecordContext(uint32_t classes);

  int NameArgument(bool& handled);
  int Number(bool negate);
  int Comma();
  int EmitVoltageDifference();
  // Compiles the argument from here to its end as a new sub-expression and emits its number.
  int SubExpressionArgument(bool overPlottedWaveforms);
  int OpenParenthesis();
  int CloseParenthesis();
  int FinishFunction();
  int Literal();
  int Token();
  int LocalName(const std::string& token, bool& handled);
  int SymbolRow(const std::string& token, const ExprSymbol* row);
  int PushLevel(const ExprSymbol* row);
  void Finish();

  ExprParse& request_;
  std::vector<ExprWorkOp>& ops_;
  CRPNHeader& target_;
  std::string text_;
  size_t pos_ = 0;
  std::array<ParseLevel, kMaxArgumentLevels> levels_;
  // The unit bits gathered at each level; they outlive the level, since Finish still reads them.
  std::array<uint32_t, kMaxArgumentLevels> unitWords_{};
  int top_ = 0;
  // The highest number of levels open at one time, which bounds the search in Finish.
  int usedLevels_ = 1;
  // Counts the parentheses of the text; those emitted for CASE branches or DDT are not in it.
  int parenDepth_ = 0;
  // True at the start and after an operator, "(" or comma; it decides whether "+" or "-" is read
  // as a sign.
  bool operandExpected_ = true;
  // Ends the scan early without being an error in itself, as after a CASE that has no default.
  bool stopped_ = false;
  bool mixed_ = false;
};

int Compiler::Parse() {
  text_ = request_.text;
  // The table and the tokens are compared in upper case, and braces count as parentheses. The
  // request keeps the original text for messages.
  for (char& c : text_) {
    if (c == '{') c = '(';
    if (c == '}') c = ')';
    c = ToUpperChar(c);
  }
  SkipBlanks();
  // A leading "+" has no effect and is blanked, so a text of just "+" is reported below as a
  // missing expression.
  if (!AtEnd() && text_[pos_] == '+') text_[pos_] = ' ';
  target_.featureFlags = 0;
  target_.unitClass = 0;
  target_.contextClasses = 0;
  target_.historyDepth = 0;
  levels_[0].classes = request_.allowedClasses;
  if (text_.find_first_not_of(" \t\n\v\f\r") == std::string::npos) {
    return Report(kExprErrorMissingExpression, {request_.text});
  }

  while (!stopped_) {
    SkipBlanks();
    if (AtEnd()) break;
    // Fetched again in each round, since the handlers below may open or close a level.
    ParseLevel& level = Level();

    // A node or part name argument: a run of name characters (N-1 and R1.A are one name).
    if (level.classes & (kExprClassNodeArg | kExprClassPartArg)) {
      bool handled = false;
      if (int r = NameArgument(handled)) return r;
      // When the name was not taken the position has not moved, and the same characters are read
      // again below.
      if (handled) continue;
    }

    // A sign where an operand belongs; a "-" before anything but a number is unary minus.
    bool negate = false;
    char c = text_[pos_];
    if (operandExpected_ && (level.classes & (kExprClassPlainNumber | kExprClassAnalog)) &&
        (c == '+' || c == '-')) {
      negate = c == '-';
      ++pos_;
      SkipBlanks();
      if (AtEnd()) {
        // A "-" with nothing after it is still emitted, so that CheckExprSyntax finds its operand
        // missing.
        if (negate) Emit(kOpNegate, kPrecedenceUnary);
        break;
      }
      c = text_[pos_];
    }
    if ((level.classes & (kExprClassPlainNumber | kExprClassAnalog)) && (Has(c, kClassDigit) || c == '.')) {
      if (int r = Number(negate)) return r;
      continue;
    }
    // The character after the sign has not been consumed and is handled by the branches below.
    if (negate) Emit(kOpNegate, kPrecedenceUnary);

    if ((level.classes & kExprClassFiveState) && c == '\'' && pos_ + 1 < text_.size() &&
        Has(text_[pos_ + 1], kClassDigitalLevel)) {
      // The operand is the letter's place in "0RF1XZ?", so '1 gives 3 and 'X gives 4.
      const int state = DigitalStateIndex(text_[pos_ + 1]);
      const int opcode = (level.classes & kExprClassTwoState) ? kOpTwoStateLiteral : kOpDigitalLiteral;
      Emit(opcode, kPrecedenceOperand, ExprOperand::Index(state));
      target_.featureFlags |= kExprFlagDigital;
      if (top_ == 0) RecordContext(kExprClassTwoState | kExprClassFiveState);
      pos_ += 2;
      operandExpected_ = false;
      continue;
    }

    int r = kOk;
    // A comma separates a function's arguments only in its own list, not inside parentheses
    // within an argument: counted there it would place the function's hidden operands (AVG's
    // start, a history function's slots) among the ops of that argument.
    if (c == ',' && top_ > 0 && (level.classes & kExprClassOpensArgs) && parenDepth_ == level.openDepth) {
      r = Comma();
    } else if (c == '(') {
      r = OpenParenthesis();
    } else if (c == ')') {
      r = CloseParenthesis();
    } else {
      r = Token();
    }
    if (r != kOk) return r;
  }
  // Also runs after an early stop, because the end op and the renaming of some opcodes are needed
  // by the passes.
  Finish();
  if (mixed_) {
    std::string words;
    const uint32_t present = MixingClasses(target_.contextClasses);
    for (const MixingWord& w : kMixingWords) {
      if (present & w.classes) words += w.word;
    }
    return Report(kExprErrorCantMix, {words});
  }
  return kOk;
}

void Compiler::RecordContext(uint32_t classes) {
  uint32_t& set = target_.contextClasses;
  // A token that admits what was met so far, and perhaps more, leaves the set alone; the first
  // token fills it.
  if (set == 0 || (set & ~classes) == 0) {
    if (set == 0) set = classes;
  } else if (set & classes) {
    // With a partial overlap the newer token's classes replace the set.
    set = classes;
  } else {
    // Tokens of disjoint contexts: parsing stops at the first one that mixes.
    set |= classes;
    // The union is a mix if it holds two worded classes. After a number (0x800) a digital literal
    // (0x60) gives 0x860; five-state then absorbs two-state, leaving 0x840, two bits.
    if (PopCount(MixingClasses(set)) > 1) {
      mixed_ = true;
      stopped_ = true;
    }
  }
}

// Reads a node or part name in one piece and emits its op through the binder. When there is no
// such name here it returns kOk with `handled` false and the position unchanged.
int Compiler::NameArgument(bool& handled) {
  ParseLevel& level = Level();
  size_t end = pos_;
  while (end < text_.size() && Has(text_[end], kClassNameDot)) ++end;
  if (end == pos_) return kOk;
  const std::string name = text_.substr(pos_, end - pos_);
  if (name.size() > kTokenLimit) return Report(kExprErrorIllegalNodeName, {name, request_.text});
  const ExprNameBinder& binder = ContextNameBinder(*request_.context);
  const bool digital = level.row && (level.row->deviceClasses & 0x10000);
  int node = -1;
  if (level.classes & (kExprClassNodeArg | kExprClassDigitalArgs)) {
    node = binder.FindNodeIndexByName(name, request_.scope);
  }
  if (node >= 0) {
    if (node > binder.NodeCount(digital)) {
      return Report(kExprErrorIllegalNodeName, {name, request_.text});
    }
  } else if (!((level.classes & kExprClassPartArg) && level.argCount == 0)) {
    return kOk;  // read again as an ordinary token
  }
  ExprWorkOp op;
  binder.EmitNodeOp(request_, op, node, digital);
  ops_.push_back(op);
  // Two entries are enough, because a part call passes on two names at most.
  if (level.argCount < 2) {
    level.argText[level.argCount] = name;
    level.argNode[level.argCount] = node;
  }
  pos_ = end;
  operandExpected_ = false;
  handled = true;
  return kOk;
}

// Scans digits, exponent and letter suffix as one token before judging it, so that an error
// message shows the whole number.
int Compiler::Number(bool negate) {
  ParseLevel& level = Level();
  const size_t start = pos_;
  int points = 0;
  int digits = 0;
  while (!AtEnd() && (Has(text_[pos_], kClassDigit) || text_[pos_] == '.')) {
    if (text_[pos_] == '.') ++points;
    else ++digits;
    ++pos_;
  }
  bool badExponent = false;
  // An E directly after the digits is taken as an exponent, so "2E" without digits is refused.
  if (!AtEnd() && text_[pos_] == 'E') {
    ++pos_;
    if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    int exponent = 0;
    const size_t exponentStart = pos_;
    while (!AtEnd() && Has(text_[pos_], kClassDigit)) {
      // Capping in each step keeps a long run of digits from overflowing the int; the cap itself
      // counts as too large, so 1E299 passes this test and 1E300 does not.
      exponent = std::min(exponent * 10 + (text_[pos_] - '0'), kExponentLimit);
      ++pos_;
    }
    badExponent = pos_ == exponentStart || exponent >= kExponentLimit;
  }
  // Letters directly behind the number belong to it and send it to ParseNumber; without them
  // from_chars does the conversion, which does not depend on the locale.
  const size_t suffix = pos_;
  while (!AtEnd() && Has(text_[pos_], kClassUpper | kClassLower)) ++pos_;
  const std::string number = text_.substr(start, pos_ - start);
  const bool seriesIndexPosition = level.opcode == kOpSeries && level.argCount == 0;
  // The first argument of SERIES names its index variable, so no number can stand there.
  if (seriesIndexPosition) return Report(kExprErrorIllegalSeriesIndex, {number, request_.text});
  if (points > 1 || digits == 0 || badExponent || number.size() > kTokenLimit) {
    return Report(kExprErrorIllegalConstant, {number, request_.text});
  }
  double value = 0;
  if (suffix < pos_) {
    value = ParseNumber(number);
  } else {
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text has to be consumed, and a value out of range is refused as well.
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) {
      return Report(kExprErrorIllegalConstant, {number, request_.text});
    }
  }
  // Where only a plain number may stand the sign is part of it; elsewhere it is unary minus.
  const bool plainNumberLevel = level.classes & kExprClassPlainNumber;
  if (negate && plainNumberLevel) value = -value;
  if (negate && !plainNumberLevel) Emit(kOpNegate, kPrecedenceUnary);
  Emit(level.opcode == kOpDelay ? kOpDelayConstant : kOpConstant, kPrecedenceOperand, ExprOperand::Value(value));
  if (top_ == 0) RecordContext(kExprClassAnalog);
  operandExpected_ = false;
  return kOk;
}

int Compiler::Literal() {
  double value = 0;
  const size_t start = pos_;
  if (ReadLiteralArgument(request_, text_, pos_, value) != kOk) {
    // ReadLiteralArgument moves the position to the argument's end even when it fails, so the
    // message shows the full argument.
    return Report(kExprErrorIllegalConstant, {text_.substr(start, pos_ - start), request_.text});
  }
  Emit(Level().opcode == kOpDelay ? kOpDelayConstant : kOpConstant, kPrecedenceOperand,
       ExprOperand::Value(value));
  operandExpected_ = false;
  return kOk;
}

// V(A,B) reads V(A) - V(B): at the comma the first argument, which must be a node, is followed by
// a subtraction.
int Compiler::EmitVoltageDifference() {
  const ParseLevel& level = Level();
  if (level.argNode[0] < 0) return Report(kExprErrorIllegalNodeName, {level.argText[0], request_.text});
  // The function has no op of its own, so the list becomes "( A - B )" and evaluates to the
  // difference.
  Emit(kOpSubtract, 10);
  return kOk;
}

int Compiler::Comma() {
  ParseLevel& level = Level();
  const int opcode = level.opcode;
  ++pos_;
  // Raised first, so the tests below see the number of arguments finished so far.
  ++level.argCount;
  if (level.argCount > level.row->maxArgs) return Report(kExprErrorTooManyParameters, {FunctionName()});
  operandExpected_ = true;

  // Returns before a separator is emitted, since the subtraction takes its place.
  if (level.row->argClasses & kExprClassDeviceQuantity) return EmitVoltageDifference();
  const bool odd = level.argCount % 2 == 1;
  if (opcode == kOpCase) {
    if (odd) {
      level.classes = kExprClassPinDelay;  // a delay follows its condition
    } else {
      level.classes = kExprClassCaseCondition;
      // Closes the branch that holds the finished condition and delay; after the separator the
      // next branch is opened further down. CASE(c1,d1,c2,d2) becomes CASE's "(", branch (c1,d1),
      // branch (c2,d2) and ")".
      Emit(kOpCloseParen, kPrecedenceParenthesis);
    }
  }
  // 0x804 is the analog class plus the literal-argument bit, so the next argument is read by
  // Literal below.
  if (IsChangedFamily(opcode)) level.classes = 0x804;
  // The index variable of SERIES emits no op, so a separator behind it would lack a left operand
  // and fail the syntax check.
  if (!(opcode == kOpSeries && level.argCount == 1)) Emit(kOpSeparator, kPrecedenceSeparator);
  if ((opcode == kOpSdt || opcode == kOpSd) && level.argCount == 1) {
    // The integration variable comes second; the start that may follow must be a plain number.
    const double* variable = opcode == kOpSdt ? &Values().time : &Values().analysisX;
    // The variable is supplied here and not written by the user: SDT(x,0) is emitted as SDT(x,
    // time, 0).
    Emit(kOpValue, kPrecedenceOperand, ExprOperand::Address(variable));
    Emit(kOpSeparator, kPrecedenceSeparator);
    level.classes = kExprClassPlainNumber;
  }
  if (((opcode == kOpRms || opcode == kOpAvg) && level.argCount == 1) ||
      (opcode == kOpSum && level.argCount == 2)) {
    // What follows is the starting value: the second argument of RMS and AVG, the third of SUM.
    level.classes = kExprClassPlainNumber;
  }
  if (opcode == kOpCase && !odd) {
    Emit(kOpCaseBranch, kPrecedenceFunction);
    Emit(kOpOpenParen, kPrecedenceParenthesis);
  }
  // The literal is read right away by a nested value parse, so the token loop does not see it.
  if (level.classes & kExprClassLiteralArg) {
    SkipBlanks();
    if (int r = Literal()) return r;
  }
  if (opcode == kOpSeries) {
    level.classes = kExprClassAnalog;
    // The body is its own expression, evaluated once per index value.
    if (level.argCount == 3) return SubExpressionArgument(false);
  }
  // A performance function's second argument is evaluated over the stored points.
  if ((level.row->quantityFlags & kExprFlagPerformance) && level.argCount == 1) {
    return SubExpressionArgument(true);
  }
  return kOk;
}

int Compiler::SubExpressionArgument(bool overPlottedWaveforms) {
  target_.subExpressions.emplace_back();
  const int number = static_cast<int>(target_.subExpressions.size()) - 1;
  // The nested compile writes straight into this entry. The reference holds because that compile
  // appends its own sub-expressions to `body`, not to this vector.
  CRPNHeader& body = target_.subExpressions.back();
  const int result =
      overPlottedWaveforms
          ? CompileWaveformArgument(request_, text_, pos_, body, kOpStoredWaveform, nullptr)
          : CompileSubExpression(request_, text_, pos_, body, kExprClassPlainNumber, nullptr);
  if (result != kOk) return result;
  Emit(kOpSubExpression, kPrecedenceOperand, ExprOperand::Index(number));
  operandExpected_ = false;
  return kOk;
}

int Compiler::OpenParenthesis() {
  ParseLevel& level = Level();
  // Lists of node or part names take no inner parentheses, so V((A)) is refused. The test uses the
  // depth before this "(" is counted, so the list's own one passes.
  const bool namesOnly = level.classes & (kExprClassNodeArg | kExprClassPartArg | kExprClassDeviceQuantity);
  if (top_ > 0 && namesOnly && parenDepth_ >= level.openDepth) {
    return Report(kExprErrorExpressionNotAllowed, {FunctionName()});
  }
  ++pos_;
  ++parenDepth_;
  const size_t open = Emit(kOpOpenParen, kPrecedenceParenthesis);
  operandExpected_ = true;
  // The first "(" at the function's depth opens its list; later ones group terms within an
  // argument.
  const bool own = top_ > 0 && !level.listOpened && parenDepth_ == level.openDepth;
  if (own) {
    level.listOpened = true;
    level.openIndex = open;
    switch (level.opcode) {
      // This class makes Token read the first argument as the index variable.
      case kOpSeries: level.classes = kExprClassPlainNumber; break;
      case kOpDifa: level.classes = kExprClassAnalog; break;
      case kOpDifd: level.classes = kExprClassAnalog | kExprClassFiveState; break;
      case kOpCase:
        // The first branch opens together with the list; Comma opens the ones after it.
        Emit(kOpCaseBranch, kPrecedenceFunction);
        Emit(kOpOpenParen, kPrecedenceParenthesis);
        level.classes = kExprClassCaseCondition;
        break;
      default:
        if (IsChangedFamily(level.opcode)) level.classes = kExprClassDigitalArgs;
        break;
    }
    if (level.row->quantityFlags & kExprFlagPerformance) {
      // The first argument must be exactly one plotted waveform.
      CRPNHeader scratch;
      std::string piece;
      if (int r = CompileWaveformArgument(request_, text_, pos_, scratch, kOpWaveformRef, &piece)) {
        return r;
      }
      // Something like a sum of two waveforms leaves more than one op and is refused.
      if (scratch.ops.size() != 1 || scratch.ops[0].opcode != kOpWaveformRef) {
        return Report(kExprErrorWaveformNotFound, {piece, request_.text});
      }
      Emit(kOpWaveformRef, kPrecedenceOperand, scratch.ops[0].operand);
      level.classes = kExprClassAnalog;
      operandExpected_ = false;
    }
  } else if (!(level.classes & kExprClassOpensArgs) && parenDepth_ > level.openDepth) {
    return Report(kExprErrorExpressionNotAllowed, {top_ > 0 ? FunctionName() : request_.text});
  }
  if (level.classes & kExprClassLiteralArg) {
    SkipBlanks();
    if (int r = Literal()) return r;
  }
  return kOk;
}

int Compiler::CloseParenthesis() {
  ParseLevel& level = Level();
  ++pos_;
  // The ")" has to be the last op before FinishFunction runs, because hidden arguments are
  // inserted just before it.
  Emit(kOpCloseParen, kPrecedenceParenthesis);
  const bool closesList = top_ > 0 && level.listOpened && parenDepth_ == level.openDepth;
  // Lowered after the comparison above, which needs the depth inside the list. A surplus ")" is
  // not reported here; CheckExprSyntax finds it.
  --parenDepth_;
  operandExpected_ = false;
  if (!closesList) return kOk;
  // Frees the name, so that another SERIES in the same expression can use an index variable again.
  if (level.opcode == kOpSeries) request_.session->seriesIndexName.clear();
  if (int r = FinishFunction()) return r;
  --top_;
  return kOk;
}

// Checks the argument count, adds the arguments the user left out and stores the resulting count
// in the function's op. It runs while the function's level is still on top of the stack.
int Compiler::FinishFunction() {
  ParseLevel& level = Level();
  const ExprSymbol& row = *level.row;
  const int opcode = level.opcode;
  // The last argument has no comma behind it: F(a,b) has counted 1 so far and becomes 2.
  ++level.argCount;
  if (level.argCount < row.minArgs) return Report(kExprErrorNotEnoughParameters, {row.name});
  if (level.argCount > row.maxArgs) return Report(kExprErrorTooManyParameters, {row.name});
  // Counts hidden arguments too, unlike argCount, which holds those in the text.
  int stackArgs = level.argCount;
  const ExprWorkOp separator = Op(kOpSeparator, kPrecedenceSeparator);
  auto constant = [](double value) { return Op(kOpConstant, kPrecedenceOperand, ExprOperand::Value(value)); };
  auto variable = [](const double* v) { return Op(kOpValue, kPrecedenceOperand, ExprOperand::Address(v)); };

  switch (opcode) {
    case kOpVoltage:
    case kOpCurrent: case kOpFluxDensity: case kOpFieldStrength: case kOpCharge:
    case kOpCapacitance: case kOpFlux: case kOpInductance: case kOpResistance: case kOpPartPower: {
      // The subtraction emitted at the comma already gives the difference.
      if (opcode == kOpVoltage && level.argCount == 2) break;
      if (opcode == kOpVoltage && level.argNode[0] >= 0) break;  // the node voltage is emitted
      if (opcode != kOpVoltage && level.argCount == 1 && level.argNode[0] >= 0) {
        // These functions ask about a part, so a single argument that turned out to be a node is
        // refused.
        return Report(kExprErrorIllegalPartExpression, {row.name, level.argText[0]});
      }
      if (level.argText[0].empty()) return Report(kExprErrorOperandExpected, {request_.text});
      ExprPartCall call;
      call.row = &row;
      call.argCount = level.argCount;
      for (int k = 0; k < 2; ++k) {
        call.argText[k] = level.argText[k];
        call.argNode[k] = level.argNode[k];
        // The second and third letters of the function's name, or 0 where the name is shorter: a
        // name VBE gives B and E, a name IC gives C and 0.
        call.terminalLetters[k] = row.name[1] && (k == 0 || row.name[2]) ? row.name[1 + k] : 0;
      }
      // Points at the list's "(", the start of the ops that belong to this call.
      call.firstOpIndex = level.openIndex;
      if (int r = ContextNameBinder(*request_.context).FinishPartFunction(request_, call)) return r;
      // The part's quantity must have replaced the name's placeholder.
      for (size_t k = level.openIndex; k < ops_.size(); ++k) {
        const bool reads = ops_[k].opcode == kOpValue || ops_[k].opcode == kOpModelParam ||
                           ops_[k].opcode == kOpComplexValue;
        if (reads && ops_[k].operand.address == nullptr) {
          return Report(kExprErrorUnknownIdentifier, {level.argText[0], request_.text});
        }
      }
      break;
    }
    case kOpSum:
    case kOpRms:
    case kOpAvg:
    case kOpSdt:
    case kOpSd: {
      const int given = opcode == kOpSum ? 2 : 1;
      // With the start given there is nothing to add; otherwise AVG(x) becomes AVG(x,
      // analysisStart) and SDT(x) becomes SDT(x, time, analysisStart).
      if (level.argCount != given) break;
      if (opcode == kOpSdt || opcode == kOpSd) {
        InsertBeforeClose({separator, variable(opcode == kOpSdt ? &Values().time : &Values().analysisX)});
        ++stackArgs;
      }
      // SUM over the analysis X variable starts where the analysis starts, over anything else
      // at 0.
      bool overAnalysisX = false;
      if (opcode == kOpSum && ops_.size() >= 3) {
        const ExprWorkOp& last = ops_[ops_.size() - 2];
        // The separator directly before the variable shows that it is the whole second argument;
        // in 2*x the op before it would be the multiplication.
        overAnalysisX = ops_[ops_.size() - 3].opcode == kOpSeparator && last.opcode == kOpValue &&
                        last.operand.address == &Values().analysisX;
      }
      if (opcode == kOpSum && !overAnalysisX) {
        InsertBeforeClose({separator, constant(0)});
      } else {
        InsertBeforeClose({separator, variable(&Values().analysisStart)});
      }
      ++stackArgs;
      break;
    }
    case kOpThd:
    case kOpIhd:
    case kOpDifa:
    case kOpDifd:
    case kOpJn:
    case kOpYn:
      for (const OptionalArgument& optional : kOptionalArguments) {
        // The constant is added just when the last argument is missing, so THD(x) becomes
        // THD(x,-1) and THD(x,5) stays as it is.
        if (optional.opcode == opcode && level.argCount == optional.givenArgs) {
          InsertBeforeClose({separator, constant(optional.value)});
          ++stackArgs;
        }
      }
      break;
    case kOpRadix:
    case kOpTable:
      // A table needs its input plus complete pairs, hence an odd count.
      if (opcode == kOpTable && level.argCount % 2 == 0) return Report(kExprErrorTableMissingY, {});
      // The number of arguments goes in as one more argument: TABLE(x,1,2) ends in the constant 3
      // and has four in all.
      InsertBeforeClose({separator, constant(level.argCount)});
      ++stackArgs;
      break;
    case kOpCase: {
      // The branches and the default are closed here as well as the CASE's own list.
      Emit(kOpCloseParen, kPrecedenceParenthesis);
      if (level.argCount % 2 == 1) {
        // With an odd count the last branch holds a lone delay. The search from the end finds that
        // branch and turns it into the default: CASE(c,d,e) ends in default (e).
        for (size_t k = ops_.size(); k-- > 0;) {
          if (ops_[k].opcode == kOpCaseBranch) {
            ops_[k].opcode = kOpCaseDefault;
            break;
          }
        }
      } else {
        stopped_ = true;  // without a default the CASE ends the expression
      }
      break;
    }
    case kOpDdt:
    case kOpDd: {
      // DDT(x) reads DEL(x) / DEL(T): the "(" before the DDT op closes after DEL(T).
      const double* over = opcode == kOpDdt ? &Values().time : &Values().analysisX;
      // Together with the "(" from PushLevel the ops read "( DDT ( x ) / DEL ( T ) )", so the
      // quotient stays whole inside a larger expression.
      Emit(kOpDivide, 11);
      Emit(kOpDel, kPrecedenceFunction, ExprOperand::Index(1));
      Emit(kOpOpenParen, kPrecedenceParenthesis);
      Emit(kOpValue, kPrecedenceOperand, ExprOperand::Address(over));
      Emit(kOpCloseParen, kPrecedenceParenthesis);
      Emit(kOpCloseParen, kPrecedenceParenthesis);
      break;
    }
    default:
      break;
  }
  // Gives the op its argument count, hidden constants and variables included. The state slots that
  // AddHistorySlots inserts later are not part of it.
  if (level.hasOp) ops_[level.opIndex].operand = ExprOperand::Index(stackArgs);
  return kOk;
}

// True when the current CASE argument stands where a condition would, yet ends at ")" instead of a
// comma. In CASE(c,d,e) this holds at e: two arguments are finished and no delay follows.
bool Compiler::InCaseDefaultPosition() {
  const ParseLevel& level = Level();
  if (level.opcode != kOpCase || level.argCount % 2 != 0) return false;
  const size_t end = ArgumentEnd(text_, pos_);
  return end < text_.size() && text_[end] == ')';
}

int Compiler::Token() {
  ParseLevel& level = Level();
  const size_t start = pos_;
  const char c = text_[pos_];
  // Digital names are cut by another character class than analog identifiers, which may also hold
  // dots for part.parameter names.
  const bool digitalLevel = (level.classes & kExprClassDigitalContexts) && !(level.classes & kExprClassAnalog);
  if (Has(c, kClassOperator)) {
    ++pos_;
    if (c == '*' && !AtEnd() && text_[pos_] == '*') ++pos_;
  } else if (Has(c, kClassCompare)) {
    while (!AtEnd() && Has(text_[pos_], kClassCompare)) ++pos_;
  } else if (!digitalLevel && Has(c, kClassIdentStart)) {
    while (!AtEnd() && (Has(text_[pos_], kClassIdent) || text_[pos_] == '.')) ++pos_;
  } else if (digitalLevel && Has(c, kClassName)) {
    while (!AtEnd() && Has(text_[pos_], kClassName)) ++pos_;
  } else {
    // An unrecognised character becomes a token of its own, so the scan moves on and the character
    // can be named in an error.
    ++pos_;
  }
  const std::string token = text_.substr(start, pos_ - start);
  if (token.size() > kTokenLimit) return Report(kExprErrorUnknownIdentifier, {token, request_.text});

  // The index variable of a SERIES: letters only, no reserved name.
  std::string& seriesIndex = request_.session->seriesIndexName;
  if (level.opcode == kOpSeries && level.argCount == 0 && (level.classes & kExprClassPlainNumber)) {
    bool letters = true;
    for (char t : token) letters = letters && Has(t, kClassUpper | kClassLower);
    if (!letters || IsExprReservedName(token, false) || !seriesIndex.empty()) {
      return Report(kExprErrorIllegalSeriesIndex, {token, request_.text});
    }
    seriesIndex = token;
    operandExpected_ = false;
    // No op is emitted for the declaration itself; the name is remembered for the body.
    return kOk;
  }
  // Tested before local names and symbols, so inside the body the index variable comes first.
  if ((request_.allowedClasses & kExprClassPlainNumber) && !seriesIndex.empty() &&
      token == seriesIndex) {
    Emit(kOpSeriesIndex, kPrecedenceOperand);
    operandExpected_ = false;
    return kOk;
  }

  bool handled = false;
  // A local name is tried before the symbol table, and an error about it ends the search.
  if (int r = LocalName(token, handled); r != kOk || handled) return r;

  int first = ExprFirstIndex(static_cast<unsigned char>(token[0]));
  const ExprSymbol* row = nullptr;
  const uint32_t requestMask = request_.analysisMask & ~kExprInPlotLimits;
  // Several rows can carry the same name for different analyses; the first one whose mask shares a
  // bit with the request is used.
  while ((row = FindExprSymbolFrom(token, first)) != nullptr) {
    if ((row->analysisMask & kExprInPlotLimits) && !(request_.analysisMask & kExprInPlotLimits)) {
      return Report(kExprErrorLimitsDialogOnly, {token});
    }
    if (row->analysisMask & ~kExprInPlotLimits & requestMask) break;
    if (request_.analysisMask == kExprOutsideAnalysis) {
      return Report(kExprErrorCantUseExpression, {token, request_.text});
    }
    switch (Values().runningAnalysisKind) {
      case 0: return Report(kExprErrorNotInTransient, {token});
      case 1: return Report(kExprErrorNotInAc, {token});
      case 2: return Report(kExprErrorNotInDc, {token});
      default: break;
    }
    // Reached just when the running analysis is none of the three kinds above.
    first = static_cast<int>(row - kExprSymbols) + 1;  // try a later row of that name
  }
  if (row) return SymbolRow(token, row);

  if ((level.classes & kExprClassPartParam) && (request_.analysisMask & kExprInAnyAnalysis)) {
    const int r = ContextNameBinder(*request_.context).BindPartParameter(request_, token);
    // Any other result, success or an error already reported, is final.
    if (r != kExprNameNotFound) {
      operandExpected_ = false;
      return r;
    }
  }
  std::string shown = token;
  // A quote alone would say little, so the message also shows the character after it.
  if (token == "'" && !AtEnd()) shown += text_[pos_];
  return Report(kExprErrorUnknownIdentifier, {shown, request_.text});
}

int Compiler::LocalName(const std::string& token, bool& handled) {
  const std::vector<ExprLocalName>* localNames = request_.session->localNames;
  if (!localNames) return kOk;
  const ParseLevel& level = Level();
  bool named = false;
  // A name can be listed more than once with different classes, so the search goes on until an
  // entry fits this position.
  for (size_t k = 0; k < localNames->size(); ++k) {
    const ExprLocalName& local = (*localNames)[k];
    if (local.name != token) continue;
    named = true;
    if (!(local.classes & level.classes) || InCaseDefaultPosition()) continue;
    const bool twoState = local.classes == 1 && (level.classes & kExprClassTwoState);
    Emit(twoState ? kOpLocalTwoState : kOpLocalName, kPrecedenceOperand,
         ExprOperand::Index(static_cast<int64_t>(k)));
    if (top_ == 0) RecordContext(kExprClassTwoState | kExprClassFiveState);
    operandExpected_ = false;
    handled = true;
    return kOk;
  }
  if (!named) return kOk;
  // A known name that fits nowhere here is an error; it is not looked up again as a built-in
  // symbol.
  return Report(kExprErrorCantUseInFunction, {token, FunctionName(), ArgumentNumber(), request_.text});
}

int Compiler::SymbolRow(const std::string& token, const ExprSymbol* row) {
  const ParseLevel& level = Level();
  bool usable = (row->useClasses & level.classes) != 0;
  // The default of a CASE has to be a DELAY, whatever the level's classes would admit.
  if (InCaseDefaultPosition()) usable = row->opcode == kOpDelay;
  if (row->opcode == kOpSeries && (request_.allowedClasses & kExprClassPlainNumber)) {
    return Report(kExprErrorNestedSeries, {request_.text});
  }
  if (row->maxArgs != 0) {
    // Looks ahead without moving the position; the main loop reads the "(" itself.
    size_t next = pos_;
    while (next < text_.size() && Has(text_[next], kClassBlank)) ++next;
    if (next >= text_.size() || text_[next] != '(') {
      return Report(kExprErrorExpectingParenthesis, {token, request_.text});
    }
  }
  if (!usable) {
    if (top_ > 0) return Report(kExprErrorCantUseInFunction, {token, FunctionName(), ArgumentNumber(), request_.text});
    return Report(kExprErrorCantUseAtTop, {token, request_.text});
  }
  // The unit of the value; a function without a unit of its own makes the result unitless.
  const uint32_t unit = row->quantityFlags & kExprUnitMask;
  // Units are collected as bits at the level where the symbol stands. Once the word is 0xFFFF,
  // further units cannot change it.
  unitWords_[top_] |= unit;
  if (row->maxArgs != 0 && unit == 0 && !(row->quantityFlags & kExprFlagKeepsUnit)) {
    unitWords_[top_] = kExprUnitNone;
  }
  target_.featureFlags |= row->quantityFlags;
  if (top_ == 0) {
    RecordContext(row->useClasses);
    // The token mixed contexts; Parse reports it after its loop, so this is not an error return.
    if (stopped_) return kOk;
  }

  if (row->argClasses & kExprClassOpensArgs) return PushLevel(row);

  if (row->quantityFlags & kExprFlagWaveformRef) {
    // The running count is passed along, so successive waveform references can be given different
    // values.
    const double* value = request_.waveformRefValue ? request_.waveformRefValue(request_.waveformRefCount) : nullptr;
    if (!value) return Report(kExprErrorCantUseAtTop, {token, request_.text});
    ++request_.waveformRefCount;
    Emit(kOpComplexValue, kPrecedenceOperand, ExprOperand::Address(value));
    operandExpected_ = false;
  } else if (row->argClasses & kExprClassVariable) {
    // The row holds a pointer to member, so one table serves every context. The op keeps the
    // address inside this context's values.
    Emit(kOpValue, kPrecedenceOperand, ExprOperand::Address(&(Values().*row->variable)));
    operandExpected_ = false;
  } else if (row->argClasses & (kExprClassOperator | kExprClassSimValue)) {
    Emit(row->opcode, row->precedence);
    // An operator needs an operand next; a simulator value is one itself.
    operandExpected_ = (row->argClasses & kExprClassOperator) != 0;
  } else if (row->argClasses & kExprClassConstant) {
    if (!(level.classes & kExprClassOpensArgs)) {
      return Report(kExprErrorExpressionNotAllowed, {top_ > 0 ? FunctionName() : request_.text});
    }
    Emit(kOpConstant, kPrecedenceOperand, ExprOperand::Value(row->value));
    operandExpected_ = false;
  }
  return kOk;
}

int Compiler::PushLevel(const ExprSymbol* row) {
  if (row->opcode == kOpCase && InsideCase()) return Report(kExprErrorNestedCase, {});
  if (top_ + 1 >= kMaxArgumentLevels) return Report(kExprErrorTooComplex, {request_.text});
  // This extra "(" is emitted before the function's op and closed in FinishFunction. It is not in
  // the text, so parenDepth_ does not count it.
  if (row->opcode == kOpDdt || row->opcode == kOpDd) Emit(kOpOpenParen, kPrecedenceParenthesis);
  // These functions have no op of their own: a device quantity is resolved at its ")", CASE works
  // through its branch ops, and a DELAY inside CASE leaves just its constants.
  const bool silent = (row->argClasses & kExprClassDeviceQuantity) || row->opcode == kOpCase ||
                      (row->opcode == kOpDelay && InsideCase());
  ParseLevel next;
  next.classes = row->argClasses;
  next.row = row;
  next.opcode = row->opcode;
  // SymbolRow has made sure that a "(" follows, so the list will lie one level deeper.
  next.openDepth = parenDepth_ + 1;
  if (!silent) {
    next.opIndex = Emit(row->opcode, kPrecedenceFunction);
    next.hasOp = true;
  }
  levels_[++top_] = std::move(next);
  // An earlier function may have left its units at this level.
  unitWords_[top_] = 0;
  usedLevels_ = std::max(usedLevels_, top_ + 1);
  operandExpected_ = true;
  return kOk;
}

void Compiler::Finish() {
  Emit(kOpEnd, kPrecedenceEnd);
  // The outermost level with a unit decides the result's unit; inner ones count just when those
  // outside them have none.
  for (int k = 0; k < usedLevels_; ++k) {
    if (unitWords_[k] != 0) {
      target_.unitClass = static_cast<int>(unitWords_[k]);
      break;
    }
  }
  // The integrals run as SUM and the derivatives as DEL. Renaming waits until here because the
  // parser tells them apart by opcode, and it must precede the passes, which give slots to SUM and
  // DEL.
  for (ExprWorkOp& op : ops_) {
    if (op.opcode == kOpSdt || op.opcode == kOpSd) op.opcode = kOpSum;
    if (op.opcode == kOpDdt || op.opcode == kOpDd) op.opcode = kOpDel;
  }
}

}  // namespace

void InitExprParse(ExprParse& request, const std::string& text, CRPNHeader* target,
                   uint32_t analysisMask, uint32_t allowedClasses, ExprContext& context) {
  // Resets the whole request, so further fields have to be set after this call.
  request = ExprParse{};
  request.text = text;
  request.target = target;
  request.analysisMask = analysisMask;
  request.allowedClasses = allowedClasses;
  request.context = &context;
}

ExprContext* CompileSessionContext(const ExprCompileSession* session) {
  return session != nullptr ? session->context : nullptr;
}

// Runs one compile, or first wraps the outermost one in a session and calls itself. Failures come
// back as the reported code, and the target may then hold a partial result.
int CompileExpression(ExprParse& request) {
  if (request.session == nullptr) {
    // A compile of its own: it and the compiles nested in it share a new session and its
    // context. A request made without InitExprParse names none: it compiles in the thread's
    // own.
    ExprCompileSession session;
    session.localNames = request.localNames;
    if (request.context == nullptr) request.context = &ThreadExprContext();
    session.context = request.context;
    // The session lives on this stack frame, so the pointer is cleared again before returning.
    request.session = &session;
    const int result = CompileExpression(request);
    request.session = nullptr;
    return result;
  }
  ExprCompileSession& session = *request.session;
  // A nested compile without a context of its own (a literal argument's) compiles in its
  // session's.
  if (request.context == nullptr) request.context = session.context;
  if (session.depth >= kNestingLevels) return ReportExprError(request, kExprErrorTooComplex, {request.text});
  ++session.depth;
  FreeCompiledExpr(*request.target);
  request.target->context = request.context;
  int result = kOk;
  try {
    std::vector<ExprWorkOp> work;
    // Must be set before the Compiler is built, which binds a reference to it.
    request.workOps = &work;
    Compiler compiler(request);
    result = compiler.Parse();
    if (result == kOk) result = RunExprPasses(request);
  } catch (const std::bad_alloc&) {
    request.workOps = nullptr;
    result = ReportExprError(request, kErrorOutOfMemory);
  }
  // The work ops die with the block above, so the request must not keep their address.
  request.workOps = nullptr;
  --session.depth;
  return result;
}

int CompileSubExpression(ExprParse& parent, const std::string& text, size_t& position,
                         CRPNHeader& target, uint32_t classes, std::string* piece) {
  const size_t end = ArgumentEnd(text, position);
  const std::string body = text.substr(position, end - position);
  // Moved before compiling, so the caller's position is past the argument even on failure.
  position = end;
  if (piece) *piece = body;
  const ExprEngineValues& values = CompileValues(parent);
  const bool solutionExists = values.realSolution && values.runningAnalysisKind >= 0;
  // Shifting by the analysis kind gives its mask bit: kind 0 gives 1 (transient), 1 gives 2 (AC),
  // 2 gives 4 (DC).
  const uint32_t mask = solutionExists ? 1u << values.runningAnalysisKind : kExprOutsideAnalysis;
  ExprParse nested;
  InitExprParse(nested, body, &target, mask, classes | kExprClassAnalog, *parent.context);
  nested.owner = parent.owner;
  nested.scope = parent.scope;
  nested.partContext = parent.partContext;
  nested.quiet = parent.quiet;
  nested.deviceUseFlag = parent.deviceUseFlag;
  // Sharing the session lets the nested compile see the local names and the SERIES index and count
  // towards the nesting limit. Fields not copied here keep what InitExprParse gave them.
  nested.session = parent.session;
  return CompileExpression(nested);
}

int CompileWaveformArgument(ExprParse& parent, const std::string& text, size_t& position,
                            CRPNHeader& target, int opcode, std::string* piece) {
  const int result = CompileSubExpression(parent, text, position, target, 0, piece);
  if (result == kOk) {
    // The plotted waveforms are those of the context the argument is compiled in.
    if (const StoredWaveformBinder* binder = parent.context->storedWaveforms) {
      binder->BindStoredWaveforms(target, opcode);
    }
  }
  return result;
}

int ReadLiteralArgument(ExprParse& parent, const std::string& text, size_t& position, double& value) {
  const size_t end = ArgumentEnd(text, position);
  int error = kOk;
  // The session is handed on, so a compile started for the literal belongs to the same nesting
  // count.
  value = ParseValueEx(std::string_view(text).substr(position, end - position), &error, parent.session);
  position = end;
  return error;
}
