// Date and time texts stamped on printouts, netlists, macro headers and logs, in the user's
// locale: the C library's LC_TIME formats for the short date (%x) and the time (%X).
#pragma once

#include <string>

// Today's date in the locale's short date format.
std::string LocaleDateText();

// The time of day in the locale's time format.
std::string LocaleTimeText();

// The date and/or the time as the Date Stamp and Time Stamp bits of the operational option word
// (core/preferences.h) select them, each preceded by "Date " or
// "Time " when prefixes are wanted, with one space between the two; empty when both are off.
std::string FormatDateTime(bool with_prefixes);
