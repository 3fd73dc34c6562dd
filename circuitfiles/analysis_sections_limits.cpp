// Limits and WaveForm sections: the limits texts and option word of each analysis kind, and one
// section per waveform row.
#include <algorithm>
#include <cctype>

#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/analysis_section_support.h"
#include "circuitfiles/analysis_sections.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/format_code.h"
#include "core/line_pattern.h"
#include "core/text_stream.h"

namespace {

// Bit i belongs to word i of kOptionWords, so the two tables must stay in step.
// ParseWaveformOptions and WaveformOptionsText both walk them by the same index.
constexpr uint16_t kOptionBits[] = {kWaveformOutput, kWaveformLinearX, kWaveformLinearY};
constexpr const char* kOptionWords[] = {"OUTPUT", "LINEARX", "LINEARY"};

// The second DC variable counts as unset when its name is empty, None in any case, or exactly "0".
// A name such as V2 counts as set.
bool IsDcVariable2Set(const AnalysisSetups& setups) {
  const std::string& name = setups.kinds[kKindDc].limits[kDcVariable2Name];
  return !name.empty() && !EqualsNoCase(name, "None") && name != "0";
}

// Writes one kind's limits and then its waveform rows, so each Limits section is followed directly
// by the WaveForm sections that belong to it.
int WriteLimits(CCirIO& stream, int kind) {
  AnalysisSetups& setups = Setups(stream);
  const AnalysisKindSetup& setup = setups.kinds[static_cast<size_t>(kind)];
  stream.WriteSectionHeader("Limits");
  stream.WriteKeyAnalysis(kind);
  const auto rows = LimitsFieldTable(kind);
  // Position i in the field table is also the index into setup.limits. ReadLimits uses the same
  // pairing, so reordering the table without the limits would move texts to other fields.
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& text = setup.limits[i];
    if (text.empty()) continue;
    // Outside version 6 no Sweep2 type key is written, so the variable's name has to carry the off
    // state. IsDcVariable2Set takes that None as unset when an old file is read. An empty name was
    // already skipped above and gets no None.
    const bool none = !IsVersion6(stream) && kind == kKindDc && static_cast<int>(i) == kDcVariable2Name &&
                      setups.dcSweepMethods[1] == kDcSweepNone;
    stream.WriteKeyText(rows[i].key, none ? "None" : text);
  }
  // The option word is unsigned in memory but goes out as a signed number, so a word with its top
  // bit set is written as negative. ReadLimits casts it back.
  stream.WriteKeyInt("OPT", static_cast<int32_t>(setup.options));
  if (IsVersion6(stream)) {
    stream.WriteKeyBool("Horizontal Cursor", FileData(stream).window.horizontalCursor[static_cast<size_t>(kind)]);
    WriteTemperatureType(stream, setup.temperatureType);
    if (kind == kKindDc) {
      stream.WriteKeyText("Sweep1 type", SweepTypeName(0, setups.dcSweepMethods[0]));
      stream.WriteKeyText("Sweep2 type", SweepTypeName(1, setups.dcSweepMethods[1]));
    }
  }
  WriteRecordLines(stream, &setup.limits);
  // WaveFormSection takes only the stream, so the kind has to be left here before the call.
  stream.analysisKind = kind;
  return WaveFormSection(stream);
}

