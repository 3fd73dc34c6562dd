// Builders of the passive parts: resistors, capacitors, inductors, transformers and the K parts
// that couple inductors, with the value text they share: a value (a constant, or an expression
// compiled later) followed by TC=tc1[,tc2] for a resistor or IC=value for a capacitor or an
// inductor.
#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "engine/run_context.h"
#include "engine/value_list.h"
#include "models/capacitor.h"
#include "models/inductor.h"
#include "models/magnetic_core.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/device_expressions.h"
#include "netlist/device_links.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"

namespace {

// Turns passive parts into device records and ties inductors together. Resistors, capacitors and
// inductors are appended with a placeholder value, given their optional model and registered with
// the address of their value field; the shared value parser then writes into that field.
// Transformers build their windings and coupling at once. K parts work in two phases, since the
// inductors they name may not exist yet: BuildCoupling queues the part in the build state, and
// BuildCouplings resolves the queue once the inductors are built. Records hold bare pointers to
// model values and to each other, so these must stay in place.
constexpr int kInductorTag = 5;
constexpr int kMutualTag = 40;
constexpr int kUnknownIdentifierId = 10847;  // "%EUnknown identifier '%s'."
constexpr int kCouplingRangeId = 10836;      // "%EK value must be >= 0.0 and <= 1.0."
constexpr int kMissingKValueId = 10806;
constexpr int kTooManyInductorsId = 10804;
constexpr int kInductorTwiceId = 10803;
constexpr int kMoreThanOneNameId = 10808;
constexpr int kAlreadyCoupledId = 10810;
constexpr int kMissingInductorNamesId = 10811;
constexpr int kCoreTag = 41;
constexpr int kMaxCoupledInductors = 50;
// Bounds the scan for the keyword after a value; the rest of a longer run of letters is left
// unread.
constexpr size_t kMaxWordLength = 50;

// What follows the value of a resistor (TC), a capacitor or an inductor (IC).
struct ValueExtras {
  // The defaults describe a text with nothing after the value. tc2 needs no flag of its own: it
  // still equals NotGivenValue when only one coefficient was written.
  bool tcGiven = false;
  double tc1 = NotGivenValue;
  double tc2 = NotGivenValue;
  bool icGiven = false;
  // Meaningful only while icGiven is true.
  double ic = 0.0;
};

// Reports an error about the part; false.
template <class... Args>
bool FailPartBuildersPassive(const NetlistBuildState& build, const SchematicItem& part, int id, const Args&... args) {
  // Returns false so that the parsers can report and leave in one statement; the builders return
  // ReportPartError's own code instead.
  ReportPartError(build.definitions, part, id, args...);
  return false;
}

// A constant of the value text; a parse error is shown with the text and fails.
bool ReadConstant(NetlistBuildState& build, const SchematicItem& part, std::string_view text, double& value) {
  int error = 0;
  if (ParseConstant(text, value, error)) return true;
  ShowMessage("dNtE", build.circuit->window, static_cast<const MessageComponent*>(&part), std::string(text),
              error);
  return false;
}

// Reads a value text: the value (into `value`), then an optional TC= (resistors, kind 2) or
// IC= (inductors 3, capacitors 4). False after a reported error.
bool ParseValueAttribute(NetlistBuildState& build, SchematicItem& part, const std::string& text, int kind, double& value,
                         std::unique_ptr<CRPNHeader>* expression, ValueExtras& extras) {
  // A value is required: an empty text is an error, and the placeholder the builder gave the
  // device is not used in its place.
  const TextSpan token = ScanValueToken(text, 0, true);
  if (token.empty()) return FailPartBuildersPassive(build, part, kErrorExpecting, "<value>");
  // A constant lands in `value` now; for an expression, `expression` receives what is needed to
  // work it out later.
  if (!SetValueOrExpression(build, part, std::string_view(text).substr(token.begin, token.size()), value, expression)) {
    return false;
  }
  size_t pos = SkipSpiceBlanks(text, token.end, false);
  // Nothing after the value is the common case, and leaves the extras at their defaults.
  if (pos >= text.size()) return true;
  size_t word_end = pos;
  // Stops at the first character that is no letter, so "TC=0.01" and "TC = 0.01" both give the
  // word TC.
  while (word_end < text.size() && std::isalpha(static_cast<unsigned char>(text[word_end])) != 0 &&
         word_end - pos < kMaxWordLength) {
    ++word_end;
  }
  // Takes at least one character, so that for a text such as "10 ?" the error at the end can name
  // the "?" instead of an empty word.
  const std::string word = text.substr(pos, std::max<size_t>(word_end - pos, 1));
  pos = SkipSpiceBlanks(text, word_end, false);
  const bool has_equals = pos < text.size() && text[pos] == '=';
  // The word is compared exactly, in upper case, and only for a resistor; TC on a capacitor or
  // inductor falls through to the unknown identifier error.
  if (kind == 2 && word == "TC") {
    if (!has_equals) return FailPartBuildersPassive(build, part, kErrorExpectingToFollow, "=", "TC");
    // For "1000 TC=0.01,0.002" this token is 0.01, the comma is then found, and the rest, 0.002,
    // becomes tc2.
    const TextSpan first = ScanValueToken(text, pos + 1, true);
    if (first.empty()) return FailPartBuildersPassive(build, part, kErrorExpectingToFollow, "<value>", "TC=");
    if (!ReadConstant(build, part, std::string_view(text).substr(first.begin, first.size()), extras.tc1)) return false;
    extras.tcGiven = true;
    pos = SkipSpiceBlanks(text, first.end, false);
    if (pos < text.size() && text[pos] == ',') {
      // Everything after the comma goes to the constant parser as one piece, so no further field
      // can follow tc2.
      std::string rest = text.substr(pos + 1);
      if (!ReadConstant(build, part, rest, extras.tc2)) return false;
    } else if (pos < text.size()) {
      return FailPartBuildersPassive(build, part, kUnknownIdentifierId, text.substr(pos));
    }
    return true;
  }
  if ((kind == 3 || kind == 4) && word == "IC") {
    // The flag is raised only after the constant has been read, so a failed IC never looks given.
    extras.icGiven = false;
    if (!has_equals) return FailPartBuildersPassive(build, part, kErrorExpectingToFollow, "=", "IC");
    // As with tc2, the whole remainder is the constant.
    if (!ReadConstant(build, part, std::string_view(text).substr(pos + 1), extras.ic)) return false;
    extras.icGiven = true;
    return true;
  }
  return FailPartBuildersPassive(build, part, kUnknownIdentifierId, word);
}

// The part's expanded main attribute, read where the build keeps it; empty when it has none.
const std::string& PassiveValueText(const BuilderCall& call) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNoText;
  return call.text != nullptr ? *call.text : kNoText;
}

