// The element lines of a SPICE netlist: one line per part of a group, written by the part's
// definition code in the dialect's syntax; parts the dialect cannot express become comment
// blocks that name them.
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/show_message.h"
#include "circuit/component_pins.h"
#include "core/text_format.h"
#include "engine/value_list.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/model_statement_scan.h"
#include "netlist/schematic_part_naming.h"
#include "netlist/spice_analysis_statements.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"

namespace {

// A TABLE, FREQ or LAPLACE part read from a text circuit keeps the "=" that followed its input in
// its value; the statement writes its own "=".
std::string WithoutLeadingEquals(const std::string& text) {
  // Blanks before the sign are allowed, so " = {V(1)}" gives "{V(1)}". A text without a leading
  // "=" comes back unchanged, its outer blanks included, and "=" alone gives an empty string.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos || text[first] != '=') return text;
  const size_t rest = text.find_first_not_of(' ', first + 1);
  return rest == std::string::npos ? std::string() : text.substr(rest);
}

// A value wholly inside one pair of braces ("{V(1)*2}", as a text circuit's VALUE keeps it)
// without them; the statement writes its own braces. "{A}+{B}" is not one pair and stays.
std::string WithoutEnclosingBraces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos || text[first] != '{' || text[last] != '}') return text;
  // The opening brace must be closed by the last character. In "{A}+{B}" the depth is back at 0 at
  // index 2 while `last` is 6, so the text is returned whole.
  int depth = 0;
  for (size_t i = first; i <= last; ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0 && i != last) return text;
  }
  return text.substr(first + 1, last - first - 1);
}

// One of these outside braces makes a value an expression, which ConvertValueExpression then wraps
// in braces. The blank is in the list too, so a value of two words also counts as an expression.
constexpr const char* kOperatorCharacters = " ,=()[]<>{}^~*/+-'!|&";

// The cast keeps characters above 127 from reaching isalnum as negative values, which is undefined
// behaviour. The decimal point is not a name character; scans that also take numbers test for it
// themselves.
bool IsPartNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

// "-1.5", "+2K", "1E-3": a sign, digits and points, an exponent, the letters of a suffix.
bool IsSignedNumber(const std::string& text) {
  // The sign is optional, and the whole text must be used up for it to count as a number. "+2K"
  // passes the sign, the digit and the suffix and ends at 3, its size; "1-2" stops at the minus
  // and stays an expression.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits = i;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || text[i] == '.')) ++i;
  if (i == digits) return false;
  // An E is an exponent only when a digit or a sign follows. Otherwise it is left for the suffix
  // loop below, which takes any letters.
  if (i + 1 < text.size() && (text[i] == 'E' || text[i] == 'e') &&
      (std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0 || text[i + 1] == '-' || text[i + 1] == '+')) {
    i += 2;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) ++i;
  }
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0) ++i;
  return i == text.size();
}

// The SPICE name attribute wins over the part name, which serves only when the first is empty.
std::string GetSpicePartName(const SchematicItem& part) {
  std::string name = GetAttributeValue(&part, kAttrSpiceName);
  return name.empty() ? GetAttributeValue(&part, kAttrPart) : name;
}

std::string ExpandedValue(Circuit& circuit, const SchematicItem& part, int id) {
  // Id 0 stands for no attribute: WritePartLines passes the definition's first attribute id
  // without testing it, and such a part then simply has an empty value.
  if (id == 0) return {};
  // A value with braces uses the circuit's parameters, which PSpice and SPICE3 netlists carry
  // as .PARAM lines: it is written as given. SPICE 2G has no parameters: their values go in.
  const std::string raw = GetAttributeValue(&part, id);
  if (SpiceDialectHasNames() && raw.find('{') != std::string::npos) return UpperCased(raw);
  const std::optional<std::string> text = GetPartAttributeExpanded(circuit, part, id);
  return text ? *text : std::string();
}

// The text between the first value token and the rest: "" when the text is empty.
std::string TrimmedValue(std::string text) {
  // Only the outer white space goes; blanks between words stay, since callers still split the
  // result or print it as several fields.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last + 1 - first);
}

// The working state for the line of one part. It holds references to the writer, the part, the
// definition and the caller's text, so it must not outlive them. `nodes` is filled after
// construction, in pin order. The methods append to `text`; extra elements that need a line of
// their own go straight into `w.lines`.
struct PartLineText {
  SpiceWriter& w;
  SchematicItem& part;
  int group;
  int code;
  const ComponentDefinition& definition;
  std::vector<std::string> nodes;
  std::string name;
  std::string value;  // the main attribute, expanded
  std::string& text;

