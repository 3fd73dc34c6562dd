// The parts of a SPICE netlist outside its top level: a .SUBCKT block for every subcircuit or
// macro the flattened circuit calls, the circuit's own .SUBCKT definitions, a generated macro
// for every opamp model the circuit uses, and the .OPTIONS line.
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/text_format.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/opamp_model_check.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/schematic_part_naming.h"
#include "netlist/sim_model.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"
#include "netlist/subcircuit_expansion.h"

namespace {

// Upper-cases the whole line when the dialect is 2G and hands it back unchanged in the other
// dialects.
std::string DialectCase(std::string text) { return SpiceDialectIs2G() ? UpperCased(text) : text; }

// "+LABEL" gets a blank after its plus sign.
std::string SpaceLabels(std::string text) {
  // The search resumes two characters on, past the plus sign and the blank just inserted: a match
  // at 4 becomes "+ LABEL" and the next search starts at 6, on the L.
  for (size_t at = text.find("+LABEL"); at != std::string::npos; at = text.find("+LABEL", at + 2)) text.insert(at + 1, " ");
  return text;
}

// A definition of the text pass written as a block: its .SUBCKT line, its statements, the
// definitions nested in it, its .ENDS.
void WriteDefinitionBlock(SpiceWriter& w, int definition, int group) {
  // The pointer is used without a test, so a caller must hold a non-null textDefinitions and a
  // valid index. WriteSubcircuitScope checks both first, and WriteSubcircuits gets its indexes
  // from the list itself.
  const std::vector<SubcircuitDefinition>& all = *w.textDefinitions;
  const SubcircuitDefinition& block = all[static_cast<size_t>(definition)];
  // Marked unsortable because a copied block has to keep its order, with the header first and
  // .ENDS last.
  auto add = [&](const std::string& text) { w.lines.AddNetlistLine(group, DialectCase(SpaceLabels(text)) + "\n").sortable = false; };
  add(block.header);
  for (const SubcircuitStatement& statement : block.body) add(statement.text);
  for (size_t k = 0; k < all.size(); ++k) {
    // Nested blocks are found by scanning the whole list for entries whose parent is this one.
    // They land in the same group, after the block's own statements and before its .ENDS.
    if (all[k].parent == definition) WriteDefinitionBlock(w, static_cast<int>(k), group);
  }
  add(".ENDS " + block.name);
}

// Writes scope j into the group of the same number. A subcircuit scope is copied from its text
// definition, while a macro scope is generated from its parts and models by the same writers that
// serve the top level. A subcircuit scope with nothing to copy returns kOk and adds no line.
int WriteSubcircuitScope(SpiceWriter& w, int j) {
  const SubcircuitScope& scope = w.defs.scopes[static_cast<size_t>(j)];
  if (scope.kind == kScopeKindSubcircuit) {
    if (!SpiceExportSettings.expandSubcircuits) return kOk;
    if (w.textDefinitions == nullptr) return kOk;
    const std::vector<SubcircuitDefinition>& all = *w.textDefinitions;
    if (scope.definition < 0 || static_cast<size_t>(scope.definition) >= all.size()) return kOk;
    const SubcircuitDefinition& block = all[static_cast<size_t>(scope.definition)];
    // The name shown falls back from the definition's own file to the window title, then to the
    // title of the write.
    std::string file = block.fileName.empty() ? w.defs.windowTitle : block.fileName;
    if (file.empty()) file = w.title;
    w.lines.AddNetlistLine(j, "*** From file " + file + "\n").sortable = false;
    WriteDefinitionBlock(w, scope.definition, j);
    w.lines.AddNetlistLine(j, "\n").sortable = false;
    return kOk;
  }
  // A macro: its parts written as a subcircuit of their own.
  const SchematicItem* caller = scope.callingPart;
  if (caller != nullptr) {
    std::optional<std::string> file = GetPartAttributeExpanded(w.circuit, *caller, kAttrFile);
    if (file && !file->empty()) w.lines.AddNetlistLine(j, ".lib \"" + *file + "\"\n");
  }
  w.lines.AddNetlistLine(j, "*\n");
  // The header is built in a string while the pins are walked, because the same walk collects the
  // warnings that go below it.
  std::string header = ".SUBCKT " + scope.scopeName + " ";
  std::string warnings;
  if (caller != nullptr && caller->component != nullptr) {
    const std::vector<std::string> pins = GetComponentPinNames(caller->component);
    const CircuitBuildState& build = CircuitBuild(w.circuit);
    // Numbers for pins without a usable node start above the total node count, so they cannot
    // equal a counted node: with 12 analog and 3 digital nodes the first such pin gets 16.
    int counter = build.analogNodeCount + build.digitalNodeCount;
    std::vector<int> pinNodes;
    for (const std::string& pin : pins) {
      // Looked up in scope j, not at the top level. 0 is ground, and the checks below treat a
      // negative index as no node.
      const int node = FindNodeIndexByName(w.circuit, UpperCased(pin), j);
      pinNodes.push_back(node);
      std::string text = pin;
      // 2G gets node numbers instead of pin names. A grounded or unresolved pin takes a fresh
      // number, since 0 cannot stand as a pin of its own in the header.
      if (SpiceDialectIs2G()) text = node >= 1 ? std::to_string(node) : std::to_string(++counter);
      header += " " + UpperCased(text);
      if (node == 0) warnings += StrSprintf(";Warning pin '%s' should be Grounded.\n", pin.c_str());
    }
    // Compares each pair of pins once, so three pins on one node give three warnings. Pins without
    // a node are left out by the test for a negative index; grounded pins do take part.
    for (size_t a = 0; a < pins.size(); ++a) {
      for (size_t b = a + 1; b < pins.size(); ++b) {
        if (pinNodes[a] >= 0 && pinNodes[a] == pinNodes[b]) {
          warnings += StrSprintf(";Warning pin '%s' and '%s' are linked.\n", pins[a].c_str(), pins[b].c_str());
        }
      }
    }
  }
  NetlistLine& headerLine = w.lines.AddNetlistLine(j, "");
  // The place is kept as an index because adding further lines can move the storage and leave the
  // reference dangling.
  const size_t headerIndex = static_cast<size_t>(&headerLine - w.lines.Lines().data());
  if (!warnings.empty()) w.lines.AddNetlistLine(j, warnings);
  WriteParamStatements(w, j);
  w.lines.Lines()[headerIndex].text = header + "\n";
  // Parts come before models, as at the top level. A failure returns before .ENDS is added;
  // WriteSpiceNetlist then clears the collected lines, so the open block does not reach the file.
  int result = WritePartLines(w, j);
  if (result == kOk) result = WriteModelStatements(w, j);
  if (result != kOk) return result;
  w.lines.AddNetlistLine(j, ".ENDS " + scope.scopeName + "\n");
  w.lines.AddNetlistLine(j, "*\n");
  return kOk;
}

}  // namespace

