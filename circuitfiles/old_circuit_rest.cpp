// Everything after the component records of a 4.00 or 5.0x circuit file, in both directions:
// grid texts, analysis limits and options, waveform rows, Monte Carlo, DSP, stepping, analysis
// plot objects, the dropped optimizer data, then (5.0x) window placements, fonts and colours,
// schematic options, panes, circuit colours and the text area.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "circuitfiles/analysis_file_data.h"
#include "circuit/grid_text_names.h"
#include "circuitfiles/analysis_section_support.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/old_circuit_file.h"
#include "circuitfiles/old_circuit_records.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "netlist/model_statement.h"

namespace {

// FinishReading tests this bit in the stream's open flags. When it is set, a 4.00 file is read but
// then refused instead of converted.
constexpr int kOpenRefuseVersion4 = 0x20;
constexpr std::array<int, kAnalysisKindCount> kKindNameIds = {13983, 13984, 13985};
// Each number is the index of the last limits text of its kind, not how many there are. The loop
// in Limits runs up to and including it, so 3 stands for the four texts 0 to 3.
constexpr std::array<int32_t, kAnalysisKindCount> kLimitCounts = {3, 5, 6};
constexpr std::array<int, kAnalysisKindCount> kLimitFields = {kTransientFieldCount, kAcFieldCount, kDcFieldCount};
constexpr int kWaveformColumns = 5;
constexpr int kMonteCarloSlots = 5;
constexpr size_t kMonteCarloSlotLength = 12;
constexpr int kDspTexts = 3;
constexpr int kSteppingTexts = 5;
constexpr int kVersion4SteppingTexts = 3;
constexpr int32_t kVersion4MaskLines = 6;
constexpr uint8_t kNoFillOldCircuitRest = 74;
// SchematicOptions takes this bit out of the view flags both in what it writes and in what it
// keeps after reading.
constexpr int kViewFlagCleared = 0x0002;

// Tells whether a 5.0x plot object record goes on with a font after its colour. The reader needs
// this before it reads the colour, because that decides whether the colour is the last field of
// its line.
bool HasFontRecord(uint16_t word) {
  const uint16_t kind = word & kObjectKindMask;
  return kind == kObjectMeasureV || kind == kObjectTag || kind == kObjectMeasureH || kind == kObjectText;
}

// The style bits of a 4.00 text (1, 2, 4) as font style bits (bold, italic, underline), and its
// size as a character height of at least 8.
void ApplyVersion4TextStyle(FontSpec& font, int16_t style, int16_t size) {
  // The bits are only added, so whatever style the passed font already has stays.
  // Version4PlotObjects relies on this when it starts from the default object font.
  if ((style & 1) != 0) font.flags |= kFontBold;
  if ((style & 2) != 0) font.flags |= kFontItalic;
  if ((style & 4) != 0) font.flags |= kFontUnderline;
  // Size 10 becomes height -12. Size 3 would give 5, is raised to the minimum of 8 and becomes -8.
  font.height = static_cast<int16_t>(-std::max(size + 2, 8));
}

// A 4.00 options text as the bits of an OPT word.
uint32_t Version4OptionLetters(const std::string& text, bool transient) {
  // "RX" gives 0x02 | 0x08 = 0x0A. The test is case-sensitive and other characters are passed
  // over, so the digit and lower-case letter pairs that Options looks for in the same texts do not
  // disturb it. J and K count only in the transient text.
  uint32_t word = 0;
  for (char c : text) {
    switch (c) {
      case 'D': word |= 0x01; break;
      case 'R': word |= 0x02; break;
      case 'T': word |= 0x04; break;
      case 'X': word |= 0x08; break;
      case 'Y': word |= 0x10; break;
      case 'Z': word |= 0x20; break;
      case 'J': if (transient) word |= 0x40; break;
      case 'K': if (transient) word |= 0x80; break;
      default: break;
    }
  }
  return word;
}

// The letter after the first occurrence of the digit in the text (0 when none).
char LetterAfterDigit(const std::string& text, char digit) {
  const size_t at = text.find(digit);
  return at == std::string::npos || at + 1 >= text.size() ? '\0' : text[at + 1];
}

// Reads or writes the sections in file order through the same field calls, the stream's mode
// deciding the direction. Each method must therefore pass its fields in exactly the order of the
// file, and a field without a place in the document still has to be read or filled in to keep the
// stream in step. State passes between sections in ended_early_, from Limits to Run and
// FinishReading, and in step_type_, from Stepping to Optimizer.
class OldRest {
 public:
  // Apart from two flags the object holds references into the document and the stream, so both
  // must outlive it. The flags are taken once here and do not follow a later change of the
  // stream's mode or version.
  OldRest(CircuitDocument& document, CCirIO& stream)
      : doc_(document),
        s_(stream),
        circuit_(document.circuit),
        an_(document.analyses),
        win_(document.oldWindow),
        wd_(document.windowData),
        reading_(stream.mode() == kStreamRead),
        v5_(stream.version() != kCircuitVersion400) {}

  int Run();

