// The model statements and definitions of a SPICE netlist: the model texts converted once for
// the dialect (pulse and sine models into PULSE and SIN lists, MOS models adapted for SPICE 2G,
// parameters the dialect does not know dropped, expression values braced), the .MODEL lines of
// a scope, and its .PARAM and .FUNC lines.
#include <cctype>
#include <cstring>
#include <cmath>
#include <string>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/node_value_statements.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"

namespace {

constexpr int kExpectingId = 11900;  // "%EExpecting '%s'."

bool IsModelBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Continuation breaks of a multi-line parameter text become blanks.
void JoinContinuations(std::string& text) {
  // Each character is replaced in place and the text keeps its length, so positions found before
  // the call still hold. "L=2u\n+W=10u" becomes "L=2u  W=10u".
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\n' && text[i + 1] == '+') {
      text[i] = ' ';
      text[i + 1] = ' ';
    } else if (text[i] == '\r' || text[i] == '\n') {
      text[i] = ' ';
    }
  }
}

// Where the item of a parameter begins (its name followed by a blank or '='), or npos.
size_t FindParamItem(const std::string& text, const std::string& name) {
  // A match must stand at the start of the text or after a blank, and a blank or '=' must follow
  // it. Looking for L in "LD=1u L=2u" passes over LD, because 'D' follows the L, and returns 6.
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t found = text.size() >= name.size() ? pos : std::string::npos;
    if (found == std::string::npos) break;
    size_t at = std::string::npos;
    for (size_t i = pos; i + name.size() <= text.size(); ++i) {
      if ((i == 0 || IsModelBlank(text[i - 1])) && EqualsNoCase(std::string_view(text).substr(i, name.size()), name)) {
        const size_t after = i + name.size();
        if (after < text.size() && (text[after] == '=' || IsModelBlank(text[after]))) {
          at = i;
          break;
        }
      }
    }
    return at;
  }
  return std::string::npos;
}

// The item (name, '=' and value) of a parameter; removed from the text when asked. False when
// absent.
bool GetOrRemoveParam(std::string& text, const std::string& name, std::string* item, bool remove) {
  // The line breaks are turned into blanks even when the parameter is absent or only asked for, so
  // a caller that must keep its text unchanged passes a copy.
  JoinContinuations(text);
  const size_t start = FindParamItem(text, name);
  if (start == std::string::npos) return false;
  size_t end = text.find('=', start);
  // An item without '=' ends at the name.
  size_t nameEnd = start + name.size();
  // The '=' belongs to this item only when nothing but spaces lies between it and the name. For
  // OFF in "OFF IS=1e-15" the next character after the spaces is 'I', so the item is "OFF" alone
  // and the '=' of IS is left to IS.
  if (end == std::string::npos || text.find_first_not_of(' ', nameEnd) != end) {
    end = nameEnd;
  } else {
    ++end;
    while (end < text.size() && IsModelBlank(text[end])) ++end;
    while (end < text.size() && !IsModelBlank(text[end])) ++end;
  }
  // The length limit applies to the copy handed back; the removal below still takes out the full
  // item.
  if (item != nullptr) *item = text.substr(start, std::min<size_t>(end - start, 684));
  if (remove) {
    // The blanks after the item go with it, so the next item moves up to its place: "L=2u W=10u
    // VTO=1" without L is "W=10u VTO=1". When the last item goes, the blanks before it are trimmed
    // as well.
    size_t rest = end;
    while (rest < text.size() && IsModelBlank(text[rest])) ++rest;
    text.erase(start, rest - start);
    while (!text.empty() && IsModelBlank(text.back())) text.pop_back();
  }
  return true;
}

// The value text of a parameter, or the default. 15055 (reported) for an item without '='.
int GetModelParamValue(SpiceWriter& w, std::string text, const std::string& name, double defaultValue,
                       std::string& value) {
  // The text comes by value because the search rewrites line breaks. An absent parameter is no
  // error: the default is returned as text, for example "5" for 5.0 or "1e+06" for 1e6.
  std::string item;
  if (!GetOrRemoveParam(text, name, &item, false)) {
    value = StrSprintf("%lg", defaultValue);
    return kOk;
  }
  const size_t equals = item.find('=');
  if (equals == std::string::npos) {
    ShowMessage("dE", w.circuit.window, kExpectingId, "=");
    return kErrorReported;
  }
  value = item.substr(equals + 1);
  Trim(value);
  return kOk;
}

