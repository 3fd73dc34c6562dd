// The filter designer's settings file: every choice of a designer sheet, kept between uses in
// "Active.flt" (the active sheet) or "Passive.flt" (the passive sheet) in the program's settings
// folder. A sectioned key=value file: [Main], [Data] and one section per specification mode.
// The active file keeps its stage circuits as lists of numbers with a legend that says which
// circuit each number stands for, so the lists keep their meaning if the circuits are renumbered.
#pragma once

#include <string>

class CFilter;

enum class FilterSheetKind { Base, Active, Passive };

// "Active.flt", "Passive.flt", or ".flt" for the base sheet.
const char* FltFileName(FilterSheetKind kind);
// The file's path in the program's settings folder.
std::string FltFilePath(FilterSheetKind kind);

// Reads the file into the filter; a file that cannot be opened leaves the filter as it is. Keys
// and sections it does not know are ignored. 0, or the read error.
int LoadFltFile(CFilter& filter, FilterSheetKind kind, const std::string& path);
// Writes the whole file (not while a demonstration plays). 0, or the failure (not shown).
int WriteFltFile(const CFilter& filter, FilterSheetKind kind, const std::string& path);
