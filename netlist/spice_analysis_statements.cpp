/*
 * Turns a circuit's analysis limits and waveform rows into the text of SPICE control statements.
 * Field supplies default limits texts and Evaluate reads up to three numbers from a text, the end
 * of a range first; the statement writers then put the numbers into the order SPICE reads. Output
 * rows go from WritePrintPlotLines through WriteOutputVariable to ConvertExpressionToSpice, which
 * splits an expression into tokens, rewrites them step by step and joins them again. The dialect
 * comes from the global export settings; circuit, rows and line width come from the SpiceWriter.
 */
#include "netlist/spice_analysis_statements.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/number_parse.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/definitions_context.h"
#include "netlist/spice_export_settings.h"
#include "netlist/node_value_statements.h"
#include "netlist/spice_writer.h"

namespace {

// The locals start at 0, so a value that EvaluateLimitsText leaves untouched comes back as 0,
// which the callers read as not given. On an error the count is forced to 0 whatever was read
// before it.
double Evaluate(const std::string& text, double* second = nullptr, double* third = nullptr, int* count = nullptr) {
  double first = 0.0;
  double b = 0.0;
  double c = 0.0;
  int n = 0;
  if (EvaluateLimitsText(text, &first, &b, &c, &n) != 0) n = 0;
  if (second != nullptr) *second = b;
  if (third != nullptr) *third = c;
  if (count != nullptr) *count = n;
  return first;
}

// The limits field, or its default when empty.
std::string Field(const SpiceAnalysisSettings& settings, int kind, int index) {
  // The index is used here without a check and must lie within the limits. The table of defaults
  // is checked: a kind with fewer rows gives an empty text.
  const std::string& text = settings.limits[static_cast<size_t>(index)];
  if (!text.empty()) return text;
  const auto rows = LimitsFieldTable(kind);
  return index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)].defaultText : std::string();
}

// Commas become blanks and runs of blanks one blank.
std::string BlankSeparated(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ',' || c == '\t') c = ' ';
    // A blank is dropped at the start as well as after another blank, so " 1,, 2" becomes "1 2".
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The cast matters: isalpha is undefined for the negative char values that letters outside ASCII
// can have.
bool IsExpressionNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }
// Dots, # and ' may continue a name but not begin one. SplitExpression uses the same set for the
// rest of a number, which keeps 10MEG or 1.5k in one token.
bool IsExpressionNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.' || c == '#' ||
         c == '\'';
}

// Names, numbers (with suffixes and exponents) and single operator characters; blanks dropped.
std::vector<std::string> SplitExpression(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i;
      continue;
    }
    // A token takes at least one character, so the loop also moves on at an operator or an unknown
    // character.
    size_t j = i + 1;
    if (IsExpressionNameStart(c)) {
      while (j < text.size() && IsExpressionNameChar(text[j])) ++j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 || (c == '.' && i + 1 < text.size() &&
                                                                       std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0)) {
      // A sign belongs to the number only directly after e or E: 1e-3 is one token, while 1-3
      // gives three.
      while (j < text.size()) {
        const char d = text[j];
        if (IsExpressionNameChar(d)) {
          ++j;
        } else if ((d == '+' || d == '-') && (text[j - 1] == 'e' || text[j - 1] == 'E') &&
                   std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
          ++j;
        } else {
          break;
        }
      }
    }
    tokens.push_back(text.substr(i, j - i));
    i = j;
  }
  return tokens;
}

bool IsNodeFunction(const std::string& name) {
  static const char* const kNames[] = {"V", "VR", "VI", "VM", "VP", "VDB", "VG", "D"};
  for (const char* n : kNames) {
    if (EqualsNoCase(name, n)) return true;
  }
  return false;
}

bool IsAccessFunction(const std::string& name) {
  return IsNodeFunction(name) || EqualsNoCase(name, "I");
}

// The SPICE function name of one of the program's.
std::string SpiceFunctionName(const std::string& token) {
  static const char* const kPairs[][2] = {{"ATN", "ATAN"}, {"LN", "LOG"},  {"LOG", "LOG10"}, {"PI", "3.14159"},
                                          {"T", "TIME"},   {"POW", "PWR"}, {"VAP", "VA"},    {"VAM", "VA"},
                                          {"VBP", "VB"},   {"VBM", "VB"}};
  // The first match returns, so a token is mapped once: LN becomes LOG and is not carried on to
  // LOG10. A second call on the result would change it again.
  for (const auto& pair : kPairs) {
    if (EqualsNoCase(token, pair[0])) return pair[1];
  }
  return token;
}