// The model a part may name (MODEL not empty); `bound` is false after a failed lookup.
SimModel* OptionalModel(NetlistBuildState& build, SchematicItem& part, bool& bound) {
  // Null alone is ambiguous: it is returned both when no model is named, which is fine, and when
  // the lookup fails. Callers must test `bound` before they test the pointer.
  bound = true;
  if (const ComponentAttribute* name = FindAttribute(&part, kAttrModel); name == nullptr || name->value.empty()) {
    return nullptr;
  }
  SimModel* model = BindPartModel(build, part);
  bound = model != nullptr;
  return model;
}

// Used for inductor parts and for transformer windings. The value goes to both value fields; a
// caller that learns the inductance later must set both again. The branch ordinal is the list
// count after the append, so it starts at 1.
InductorInstance* AddInductorDevice(NetlistBuildState& build, double value, int plus, int minus) {
  auto* l = static_cast<InductorInstance*>(ListAddNew(build.run->deviceLists[kInductorList], kInductorTag));
  if (l == nullptr) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  l->plusNode = plus;
  l->minusNode = minus;
  l->value = l->baseInductance = value;
  l->branchOrdinal = build.run->deviceLists[kInductorList].items.count;
  l->stateIndex = NextStateIndex(build, 1);
  return l;
}

// Starts as a constant coupling; BuildCouplings clears isConstant when the factor is an
// expression. The second inductor may be null, for a single winding on a core.
MutualInductance* AddMutualInductance(NetlistBuildState& build, InductorInstance* l1, InductorInstance* l2, double k) {
  auto* m = static_cast<MutualInductance*>(ListAddNew(build.run->deviceLists[kInductorCouplingList], kMutualTag));
  if (m == nullptr) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  m->inductor1 = l1;
  m->inductor2 = l2;
  m->couplingFactor = k;
  m->isConstant = 1;
  return m;
}