 private:
  // A 4.00 file has no section marks, so for it this succeeds without touching the stream.
  int Mark(const char* name) { return v5_ ? s_.SectionMark(name) : kOk; }
  // A count: written as `written`, read into `count` and checked against what the file holds.
  int Count(int32_t written, int32_t& count, size_t min_item_bytes) {
    // The loops of the callers run on `count` when writing too, so it has to hold the written
    // number after this call. When reading, the check comes before a caller allocates or loops on
    // a number taken from the file.
    int result = s_.FieldInt32Value(written, count);
    if (reading_ && result == kOk) result = s_.CheckCount(count, min_item_bytes);
    return result;
  }
  // A text field that the file keeps at most `limit` characters long.
  int ShortText(std::string& text, size_t limit) {
    // A longer text is cut only in the copy that goes to the file; the document keeps its full
    // text. When reading, the cut applies to the stored text as well.
    std::string field = reading_ ? std::string() : text.substr(0, limit);
    const int result = s_.FieldText(field, kFieldEndsLine);
    if (reading_ && result == kOk) text = field.substr(0, limit);
    return result;
  }
  int Font(FontSpec& font) { return OldFont(s_, font, kFieldEndsLine); }
  // A colour that the file keeps in the colour slot of a font record of height 0.
  template <typename T>
  int ColorFont(T& color) {
    FontSpec font;
    // Only the low eight bits of the colour reach the file, so 300 would come back as 44. The rest
    // of the font record is filler that is dropped on reading, and a failed read leaves the colour
    // as it was.
    font.colorSlot = static_cast<uint8_t>(color);
    const int result = Font(font);
    if (reading_ && result == kOk) color = static_cast<T>(font.colorSlot);
    return result;
  }

  int GridTexts();
  int Limits();
  int Options();
  int WaveformRows();
  int Version4WaveformRows();
  int MonteCarlo();
  int Dsp();
  int Stepping();
  // The analysis plot objects (the "analysis elements" of a 5.0x file), either way.
  int OldAnalysisElements();
  int Version4PlotObjects();
  int Optimizer();
  int Placements();
  int WindowFonts();
  int SchematicOptions();
  int Quads();
  int CircuitFonts();
  int TextPage();
  int FinishReading(int result);

