// Stepping and Monte Carlo Options sections: the ten stepping entries of each analysis kind and
// the kind's Monte Carlo options; and the stepping fix-ups of files that keep one kind only.
#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/analysis_section_support.h"
#include "circuitfiles/analysis_sections.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/text_stream.h"
#include "netlist/model_statement.h"

namespace {

struct FlagName {
  int bit;
  const char* name;
};
// When an entry has several method bits set, the writer takes the first match in this order, so
// the order decides which one is saved.
constexpr FlagName kMethods[] = {{kStepLog, "Log"}, {kStepLinear, "Linear"}, {kStepList, "List"}};
constexpr FlagName kParameterTypes[] = {{kStepModel, "Model"}, {kStepComponent, "Component"}, {kStepSymbolic, "Symbolic"}};
// The index is the distribution code held in the options word: Normal is 1, Linear 2, Worst Case
// 3, and 0 stands for none.
constexpr const char* kDistributions[] = {"", "Normal", "Linear", "Worst Case"};

int CountOn(const AnalysisStepping& stepping) {
  int count = 0;
  for (const StepEntryTexts& entry : stepping.entries) count += (entry.flags & kStepOn) != 0 ? 1 : 0;
  return count;
}

// Writes one section per entry, including entries that are off, so every index of the kind appears
// in the file.
void WriteStepping(CCirIO& stream, int kind) {
  const AnalysisStepping& stepping = Setups(stream).kinds[static_cast<size_t>(kind)].stepping;
  for (int j = 0; j < kStepEntryCount; ++j) {
    const StepEntryTexts& entry = stepping.entries[static_cast<size_t>(j)];
    stream.WriteSectionHeader("Stepping");
    // The older form names no kind. ReadStepping makes up for that by starting with the transient
    // kind for versions up to kCircuitVersion520.
    if (IsVersion6(stream)) stream.WriteKeyAnalysis(kind);
    // Indexes count from 1 in the file and from 0 in memory.
    stream.WriteKeyInt("Index", j + 1);
    // The setting belongs to the whole kind, not to one entry, so it goes out once, with the first
    // entry, and only when it is set.
    if (j == 0 && stepping.simultaneous) stream.WriteKeyYesNo("Simultaneous", 1);
    stream.WriteKeyOnOff("Status", (entry.flags & kStepOn) != 0);
    if (!IsVersion6(stream)) {
      // The number is looked up from the name and left out when the name gives no model type (a
      // negative result).
      if (const int device = FindModelTypeInStatement(entry.name); device >= 0) stream.WriteKeyInt("Device", device);
    }
    for (const FlagName& method : kMethods) {
      if ((entry.flags & method.bit) == 0) continue;
      stream.WriteKeyText("Method", method.name);
      // Stops at the first method found, so an entry never gets two Method lines.
      break;
    }
    if (const std::string type = SensParameterTypeName(entry.flags); !type.empty()) {
      stream.WriteKeyText("Parameter Type", type);
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"Name", &entry.name}, {"Param", &entry.param}, {"From", &entry.from}, {"To", &entry.to}, {"Value", &entry.value}};
    for (const auto& [key, text] : texts) {
      if (!text->empty()) stream.WriteKeyText(key, *text);
    }
    // The entry's own address identifies its kept lines, the same one ReadStepping uses when it
    // reaches INDEX.
    WriteRecordLines(stream, &entry);
  }
}