  // A pin the part does not have reads as ground, so the cases that print a fixed set of four
  // nodes cannot index past the end.
  std::string Node(size_t i) const { return i < nodes.size() ? nodes[i] : std::string("0"); }

  void WritePartNameAndNodes() {
    text += name;
    for (size_t i = 0; i < nodes.size(); ++i) {
      // The fourth node of these two kinds is optional in the syntax and stands just before the
      // model name. Brackets mark it as a node, so that a named node is not read as the model: "Q1
      // 1 2 3 [SUB] NMOD".
      if (i == 3 && (code == 36 || code == 38) && SpiceDialectHasNames()) {
        text += " [" + nodes[i] + "]";
      } else {
        text += " " + nodes[i];
      }
    }
  }

  void WritePartModelName(bool endLine) {
    const std::string model = ExpandedValue(w.circuit, part, kAttrModel);
    // `endLine` is true where the model name closes the line. The other callers still have a value
    // or a newline of their own to append.
    text += StrSprintf(" %s%s%s", ModelNameNeedsPrefix(model) ? "_" : "", model.c_str(), endLine ? "\n" : "");
  }

  void WritePartValue(bool tline) {
    // References are converted before the text is split, because renaming can change token
    // lengths. An empty value becomes "0", so the element line still has a value field.
    std::string converted = ConvertPartReferences(w, value, group);
    if (TrimmedValue(converted).empty()) converted = "0";
    const TextSpan first = ScanValueToken(converted, 0, true);
    // Text in which no value token is found is written as it stands, without conversion.
    if (first.empty()) {
      text += " " + TrimmedValue(converted) + "\n";
      return;
    }
    const std::string token = converted.substr(first.begin, first.size());
    text += " " + (tline ? token : ConvertValueExpression(w, token, group, true));
    size_t pos = first.end;
    while (pos < converted.size() && converted[pos] == ' ') ++pos;
    // An initial condition is recognised only directly after the first token. With "10K IC = 5"
    // and 10K as that token, `pos` is 4, the equals sign is found at 7 and " IC=5" is written. If
    // the sign or the value is absent, `pos` does not move and the words go out with the rest
    // below.
    if (pos + 1 < converted.size() && EqualsNoCase(converted.substr(pos, 2), "IC")) {
      size_t eq = pos + 2;
      while (eq < converted.size() && converted[eq] == ' ') ++eq;
      if (eq < converted.size() && converted[eq] == '=') {
        const TextSpan ic = ScanValueToken(converted, eq + 1, true);
        if (!ic.empty()) {
          text += " IC=" + ConvertValueExpression(w, converted.substr(ic.begin, ic.size()), group, true);
          pos = ic.end;
          while (pos < converted.size() && converted[pos] == ' ') ++pos;
        }
      }
    }
    // The clamp keeps substr from throwing should `pos` lie beyond the end.
    const std::string rest = TrimmedValue(converted.substr(std::min(pos, converted.size())));
    if (!rest.empty()) text += " " + rest;
    text += "\n";
  }