  CircuitDocument& doc_;
  CCirIO& s_;
  Circuit& circuit_;
  AnalysisSetups& an_;
  OldCircuitWindowData& win_;
  CircuitWindowData& wd_;
  bool reading_;
  bool v5_;
  // Set when the transient limits count is -1. Run then stops without an error, and neither the
  // later sections nor the finishing steps are carried out.
  bool ended_early_ = false;
  // What a 4.00 stepping name refers to. Stepping works it out from the name and Optimizer
  // combines it with the linear or log method, which the file holds only after the optimizer data,
  // so Stepping has to run first.
  int step_type_ = kStepComponent;
};

int OldRest::GridTexts() {
  int result = Mark("grid text");
  int32_t count = 0;
  if (result == kOk) result = Count(circuit_.gridTexts.count, count, 8);
  if (result != kOk) return result;
  if (!reading_) {
    // Writing has one layout, that of 5.0x with page, font record and flags. The shorter 4.00
    // record exists only on the reading side below.
    for (GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
      s_.FieldIntPair(text->x, text->y, 0);
      s_.FieldInt32(text->node, 0);
      s_.FieldInt16(text->page, 0);
      OldFont(s_, text->font, 0);
      s_.FieldUInt8(text->flags, 0);
      result = s_.FieldHeapText(text->text);
    }
    return result;
  }
  for (int32_t i = 0; i < count; ++i) {
    GridTextItem* text = circuit_.NewGridTextObject();
    if (text == nullptr) return kErrorOutOfMemory;
    s_.FieldIntPair(text->x, text->y, 0);
    s_.FieldInt32(text->node, 0);
    if (v5_) {
      s_.FieldInt16(text->page, 0);
      OldFont(s_, text->font, 0);
      s_.FieldUInt8(text->flags, 0);
    } else {
      // A 4.00 record has a style, one field that is dropped, and a size where 5.0x has page, font
      // and flags. Page and flags therefore keep the values the new object was created with.
      int16_t style = 0;
      int16_t size = 0;
      s_.FieldInt16(style, 0);
      s_.FieldSkip();
      s_.FieldInt16(size, 0);
      ApplyVersion4TextStyle(text->font, style, size);
    }
    result = s_.FieldHeapText(text->text);
    if (result != kOk) return result;
    if (!v5_) {
      if (StartsWithNoCase(text->text, ".pin")) {
        // The number follows the four characters of ".pin" and becomes a letter: ".pin 3" gives 64
        // + 3 = 67, which is "PinC". Numbers outside 1 to 26, and a text without a number, which
        // counts as 0, leave the text as it is.
        const int number = std::atoi(text->text.c_str() + 4);
        if (number >= 1 && number <= 26) text->text = std::string("Pin") + static_cast<char>(64 + number);
      } else if (StartsWithNoCase(text->text, ".define")) {
        ConvertCaretToPower(text->text);
      }
      // A 4.00 text at or above the top edge is moved down to row 1.
      if (text->y <= 0) text->y = 1;
    }
    // This comes after the rewriting above because the flag has to match the final text, not the
    // one in the file.
    UpdateNodeNameFlag(*text);
    CheckOldPosition(s_, text->x, text->y);
  }
  return kOk;
}

int OldRest::Limits() {
  int result = Mark("analysis limits");
  for (int kind = 0; result == kOk && kind < kAnalysisKindCount; ++kind) {
    int32_t count = 0;
    result = s_.FieldInt32Value(kLimitCounts[kind], count);
    if (result != kOk) return result;
    // Only the transient kind, the first one read, can end the file this way. The test has to come
    // before CheckCount, since -1 is a marker here and not a number of texts.
    if (reading_ && kind == kKindTransient && count == -1) {
      ended_early_ = true;
      return kOk;
    }
    if (reading_) result = s_.CheckCount(count, 1);
    LimitsFieldTexts& texts = an_.kinds[kind].limits;
    // The count is the last index, so both ends are included: a count of 5 means six texts.
    for (int32_t i = 0; result == kOk && i <= count; ++i) {
      // With no second DC sweep, "None" goes out in place of the variable's name. The name stored
      // in the document is not touched.
      if (!reading_ && kind == kKindDc && i == kDcVariable2Name && an_.dcSweepMethods[1] == kDcSweepNone) {
        std::string none = "None";
        result = s_.FieldText(none, kFieldEndsLine);
        continue;
      }
      std::string dropped;
      // Texts beyond the fields known for the kind are read into `dropped`, so that the next count
      // is still found where it is expected.
      result = s_.FieldHeapText(i < kLimitFields[kind] ? texts[i] : dropped);
    }
  }
  if (reading_ && result == kOk) FixOldSweepTypes(an_);
  return result;
}

int OldRest::Options() {
  int result = Mark("analysis options");
  if (result != kOk) return result;
  if (v5_) {
    for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
      int32_t word = static_cast<int32_t>(an_.kinds[kind].options);
      // The three words share one line, which only the DC word ends.
      result = s_.FieldInt32(word, kind == kKindDc ? kFieldEndsLine : 0);
      if (reading_ && result == kOk) an_.kinds[kind].options = static_cast<uint32_t>(word);
    }
    return result;
  }
  std::array<std::string, kAnalysisKindCount> texts;
  // The three texts must all be read before decoding starts, because a digit 1 in any of them acts
  // on the AC word.
  for (std::string& text : texts) result = s_.FieldText(text, kFieldEndsLine);
  if (result != kOk) return result;
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    an_.kinds[kind].options = Version4OptionLetters(texts[kind], kind == kKindTransient);
  }
  uint32_t& transient = an_.kinds[kKindTransient].options;
  uint32_t& ac = an_.kinds[kKindAc].options;
  // Besides single letters the texts hold pairs of a digit and a lower-case letter. The transient
  // text "RT2b" gives 0x02 | 0x04 from the letters and 0x400 from the pair, together 0x406.
  const char after2 = LetterAfterDigit(texts[kKindTransient], '2');
  if (after2 == 'b') transient |= 0x400;
  if (after2 == 'c') transient |= 0x800;
  const char after3 = LetterAfterDigit(texts[kKindAc], '3');
  if (after3 == 'b') ac |= 0x1000;
  if (after3 == 'c') ac |= 0x2000;
  // The pair with digit 1 goes into the AC word whichever text it stands in. If one text has "1b"
  // and another "1c", both bits are set.
  for (const std::string& text : texts) {
    const char after1 = LetterAfterDigit(text, '1');
    if (after1 == 'b') ac |= 0x100;
    if (after1 == 'c') ac |= 0x200;
  }
  return kOk;
}

// The Y value format as a 5.x file keeps it: an exponent code as it is, any other as "5.<n>".
std::string OldValueFormatText(const FormatCode& format) {
  // "3E" has an E and no G and is kept. "4" becomes "5.4", and "3ENG", which has both letters,
  // becomes "5.3". A code that does not start with a number becomes "5.0", because atoi then gives
  // 0.
  const std::string upper = UpperCased(format.code);
  if (upper.find('E') != std::string::npos && upper.find('G') == std::string::npos) return format.code;
  return "5." + std::to_string(std::atoi(format.code.c_str()));
}

