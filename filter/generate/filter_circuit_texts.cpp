/*
 * Turns a designed filter into the texts, model statements and plot settings of its circuit.
 * Descriptions, stage titles and definition blocks become grid texts, placed by the measured size
 * of their text, while definitions and .MODEL statements are appended to a circuit's text area.
 * Before a name is written there, an earlier statement of the same name is turned into a comment
 * with "*", so the order is always comment out first, append second. SavePolynomialText governs
 * the stage titles, the definitions and the ideal curve of the plot together. The plot settings
 * take one frequency range, derived from the specification, for both the analysis and the plot
 * axes.
 */
#include "filter/generate/filter_circuit_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "circuit/circuit.h"
#include "circuit/grid_text_names.h"
#include "circuit/text_metrics.h"
#include "core/case_compare.h"
#include "core/text_format.h"
#include "engine/analysis_limits.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/stage_designs.h"
#include "models/model_type_table.h"
#include "netlist/model_libraries.h"
#include "netlist/model_text_writer_commands.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "plots/waveform_rows.h"

namespace {

constexpr int kGridPixels = 8;
constexpr uint8_t kTitleSecondColor = 7;
constexpr uint8_t kTitleFontColor = 12;
constexpr uint32_t kFilterAcOptions = 8312;

// A circuit code outside 0 to kCircuitMixed gets the name of the mixed circuit, so the index into
// the name table stays in range.
std::string CircuitName(int circuit) {
  if (circuit < 0 || circuit > kCircuitMixed) return kFilterNames[kCircuitMixed];
  return kFilterNames[static_cast<size_t>(kFilterNameFirstCircuit + circuit)];
}

// Removes one line end at most; a text ending in two keeps the first.
void CutTrailingLineEnd(std::string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
}

GridTextItem* NewText(Circuit& circuit, const std::string& text, int x, int y) {
  GridTextItem* item = circuit.NewGridTextObject();
  if (item == nullptr) return nullptr;
  item->text = text;
  item->x = x;
  item->y = y;
  return item;
}

// Skips blanks, comment lines and "+" continuations of SPICE text.
size_t SkipModelTextBlanks(const std::string& text, size_t at, bool spice) {
  // Each pass takes blanks and then at most one line change. After a "+" or a comment line the
  // loop starts again, so any mix of comments and continuations is crossed.
  for (;;) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (!spice || at >= text.size()) return at;
    if (text[at] == '\r' || text[at] == '\n') {
      size_t next = at;
      while (next < text.size() && (text[next] == '\r' || text[next] == '\n')) ++next;
      if (next < text.size() && text[next] == '+') {
        at = next + 1;
        continue;
      }
      if (next < text.size() && text[next] == '*') {
        while (next < text.size() && text[next] != '\n') ++next;
        // Stops on the line feed that ends the comment, so the next pass sees a line end and
        // checks what the following line starts with.
        at = next;
        continue;
      }
    }
    // A line end with neither "+" nor "*" after it ends the statement. The position returned is
    // that of the line end itself, which then fails the caller's comparison.
    return at;
  }
}

// Whether ".MODEL" at `at` is followed by blanks, the name, blanks, the type and one more
// character.
bool MatchesModel(const std::string& text, size_t at, const std::string& name, const char* typeName, bool spice) {
  // 6 is the length of ".MODEL"; the caller has already matched the word itself.
  size_t p = at + 6;
  size_t q = SkipModelTextBlanks(text, p, spice);
  // q == p means no blank was skipped, as in ".MODELS", which is no match. The length is tested
  // before the comparison so that a name cut off by the end of the text fails.
  if (q == p || text.size() - q < name.size() || !EqualsNoCase(std::string_view(text).substr(q, name.size()), name)) {
    return false;
  }
  p = q + name.size();
  q = SkipModelTextBlanks(text, p, spice);
  const std::string_view type(typeName);
  // The blank demanded after the name keeps "RM1" from matching a statement for "RM10".
  if (q == p || text.size() - q < type.size() || !EqualsNoCase(std::string_view(text).substr(q, type.size()), type)) {
    return false;
  }
  return text.size() > q + type.size();
}

}  // namespace