int GetModelParamNumber(SpiceWriter& w, const std::string& text, const std::string& name, double defaultValue,
                        double& number) {
  std::string value;
  const int result = GetModelParamValue(w, text, name, defaultValue, value);
  // A default also passes through its text form and back, so it has the six significant digits of
  // %lg. After an error the number is 0 and must not be used.
  number = result == kOk ? ParseNumber(value) : 0.0;
  return result;
}

// The two levels stay as text, while the five times are parsed because differences are taken from
// them. The result replaces the named parameters, so a second run on the same row would find no
// names and write the defaults.
int PreparePulseModel(SpiceWriter& w, ModelStatement& row) {
  const std::string text = row.paramText;
  std::string v0;
  std::string v1;
  double p[5] = {};
  static const char* const kNames[] = {"P1", "P2", "P3", "P4", "P5"};
  static const double kDefaults[] = {100e-9, 110e-9, 500e-9, 510e-9, 1e-6};
  if (GetModelParamValue(w, text, "VZERO", 0.0, v0) != kOk || GetModelParamValue(w, text, "VONE", 5.0, v1) != kOk) {
    return kErrorReported;
  }
  for (int i = 0; i < 5; ++i) {
    if (GetModelParamNumber(w, text, kNames[i], kDefaults[i], p[i]) != kOk) return kErrorReported;
  }
  // The model gives points in time, PULSE wants delay, rise, fall, width and period. With the
  // defaults, rise is 110n - 100n = 10n, fall is 510n - 500n = 10n and width is 500n - 110n =
  // 390n, which gives "0 5 1e-07 1e-08 1e-08 3.9e-07 1e-06".
  row.paramText = v0 + " " + v1 + " " + StrSprintf("%lg %lg %lg %lg %lg", p[0], p[1] - p[0], p[3] - p[2], p[2] - p[1], p[4]);
  return kOk;
}

int PrepareSineModel(SpiceWriter& w, ModelStatement& row) {
  const std::string text = row.paramText;
  // The named parameters are kept here before the list replaces them in paramText.
  row.writerText = text;
  std::string dc;
  std::string a;
  std::string f;
  double ph = 0.0;
  if (GetModelParamValue(w, text, "DC", 0.0, dc) != kOk || GetModelParamValue(w, text, "A", 1.0, a) != kOk ||
      GetModelParamValue(w, text, "F", 1e6, f) != kOk || GetModelParamNumber(w, text, "PH", 0.0, ph) != kOk) {
    return kErrorReported;
  }
  // The two zeros fill the delay and damping places of SIN, so that the phase lands in the sixth.
  // PH is in radians and SIN takes degrees: PH=3.14159 is written as 180.
  row.paramText = dc + " " + a + " " + f + " 0 0 " + StrSprintf("%g", ph * 57.29577951308232);
  return kOk;
}

// SPICE 2G writes a MOSFET's L and W on its element line: they move out of the model.
int PrepareMosModelFor2G(SpiceWriter& w, ModelStatement& row) {
  // The items are collected with a leading blank each, such as " L=2u W=10u", so the result can be
  // appended directly to other text. It stays empty when the model has neither.
  row.writerText.clear();
  for (const char* name : {"L", "W"}) {
    std::string item;
    if (GetOrRemoveParam(row.paramText, name, &item, true)) row.writerText += " " + item;
  }
  // These three are dropped when they are given as zero and kept otherwise: NSUB=0 goes, NSUB=1e15
  // stays. The presence test works on a copy and passes over a model that does not give the
  // parameter.
  for (const char* name : {"NSUB", "NSS", "NFS"}) {
    std::string value;
    std::string probe = row.paramText;
    std::string item;
    if (!GetOrRemoveParam(probe, name, &item, false)) continue;
    if (GetModelParamValue(w, row.paramText, name, 0.0, value) != kOk) return kErrorReported;
    if (ParseNumber(value) == 0.0) GetOrRemoveParam(row.paramText, name, nullptr, true);
  }
  return kOk;
}

// SPICE 3 accepts a parameter flagged for PSpice or for SPICE 3, SPICE 2G only its own flag. Any
// other dialect setting is treated as PSpice.
bool DialectKnows(const ModelParamInfo& param) {
  switch (SpiceExportSettings.SpiceDialect) {
    case kSpiceDialect2G: return (param.flags & kParamDialectSpice2G) != 0;
    case kSpiceDialect3: return (param.flags & (kParamDialectPSpice | kParamDialectSpice3)) != 0;
    default: return (param.flags & kParamDialectPSpice) != 0;
  }
}