  void WriteSourceValue() {
    // The order matters: the first five keywords are the ones that take a parenthesised list,
    // tested below as `k < 5`. A new keyword of that kind must go in front and the bound must grow
    // with it.
    static const char* const kKeywords[] = {"PULSE", "SIN",  "EXP",  "PWL",       "SFFM",    "AC",
                                            "DC",    "FILE", "REPEAT", "FOR",     "ENDREPEAT", "FOREVER",
                                            "TIME_SCALE_FACTOR", "VALUE_SCALE_FACTOR"};
    std::string source = ConvertPartReferences(w, value, group);
    if (TrimmedValue(source).empty()) source = "0";
    // Taken before any character is erased. The index stays valid where it is used, because the
    // one erase also sets `listOpened`, which bars the comparison from running again.
    const size_t lastNonBlank = source.find_last_not_of(" \t\r\n");
    bool listOpened = false;
    bool afterListKeyword = false;
    bool firstInList = false;  // the list's first value follows its parenthesis directly
    size_t pos = 0;
    while (pos < source.size()) {
      while (pos < source.size() && std::isspace(static_cast<unsigned char>(source[pos])) != 0) ++pos;
      if (pos >= source.size()) break;
      bool keyword = false;
      for (size_t k = 0; k < std::size(kKeywords); ++k) {
        const size_t n = std::strlen(kKeywords[k]);
        // The keyword must end where the name ends. Without this "FOR" would match the start of
        // "FOREVER", which stands later in the table.
        if (pos + n <= source.size() && EqualsNoCase(source.substr(pos, n), kKeywords[k]) &&
            (pos + n == source.size() || !IsPartNameChar(source[pos + n]))) {
          text += std::string(" ") + kKeywords[k];
          pos += n;
          afterListKeyword = k < 5;
          keyword = true;
          break;
        }
      }
      if (keyword) continue;
      // The list is rebuilt with its own parentheses. For the source "PULSE(0 5 1)" the keyword is
      // written, then " (", the final parenthesis is erased, and the values follow as "0 5 1"; the
      // end of the method puts the ")" back, giving " PULSE (0 5 1)". If text follows the list, as
      // in "SIN(0 1 1K) AC 1", the parenthesis goes through the token path below instead.
      if (afterListKeyword && source[pos] == '(' && !listOpened) {
        // The list's closing parenthesis is the last character: it ends the line.
        int depth = 0;
        size_t close = std::string::npos;
        for (size_t i = pos; i < source.size(); ++i) {
          if (source[i] == '(') ++depth;
          if (source[i] == ')' && --depth == 0) {
            close = i;
            break;
          }
        }
        if (close == lastNonBlank) {
          text += " (";
          source.erase(close, 1);
          listOpened = true;
          ++pos;
          afterListKeyword = false;
          firstInList = true;
          continue;
        }
      }
      afterListKeyword = false;
      const TextSpan token = ScanValueToken(source, pos, true);
      // When no token starts exactly here, one character is consumed, so the loop moves on. A
      // comma met this way is dropped, since blanks already separate the values.
      if (token.empty() || token.begin != pos) {
        if (source[pos] != ',') text += StrSprintf(" %c", source[pos]);
        ++pos;
        continue;
      }
      if (!firstInList) text += " ";
      firstInList = false;
      text += ConvertValueExpression(w, source.substr(token.begin, token.size()), group, true);
      pos = token.end;
    }
    if (listOpened) text += ")";
    text += "\n";
  }

  int FindModelRow(int attribute = kAttrModel) {
    // The result is a row of the definitions' model statements and negative when there is none, so
    // callers test it before they index with it.
    return FindPartModel(w.defs, SchematicPartNaming(part), attribute);
  }

  // Puts 1G between the controlling nodes 2 and 3. A controlling input draws no current, so a node
  // joined to nothing else would have no DC path. The resistor is a netlist line of its own and
  // not part of `text`: for E1 on nodes 3 and 4 it reads "RE1 3 4 1G;added by E1". The flag
  // changes only the blank before the comment.
  void ControlResistor(bool blankBeforeSemicolon) {
    w.lines.AddNetlistLine(group, StrSprintf(blankBeforeSemicolon ? "R%s %s %s 1G ;added by %s\n" : "R%s %s %s 1G;added by %s\n",
                                  name.c_str(), Node(2).c_str(), Node(3).c_str(), name.c_str()));
  }

  std::string Behavioural() {
    // The equals sign must come off first, because the brace test looks at the first nonblank
    // character: "= {V(1)*2}" becomes "{V(1)*2}" and then "V(1)*2". Callers add the punctuation of
    // their own statement.
    const std::string expression = WithoutEnclosingBraces(WithoutLeadingEquals(value));
    return ConvertExpressionToSpice(w, ConvertPartReferences(w, expression, group), group, 0);
  }
};

void WriteUnsupportedPart(PartLineText& line) {
  // Each line of the block starts with an asterisk, so a simulator reads it as comment while a
  // reader still sees which part is absent, with its nodes and attributes.
  line.text += StrSprintf("***\n* Error: %s %s not supported by SPICE\n", line.definition.displayName,
                          line.name.c_str());
  line.text += "* Nodes:";
  for (const std::string& node : line.nodes) line.text += " " + node;
  line.text += "\n* Attributes:\n";
  for (const ComponentAttribute* a = line.part.attributes.head; a != nullptr; a = a->next) {
    // The part name is already in the block's first line; empty attributes and those marked for
    // removal would tell the reader nothing.
    if (a->value.empty() || a->id == kAttrPart || (a->displayFlags & kAttributeMarkedForRemoval) != 0) continue;
    line.text += StrSprintf("*   %s: %s\n", std::string(a->Name()).c_str(), a->value.c_str());
  }
}