// Width is that of the widest line, height the number of lines times the line height. Empty text
// still counts as one line.
std::pair<int, int> TextExtentInPixels(const Circuit& circuit, const std::string& text) {
  const TextMetrics& metrics = CurrentTextMetrics();
  int width = 0;
  int lines = 0;
  size_t start = 0;
  // The "<=" lets a text that ends in "\r\n" count the empty line after it: "a\r\n" is two lines
  // high.
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    width = std::max(width, metrics.TextWidth(circuit.gridTextFont, std::string_view(text).substr(start, end - start)));
    ++lines;
    if (end == text.size()) break;
    start = end + 2;
  }
  // As the schematic draws a text block: a block of several lines is 5 pixels wider, and its box
  // takes one pixel more on the right.
  if (lines > 1) width += 5;
  return {width + 1, lines * metrics.LineHeight(circuit.gridTextFont)};
}

// With 8 pixels to a grid step, 16 pixels give 2 steps and 17 give 3.
std::pair<int, int> TextExtentInGrid(const Circuit& circuit, const std::string& text) {
  const auto [width, height] = TextExtentInPixels(circuit, text);
  // Rounded up: a text placed by its extent must not reach over what stands beside it.
  return {(width + kGridPixels - 1) / kGridPixels, (height + kGridPixels - 1) / kGridPixels};
}

// The first line names type, response and circuit, the next ones give the specification in the
// form it was entered, and the last one, without a line end, gives the scale factor.
std::string FilterDescriptionText(const CFilter& filter) {
  const FilterSpec& s = filter.Spec;
  std::string word;
  if (!filter.IsActive) {
    word = kFilterNames[static_cast<size_t>(s.PassiveCircuit == kPassiveDual ? 10 : 9)];
  } else {
    const int first = StageCircuitOf(filter, 1);
    word = CircuitName(first);
    const int stages = FilterStageCount(filter);
    // One stage that differs from stage 1 is enough to make the whole filter "mixed".
    for (int k = 2; k <= stages && k < kFilterStageSlots; ++k) {
      if (StageCircuitOf(filter, k) != first) word = kFilterNames[kCircuitMixed];
    }
  }
  std::string text = StrSprintf("%s %s %s\r\n", s.TypeText.c_str(), s.ResponseText.c_str(), word.c_str());
  // The mode is kept separately for each filter type, so it has to be read through the current
  // type.
  const int mode = s.Mode[static_cast<size_t>(s.Type)];
  if (mode == 2 && (s.Type == kFilterLowPass || s.Type == kFilterHighPass)) {
    text += StrSprintf("Gain=%gdB Cutoff Frequency=%gHz Ripple=%gdB Order=%d\r\n", s.LowHighMode2.Gain,
                       s.LowHighMode2.CutoffFrequency, s.LowHighMode2.Ripple, s.LowHighMode2.Order);
  } else if (mode == 2) {
    text += StrSprintf("Gain=%gdB Center Frequency=%gHz Ripple=%gdB Order=%d Q=%g\r\n", s.BandNotchMode2.Gain,
                       s.BandNotchMode2.CenterFrequency, s.BandNotchMode2.Ripple, s.BandNotchMode2.Order,
                       s.BandNotchMode2.Q);
  } else if (s.Type == kFilterLowPass || s.Type == kFilterHighPass) {
    const PassStopMode1Spec& g = s.Type == kFilterLowPass ? s.LowPassMode1 : s.HighPassMode1;
    text += StrSprintf(
        "Passband Gain = %g dB  Passband Ripple (R) = %g dB  Passband Frequency (Fc) = %gHz \r\n"
        "Stopband Attenuation (A) = %g dB  Stopband Frequency (Fs) = %g Hz\r\n",
        g.PassbandGain, g.PassbandRipple, g.Passband, g.StopbandAtten, g.Stopband);
  } else {
    const BandMode1Spec& g = s.Type == kFilterBandpass ? s.BandPassMode1 : s.NotchMode1;
    text += StrSprintf(
        "Center Frequency=%gHz Passband Gain=%gdB Passband Ripple (Kp) = %g dB at Passband (PB) = %g Hz  "
        "Stopband Attenuation (Ks) = %g dB at Stopband (SB) = %g Hz\r\n",
        g.CenterFreq, g.PassbandGain, g.PassbandRipple, g.Passband, g.StopbandAtten, g.Stopband);
  }
  if (filter.IsActive) {
    text += StrSprintf("Impedance Scale Factor=%g, and OPAMP model=%s", s.ImpedanceScaleFactor, s.OpampModel.c_str());
  } else {
    text += StrSprintf("Impedance Scale Factor=%g", s.ImpedanceScaleFactor);
  }
  return text;
}