// Works in three passes: the scopes, then the circuit's own definitions that no scope covered,
// then the opamp macros. The first failure stops the passes that follow. Scopes use their own
// index as group number, and the later passes take new numbers above those.
int WriteSubcircuits(SpiceWriter& w) {
  int first = kOk;
  std::set<std::string> written;
  const int scopeCount = static_cast<int>(w.defs.scopes.size());
  static const std::vector<SubcircuitDefinition> kNone;
  const std::vector<SubcircuitDefinition>& definitions = w.textDefinitions != nullptr ? *w.textDefinitions : kNone;
  // Starts at 2 because the global include scope and the circuit's top level are handled by
  // WriteSpiceNetlist itself.
  for (int j = 2; j < scopeCount && first == kOk; ++j) {
    const SubcircuitScope& scope = w.defs.scopes[static_cast<size_t>(j)];
    // Only definitions not nested in another, each name once.
    if (scope.kind == kScopeKindSubcircuit && scope.definition >= 0 &&
        static_cast<size_t>(scope.definition) < definitions.size() &&
        definitions[static_cast<size_t>(scope.definition)].parent >= 0) {
      continue;
    }
    // Several calls of one subcircuit make scopes with different scope names, so the subcircuit's
    // name is the key that lets the second call be recognised as already written.
    const std::string name = UpperCased(scope.kind == kScopeKindSubcircuit && !scope.subcircuitName.empty()
                                            ? scope.subcircuitName
                                            : scope.scopeName);
    if (!written.insert(name).second) continue;
    first = WriteSubcircuitScope(w, j);
    // With expansion off the call above wrote nothing, so the name is taken out again. Otherwise
    // the next pass would skip the circuit's own definition of that name and it would be missing
    // from the netlist.
    if (scope.kind == kScopeKindSubcircuit && !SpiceExportSettings.expandSubcircuits) written.erase(name);
  }
  // The first free group lies above both the highest group used and the last scope: with 5 scopes
  // and highestGroup 1 this is 4, and the next block goes into group 5.
  int group = std::max(w.highestGroup, scopeCount - 1);
  // The circuit's own definitions that no scope wrote.
  if (first == kOk) {
    bool any = false;
    for (size_t k = 0; k < definitions.size(); ++k) {
      const SubcircuitDefinition& block = definitions[k];
      // A nested block is written by its parent, and one with a library index is not the circuit's
      // own.
      if (block.parent >= 0 || block.library >= 0 || written.count(UpperCased(block.name)) != 0) continue;
      ++group;
      w.lines.AddNetlistLine(group, "*\n").sortable = false;
      WriteDefinitionBlock(w, static_cast<int>(k), group);
      w.lines.AddNetlistLine(group, "*\n").sortable = false;
      any = true;
    }
    if (any) w.lines.AddNetlistLine(group, "\n").sortable = false;
  }
  // A macro for every opamp model used.
  for (SchematicItem* part = w.circuit.items.head; part != nullptr && first == kOk; part = part->next) {
    if (part->kind != kItemComponent || part->live != 1 || part->Definition() != 19) continue;
    first = WriteOpampMacro(w, *part, group + 1);
    // A part whose model was already written adds no line. The number is used up only when the
    // last line really belongs to the new group, so two parts sharing a model take one group.
    if (w.lines.Lines().back().group == group + 1) ++group;
  }
  // SortNetlistLines is given this number later, so it has to cover the groups added here.
  w.highestGroup = std::max(w.highestGroup, group);
  return first;
}

