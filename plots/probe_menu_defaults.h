// The probe menus' working records, one per analysis kind (transient, AC, DC): what the probe
// commands of an analysis plot and how. The probe menu commands read and change them; the
// defaults are restored with the program's default settings.
#pragma once

#include <array>
#include <cstdint>

class IOKEYS;

// The selection of one axis menu: the selected variable and function commands, the scale, and
// the first and last commands of the menu's variable and function groups (a command between a
// first and a last becomes its group's selection).
struct ProbeAxisMenu {
  int32_t variable;
  int32_t function;  // 0 none
  int32_t scale;     // 1 Log, 2 Linear
  int32_t firstVariable;
  int32_t firstFunction;
  int32_t lastVariable;
  int32_t lastFunction;
};

struct ProbeMenuRecord {
  int32_t traceMode;          // 16004 One Trace, 16005 Many Traces
  int32_t saveMode;           // 16006 Save All, 16007 Save V and I Only
  int32_t selectorsPerAxis;   // 1 a variable, 2 a variable and a function
  int32_t separateAnalogDigital;
  ProbeAxisMenu x;
  ProbeAxisMenu y;
  int32_t graphGroup;         // 1 to 9 (commands 16071 to 16079)
};
static_assert(sizeof(ProbeMenuRecord) == 19 * sizeof(int32_t));

// The working records, indexed by analysis kind.
extern std::array<ProbeMenuRecord, 3> ProbeSettings;

// The built-in records, indexed by analysis kind.
extern const std::array<ProbeMenuRecord, 3> ProbeMenuDefaults;

// Copies the built-in records over the working records.
void ResetProbeMenuDefaults();

// The settings data file's "Probe" sections, one per analysis kind (transient, AC, DC in that
// order, each opened by its "Analysis" key): the trace mode, the save scope, the separate flag
// and the graph group of the kind's record. Reading takes one section; keys before its
// "Analysis" key and keys it does not know are kept for writing back. Writing writes all three,
// the AC and DC ones under headers of their own. Returns the stream's error.
int ProbeSettingsSection(IOKEYS& stream);