// Returns null both when the title is switched off and when no text object could be made. The
// height is added to y0, so a text 5 steps high with y0 = 2 gets y = 8.
GridTextItem* AddFilterTitle(const CFilter& filter, Circuit& target, int y0) {
  if (!filter.SaveTitleText) return nullptr;
  const std::string text = FilterDescriptionText(filter);
  const int h = TextExtentInGrid(target, text).second;
  GridTextItem* title = NewText(target, text, 20, y0 + h + 1);
  if (title == nullptr) return nullptr;
  title->lineColor = 0;
  title->fillColor = kTitleSecondColor;
  title->font.colorSlot = kTitleFontColor;
  return title;
}

// Titles one placed stage, centred between left and right, and returns the y it was given. The
// result is 0 when nothing was placed, but also when the title landed at y = 0, so 0 does not
// prove that there is no title.
int FilterStageTitles(const CFilter& filter, Circuit& target, int gainPlaced, int k, int left, int right,
                      int bottom, int kind, int stageCount) {
  if (!filter.IsActive || !filter.SavePolynomialText) return 0;
  const FilterSpec& s = filter.Spec;
  const int c = StageCircuitOf(filter, k);
  std::string text;
  if (kind == kStageTitleGainAdjust) {
    text = StrSprintf("Stage %d:Gain Adjustment stage\r\n", k);
    // The gain of the adjustment stage lies in the slot after the last designed stage. The line is
    // left out when stageCount is 0 or that slot would be outside the array.
    if (stageCount != 0 && stageCount + 1 < kFilterStageSlots) {
      text += StrSprintf("Gain = %g\r\n", filter.Gain[static_cast<size_t>(stageCount + 1)]);
    }
  } else {
    if (kind != kStageTitlePlain && s.Response == kResponseElliptic &&
        (s.Type == kFilterBandpass || s.Type == kFilterNotch)) {
      text = StrSprintf("Stage %d\r\n%s", k, "MFB");
    } else if (kind == kStageTitleOdd) {
      // The six names of the odd stages lie in one run, three for low-pass and then three for
      // high-pass: OddHighPassStage = 1 gives index 4. The clamp keeps a bad setting inside the
      // run.
      const int odd = s.Type == kFilterLowPass ? s.OddLowPassStage : 3 + s.OddHighPassStage;
      text = StrSprintf("Stage %d:%s", k, kFilterNames[static_cast<size_t>(kFilterNameFirstOddStage + std::clamp(odd, 0, 5))]);
    } else {
      text = StrSprintf("Stage %d:%s", k, CircuitName(c).c_str());
    }
    // Stages count from 1 but StageText from 0. An empty text adds nothing, not even a line break,
    // and the line is a copy, so cutting its end leaves the filter unchanged.
    auto append = [&](int stage) {
      if (stage < 1 || stage > kFilterStageSlots) return;
      std::string line = filter.StageText[static_cast<size_t>(stage - 1)];
      if (line.empty()) return;
      CutTrailingLineEnd(line);
      text += "\r\n" + line;
    };
    // k counts placed stages, so a gain stage placed earlier is subtracted: with k = 3 and
    // gainPlaced = 1 the text is that of design stage 2, StageText[1].
    append(k - gainPlaced);
    if (kind == kStageTitleOdd) append(k + 1);
  }
  const auto [w, h] = TextExtentInGrid(target, text);
  // With left = 10, right = 50 and a width of 20, x is 20. A title wider than its stage sticks out
  // evenly on both sides until x would fall below 0.
  const int x = std::max(0, left + (right - left - w) / 2);
  int y = bottom + h + 2;
  if (y < 0) y = 0;
  GridTextItem* title = NewText(target, text, x, y);
  if (title == nullptr || y == 0) return 0;
  return y;
}

// Returns how far the caller must advance y, or 0 for a text of three characters or fewer, so a
// skipped block leaves no gap. For y = 10 and a height of 3 the text goes to 17 and the result is
// 5; a next block of height 2 then goes to 21, its own height plus 2 further on.
int AddFilterTextBlock(Circuit& target, std::string text, int x, int y) {
  if (text.size() <= 3) return 0;
  CutTrailingLineEnd(text);
  const int h = TextExtentInGrid(target, text).second;
  NewText(target, text, x, y + h + 4);
  return h + 2;
}

