/*
 * Turns a set of facts into the finished text lines of the dialog. ProgramStatisticsFacts fills in
 * what the program can find out by itself; the caller adds the circuit and the run before passing
 * the facts to StatisticsLines. Facts that are absent leave out their lines, so the length of the
 * result varies. Building the lines also rewrites the global ComponentKindCounts when both a run
 * and a circuit are given.
 */
#include "app/statistics_lines.h"

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "core/string_table.h"
#include "core/text_format.h"
#include "platform/system/environment.h"
#include "platform/system/memory_status.h"

namespace {

constexpr int kExecutableDate = 19954;
constexpr int kMemoryInstalled = 19955;
constexpr int kMemoryAvailable = 19956;
constexpr int kDataVariable = 19957;
constexpr int kSetupTime = 19958;
constexpr int kRunTime = 19959;
constexpr int kAnalogNodes = 19960;
constexpr int kDigitalNodes = 19961;
constexpr int kAnalogDataPoints = 19962;
constexpr int kDataRowPoints = 19963;
constexpr int kComponents = 19964;
constexpr int kKindCount = 19965;
constexpr int kTotalIterations = 19966;
constexpr int kRejectedSolutions = 19967;
constexpr int kTotalSolutions = 19968;

constexpr double kBytesPerMeg = 1048576.0;

// An id without a string gives an empty format, so a null pointer never reaches StrSprintf.
const char* Format(int id) { return FindStringText(id) != nullptr ? FindStringText(id) : ""; }

bool IsPart(const SchematicItem& item) {
  // The null test must come before Definition() is asked of the item.
  if (item.kind != kItemComponent || item.component == nullptr) return false;
  const ComponentDefinition* definition = FindComponentDefinition(item.Definition());
  return definition != nullptr && item.Definition() != kDefinitionNull && definition->pinLayout != kPinLayoutWiring;
}

}  // namespace

StatisticsFacts ProgramStatisticsFacts() {
  StatisticsFacts facts;
  // The compiler sets this date when it compiles this source file, so rebuilding only other files
  // leaves it unchanged.
  facts.buildDate = __DATE__;
  const MemoryStatus memory = ReadMemoryStatus();
  facts.totalMemory = memory.totalPhysical;
  facts.availableMemory = memory.availablePhysical;
  facts.dataVariable = EnvironmentValue("VU6RUZI");
  return facts;
}

int CountCircuitComponents(const Circuit& circuit) {
  int count = 0;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (IsPart(*item)) ++count;
  }
  return count;
}

std::vector<std::string> StatisticsLines(const StatisticsFacts& facts) {
  std::vector<std::string> lines;
  lines.push_back(StrSprintf(Format(kExecutableDate), facts.buildDate.c_str()));
  // The conversion to double comes before the division and keeps the fraction: 1572864 bytes give
  // 1.5.
  lines.push_back(StrSprintf(Format(kMemoryInstalled), static_cast<double>(facts.totalMemory) / kBytesPerMeg));
  lines.push_back(StrSprintf(Format(kMemoryAvailable), static_cast<double>(facts.availableMemory) / kBytesPerMeg));
  if (facts.dataVariable) lines.push_back(StrSprintf(Format(kDataVariable), facts.dataVariable->c_str()));
  if (facts.run) {
    const StatisticsRun& run = *facts.run;
    lines.push_back(StrSprintf(Format(kSetupTime), run.setupTime));
    lines.push_back(StrSprintf(Format(kRunTime), run.runTime));
    lines.push_back(StrSprintf(Format(kAnalogNodes), run.analogNodes));
    lines.push_back(StrSprintf(Format(kDigitalNodes), run.digitalNodes));
    // Tests whether a count is present, not its value: a count of 0 still gets its line.
    if (run.analogDataPoints) lines.push_back(StrSprintf(Format(kAnalogDataPoints), *run.analogDataPoints));
    for (const auto& [name, points] : run.dataRows) {
      lines.push_back(StrSprintf(Format(kDataRowPoints), name.c_str(), points));
    }
  }
  if (facts.circuit != nullptr) lines.push_back(StrSprintf(Format(kComponents), CountCircuitComponents(*facts.circuit)));
  if (facts.run && facts.circuit != nullptr) {
    // The counts are global and are only added to below, so without this reset a second call would
    // show doubled numbers.
    ResetComponentKindCounts();
    for (const SchematicItem* item = facts.circuit->items.head; item != nullptr; item = item->next) {
      const int code = item->Definition();
      // The range check protects the array index; an item with a code outside the table is left
      // out of the counts.
      if (item->kind == kItemComponent && code >= 0 && code < kComponentDefinitionCount) ++ComponentKindCounts[code];
    }
    for (int row = 1; row < kComponentDefinitionCount; ++row) {
      const ComponentDefinition& definition = ComponentDefinitions[static_cast<size_t>(row)];
      // Kinds appear in table order, not circuit order. With counts 3, 0 and 5 in rows 1 to 3, and
      // row 3 a wiring kind, only row 1 gives a line.
      if (ComponentKindCounts[static_cast<size_t>(row)] <= 0 || definition.pinLayout == kPinLayoutWiring) continue;
      lines.push_back(StrSprintf(Format(kKindCount), definition.displayName, ComponentKindCounts[static_cast<size_t>(row)]));
    }
    // These totals come from the run alone but stand inside this block, so a run without a circuit
    // does not show them.
    lines.push_back(StrSprintf(Format(kTotalIterations), facts.run->totalIterations));
    lines.push_back(StrSprintf(Format(kRejectedSolutions), facts.run->rejectedSolutions));
    lines.push_back(StrSprintf(Format(kTotalSolutions), facts.run->totalSolutions));
  }
  return lines;
}