void WriteCouplingLines(PartLineText& line) {
  std::vector<std::string> inductors;
  const std::string list = ExpandedValue(line.w.circuit, line.part, kAttrInductors);
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == ',')) ++pos;
    size_t end = pos;
    while (end < list.size() && list[end] != ' ' && list[end] != ',') ++end;
    if (end > pos) inductors.push_back(MakeSpicePartName(line.w, list.substr(pos, end - pos), nullptr, 3, line.group));
    pos = end;
  }
  // A name given without its letter is found by its element name.
  for (std::string& inductor : inductors) {
    inductor = MakeSpicePartName(line.w, inductor, nullptr, 0, line.group);
  }
  const std::string coupling = ExpandedValue(line.w.circuit, line.part, kAttrCoupling);
  // SPICE 2G couples two inductors per K element, so each pair gets its own line with a running
  // number after the name. K1 with L1, L2 and L3 gives K11 (L1 L2), K12 (L1 L3) and K13 (L2 L3).
  // They stay together as one netlist line when sorted. With fewer than two inductors the text
  // stays empty and WritePartLines removes the line.
  if (SpiceDialectIs2G()) {
    int number = 1;
    line.text.clear();
    for (size_t i = 0; i < inductors.size(); ++i) {
      for (size_t j = i + 1; j < inductors.size(); ++j) {
        line.text += StrSprintf("%s%d %s %s %s\n", line.name.c_str(), number++, inductors[i].c_str(),
                                inductors[j].c_str(), coupling.c_str());
      }
    }
    return;
  }
  // The other dialects take the whole list of inductors in one element, followed by the coupling
  // and, when given, a model.
  line.text += line.name;
  for (const std::string& inductor : inductors) line.text += " " + inductor;
  line.text += " " + coupling;
  const std::string model = ExpandedValue(line.w.circuit, line.part, kAttrModel);
  if (!model.empty()) line.text += " " + model;
  line.text += "\n";
}

void WriteCallParameters(PartLineText& line, char key) {
  static const char* const kSections[] = {"PARAMS:", "OPTIONAL:", "TEXT:"};
  // The sections come out in this fixed order whatever the order of the attributes, and a section
  // without entries is left out. Their first letters must stay distinct, because that letter is
  // what assigns an attribute to its section.
  for (const char* section : kSections) {
    std::string collection;
    for (const ComponentAttribute* a = line.part.attributes.head; a != nullptr; a = a->next) {
      const std::string n(a->Name());
      // "$" key, the section's letter, one more character, then the parameter's name.
      if (n.size() < 5 || n[0] != '$' || n[1] != key || n[2] != section[0]) continue;
      // With key X an attribute "$XP_GAIN" of value 2 gives "GAIN=2 " under PARAMS:. The size test
      // above ensures that at least one character of the name is left at index 4.
      collection += n.substr(4) + "=" + ConvertValueExpression(line.w, a->value, line.group, true) + " ";
    }
    // The section starts a continuation line, so the newline that ends the call must come after
    // all of them, as the caller writes it.
    if (!collection.empty()) line.text += StrSprintf("\n+%s %s", section, collection.c_str());
  }
}