int OldRest::WaveformRows() {
  if (!v5_) return Version4WaveformRows();
  // The old rows have to go first, because a kind with a row count of 0 is not resized below.
  if (reading_) ClearWaveformRows(an_);
  int result = kOk;
  for (int kind = 0; result == kOk && kind < kAnalysisKindCount; ++kind) {
    AnalysisKindSetup& setup = an_.kinds[kind];
    result = s_.SectionMark(StringText(kKindNameIds[kind]) + " monitor");
    int32_t rows = 0;
    int32_t columns = 0;
    if (result == kOk) result = Count(static_cast<int32_t>(setup.rows.size()), rows, 4);
    if (result == kOk) result = Count(kWaveformColumns, columns, 1);
    if (result == kOk && reading_ && rows != 0) result = ResizeWaveformRows(setup, rows);
    for (int32_t r = 0; result == kOk && r < rows; ++r) {
      WaveformRow& row = setup.rows[static_cast<size_t>(r)];
      // The low four bits of the written word carry the line colour in place of the row's own
      // bits: options 0x0125 with colour 7 are written as 0x0127. When reading, this start value
      // is overwritten and the whole word from the file goes into row.options.
      int16_t options = static_cast<int16_t>((row.options & ~0x0Fu) | (row.style.lineColor & 0x0F));
      s_.FieldInt16(options, kFieldEndsLine);
      // The plot group is one character in memory, with 0 for none, and a text in the file. Empty
      // stands for 0, and more than one character is refused as a bad format.
      std::string group = reading_ || row.plotGroup == 0 ? std::string() : std::string(1, row.plotGroup);
      result = s_.FieldText(group, kFieldEndsLine);
      if (result != kOk) break;
      if (reading_) {
        if (group.size() > 1) return kErrorBadFormat;
        row.options = static_cast<uint16_t>(options);
        row.plotGroup = group.empty() ? 0 : group[0];
      }
      std::array<std::string*, 4> texts = {&row.xExpression, &row.yExpression, &row.xRange, &row.yRange};
      // The column count comes from the file. Columns 0 to 3 are the expressions and ranges,
      // column 4 is the Y value format, and further ones are read and dropped.
      for (int32_t c = 0; result == kOk && c < columns; ++c) {
        std::string field;
        if (c < 4) {
          result = s_.FieldHeapText(*texts[static_cast<size_t>(c)]);
        } else if (c == 4) {
          if (!reading_) field = OldValueFormatText(row.yValueFormat);
          result = s_.FieldText(field, kFieldEndsLine);
          if (reading_ && result == kOk) ReadValueFormat(row.yValueFormat, field);
        } else {
          result = s_.FieldHeapText(field);
        }
      }
    }
  }
  return result;
}

int OldRest::Version4WaveformRows() {
  ClearWaveformRows(an_);
  int result = kOk;
  const WaveformDefaults& defaults = CurrentWaveformDefaults();
  for (int kind = 0; result == kOk && kind < kAnalysisKindCount; ++kind) {
    AnalysisKindSetup& setup = an_.kinds[kind];
    int32_t columns = 0;
    int32_t rows = 0;
    // The column count comes before the row count here, the reverse of the 5.0x order, and the
    // cells follow column by column instead of row by row.
    result = Count(0, columns, 1);
    if (result == kOk) result = Count(0, rows, 4);
    if (result == kOk && rows != 0) result = ResizeWaveformRows(setup, rows);
    for (int32_t c = 0; result == kOk && c < columns; ++c) {
      for (int32_t r = 0; result == kOk && r < rows; ++r) {
        WaveformRow& row = setup.rows[static_cast<size_t>(r)];
        std::string group;
        std::string cell;
        // A plot group stands in front of every cell, not once per row, so the group read with the
        // last column is the one that stays.
        s_.FieldText(group, kFieldEndsLine);
        row.plotGroup = group.empty() ? 0 : group[0];
        result = c == 4 ? s_.FieldText(cell, kFieldEndsLine) : s_.FieldHeapText(cell);
        if (result != kOk) break;
        // The converters depend on the column. Blanks are stored as "@" in the four text columns,
        // "^" becomes "**" only in the two expressions, and the derivative is renamed in
        // expressions and ranges alike. The format in column 4 goes to ReadValueFormat unchanged.
        if (c < 4) std::replace(cell.begin(), cell.end(), '@', ' ');
        if (c < 2) ConvertCaretToPower(cell);
        if (c < 4) ConvertDerivative(cell);
        switch (c) {
          case 0: row.xExpression = cell; break;
          case 1: row.yExpression = cell; break;
          case 2: row.xRange = cell; break;
          case 3: row.yRange = cell; break;
          case 4: ReadValueFormat(row.yValueFormat, cell); break;
          default: break;
        }
      }
    }
    // The 4.00 rows bring no colours, so these come from the ten default styles in turn: row 12
    // gets style 2.
    for (size_t r = 0; r < setup.rows.size(); ++r) {
      const WaveformStyle& style = defaults.analysisStyles[r % 10];
      setup.rows[r].style.textColor = style.textColor;
      setup.rows[r].style.lineColor = style.lineColor;
    }
  }
  int32_t lines = 0;
  if (result == kOk) result = Count(0, lines, 6);
  // The first word of a line serves the transient rows, the second the DC rows, the third AC.
  constexpr std::array<int, 3> kWordKinds = {kKindTransient, kKindDc, kKindAc};
  for (int32_t line = 0; result == kOk && line <= lines; ++line) {
    std::array<int32_t, 3> words{};
    s_.FieldInt32(words[0], 0);
    s_.FieldInt32(words[1], 0);
    result = s_.FieldInt32(words[2], kFieldEndsLine);
    const uint16_t bit = line == 2 ? kWaveformOutput : line == 4 ? kWaveformLinearX : line == 5 ? kWaveformLinearY : 0;
    if (result != kOk || bit == 0) continue;
    for (size_t w = 0; w < words.size(); ++w) {
      auto& rows = an_.kinds[kWordKinds[w]].rows;
      for (size_t r = 0; r < rows.size() && r < 32; ++r) {
        if ((static_cast<uint32_t>(words[w]) >> r) & 1u) rows[r].options |= bit;
      }
    }
  }
  return result;
}

