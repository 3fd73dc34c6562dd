// The reading loop the analysis sections share: each key line of the section being read goes to
// a handler that says whether it knew the key, whether the section's reading ends there, or
// whether the key is unknown and kept for writing back.
#pragma once

#include <string>
#include <vector>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/key_value_parsers.h"

enum class KeyUse { kKnown, kUnknown, kEndSection };

// Reads the section's key lines through `use` (key upper-cased, value trimmed). Unknown keys go
// to the stream's kept lines (a section a file holds once) or, when `record_lines` is given, to
// the lines it points at then: those of the record the section fills (none before the record is
// known). After kEndSection the rest of the section is passed over without keeping it: it
// belongs to a record that was not made. Returns the stream's error.
template <typename Use>
int ReadSectionKeys(CCirIO& stream, Use&& use, std::vector<std::string>* const* record_lines = nullptr) {
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    const KeyUse result = use(key, value);
    if (result == KeyUse::kUnknown) {
      if (record_lines == nullptr) {
        stream.KeepLine();
      } else if (*record_lines != nullptr) {
        (*record_lines)->push_back(stream.last_raw_line());
      }
    } else if (result == KeyUse::kEndSection) {
      while (stream.NextKeyLine(line)) {
      }
      break;
    }
  }
  return stream.error();
}

// The kept key lines of a record of the document, written after its known keys.
inline std::vector<std::string>& RecordLines(CCirIO& stream, const void* record) {
  return stream.document->keptRecordLines[record];
}
inline void WriteRecordLines(CCirIO& stream, const void* record) {
  const auto& kept = stream.document->keptRecordLines;
  if (const auto found = kept.find(record); found != kept.end()) {
    for (const std::string& line : found->second) stream.WriteLineAsRead(line);
  }
}

inline AnalysisSetups& Setups(CCirIO& stream) { return stream.document->analyses; }
inline AnalysisFileData& FileData(CCirIO& stream) { return stream.document->analysisFile; }
inline bool IsVersion6(const CCirIO& stream) { return stream.version() >= kCircuitVersion600; }