namespace {

// Relies on the four temperature values lying in consecutive slots from kTMeasured, in the order
// of the names. Each key starts with a blank so the result can follow another parameter directly;
// values not given are left out.
std::string OpampTemperatureKeys(const SimModel& model) {
  static const char* const kNames[] = {" T_MEASURED=%g", " T_ABS=%g", " T_REL_GLOBAL=%g", " T_REL_LOCAL=%g"};
  std::string keys;
  for (int i = 0; i < 4; ++i) {
    const double value = model.values[static_cast<size_t>(opamp_slot::kTMeasured + i)];
    if (!IsNotGivenValue(value)) keys += StrSprintf(kNames[i], value);
  }
  return keys;
}

}  // namespace

// Writes the .SUBCKT for the model of one opamp part into group g. The level picks the circuit: 1
// is a plain gain, 2 adds two poles and slew limits, 3 is a transistor input stage with values
// from CheckOpampModel. Another level leaves the block empty.
int WriteOpampMacro(SpiceWriter& w, SchematicItem& part, int g) {
  const int row = FindPartModel(w.defs, SchematicPartNaming(part), kAttrModel);
  if (row < 0) return kErrorReported;
  ModelStatement& statement = w.defs.modelStatements[static_cast<size_t>(row)];
  // The mark sits on the model statement, not on the part, so further parts with the same model
  // return here without a line.
  if (statement.writtenMark != 0) return kOk;
  statement.writtenMark = 1;
  const std::string name = statement.name;
  auto add = [&](const std::string& text) { w.lines.AddNetlistLine(g, text); };
  add("* OPAMP\n");
  add("* PINS:  1=NC+ 2=NC- 3=VEE 4=VO 5=VCC\n");
  add(StrSprintf(".SUBCKT %s 1 2 3 4 5\n", name.c_str()));
  // Without a build no model object can be made. The block is still closed before the error is
  // returned.
  SimModel* model = w.build != nullptr ? InstantiateModelForType(*w.build, w.defs, kModelRequestPart, row) : nullptr;
  if (model == nullptr) {
    add(StrSprintf(".ENDS %s\n", name.c_str()));
    add("*\n");
    return kErrorOutOfMemory;
  }
  // A parameter that was not given counts as 0 in the formulas below.
  auto p = [&](int slot) {
    const double v = model->values[static_cast<size_t>(slot)];
    return IsNotGivenValue(v) ? 0.0 : v;
  };
  using namespace opamp_slot;
  const double pi = std::numbers::pi;
  const double r = p(kRoutDc) + p(kRoutAc);
  const double a = p(kA);
  // Level 2 has three stages, each a transconductance k/r into a resistance r, which gives a
  // voltage gain of k. Their product is a: for a = 1e6, k is 100.
  const double k = std::cbrt(a);
  const double gain = k / r;
  // Places the first pole at GBW / a: a = 200000 and GBW = 1 MHz give 5 Hz.
  const double c1 = a / (2.0 * pi * p(kGbw) * r);
  // Solved from the phase at GBW: the second pole may add what is left of 180 degrees after the
  // first pole's atan(a) and the phase margin. With a large a and a margin of 60 degrees that is
  // about 30 degrees, so f2 is about 1.73 times GBW.
  const double f2 = p(kGbw) / std::tan(pi - std::atan(a) - p(kPm) * pi / 180.0);
  const int level = static_cast<int>(p(kLevel));
  int result = kOk;
  if (level == 1) {
    add("RSUPPLUS 5 0 1\n");
    add("RSUPMIN  3 0 1\n");
    add(StrSprintf("ROUT 4 0 %g\n", r));
    // a/r into a load of r gives the full gain a in one stage, with no pole.
    add(StrSprintf("GOUT 0 4 1 2 %g\n", a / r));
    add("RIN 1 2 1G\n");
  } else if (level == 2) {
    add("RSUPPLUS 5 0 1\n");
    add("RSUPMIN  3 0 1\n");
    add(StrSprintf("C1 6 0 %g\n", c1));
    add(StrSprintf("R1 6 0 %g\n", r));
    // The 2G form is a linear source, so the slew rates are not used in that dialect.
    if (SpiceDialectIs2G()) {
      add(StrSprintf("G1 0 6 1 2 %g\n", gain));
    } else {
      // Two stages of gain k follow node 6, so its slope is the output's divided by a^(2/3). For a
      // = 1e6 and a slew rate of 5e5 V/s node 6 moves at 50 V/s, and c1 times that is the current
      // limit. The table keeps the slope `gain` between the two limits.
      const double a23 = std::pow(a, 2.0 / 3.0);
      const double ip = c1 * p(kSrp) / a23;
      const double in = c1 * p(kSrn) / a23;
      add(StrSprintf("G1 0 6 TABLE {V(1,2)} = (-%g,-%g) (%g,%g)\n", in / gain, in, ip / gain, ip));
    }
    add(StrSprintf("C2 7 0 %g\n", 1.0 / (2.0 * pi * f2 * r)));
    add(StrSprintf("R2 7 0 %g\n", r));
    add(StrSprintf("G2 0 7 6 0 %g\n", gain));
    add(StrSprintf("ROUT 4 0 %g\n", r));
    add(StrSprintf("GOUT 0 4 7 0 %g\n", gain));
    add("RIN 1 2 1G\n");
  } else if (level == 3) {
    std::array<double, 25> v{};
    const int type = static_cast<int>(p(kType));
    const int check = CheckOpampModel(model->values, v, 27.0, -1.0, w.gmin, name);
    // Code 15050 still lets the macro be written and is not passed on. With any other failure the
    // body stays empty, the block is closed below and the code is returned.
    if (check != kOk && check != 15050) {
      result = check;
    } else {
      const std::string keys = OpampTemperatureKeys(*model);
      // The node order sets the direction of the tail current: type 1 draws it towards node 3, the
      // others feed it from node 5, and for those the sign is dropped.
      if (type == 1) add(StrSprintf("IEE 10 3 %g\n", v[2]));
      if (type == 2) add(StrSprintf("IEE 5 10 %g\n", std::fabs(v[2])));
      if (type == 3) add(StrSprintf("ISS 5 10 %g\n", std::fabs(v[2])));
      // VS1, and VS2 below, are 0 V sources that serve as ammeters: F1 reads the current of VS1
      // and H1 that of VS2.
      add("VS1 11 0 0\n");
      add(StrSprintf("VC 5 16 %g\n", v[3]));
      add(StrSprintf("VE 17 3 %g\n", v[4]));
      add(StrSprintf("VLP 19 0 %g\n", std::fabs(v[5])));
      add(StrSprintf("VLN 0 20 %g\n", std::fabs(v[6])));
      add("VS2 13 15 0\n");
      add(StrSprintf("F1 13 14 POLY(5) VS1 VC VE VLP VLN 0 %g %g %g %g %g\n", v[7], v[8], v[9], v[9], v[8]));
      // Node 14 sits halfway between the supplies: +15 and -15 give 0, 12 and 0 give 6. The two
      // forms differ in the order of the inputs, not in the result.
      add(type == 1 ? "E1 14 0 POLY(2) 5 0 3 0   0 0.5 0.5\n" : "E1 14 0 POLY(2) 3 0 5 0   0 0.5 0.5\n");
      // Turns output current into a voltage at 1 V per mA, which D1 and D2 clamp against VLP and
      // VLN. A limit of 20 there corresponds to about 20 mA, apart from the diode drop.
      add("H1 18 0 VS2 1000\n");
      add(StrSprintf("GCM 0 12 10 0   %g\n", v[10]));
      add(StrSprintf("GA 12 0 6 7   %g\n", v[11]));
      add(StrSprintf("C1 6 7 %g\n", v[12]));
      add(StrSprintf("CE 10 14 %g\n", v[14]));
      add(StrSprintf("C2 12 13 %g\n", v[13]));
      // The collector or drain loads go to the supply opposite the tail source: node 5 for type 1,
      // node 3 for the others.
      add(StrSprintf(type == 1 ? "RC1 5 6 %g\n" : "RC1 3 6 %g\n", v[15]));
      add(StrSprintf(type == 1 ? "RC2 5 7 %g\n" : "RC2 3 7 %g\n", v[16]));
      add(StrSprintf("RE1 8 10 %g\n", v[17]));
      add(StrSprintf("RE2 9 10 %g\n", v[18]));
      add(StrSprintf("RE 10 14 %g\n", v[19]));
      add(StrSprintf(type == 1 ? "RP 5 3 %g\n" : "RP 3 5 %g\n", v[20]));
      add(StrSprintf("R2 12 11 %g\n", v[21]));
      add(StrSprintf("RO2 13 14 %g\n", v[0]));
      add(StrSprintf("ROUTAC 15 4 %g\n", v[22]));
      add("D5 3 5 D\n");
      add("D3 4 16 D\n");
      add("D4 17 4 D\n");
      add("D1 18 19 D\n");
      add("D2 20 18 D\n");
      if (type == 1 || type == 2) {
        add("Q1 6 2 8 QINN\n");
        add("Q2 7 1 9 QINP\n");
      } else {
        add("J1 6 2 8 J1\n");
        add("J2 7 1 9 J2\n");
      }
      add("*\n");
      add(StrSprintf(".MODEL D D (%s)\n", keys.c_str()));
      if (type == 1 || type == 2) {
        const char* kind = type == 1 ? "NPN" : "PNP";
        add(StrSprintf(".MODEL QINN %s (BF=%g%s)\n", kind, v[23], keys.c_str()));
        add(StrSprintf(".MODEL QINP %s (BF=%g IS=%g%s)\n", kind, v[24], v[1], keys.c_str()));
      } else {
        // The offset current is split between the two gates: a bias of 100p with an offset of 20p
        // gives 55p and 45p.
        const double is1 = (p(kIbias) + p(kIoff) / 2.0) / 2.0;
        const double is2 = (p(kIbias) - p(kIoff) / 2.0) / 2.0;
        add(StrSprintf(".MODEL J1 PJF (BETA=%g IS=%g%s)\n", v[23], is1, keys.c_str()));
        // J1 leaves VTO at the SPICE default of -2, so adding kVoff here makes the two thresholds
        // differ by the offset voltage.
        add(StrSprintf(".MODEL J2 PJF (BETA=%g IS=%g VTO=%g%s)\n", v[24], is2, -2.0 + p(kVoff), keys.c_str()));
      }
    }
  }
  add(StrSprintf(".ENDS %s\n", name.c_str()));
  add("*\n");
  return result;
}