int OldRest::MonteCarlo() {
  // 5.0x files before 0x50002 hold the same data without the section mark, so only the mark
  // depends on the version, not the fields.
  int result = v5_ && s_.version() >= 0x50002 ? s_.SectionMark("Monte Carlo") : kOk;
  int32_t count = 0;
  if (result == kOk) result = Count(kMonteCarloSlots, count, 1);
  for (int kind = 0; result == kOk && kind < kAnalysisKindCount; ++kind) {
    MonteCarloOptions& mc = an_.kinds[kind].monteCarlo;
    std::string distribution;
    if (v5_) {
      int32_t word = static_cast<int32_t>(mc.options);
      result = s_.FieldInt32(word, kFieldEndsLine);
      if (reading_) mc.options = static_cast<uint32_t>(word);
    } else {
      result = s_.FieldText(distribution, kFieldEndsLine);
    }
    for (int32_t slot = 0; result == kOk && slot < count; ++slot) {
      // Only slot 0, the number of runs, has a place in the document. The other slots are written
      // empty and dropped on reading.
      std::string text = slot == 0 && !reading_ ? mc.runs : std::string();
      result = ShortText(text, kMonteCarloSlotLength);
      if (reading_ && slot == 0) mc.runs = text;
    }
    if (v5_ || result != kOk) continue;
    // The distribution is stored either as the digit 1 and a letter or as the letter alone: "1b"
    // and "B" both select kMonteCarloGauss. A lone "1" matches no case and leaves the options as
    // they are.
    const char letter = distribution.size() > 1 && distribution[0] == '1' ? distribution[1]
                        : distribution.empty()                           ? '\0'
                                                                         : distribution[0];
    switch (ToUpperChar(letter)) {
      case 'B': mc.options = kMonteCarloGauss; break;
      case 'C': mc.options = kMonteCarloUniform; break;
      case 'D': mc.options = kMonteCarloWorstCase; break;
      default: break;
    }
    // The distribution is assigned first because it replaces the whole word; the on bit is added
    // afterwards. A run count of 1 does not turn Monte Carlo on.
    if (std::atoi(mc.runs.c_str()) > 1) mc.options |= kMonteCarloOn;
  }
  return result;
}

int OldRest::Dsp() {
  // Files before 0x50002 have no DSP section. Nothing is read or written for them, and the
  // settings in the document stay as they are.
  if (!v5_ || s_.version() < 0x50002) return kOk;
  int result = s_.SectionMark("DSP");
  int32_t count = 0;
  if (result == kOk) result = Count(kDspTexts, count, 1);
  for (OldDspSettings& dsp : win_.dsp) {
    if (result != kOk) break;
    result = s_.FieldInt32(dsp.status, kFieldEndsLine);
    std::array<std::string*, kDspTexts> texts = {&dsp.maximum, &dsp.minimum, &dsp.points};
    for (int32_t i = 0; result == kOk && i < count; ++i) {
      std::string dropped;
      result = ShortText(i < kDspTexts ? *texts[static_cast<size_t>(i)] : dropped, kDspTextLength);
    }
  }
  return result;
}

int OldRest::Stepping() {
  // The file has room for one stepping setup only. Writing takes it from the kind that uses
  // stepping most; reading puts it into the transient kind, from where CopyTransientStepping
  // spreads it at the end of FinishReading.
  const int kind = reading_ ? kKindTransient : KindWithMostStepping(an_);
  StepEntryTexts& entry = an_.kinds[kind].stepping.entries[0];
  int result = Mark("Stepping");
  int32_t count = 0;
  if (result == kOk) result = Count(v5_ ? kSteppingTexts : kVersion4SteppingTexts, count, 1);
  if (result != kOk) return result;
  if (v5_) {
    std::array<std::string*, kSteppingTexts> texts = {&entry.name, &entry.param, &entry.from, &entry.to, &entry.value};
    for (int32_t i = 0; result == kOk && i < count; ++i) {
      std::string dropped;
      result = s_.FieldHeapText(i < kSteppingTexts ? *texts[static_cast<size_t>(i)] : dropped);
    }
    // The device number is worked out from the entry's name when writing. When reading, the field
    // is passed over and its value dropped.
    int32_t device = reading_ ? 0 : FindModelTypeInStatement(entry.name);
    if (result == kOk) result = s_.FieldInt32(device, kFieldEndsLine);
    return result;
  }
  std::array<std::string*, 4> texts = {&entry.name, &entry.from, &entry.to, &entry.value};
  // The 4.00 count is a last index, so 3 means four texts, while the 5.0x loop above takes its
  // count as a plain number. There is no parameter text here; it is part of the name.
  for (int32_t i = 0; result == kOk && i <= count; ++i) {
    std::string dropped;
    result = s_.FieldHeapText(i < 4 ? *texts[static_cast<size_t>(i)] : dropped);
  }
  if (result != kOk) return result;
  // "R1" has no point and steps the component's "Value". "Q1.BF" is split into name "Q1" and
  // parameter "BF" and steps a model. In "X1.Q1.BF" the parameter "Q1.BF" has a point of its own,
  // so it counts as a component step. The parameter is copied before the name is cut.
  const size_t point = entry.name.find('.');
  if (point == std::string::npos) {
    entry.param = "Value";
    step_type_ = kStepComponent;
  } else {
    entry.param = entry.name.substr(point + 1);
    step_type_ = entry.param.find('.') == std::string::npos ? kStepModel : kStepComponent;
    entry.name.resize(point);
  }
  return kOk;
}

