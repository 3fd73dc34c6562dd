/*
 * Turns the two noise texts of the AC limits into node number pairs. The input text is trimmed and
 * looked up as a built part, whose device kind supplies the terminals; the output text is split at
 * a comma and each name is looked up as an analog node. Names are taken at circuit scope, so the
 * nodes must already be numbered and the devices made. Failures are reported on the limits field
 * concerned, and a pending fatal error stops either lookup before it reports anything more.
 */
#include "netlist/noise_nodes.h"

#include <string>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "engine/run_inputs.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/device_list_of_definition.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/part_names.h"

namespace {

// The built part of a top-level name: through the name tries while a build holds them, else from
// the list of built parts.
const DeviceInstance* FindBuiltPart(const RunContext& run, Circuit& circuit, std::string_view name) {
  if (const DeviceInstance* found = FindPartByName(CircuitDefinitions(circuit), name, kCircuitScope)) return found;
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto* instance = static_cast<const DeviceInstance*>(d);
    if (EqualsNoCase(instance->qualifiedName, name)) return instance;
  }
  return nullptr;
}

std::string_view TrimmedNoiseNodes(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Cannot be npos, since a character other than blank or tab was found above.
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

int FindNoiseInputSource(RunContext& run, Circuit& circuit, std::string_view text, NoiseInputSource& source) {
  if (run.control.fatalError != 0) return kErrorReported;
  const std::string_view name = TrimmedNoiseNodes(text);
  const DeviceInstance* instance = name.empty() ? nullptr : FindBuiltPart(run, circuit, name);
  // The part's kind row says whether a noise input may name it, and gives its terminals.
  const int list_row = instance != nullptr && instance->device != nullptr ? DeviceListOfDefinition(instance->kind) : -1;
  const DeviceKindRow* kind = list_row >= 0 ? DeviceKindOf(list_row) : nullptr;
  // Cleared before the check, so a name that is not found leaves nodes 0 and 0 rather than an
  // earlier result.
  source = {};
  if (kind == nullptr || kind->noiseInput == nullptr) {
    ReportRunError(run, kLocateLimitsField, kAcNoiseInput, text, kNoiseSourceNotFound);
    return kErrorReported;
  }
  // A non-null kind implies that the instance and its device are non-null, so both can be
  // dereferenced here.
  const NoiseInputTerminals terminals = kind->noiseInput(*instance->device);
  source.first = terminals.plus;
  source.second = terminals.minus;
  source.unitMagnitude = terminals.unitMagnitude;
  if (source.first == source.second) source.second = 0;
  return kOk;
}

int NoiseNodeIndex(RunContext& run, Circuit& circuit, std::string_view name) {
  const std::string_view trimmed = TrimmedNoiseNodes(name);
  const int node = trimmed.empty() ? -1 : FindNodeNumberByName(circuit, trimmed, kCircuitScope, false);
  // Analog numbers run from 0 for ground up to the count itself: with a count of 5, node 5 is
  // accepted and 6 is refused.
  if (node < 0 || node > CircuitBuild(circuit).analogNodeCount) {
    ReportRunError(run, kLocateLimitsField, kAcNoiseOutput, name, kNoiseIllegalNodeName);
    return -1;
  }
  return node;
}

int ParseNoiseOutputNodes(RunContext& run, Circuit& circuit, std::string_view text, int& first, int& second) {
  first = second = 0;
  if (run.control.fatalError != 0) return kErrorReported;
  const size_t comma = text.find(',');
  // Without a comma the position is npos and substr takes the whole text. "3," fails on its empty
  // second name, and "1,2,3" looks up "2,3" as one name.
  first = NoiseNodeIndex(run, circuit, text.substr(0, comma));
  if (first < 0) {
    // The -1 must not reach the caller as a node number.
    first = 0;
    return kErrorReported;
  }
  if (comma != std::string_view::npos) {
    second = NoiseNodeIndex(run, circuit, text.substr(comma + 1));
    if (second < 0) {
      second = 0;
      return kErrorReported;
    }
  }
  if (first == second) second = 0;
  return kOk;
}

int ResolveNoiseNodes(Circuit& circuit, EngineState& state, const RunInputs& inputs, int& output_plus,
                      int& output_minus, int& input_plus, int& input_minus) {
  output_plus = output_minus = input_plus = input_minus = 0;
  const LimitsFieldTexts& texts = inputs.limits;
  NoiseInputSource source;
  // The input goes first, so when both texts are bad only the input is reported.
  if (const int result = FindNoiseInputSource(state.run, circuit, texts[kAcNoiseInput], source); result != kOk) {
    return result;
  }
  if (const int result = ParseNoiseOutputNodes(state.run, circuit, texts[kAcNoiseOutput], output_plus, output_minus);
      result != kOk) {
    return result;
  }
  input_plus = source.first;
  input_minus = source.second;
  // Other sources leave the gain as it was.
  if (source.unitMagnitude) state.ac.noiseInputGain = 1.0;
  return kOk;
}