// Needs w.run to be set, since values and method come from that run. The whole statement goes in
// as one entry of the circuit's group.
int WriteOptionsStatement(SpiceWriter& w) {
  const RunContext& run = *w.run;
  std::string text = ".OPTIONS ACCT LIST OPTS ";
  uint32_t dialect = kDialectPSpice;
  if (SpiceDialectIs2G()) dialect = kDialectSpice2G;
  if (SpiceDialectIs3()) dialect = kDialectSpice3;
  for (size_t i = 0; i < SimulationOptionTable.size(); ++i) {
    const SimulationOptionRow& row = SimulationOptionTable[i];
    // A row carries a bit for each dialect that knows the option; the others are skipped.
    if ((row.dialects & dialect) == 0) continue;
    const double value = SimulationOptionValue(row, run.options, run.expr.values);
    const std::string name = row.name;
    if ((name == "DEFAD" || name == "DEFAS") && value == 0.0) continue;
    switch (row.type) {
      case OptionType::kReal: {
        const std::string& entered = SimulationOptionTexts[i];
        // The text as entered is kept while it still parses to the value in use, so 1E-3 is
        // written back as typed. After a change, %g writes the value with six significant digits.
        if (!entered.empty() && ParseNumber(entered) == value) {
          text += StrSprintf(" %s=%s", row.name, entered.c_str());
        } else {
          text += StrSprintf(" %s=%g", row.name, value);
        }
        break;
      }
      case OptionType::kFlag:
        // A flag is given by its bare name; when it is 0 nothing is written.
        if (value != 0.0) text += StrSprintf(" %s", row.name);
        break;
      default:
        text += StrSprintf(" %s=%d", row.name, static_cast<int>(value));
        break;
    }
  }
  if (SpiceDialectIs3()) text += StrSprintf(" METHOD=%s", run.methodInUse == kMethodTrapezoid ? "TRAP" : "GEAR");
  text += "\n*\n";
  w.lines.AddNetlistLine(kCircuitScope, text);
  return kOk;
}