int OldRest::OldAnalysisElements() {
  if (!v5_) return Version4PlotObjects();
  int result = s_.SectionMark("analysis elements");
  // Only kinds whose code has neither bit 0x400 nor 0x800 are written.
  auto written = [](const OldPlotObject& o) { return (o.objectWord & 0x0C00) == 0; };
  // The count uses the same test as the writing loop, so the stated number matches the records
  // that follow.
  int32_t count = static_cast<int32_t>(std::count_if(win_.plotObjects.begin(), win_.plotObjects.end(), written));
  if (result == kOk) result = Count(count, count, 16);
  if (result != kOk) return result;
  if (!reading_) {
    for (OldPlotObject& object : win_.plotObjects) {
      if (!written(object)) continue;
      s_.FieldInt32(object.plotNumber, 0);
      for (double& value : object.coordinates) s_.FieldDouble(value, 0);
      s_.FieldInt32(object.w, 0);
      int16_t word = static_cast<int16_t>(
          OldObjectStyleWord(object.lineWeight, object.linePattern, object.fillColor, object.objectWord));
      s_.FieldInt16(word, 0);
      int32_t color = object.lineColor;
      result = s_.FieldInt32(color, kFieldEndsLine);
    }
    return result;
  }
  win_.plotObjects.clear();
  for (int32_t i = 0; i < count; ++i) {
    OldPlotObject object;
    s_.FieldInt32(object.plotNumber, 0);
    for (double& value : object.coordinates) s_.FieldDouble(value, 0);
    s_.FieldInt32(object.w, 0);
    int16_t word = 0;
    int32_t color = 0;
    s_.FieldInt16(word, 0);
    object.objectWord = static_cast<uint16_t>(word);
    // The object kind decides how the record goes on: with nothing, with a font, or, for a text,
    // with a font and the text. The line end belongs to the last of these. Both tests use the word
    // as read, before it is handed to ConvertOldObjectStyle.
    const bool font = HasFontRecord(object.objectWord);
    const bool text = (object.objectWord & kObjectKindMask) == kObjectText;
    result = s_.FieldInt32(color, font ? 0 : kFieldEndsLine);
    if (result == kOk && font) result = OldFont(s_, object.font, text ? 0 : kFieldEndsLine);
    if (result == kOk && text) result = s_.FieldHeapText(object.text);
    if (result != kOk) return result;
    // The file has one plot number per object, so both ends of the object get the same one.
    object.secondPlotNumber = object.plotNumber;
    object.lineColor = static_cast<uint8_t>(color);
    ConvertOldObjectStyle({object.lineWeight, object.linePattern, object.fillColor, object.objectWord},
                          object.lineColor);
    if (text) object.lineColor = kNoFillOldCircuitRest;
    win_.plotObjects.push_back(std::move(object));
  }
  return kOk;
}

int OldRest::Version4PlotObjects() {
  int32_t count = 0;
  int result = Count(0, count, 8);
  win_.plotObjects.clear();
  // A 4.00 file holds only texts here. Each has a single point, which fills the first two
  // coordinates, and size comes before style, unlike in the grid texts.
  for (int32_t i = 0; result == kOk && i < count; ++i) {
    OldPlotObject object;
    int16_t size = 0;
    int16_t style = 0;
    s_.FieldInt32(object.plotNumber, 0);
    s_.FieldDouble(object.coordinates[0], 0);
    s_.FieldDouble(object.coordinates[1], 0);
    s_.FieldInt32(object.w, 0);
    s_.FieldInt16(size, 0);
    s_.FieldInt16(style, 0);
    s_.FieldSkip();
    result = s_.FieldHeapText(object.text);
    if (result != kOk) break;
    object.secondPlotNumber = object.plotNumber;
    // The default font must be copied first, because ApplyVersion4TextStyle adds style bits to it
    // and replaces its height.
    object.font = wd_.analysisObjectFont;
    ApplyVersion4TextStyle(object.font, style, size);
    object.objectWord = kObjectText;
    if ((style & 8) != 0) {
      object.fillColor = kNoFillOldCircuitRest;
      object.lineColor = wd_.analysisObjectFont.colorSlot;
    }
    win_.plotObjects.push_back(std::move(object));
  }
  return result;
}