// The ANALYSIS key must come first: it selects the kind that later keys fill and the list that
// receives lines kept for that kind.
int ReadLimits(CCirIO& stream) {
  AnalysisSetups& setups = Setups(stream);
  int kind = -1;
  std::vector<std::string>* kept = nullptr;
  const auto use = [&](const std::string& key, const std::string& value) {
    if (key == "ANALYSIS") {
      kind = AnalysisKindFromText(value);
      // Text that names no known kind ends the section, since its limits would have no place to
      // go.
      if (kind < 0) return KeyUse::kEndSection;
      // The address of the limits identifies the kept lines. WriteLimits asks for them with the
      // same address, so both sides must go on naming the same member.
      kept = &RecordLines(stream, &setups.kinds[static_cast<size_t>(kind)].limits);
      return KeyUse::kKnown;
    }
    if (kind < 0) return KeyUse::kKnown;  // before its kind: ignored
    AnalysisKindSetup& setup = setups.kinds[static_cast<size_t>(kind)];
    if (key == "TEMPERATURE TYPE") {
      // Any other word leaves the temperature type as it was.
      if (EqualsNoCase(value, "LINEAR")) setup.temperatureType = kTemperatureLinear;
      if (EqualsNoCase(value, "LIST")) setup.temperatureType = kTemperatureList;
    } else if (key == "OPT") {
      setup.options = static_cast<uint32_t>(DecimalInt32(value));
    } else if (key == "HORIZONTAL CURSOR") {
      FileData(stream).window.horizontalCursor[static_cast<size_t>(kind)] = IsTrue(value);
    } else if (kind == kKindDc && key == "SWEEP1 TYPE") {
      setups.dcSweepMethods[0] = SweepTypeFromText(value);
    } else if (kind == kKindDc && key == "SWEEP2 TYPE") {
      setups.dcSweepMethods[1] = SweepTypeFromText(value);
    } else {
      const auto rows = LimitsFieldTable(kind);
      // The table holds keys in their written spelling, so this match ignores case. The distance
      // from the table's start is then the index of the limit.
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const LimitsFieldRow& r) { return EqualsNoCase(key, r.key); });
      if (row == rows.end()) return KeyUse::kUnknown;
      setup.limits[static_cast<size_t>(row - rows.begin())] = value;
    }
    return KeyUse::kKnown;
  };
  // The address of kept is passed, not its value, because the list is only chosen when the
  // ANALYSIS key turns up during the read.
  const int result = ReadSectionKeys(stream, use, &kept);
  // This has to wait until the keys are read, because the second sweep's type is derived from the
  // name of the second variable.
  if (stream.version() <= kCircuitVersion520) FixOldSweepTypes(setups);
  return result;
}

// Writes one row and leaves out fields that are empty or at their default. The kept lines come
// last, and kept may be null for a row that has none.
void WriteRow(CCirIO& stream, int kind, const WaveformRow& row, const std::vector<std::string>* kept) {
  stream.WriteSectionHeader("WaveForm");
  stream.WriteKeyAnalysis(kind);
  stream.WriteKeyText("Options", WaveformOptionsText(row.options));
  if (row.plotGroup != 0) stream.WriteKeyText("Plt", std::string(1, row.plotGroup));
  if (!row.xExpression.empty()) stream.WriteKeyText("XExp", row.xExpression);
  if (!row.yExpression.empty()) stream.WriteKeyText("YExp", row.yExpression);
  if (!row.xRange.empty()) stream.WriteKeyText("XRng", row.xRange);
  if (!row.yRange.empty()) stream.WriteKeyText("YRng", row.yRange);
  if (!row.xValueFormat.code.empty()) WriteValueFormat(stream, "VFmtX", row.xValueFormat);
  if (!row.yValueFormat.code.empty()) WriteValueFormat(stream, "VFmtY", row.yValueFormat);
  if (!row.xScaleFormat.code.empty()) stream.WriteKeyText("SFmtX", row.xScaleFormat.code);
  if (!row.yScaleFormat.code.empty()) stream.WriteKeyText("SFmtY", row.yScaleFormat.code);
  // A width of 1 is left out, which is why ReadRow starts every new row at 1.
  if (row.style.lineWidth > 1) stream.WriteKeyInt("LWdth", row.style.lineWidth);
  if (IsVersion6(stream)) {
    if (const char* pattern = LinePatternName(row.style.linePattern)) stream.WriteKeyText("Pattern", pattern);
    stream.WriteKeyBool("Rainbow", row.style.rainbow);
    if (row.style.lineColor > 0) stream.WriteKeyInt("Line Color", row.style.lineColor);
    if (row.style.textColor > 0) stream.WriteKeyInt("Text Color", row.style.textColor);
    if (row.slopeMethod != kSlopeNormal) stream.WriteKeySlopeUnit("Slope Calculation", row.slopeMethod);
  } else if (row.style.lineColor > 0) {
    // The older form has one color key, filled from the line color. On reading, COLOR sets both
    // the line and the text color.
    stream.WriteKeyInt("Color", row.style.lineColor);
  }
  if (kept != nullptr) {
    for (const std::string& line : *kept) stream.WriteLineAsRead(line);
  }
}