// The core of a K part with a CORE model: its inductors become windings of the core, each
// inductor's value its number of turns.
MagneticCore* AddMagneticCore(NetlistBuildState& build, const SimModel& model) {
  // The cores live on kMutualInductanceList, whereas the pairwise MutualInductance records live on
  // kInductorCouplingList; the two lists must not be mixed up, as entries are cast without a
  // check.
  auto* core = static_cast<MagneticCore*>(ListAddNew(build.run->deviceLists[kMutualInductanceList], kCoreTag));
  if (core == nullptr) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  core->model = model.values.data();
  return core;
}

}  // namespace

// Builds the device with a placeholder of 0.5, which the parsed value text replaces before a
// successful return.
int BuildResistor(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  ResistorDevice* r = AddResistorDevice(*call.build, 0.5, call.nodes[0], call.nodes[1]);
  if (r == nullptr) return kErrorReported;
  r->circuitPart = true;
  bool bound = true;
  SimModel* model = OptionalModel(*call.build, part, bound);
  if (!bound) return kErrorReported;
  if (model != nullptr) {
    r->hasModel = true;
    r->modelValues = model->values.data();
    // A model without R gives a neutral factor of 1.
    r->modelMultiplier = ModelValue(*model, kModelResistor, "R", 1.0);
  }
  // Registered with the address of nominalValue, so the parse below fills the very field the
  // instance refers to.
  if (AddModelDeviceInstance(*call.build, r, 2, model, &r->nominalValue, part) == nullptr) return kErrorReported;
  ValueExtras extras;
  if (!ParseValueAttribute(*call.build, part, PassiveValueText(call), 2, r->nominalValue, &r->valueExpression, extras)) {
    return kErrorReported;
  }
  // Copied only after the parse, since until then nominalValue does not hold the part's value.
  r->value = r->nominalValue;
  // The part's own temperature coefficients win over its model's.
  if (extras.tcGiven) {
    r->tc1 = extras.tc1;
    r->tc1Given = 1;
    // With TC=0.01 alone, only tc1 is overridden and tc2 is left as it was; TC=0.01,0 sets tc2 to
    // an explicit zero.
    if (extras.tc2 != NotGivenValue) {
      r->tc2 = extras.tc2;
      r->tc2Given = 1;
    }
  }
  return kOk;
}

