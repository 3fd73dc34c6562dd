/*
 * Turns the flat list of live parts into engine devices by looking up each part's definition code
 * in a constant table and calling the builder found there. The loop first expands the part's main
 * attribute into the build state, then packs part, code, nodes and that text into one call record
 * for the builder. Current part and attribute text are shared through the build state and hold
 * only while that part is being built. The first failure ends the loop, and the build error flag
 * carries it to the later stages. Nodes come from the part's pins, so numbering and macro
 * expansion must have run before.
 */
#include "netlist/netlist_build_dispatch.h"

#include <optional>
#include <string>
#include <string_view>

#include "circuit/attribute_list.h"
#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/message_format.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "circuit/component_definition.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/poly_sources.h"
#include "netlist/subcircuit_expansion.h"

namespace {

constexpr int kProgressTextId = 17940;      // "Processing component %d of %d %d%%"
constexpr int kNoBuilderMessageId = 17941;  // "%E%s parts cannot be simulated yet."
// Circuits with more parts than this show their progress part by part.
constexpr int kProgressPartCount = 1000;

using Pins = std::array<int8_t, 5>;
// Position in these arrays is the builder's node order and the value is the part's pin index.
constexpr Pins kPartPins = {0, 1, 2, 3, 4};  // the part's pins in order
constexpr Pins kTwoPins = {0, 1, kGroundNode, kGroundNode, kGroundNode};
// Base, emitter, collector, substrate.
constexpr Pins kBipolarPins = {1, 2, 0, kGroundNode, kGroundNode};
// Unlike the row above, the fourth node is the part's own pin 3 instead of ground.
constexpr Pins kBipolarSubstratePins = {1, 2, 0, 3, kGroundNode};
// Gate, drain, source.
constexpr Pins kJfetPins = {1, 0, 2, kGroundNode, kGroundNode};
// The plus pin; minus is ground.
constexpr Pins kPlusPinOnly = {0, kGroundNode, kGroundNode, kGroundNode, kGroundNode};

// A ground part builds nothing; its row marks the circuit as grounded.
int MarkGround(const BuilderCall&) { return 0; }

// Codes not listed build nothing: NULL (0), Short (14), Jumper (20), Tie (23), Blank (47), the
// unnamed kind (126) and every digital primitive, which the digital tables take. A null builder
// is a kind whose device code has not come yet.
constexpr BuilderDispatchRow kBuilderDispatch[] = {
    {1, 1, &BuildIndependentSource, kTwoPins, 30, false, false},
    {2, 2, &BuildResistor, kPartPins, kCodeOfPart, false, false},
    {3, 3, &BuildInductor, kPartPins, kCodeOfPart, false, false},
    {4, 4, &BuildCapacitor, kPartPins, kCodeOfPart, false, false},
    {5, 5, &BuildDiodeDevice, kTwoPins, kCodeOfPart, false, false},
    {6, 7, &BuildBjtDevice, kBipolarPins, kCodeOfPart, false, false},
    {8, 9, &BuildMosfet, kPartPins, kCodeOfPart, false, false},
    {10, 10, &BuildTransformer, kPartPins, kCodeOfPart, false, false},
    {11, 11, &BuildIndependentSource, kTwoPins, kCodeOfPart, false, false},
    {12, 12, &BuildSwitch, kPartPins, kCodeOfPart, false, false},
    {13, 13, &BuildPulseSource, kPartPins, kCodeOfPart, false, false},
    {15, 15, &BuildTransmissionLine, kPartPins, kCodeOfPart, false, false},
    {16, 16, &BuildUserSource, kPartPins, kCodeOfPart, false, false},
    {17, 17, &BuildSineSource, kPartPins, kCodeOfPart, false, false},
    {18, 18, &MarkGround, kPartPins, kCodeOfPart, false, true},
    {19, 19, &BuildOpamp, kPartPins, kCodeOfPart, false, false},
    {21, 21, &BuildIndependentSource, kTwoPins, 11, false, false},
    {22, 22, &BuildCallInstance, kPartPins, kCodeOfPart, false, false},
    {24, 25, &BuildJfetDevice, kJfetPins, kCodeOfPart, false, false},
    {26, 29, &BuildLinearControlledSource, kPartPins, kCodeOfPart, false, false},
    {30, 30, &BuildIndependentSource, kTwoPins, kCodeOfPart, false, false},
    {31, 34, &BuildLaplaceSource, kPartPins, kCodeOfPart, false, false},
    {35, 35, &BuildFunctionSource, kPartPins, kCodeOfPart, false, false},
    {36, 36, &BuildBjtDevice, kBipolarSubstratePins, kCodeOfPart, false, false},
    {37, 37, &BuildFunctionSource, kPartPins, kCodeOfPart, false, false},
    {38, 38, &BuildBjtDevice, kBipolarSubstratePins, kCodeOfPart, false, false},
    {39, 42, &BuildTableSource, kPartPins, kCodeOfPart, false, false},
    {43, 46, &BuildLaplaceTableSource, kPartPins, kCodeOfPart, false, false},
    {48, 48, &BuildGaAsFet, kPartPins, kCodeOfPart, false, false},
    {49, 49, &BuildCallInstance, kPartPins, kCodeOfPart, false, false},
    {50, 53, &BuildPolySource, kPartPins, kCodeOfPart, false, false},
    {54, 54, &BuildDtoAInterface, kPartPins, kCodeOfPart, false, false},
    {55, 55, &BuildAtoDInterface, kPartPins, kCodeOfPart, false, false},
    {56, 56, &BuildAdcConverter, kPartPins, kCodeOfPart, false, false},
    {57, 57, &BuildDacConverter, kPartPins, kCodeOfPart, false, false},
    {115, 115, &BuildVoltageSwitch, kPartPins, kCodeOfPart, false, false},
    {116, 116, &BuildCurrentSwitch, kPartPins, kCodeOfPart, false, false},
    {123, 123, &BuildCoupling, kPartPins, kCodeOfPart, false, false},
    {125, 125, &BuildDigitalLed, kPartPins, kCodeOfPart, false, false},
    {127, 127, &BuildSevenSegment, kPartPins, kCodeOfPart, false, false},
    {129, 129, &BuildIndependentSource, kPlusPinOnly, 30, false, true},
    {131, 134, &BuildLaplaceSource, kPartPins, kCodeOfZDomainPart, true, false},
    {135, 135, &BuildSampleAndHold, kPartPins, kCodeOfPart, false, false},
};

// Shows the part counter in the status bar, at most once per hundredth of the list and only
// when its text changed.
class BuildProgress {
 public:
  // Whether to show progress is settled here once, so a status bar switched on or off during the
  // loop changes nothing.
  BuildProgress(RunStatus& status, int list_count)
      : status_(status),
        list_count_(list_count),
        shown_(list_count > kProgressPartCount && status.StatusBarShown()),
        step_(list_count / 100) {}