int OldRest::Optimizer() {
  int result = Mark("analysis optimize");
  for (int kind = 0; result == kOk && kind < kAnalysisKindCount; ++kind) {
    int32_t count = 0;
    // For each kind there are three fields, a count with two fields per item, two lists that each
    // have a count and one field per item, and a last field. With counts 2, 1 and 0 that makes 3 +
    // 1 + 4 + 1 + 1 + 1 + 0 + 1 = 12 fields. Writing puts 0 in each count, which leaves seven.
    result = s_.FieldSkipN(3);
    if (result == kOk) result = Count(0, count, 2);
    if (result == kOk) result = s_.FieldSkipN(reading_ ? 2 * count : 0);
    for (int list = 0; list < 2 && result == kOk; ++list) {
      result = Count(0, count, 1);
      if (result == kOk) result = s_.FieldSkipN(reading_ ? count : 0);
    }
    if (result == kOk) result = s_.FieldSkip();
  }
  if (result != kOk) return result;
  StepEntryTexts& transient = an_.kinds[kKindTransient].stepping.entries[0];
  if (v5_) {
    // The flags belong to the setup that Stepping wrote, so the kind is chosen by the same rule.
    int32_t flags = an_.kinds[reading_ ? kKindTransient : KindWithMostStepping(an_)].stepping.entries[0].flags;
    result = s_.FieldInt32(flags, kFieldEndsLine);
    if (reading_) transient.flags = flags;
  } else {
    std::string method;
    s_.FieldSkipN(3);
    result = s_.FieldText(method, kFieldEndsLine);
    transient.flags = step_type_ | (method == "1b" ? kStepLog : kStepLinear);
  }
  if (result == kOk) result = s_.FieldSkipN(4);
  if (result != kOk) return result;
  // Flags without a parameter type fall back to a linear component step.
  if ((transient.flags & kStepParameterTypeMask) == 0) transient.flags = kStepLinear | kStepComponent;
  if (v5_) return kOk;
  result = s_.FieldInt32(wd_.viewFlags, kFieldEndsLine);
  if (result != kOk) return result;
  // In a 4.00 file the name itself says whether stepping is on. "NONE" is turned into an empty
  // name, and any other name that is not empty sets kStepOn.
  if (EqualsNoCase(transient.name, "NONE")) {
    transient.name.clear();
  } else if (!transient.name.empty()) {
    transient.flags |= kStepOn;
  }
  // The mask removes bits 0x100, 0x20, 0x10 and 0x02 and those above bit 15; the first three are
  // then set. 0x0003 becomes 0x0001 and then 0x0131.
  wd_.viewFlags = (wd_.viewFlags & 0xFECD) | 0x130;
  // The text area must be empty before FinishReading starts the conversion, which adds .MODEL
  // lines and moved texts to it.
  circuit_.textArea.clear();
  return kOk;
}

int OldRest::Placements() {
  int result = s_.SectionMark("window placement");
  for (WindowPlacement* placement : {&wd_.circuitPlacement, &wd_.circuitInAnalysisPlacement, &wd_.analysisPlacement,
                                     &wd_.circuitInProbePlacement, &wd_.analysisInProbePlacement}) {
    if (result == kOk) result = OldWindowPlacement(s_, *placement);
  }
  return result;
}

int OldRest::WindowFonts() {
  int result = s_.SectionMark("window font colors");
  if (result == kOk) result = Font(wd_.analysisTextFont);
  if (result == kOk) result = ColorFont(wd_.analysisGridColor);
  if (result == kOk) result = ColorFont(wd_.analysisGraphBackground);
  if (result == kOk) result = Font(wd_.numericOutputFont);
  // One font record of this section has no place in the document. It is written with default
  // values and dropped on reading, so that the records after it keep their places.
  FontSpec unused;
  if (result == kOk) result = Font(unused);
  // The last two fonts exist from 5.03 on. For an older file the document keeps the fonts it
  // already has.
  if (s_.version() >= kCircuitVersion503) {
    if (result == kOk) result = Font(circuit_.objectDefaultFont);
    if (result == kOk) result = Font(wd_.analysisObjectFont);
  }
  return result;
}

int OldRest::SchematicOptions() {
  int result = s_.SectionMark("schematic options");
  // Writing converts the scale for the file. Reading stores the file's value as it is and sets
  // scaleStored.
  double scale = reading_ ? 0.0 : ScaleForVersion5(wd_.scale);
  if (result == kOk) result = s_.FieldDouble(scale, kFieldEndsLine);
  if (reading_) {
    wd_.scale = scale;
    wd_.scaleStored = true;
  }
  if (result == kOk) result = s_.FieldDouble(wd_.printScale, kFieldEndsLine);
  int32_t flags = wd_.viewFlags & ~kViewFlagCleared;
  if (result == kOk) result = s_.FieldInt32(flags, kFieldEndsLine);
  wd_.viewFlags = flags & ~kViewFlagCleared;
  return result;
}