// Same sequence as the resistor builder, with IC in place of TC.
int BuildCapacitor(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  // The second pin is passed before the first, the reverse of the resistor and inductor builders.
  // The order fixes the device's polarity, and with it the sense of an IC voltage.
  CapacitorDevice* c = AddCapacitorDevice(*call.build, 1.0, call.nodes[1], call.nodes[0]);
  if (c == nullptr) return kErrorReported;
  bool bound = true;
  SimModel* model = OptionalModel(*call.build, part, bound);
  if (!bound) return kErrorReported;
  if (model != nullptr) {
    c->hasModel = true;
    c->modelValues = model->values.data();
    c->modelCapacitance = ModelValue(*model, kModelCapacitor, "C", 1.0);
    c->vc1 = ModelValue(*model, kModelCapacitor, "VC1", 0.0);
    c->vc2 = ModelValue(*model, kModelCapacitor, "VC2", 0.0);
    // One voltage coefficient other than zero is enough to make the capacitor nonlinear. Without a
    // model the flag is not touched here.
    c->nonlinear = c->vc1 != 0.0 || c->vc2 != 0.0;
  }
  if (AddModelDeviceInstance(*call.build, c, 4, model, &c->nominalValue, part) == nullptr) return kErrorReported;
  ValueExtras extras;
  if (!ParseValueAttribute(*call.build, part, PassiveValueText(call), 4, c->nominalValue, &c->valueExpression, extras)) {
    return kErrorReported;
  }
  c->value = c->nominalValue;
  if (extras.icGiven) c->initialVoltage = extras.ic;
  // The flag is written in both cases, but the voltage only when IC was given.
  c->initialVoltageGiven = extras.icGiven;
  return kOk;
}

// Same sequence again; here IC is a current, and the registered field is baseInductance, which
// BuildCouplings later reads as the number of turns if the inductor is wound on a core.
int BuildInductor(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  InductorInstance* l = AddInductorDevice(*call.build, 0.0, call.nodes[0], call.nodes[1]);
  if (l == nullptr) return kErrorReported;
  bool bound = true;
  SimModel* model = OptionalModel(*call.build, part, bound);
  if (!bound) return kErrorReported;
  if (model != nullptr) {
    l->hasModel = true;
    l->modelValues = model->values.data();
    l->modelInductance = ModelValue(*model, kModelInductor, "L", 1.0);
    l->il1 = ModelValue(*model, kModelInductor, "IL1", 0.0);
    l->il2 = ModelValue(*model, kModelInductor, "IL2", 0.0);
    // Linear only if both current coefficients are zero. Without a model the field keeps what the
    // new record had.
    l->isLinear = l->il1 == 0.0 && l->il2 == 0.0 ? 1 : 0;
  }
  if (AddModelDeviceInstance(*call.build, l, 3, model, &l->baseInductance, part) == nullptr) return kErrorReported;
  ValueExtras extras;
  if (!ParseValueAttribute(*call.build, part, PassiveValueText(call), 3, l->baseInductance, &l->valueExpression, extras)) {
    return kErrorReported;
  }
  l->value = l->baseInductance;
  if (extras.icGiven) {
    l->initialCurrent = extras.ic;
    l->hasInitialCurrent = 1;
  }
  return kOk;
}

// Reads exactly three values, the two inductances and the coupling factor: "0.001 0.004 0.99"
// gives l1 = 0.001, l2 = 0.004 and k = 0.99.
int BuildTransformer(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const std::string text = call.text ? *call.text : std::string();
  if (const int error = ParseValuesExact(text, 3); error != kOk) {
    ShowMessage("dNtE", call.circuit->window, static_cast<const MessageComponent*>(&part), text, error);
    return kErrorReported;
  }
  // ParsedValues is shared storage that the parser fills, so the results are copied out before
  // anything else can parse.
  const double l1 = ParsedValues[0];
  const double l2 = ParsedValues[1];
  const double k = ParsedValues[2];
  // The upper bound is tested as a negation so that NaN, which fails every comparison, is refused
  // too. Both 0 and 1 are allowed.
  if (k < 0.0 || !(k <= 1.0)) return ReportPartError(call.build->definitions, part, kCouplingRangeId);
  // Primary between the input pins, secondary between the output pins.
  InductorInstance* primary = AddInductorDevice(*call.build, l1, call.nodes[2], call.nodes[3]);
  // Each step runs only if the one before succeeded, so a null coupling stands for a failure of
  // any of the three.
  InductorInstance* secondary = primary ? AddInductorDevice(*call.build, l2, call.nodes[0], call.nodes[1]) : nullptr;
  MutualInductance* m = secondary ? AddMutualInductance(*call.build, primary, secondary, k) : nullptr;
  if (m == nullptr) return kErrorReported;
  // The windings share a DC path through a very large resistor.
  if (AddResistorDevice(*call.build, call.build->reciprocalGmin, call.nodes[2], call.nodes[0]) == nullptr) {
    return kErrorReported;
  }
  // The coupling alone is registered for the part, with its factor as the value; the windings and
  // the resistor exist only as list records.
  return AddModelDeviceInstance(*call.build, m, 10, nullptr, &m->couplingFactor, part) ? kOk : kErrorReported;
}

