/*
 * Saves the settings of a filter sheet to a text file of sections and keys, and loads them back
 * into a CFilter. Loading splits the file into key lines and hands each, with its section, to one
 * reader object, which stores the value straight into the filter. Saving writes the sections in a
 * fixed order with the same key texts, so a key renamed on one side must be renamed on the other.
 * The numbers in the circuit lists mean something only through the legend keys, which therefore
 * have to come earlier in the file. The sheet kind decides on both sides which keys take part. A
 * key that is absent or unknown leaves the filter as it was.
 */
#include "filter/filter_settings_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/key_value_file.h"
#include "core/key_value_parsers.h"
#include "core/last_error.h"
#include "core/text_format.h"
#include "filter/filter_data.h"

namespace {

constexpr int32_t kFltVersion = 100;  // 1.00
// Bounds both the lists that are written and the slots a list can fill when read.
constexpr int kCircuitListSlots = kFilterUsedStageCircuits;
constexpr int kLegendCount = 8;
// A number of data points outside this range is pulled to the nearer end on loading.
constexpr int kMinDataPoints = 200;
constexpr int kMaxDataPoints = 10000;

// The index is not checked here, so a caller passes a type from 0 to kFilterTypeCount - 1. The
// names serve as key texts and values in the file, so changing a table entry also changes what
// older files can match.
const char* TypeName(int type) { return kFilterNames[static_cast<size_t>(kFilterNameFirstType + type)]; }
// Needs a response from 0 to kFilterResponseCount - 1, and its text is part of the file format in
// the same way as the type names.
const char* ResponseName(int response) {
  return kFilterNames[static_cast<size_t>(kFilterNameFirstResponse + response)];
}

// Any text other than "Yes", in whatever case, counts as no, including an empty value.
int FltYesNo(const std::string& value) { return EqualsNoCase(value, "Yes") ? 1 : 0; }
// Reads the leading whole number and ignores the rest: "12.5" gives 12, and text without a number
// gives 0.
int FltInt(const std::string& value) { return static_cast<int>(std::strtol(value.c_str(), nullptr, 10)); }
double FltDouble(const std::string& value) { return std::strtod(value.c_str(), nullptr); }

// A name (of a file, a macro or a model) from the file. A value holding a control character (a
// stray carriage return, a NUL) names nothing the sheet can use, and the writer would not write it
// back as it came: the setting keeps what it had.
void SetFltName(std::string& name, const std::string& value) {
  const bool printable = std::none_of(value.begin(), value.end(), [](char c) {
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative,
    // fall below 0x20 and make an accented name look unprintable.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  // An empty value contains no character that could fail the test, so it clears the name.
  if (printable) name = value;
}

// The two Delay lists of the responses with zeros are not kept.
bool HasCircuitList(int type, int response) { return type != kFilterDelay || !ResponseHasZeros(response); }


// Carries what must survive from one key line to the next while a file is read, above all the
// circuit legend. One object serves one file, since a legend left from another file would
// translate the lists wrongly.
class FltReader {
 public:
  FltReader(CFilter& filter, FilterSheetKind kind) : f_(filter), kind_(kind) {}
  // One key line of a section: [Main], [Data] or one of the mode sections.
  void ReadFltSections(const std::string& section, const std::string& key, const std::string& value);
  // A new section begins.
  void BeginSection() { mainMatches_ = true; }
  // [Main]: whether the FileType key names this sheet's file.
  void FindFltFileType(const std::string& key, const std::string& value);
  void ReadFltData(const std::string& key, const std::string& value);
  void Mode1(const std::string& section, const std::string& key, const std::string& value);
  void Mode2(const std::string& section, const std::string& key, const std::string& value);

 private:
  // Returns whether the key was recognised. It is tried last, after the fixed key names of [Data].
  bool ReadExtraKey(const std::string& key, const std::string& value);
  // Matches keys made of a prefix and an index, such as "F0 3", and returns true once the prefix
  // fits, even if nothing was stored.
  bool ArrayKey(const std::string& key, const char* prefix, std::array<double, kFilterStageSlots>& entries,
                const std::string& value);
  void CircuitList(int type, int response, std::string_view list);

  // Refers to the caller's filter, which must outlive the reader. Values go in as they are read,
  // so there is no copy to fall back on.
  CFilter& f_;
  FilterSheetKind kind_;
  bool mainMatches_ = true;
  // Indexed by circuit, holding the number that the file uses for it. The -1 entries mark circuits
  // whose legend key has not been read. If kLegendCount grows, another -1 is needed here, because
  // missing initialisers become 0, which is a usable number.
  std::array<int, kLegendCount> legend_{-1, -1, -1, -1, -1, -1, -1, -1};
};

// The section text is compared with its brackets, as it stands in the file. Mode1 and Mode2 both
// get the remaining keys, but their section names differ, so at most one of them stores a value.
// Keys ahead of the first section match nothing and are dropped.
void FltReader::ReadFltSections(const std::string& section, const std::string& key, const std::string& value) {
  if (EqualsNoCase(section, "[Main]")) {
    FindFltFileType(key, value);
  } else if (EqualsNoCase(section, "[Data]")) {
    ReadFltData(key, value);
  } else {
    Mode1(section, key, value);
    Mode2(section, key, value);
  }
}

void FltReader::FindFltFileType(const std::string& key, const std::string& value) {
  if (mainMatches_ && key == "FILETYPE") mainMatches_ = EqualsNoCase(value, FltFileName(kind_));
}

bool FltReader::ArrayKey(const std::string& key, const char* prefix, std::array<double, kFilterStageSlots>& entries,
                         const std::string& value) {
  const std::string_view p(prefix);
  // The key must be longer than the prefix, so that there is text left to parse as the index.
  if (key.size() <= p.size() || !EqualsNoCase(std::string_view(key).substr(0, p.size()), p)) return false;
  const std::string number = key.substr(p.size());
  char* end = nullptr;
  const long index = std::strtol(number.c_str(), &end, 10);
  // Stores only when digits were found and the index lies inside the array. An index too large for
  // strtol comes back as the largest or smallest long and fails the range test too.
  if (end != number.c_str() && index >= 0 && index < kFilterStageSlots) {
    entries[static_cast<size_t>(index)] = FltDouble(value);
  }
  // The key counts as handled even with an unusable index, which keeps it from being tried against
  // other names.
  return true;
}

// Translates the file's circuit numbers into circuit indexes through the legend. If the legend key
// of circuit 2 held 5, the list entry 5 is found at position 2 and 2 is stored. Slots that the
// list does not reach keep their earlier values.
void FltReader::CircuitList(int type, int response, std::string_view list) {
  const int zerosForm = ResponseHasZeros(response);
  int slot = 0;
  // Ends when the text is used up or the slots are full, so surplus numbers are ignored.
  while (!list.empty() && slot < kCircuitListSlots) {
    const int c = NextCommaInt(list);
    const auto l = std::find(legend_.begin(), legend_.end(), c);
    // A number absent from the legend is skipped without using a slot, and the next usable one
    // moves up into its place.
    if (l == legend_.end()) continue;
    const int circuit = static_cast<int>(l - legend_.begin());
    // A template name starting with '*' rules the circuit out for this type and form of response,
    // so it is passed over like an unknown number.
    if (ActiveStageTemplateName(zerosForm, circuit, type)[0] == '*') continue;
    // The slot advances only here, after both tests, which keeps the stored circuits contiguous
    // from slot 0.
    f_.Spec.StageCircuit[static_cast<size_t>(type)][static_cast<size_t>(response)][static_cast<size_t>(slot++)] =
        circuit;
  }
}

bool FltReader::ReadExtraKey(const std::string& key, const std::string& value) {
  // Sheets other than the active one have modes only for the types numbered below kFilterDelay;
  // WriteExtraKeys uses the same limit.
  const int modeTypes = kind_ == FilterSheetKind::Active ? kFilterTypeCount : kFilterDelay;
  for (int type = 0; type < modeTypes; ++type) {
    if (EqualsNoCase(key, StrSprintf("%s mode", TypeName(type)))) {
      f_.Spec.Mode[static_cast<size_t>(type)] = FltInt(value);
      return true;
    }
  }
  if (kind_ == FilterSheetKind::Passive && EqualsNoCase(key, "Circuit")) {
    for (int c = 0; c < 2; ++c) {
      // Entries 9 and 10 of the name table stand for circuits 0 and 1. Another text leaves the
      // setting alone, though the key still counts as recognised.
      if (EqualsNoCase(value, kFilterNames[static_cast<size_t>(9 + c)])) f_.Spec.PassiveCircuit = c;
    }
    return true;
  }
  // What follows, the legend and the circuit lists, belongs to the active sheet alone.
  if (kind_ != FilterSheetKind::Active) return false;
  for (int c = 0; c < kLegendCount; ++c) {
    if (EqualsNoCase(key, kFilterNames[static_cast<size_t>(kFilterNameFirstCircuit + c)])) {
      // Only noted at this point. CircuitList uses it for lists that come later, so a list placed
      // before its legend keys finds no match for its numbers.
      legend_[static_cast<size_t>(c)] = FltInt(value);
      return true;
    }
  }
  for (int type = 0; type < kFilterTypeCount; ++type) {
    for (int response = 0; response < kFilterResponseCount; ++response) {
      // Builds each possible key, the type name, the response name and "Circuits", and compares it
      // whole. HasCircuitList leaves out the same combinations as in the writer.
      if (HasCircuitList(type, response) &&
          EqualsNoCase(key, StrSprintf("%s %s Circuits", TypeName(type), ResponseName(response)))) {
        CircuitList(type, response, value);
        return true;
      }
    }
  }
  return false;
}

// Takes the first branch whose name fits. Branches guarded by active or passive let the key fall
// through on other sheet kinds, where it ends in ReadExtraKey and is normally ignored.
void FltReader::ReadFltData(const std::string& key, const std::string& value) {
  FilterSpec& s = f_.Spec;
  const bool active = kind_ == FilterSheetKind::Active;
  const bool passive = kind_ == FilterSheetKind::Passive;
  auto is = [&key](const char* name) { return EqualsNoCase(key, name); };
  if (is("Format Poly")) {
    SetFormatCode(f_.FormatPoly, value);
  } else if (is("Format Comp")) {
    SetFormatCode(f_.FormatComp, value);
  } else if (is("Plot Gain")) {
    f_.PlotGain = FltYesNo(value);
  } else if (is("Plot Phase")) {
    f_.PlotPhase = FltYesNo(value);
  } else if (is("Plot Group Delay")) {
    f_.PlotGroupDelay = FltYesNo(value);
  } else if (is("Separate Plots")) {
    f_.SeparatePlots = FltYesNo(value);
  } else if (is("Save To")) {
    // Every value but "New" selects 2, which the writer puts out as "Current"; Save As works alike
    // with "Circuit" and "Macro".
    f_.SaveTo = EqualsNoCase(value, "New") ? 1 : 2;
  } else if (is("Save As")) {
    f_.SaveAs = EqualsNoCase(value, "Circuit") ? 1 : 2;
  } else if (is("Auto Macro Name")) {
    // This flag is compared with "True" rather than "Yes" and is written by WriteKeyBool, unlike
    // its neighbours. A "Yes" here would load as 0.
    f_.AutoMacroName = EqualsNoCase(value, "True") ? 1 : 0;
  } else if (is("Macro Name")) {
    SetFltName(f_.MacroName, value);
  } else if (is("Save Title Text")) {
    f_.SaveTitleText = FltYesNo(value);
  } else if (is("Save Polynomial Text")) {
    f_.SavePolynomialText = FltYesNo(value);
  } else if (is("Number of Data Points")) {
    // A value of 50 becomes 200 and 20000 becomes 10000; text without a number reads as 0 and so
    // becomes 200 as well.
    f_.NumberOfDataPoints = std::clamp(FltInt(value), kMinDataPoints, kMaxDataPoints);
  } else if (is("SetArrays")) {
    f_.SetArrays = FltYesNo(value);
  } else if (is("Resistor File")) {
    SetFltName(f_.ResistorValues.FileName, value);
  } else if (is("Resistor Exact")) {
    f_.ResistorValues.Exact = FltYesNo(value);
  } else if (is("Capacitor File")) {
    SetFltName(f_.CapacitorValues.FileName, value);
  } else if (is("Capacitor Exact")) {
    f_.CapacitorValues.Exact = FltYesNo(value);
  } else if (passive && is("Inductor File")) {
    SetFltName(f_.InductorValues.FileName, value);
  } else if (passive && is("Inductor Exact")) {
    f_.InductorValues.Exact = FltYesNo(value);
  } else if (active && is("Opamp Model")) {
    SetFltName(s.OpampModel, value);
  } else if (is("Type")) {
    // Stored by name, not by number. A name that fits no type keeps the present one, and the
    // response below follows the same rule.
    for (int t = 0; t < kFilterTypeCount; ++t) {
      if (EqualsNoCase(value, TypeName(t))) s.Type = t;
    }
  } else if (is("Response")) {
    for (int r = 0; r < kFilterResponseCount; ++r) {
      if (EqualsNoCase(value, ResponseName(r))) s.Response = r;
    }
  } else if (active && is("Same Circuit")) {
    s.SameCircuit = FltYesNo(value);
  } else if (is("Impedance Scale Factor")) {
    s.ImpedanceScaleFactor = FltDouble(value);
  } else if (passive && is("Source Load Resistor")) {
    s.SourceLoadResistor = FltDouble(value);
  } else if (active && is("Odd Low Pass Stage")) {
    // The clamp keeps the choice within 0 to 2 whatever the file holds, so 7 loads as 2.
    s.OddLowPassStage = std::clamp(FltInt(value), 0, 2);
  } else if (active && is("Odd High Pass Stage")) {
    s.OddHighPassStage = std::clamp(FltInt(value), 0, 2);
  } else if (active && is("Gain Adjust Stage")) {
    s.GainAdjustStage = std::clamp(FltInt(value), 0, 1);
  } else if ((active && ArrayKey(key, "Gain ", f_.Gain, value)) || ArrayKey(key, "F0 ", f_.F0, value) ||
             ArrayKey(key, "Q0 ", f_.Q0, value) || ArrayKey(key, "FN ", f_.FN, value)) {
  } else {
    ReadExtraKey(key, value);
  }
}

// Whole names are compared, so "Passband" does not catch "Passband Gain" and the order of the
// tests is free. An unknown key changes nothing.
void ReadPassStop(PassStopMode1Spec& g, const std::string& key, const std::string& value) {
  auto is = [&key](const char* name) { return EqualsNoCase(key, name); };
  if (is("Passband Gain")) g.PassbandGain = FltDouble(value);
  if (is("Passband Ripple")) g.PassbandRipple = FltDouble(value);
  if (is("Stopband Atten.")) g.StopbandAtten = FltDouble(value);
  if (is("Passband")) g.Passband = FltDouble(value);
  if (is("Stopband")) g.Stopband = FltDouble(value);
}

// Same scheme as ReadPassStop, with a centre frequency added. The key texts have to agree with
// WriteBand, including the full stops in "Center Freq." and "Stopband Atten.".
void ReadBand(BandMode1Spec& g, const std::string& key, const std::string& value) {
  auto is = [&key](const char* name) { return EqualsNoCase(key, name); };
  if (is("Passband Gain")) g.PassbandGain = FltDouble(value);
  if (is("Passband Ripple")) g.PassbandRipple = FltDouble(value);
  if (is("Stopband Atten.")) g.StopbandAtten = FltDouble(value);
  if (is("Center Freq.")) g.CenterFreq = FltDouble(value);
  if (is("Passband")) g.Passband = FltDouble(value);
  if (is("Stopband")) g.Stopband = FltDouble(value);
}

// Fills the structure of the section's own type, whichever type is selected, so the requirements
// of all four survive a reload.
void FltReader::Mode1(const std::string& section, const std::string& key, const std::string& value) {
  FilterSpec& s = f_.Spec;
  if (EqualsNoCase(section, "[Low Pass Mode 1]")) ReadPassStop(s.LowPassMode1, key, value);
  if (EqualsNoCase(section, "[High Pass Mode 1]")) ReadPassStop(s.HighPassMode1, key, value);
  if (EqualsNoCase(section, "[Band Pass Mode 1]")) ReadBand(s.BandPassMode1, key, value);
  if (EqualsNoCase(section, "[Notch Mode 1]")) ReadBand(s.NotchMode1, key, value);
}

// Low-pass and high-pass share one set of values here, as do band-pass and notch, whereas mode 1
// keeps a set for each.
void FltReader::Mode2(const std::string& section, const std::string& key, const std::string& value) {
  FilterSpec& s = f_.Spec;
  auto is = [&key](const char* name) { return EqualsNoCase(key, name); };
  if (EqualsNoCase(section, "[Low-Pass High-Pass Mode 2]")) {
    LowHighMode2Spec& g = s.LowHighMode2;
    if (is("Gain")) g.Gain = FltDouble(value);
    if (is("Cutoff Frequency")) g.CutoffFrequency = FltDouble(value);
    if (is("Ripple")) g.Ripple = FltDouble(value);
    // Written as a double but read as a whole number, so a hand-edited order of 4.7 loads as 4.
    if (is("Order")) g.Order = FltInt(value);
    if (is("Steepness Factor")) g.SteepnessFactor = FltDouble(value);
  } else if (EqualsNoCase(section, "[Band Pass Notch Mode 2]")) {
    BandNotchMode2Spec& g = s.BandNotchMode2;
    if (is("Gain")) g.Gain = FltDouble(value);
    if (is("Center Frequency")) g.CenterFrequency = FltDouble(value);
    if (is("Ripple")) g.Ripple = FltDouble(value);
    if (is("Order")) g.Order = FltInt(value);
    if (is("Q")) g.Q = FltDouble(value);
    if (is("Steepness Factor")) g.SteepnessFactor = FltDouble(value);
  } else if (EqualsNoCase(section, "[Delay Mode 2]") && kind_ == FilterSheetKind::Active) {
    DelayMode2Spec& g = s.DelayMode2;
    if (is("Gain")) g.Gain = FltDouble(value);
    if (is("Order")) g.Order = FltInt(value);
    if (is("Delay")) g.Delay = FltDouble(value);
    if (is("Steepness Factor")) g.SteepnessFactor = FltDouble(value);
  }
}

// The key texts are the ones ReadPassStop looks for. Their order in the file does not matter to
// it.
void WritePassStop(IOKEYS& out, const char* section, const PassStopMode1Spec& g) {
  out.WriteSectionHeader(section);
  out.WriteKeyDouble("Passband Gain", g.PassbandGain);
  out.WriteKeyDouble("Passband Ripple", g.PassbandRipple);
  out.WriteKeyDouble("Stopband Atten.", g.StopbandAtten);
  out.WriteKeyDouble("Passband", g.Passband);
  out.WriteKeyDouble("Stopband", g.Stopband);
}

void WriteBand(IOKEYS& out, const char* section, const BandMode1Spec& g) {
  out.WriteSectionHeader(section);
  out.WriteKeyDouble("Passband Gain", g.PassbandGain);
  out.WriteKeyDouble("Passband Ripple", g.PassbandRipple);
  out.WriteKeyDouble("Stopband Atten.", g.StopbandAtten);
  out.WriteKeyDouble("Center Freq.", g.CenterFreq);
  out.WriteKeyDouble("Passband", g.Passband);
  out.WriteKeyDouble("Stopband", g.Stopband);
}

// The keys of [Data] that only some sheet kinds have (ReadExtraKey reads them back): each type's
// mode, and the active sheet's circuit legend and circuit lists or the passive sheet's circuit.
void WriteExtraKeys(IOKEYS& out, const FilterSpec& s, FilterSheetKind kind) {
  const bool active = kind == FilterSheetKind::Active;
  const bool passive = kind == FilterSheetKind::Passive;
  const int modeTypes = active ? kFilterTypeCount : kFilterDelay;
  for (int type = 0; type < modeTypes; ++type) {
    out.WriteKeyInt(StrSprintf("%s mode", TypeName(type)), s.Mode[static_cast<size_t>(type)]);
  }
  if (active) {
    // Gives each circuit its own index as its number. These keys go out ahead of the lists because
    // the reader translates a list at the moment it meets it.
    for (int c = 0; c < kLegendCount; ++c) out.WriteKeyInt(kFilterNames[static_cast<size_t>(kFilterNameFirstCircuit + c)], c);
    for (int type = 0; type < kFilterTypeCount; ++type) {
      for (int response = 0; response < kFilterResponseCount; ++response) {
        if (!HasCircuitList(type, response)) continue;
        std::string list;
        // All slots are written, including those beyond the filter's present stage count, so
        // choices for later stages are kept.
        for (int slot = 0; slot < kCircuitListSlots; ++slot) {
          if (slot > 0) list += ",";
          list += std::to_string(s.StageCircuit[static_cast<size_t>(type)][static_cast<size_t>(response)][static_cast<size_t>(slot)]);
        }
        out.WriteKeyText(StrSprintf("%s %s Circuits", TypeName(type), ResponseName(response)), list);
      }
    }
  } else if (passive) {
    // Any value other than kPassiveDual is written as entry 9, which the reader turns back into 0.
    out.WriteKeyText("Circuit", kFilterNames[static_cast<size_t>(s.PassiveCircuit == kPassiveDual ? 10 : 9)]);
  }
}

}  // namespace

// The name serves twice: as the file's name on disk and as the type text in its [Main] section,
// which the reader compares with the name for its own sheet kind.
const char* FltFileName(FilterSheetKind kind) {
  switch (kind) {
    case FilterSheetKind::Active: return "Active.flt";
    case FilterSheetKind::Passive: return "Passive.flt";
    default: return ".flt";
  }
}

std::string FltFilePath(FilterSheetKind kind) { return ProgramDirPath(FltFileName(kind)); }

// Overlays the file on the settings already in the filter, so defaults must be in place before the
// call. A file that cannot be opened counts as success.
int LoadFltFile(CFilter& filter, FilterSheetKind kind, const std::string& path) {
  IOKEYS in;
  if (in.OpenReadPlain(path) != 0) {
    ClearLastError();  // a missing file keeps the defaults
    return kOk;
  }
  FltReader reader(filter, kind);
  std::string section;
  std::string line;
  std::string key;
  std::string value;
  for (;;) {
    // A result of 0 means the line is no key line: it is either a section header or, when empty,
    // the end of the input.
    if (in.NextKeyLine(line) == 0) {
      if (line.empty()) break;
      // Remembered for the key lines that follow, until the next header replaces it.
      section = line;
      reader.BeginSection();
      continue;
    }
    SplitKeyValue(line, key, value);
    reader.ReadFltSections(section, key, value);
  }
  // The code is taken before the pending error is cleared, so the caller still learns of a
  // failure. The values read up to then stay in the filter.
  const int result = in.Close();
  ClearLastError();
  return result;
}

// Writes the complete set of keys for the sheet kind and returns the code from closing the file.
// During demo playback it reports success and leaves the disk untouched.
int WriteFltFile(const CFilter& filter, FilterSheetKind kind, const std::string& path) {
  if (DemoPlaybackActive()) return kOk;
  const FilterSpec& s = filter.Spec;
  const bool active = kind == FilterSheetKind::Active;
  const bool passive = kind == FilterSheetKind::Passive;
  IOKEYS out;
  if (out.OpenWrite(path) != 0) {
    ClearLastError();
    // The pending error is cleared first, so the caller has only this code to go by.
    return kErrorReported;
  }
  out.WriteSectionHeader("Main");
  out.WriteFileHeader(FltFileName(kind), kFltVersion);
  out.WriteSectionHeader("Data");
  out.WriteKeyText("Format Poly", filter.FormatPoly.code);
  out.WriteKeyText("Format Comp", filter.FormatComp.code);
  out.WriteKeyYesNo("Plot Gain", filter.PlotGain);
  out.WriteKeyYesNo("Plot Phase", filter.PlotPhase);
  out.WriteKeyYesNo("Plot Group Delay", filter.PlotGroupDelay);
  out.WriteKeyYesNo("Separate Plots", filter.SeparatePlots);
  out.WriteKeyText("Save To", filter.SaveTo == 1 ? "New" : "Current");
  out.WriteKeyText("Save As", filter.SaveAs == 1 ? "Circuit" : "Macro");
  out.WriteKeyBool("Auto Macro Name", filter.AutoMacroName);
  out.WriteKeyText("Macro Name", filter.MacroName);
  out.WriteKeyYesNo("Save Title Text", filter.SaveTitleText);
  out.WriteKeyYesNo("Save Polynomial Text", filter.SavePolynomialText);
  out.WriteKeyInt("Number of Data Points", filter.NumberOfDataPoints);
  out.WriteKeyYesNo("SetArrays", filter.SetArrays);
  out.WriteKeyText("Resistor File", filter.ResistorValues.FileName);
  out.WriteKeyYesNo("Resistor Exact", filter.ResistorValues.Exact);
  out.WriteKeyText("Capacitor File", filter.CapacitorValues.FileName);
  out.WriteKeyYesNo("Capacitor Exact", filter.CapacitorValues.Exact);
  // Inductor settings exist for the passive sheet only, matching the guards in ReadFltData.
  if (passive) {
    out.WriteKeyText("Inductor File", filter.InductorValues.FileName);
    out.WriteKeyYesNo("Inductor Exact", filter.InductorValues.Exact);
  }
  if (active) out.WriteKeyText("Opamp Model", s.OpampModel);
  // Clamped because TypeName indexes its table unchecked: a type of -1 is written under the first
  // type's name. The response is treated likewise.
  out.WriteKeyText("Type", TypeName(std::clamp(s.Type, 0, kFilterTypeCount - 1)));
  out.WriteKeyText("Response", ResponseName(std::clamp(s.Response, 0, kFilterResponseCount - 1)));
  if (active) out.WriteKeyYesNo("Same Circuit", s.SameCircuit);
  out.WriteKeyDouble("Impedance Scale Factor", s.ImpedanceScaleFactor);
  if (passive) out.WriteKeyDouble("Source Load Resistor", s.SourceLoadResistor);
  if (active) {
    out.WriteKeyInt("Odd Low Pass Stage", s.OddLowPassStage);
    out.WriteKeyInt("Odd High Pass Stage", s.OddHighPassStage);
    out.WriteKeyInt("Gain Adjust Stage", s.GainAdjustStage);
    // Produces keys "Gain 0", "Gain 1" and so on, with the single space that ArrayKey expects in
    // its prefix.
    for (int i = 0; i < kFilterStageSlots; ++i) out.WriteKeyDouble(StrSprintf("Gain %d", i), filter.Gain[static_cast<size_t>(i)]);
  }
  for (int i = 0; i < kFilterStageSlots; ++i) out.WriteKeyDouble(StrSprintf("F0 %d", i), filter.F0[static_cast<size_t>(i)]);
  for (int i = 0; i < kFilterStageSlots; ++i) out.WriteKeyDouble(StrSprintf("Q0 %d", i), filter.Q0[static_cast<size_t>(i)]);
  for (int i = 0; i < kFilterStageSlots; ++i) out.WriteKeyDouble(StrSprintf("FN %d", i), filter.FN[static_cast<size_t>(i)]);
  // Has to come before the next section header, since the reader looks for these keys only under
  // [Data].
  WriteExtraKeys(out, s, kind);
  // The mode sections are written whatever type and mode are selected, so requirements entered for
  // another type are not lost.
  WritePassStop(out, "Low Pass Mode 1", s.LowPassMode1);
  WritePassStop(out, "High Pass Mode 1", s.HighPassMode1);
  WriteBand(out, "Band Pass Mode 1", s.BandPassMode1);
  WriteBand(out, "Notch Mode 1", s.NotchMode1);
  out.WriteSectionHeader("Low-Pass High-Pass Mode 2");
  out.WriteKeyDouble("Gain", s.LowHighMode2.Gain);
  out.WriteKeyDouble("Cutoff Frequency", s.LowHighMode2.CutoffFrequency);
  out.WriteKeyDouble("Ripple", s.LowHighMode2.Ripple);
  out.WriteKeyDouble("Order", s.LowHighMode2.Order);
  out.WriteKeyDouble("Steepness Factor", s.LowHighMode2.SteepnessFactor);
  out.WriteSectionHeader("Band Pass Notch Mode 2");
  out.WriteKeyDouble("Gain", s.BandNotchMode2.Gain);
  out.WriteKeyDouble("Center Frequency", s.BandNotchMode2.CenterFrequency);
  out.WriteKeyDouble("Ripple", s.BandNotchMode2.Ripple);
  out.WriteKeyDouble("Order", s.BandNotchMode2.Order);
  out.WriteKeyDouble("Q", s.BandNotchMode2.Q);
  out.WriteKeyDouble("Steepness Factor", s.BandNotchMode2.SteepnessFactor);
  if (active) {
    out.WriteSectionHeader("Delay Mode 2");
    out.WriteKeyDouble("Gain", s.DelayMode2.Gain);
    out.WriteKeyDouble("Order", s.DelayMode2.Order);
    out.WriteKeyDouble("Delay", s.DelayMode2.Delay);
    out.WriteKeyDouble("Steepness Factor", s.DelayMode2.SteepnessFactor);
  }
  return out.Close();
}