// Keys build on each other: ANALYSIS picks the kind, INDEX the entry, and the rest fill that
// entry. Keys that come before their entry is chosen are taken as known and ignored.
int ReadStepping(CCirIO& stream) {
  AnalysisSetups& setups = Setups(stream);
  int kind = stream.version() <= kCircuitVersion520 ? kKindTransient : -1;
  StepEntryTexts* entry = nullptr;
  std::vector<std::string>* kept = nullptr;
  const auto use = [&](const std::string& key, const std::string& value) {
    if (key == "ANALYSIS") {
      kind = AnalysisKindFromText(value);
      // A new kind drops the old entry and its kept list, so keys before the next INDEX cannot
      // land in the previous kind.
      entry = nullptr;
      kept = nullptr;
      return kind < 0 ? KeyUse::kEndSection : KeyUse::kKnown;
    }
    if (kind < 0) return KeyUse::kKnown;
    AnalysisStepping& stepping = setups.kinds[static_cast<size_t>(kind)].stepping;
    if (key == "INDEX") {
      int index = DecimalInt32(value) - 1;
      // An index outside the table falls back to the first entry: 3 gives entry 2, while 0 gives
      // -1 and so entry 0.
      if (index < 0 || index >= kStepEntryCount) index = 0;
      entry = &stepping.entries[static_cast<size_t>(index)];
      // The keys below only add bits. Without this reset, an entry read over an earlier one would
      // keep its old status, method and parameter type.
      entry->flags = 0;
      kept = &RecordLines(stream, entry);
      return KeyUse::kKnown;
    }
    if (entry == nullptr) return KeyUse::kKnown;
    if (key == "SIMULTANEOUS") {
      // Sets the kind's flag, whichever entry's section holds the key.
      stepping.simultaneous = IsYes(value) != 0;
    } else if (key == "DEVICE") {
      // The model type of the name; the name itself says it again.
    } else if (key == "METHOD") {
      for (const FlagName& method : kMethods) {
        if (EqualsNoCase(value, method.name)) entry->flags |= method.bit;
      }
    } else if (key == "PARAMETER TYPE") {
      // An unknown type gives 0 and adds nothing; CompleteSteppingFlags can fill the gap later.
      entry->flags |= ParseSensParameterType(value);
    } else if (key == "STATUS") {
      if (IsOn(value)) entry->flags |= kStepOn;
    } else if (key == "NAME") {
      entry->name = value;
    } else if (key == "PARAM") {
      entry->param = value;
    } else if (key == "FROM") {
      entry->from = value;
    } else if (key == "TO") {
      entry->to = value;
    } else if (key == "VALUE") {
      entry->value = value;
    } else {
      return KeyUse::kUnknown;
    }
    return KeyUse::kKnown;
  };
  return ReadSectionKeys(stream, use, &kept);
}

void WriteMonteCarloOptions(CCirIO& stream, int kind) {
  const MonteCarloOptions& options = Setups(stream).kinds[static_cast<size_t>(kind)].monteCarlo;
  stream.WriteSectionHeader("Monte Carlo Options");
  stream.WriteKeyAnalysis(kind);
  stream.WriteKeyOnOff("Status", (options.options & kMonteCarloOn) != 0);
  // A kind without a distribution reads back as Normal: written so, a file saves the same again.
  const uint32_t distribution = options.options & kMonteCarloDistributionMask;
  // The masked bits serve directly as the table index, so the codes and the order of
  // kDistributions must agree.
  stream.WriteKeyText("Distribution", kDistributions[distribution != 0 ? distribution : kMonteCarloGauss]);
  stream.WriteKeyText("Number of Runs", options.runs);
  if (!options.reportWhen.empty()) stream.WriteKeyText("Performance", options.reportWhen);
  WriteRecordLines(stream, &options);
}

