// Analysis, DSP and TF sections: the analysis plot window's settings, the DSP settings of the
// transient, AC and DC analyses, and the transfer function's saved choices.
#include <string_view>

#include "circuitfiles/analysis_section_keys.h"
#include "circuitfiles/analysis_sections.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/kept_plot_sections.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/text_format.h"
#include "core/text_stream.h"
#include "engine/analysis_limits.h"

namespace {

// Indexed by analysis kind, and used for both writing and matching keys. The DSP functions index
// it too, so kDspKindCount must not exceed its size.
constexpr char kKindLettersAnalysisSectionsWindow[kAnalysisKindCount] = {'T', 'A', 'D'};

// Joins the kind's letter and a name that brings its own point: kind 0 with ".Max" gives "T.Max".
std::string KindKey(int kind, std::string_view name) { return std::string(1, kKindLettersAnalysisSectionsWindow[kind]) + std::string(name); }

// Gathers the section from two places, the analysis settings in the file data and the placements,
// fonts and colors in the document's window data. The tools and the kept object sections follow
// it.
void WriteAnalysisWindow(CCirIO& stream) {
  AnalysisWindowSettings& w = FileData(stream).window;
  const CircuitWindowData& c = stream.document->windowData;
  stream.WriteSectionHeader("Analysis");
  if (IsVersion6(stream)) {
    stream.WriteKeyPlacement("Window Placement", c.analysisPlacement);
    stream.WriteKeyPlacement("Window Placement in Probe", c.analysisInProbePlacement);
    stream.WriteKeyText("Num Out Header Left", w.numericOutputHeaders[0]);
    stream.WriteKeyText("Num Out Header Center", w.numericOutputHeaders[1]);
    stream.WriteKeyText("Num Out Header Right", w.numericOutputHeaders[2]);
    stream.WriteKeyInt("Num Out Delimiter", w.numericOutputDelimiter);
    // A title is written only when it was set by hand; with AutoTitle on, the stored text is left
    // out.
    if (!w.autoTitle) stream.WriteKeyText("Title", w.title);
    stream.WriteKeyYesNo("AutoTitle", w.autoTitle);
    stream.WriteKeyFont("Analysis Text", c.analysisTextFont);
    stream.WriteKeyColor("Analysis Grid Color", c.analysisGridColor);
    stream.WriteKeyColor("Analysis Graph Background", c.analysisGraphBackground);
    stream.WriteKeyFont("Object Default", c.analysisObjectFont);
    stream.WriteKeyColor("Analysis Window Background", static_cast<uint8_t>(c.analysisWindowBackground));
    stream.WriteKeyFont("NumOut", c.numericOutputFont);
    stream.WriteKeyOnOff("ScaleColor", 1);
    stream.WriteKeyColor("Select Color", static_cast<uint8_t>(w.selectColor));
    stream.WriteKeyColor("Select Box Color", static_cast<uint8_t>(w.selectBoxColor));
    stream.WriteKeyBool("Tracker Intercept", w.trackerIntercept);
    stream.WriteKeyBool("Tracker Mouse", w.trackerMouse);
    stream.WriteKeyBool("Tracker Cursor", w.trackerCursor);
  }
  stream.WriteKeyInt("AnimateWait", w.animateWait);
  stream.WriteKeyInt("AnimateWaitTime", w.animateWaitTime);
  stream.WriteKeyYesNo("Same Y Scales", w.sameYScales);
  // Separate loops fix the order of the keys: Save_For_Future for all kinds first, then the two
  // Reduce keys kind by kind, then the print previews.
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    stream.WriteKeyYesNo(KindKey(kind, ".Save_For_Future"), w.saveForFuture[static_cast<size_t>(kind)]);
  }
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    stream.WriteKeyInt(KindKey(kind, ".Reduce_Display"), w.reduceDisplay[static_cast<size_t>(kind)]);
    stream.WriteKeyInt(KindKey(kind, ".Reduce_Save"), w.reduceSave[static_cast<size_t>(kind)]);
  }
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    WritePrintPreview(stream, w.printPreview[static_cast<size_t>(kind)], kind);
  }
  // ToolsSection takes only the stream, so toolsOwner tells it whose tools to write. It is cleared
  // right after, so that a later tools section is not tied to this window.
  stream.toolsOwner = &w.tools;
  ToolsSection(stream);
  stream.toolsOwner = nullptr;
  WriteVerbatimSections(stream, w.objects);
}