int WriteAnalogPartLine(PartLineText& line) {
  SpiceWriter& w = line.w;
  const bool is2G = SpiceDialectIs2G();
  const bool is3 = SpiceDialectIs3();
  // A case that writes the part returns by itself; `break` leads to the comment block after the
  // switch. A dialect test that breaks must therefore come before anything is appended, or the
  // block would begin in the middle of an element line.
  switch (line.code) {
    case 1: case 11: case 21: case 30:
      line.WritePartNameAndNodes();
      line.WriteSourceValue();
      return kOk;
    case 2: case 3: case 4:
      line.WritePartNameAndNodes();
      // The model name stands between the nodes and the value, and SPICE 2G gets the value alone.
      if (!is2G && !GetAttributeValue(&line.part, kAttrModel).empty()) line.WritePartModelName(false);
      line.WritePartValue(false);
      return kOk;
    case 5: case 6: case 7: case 24: case 25: case 36: case 38: case 48: {
      line.WritePartNameAndNodes();
      line.WritePartModelName(false);
      const std::string valueText = GetAttributeValue(&line.part, kAttrValue);
      if (is2G || (is3 && line.code == 48)) {
        if (!valueText.empty()) line.text += " " + ExpandedValue(w.circuit, line.part, kAttrValue);
      } else {
        // Only the area factor: a leading number.
        const std::string v = ExpandedValue(w.circuit, line.part, kAttrValue);
        const TextSpan first = ScanValueToken(v, 0, false);
        // The number is parsed and printed again, so "2.50" becomes "2.5". A zero factor is left
        // out, and so is a token that starts with anything but a digit or a point.
        if (!first.empty() && (std::isdigit(static_cast<unsigned char>(v[first.begin])) != 0 || v[first.begin] == '.')) {
          const std::string area = v.substr(first.begin, first.size());
          if (ParseNumber(area) != 0.0) line.text += StrSprintf(" %g", ParseNumber(area));
        }
      }
      line.text += "\n";
      return kOk;
    }
    case 8: case 9: {
      line.WritePartNameAndNodes();
      line.WritePartModelName(false);
      const std::string valueText = ExpandedValue(w.circuit, line.part, kAttrValue);
      // For SPICE 2G the model's own L and W are repeated on the element line, except those the
      // part sets itself. With " L=2U W=10U" in the model and "L=1U" on the part, the model's L is
      // erased and the line ends in " W=10U L=1U".
      if (is2G) {
        const int row = line.FindModelRow();
        if (row < 0) return kErrorReported;
        std::string sizes = w.defs.modelStatements[static_cast<size_t>(row)].writerText;
        for (const char* key : {"L", "W"}) {
          // The blank in front lets a key at the very start match, while the blank in the pattern
          // keeps "L=" from matching the end of a longer key.
          const std::string upperValue = " " + UpperCased(valueText);
          if (upperValue.find(std::string(" ") + key + "=") == std::string::npos) continue;
          const size_t at = sizes.find(std::string(" ") + key + "=");
          if (at == std::string::npos) continue;
          size_t end = sizes.find(' ', at + 1);
          sizes.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        line.text += sizes;
        if (!valueText.empty()) line.text += " " + valueText;
      } else {
        line.text += " " + valueText;
      }
      line.text += "\n";
      return kOk;
    }
    case 10: {
      // Exactly three values are needed: two inductances and the coupling. They are left in the
      // shared `ParsedValues`, so nothing may parse other values before the three lines below are
      // written.
      if (ParseValuesExact(line.value, 3) != 0) {
        ShowMessage("NE", &line.part, 15040, line.value.c_str());
        return kErrorReported;
      }
      // The first letter is replaced by L for the windings: K1 becomes L1_1 on nodes 2 and 3 and
      // L1_2 on nodes 0 and 1, joined by "K1 L1_1 L1_2". A name of one letter is kept whole so
      // that the base is not empty.
      const std::string base = line.name.size() > 1 ? line.name.substr(1) : line.name;
      line.text += StrSprintf("L%s_1 %s %s %g ;added by %s\n", base.c_str(), line.Node(2).c_str(), line.Node(3).c_str(),
                              ParsedValues[0], line.name.c_str());
      line.text += StrSprintf("L%s_2 %s %s %g ;added by %s\n", base.c_str(), line.Node(0).c_str(), line.Node(1).c_str(),
                              ParsedValues[1], line.name.c_str());
      line.text += StrSprintf("%s L%s_1 L%s_2 %g\n", line.name.c_str(), base.c_str(), base.c_str(), ParsedValues[2]);
      return kOk;
    }
    case 13: {
      const int row = line.FindModelRow();
      if (row < 0) return kErrorReported;
      line.WritePartNameAndNodes();
      // A magnitude of 1 makes the source drive the AC analysis, so node results read directly as
      // gain.
      if ((w.analysisBits & kSpiceAnalysisAc) != 0) line.text += " AC 1";
      line.text += " PULSE ";
      WriteModelParameters(w, line.text, row);
      return kOk;
    }
    case 15:
      line.WritePartNameAndNodes();
      if (!is2G && !GetAttributeValue(&line.part, kAttrModel).empty()) line.WritePartModelName(false);
      if (!GetAttributeValue(&line.part, kAttrValue).empty()) line.text += " " + ExpandedValue(w.circuit, line.part, kAttrValue);
      line.text += "\n";
      return kOk;
    case 17: {
      const int row = line.FindModelRow();
      if (row < 0) return kErrorReported;
      // Zero stands for a model without RS, in which case the source connects straight to the
      // part's node.
      std::string rs = "0";
      {
        const std::string& original = w.defs.modelStatements[static_cast<size_t>(row)].writerText;
        // With the leading blank RS is found in first place too, and the copy in upper case makes
        // the search ignore case. In "F=1K RS=50 A=1" the match is at 5, the value runs from 9 to
        // 11, and `rs` is "50".
        const std::string upper = " " + UpperCased(original);
        const size_t at = upper.find(" RS=");
        if (at != std::string::npos) {
          size_t begin = at + 4;
          size_t end = upper.find(' ', begin);
          rs = upper.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        }
      }
      const bool seriesResistance = ParseNumber(rs) != 0.0;
      // A series resistance needs a node between it and the source. The name is made once and used
      // in both lines, since that shared name is what connects them.
      const std::string inner = seriesResistance ? MakeInternalNodeName(w, "INTERIOR_NONE", line.group) : line.Node(0);
      line.text += line.name + " " + inner + " " + line.Node(1);
      if ((w.analysisBits & kSpiceAnalysisAc) != 0) line.text += " AC 1";
      line.text += " SIN ";
      WriteModelParameters(w, line.text, row);
      // The resistor is appended to the same text, so it relies on WriteModelParameters having
      // ended the source's line; nothing in this case adds that newline.
      if (seriesResistance) {
        line.text += StrSprintf("R%s %s %s %s ;added by %s\n", line.name.c_str(), line.Node(0).c_str(), inner.c_str(),
                                rs.c_str(), line.name.c_str());
      }
      return kOk;
    }
    case 19:
      line.WritePartNameAndNodes();
      // The model attribute is written exactly as given here, neither expanded nor prefixed.
      line.text += " " + GetAttributeValue(&line.part, kAttrModel) + "\n";
      return kOk;
    case 22: case 49: {
      const SubcircuitScope* scope = nullptr;
      // The scope is found by the address of its calling part. The search starts at 2 because the
      // lower numbers are not subcircuits.
      for (size_t j = 2; j < w.defs.scopes.size(); ++j) {
        if (w.defs.scopes[j].callingPart == &line.part) {
          scope = &w.defs.scopes[j];
          break;
        }
      }
      // `pinMap` lists, for each position in the call, which pin of the part belongs there: {2, 0}
      // writes node 2 and then node 0. Code 22 keeps the part's own pin order, as does a call
      // without a scope or a map.
      if (line.code == 22 || scope == nullptr || scope->pinMap.empty()) {
        line.WritePartNameAndNodes();
      } else {
        line.text += line.name;
        for (size_t k = 0; k < scope->pinMap.size(); ++k) line.text += " " + line.Node(static_cast<size_t>(scope->pinMap[k]));
      }
      // The scope's names come first, so that the call matches the subcircuit found for this part;
      // the name attribute is used only when no scope was found.
      std::string subcircuit = scope != nullptr ? (scope->subcircuitName.empty() ? scope->scopeName : scope->subcircuitName)
                                                : ExpandedValue(w.circuit, line.part, kAttrName);
      line.text += " " + subcircuit;
      WriteCallParameters(line, 'X');
      line.text += "\n";
      return kOk;
    }
    case 26: case 28:
      line.WritePartNameAndNodes();
      line.WritePartValue(false);
      line.ControlResistor(line.code == 26);
      return kOk;
    case 27: case 29:
      // The controlling current is measured by a 0 V source between nodes 2 and 3, named after the
      // part. F1 with gain 10 gives "F1 1 2 VF1 10" and the separate line "VF1 3 4 0 ;added by
      // F1". Both must build the name the same way, or the element refers to a source that does
      // not exist.
      line.text += StrSprintf("%s %s %s V%s %s\n", line.name.c_str(), line.Node(0).c_str(), line.Node(1).c_str(),
                              line.name.c_str(), TrimmedValue(line.value).c_str());
      w.lines.AddNetlistLine(line.group, StrSprintf("V%s %s %s 0 ;added by %s\n", line.name.c_str(), line.Node(2).c_str(),
                                         line.Node(3).c_str(), line.name.c_str()));
      return kOk;
    case 31: case 131: case 33: case 133:
      if (is2G) break;
      line.text += StrSprintf("%s %s %s LAPLACE {V(%s,%s)} = {%s}\n", line.name.c_str(), line.Node(0).c_str(),
                              line.Node(1).c_str(), line.Node(2).c_str(), line.Node(3).c_str(), line.Behavioural().c_str());
      line.ControlResistor(line.code == 31 || line.code == 131);
      return kOk;
    case 35: case 37:
      if (is2G) break;
      // SPICE3 writes these as one kind of element in which "V =" or "I =" tells voltage from
      // current. The other dialect uses VALUE, with the expression in braces.
      if (is3) {
        line.text += StrSprintf("%s %s %s %c = %s\n", line.name.c_str(), line.Node(0).c_str(), line.Node(1).c_str(),
                                line.code == 37 ? 'V' : 'I', line.Behavioural().c_str());
      } else {
        line.text += StrSprintf("%s %s %s VALUE = {%s}\n", line.name.c_str(), line.Node(0).c_str(), line.Node(1).c_str(),
                                line.Behavioural().c_str());
      }
      return kOk;
    case 39: case 41:
      if (is2G) break;
      // Only the leading equals sign is removed here. The value is a list of points and not an
      // expression, so it gets no braces and no expression conversion.
      line.text += StrSprintf("%s %s %s TABLE {V(%s,%s)} = %s\n", line.name.c_str(), line.Node(0).c_str(),
                              line.Node(1).c_str(), line.Node(2).c_str(), line.Node(3).c_str(),
                              ConvertPartReferences(w, WithoutLeadingEquals(line.value), line.group).c_str());
      line.ControlResistor(false);
      return kOk;
    case 43: case 45:
      if (is2G) break;
      line.text += StrSprintf("%s %s %s FREQ {V(%s,%s)} =%s %s\n", line.name.c_str(), line.Node(0).c_str(),
                              line.Node(1).c_str(), line.Node(2).c_str(), line.Node(3).c_str(),
                              GetAttributeValue(&line.part, kAttrKeyword).c_str(),
                              ConvertPartReferences(w, WithoutLeadingEquals(line.value), line.group).c_str());
      line.ControlResistor(false);
      return kOk;
    case 50: case 51: case 52: case 53:
      line.WritePartNameAndNodes();
      line.WritePartValue(false);
      return kOk;
    case 115:
      if (is2G) break;
      line.WritePartNameAndNodes();
      line.WritePartModelName(true);
      return kOk;
    case 116:
      if (is2G) break;
      line.WritePartNameAndNodes();
      // An empty value writes the word V; any other is taken as a reference to a part and changed
      // to that part's name in the netlist.
      line.text += " " + (TrimmedValue(line.value).empty() ? std::string("V") : MakeSpicePartName(w, TrimmedValue(line.value), nullptr, 0, line.group));
      line.WritePartModelName(true);
      return kOk;
    case 123:
      WriteCouplingLines(line);
      return kOk;
    case 129:
      line.WritePartNameAndNodes();
      // Ground is added as a further node after the part's own.
      line.text += " 0";
      line.WritePartValue(false);
      return kOk;
    // Kinds that are known but have no SPICE form reach the comment block by this break.
    case 12: case 16: case 32: case 34: case 40: case 42: case 44: case 46: case 125: case 127: case 132: case 134:
    case 135:
      break;
    // An unknown code leaves one comment line and still returns kOk, so the rest of the group is
    // written.
    default:
      line.text += StrSprintf("* component %s not found.\n",
                              line.part.component != nullptr ? line.part.component->name.c_str() : "");
      return kOk;
  }
  WriteUnsupportedPart(line);
  return kOk;
}

}  // namespace