// The ideal text comes first, and the definitions follow only on request. They are the same texts
// that WriteFilterDefinitions puts into the text area.
void AddFilterTextBlocks(const CFilter& filter, Circuit& target, int x, int y, bool definitions) {
  if (!filter.SavePolynomialText) return;
  y += AddFilterTextBlock(target, filter.IdealText, x, y);
  if (!definitions) return;
  for (const std::string* text : {&filter.UDefineText, &filter.LowPassDefineText, &filter.TransformDefineText}) {
    y += AddFilterTextBlock(target, *text, x, y);
  }
}

namespace {

// The name a ".define" text defines (case ignored), or empty when the text is no definition.
std::string DefinedName(std::string_view text) {
  // The minimum of 8 characters makes the read of text[7] below valid.
  if (text.size() < 8 || !EqualsNoCase(text.substr(0, 7), ".define")) return {};
  size_t at = 7;
  if (text[at] != ' ' && text[at] != '\t') return {};
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // The name ends at the first character that is no letter, digit or underscore, so ".define LP(s)
  // 1" gives "LP".
  size_t end = at;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_')) ++end;
  return std::string(text.substr(at, end - at));
}

// Comments out the circuit's grid texts that define the name a ".define" text defines.
void CommentOutDefinition(Circuit& circuit, const std::string& define) {
  const std::string name = DefinedName(define);
  // Needed because DefinedName is also empty for ordinary texts: an empty name would match all of
  // them and comment them out.
  if (name.empty()) return;
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    // A text that already starts with "*" is no longer a definition to DefinedName, so a repeated
    // run adds no second mark.
    if (text->live == 1 && EqualsNoCase(DefinedName(text->text), name)) text->text.insert(0, 1, '*');
  }
}

}  // namespace

// Matching is by name alone, so call this before new definition blocks are placed in the same
// circuit; afterwards it could hit those as well.
void CommentOutGridTextDefinitions(const CFilter& filter, Circuit& circuit) {
  if (!filter.SavePolynomialText) return;
  for (const std::string* define : {&filter.UDefineText, &filter.LowPassDefineText, &filter.TransformDefineText}) {
    CommentOutDefinition(circuit, *define);
  }
}

void WriteFilterDefinitions(const CFilter& filter, Circuit& circuit) {
  if (!filter.SavePolynomialText) return;
  for (const std::string* define : {&filter.UDefineText, &filter.LowPassDefineText, &filter.TransformDefineText}) {
    // The name's line, a blank, then the value's lines joined.
    const size_t firstBreak = define->find("\r\n");
    std::string line = define->substr(0, firstBreak);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += ' ';
    if (firstBreak != std::string::npos) {
      for (char c : define->substr(firstBreak)) {
        if (c != '\r' && c != '\n') line += c;
      }
    }
    if (line.size() < 9 || !EqualsNoCase(std::string_view(line).substr(0, 8), ".define ")) continue;
    std::string name = line.substr(8);
    name = name.substr(0, name.find(' '));
    // An earlier definition of the name in the text is commented out.
    std::string& text = circuit.textArea;
    // Only rows that begin with the definition count, and the blank or tab required after the name
    // keeps "LP" from hitting "LP2". The "*" replaces the dot, so the length and the positions
    // still to be visited do not shift.
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      std::string_view row(text.data() + at, end - at);
      const std::string head = ".define " + name;
      if (row.size() > head.size() && EqualsNoCase(row.substr(0, head.size()), head) &&
          (row[head.size()] == ' ' || row[head.size()] == '\t')) {
        text[at] = '*';
      }
      at = end + 1;
    }
    // The new definition must start a row of its own. It is appended after the scan, which would
    // otherwise comment it out too.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += line + "\r\n";
  }
}

// Marks the first match only and returns 1, or 0 when there is none. Grid texts are searched only
// if the text has no match. The text is passed separately because WriteFilterModels works on a
// copy that may not be stored in the circuit yet.
int CommentOutModelStatement(Circuit& circuit, std::string& text, const std::string& name, const char* typeName) {
  for (size_t at = text.find(".MODEL"); at != std::string::npos; at = text.find(".MODEL", at + 6)) {
    if (MatchesModel(text, at, name, typeName, true)) {
      text[at] = '*';
      return 1;
    }
  }
  // Here blanks and tabs alone are skipped, so name and type must stand on the first line of the
  // grid text.
  for (GridTextItem* item = circuit.gridTexts.head; item != nullptr; item = item->next) {
    if (item->text.size() >= 6 && EqualsNoCase(std::string_view(item->text).substr(0, 6), ".MODEL") &&
        MatchesModel(item->text, 0, name, typeName, false)) {
      item->text[0] = '*';
      UpdateNodeNameFlag(*item);
      return 1;
    }
  }
  return 0;
}

