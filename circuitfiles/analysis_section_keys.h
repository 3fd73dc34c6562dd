// The reading loop the analysis sections share: each key line of the section being read goes to
// a handler that says whether it knew the key, whether the section's reading ends there, or
// whether the key is unknown and kept for writing back.
#pragma once

#include <string>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"

enum class KeyUse { kKnown, kUnknown, kEndSection };

// Reads the section's key lines through `use` (key upper-cased, value trimmed). Unknown keys are
// kept; after kEndSection the rest of the section is passed over without keeping it (it belongs
// to a record that was not made). Returns the stream's error.
template <typename Use>
int ReadSectionKeys(CCirIO& stream, Use&& use) {
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    const KeyUse result = use(key, value);
    if (result == KeyUse::kUnknown) {
      stream.KeepLine();
    } else if (result == KeyUse::kEndSection) {
      while (stream.NextKeyLine(line)) {
      }
      break;
    }
  }
  return stream.error();
}

inline AnalysisSetups& Setups(CCirIO& stream) { return stream.document->analyses; }
inline AnalysisFileData& FileData(CCirIO& stream) { return stream.document->analysisFile; }
inline bool IsVersion6(const CCirIO& stream) { return stream.version() >= kCircuitVersion600; }
