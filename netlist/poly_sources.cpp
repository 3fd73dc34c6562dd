/*
 * Builds polynomial controlled sources, from the text of a part or from values given by program
 * code, as records in the run's polynomial source list. The text readers share one position in the
 * text, and each moves it past what it consumed. A voltage-controlled input gets its nets while
 * the text is parsed; a current-controlled one keeps the name of its controlling source.
 * ResolvePolyControlSources later turns those names into branch rows, so it must run once the
 * voltage sources have theirs and before FreePolySourceData drops the names.
 */
#include "netlist/poly_sources.h"

#include <cctype>
#include <new>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "expr/constant_expression.h"
#include "models/independent_source.h"
#include "models/poly_source.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/device_links.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"
#include "netlist/spice_node_names.h"

namespace {

constexpr int kBadControllingNodeId = 10791;   // "%EBad controlling node '%s' in source."
constexpr int kTooManyDimensionsId = 10792;    // "%EToo many dimensions in source."
constexpr int kMissingControllingNodeId = 10793;
constexpr int kBadLabelId = 10794;             // "%EBad label or too few labels in source."
constexpr int kTooManyCoefficientsId = 10795;  // "%EToo many coefficients in source."
constexpr int kBracesRequiredId = 10798;
constexpr int kSourceNotFoundId = 10799;       // "%ECan't find the source '%s'."

constexpr int32_t kPolySourceTag = 23;
constexpr int kMaxDimensions = 99;
constexpr int kMaxCoefficients = 100;
constexpr int kCodeVSpicePolySources = 30;

bool IsSeparatorPolySources(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')'; }

// Braces end a name without being separators, so a braced expression right after a name is left
// for the coefficient reader.
bool IsNameCharPolySources(char c) { return c != '\0' && !IsSeparatorPolySources(c) && c != '{' && c != '}'; }

// Compares a prefix, case included, and does not look at what follows the word. The position must
// not lie beyond the end of the text, or substr throws.
bool StartsWithWord(std::string_view text, size_t pos, std::string_view word) {
  return text.substr(pos, word.size()) == word;
}

// The net of a node name of the part's scope: a text circuit's names (qualified in a subcircuit
// instance; global names plain), or a schematic's node names. -1 when there is none.
int32_t FindNodeNet(const NetlistBuildState& build, std::string_view name, int scope) {
  if (name.empty()) return -1;
  const NetlistDefinitions* defs = build.definitions;
  const std::string qualified = defs != nullptr ? QualifyScopedName(*defs, name, scope) : std::string(name);
  // Inside a subcircuit only the global names are found without the scope's prefix.
  const bool global = name.starts_with("$G_") || name.starts_with("$D_");
  // The qualified name goes first, so a subcircuit's own node wins over a global one of the same
  // plain name. Without definitions there is no table to search and the loop ends at once.
  for (const std::string& wanted : {qualified, std::string(name)}) {
    if (defs == nullptr || (wanted != qualified && scope > kCircuitScope && !global)) break;
    for (const NodeNameEntry& entry : NodeNameTable(*defs)) {
      if (entry.name == wanted) return entry.net;
    }
  }
  // Node "0" is net 0 in every scope, even when the table has no entry for it.
  if (name == "0") return 0;
  // In a schematic the position of a name in this list is its net number.
  if (build.circuit != nullptr && build.circuit->IsSchematic()) {
    const std::vector<std::string>& names = CircuitBuild(*build.circuit).analogNodeNames;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

template <class... Args>
int FailPolySources(const NetlistBuildState& build, SchematicItem& part, int id, const Args&... args) {
  return ReportPartError(build.definitions, part, id, args...);
}

}  // namespace

// Parentheses and commas count as blanks, so "(3,0)" and "3 0" read as the same two names.
void SkipPolySeparators(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsSeparatorPolySources(text[pos])) ++pos;
}

int ReadPolyCount(std::string_view text, size_t& pos) {
  SkipPolySeparators(text, pos);
  const size_t start = pos;
  int count = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    // The count stops growing once it passes the limit: "12345" stays at 123, which the caller
    // still refuses as too large, and no length of digits can overflow the int.
    if (count <= kMaxDimensions) count = count * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return -1;
  // A number running into other text is refused: "2)" gives 2 with the position left on the
  // parenthesis, while "2X" gives -1.
  if (pos < text.size() && text[pos] != ' ' && text[pos] != ')' && text[pos] != ',') return -1;
  return count;
}

// Returns an empty string at the end of the text or in front of a brace; the caller takes that as
// a missing name.
std::string ReadPolyNodeName(std::string_view text, size_t& pos) {
  SkipPolySeparators(text, pos);
  const size_t start = pos;
  while (pos < text.size() && IsNameCharPolySources(text[pos])) ++pos;
  return std::string(text.substr(start, pos - start));
}

std::string ReadPolySourceName(std::string_view text, size_t& pos) {
  SkipPolySeparators(text, pos);
  // Controlling sources must have names starting with an upper-case V. On anything else the
  // position stays at the refused name.
  if (pos >= text.size() || text[pos] != 'V') return std::string();
  return ReadPolyNodeName(text, pos);
}

// Decides whether a coefficient may stand without braces. "1.5E-3" and "10K" pass, the letters at
// the end being taken as a suffix; "1+2" fails at the plus sign and so needs braces.
bool IsPolyNumberText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '+') ++i;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digits = i;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
  if (i == digits) return false;
  if (i < text.size() && text[i] == 'E') {
    // Looks ahead before accepting an exponent. Without a digit after it, the E is left to the
    // suffix loop below, so "2E" still passes but "2E-" does not.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      i = j;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
  }
  while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
  return i == text.size();
}

