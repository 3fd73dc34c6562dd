// The pieces of the analysis sections that other readers of circuit files share: the names of
// DC sweep types, value formats in the older version, the option words of waveform rows and
// stepping entries, and the fix-ups older files need after reading (the DC sweep types and the
// stepping entries that such files keep for the transient analysis only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plots/waveform_rows.h"

class CCirIO;
struct FormatCode;

// "Auto" (variable 0) or "None" (variable 1) for 0; "Linear", "Log", "List" for the DC sweep
// methods; anything else as 0.
const char* SweepTypeName(int variable, int type);
// The method a sweep type name gives: "Auto", "None" and unknown words give 0.
int SweepTypeFromText(std::string_view text);

// Temperature Type=List or Linear.
int WriteTemperatureType(CCirIO& stream, int type);

// A value format key: in 6.00 the code as it is; in 5.20 a code with an E and no G as it is, any
// other code as "5.<digits>". Returns the stream's error.
int WriteValueFormat(CCirIO& stream, std::string_view key, const FormatCode& format);
// The text after the first point when there is one, else the whole text, as the format code.
void ReadValueFormat(FormatCode& format, std::string_view text);

// The option bits of the comma-separated words OUTPUT, LINEARX and LINEARY (others ignored).
uint16_t ParseWaveformOptions(std::string_view text);
// The words of a row's set option bits, separated by commas.
std::string WaveformOptionsText(uint16_t options);

// The parameter type of a stepping entry's flags: "Model", "Component" or "Symbolic" by the
// first of those bits set; empty for none.
std::string SensParameterTypeName(int flags);
// The bit of a parameter type name (without regard to case); 0 for another word.
int ParseSensParameterType(std::string_view text);

// The analysis kind with the most stepping entries switched on; the first on a tie.
int KindWithMostStepping(const AnalysisSetups& setups);
// Copies the transient stepping (entries and the Simultaneous flag) to the AC and DC analyses.
void CopyTransientStepping(AnalysisSetups& setups);
// Every entry without a parameter type becomes Component, without a method Linear.
void CompleteSteppingFlags(AnalysisSetups& setups);
// Sweep types of files without them: variable 1 Auto; variable 2 Linear when the DC I2 text is
// present and neither "None" nor "0", else None.
void FixOldSweepTypes(AnalysisSetups& setups);