// Handles keys made of a kind letter, a point and a name. "A.REDUCE_SAVE" splits into kind 1 and
// ".REDUCE_SAVE". A key of another shape, letter or name is reported as unknown.
KeyUse ReadKindKey(AnalysisWindowSettings& w, const std::string& key, const std::string& value) {
  if (key.size() < 2 || key[1] != '.') return KeyUse::kUnknown;
  int kind = -1;
  for (int k = 0; k < kAnalysisKindCount; ++k) {
    if (key[0] == kKindLettersAnalysisSectionsWindow[k]) kind = k;
  }
  if (kind < 0) return KeyUse::kUnknown;
  // Keeps the point in the rest, so the names below begin with it. The view points into key, which
  // outlives it.
  const std::string_view rest = std::string_view(key).substr(1);
  const size_t i = static_cast<size_t>(kind);
  if (rest == ".PRINTPREVIEW") {
    ReadPrintPreview(value, w.printPreview[i]);
  } else if (rest == ".REDUCE_DISPLAY") {
    w.reduceDisplay[i] = DecimalInt32(value);
  } else if (rest == ".REDUCE_SAVE") {
    w.reduceSave[i] = DecimalInt32(value);
  } else if (rest == ".SAVE_FOR_FUTURE") {
    w.saveForFuture[i] = IsYes(value);
  } else {
    return KeyUse::kUnknown;
  }
  return KeyUse::kKnown;
}

// Reads the section's own keys first and then the sections that follow it and belong to the
// window.
int ReadAnalysisWindow(CCirIO& stream) {
  AnalysisWindowSettings& w = FileData(stream).window;
  CircuitWindowData& c = stream.document->windowData;
  // Sections read later take their owner from the stream, so this resets the kind to transient and
  // drops any performance owner left by an earlier section.
  stream.analysisKind = kKindTransient;
  stream.performanceOwner = nullptr;
  const int result = ReadSectionKeys(stream, [&](const std::string& key, const std::string& value) {
    if (key == "WINDOW PLACEMENT") {
      ParsePlacement(value, c.analysisPlacement);
    } else if (key == "WINDOW PLACEMENT IN PROBE") {
      ParsePlacement(value, c.analysisInProbePlacement);
    } else if (key == "NUM OUT HEADER LEFT") {
      w.numericOutputHeaders[0] = value;
    } else if (key == "NUM OUT HEADER CENTER") {
      w.numericOutputHeaders[1] = value;
    } else if (key == "NUM OUT HEADER RIGHT") {
      w.numericOutputHeaders[2] = value;
    } else if (key == "NUM OUT DELIMITER") {
      w.numericOutputDelimiter = DecimalInt32(value);
    } else if (key == "TITLE") {
      w.title = value;
    } else if (key == "AUTOTITLE") {
      w.autoTitle = IsYes(value);
    } else if (key == "ANALYSIS TEXT") {
      ParseFont(value, c.analysisTextFont);
    } else if (key == "OBJECT DEFAULT") {
      ParseFont(value, c.analysisObjectFont);
    } else if (key == "NUMOUT") {
      ParseFont(value, c.numericOutputFont);
    } else if (key == "ANALYSIS GRID COLOR") {
      c.analysisGridColor = static_cast<uint8_t>(ParseColorIndex(value));
      // Besides the color itself, a bit records that the file named it, so a color that was read
      // can be told from one left at its default. The other plot colors below do the same.
      w.colorKeys |= kPlotKeyGrid;
    } else if (key == "ANALYSIS GRAPH BACKGROUND") {
      c.analysisGraphBackground = static_cast<uint8_t>(ParseColorIndex(value));
      w.colorKeys |= kPlotKeyGraphBackground;
    } else if (key == "ANALYSIS WINDOW BACKGROUND") {
      c.analysisWindowBackground = ParseColorIndex(value);
      w.colorKeys |= kPlotKeyWindowBackground;
    } else if (key == "SELECT COLOR") {
      w.selectColor = ParseColorIndex(value);
      w.colorKeys |= kPlotKeySelect;
    } else if (key == "SELECT BOX COLOR") {
      w.selectBoxColor = ParseColorIndex(value);
      w.colorKeys |= kPlotKeySelectBox;
    } else if (key == "SCALECOLOR") {
      // Always on; nothing to keep.
    } else if (key == "ANIMATEWAIT") {
      w.animateWait = DecimalInt32(value);
    } else if (key == "ANIMATEWAITTIME") {
      w.animateWaitTime = DecimalInt32(value);
    } else if (key == "SAME Y SCALES") {
      w.sameYScales = IsYes(value);
    } else if (key == "TRACKER INTERCEPT") {
      w.trackerIntercept = IsTrue(value);
    } else if (key == "TRACKER MOUSE") {
      w.trackerMouse = IsTrue(value);
    } else if (key == "TRACKER CURSOR") {
      w.trackerCursor = IsTrue(value);
    } else {
      // Keys that are not the window's own may still be per-kind keys; ReadKindKey decides whether
      // the key is known at all.
      return ReadKindKey(w, key, value);
    }
    return KeyUse::kKnown;
  });
  // A nonzero result returns at once, before the old objects are cleared or any following section
  // is read.
  if (result != 0) return result;
  // The window's tool bar and graphic objects follow its section.
  w.objects.clear();
  stream.toolsOwner = &w.tools;
  int error = ReadFollowingSections(stream, w.objects, false);
  // Cleared before the error is returned, so the stream does not keep the pointer after a failed
  // read either.
  stream.toolsOwner = nullptr;
  return error;
}