// Returns kOk or an error number that the caller reports as the message id. The value is 0 unless
// a token was parsed.
int ReadPolyCoefficient(std::string_view text, size_t& pos, double& value) {
  value = 0.0;
  const TextSpan span = ScanValueToken(text, pos, true);
  std::string_view token = span.empty() ? std::string_view() : text.substr(span.begin, span.size());
  pos = span.empty() ? text.size() : span.end;
  if (token.empty()) return kOk;
  if (token.front() == '{') {
    token.remove_prefix(1);
    // The closing brace is dropped only if present, so the parser sees the bare expression.
    if (!token.empty() && token.back() == '}') token.remove_suffix(1);
  } else if (!IsPolyNumberText(token)) {
    return kBracesRequiredId;
  }
  int error = kOk;
  value = ParseValueEx(token, &error);
  return error;
}

int ParsePolySource(NetlistBuildState& build, SchematicItem& part, int code, int outPlus, int outMinus, std::string_view given) {
  // The record enters the run's list before its text is read, and the error returns below leave it
  // there.
  auto* source = static_cast<PolySource*>(ListAddNew(build.run->deviceLists[kPolynomialSourceList], kPolySourceTag));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  source->scope = part.scopeIndex;
  source->polyKind = code;
  source->outPlus = outPlus;
  source->outMinus = outMinus;
  try {
    std::string_view text = given;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    size_t pos = 0;
    // Text without the POLY word describes a source with a single controlling input.
    int n = 1;
    if (StartsWithWord(text, 0, "POLY")) {
      pos = 4;
      n = ReadPolyCount(text, pos);
      if (n < 1 || n > kMaxDimensions) return FailPolySources(build, part, kTooManyDimensionsId);
    }
    SkipPolySeparators(text, pos);
    // Inputs are numbered from 1, as in the loops that resolve them; entry 0 stays unused.
    source->inputs.assign(static_cast<size_t>(n) + 1, PolyInput());
    source->inputCount = n;
    for (int i = 1; i <= n; ++i) {
      PolyInput& input = source->inputs[static_cast<size_t>(i)];
      if (source->CurrentControlled()) {
        // Just the name is kept for now, because the controlling source may stand later in the
        // netlist and its branch row is looked up by ResolvePolyControlSources.
        input.controlName = ReadPolySourceName(text, pos);
        if (input.controlName.empty()) return FailPolySources(build, part, kBadLabelId);
        continue;
      }
      const std::string plus = ReadPolyNodeName(text, pos);
      const std::string minus = ReadPolyNodeName(text, pos);
      const int32_t plus_net = FindNodeNet(build, plus, part.scopeIndex);
      const int32_t minus_net = FindNodeNet(build, minus, part.scopeIndex);
      if (plus_net < 0 || minus_net < 0) {
        // The first name that failed is the one reported. An empty one means that the text ran
        // out, which has its own message because there is no name to show.
        const std::string& named = plus_net < 0 ? plus : minus;
        if (named.empty()) return FailPolySources(build, part, kMissingControllingNodeId);
        return FailPolySources(build, part, kBadControllingNodeId, named);
      }
      input.ctrlPlus = plus_net;
      input.ctrlMinus = minus_net;
    }
    std::vector<double> coefficients;
    // Coefficients run up to an initial-condition clause, which is then left over and reported as
    // extra text.
    while (pos < text.size() && !StartsWithWord(text, pos, "IC")) {
      if (text[pos] == ')' || text[pos] == ',' || text[pos] == ' ') {
        ++pos;
        continue;
      }
      double value = 0.0;
      const size_t before = pos;
      if (const int error = ReadPolyCoefficient(text, pos, value); error != kOk) return FailPolySources(build, part, error);
      // Ends the loop when the reader has not moved, which would otherwise repeat forever on the
      // same character.
      if (pos == before) break;
      // Tested before storing, so 100 coefficients are accepted and the next one fails.
      if (static_cast<int>(coefficients.size()) >= kMaxCoefficients) return FailPolySources(build, part, kTooManyCoefficientsId);
      coefficients.push_back(value);
    }
    const int count = static_cast<int>(coefficients.size());
    // Coefficients are numbered from 1 with the constant term first. The two extra entries cover
    // the unused entry 0 and make entry 2 exist when there is a single coefficient.
    source->coefs.assign(static_cast<size_t>(count) + 2, 0.0);
    // A lone coefficient is a gain, not a constant. "5" is stored as 0 in entry 1 and 5 in entry
    // 2, with a count of 2; "1 5" puts 1 and 5 in the same entries.
    if (count == 1) {
      source->coefs[2] = coefficients[0];
      source->coefCount = 2;
    } else {
      for (int j = 0; j < count; ++j) source->coefs[static_cast<size_t>(j) + 1] = coefficients[static_cast<size_t>(j)];
      source->coefCount = count;
    }
    SkipPolySeparators(text, pos);
    if (pos < text.size()) {
      // Reported (which fails the build); the source is made without the rest, an
      // initial-condition clause for instance.
      ReportPartError(build.definitions, part, kErrorExtraText, std::string(text.substr(pos)));
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  return AddModelDeviceInstance(build, source, code, nullptr, nullptr, part) != nullptr ? kOk : kErrorReported;
}

// A missing text is parsed as an empty one, which ends in the report of a missing controlling node
// or label.
int BuildPolySource(const BuilderCall& call) {
  const std::string text = call.text != nullptr ? *call.text : std::string();
  return ParsePolySource(*call.build, *call.part, call.code, call.nodes[0], call.nodes[1], text);
}

// Makes a source for program code, without any text. The last coefficient is counted from 0, so a
// linear polynomial passes 1 and gets a count of 2, as a lone gain does in the parser.
PolySource* AddPolySourceDevice(NetlistBuildState& build, DeviceRecord* owner, int outPlus, int outMinus, int kind, int inputs,
                                int lastCoefficient, double value) {
  auto* source = static_cast<PolySource*>(ListAddNew(build.run->deviceLists[kPolynomialSourceList], kPolySourceTag));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  try {
    source->outPlus = outPlus;
    source->outMinus = outMinus;
    source->polyKind = kind;
    source->inputCount = inputs;
    source->coefCount = lastCoefficient + 1;
    source->value = value;
    const NetlistDefinitions* defs = build.definitions;
    source->scope = defs != nullptr ? defs->currentScope : kCircuitScope;
    // A non-null owner also marks the source as made by program code: ResolvePolyControlSources
    // then binds its inputs by device instead of by name.
    source->deviceWords[0] = owner;
    // Fixed sizes, whatever count was passed: with entry 0 unused there is room for inputs 1 to 5
    // and coefficients 1 to 6, all starting from their defaults.
    source->inputs.assign(6, PolyInput());
    source->coefs.assign(7, 0.0);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
  }
  return source;
}

namespace {

// A source made by program code names its controlling voltage sources by device: input k reads
// the branch current of device word k - 1 (the owner first), numbered with the state variables.
void BindDeviceWordInputs(PolySource& source) {
  // The second test is needed because the input count comes from the caller while the array has a
  // fixed size.
  for (int i = 1; i <= source.inputCount && static_cast<size_t>(i) < source.inputs.size(); ++i) {
    const auto* vsource = dynamic_cast<const TimeSource*>(source.deviceWords[static_cast<size_t>(i) - 1]);
    // The cast also gives null for an empty device word; such an input, like one that names no
    // voltage source, keeps the values it has.
    if (vsource == nullptr || !vsource->isVoltage) continue;
    source.inputs[static_cast<size_t>(i)].ctrlPlus = vsource->branchRow;
    source.inputs[static_cast<size_t>(i)].ctrlMinus = 0;
  }
}

}  // namespace

// Gives each current-controlled source the branch rows it reads; voltage-controlled ones had their
// nets set by the parser. Returns 1 at the first name that cannot be resolved, leaving the sources
// after it untouched.
int ResolvePolyControlSources(const NetlistBuildState& build, RunContext& run, Circuit&) {
  const NetlistDefinitions* defs = build.definitions;
  for (DeviceRecord* node = run.deviceLists[kPolynomialSourceList].items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<PolySource*>(node);
    if (!source->CurrentControlled()) continue;
    if (source->deviceWords[0] != nullptr) {
      BindDeviceWordInputs(*source);
      continue;
    }
    for (int i = 1; i <= source->inputCount && static_cast<size_t>(i) < source->inputs.size(); ++i) {
      PolyInput& input = source->inputs[static_cast<size_t>(i)];
      // The lookup uses the scope of the source itself, so inside a subcircuit a name finds that
      // instance's own part. Without definitions every name counts as not found.
      const DeviceInstance* found = defs != nullptr ? FindPartByName(*defs, input.controlName, source->scope) : nullptr;
      // Only a voltage source has a branch whose current the source can read; a current source
      // (code 11) has none and is refused rather than read as no current at all.
      const auto* vsource = found != nullptr && found->kind == kCodeVSpicePolySources
                                ? dynamic_cast<const TimeSource*>(found->device)
                                : nullptr;
      // A row of 0 or less means that the voltage source has no branch number, so it is reported
      // just like a missing one.
      if (vsource == nullptr || vsource->branchRow <= 0) {
        // The message should name the part that holds the bad reference; a source without a
        // recorded part gets the message without one.
        const DeviceInstance* owner = FindDeviceInstance(run, source);
        if (owner != nullptr && owner->part != nullptr) {
          ReportPartError(build.definitions, *owner->part, kSourceNotFoundId, input.controlName);
        } else {
          ShowMessage("dE", defs != nullptr ? defs->window : nullptr, kSourceNotFoundId, input.controlName);
        }
        return 1;
      }
      input.ctrlPlus = vsource->branchRow;
      input.ctrlMinus = 0;
    }
  }
  return kOk;
}

// Releases the names of controlling sources once their rows are known. Resolving by name cannot be
// repeated afterwards.
void FreePolySourceData(RunContext& run) {
  for (DeviceRecord* node = run.deviceLists[kPolynomialSourceList].items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<PolySource*>(node);
    if (!source->CurrentControlled()) continue;
    // Swapping with a temporary frees the string's storage, which clear() would be allowed to
    // keep.
    for (PolyInput& input : source->inputs) std::string().swap(input.controlName);
  }
}