int WriteDigitalPartLine(SpiceWriter& w, SchematicItem& part, int group, std::string& text);

void WriteUnsupportedPartBlock(SpiceWriter& w, SchematicItem& part, int group, std::string& text) {
  // The part's code must have a definition, because the row is dereferenced at once. The value
  // stays empty in the line state, as the block lists the attributes instead.
  const ComponentDefinition& definition = *FindComponentDefinition(part.Definition());
  PartLineText line{w, part, group, part.Definition(), definition, {}, GetSpicePartName(part), {}, text};
  for (size_t pin = 0; pin < part.pinNodes.size(); ++pin) {
    // Analog and digital nodes are numbered apart, so the same number can mean two nodes; the
    // pin's kind selects which name is written.
    const bool digital = IsDigitalPin(&part, static_cast<int>(pin)) == 1;
    line.nodes.push_back(SpiceNodeName(w, part.pinNodes[pin], group, digital));
  }
  WriteUnsupportedPart(line);
}

int WritePartLines(SpiceWriter& w, int group) {
  for (SchematicItem* part = w.circuit.items.head; part != nullptr; part = part->next) {
    // One call writes only the live components of its own group, in item order; sorting by name is
    // a later step.
    if (part->kind != kItemComponent || part->live != 1 || part->scopeIndex != group) continue;
    const int code = part->Definition();
    const ComponentDefinition* definition = FindComponentDefinition(code);
    if (code <= 0 || code == kDefinitionBlank || definition == nullptr || definition->pinLayout == kPinLayoutWiring) {
      continue;
    }
    // The part's line keeps its place; the lines a writer adds for the part follow it.
    w.lines.NewNetlistLine(group);
    // The place is kept as an index, not a reference: the part writers may add lines of their own,
    // and a growing vector would leave a reference dangling.
    const size_t index = w.lines.Lines().size() - 1;
    std::string text;
    int result = kOk;
    if (definition->domain == kDomainDigital) {
      result = WriteDigitalPartLine(w, *part, group, text);
    } else {
      PartLineText line{w, *part, group, code, *definition, {}, GetSpicePartName(*part), ExpandedValue(w.circuit, *part, definition->attributes[0]), text};
      // The nodes must be in place before the writer runs, since Node() would otherwise answer "0"
      // for each pin.
      for (int32_t node : part->pinNodes) line.nodes.push_back(SpiceNodeName(w, node, group));
      result = WriteAnalogPartLine(line);
    }
    if (text.empty() && result == kOk) {
      // A part that writes nothing (the digital kinds without a primitive) leaves no line.
      w.lines.Lines().erase(w.lines.Lines().begin() + static_cast<long>(index));
    } else {
      w.lines.Lines()[index].text = std::move(text);
    }
    // The first failure ends the group. What the part had written up to then is already stored in
    // its line.
    if (result != kOk) return result;
  }
  return kOk;
}