int OldRest::Quads() {
  int result = s_.SectionMark("quads");
  for (int32_t& page : wd_.panePage) s_.FieldInt32(page, 0);
  int32_t pages = static_cast<int32_t>(circuit_.pages.size());
  if (result == kOk) result = s_.FieldInt32(pages, kFieldEndsLine);
  // The number of pages is checked against what the file holds before the two page lists are sized
  // by it.
  if (result == kOk && reading_) result = s_.CheckCount(pages, 20);
  if (result != kOk) return result;
  if (reading_) {
    circuit_.pages.resize(static_cast<size_t>(pages));
    wd_.pages.assign(static_cast<size_t>(pages), PageWindowData{});
  } else {
    // The window data are brought to the number of circuit pages, so that the loop below writes
    // one record for each page counted above.
    wd_.pages.resize(circuit_.pages.size());
  }
  int32_t zero = 0;
  s_.FieldInt32(wd_.splitterX, 0);
  s_.FieldInt32(wd_.splitterY, 0);
  s_.FieldInt32(zero, 0);
  result = s_.FieldInt32(zero, kFieldEndsLine);
  for (PageWindowData& page : wd_.pages) {
    for (IntPoint& scroll : page.scroll) {
      s_.FieldInt32(scroll.x, 0);
      s_.FieldInt32(scroll.y, 0);
      // The last two fields of a scroll line are filler, written as 0. A read leaves the file's
      // value in the variable, so it is set back each time.
      zero = 0;
      s_.FieldInt32(zero, 0);
      result = s_.FieldInt32(zero, kFieldEndsLine);
    }
    if (result == kOk) result = s_.FieldIntPair(page.lastPoint[0], page.lastPoint[1], kFieldEndsLine);
    if (result != kOk) return result;
  }
  if (result == kOk) result = s_.FieldInt32(wd_.textQuad, kFieldEndsLine);
  return result;
}

int OldRest::CircuitFonts() {
  int result = s_.SectionMark("circuit fonts and colors");
  if (result == kOk) result = Font(wd_.nodeNumberFont);
  if (result == kOk && s_.version() >= 0x50001) result = ColorFont(wd_.nodeVoltageColor);
  // A constant 1 is written here, and whatever is read in its place is dropped.
  int32_t one = 1;
  if (result == kOk) result = s_.FieldInt32(one, kFieldEndsLine);
  if (result == kOk) result = ColorFont(wd_.componentColor);
  if (result == kOk) result = ColorFont(wd_.wireColor);
  if (result == kOk) result = ColorFont(wd_.selectColor);
  if (result == kOk) result = ColorFont(wd_.pinColor);
  if (result == kOk) result = ColorFont(wd_.selectBoxColor);
  if (result == kOk) result = s_.FieldSkipN(10);
  return result;
}

// The text area as the file holds it: lines ended by CR LF.
std::string TextWithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A line feed that already follows a carriage return is left alone, so "a\nb\r\n" becomes
    // "a\r\nb\r\n" without a doubled return.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string TextWithoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a return directly before a line feed is dropped. A lone one stays as part of the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

int OldRest::TextPage() {
  int result = s_.SectionMark("text page data");
  if (result == kOk) result = Font(wd_.textFont);
  // The conversion comes before the length is written, because the length counts the bytes in the
  // file, including the added returns.
  const std::string bytes = reading_ ? std::string() : TextWithCrLf(circuit_.textArea);
  int32_t length = static_cast<int32_t>(bytes.size());
  if (result == kOk) result = s_.FieldInt32(length, kFieldEndsLine);
  if (result == kOk && reading_) result = s_.CheckCount(length, 1);
  if (result == kOk) result = s_.SectionMark("text page");
  if (result != kOk) return result;
  if (!reading_) return s_.Write(bytes);
  // The text is read as raw bytes, not as a field, so exactly `length` bytes are taken. That
  // length has passed CheckCount before it sizes the buffer, and a failed read leaves the text
  // area unchanged.
  std::string text(static_cast<size_t>(length), '\0');
  result = s_.CIOBase::Read(text.data(), text.size());
  if (result == kOk) circuit_.textArea = TextWithoutCr(text);
  return result;
}

int OldRest::FinishReading(int result) {
  if (result != kOk || ended_early_) return result;
  FinishOldCircuitRead(doc_);
  if (!v5_) {
    // The refusal comes before the conversion, so a refused circuit has not been through
    // ConvertVersion4Circuit.
    if ((s_.openFlags & kOpenRefuseVersion4) != 0) {
      ShowMessage("Et", kErrorVersion4MacroNotSaved, doc_.path);
      s_.load.redrawNeeded = true;
      return 15055;
    }
    ConvertVersion4Circuit(doc_, s_.status);
  }
  // This has to be last: the conversion may rename the stepped part in the transient entry, and
  // the copies must get the new name.
  CopyTransientStepping(an_);
  return kOk;
}

int OldRest::Run() {
  int result = GridTexts();
  if (result == kOk) result = Limits();
  if (ended_early_) return kOk;
  if (result == kOk) result = Options();
  if (result == kOk) result = WaveformRows();
  if (result == kOk) result = MonteCarlo();
  if (result == kOk) result = Dsp();
  if (result == kOk) result = Stepping();
  if (result == kOk) result = OldAnalysisElements();
  if (result == kOk) result = Optimizer();
  if (v5_) {
    if (result == kOk) result = Placements();
    if (result == kOk) result = WindowFonts();
    if (result == kOk) result = SchematicOptions();
    if (result == kOk) result = Quads();
    if (result == kOk) result = CircuitFonts();
    if (result == kOk) result = TextPage();
  }
  return reading_ ? FinishReading(result) : result;
}

}  // namespace

int OldCircuitRest(CircuitDocument& document, CCirIO& stream) { return OldRest(document, stream).Run(); }