// The types for which PrepareModelTexts drops real parameters set to -1. A type left out of this
// list has its -1 values written to the netlist.
bool IsDigitalTimingType(int type) {
  switch (type) {
    case kModelGateTiming:
    case kModelTristateGateTiming:
    case kModelEdgeFlipFlopTiming:
    case kModelGatedFlipFlopTiming:
    case kModelDelayLineTiming:
    case kModelProgrammableLogicTiming:
    case kModelRomTiming:
    case kModelRamTiming:
    case kModelBidirectionalGateTiming: return true;
    default: return false;
  }
}

// The value texts of a statement's parameters braced where they are expressions; definitions
// of the circuit's own scope expanded first.
void BraceParameterValues(SpiceWriter& w, ModelStatement& row) {
  // The text is edited in place while it is scanned, so pos must be moved by the length of the new
  // value and not of the old one.
  std::string& text = row.paramText;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (IsModelBlank(text[pos]) || text[pos] == '+')) ++pos;
    const size_t nameStart = pos;
    while (pos < text.size() && !IsModelBlank(text[pos]) && text[pos] != '=') ++pos;
    // No name was read: the text is at its end or at an '=' without a name. The scan has to stop
    // here, since pos would not move any more.
    if (pos == nameStart) break;
    while (pos < text.size() && IsModelBlank(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '=') {
      // A word without a value (a flag, or a tolerance clause); the next item follows.
      continue;
    }
    ++pos;
    while (pos < text.size() && IsModelBlank(text[pos])) ++pos;
    // A quoted value is passed over unchanged, blanks included. Without a closing quote the rest
    // of the text counts as quoted and the scan ends.
    if (pos < text.size() && text[pos] == '"') {
      const size_t close = text.find('"', pos + 1);
      pos = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    // The value: to the next blank, a brace group kept whole.
    size_t end = pos;
    // Braces and parentheses share one depth count, and a blank ends the value only at depth 0, so
    // "{A + B}" is read as one value.
    int depth = 0;
    while (end < text.size() && (depth > 0 || !IsModelBlank(text[end]))) {
      if (text[end] == '{' || text[end] == '(') ++depth;
      if ((text[end] == '}' || text[end] == ')') && depth > 0) --depth;
      ++end;
    }
    std::string value = text.substr(pos, end - pos);
    std::string suffix;
    // The percent sign is taken off before the value is judged and put back behind the brace:
    // "TOL%" becomes "{TOL}%", while "5%" stays as it is.
    if (!value.empty() && value.back() == '%') {
      value.pop_back();
      suffix = "%";
    }
    // The expansion is taken over only when it succeeds, is not empty and differs from the value
    // by more than case. Otherwise the value keeps its own spelling. Rows of other scopes are
    // braced without expansion.
    if (row.scope == kCircuitScope) {
      std::string expanded;
      if (ExpandDefines(w.defs, kCircuitScope, value, expanded) == kOk && !EqualsNoCase(expanded, value) &&
          !expanded.empty()) {
        value = expanded;
      }
    }
    if (NeedsBraces(value)) value = "{" + value + "}";
    text.replace(pos, end - pos, value + suffix);
    pos += value.size() + suffix.size();
  }
}

}  // namespace

// A text that begins with a digit or a point is a number unless an operator occurs in it: "1e-9"
// and "1.5K" need no braces, "2*R" does. A text that begins with anything else, such as the plain
// name RVAL, is an expression.
bool NeedsBraces(const std::string& text) {
  if (text.empty()) return false;
  if (text.front() == '{' || text.back() == '}') return false;
  // A signed number is a number, not an expression.
  if ((text[0] == '-' || text[0] == '+') && text.size() > 1 &&
      (std::isdigit(static_cast<unsigned char>(text[1])) != 0 || text[1] == '.')) {
    // The rest is judged without the sign, so "-5" stays bare, but "-1+2" is still found to be an
    // expression by its inner '+'.
    return NeedsBraces(text.substr(1));
  }
  static const char kOperators[] = " ,=()[]<>{}^~*/+-'!|&";
  if (std::isdigit(static_cast<unsigned char>(text[0])) != 0 || text[0] == '.') {
    // A number with an exponent sign is still a number.
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if ((c == '+' || c == '-') && i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e')) continue;
      if (std::strchr(kOperators, c) != nullptr) return true;
    }
    return false;
  }
  return true;
}