// The wrappers folded into an access name.
const char* WrapperSuffix(const std::string& name) {
  static const char* const kPairs[][2] = {{"RE", "R"}, {"IM", "I"}, {"MAG", "M"}, {"PH", "P"}, {"GD", "G"}, {"DB", "DB"}};
  for (const auto& pair : kPairs) {
    if (EqualsNoCase(name, pair[0])) return pair[1];
  }
  return nullptr;
}

// Folds WRAP(ACCESS(a[,b])) into ACCESSsuffix(a[,b]) wherever it stands.
bool FoldSuffixForms(std::vector<std::string>& t) {
  // One call folds one form, because the erasures shift the tokens behind it; the caller repeats
  // until the result is false. A fold removes three tokens, so the repeats come to an end.
  for (size_t i = 0; i + 3 < t.size(); ++i) {
    const char* suffix = WrapperSuffix(t[i]);
    if (suffix == nullptr || t[i + 1] != "(" || !IsAccessFunction(t[i + 2]) || t[i + 3] != "(") continue;
    // The access: one or two arguments, then its ")" and the wrapper's ")".
    size_t k = i + 4;
    int arguments = 0;
    while (k < t.size() && t[k] != ")") {
      if (t[k] == "[" || t[k] == "]") {
        ++k;
        continue;
      }
      if (t[k] == ",") {
        ++k;
        continue;
      }
      // Any token but a comma or a bracket counts as an argument. V(1,2) has two, but V(A+B)
      // counts three and its wrapper is left as it stands.
      ++arguments;
      ++k;
    }
    if (k + 1 >= t.size() || t[k + 1] != ")" || arguments < 1 || arguments > 2) continue;
    t[i + 2] += suffix;
    // DB(V(1)) is seven tokens with i = 0 and k = 5: token 2 is now VDB, token 6 goes here and
    // tokens 0 and 1 below, which leaves VDB(1). The later token must go first, or k would no
    // longer point at the right place.
    t.erase(t.begin() + static_cast<long>(k) + 1);
    t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return false;
}

}  // namespace

std::string WriteTranStatement(const SpiceAnalysisSettings& transient) {
  double tstart = 0.0;
  // The range text holds the end first and the start second, so the returned value is the stop
  // time.
  const double tmax = Evaluate(Field(transient, kKindTransient, kTransientTimeRange), &tstart);
  double n = Evaluate(Field(transient, kKindTransient, kTransientPoints));
  if (n == 0.0) n = 51.0;
  std::string text = ".TRAN ";
  if (tmax != tstart) {
    // From 11 points up the step is the range over n - 1: 0 to 1E-6 with 51 points gives 2e-08.
    // Fewer points give a tenth of the range.
    text += StrSprintf("%g ", n >= 11.0 ? (tmax - tstart) / (n - 1.0) : (tmax - tstart) / 10.0);
  } else {
    text += "0 ";
  }
  text += StrSprintf("%g ", tmax);
  // The start is written even when it is 0: SPICE reads these numbers by position, and the maximum
  // step comes fourth.
  text += StrSprintf("%g ", tstart);
  const double maxStep = Evaluate(transient.limits[kTransientMaxStep]);
  if (maxStep > 0.0) text += StrSprintf("%lg ", maxStep);
  // UIC makes SPICE skip the operating point and begin from the initial conditions, so it is
  // written only when neither operating point option is set.
  if ((transient.options & (kLimitsOperatingPoint | kLimitsOperatingPointOnly)) == 0) text += "UIC";
  return text;
}

std::string WriteAcStatement(const SpiceAnalysisSettings& ac) {
  double fmin = 0.0;
  const double fmax = Evaluate(Field(ac, kKindAc, kAcFrequencyRange), &fmin);
  double n = Evaluate(Field(ac, kKindAc, kAcPoints));
  if (n == 0.0) n = 51.0;
  const bool linear = (ac.options & kAcLinearSweep) != 0;
  double points = 11.0;
  // Without a lower frequency there is no ratio to count decades by, and the count stays at 11,
  // for the linear sweep too.
  if (fmin != 0.0) {
    if (linear) {
      points = n - 1.0;
    } else if (fmax / fmin > 0.0 && fmax != fmin) {
      // 51 points from 1E3 to 1E6 are 50 intervals over 3 decades, 16.67 a decade, which the cast
      // below writes as 16. The condition keeps the logarithm's argument positive and the divisor
      // away from 0.
      points = (n - 1.0) / std::log10(fmax / fmin);
    }
  }
  // Rounded to the nearest whole count: the points of a decade come back from a text that held
  // them rounded to six digits.
  return StrSprintf(".AC %s %d %g %g", linear ? "LIN" : "DEC", static_cast<int>(points + 1e-6), fmin, fmax);
}

