// The automatic macro name of a generated filter: a file name in the data directory built from
// the filter's type, response and stage circuit and two of its requirement fields, as
// "L_B_S_1000_2000.MAC" for a low-pass Butterworth Sallen-Key filter with its passband at 1000 Hz
// and its stopband at 2000 Hz.
#pragma once

#include <string>

class CFilter;

// The letters of the type ("L", "H", "B", "N", "D"), the response ("B", "C", "BE", "E", "I") and
// the circuit: the first stage's ("S", "M", "T", "F", "K", "A", "D", "2"), or "X" when a later
// stage uses another one (active), "S" or "D" for the Standard or Dual ladder (passive).
std::string MacroNameLetters(const CFilter& filter);

// The data directory, the letters and the two texts joined by "_", and ".MAC". The texts are
// taken as they stand, at most 99 characters each.
std::string AutoMacroName(const CFilter& filter, const std::string& first, const std::string& second);