  // `count` is the position in the whole list, skipped items included. The caller calls only for
  // live components, so a step that falls on another item shows nothing. With 2500 items the step
  // is 25, and item 1250 shows 50%.
  void Count(int count) {
    // The zero test comes before the modulo, which would otherwise divide by zero for a list under
    // 100 items.
    if (!shown_ || step_ == 0 || count % step_ != 0) return;
    const int percent = static_cast<int>(static_cast<double>(count) / list_count_ * 100.0);
    const std::string text = FormatMessageText(StringText(kProgressTextId),
                                               std::array<MessageArg, 3>{count, list_count_, percent});
    if (text == last_text_) return;
    last_text_ = text;
    status_.SetStatusText(text);
  }

 private:
  RunStatus& status_;
  int list_count_;
  bool shown_;
  int step_;
  std::string last_text_;
};

// Runs one row's builder and turns a non-zero return into the build error flag, which the part
// loop tests next.
void CallBuilder(NetlistBuildState& build, RunContext& run, Circuit& circuit, SchematicItem& part, const BuilderDispatchRow& row) {
  if (row.builder == nullptr) {
    // The message names the part on its "Part:" line.
    ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(&part), kNoBuilderMessageId,
                ComponentDisplayName(part.Definition()));
    SetBuildError(build);
    return;
  }
  if (row.builder(MakeBuilderCall(build, run, circuit, part, row)) != 0) SetBuildError(build);
  // After the loop the build reports a missing ground when this was never set and the circuit has
  // analog nodes, so a row for a new kind of ground part must have marksGround true.
  if (row.marksGround) build.groundSeen = true;
}

}  // namespace