// Ends its text with a newline itself, which the other statement writers here do not; a caller has
// to allow for that.
std::string WriteNoiseStatement(SpiceWriter& w) {
  const SpiceAnalysisSettings& ac = w.analyses.kinds[kKindAc];
  const std::string node = ac.limits[kAcNoiseOutput];
  const std::string source = MakeSpicePartName(w, ac.limits[kAcNoiseInput], nullptr, 0, 1);
  // A node that begins with a digit is written bare, as V(2); a name goes in brackets, as
  // V([OUT]).
  if (!node.empty() && std::isdigit(static_cast<unsigned char>(node[0])) != 0) {
    return StrSprintf(".NOISE V(%s) %s 10\n", node.c_str(), source.c_str());
  }
  return StrSprintf(".NOISE V([%s]) %s 10\n", node.c_str(), source.c_str());
}

namespace {

std::string DcSweepStatement(SpiceWriter& w, const std::string& variableText, const std::string& range, int method) {
  std::string variable = variableText;
  Trim(variable);
  if (variable.empty()) {
    // The name's place must be filled, or the numbers behind it would move up by one.
    variable = "0";
  } else {
    // A source named by its part name is written by its SPICE name.
    variable = MakeSpicePartName(w, variable, nullptr, 0, 1);
  }
  const std::string prefix = method == kDcSweepLogarithmic ? " DEC" : "";
  if (method == kDcSweepList) {
    return BlankSeparated(StrSprintf("%s %s LIST %s", prefix.c_str(), variable.c_str(), range.c_str()));
  }
  double start = 0.0;
  double step = 0.0;
  // The range reads end, start, step, while the statement needs start, end, step; hence the order
  // of the arguments in the last line.
  const double end = Evaluate(range, &start, &step);
  // Without a step the range is cut into 50: 0 to 5 gives 0.1.
  if (step == 0.0) step = (end - start) / 50.0;
  // The range gives the ratio of neighbouring values, but DEC needs points per decade: a ratio of
  // 10 gives 1, a ratio of 2 gives 3.32193. A ratio of 1 has the logarithm 0 and would divide by
  // zero.
  if (method == kDcSweepLogarithmic && step > 0.0 && step != 1.0) step = std::log(10.0) / std::log(step);
  return StrSprintf("%s %s %g %g %g", prefix.c_str(), variable.c_str(), start, end, step);
}

}  // namespace

std::string WriteDcStatement(SpiceWriter& w) {
  const SpiceAnalysisSettings& dc = w.analyses.kinds[kKindDc];
  std::string text = ".dc";
  const int method1 = w.analyses.dcSweepMethods[0] == kDcSweepAuto ? kDcSweepLinear : w.analyses.dcSweepMethods[0];
  text += DcSweepStatement(w, dc.limits[kDcVariable1Name], Field(dc, kKindDc, kDcVariable1Range), method1);
  // The second sweep continues the same statement. Its range is taken as it stands, without the
  // default the first one has.
  if (w.analyses.dcSweepMethods[1] != kDcSweepNone) {
    text += DcSweepStatement(w, dc.limits[kDcVariable2Name], dc.limits[kDcVariable2Range], w.analyses.dcSweepMethods[1]);
  }
  return text;
}

std::string FormatTempStatement(bool list, const std::string& text) {
  if (list) return ".TEMP " + BlankSeparated(text);
  double second = 0.0;
  double third = 0.0;
  int count = 0;
  const double first = Evaluate(text, &second, &third, &count);
  if (count == 1) return StrSprintf(".TEMP %g", first);
  // Two values are written in reverse order: "100,27" gives ".TEMP 27 100".
  if (count == 2) return StrSprintf(".TEMP %g %g", second, first);
  if (count == 3) {
    // end, start, step: from the smaller to the larger, the step's sign turned when the start
    // lies above the end.
    const double low = std::min(first, second);
    const double high = std::max(first, second);
    double step = second > first ? -third : third;
    if (step < 0.0) step = -step;  // a list that must still end
    std::string out = ".TEMP";
    std::string previous;
    for (int k = 0; k < 1000; ++k) {
      // "100,0,30" gives 0 30 60 90 100: the fifth value, 120, is cut to the upper end and closes
      // the list. Each value is computed from k, so rounding errors do not add up.
      double value = low + step * k;
      const bool last = value >= high;
      if (value > high) value = high;
      const std::string item = StrSprintf(" %g", value);
      // Values that print alike end the list, as with a step of 0 or one too small to show in the
      // six digits of %g.
      if (item == previous) break;
      out += item;
      previous = item;
      if (last) break;
    }
    return out;
  }
  // Reached when the text cannot be evaluated or does not give one to three values.
  return ".TEMP 27";
}

