/*
 * Holds one program-wide set of print settings and carries it between memory and a key-value
 * stream. The first call of ProgramPrintSettings fills the set with defaults, so PrinterSection
 * reads over complete settings and a key absent from the stream keeps its current value. Both
 * directions of PrinterSection work on that same object.
 */
#include "framework/print_settings.h"

#include <string_view>

#include "core/case_compare.h"
#include "core/key_value_file.h"
#include "core/decimal_text.h"

PrintSettings& ProgramPrintSettings() {
  static PrintSettings settings = [] {
    PrintSettings defaults;
    ApplyDefaultPrintSettings(defaults);
    return defaults;
  }();
  return settings;
}

void SetDefaultTitleBlock(PrintSettings& settings) {
  settings.titleBlockFields = {"$name", "$user $company", "", "$date", "Page $page of $maxpage"};
  settings.oneTitle = 1;
}

void ApplyDefaultPrintSettings(PrintSettings& settings) {
  SetDefaultTitleBlock(settings);
  settings.orientation = kOrientationPortrait;
  settings.header = "$|Page $Page";
  settings.footer = "$<$user\\n$company";
}

int PrinterSection(IOKEYS& stream) {
  PrintSettings& settings = ProgramPrintSettings();
  if (stream.mode() != kStreamRead) {
    for (int i = 0; i < kTitleBlockFields; ++i) {
      stream.WriteKeyText("Field_" + std::to_string(i + 1), settings.titleBlockFields[static_cast<size_t>(i)]);
    }
    stream.WriteKeyYesNo("One Title", settings.oneTitle);
    stream.WriteKeyInt("Orientation", settings.orientation);
    stream.WriteKeyText("Header", settings.header);
    stream.WriteKeyText("Footer", settings.footer);
    return stream.error();
  }
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    // Keys are written as "Field_1" but matched in capitals, which rests on SplitKeyValue
    // delivering capitals. The 6 is the length of "FIELD_"; "FIELD_3" fills index 2, and field 0
    // or 6 is dropped.
    if (key.rfind("FIELD_", 0) == 0) {
      const int field = DecimalInt32(std::string_view(key).substr(6));
      if (field >= 1 && field <= kTitleBlockFields) settings.titleBlockFields[static_cast<size_t>(field - 1)] = MultiLineValue(value);
    } else if (key == "ONE TITLE") {
      // Any value but "Yes", in whatever case, turns this off.
      settings.oneTitle = EqualsNoCase(value, "Yes") ? 1 : 0;
    } else if (key == "ORIENTATION") {
      // Anything but landscape prints upright.
      settings.orientation = DecimalInt32(value) == kOrientationLandscape ? kOrientationLandscape : kOrientationPortrait;
    } else if (key == "HEADER") {
      settings.header = MultiLineValue(value);
    } else if (key == "FOOTER") {
      settings.footer = MultiLineValue(value);
    } else {
      stream.KeepLine();
    }
  }
  return stream.error();
}