// The record holds pointers to the caller's objects and to the attribute text in the build state.
// The text is reset once the part is done, so a builder must copy what it wants to keep.
BuilderCall MakeBuilderCall(NetlistBuildState& build, RunContext& run, Circuit& circuit, SchematicItem& part,
                            const BuilderDispatchRow& row) {
  BuilderCall call;
  call.build = &build;
  call.run = &run;
  call.circuit = &circuit;
  call.part = &part;
  const int code = part.Definition();
  // A row either passes the part's code on, shifts it or replaces it. Code 131 becomes 31, so the
  // Z-domain parts reach the Laplace builder under the codes of rows 31 to 34, with zDomain
  // telling them apart; code 129 is replaced by 30.
  call.code = row.code == kCodeOfPart ? code : row.code == kCodeOfZDomainPart ? code - 100 : row.code;
  call.zDomain = row.zDomain;
  for (size_t i = 0; i < call.nodes.size(); ++i) {
    const int pin = row.pins[i];
    // An index outside the part's pins gives node 0, which is ground. With the bipolar order 1, 2,
    // 0 and pin nodes 7, 4, 9, the builder gets 4, 9, 7 and then zeros.
    call.nodes[i] = (pin >= 0 && pin < static_cast<int>(part.pinNodes.size())) ? part.pinNodes[pin] : 0;
  }
  std::optional<std::string>& text = build.mainAttributeText;
  // Null means the part's definition has no main attribute; an attribute that is present but blank
  // gives a pointer to an empty string.
  call.text = text ? &*text : nullptr;
  return call;
}

// Gives the attribute in upper case, expanded through the definitions when there are any and as
// written otherwise. On false, `text` is unchanged and the error flag is set, so callers stop
// their loop.
bool ExpandPartAttribute(NetlistDefinitions* defs, SchematicItem& part, int attribute_id, std::string& text) {
  if (defs == nullptr) {
    text = UpperCased(GetAttributeValue(&part, attribute_id));
    return true;
  }
  std::optional<std::string> expanded = ExpandAttribute(*defs, part, attribute_id);
  if (!expanded) {
    // The expansion has reported its error (or the build's out-of-memory exit has run).
    defs->buildError = true;
    return false;
  }
  text = std::move(*expanded);
  UpperCase(text);
  return true;
}

// The first matching range wins, so ranges must stay disjoint. Code 7 finds the row 6 to 7; code
// 14 finds none and gives null, which callers take as nothing to build, not as an error.
const BuilderDispatchRow* FindBuilderDispatchRow(int code) {
  for (const BuilderDispatchRow& row : kBuilderDispatch) {
    if (code >= row.firstCode && code <= row.lastCode) return &row;
  }
  return nullptr;
}

void BuildDevicesFromComponents(NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  BuildProgress progress(run.Status(), circuit.items.count);
  // The builders leave the build as they found it.
  int count = 0;
  for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    // Cleared ahead of the filters below, so that a skipped item does not keep a device pointer
    // from an earlier build.
    part->builtDevice = nullptr;
    part->buildFlags &= static_cast<uint8_t>(~kItemBuildMark);
    ++count;
    if (part->kind != kItemComponent || part->live != 1) continue;
    progress.Count(count);
    const int code = part->Definition();
    const ComponentDefinition* definition = FindComponentDefinition(code);
    // The digital parts go to the digital tables; the interfaces between the engines and the
    // converters are analog devices (an ADC's digital pins are the tables' too).
    const bool interface = code == kDefinitionDigitalInput || code == kDefinitionDigitalOutput ||
                           code == kDefinitionDac || code == kDefinitionAdc;
    // Digital parts leave here unless they are one of the four interface kinds, which go on to the
    // table like analog parts.
    if (definition == nullptr || (definition->domain == kDomainDigital && !interface)) continue;
    build.currentPart = part;
    // Emptied before the expansion, so a failure there or a part without a main attribute cannot
    // leave the previous part's text behind.
    build.mainAttributeText.reset();
    // Attribute id 0 in the first slot means the kind has no main attribute.
    if (const int main_attribute = definition->attributes[0]; main_attribute != 0) {
      std::string text;
      if (!ExpandPartAttribute(build.definitions, *part, main_attribute, text)) break;
      build.mainAttributeText = std::move(text);
    }
    // The flag is tested again because an error message shown during the expansion can fail the
    // build even when the expansion returned true.
    if (const BuilderDispatchRow* row = FindBuilderDispatchRow(code); row && !BuildFailed(build)) {
      CallBuilder(build, run, circuit, *part, *row);
    }
    build.mainAttributeText.reset();
    if (BuildFailed(build)) break;
  }
  // Reached after a break as well, so no part stays current once the loop is over.
  build.currentPart = nullptr;
}