// In SPICE 2G a name such as 2N2222 is written as _2N2222. Each place that writes a model name has
// to ask this, or the reference and its .MODEL line would no longer match.
bool ModelNameNeedsPrefix(const std::string& name) {
  return SpiceDialectIs2G() && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) != 0;
}

// The first error ends the preparation, and rows already converted stay converted. The steps are
// ordered: source models are converted first, then parameters are dropped, and values are expanded
// and braced last.
int PrepareModelTexts(SpiceWriter& w) {
  for (ModelStatement& row : w.defs.modelStatements) {
    int result = kOk;
    if ((row.type == kModelNmos || row.type == kModelPmos) && SpiceDialectIs2G()) {
      result = PrepareMosModelFor2G(w, row);
    } else if (row.type == kModelPulseSource) {
      result = PreparePulseModel(w, row);
    } else if (row.type == kModelSineSource) {
      result = PrepareSineModel(w, row);
    }
    if (result != kOk) return result;
    // Pulse and sine rows now hold lists without names, so there is nothing in them to look up by
    // parameter name.
    if (row.type != kModelOpamp && row.type != kModelPulseSource && row.type != kModelSineSource &&
        IsModelType(row.type)) {
      const ModelTypeInfo& info = ModelTypeOf(row.type);
      for (int i = 0; i < info.rowCount; ++i) {
        const ModelParamInfo& param = info.params[i];
        if (!DialectKnows(param)) {
          // One call removes one occurrence, so it is repeated until a parameter given twice is
          // gone as well. Each success shortens the text, which ends the loop.
          while (GetOrRemoveParam(row.paramText, param.name, nullptr, true)) {
          }
        }
      }
    }
    if (IsDigitalTimingType(row.type)) {
      const ModelTypeInfo& info = ModelTypeOf(row.type);
      for (int i = 0; i < info.rowCount; ++i) {
        const ModelParamInfo& param = info.params[i];
        if (param.kind != kParamReal) continue;
        std::string item;
        std::string probe = row.paramText;
        if (!GetOrRemoveParam(probe, param.name, &item, false)) continue;
        const size_t equals = item.find('=');
        // A real timing parameter set to -1 is left out of the text instead of being written. The
        // item is read from a copy, and the row changes only when the value matches.
        if (equals != std::string::npos && ParseNumber(item.substr(equals + 1)) == -1.0) {
          GetOrRemoveParam(row.paramText, param.name, nullptr, true);
        }
      }
    }
  }
  // Bracing waits for the removals above because they parse values as plain numbers, which a
  // braced text no longer is.
  for (ModelStatement& row : w.defs.modelStatements) {
    if (row.type != kModelPulseSource && row.type != kModelSineSource) BraceParameterValues(w, row);
  }
  return kOk;
}

namespace {

// A parameter text as a .MODEL line carries it: upper case in SPICE 2G, else in parentheses.
std::string ParameterListText(const std::string& text) {
  // SPICE 2G gets the text without parentheses and untrimmed. For the others, outer blanks and
  // line breaks are cut, so " BF=100 \n" becomes "(BF=100)" and a blank text "()".
  if (SpiceDialectIs2G()) return UpperCased(text);
  const size_t last = text.find_last_not_of(" \t\r\n");
  if (last == std::string::npos) return "()";
  const size_t first = text.find_first_not_of(" \t\r\n");
  return "(" + text.substr(first, last + 1 - first) + ")";
}

}  // namespace

void WriteModelParameters(SpiceWriter& w, std::string& line, int statement) {
  // A negative or too large index is allowed and means no parameters: the line is then only ended.
  if (statement >= 0 && static_cast<size_t>(statement) < w.defs.modelStatements.size()) {
    line += ParameterListText(w.defs.modelStatements[static_cast<size_t>(statement)].paramText);
  }
  line += "\n";
}