bool UsesNoiseOutputs(const SpiceExportAnalyses& analyses) {
  for (const SpiceOutputRow& row : analyses.kinds[kKindAc].rows) {
    if (row.plotGroup == 0) continue;
    // The search is for a substring in upper case, so db(onoise) counts as well as ONOISE alone.
    const std::string y = UpperCased(row.yExpression);
    if (y.find("ONOISE") != std::string::npos || y.find("INOISE") != std::string::npos) return true;
  }
  return false;
}

// Rewrites the token list in place: node arguments, wrapper forms, function names, then part
// arguments. A token that no step recognises passes through unchanged and no error is reported.
// The tokens are joined without blanks, and SPICE 2G gets the result in upper case.
std::string ConvertExpressionToSpice(SpiceWriter& w, const std::string& expression, int scope, int flags) {
  std::vector<std::string> t = SplitExpression(expression);
  const bool spice2g = SpiceDialectIs2G();
  // Node arguments of V(...) and its forms.
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (!IsNodeFunction(t[i]) || t[i + 1] != "(") continue;
    const bool digital = EqualsNoCase(t[i], "D");
    size_t k = i + 2;
    for (; k < t.size() && t[k] != ")"; ++k) {
      std::string& token = t[k];
      if (token == "," || token == "[" || token == "]") continue;
      const std::string upper = UpperCased(token);
      int node = -1;
      // In 12$ATOD the node number stands in front, and atoi stops at the $ and gives 12. The
      // length test makes sure that something precedes the suffix.
      if (upper.size() > 5 && (upper.ends_with("$ATOD") || upper.ends_with("$DTOA"))) {
        node = std::atoi(token.c_str());
      } else if (std::isdigit(static_cast<unsigned char>(token[0])) != 0) {
        // A text circuit's nodes are names, digits too ("2" need not be node 2); a schematic's
        // digits are its node numbers.
        node = w.circuit.IsSchematic() ? -1 : FindNodeNumberByName(w.circuit, upper, scope, digital);
        // A schematic's digits arrive here as -1, and so do a text circuit's digits when no node
        // has that name; both are then read as the node number.
        if (node < 0) node = std::atoi(token.c_str());
      } else {
        node = FindNodeNumberByName(w.circuit, upper, scope, digital);
      }
      // A name that was not found still has node at -1 and keeps its own text.
      if (node >= 0) token = spice2g ? std::to_string(node) : SpiceNodeName(w, node, scope, digital);
      if (!spice2g && (flags & kSpiceBracketNodes) != 0 && !digital && !token.empty() &&
          std::isdigit(static_cast<unsigned char>(token[0])) == 0) {
        // The brackets become part of the token. The later steps then see one token that does not
        // begin like a name, and leave it alone.
        token = "[" + token + "]";
      }
    }
    // Brackets the expression held already are doubled now: keep one pair.
    for (size_t m = i + 2; m + 2 < k; ++m) {
      if (t[m] == "[" && t[m + 2] == "]") {
        // The closing bracket goes first so that m still points at the opening one. k follows the
        // two lost tokens and stays on the closing parenthesis.
        t.erase(t.begin() + static_cast<long>(m) + 2);
        t.erase(t.begin() + static_cast<long>(m));
        k -= 2;
      }
    }
  }
  while (FoldSuffixForms(t)) {
  }
  for (std::string& token : t) {
    if (IsExpressionNameStart(token[0])) token = SpiceFunctionName(token);
  }
  // Single part arguments of I(...) and the like by their SPICE names.
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    std::string token = t[i];
    // In I(R1) the token R1 stands between parentheses and the one two places before it is I, so
    // it gets its SPICE name. In V(OUT) that place holds a node function and OUT is kept.
    if (i > 0 && i + 1 < t.size() && (t[i - 1] == "(" || t[i - 1] == ",") && (t[i + 1] == ")" || t[i + 1] == ",") &&
        IsExpressionNameStart(token[0]) && i >= 2 && !IsNodeFunction(t[i - 2]) && token.front() != '[') {
      token = MakeSpicePartName(w, token, nullptr, 0, 1);
    }
    out += token;
  }
  if (spice2g) out = UpperCased(out);
  return out;
}