// The step source model goes to the main circuit, the others to the target, which may be the same
// circuit. The statements gather in a local copy, and what is added to it is lost unless it is
// stored in textArea before the copy is reloaded or the function ends.
void WriteFilterModels(const CFilter& filter, Circuit& mainCircuit, Circuit& target) {
  const FilterSpec& s = filter.Spec;
  std::string text = mainCircuit.textArea;
  if (!text.empty()) text += "\r\n";
  // Case is ignored, so this also finds the "Step" written by an earlier run. It has to come
  // before the append, or it would comment out the new statement.
  CommentOutModelStatement(mainCircuit, text, "STEP", "PUL");
  text += ".MODEL Step PUL (vzero=0 vone=1 p1=0 p2=1p p3=1m p4=1.001m p5=10m)\r\n";
  // When both circuits are the same, the copy simply carries on with the step model in it and is
  // stored further down.
  if (&mainCircuit != &target) {
    mainCircuit.textArea = text;
    text = target.textArea;
    if (!text.empty()) text += "\r\n";
  }
  if (filter.IsActive) {
    CommentOutModelStatement(target, text, s.OpampModel, "OPA");
    // The definitions are collected from the circuit, not from the local copy, so the copy is
    // stored first; otherwise the statement just commented out would still count.
    target.textArea = text;
    bool found = false;
    // The model is looked for in definitions collected for this text alone.
    OneOffNetlistBuild collection;
    // An empty model name or a failed collection leaves found false, and the generic op amp
    // statement is written instead.
    if (!s.OpampModel.empty() && collection.CollectDefinitions(&target) == 0) {
      std::string upper = s.OpampModel;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      found = FindLibraryModel(CircuitDefinitions(target), kModelOpamp, upper) >= 0;
    }
    if (found) {
      WriteCircuitModelsText(target, s.OpampModel, kModelOpamp, collection.run.options.WIDTH);
      // The library text was written to the circuit, so the copy is read again; storing the old
      // copy at the end would drop it.
      text = target.textArea;
      // The min keeps the start position from wrapping below zero when the text is a single
      // character.
      if (!text.empty() && text.compare(text.size() - std::min<size_t>(2, text.size()), 2, "\r\n") != 0) {
        text += "\r\n";
      }
    } else {
      text += StrSprintf(".MODEL %s OPA (Level=1 A=1E8 RoutAC=.5m RoutDC=1m)\r\n", s.OpampModel.c_str());
    }
    target.netlistData.reset();
  }
  CommentOutModelStatement(target, text, "RM1", "RES");
  CommentOutModelStatement(target, text, "CM1", "CAP");
  text += StrSprintf(".MODEL RM1 RES (R=1 LOT=%s)\r\n", filter.ResistorValues.Tolerance.c_str());
  text += StrSprintf(".MODEL CM1 CAP (C=1 LOT=%s)\r\n", filter.CapacitorValues.Tolerance.c_str());
  if (!filter.IsActive) {
    CommentOutModelStatement(target, text, "IM1", "IND");
    text += StrSprintf(".MODEL IM1 IND (L=1 LOT=%s)\r\n", filter.InductorValues.Tolerance.c_str());
  }
  target.textArea = text;
}

// Rounds to one leading digit: 340 becomes 400 up and 300 down, and 950 becomes 1000 up. Rounding
// up always goes to the next step, so an exact 300 also becomes 400. Zero, negative numbers and
// NaN come back unchanged.
double RoundToOneDigit(double x, bool up) {
  if (!(x > 0)) return x;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  const double m = std::floor(x / p);
  return up ? (m + 1) * p : m * p;
}