int WriteModelStatements(SpiceWriter& w, int group) {
  for (const ModelStatement& row : w.defs.modelStatements) {
    if (row.scope != group || !IsModelType(row.type)) continue;
    const ModelTypeInfo& info = ModelTypeOf(row.type);
    // SPICE 2G gets analog models only. A GaAsFET passes this test as an analog type and leaves a
    // comment line in place of its model.
    if (SpiceDialectIs2G() && info.domain != kModelDomainAnalog) continue;
    if (SpiceDialectIs2G() && row.type == kModelGasfet) {
      w.lines.AddNetlistLine(group, "* Error: gaasfets are not supported by spice.\n");
      continue;
    }
    // These three have no .MODEL line. Pulse and sine rows carry a PULSE or SIN list by now, which
    // a .MODEL line could not hold.
    if (row.type == kModelOpamp || row.type == kModelSineSource || row.type == kModelPulseSource) continue;
    if (!row.comment.empty()) w.lines.AddNetlistLine(group, "*** " + row.comment);
    // The AKO text is a temporary that lives until the end of this statement, so its pointer must
    // not be kept beyond the call. A derived model reads like ".MODEL Q1 AKO:QBASE NPN (BF=100)".
    std::string line = StrSprintf(".MODEL %s%s %s%s ", ModelNameNeedsPrefix(row.name) ? "_" : "", row.name.c_str(),
                                  row.akoName ? ("AKO:" + *row.akoName + " ").c_str() : "", info.spiceName);
    line += ParameterListText(row.paramText);
    w.lines.AddNetlistLine(group, line + "\n");
  }
  if (group == kCircuitScope) w.lines.AddNetlistLine(group, "*\n");
  return kOk;
}

namespace {

// Node names in a definition's value by the dialect's node texts; the value upper-cased.
std::string ConvertValueNodes(SpiceWriter& w, const std::string& value, int scope) {
  // The value is copied token by token, and only tokens that name a node are replaced. If OUT is
  // node 5, "V(out)*2k" becomes "V(5)*2K" in SPICE 2G.
  std::string out;
  size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '$') {
      size_t j = i;
      while (j < value.size() && (std::isalnum(static_cast<unsigned char>(value[j])) != 0 || value[j] == '_' ||
                                  value[j] == '.' || value[j] == '$')) {
        ++j;
      }
      std::string token = value.substr(i, j - i);
      const bool function = j < value.size() && value[j] == '(';
      // A word directly before '(' is a function and a token that begins with a digit is a number,
      // so neither is looked up, even if a node has the same name.
      if (!function && std::isdigit(static_cast<unsigned char>(token[0])) == 0) {
        const int node = FindNodeNumberByName(w.circuit, UpperCased(token), scope, false);
        if (node > 0) token = SpiceDialectIs2G() ? std::to_string(node) : SpiceNodeName(w, node, scope);
      }
      out += token;
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return UpperCased(out);
}

}  // namespace

void WriteParamStatements(SpiceWriter& w, int scope) {
  for (const DefineEntry& entry : w.defs.defines.Row(scope)) {
    // Values a subcircuit call binds come with the call; plain text macros are expanded where
    // the circuit uses them.
    if (entry.onlyInBraces) continue;
    // In the global include scope and the circuit's scope only entries marked isParam are written;
    // other scopes write the rest too.
    if ((scope == kGlobalIncludeScope || scope == kCircuitScope) && !entry.isParam) continue;
    // The choice of braces below is made on this text, before node names are replaced in it.
    const std::string& written = entry.writtenValue.empty() ? entry.value : entry.writtenValue;
    const std::string value = ConvertValueNodes(w, written, scope);
    if (entry.IsFunction()) {
      const std::string& head = entry.signature.empty() ? entry.name : entry.signature;
      // A .FUNC body must stand in braces. One that already begins with a brace is written as it
      // is, so that it does not get a second pair: "X*2" gives ".FUNC F(X) {X*2}".
      if (!written.empty() && written[0] == '{') {
        w.lines.AddNetlistLine(scope, StrSprintf(".FUNC %s %s\n", head.c_str(), value.c_str()));
      } else {
        w.lines.AddNetlistLine(scope, StrSprintf(".FUNC %s {%s}\n", head.c_str(), value.c_str()));
      }
    } else if (NeedsBraces(written)) {
      // Only an expression is braced: "2*A" gives ".PARAM R={2*A}", while "10k" gives ".PARAM
      // R=10K".
      w.lines.AddNetlistLine(scope, StrSprintf(".PARAM %s={%s}\n", entry.name.c_str(), value.c_str()));
    } else {
      w.lines.AddNetlistLine(scope, StrSprintf(".PARAM %s=%s\n", entry.name.c_str(), value.c_str()));
    }
  }
}
