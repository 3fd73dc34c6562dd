// Operations on the analysis settings that the record-format reader shares with the analysis
// sections of the sectioned format: sweep types, value formats and stepping entries.
#pragma once

#include <string_view>

struct AnalysisSetups;
struct FormatCode;

// The DC sweep methods of an older file: variable 1 automatic, variable 2 linear when its name
// is set (not empty, "None" or "0"), else none.
void FixOldSweepTypes(AnalysisSetups& setups);
// A value format from a file: the text after its first point when it has one, else the text.
void ReadValueFormat(FormatCode& format, std::string_view text);
// The kind with the most stepping entries switched on (the first on a tie).
int KindWithMostStepping(const AnalysisSetups& setups);
// The transient stepping entries copied to the AC and DC analyses.
void CopyTransientStepping(AnalysisSetups& setups);