std::string ConvertValueExpression(SpiceWriter& w, const std::string& original, int group, bool wrap) {
  std::string text = original;
  // Parameters of the scope in braces.
  const std::vector<DefineEntry>& row = w.defs.defines.Row(group);
  // A value that starts with neither a digit nor a name character and holds no operator cannot
  // name a parameter, so the scan is skipped.
  if (!row.empty() && !text.empty() &&
      (IsPartNameChar(text[0]) || text.find_first_of(kOperatorCharacters) != std::string::npos)) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
      if (std::isalpha(static_cast<unsigned char>(text[i])) != 0 || text[i] == '_') {
        size_t j = i;
        while (j < text.size() && IsPartNameChar(text[j])) ++j;
        // Names are compared whole and without regard to case, so a parameter R is not found
        // inside RC.
        const std::string token = text.substr(i, j - i);
        bool isParameter = false;
        for (const DefineEntry& entry : row) {
          if ((entry.isParam || entry.onlyInBraces) && EqualsNoCase(entry.name, token)) isParameter = true;
        }
        // A name that already stands directly between braces keeps the pair it has: "{GAIN}" is
        // not doubled, while a plain "GAIN" becomes "{GAIN}".
        const bool alreadyBraced = i > 0 && text[i - 1] == '{' && j < text.size() && text[j] == '}';
        out += isParameter && !alreadyBraced ? "{" + token + "}" : token;
        i = j;
      } else if (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || text[i] == '.') {
        // A number is taken together with its suffix letters, so the K of "2K" is not mistaken for
        // a parameter named K.
        size_t j = i;
        while (j < text.size() && (IsPartNameChar(text[j]) || text[j] == '.')) ++j;
        out += text.substr(i, j - i);
        i = j;
      } else {
        out += text[i++];
      }
    }
    text = out;
  }
  if (!wrap) return text;
  size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) return text;
  // A signed number is a number: SPICE readers without expressions read it as one.
  if (IsSignedNumber(TrimmedValue(text))) return text;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) ++pos;
  // The sign of an exponent is not an operator, so the scan starts behind it. In "1E-3*X" `pos`
  // goes to 3 and the first operator met is the star at 4.
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  }
  for (; pos < text.size(); ++pos) {
    // Text in braces is already an expression and is passed over; without a closing brace the
    // value is returned as it is.
    if (text[pos] == '{') {
      const size_t close = text.find('}', pos);
      if (close == std::string::npos) return text;
      pos = close;
      continue;
    }
    if (std::strchr(kOperatorCharacters, text[pos]) != nullptr) {
      const std::string trimmed = TrimmedValue(text);
      // A value that begins or ends with a brace is not wrapped again. "A+1" with no parameter in
      // it becomes "{A+1}".
      if (trimmed.empty() || trimmed.front() == '{' || trimmed.back() == '}') return text;
      return "{" + trimmed + "}";
    }
  }
  return text;
}