namespace {

// One output item; the first begins the statement.
std::string WriteOutputVariable(SpiceWriter& w, bool first, const std::string& expression, bool plot, int kind,
                                bool pspice, bool& noise) {
  std::string text;
  const std::vector<std::string> t = SplitExpression(expression);
  auto tokenIsNoise = [&](size_t i) {
    return i < t.size() && (EqualsNoCase(t[i], "INOISE") || EqualsNoCase(t[i], "ONOISE"));
  };
  if (first) {
    // Token 0 covers ONOISE, token 2 covers DB(ONOISE). Only the first item sets the flag; through
    // the reference it holds for the rest of the statement.
    noise = kind == kKindAc && (tokenIsNoise(0) || tokenIsNoise(2));
    text = plot ? ".PLOT " : ".PRINT ";
    text += noise ? "NOISE " : kind == kKindTransient ? "TRAN " : kind == kKindAc ? "AC " : "DC ";
  }
  if (noise && t.size() > 2 && t[1] == "(") {
    // MAG(ONOISE) is written as ONOISE. DB(ONOISE) keeps its form for PSpice and becomes
    // ONOISE(DB) otherwise.
    if (EqualsNoCase(t[0], "MAG")) return text + UpperCased(t[2]);
    if (pspice) return text + StrSprintf("%s(%s)", UpperCased(t[0]).c_str(), UpperCased(t[2]).c_str());
    return text + StrSprintf("%s(%s)", UpperCased(t[2]).c_str(), UpperCased(t[0]).c_str());
  }
  std::string item = ConvertExpressionToSpice(w, expression, kCircuitScope, pspice ? kSpiceBracketNodes : 0);
  // After the leading letters only parenthesised groups may follow; anything else is put in
  // parentheses.
  size_t p = 0;
  while (p < item.size() && (std::isalnum(static_cast<unsigned char>(item[p])) != 0 || item[p] == '_')) ++p;
  int depth = 0;
  // V(1) stays plain, while V(1)+V(2) meets the plus sign at depth 0 and becomes (V(1)+V(2)). An
  // item with no leading letter, digit or underscore leaves p at 0 and is wrapped too.
  bool plain = p > 0;
  for (size_t i = p; i < item.size(); ++i) {
    if (item[i] == '(') {
      ++depth;
    } else if (item[i] == ')') {
      --depth;
    } else if (depth == 0) {
      plain = false;
      break;
    }
  }
  if (!plain) item = "(" + item + ")";
  return text + item;
}

}  // namespace

std::string WritePrintPlotLines(SpiceWriter& w, int kind, bool pspice, bool allRows, bool print, char group) {
  const int width = w.optionWidth > 0 ? w.optionWidth : 80;
  std::string text;
  size_t lineStart = 0;
  bool noise = false;
  bool any = false;
  for (const SpiceOutputRow& row : w.analyses.kinds[static_cast<size_t>(kind)].rows) {
    // Rows a text circuit's .PRINT and .PLOT made plot against the analysis's own variable and
    // carry no X expression.
    if (row.yExpression.empty()) continue;
    bool taken = row.plotGroup == group;
    if (print) {
      // Rows marked for printing but in no plot group are collected in group '0'. Without allRows
      // a grouped row needs its mark as well; a plot goes by the group alone.
      taken = taken || (row.plotGroup == 0 && group == '0' && row.print);
      if (!allRows && !row.print) taken = false;
    }
    if (!taken) continue;
    const std::string item = WriteOutputVariable(w, !any, row.yExpression, !print, kind, pspice, noise);
    if (!any) {
      text = item;
    } else if (text.size() - lineStart + item.size() + 1 >= static_cast<size_t>(width)) {
      // At width 80, a line of 70 characters and an item of 9 make 80 with the blank between them
      // and already break. An item longer than the width is not split.
      text += "\n+ ";
      // The line is counted from its plus sign, so the continuation mark uses up part of the
      // width.
      lineStart = text.size() - 2;
      text += item;
    } else {
      text += " " + item;
    }
    any = true;
  }
  return text;
}