// For each kind written, the status always goes out, while empty texts are left out.
int WriteDsp(CCirIO& stream) {
  const auto& dsp = FileData(stream).dsp;
  stream.WriteSectionHeader("DSP");
  for (int kind = 0; kind < kDspKindCount; ++kind) {
    const DspSettings& settings = dsp[static_cast<size_t>(kind)];
    // The DC window is written only once it was set, so files without one stay as they were.
    if (kind == kKindDc && settings == DspSettings{}) continue;
    stream.WriteKeyOnOff(KindKey(kind, ".Status"), settings.on);
    if (!settings.maximum.empty()) stream.WriteKeyText(KindKey(kind, ".Max"), settings.maximum);
    if (!settings.minimum.empty()) stream.WriteKeyText(KindKey(kind, ".Min"), settings.minimum);
    if (!settings.points.empty()) stream.WriteKeyText(KindKey(kind, ".NPts"), settings.points);
  }
  return stream.error();
}

// Tries each kind in turn by building its full key, such as "A.MAX" for kind 1. A key that fits no
// kind falls out of the loop as unknown.
int ReadDsp(CCirIO& stream) {
  auto& dsp = FileData(stream).dsp;
  return ReadSectionKeys(stream, [&](const std::string& key, const std::string& value) {
    for (int kind = 0; kind < kDspKindCount; ++kind) {
      DspSettings& settings = dsp[static_cast<size_t>(kind)];
      // Texts are cut to kDspTextLength characters; shorter ones pass whole. The status is read
      // from the uncut value.
      const std::string text = value.substr(0, kDspTextLength);
      if (key == KindKey(kind, ".STATUS")) {
        settings.on = IsOn(value);
      } else if (key == KindKey(kind, ".MAX")) {
        settings.maximum = text;
      } else if (key == KindKey(kind, ".MIN")) {
        settings.minimum = text;
      } else if (key == KindKey(kind, ".NPTS")) {
        settings.points = text;
      } else {
        // No name fits for this kind, so the search goes on with the next letter.
        continue;
      }
      return KeyUse::kKnown;
    }
    return KeyUse::kUnknown;
  });
}

int WriteTf(CCirIO& stream) {
  // The section exists only in version 6 files; for others nothing is written and the stream's
  // present error state is returned.
  if (!IsVersion6(stream)) return stream.error();
  const TransferFunctionSettings& tf = FileData(stream).transferFunction;
  stream.WriteSectionHeader("TF");
  // Every output uses the same key without an index, and empty ones are skipped. Gaps therefore
  // close up on reading: an output in the second slot after an empty first one comes back in the
  // first.
  for (const std::string& output : tf.outputs) {
    if (!output.empty()) stream.WriteKeyText("Output", output);
  }
  stream.WriteKeyText("Input Source", tf.inputSource);
  stream.WriteKeyBool("Place Text", tf.placeText);
  return stream.error();
}

int ReadTf(CCirIO& stream) {
  TransferFunctionSettings& tf = FileData(stream).transferFunction;
  // Counts the outputs met so far. The lambda holds it by reference, so it carries over from one
  // key to the next and starts at 0 for each section.
  size_t next_output = 0;
  return ReadSectionKeys(stream, [&](const std::string& key, const std::string& value) {
    if (key == "OUTPUT") {
      // Outputs beyond the number of slots are dropped, but the key still counts as known.
      if (next_output < tf.outputs.size()) tf.outputs[next_output++] = value;
    } else if (key == "INPUT SOURCE") {
      // Cut to kTransferInputLength characters; a shorter name is kept whole.
      tf.inputSource = value.substr(0, kTransferInputLength);
    } else if (key == "PLACE TEXT") {
      tf.placeText = IsTrue(value);
    } else {
      return KeyUse::kUnknown;
    }
    return KeyUse::kKnown;
  });
}

}  // namespace

// The stream's mode picks the direction. When writing, the result is the error state the stream
// has gathered, as the writer itself returns nothing.
int AnalysisSection(CCirIO& stream) {
  if (stream.mode() == kStreamRead) return ReadAnalysisWindow(stream);
  WriteAnalysisWindow(stream);
  return stream.error();
}

int DspSection(CCirIO& stream) { return stream.mode() == kStreamRead ? ReadDsp(stream) : WriteDsp(stream); }

int TfSection(CCirIO& stream) { return stream.mode() == kStreamRead ? ReadTf(stream) : WriteTf(stream); }