// Each ANALYSIS key appends a row to its kind, so rows keep the order in which their sections
// stand in the file.
int ReadRow(CCirIO& stream) {
  AnalysisSetups& setups = Setups(stream);
  WaveformRow* row = nullptr;
  std::vector<std::string>* kept = nullptr;
  const auto use = [&](const std::string& key, const std::string& value) {
    if (key == "ANALYSIS") {
      const int kind = AnalysisKindFromText(value);
      if (kind < 0) return KeyUse::kEndSection;
      AnalysisKindSetup& setup = setups.kinds[static_cast<size_t>(kind)];
      // Grows the kind by one row, for example from 3 to 4. A nonzero result means the row was not
      // made, and the section ends before row is set.
      if (ResizeWaveformRows(setup, static_cast<int>(setup.rows.size()) + 1) != 0) return KeyUse::kEndSection;
      row = &setup.rows.back();
      row->style.lineWidth = 1;
      auto& row_lines = FileData(stream).rowKeptLines[static_cast<size_t>(kind)];
      // The kept lines run parallel to the rows. The pointer is taken only after resizing, because
      // growing a vector can move its elements.
      row_lines.resize(setup.rows.size());
      kept = &row_lines.back();
      return KeyUse::kKnown;
    }
    if (row == nullptr) return KeyUse::kKnown;  // before its row: ignored
    if (key == "OPTIONS") {
      row->options = ParseWaveformOptions(value);
    } else if (key == "PLT") {
      // Only the first character counts; an empty value gives 0, which WriteRow treats as no plot
      // group.
      row->plotGroup = value.empty() ? 0 : value.front();
    } else if (key == "XEXP") {
      row->xExpression = value;
    } else if (key == "YEXP") {
      row->yExpression = value;
    } else if (key == "XRNG") {
      row->xRange = value;
    } else if (key == "YRNG") {
      row->yRange = value;
    } else if (key == "VFMTX") {
      ReadValueFormat(row->xValueFormat, value);
    } else if (key == "VFMTY") {
      ReadValueFormat(row->yValueFormat, value);
    } else if (key == "SFMTX") {
      SetFormatCode(row->xScaleFormat, value);
    } else if (key == "SFMTY") {
      SetFormatCode(row->yScaleFormat, value);
    } else if (key == "LWDTH") {
      row->style.lineWidth = DecimalInt32(value);
    } else if (key == "PATTERN") {
      ParseLinePattern(row->style.linePattern, value);
    } else if (key == "RAINBOW") {
      row->style.rainbow = IsTrue(value);
    } else if (key == "COLOR") {
      row->style.lineColor = row->style.textColor = ParseColorIndex(value);
    } else if (key == "LINE COLOR") {
      row->style.lineColor = ParseColorIndex(value);
    } else if (key == "TEXT COLOR") {
      row->style.textColor = ParseColorIndex(value);
    } else if (key == "SLOPE CALCULATION") {
      row->slopeMethod = SlopeUnitFromText(value);
    } else {
      return KeyUse::kUnknown;
    }
    return KeyUse::kKnown;
  };
  return ReadSectionKeys(stream, use, &kept);
}

}  // namespace