// The options of a kind are chosen by its ANALYSIS key; keys that come earlier are ignored.
int ReadMonteCarloOptions(CCirIO& stream) {
  AnalysisSetups& setups = Setups(stream);
  MonteCarloOptions* options = nullptr;
  std::vector<std::string>* kept = nullptr;
  const auto use = [&](const std::string& key, const std::string& value) {
    if (key == "ANALYSIS") {
      const int kind = AnalysisKindFromText(value);
      if (kind < 0) return KeyUse::kEndSection;
      options = &setups.kinds[static_cast<size_t>(kind)].monteCarlo;
      kept = &RecordLines(stream, options);
      return KeyUse::kKnown;
    }
    if (options == nullptr) return KeyUse::kKnown;
    if (key == "STATUS") {
      if (IsOn(value)) options->options |= kMonteCarloOn;
    } else if (key == "DISTRIBUTION") {
      // The distribution replaces the one a kind got by default before its own section came.
      for (uint32_t code = 1; code < std::size(kDistributions); ++code) {
        if (EqualsNoCase(value, kDistributions[code])) {
          // Clears the old code before setting the new one, since merging them could give a third:
          // 1 (Normal) combined with 2 (Linear) would read as 3, Worst Case. Bits outside the mask
          // stay.
          options->options = (options->options & ~kMonteCarloDistributionMask) | code;
        }
      }
    } else if (key == "NUMBER OF RUNS") {
      // Longer counts than the field holds are kept whole: a cut number would run another count.
      options->runs = value;
    } else if (key == "PERFORMANCE") {
      options->reportWhen = value;
    } else {
      return KeyUse::kUnknown;
    }
    return KeyUse::kKnown;
  };
  const int result = ReadSectionKeys(stream, use, &kept);
  // Runs over all kinds, not just the one read, so a kind that has no section of its own also ends
  // up with a distribution.
  for (AnalysisKindSetup& setup : setups.kinds) {
    if ((setup.monteCarlo.options & kMonteCarloDistributionMask) == 0) setup.monteCarlo.options |= kMonteCarloGauss;
  }
  return result;
}

}  // namespace

// Returns the first type whose bit is set, or empty text when none is, in which case WriteStepping
// leaves the key out.
std::string SensParameterTypeName(int flags) {
  for (const FlagName& type : kParameterTypes) {
    if ((flags & type.bit) != 0) return type.name;
  }
  return {};
}

int ParseSensParameterType(std::string_view text) {
  for (const FlagName& type : kParameterTypes) {
    if (EqualsNoCase(text, type.name)) return type.bit;
  }
  return 0;
}

// Only a strictly higher count replaces the best so far, so ties go to the lower kind: counts of
// 0, 2 and 2 give kind 1. With no entry on anywhere the result is kind 0.
int KindWithMostStepping(const AnalysisSetups& setups) {
  int best = 0;
  for (int kind = 1; kind < kAnalysisKindCount; ++kind) {
    if (CountOn(setups.kinds[static_cast<size_t>(kind)].stepping) >
        CountOn(setups.kinds[static_cast<size_t>(best)].stepping)) {
      best = kind;
    }
  }
  return best;
}

// Replaces the AC and DC stepping entirely, including entries already filled there, so it fits
// only files that hold a single set of stepping.
void CopyTransientStepping(AnalysisSetups& setups) {
  setups.kinds[kKindAc].stepping = setups.kinds[kKindTransient].stepping;
  setups.kinds[kKindDc].stepping = setups.kinds[kKindTransient].stepping;
}

// Fills in only what is missing: an entry with just the List method gains Component and keeps
// List. The on bit is not touched, and a second call changes nothing.
void CompleteSteppingFlags(AnalysisSetups& setups) {
  for (AnalysisKindSetup& setup : setups.kinds) {
    for (StepEntryTexts& entry : setup.stepping.entries) {
      if ((entry.flags & kStepParameterTypeMask) == 0) entry.flags |= kStepComponent;
      if ((entry.flags & kStepMethodMask) == 0) entry.flags |= kStepLinear;
    }
  }
}

int SteppingSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadStepping(stream);
  if (IsVersion6(stream)) {
    for (int kind = 0; kind < kAnalysisKindCount; ++kind) WriteStepping(stream, kind);
  } else {
    // The older form has no key for the kind, so just one kind can be saved. The one with the most
    // entries turned on is chosen, and the stepping of the others is not written.
    WriteStepping(stream, KindWithMostStepping(Setups(stream)));
  }
  return stream.error();
}

int MonteCarloOptionsSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadMonteCarloOptions(stream);
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) WriteMonteCarloOptions(stream, kind);
  return stream.error();
}