// Returns the upper end first, then the lower, the order in which the range texts are written. A
// low-pass at 1000 Hz gives 100000 and 100.
std::pair<double, double> FilterPlotFrequencyRange(const CFilter& filter) {
  const FilterSpec& s = filter.Spec;
  const double F = s.ResultFrequency;
  double fmax = 0;
  double fmin = 0;
  switch (s.Type) {
    case kFilterDelay:
      fmax = 2 * F;
      fmin = 0.01 * F;
      break;
    case kFilterLowPass:
    case kFilterHighPass:
      fmax = 100 * F;
      fmin = 0.1 * F;
      break;
    default: {
      const bool mode1 = s.Mode[static_cast<size_t>(s.Type)] == 1;
      double a = F;
      double b = 0;
      double Q = s.BandNotchMode2.Q;
      if (mode1) {
        const BandMode1Spec& g = s.Type == kFilterBandpass ? s.BandPassMode1 : s.NotchMode1;
        a = g.CenterFreq;
        // Takes the wider band of each type, the stopband for a bandpass and the passband for a
        // notch, so the plot reaches past both edges.
        b = s.Type == kFilterBandpass ? g.Stopband : g.Passband;
        Q = b > 0 ? a / b : 0;
      } else {
        b = Q > 0 ? a / Q : 0;
      }
      // Above 2 the range is symmetrical about the centre. For a = 1000 and Q = 5, mode 1 gives
      // 1200 and 800 and mode 2 gives 1400 and 600. At Q = 2 the mode 2 formula would put the
      // lower end at 0.
      if (Q > 2) {
        if (mode1) {
          fmax = a + b;
          fmin = a - b;
        } else {
          fmax = a * (1 + 2 / Q);
          fmin = a * (1 - 2 / Q);
        }
        if (fmin <= 0.001) fmin = 0.001;
      } else if (Q > 0) {
        // For wide bands the edges lie a / Q apart with a as their geometric mean. With a = 1000
        // and Q = 1 they are about 618 and 1618; doubled and halved, then rounded outwards, they
        // give 4000 and 300.
        const double fL = a * (std::sqrt(4 * Q * Q + 1) - 1) / (2 * Q);
        const double fH = fL + a / Q;
        fmax = RoundToOneDigit(2 * fH, true);
        fmin = RoundToOneDigit(fL / 2, false);
      }
      break;
    }
  }
  if (fmin <= 0) fmin = 1.0;
  return {fmax, fmin};
}

void FilterPlotExpressions(const CFilter& filter, AnalysisSetups& setups) {
  AnalysisKindSetup& ac = setups.kinds[static_cast<size_t>(kKindAc)];
  const auto [fmax, fmin] = FilterPlotFrequencyRange(filter);
  ac.limits[kAcFrequencyRange] = StrSprintf("%.10g,%.10g", fmax, fmin);
  // This count must agree with the calls of fill below, which step through the rows without a
  // bounds check. A new curve has to be added in both places.
  const int rows = (filter.PlotGain ? (filter.SavePolynomialText ? 2 : 1) : 0) + (filter.PlotPhase ? 1 : 0) +
                   (filter.PlotGroupDelay ? 1 : 0);
  // On failure the frequency range is already set, while the rows' contents, the number of points
  // and the options are not written.
  if (ResizeWaveformRows(ac, rows) != 0) return;
  for (WaveformRow& row : ac.rows) row.options = kWaveformLinearY;
  // Doubling the output of a passive filter raises its gain curve by about 6 dB and leaves phase
  // and group delay as they are.
  const char* insert = filter.IsActive ? "" : "2*";
  static constexpr const char* kIdealNames[] = {"LP", "HP", "BP", "BR", "AP"};
  const std::string range = StrSprintf("%g,%g", fmax, fmin);
  // With separate plots and all three curves on, gain gets '1', phase '2' and group delay '3';
  // without gain, phase starts at '1'. Otherwise all rows share '1'.
  char group = '1';
  size_t at = 0;
  auto fill = [&](const std::string& y, char plotGroup) {
    WaveformRow& row = ac.rows[at++];
    row.xExpression = "f";
    row.yExpression = y;
    row.xRange = range;
    row.yRange = "AUTO";
    row.plotGroup = plotGroup;
  };
  if (filter.PlotGain) {
    fill(StrSprintf("DB(%sV(OUT))", insert), '1');
    // The ideal curve shares the plot of the gain for comparison. It depends on the same flag as
    // the definition texts, since its expression is a bare name that must be defined in the
    // circuit.
    if (filter.SavePolynomialText) {
      fill(StrSprintf("DB(%s)", kIdealNames[std::clamp(filter.Spec.Type, 0, 4)]), '1');
    }
    if (filter.SeparatePlots) ++group;
  }
  if (filter.PlotPhase) {
    fill(StrSprintf("PH(%sV(OUT))", insert), group);
    if (filter.SeparatePlots) ++group;
  }
  if (filter.PlotGroupDelay) fill(StrSprintf("GD(%sV(OUT))", insert), group);
  ac.limits[kAcPoints] = StrSprintf("%d", filter.NumberOfDataPoints);
  ac.options = kFilterAcOptions;
}