std::string ConvertPartReferences(SpiceWriter& w, const std::string& text, int group) {
  // Tokens: runs of name characters, and each other character alone; blanks separate.
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i])) != 0) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (IsPartNameChar(text[i]) || text[i] == '.') {
      while (j < text.size() && (IsPartNameChar(text[j]) || text[j] == '.')) ++j;
    }
    tokens.push_back(text.substr(i, j - i));
    i = j;
  }
  bool changed = false;
  for (std::string& token : tokens) {
    // Tokens that start with a digit, a point or an operator cannot be part names and are left
    // alone.
    if (!IsPartNameChar(token[0]) || std::isdigit(static_cast<unsigned char>(token[0])) != 0) continue;
    std::string named = MakeSpicePartName(w, token, nullptr, 0, group);
    // A change of case alone does not count as a rename, so such a token keeps its spelling.
    if (named != token && !EqualsNoCase(named, token)) {
      token = std::move(named);
      changed = true;
    }
  }
  // The tokens have lost the original blanks, so the given text is returned untouched unless a
  // name really changed.
  if (!changed) return text;
  std::string out;
  for (size_t k = 0; k < tokens.size(); ++k) {
    auto joins = [](const std::string& t) { return t == "(" || t == ")" || t == "=" || t == ","; };
    // No blank is put beside parentheses, equals signs and commas; other neighbours get one. If R1
    // is renamed RX, "I(R1)*2" comes out as "I(RX)* 2".
    if (k > 0 && !joins(tokens[k]) && !joins(tokens[k - 1])) out += ' ';
    out += tokens[k];
  }
  return out;
}