// The fallback word depends on the variable: the first sweep (0) says Auto, the second says None.
const char* SweepTypeName(int variable, int type) {
  switch (type) {
    case kDcSweepLinear: return "Linear";
    case kDcSweepLogarithmic: return "Log";
    case kDcSweepList: return "List";
    default: return variable == 0 ? "Auto" : "None";
  }
}

// Words other than these three, Auto and None among them, give kDcSweepAuto.
int SweepTypeFromText(std::string_view text) {
  if (EqualsNoCase(text, "Linear")) return kDcSweepLinear;
  if (EqualsNoCase(text, "Log")) return kDcSweepLogarithmic;
  if (EqualsNoCase(text, "List")) return kDcSweepList;
  return kDcSweepAuto;
}

int WriteTemperatureType(CCirIO& stream, int type) {
  return stream.WriteKeyText("Temperature Type", type == kTemperatureList ? "List" : "Linear");
}

// Version 6 takes the code as it is. Older files do so only for a code with an E and no G; others
// become "5." and the code's number, so "4" is written as "5.4".
int WriteValueFormat(CCirIO& stream, std::string_view key, const FormatCode& format) {
  if (IsVersion6(stream)) return stream.WriteKeyText(key, format.code);
  const std::string upper = UpperCased(format.code);
  if (upper.find('E') != std::string::npos && upper.find('G') == std::string::npos) {
    return stream.WriteKeyText(key, format.code);
  }
  return stream.WriteKeyText(key, "5." + std::to_string(DecimalInt32(format.code)));
}

// Drops everything up to the first point, which undoes the older "5." form: "5.4" gives "4". Text
// without a point is used whole.
void ReadValueFormat(FormatCode& format, std::string_view text) {
  const size_t point = text.find('.');
  SetFormatCode(format, point == std::string_view::npos ? text : text.substr(point + 1));
}

// The loop ends only because NextCommaField takes the field it returns off the front of text.
// Unknown words add no bit.
uint16_t ParseWaveformOptions(std::string_view text) {
  uint16_t options = 0;
  while (!text.empty()) {
    const std::string word = NextCommaField(text);
    for (size_t i = 0; i < std::size(kOptionWords); ++i) {
      if (EqualsNoCase(word, kOptionWords[i])) options |= kOptionBits[i];
    }
  }
  return options;
}

// Words come out in table order whatever order they were read in: "LINEARY,OUTPUT" is written back
// as "OUTPUT,LINEARY".
std::string WaveformOptionsText(uint16_t options) {
  std::string text;
  for (size_t i = 0; i < std::size(kOptionWords); ++i) {
    if ((options & kOptionBits[i]) == 0) continue;
    if (!text.empty()) text += ',';
    text += kOptionWords[i];
  }
  return text;
}

// Derives both sweep types for files up to kCircuitVersion520, replacing what was stored. The
// first is Auto; the second is Linear if its variable is set, else None.
void FixOldSweepTypes(AnalysisSetups& setups) {
  setups.dcSweepMethods[0] = kDcSweepAuto;
  setups.dcSweepMethods[1] = IsDcVariable2Set(setups) ? kDcSweepLinear : kDcSweepNone;
}

// Reading handles the one section at hand, while writing puts out the sections of all kinds in one
// call.
int LimitsSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadLimits(stream);
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) WriteLimits(stream, kind);
  return stream.error();
}

int WaveFormSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadRow(stream);
  const int kind = stream.analysisKind;
  // Without a valid kind there are no rows to choose, so nothing is written.
  if (kind < 0 || kind >= kAnalysisKindCount) return stream.error();
  const auto& rows = Setups(stream).kinds[static_cast<size_t>(kind)].rows;
  const auto& kept = FileData(stream).rowKeptLines[static_cast<size_t>(kind)];
  // The kept list can be shorter than the rows, for instance when rows were added after reading;
  // those rows get null.
  for (size_t i = 0; i < rows.size(); ++i) WriteRow(stream, kind, rows[i], i < kept.size() ? &kept[i] : nullptr);
  return stream.error();
}
