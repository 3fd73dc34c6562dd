// What a click in probe mode plots: the expression texts of a probe waveform built from the
// probe menus' choices (a variable letter for each axis and, in AC, a function), and the pin
// pair of a transistor nearest to the click, whose letters make a two-pin quantity such as
// VBE(Q1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The variable letters of each analysis kind's probe menus, by position in the menu's variable
// group: transient Voltage, Current, Power, Resistance, Charge, Capacitance, Flux, Inductance,
// B Field, H Field, Time; AC Voltage, Current, Inoise, Onoise, Frequency; DC Voltage, Current,
// Power.
extern const char* const kProbeVariableLetters[3];
// The AC functions by position in the function group: Magnitude, Magnitude(dB), Phase, Group
// Delay, Real Part, Imag Part.
extern const char* const kProbeAcFunctions[6];

// The letter of a variable command (its place in its group counted from the group's first
// command); '\0' when outside the kind's letters.
char ProbeVariableLetter(int analysis_kind, int command, int first_command);

// What the text of one axis of a probe waveform is built from.
struct ProbeAxisText {
  char letter = 'V';         // the axis's variable letter ('1' inoise, '2' onoise)
  const char* acFunction = nullptr;  // in AC, the function name the text is wrapped in
  std::string partName;      // the clicked part; empty for a node
  char pinLetters[2] = {' ', ' '};  // a two-pin quantity's first letters, blanks when none
  std::string nodeName;      // the node's name, when no part was clicked
  bool dcSweepAxis = false;  // the X axis of a DC analysis (the part is the swept source)
};

// The expression text of the axis: F and T alone; "inoise" and "onoise"; a part's quantity as
// "I(R1)", a two-pin one as "VBE(Q1)" (C, Q and V) or "iB(Q1)" (I); a node's as "V(OUT)"; in
// AC wrapped in the function, as "DB(V(OUT))".
std::string BuildProbeExpression(const ProbeAxisText& axis);

struct ProbePoint {
  double x = 0.0;
  double y = 0.0;
};

// The distance measure of a click from the segment between two pins, with which pin is the
// nearer: 1e30 when the foot of the perpendicular lies outside the segment's box on both axes
// or the click lies beside it (no candidate).
struct PinSegmentDistance {
  double measure = 1e30;
  bool firstIsNearer = false;
};
PinSegmentDistance PointToPinSegmentDistance(ProbePoint click, ProbePoint a, ProbePoint b);

// The pair of pins whose segment lies nearest to the click, the nearer pin first; {-1, -1} when
// no pair is a candidate or the click lies outside the pins' box widened by 4 grid units.
struct PinPair {
  int first = -1;
  int second = -1;
};
PinPair FindNearestPinPair(ProbePoint click, const std::vector<ProbePoint>& pins);

// The choices of a power probe: on a part, the power functions its device classes allow ("PG"
// alone for a source, "PD" or "PS" alone, else "PS" and "PD"), none for a part that has no power;
// elsewhere the circuit's totals "PST", "PDT" and "PGT".
std::vector<std::string> ProbePowerChoices(bool on_part, uint32_t device_classes, const std::string& part_name);