// First phase for a K part: checks that a factor is present, binds the optional core model and
// queues the part. The inductor names are not looked at yet.
int BuildCoupling(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  std::string coupling;
  if (!ExpandPartAttribute(call.build->definitions, part, kAttrCoupling, coupling)) return kErrorReported;
  // Trimmed first, so that a factor of blanks alone counts as missing.
  Trim(coupling);
  if (coupling.empty()) return ReportPartError(call.build->definitions, part, kMissingKValueId);
  // A K part that names a CORE model makes its inductors windings of a magnetic core.
  bool bound = true;
  SimModel* core_model = OptionalModel(*call.build, part, bound);
  if (!bound) return kErrorReported;
  // Registered without a device or a value, because neither exists yet; BuildCouplings fills in
  // the value reference through the queued instance pointer.
  DeviceInstance* instance = AddModelDeviceInstance(*call.build, nullptr, 123, core_model, nullptr, part);
  if (instance == nullptr) return kErrorReported;
  try {
    // The factor stays as text, since BuildCouplings must decide whether it is a constant or an
    // expression.
    call.build->couplingParts.push_back({&part, instance, coupling, core_model});
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  return kOk;
}

// Second phase, to be run after the part builders: it needs each named inductor on its list with
// its value read. K parts are handled in queue order, and the first error ends the pass, leaving
// the couplings made so far in place.
int BuildCouplings(NetlistBuildState& build, Circuit& circuit) {
  struct Entry {
    std::vector<InductorInstance*> inductors;
  };
  // The inductor sets of the K parts already handled, kept to find pairs that are coupled twice.
  std::vector<Entry> entries;
  for (CouplingPart& k : build.couplingParts) {
    SchematicItem& part = *k.part;
    std::string names;
    if (!ExpandPartAttribute(build.definitions, part, kAttrInductors, names)) return kErrorReported;
    Entry entry;
    // Splits the names at blanks and tabs. For the last name find_first_of returns npos, which the
    // min turns into the end of the text.
    for (size_t pos = 0; pos < names.size();) {
      pos = names.find_first_not_of(" \t", pos);
      if (pos == std::string::npos) break;
      const size_t end = std::min(names.find_first_of(" \t", pos), names.size());
      const std::string name = names.substr(pos, end - pos);
      pos = end;
      // Tested before the lookup, so a 51st name is refused whether or not it exists.
      if (entry.inductors.size() == kMaxCoupledInductors) return ReportPartError(build.definitions, part, kTooManyInductorsId);
      int status = 0;
      // The name is looked up from the K part's own scope. A status other than zero is itself the
      // id of the message to show.
      InductorInstance* l = FindInductorDevice(*build.run, circuit, name, part.scopeIndex, status);
      if (status != 0) return ReportPartError(build.definitions, part, status, name);
      // Compares the devices, not the names, so one inductor written in two ways is still caught.
      if (std::find(entry.inductors.begin(), entry.inductors.end(), l) != entry.inductors.end()) {
        return ReportPartError(build.definitions, part, kInductorTwiceId, name);
      }
      entry.inductors.push_back(l);
    }
    if (entry.inductors.empty()) return ReportPartError(build.definitions, part, kMissingInductorNamesId);
    // One winding alone is a coupling only with a core.
    if (entry.inductors.size() == 1 && k.coreModel == nullptr) return ReportPartError(build.definitions, part, kMoreThanOneNameId);
    // A factor that is no constant is an expression each coupling evaluates at every load.
    double factor = 0.0;
    int error = 0;
    // False is no error here: it means the text has to be treated as an expression. Only a failure
    // recorded in the build state stops the pass.
    const bool constant = ParseConstant(k.couplingText, factor, error);
    if (BuildFailed(build)) return kErrorReported;
    // A constant factor was already handed over when the coupling was made. Otherwise each
    // coupling gets its own expression, whose result goes to that coupling's own factor.
    const auto bind_factor = [&](MutualInductance& m) {
      if (constant) return true;
      m.isConstant = 0;
      return AddExpressionText(build, part, k.couplingText, &m.factorExpression, &m.couplingFactor);
    };
    if (k.coreModel != nullptr) {
      MagneticCore* core = AddMagneticCore(build, *k.coreModel);
      if (core == nullptr) return kErrorReported;
      for (InductorInstance* l : entry.inductors) {
        // Reads the inductor's parsed value as turns, one more reason why this pass must follow
        // the inductor builders.
        l->core = core;
        l->turns = l->baseInductance;
      }
      // A single winding forms no pair, so the loops below make nothing for it; this record with a
      // null second inductor holds the factor instead.
      if (entry.inductors.size() == 1) {
        MutualInductance* m = AddMutualInductance(build, entry.inductors[0], nullptr, factor);
        if (m == nullptr || !bind_factor(*m)) return kErrorReported;
        k.instance->valueReference = &m->couplingFactor;
      }
    }
    const auto holds = [](const Entry& e, const InductorInstance* l) {
      return std::find(e.inductors.begin(), e.inductors.end(), l) != e.inductors.end();
    };
    // Visits each unordered pair once: three inductors give 1-2, 1-3 and 2-3, and the full fifty
    // give 1225 couplings.
    for (size_t i = 0; i < entry.inductors.size(); ++i) {
      for (size_t j = i + 1; j < entry.inductors.size(); ++j) {
        InductorInstance* a = entry.inductors[i];
        InductorInstance* b = entry.inductors[j];
        // Sharing one inductor between K parts is allowed, sharing a pair is not: after "L1 L2", a
        // part with "L2 L3" passes, but "L1 L2 L3" is refused for L1 and L2.
        for (const Entry& earlier : entries) {
          if (holds(earlier, a) && holds(earlier, b)) {
            // The names for the message come from the registered instances; an inductor without
            // one is shown with an empty name.
            const DeviceInstance* owner_a = FindDeviceInstance(*build.run, a);
            const DeviceInstance* owner_b = FindDeviceInstance(*build.run, b);
            const std::string name_a = owner_a ? owner_a->qualifiedName : std::string();
            const std::string name_b = owner_b ? owner_b->qualifiedName : std::string();
            return ReportPartError(build.definitions, part, kAlreadyCoupledId, name_a, name_b);
          }
        }
        // Gives the pair a common DC path, as in the transformer, so that a winding with no other
        // connection does not float.
        if (AddResistorDevice(build, build.reciprocalGmin, a->plusNode, b->plusNode) == nullptr) {
          return kErrorReported;
        }
        MutualInductance* m = AddMutualInductance(build, a, b, factor);
        if (m == nullptr || !bind_factor(*m)) return kErrorReported;
        // Overwritten for each pair, so it ends at the last pair's factor; all pairs of the part
        // are made from the same factor text.
        k.instance->valueReference = &m->couplingFactor;
      }
    }
    try {
      // Added only after the part's own pairs are done, so a part is never checked against itself.
      // The entry is moved from and must not be used afterwards.
      entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      AbortNetlistOnMemoryError(build);
      return kErrorReported;
    }
  }
  return kOk;
}
