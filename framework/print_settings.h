// The program-wide print settings, kept in the settings file's [Printer] section: the title
// block new schematics start with, the page orientation every print dialog starts from, and the
// header and footer of printed texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class IOKEYS;

constexpr int kTitleBlockFields = 5;
constexpr int32_t kOrientationPortrait = 1;
constexpr int32_t kOrientationLandscape = 2;

struct PrintSettings {
  // Field 1 is printed in the title font, fields 2 to 5 at half its height. With one title the
  // block is printed once per schematic page and the sheet variables print "n\a".
  std::array<std::string, kTitleBlockFields> titleBlockFields;
  int32_t oneTitle = 1;
  int32_t orientation = kOrientationPortrait;
  // Lines are separated by the two characters backslash and n; "$<", "$|" and "$>" start the
  // left, centred and right part of a line.
  std::string header;
  std::string footer;
};

PrintSettings& ProgramPrintSettings();

// "$name", "$user $company", "", "$date", "Page $page of $maxpage".
void SetDefaultTitleBlock(PrintSettings& settings);
// The title block, portrait pages, the header "$|Page $Page" and the footer
// "$<$user\n$company".
void ApplyDefaultPrintSettings(PrintSettings& settings);

// Reads or writes the [Printer] section (the stream's mode says which): Field_1 to Field_5,
// One Title, Orientation, Header and Footer. Unknown keys and field numbers are skipped.
int PrinterSection(IOKEYS& stream);
