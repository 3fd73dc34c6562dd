// The sections of a circuit file that carry the file's header and the circuit window's side:
// Main, Page, Text Area, Circuit, FontAndColor, Window Placement, Schematic, Tools, Printer, and
// the offsets of the analysis values (Condition Offsets), and the graphic objects of plots
// without an owner, kept as read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "circuit/node_numbering_offsets.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/circuit_sections.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/key_table.h"
#include "core/key_value_parsers.h"
#include "core/product_name.h"
#include "core/string_table.h"
#include "core/text_format.h"

namespace {

constexpr int kProductLineVCircuitWindowSections = 5351;  // "Quanterel V"
// The position is the analysis kind, 0 to 2. PageSection turns the letters back into the same
// numbers by hand, so the order here and the mapping there must stay the same.
constexpr std::array<char, 3> kKindLettersCircuitWindowSections = {'T', 'A', 'D'};

CircuitWindowData& Window(CCirIO& stream) { return stream.document->windowData; }
Circuit& TheCircuitCircuitWindowSections(CCirIO& stream) { return stream.document->circuit; }

// Takes the leading number only: "12abc" gives 12, and text without a number gives 0.
int ToInt(const std::string& value) { return std::atoi(value.c_str()); }

// Reads the key lines of a section the file holds once; keys the handler does not take are
// kept with the document and written back after the section's own keys.
template <class Handle>
int ReadKeys(CCirIO& stream, Handle handle) {
  std::string key;
  std::string value;
  // The loop ends when the stream gives no further line, be it the end of the section or a
  // failure; the error returned after it tells the two apart.
  while (stream.NextLine()) {
    stream.SplitLine(key, value);
    // The handler returns false for a key it does not know. The line must be kept before the next
    // NextLine, since KeepLine takes no argument and works on the line just read.
    if (!handle(key, value)) stream.KeepLine();
  }
  return stream.error();
}

// Up to `count` bytes exactly as they stand in the file, without line-end translation; fewer at
// the end of the file. The stream's error.
int ReadRawBytes(CCirIO& stream, size_t count, std::string& bytes) {
  bytes.clear();
  // The bytes come straight from the C stream below the line reader, so the call is right only
  // while that stream stands exactly where the wanted bytes begin.
  std::FILE* file = stream.stream();
  if (stream.error() != kOk || file == nullptr) return stream.error();
  for (size_t i = 0; i < count; ++i) {
    const int c = std::getc(file);
    // A file that ends early is no error here: a count of 500 with 120 bytes left gives 120 bytes
    // and kOk.
    if (c == EOF) break;
    bytes += static_cast<char>(c);
  }
  // getc returns EOF both at the end of the file and on a failed read; only ferror tells which one
  // stopped the loop.
  if (std::ferror(file)) stream.set_error(kErrorReadFailed);
  return stream.error();
}

// The text area's text of a Text Area section: exactly `length` bytes right after the Len line,
// without line-end translation (none for a length of 0 or less). The stream's error.
int TransferTextAreaText(CCirIO& stream, long length, std::string& text_area) {
  // The text is collected in a local first, so that a failed read leaves the document's text area
  // as it was. A length of 0 or less reads nothing and empties the text area.
  std::string text;
  if (length > 0) {
    if (ReadRawBytes(stream, static_cast<size_t>(length), text) != kOk) return stream.error();
  }
  text_area = std::move(text);
  return kOk;
}

// Skips the rest of the line that the raw text ends in (the line end written after it), so that
// the key lines are read again from the next line.
void ResyncTextStream(CCirIO& stream) {
  // After Len bytes the stream stands before the line end that TextAreaSection writes behind the
  // text. Without this step the next key read would start with the empty rest of that line.
  std::string rest;
  stream.ReadTextLine(rest);
}

// The value without line breaks (the line reader turns line-break marks into them): what a
// value that is not a text can hold, so that it is written back on one line.
std::string WithoutLineBreaks(std::string value) {
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  return value;
}

// Writes the key lines kept for the section the file holds once, after its own keys.
void WriteKeptKeys(CCirIO& stream, std::string_view name) {
  // Kept sections are found by their header with its brackets, so "Main" is looked up as "[Main]".
  // Nothing is written when no line was kept for it.
  const std::string header = "[" + std::string(name) + "]";
  if (const KeptLines::Section* section = stream.document->kept.Find(header)) {
    for (const std::string& line : section->lines) stream.WriteLineAsRead(line);
  }
}

// The key of a raw line as written (case kept), blanks removed.
std::string RawKey(const std::string& line) {
  // A line without '=' gives npos, and substr then takes the whole line. Blanks inside the name
  // stay: "  Zoom In = Yes" gives "Zoom In".
  std::string key = line.substr(0, line.find('='));
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
  while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.erase(0, 1);
  return key;
}

}  // namespace

// Screen size

namespace {
// Shared by all streams. 0 stands for no known screen: MainSection then writes the size the
// document was read with, and on reading reports no difference.
int32_t g_screen_width = 0;
int32_t g_screen_height = 0;
}  // namespace

void SetCircuitFileScreenSize(int32_t width, int32_t height) {
  g_screen_width = width;
  g_screen_height = height;
}

// Main

int MainSection(CCirIO& stream) {
  CircuitWindowData& window = Window(stream);
  // Any mode other than reading takes the writing branch; the other handlers below test the mode
  // in the same way.
  if (stream.mode() != kStreamRead) {
    stream.WriteSectionHeader("Main");
    if (stream.version() < kCircuitVersion600) {
      stream.WriteKeyText("FileType", "CIR");
      stream.WriteKeyVersion("Version", kCircuitVersion520);
      stream.WriteKeyText("Program", StringText(kProductLineVCircuitWindowSections));
    } else {
      stream.WriteFileHeader("CIR", kCircuitVersion600);
    }
    // Without a screen of its own (no display), the file keeps the screen it was read with.
    int32_t width = g_screen_width;
    int32_t height = g_screen_height;
    // Width and height are replaced together, so a half-known size such as 1920 by 0 is never
    // mixed with the size from the file.
    if (width <= 0 || height <= 0) {
      width = window.screenWidth;
      height = window.screenHeight;
    }
    stream.WriteKeyText("Screen", StrSprintf("%d,%d", width, height));
    if (stream.version() < kCircuitVersion600) {
      stream.WriteKeyText("QX5Version", "2.0");
    } else {
      stream.WriteKeyText("QNTRVersion", "6.2.1.0");
    }
    // The two counts are taken from the lists at the time of writing. The reader passes over them,
    // so on loading they neither limit nor check the number of items and texts.
    stream.WriteKeyInt("NLCnt", TheCircuitCircuitWindowSections(stream).items.count);
    stream.WriteKeyInt("TXCnt", TheCircuitCircuitWindowSections(stream).gridTexts.count);
    WriteKeptKeys(stream, "Main");
    return stream.error();
  }
  const int result = ReadKeys(stream, [&](const std::string& key, const std::string& value) {
    if (key == "FILETYPE") {
      // The outcome is stored rather than acted on, so a wrong type does not stop the section in
      // the middle; the check after the loop decides. If the key occurs twice, the last one
      // counts.
      stream.load.fileTypeSeen = EqualsNoCase(value, "CIR") || EqualsNoCase(value, "QX5.CIR");
    } else if (key == "VERSION") {
      stream.set_version(ParseVersionText(value));
    } else if (key == "SCREEN") {
      // Each NextCommaInt takes one field off the front of the view, so the order of the calls is
      // the order in the file: "1280,1024" gives width 1280, then height 1024.
      std::string_view fields = value;
      window.screenWidth = NextCommaInt(fields);
      window.screenHeight = NextCommaInt(fields);
      stream.load.screenDiffers = g_screen_width > 0 &&
                                  (window.screenWidth != g_screen_width || window.screenHeight != g_screen_height);
    } else if (key != "PROGRAM" && key != "QNTRVERSION" && key != "QX5VERSION" && key != "NLCNT" && key != "TXCNT") {
      // The keys named in the condition above are written afresh on each save. Reporting them as
      // taken stops ReadKeys from keeping them, which would put them in the next file twice.
      return false;
    }
    return true;
  });
  // This test comes before the result of the reading, so a section that breaks off before its
  // FileType line is reported as a bad format and not with the stream's error.
  if (!stream.load.fileTypeSeen) return kErrorBadFormat;
  return result;
}

// Page

namespace {

// Pages are only added, never removed. Asking for index 4 with two pages present makes five, with
// 2 to 4 blank. Names and window data lie in two lists under the same index, so the second is
// brought up to the length of the first.
void EnsurePage(CircuitDocument& document, size_t index) {
  if (document.circuit.pages.size() <= index) document.circuit.pages.resize(index + 1);
  if (document.windowData.pages.size() < document.circuit.pages.size()) {
    document.windowData.pages.resize(document.circuit.pages.size());
  }
}

}  // namespace

void WritePrintPreview(CCirIO& stream, const PrintPreviewSetting& setting, int kind) {
  // All five values must be at their defaults for the key to be left out; a setting that is off
  // but has a number other than 0 is still written, so its numbers survive a save.
  if (setting.on == 0 && std::all_of(setting.values.begin(), setting.values.end(), [](double v) { return v == 0; })) {
    return;
  }
  // The kind indexes the letters unchecked and must be 0 to 2. Kind 1, on, with 0, 0, 0.5 and 1
  // gives the key "A.PrintPreview" and the value "On,0,0,0.5,1".
  stream.WriteKeyText(StrSprintf("%c.PrintPreview", kKindLettersCircuitWindowSections[static_cast<size_t>(kind)]),
                      StrSprintf("%s,%.16g,%.16g,%.16g,%.16g", setting.on != 0 ? "On" : "Off", setting.values[0],
                                 setting.values[1], setting.values[2], setting.values[3]));
}

void ReadPrintPreview(std::string_view text, PrintPreviewSetting& setting) {
  // The On or Off word must be taken first: it moves the view on to the first number. The view is
  // the function's own copy, so the caller's text stays whole.
  setting.on = IsOn(NextCommaField(text));
  // The tile's fractions of the page are kept as the file has them (a file written back keeps
  // them); MapTileFractions holds them within the page where they become pixels.
  for (double& value : setting.values) value = NextCommaDouble(text);
}

int PageSection(CCirIO& stream) {
  CircuitDocument& document = *stream.document;
  if (stream.mode() != kStreamRead) {
    // A circuit without pages is given one, so the file has at least one Page section and both
    // lists can be indexed by the same number in the loop.
    EnsurePage(document, 0);
    for (size_t i = 0; i < document.circuit.pages.size(); ++i) {
      const PageWindowData& page = document.windowData.pages[i];
      stream.WriteSectionHeader("Page");
      stream.WriteKeyInt("Index", static_cast<int32_t>(i));
      stream.WriteKeyText("Name", document.circuit.pages[i].name);
      for (int kind = 0; kind < 3; ++kind) WritePrintPreview(stream, page.printPreview[static_cast<size_t>(kind)], kind);
      for (int pane = 0; pane < kSchematicPaneCount; ++pane) {
        const IntPoint& scroll = page.scroll[static_cast<size_t>(pane)];
        // A pane scrolled to (0, 0) gets no key; the reader's page data starts with zeros, so
        // leaving it out loses nothing.
        if (scroll.x != 0 || scroll.y != 0) stream.WriteKeyText(StrSprintf("SB %d", pane), StrSprintf("%d,%d", scroll.x, scroll.y));
      }
      stream.WriteKeyText("Grid", StrSprintf("%d,%d", page.lastPoint[0], page.lastPoint[1]));
      for (const std::string& line : page.keptLines) stream.WriteLineAsRead(line);
    }
    return stream.error();
  }
  EnsurePage(document, 0);
  // Keys that come before an Index line go to the last page there is. Index therefore has to be
  // the first key of a section, which is where the writer puts it.
  size_t current = document.circuit.pages.size() - 1;
  std::string key;
  std::string value;
  while (stream.NextLine()) {
    stream.SplitLine(key, value);
    std::string_view fields = value;
    if (key == "INDEX") {
      // A page number beyond what any schematic holds is a damaged file, not a page to make.
      const int index = std::max(ToInt(value), 0);
      // Negative numbers and text without a number have already become page 0. The upper limit is
      // tested before EnsurePage, as a huge index would otherwise make that many pages;
      // kMaxSchematicPage itself is still accepted.
      if (index > kMaxSchematicPage) return kErrorBadFormat;
      current = static_cast<size_t>(index);
      // Sections may come in any order and may leave gaps. An index met again goes on filling the
      // same page, with later values replacing earlier ones.
      EnsurePage(document, current);
    } else if (key == "NAME") {
      document.circuit.pages[current].name = value;
    } else if (key.size() == 4 && key.starts_with("SB ") && key[3] >= '0' && key[3] <= '3') {
      // The test above lets only the digits 0 to 3 through, which are exactly the panes of
      // kSchematicPaneCount; "SB 2" selects element 2. Both have to change if the number of panes
      // does.
      IntPoint& scroll = document.windowData.pages[current].scroll[static_cast<size_t>(key[3] - '0')];
      scroll.x = NextCommaInt(fields);
      scroll.y = NextCommaInt(fields);
    } else if (key == "GRID") {
      document.windowData.pages[current].lastPoint[0] = NextCommaInt(fields);
      document.windowData.pages[current].lastPoint[1] = NextCommaInt(fields);
    } else if (key.size() == 14 && key.substr(1) == ".PRINTPREVIEW" &&
               (key[0] == 'T' || key[0] == 'A' || key[0] == 'D')) {
      const size_t kind = key[0] == 'T' ? 0 : key[0] == 'A' ? 1 : 2;
      ReadPrintPreview(value, document.windowData.pages[current].printPreview[kind]);
    } else {
      // Kept with the page and not through KeepLine: Page sections repeat under one header, and
      // the document's kept lines are looked up by header alone, which would not tell the pages
      // apart.
      document.windowData.pages[current].keptLines.push_back(stream.last_raw_line());
    }
  }
  return stream.error();
}

// Text Area

int TextAreaSection(CCirIO& stream) {
  CircuitWindowData& window = Window(stream);
  Circuit& circuit = TheCircuitCircuitWindowSections(stream);
  if (stream.mode() != kStreamRead) {
    stream.WriteSectionHeader("Text Area");
    stream.WriteKeyFont("Font", window.textFont);
    stream.WriteKeyColor("Comment Color", static_cast<uint8_t>(window.textCommentColor));
    stream.WriteKeyColor("Background Color", static_cast<uint8_t>(window.textBackgroundColor));
    // The text goes byte for byte; its line breaks are CR LF, so that what the stream writes is
    // exactly Len bytes.
    std::string text;
    text.reserve(circuit.textArea.size());
    for (size_t i = 0; i < circuit.textArea.size(); ++i) {
      const char c = circuit.textArea[i];
      // Only a line feed without a carriage return before it gets one, so breaks that are already
      // CR LF are not doubled. "a\nb\r\nc" has 6 characters and becomes 7 bytes, and Len is then
      // 7. The test for i == 0 keeps the look back inside the text.
      if (c == '\n' && (i == 0 || circuit.textArea[i - 1] != '\r')) text += '\r';
      text += c;
    }
    // Len is taken from the converted text. The size of circuit.textArea would miss the added
    // carriage returns, and the reader would stop short and take the rest for key lines.
    stream.WriteKeyInt("Len", static_cast<int32_t>(text.size()));
    stream.Write(text);
    // This line end is not counted in Len; it closes the text so that kept keys start on a line of
    // their own, and ResyncTextStream skips it on reading.
    stream.Write("\n");
    WriteKeptKeys(stream, "Text Area");
    return stream.error();
  }
  std::string key;
  std::string value;
  while (stream.NextLine()) {
    stream.SplitLine(key, value);
    if (key == "FONT") {
      ParseFont(WithoutLineBreaks(value), window.textFont);
    } else if (key == "COMMENT COLOR") {
      window.textCommentColor = ParseColorIndex(value);
    } else if (key == "BACKGROUND COLOR") {
      window.textBackgroundColor = ParseColorIndex(value);
    } else if (key == "LEN") {
      const long length = std::strtol(value.c_str(), nullptr, 10);
      // The text has to be taken as soon as its Len line is seen: another NextLine first would
      // read part of it as a key. A Len value without a number counts as 0 and gives an empty
      // text.
      if (TransferTextAreaText(stream, length, circuit.textArea) != kOk) return stream.error();
      ResyncTextStream(stream);
    } else {
      stream.KeepLine();
    }
  }
  return stream.error();
}

// Circuit and FontAndColor

namespace {

// The rows hold pointers into the document, so reading through the table changes the document at
// once and the table must not outlive it. Each key type must fit its field: kColorByte rows point
// to uint8_t, kColorIndex rows to int32_t. The array size must equal the number of rows, as a
// larger one would leave blank rows at the end.
std::array<CIOList, 30> CircuitKeyTable(CircuitWindowData& w, Circuit& c) {
  return {{
      {"WinBackGround Color", &w.backgroundColor, KeyType::kColorIndex},
      {"Grid Text Color", &c.gridTextFont, KeyType::kFont},
      {"Object Default", &c.objectDefaultFont, KeyType::kFont},
      {"Component Color", &w.componentColor, KeyType::kColorByte},
      {"Attribute Text", &c.attributeTextFont, KeyType::kFont},
      {"Wire Color", &w.wireColor, KeyType::kColorByte},
      {"Select Color", &w.selectColor, KeyType::kColorIndex},
      {"Pin Color", &w.pinColor, KeyType::kColorByte},
      {"Select Box Color", &w.selectBoxColor, KeyType::kColorIndex},
      {"Node Number", &w.nodeNumberFont, KeyType::kFont},
      {"Node Voltage Color", &w.nodeVoltageColor, KeyType::kColorByte},
      {"Current", &w.currentFont, KeyType::kFont},
      {"Power/Condition", &w.powerConditionFont, KeyType::kFont},
      {"Digital Path Color", &w.digitalPathColor, KeyType::kColorIndex},
      {"Title Block", &w.titleBlockFont, KeyType::kFont},
      {"Digital 0 Color", &w.digitalStateColors[0], KeyType::kColorIndex},
      {"Digital R Color", &w.digitalStateColors[1], KeyType::kColorIndex},
      {"Digital F Color", &w.digitalStateColors[2], KeyType::kColorIndex},
      {"Digital 1 Color", &w.digitalStateColors[3], KeyType::kColorIndex},
      {"Digital X Color", &w.digitalStateColors[4], KeyType::kColorIndex},
      {"Digital Z Color", &w.digitalStateColors[5], KeyType::kColorIndex},
      {"Window Placement", &w.circuitPlacement, KeyType::kPlacement},
      {"Window Placement in Analysis", &w.circuitInAnalysisPlacement, KeyType::kPlacement},
      {"Window Placement in Probe", &w.circuitInProbePlacement, KeyType::kPlacement},
      {"TitleBlock Field_1", &w.titleBlockFields[0], KeyType::kHeapText},
      {"TitleBlock Field_2", &w.titleBlockFields[1], KeyType::kHeapText},
      {"TitleBlock Field_3", &w.titleBlockFields[2], KeyType::kHeapText},
      {"TitleBlock Field_4", &w.titleBlockFields[3], KeyType::kHeapText},
      {"TitleBlock Field_5", &w.titleBlockFields[4], KeyType::kHeapText},
      {"TitleBlock One Title", &w.titleBlockOneTitle, KeyType::kTrueFalse},
  }};
}

int32_t g_scale_color = 1;  // FontAndColor's ScaleColor: always written On, never kept

// Many rows point to the same fields as the Circuit table under other key names: "Wire" here and
// "Wire Color" there both set wireColor. In a file with both sections, the one read later decides.
std::array<CIOList, 20> FontAndColorKeyTable(CircuitWindowData& w, Circuit& c) {
  return {{
      {"Circuit Background", &w.backgroundColor, KeyType::kColorIndex},
      {"Grid Text", &c.gridTextFont, KeyType::kFont},
      {"Circuit Object", &c.objectDefaultFont, KeyType::kFont},
      {"Component", &w.componentColor, KeyType::kColorByte},
      {"Attribute Text", &c.attributeTextFont, KeyType::kFont},
      {"Wire", &w.wireColor, KeyType::kColorByte},
      {"Select", &w.selectColor, KeyType::kColorIndex},
      {"Pin", &w.pinColor, KeyType::kColorByte},
      {"Box Region", &w.selectBoxColor, KeyType::kColorIndex},
      {"Node Number", &w.nodeNumberFont, KeyType::kFont},
      {"Node Voltage", &w.nodeVoltageColor, KeyType::kColorByte},
      {"Digital Path", &w.digitalPathColor, KeyType::kColorIndex},
      {"Title Block", &w.titleBlockFont, KeyType::kFont},
      {"Analysis Text", &w.analysisTextFont, KeyType::kFont},
      {"Analysis Grid Color", &w.analysisGridColor, KeyType::kColorByte},
      {"Analysis Graph Background", &w.analysisGraphBackground, KeyType::kColorByte},
      {"Analysis Object", &w.analysisObjectFont, KeyType::kFont},
      {"Analysis Window Background", &w.analysisWindowBackground, KeyType::kColorIndex},
      {"NumOut", &w.numericOutputFont, KeyType::kFont},
      {"ScaleColor", &g_scale_color, KeyType::kOnOff},
  }};
}

template <size_t N>
int KeyTableSection(CCirIO& stream, const char* name, std::array<CIOList, N> table) {
  if (stream.mode() != kStreamRead) {
    // The ScaleColor row writes whatever this variable holds, so it is set before the table goes
    // out. For the Circuit table, which has no such row, it changes nothing.
    g_scale_color = 1;
    stream.WriteSectionHeader(name);
    stream.WriteKeyTable(table);
    WriteKeptKeys(stream, name);
    return stream.error();
  }
  return ReadKeys(stream, [&](const std::string& key, const std::string& value) {
    // The search only decides how the value is passed on. Rows of the text types keep their line
    // breaks, so a title block field can have several lines; values of the other types lose them
    // first.
    for (const CIOList& row : table) {
      if (EqualsNoCase(row.key, key) && row.type != KeyType::kHeapText && row.type != KeyType::kTextBuffer) {
        return ReadKeyTable(table, key, WithoutLineBreaks(value)) != 0;
      }
    }
    // Reached by text rows and by keys that no row has. For the latter ReadKeyTable gives 0, and
    // ReadKeys keeps the line.
    return ReadKeyTable(table, key, value) != 0;
  });
}

}  // namespace

int CircuitSection(CCirIO& stream) {
  return KeyTableSection(stream, "Circuit", CircuitKeyTable(Window(stream), TheCircuitCircuitWindowSections(stream)));
}

int FontAndColorSection(CCirIO& stream) {
  const int result = KeyTableSection(stream, "FontAndColor", FontAndColorKeyTable(Window(stream), TheCircuitCircuitWindowSections(stream)));
  // A file with ScaleColor=Off has just put 0 into the shared variable through its row; this sets
  // it back so that the value does not outlast the section.
  g_scale_color = 1;
  return result;
}

int WindowPlacementSection(CCirIO& stream) {
  CircuitWindowData& w = Window(stream);
  // One list serves both directions, so a key cannot be written under one name and read under
  // another. "ProbeC" is the circuit window in probe mode, "ProbeA" the analysis window.
  const std::array<std::pair<const char*, WindowPlacement*>, 5> rows = {{
      {"Circuit", &w.circuitPlacement},
      {"CircuitA", &w.circuitInAnalysisPlacement},
      {"Analysis", &w.analysisPlacement},
      {"ProbeC", &w.circuitInProbePlacement},
      {"ProbeA", &w.analysisInProbePlacement},
  }};
  if (stream.mode() != kStreamRead) {
    stream.WriteSectionHeader("Window Placement");
    for (const auto& [key, placement] : rows) stream.WriteKeyPlacement(key, *placement);
    WriteKeptKeys(stream, "Window Placement");
    return stream.error();
  }
  return ReadKeys(stream, [&](const std::string& key, const std::string& value) {
    for (const auto& [name, placement] : rows) {
      // The names are in mixed case for writing while the split keys are compared in upper case
      // elsewhere, so the comparison has to ignore case.
      if (EqualsNoCase(key, name)) {
        ParsePlacement(value, *placement);
        return true;
      }
    }
    return false;
  });
}

// Schematic and Tools

double ScaleForVersion5(double scale) {
  // The product is cut, not rounded, to find thirds whatever their last digits: 2.6667 gives 266
  // and becomes 2, 1.3333 gives 133 and becomes 1, 0.6667 gives 66 and becomes 0.5. Other scales,
  // such as 1.5, pass unchanged.
  const int hundredths = static_cast<int>(scale * 100);
  if (hundredths == 266) return 2.0;
  if (hundredths == 133) return 1.0;
  if (hundredths == 66) return 0.5;
  return scale;
}

int SchematicSection(CCirIO& stream) {
  CircuitWindowData& w = Window(stream);
  if (stream.mode() != kStreamRead) {
    stream.WriteSectionHeader("Schematic");
    for (size_t i = 0; i < kSchematicPaneCount; ++i) {
      stream.WriteKeyInt(StrSprintf("Page %zu", i), w.panePage[i]);
      // First tab and tab size are written only when above 0; without the key the reader leaves
      // the field at its starting value of 0. The pane's page has no such default and is written
      // each time.
      if (w.firstTab[i] > 0) stream.WriteKeyInt(StrSprintf("FirstTab %zu", i), w.firstTab[i]);
      if (w.tabSize[i] > 0) stream.WriteKeyInt(StrSprintf("TabSize %zu", i), w.tabSize[i]);
    }
    stream.WriteKeyInt("Splitter.xs", w.splitterX);
    stream.WriteKeyInt("Splitter.ys", w.splitterY);
    stream.WriteKeyInt("TextQuad", w.textQuad);
    // Only the number in the file is changed for 5.20; w.scale keeps its value, so saving in the
    // older version does not alter the open circuit.
    stream.WriteKeyDouble("Scale", stream.version() < kCircuitVersion600 ? ScaleForVersion5(w.scale) : w.scale);
    stream.WriteKeyDouble("PrinterScale", w.printScale);
    // Bit 0x2 is dropped here and again on reading, so it passes neither way through a file: flags
    // of 7 are written as 5.
    stream.WriteKeyInt("View", w.viewFlags & ~0x2);
    WriteKeptKeys(stream, "Schematic");
    // ToolsSection takes no tool bar as an argument and finds it through toolsOwner. The pointer
    // is set for this one call and cleared afterwards, so a later call in write mode without an
    // owner writes nothing.
    stream.toolsOwner = &w.tools;
    ToolsSection(stream);
    stream.toolsOwner = nullptr;
    return stream.error();
  }
  // In read mode the pointer stays set after the return: the Tools section has its own header and
  // is read by a later call, which then fills this circuit's tool bar.
  stream.toolsOwner = &w.tools;
  return ReadKeys(stream, [&](const std::string& key, const std::string& value) {
    for (size_t i = 0; i < kSchematicPaneCount; ++i) {
      if (key == StrSprintf("PAGE %zu", i)) {
        w.panePage[i] = ToInt(value);
        return true;
      }
      if (key == StrSprintf("FIRSTTAB %zu", i)) {
        w.firstTab[i] = ToInt(value);
        return true;
      }
      if (key == StrSprintf("TABSIZE %zu", i)) {
        w.tabSize[i] = ToInt(value);
        return true;
      }
    }
    if (key == "SPLITTER.XS") {
      w.splitterX = ToInt(value);
    } else if (key == "SPLITTER.YS") {
      w.splitterY = ToInt(value);
    } else if (key == "TEXTQUAD") {
      w.textQuad = ToInt(value);
    } else if (key == "SCALE") {
      const double scale = std::strtod(value.c_str(), nullptr);
      // strtod also accepts words such as "inf" and "nan"; those become 1, so that no such value
      // reaches the drawing scale.
      w.scale = std::isfinite(scale) ? scale : 1.0;
      // Set for any Scale key, even one whose value was replaced by 1. It records that the file
      // had the key, which the scale alone cannot show, as 1 is also the default.
      w.scaleStored = true;
    } else if (key == "PRINTERSCALE") {
      const double scale = std::strtod(value.c_str(), nullptr);
      w.printScale = std::isfinite(scale) ? scale : 1.0;
    } else if (key == "VIEW") {
      w.viewFlags = ToInt(value) & ~0x2;
    } else {
      return false;
    }
    return true;
  });
}

int ToolsSection(CCirIO& stream) {
  // The cast is unchecked, so whoever sets toolsOwner must make it point to a ToolBarState.
  auto* tools = static_cast<ToolBarState*>(stream.toolsOwner);
  if (stream.mode() != kStreamRead) {
    // Files older than 6.00 get no Tools section, even when there is an owner.
    if (tools == nullptr || stream.version() < kCircuitVersion600) return stream.error();
    stream.WriteSectionHeader("Tools");
    stream.WriteKeyText("Pos", tools->top != 0 ? "Top" : "Left");
    for (const auto& [name, shown] : tools->buttons) stream.WriteKeyYesNo(name, shown);
    return stream.error();
  }
  // Tool-bar keys before any section that owns a tool bar belong to nothing: skipped (kept, they
  // would be written after the section that owns a tool bar, and change it).
  if (tools == nullptr) {
    // With no place for kept lines, the skipped section leaves no trace. The document's store has
    // to be put back before returning, whatever the result, or later sections would lose their
    // unknown keys.
    stream.SetKeptLines(nullptr);
    const int result = stream.SkipSection();
    stream.SetKeptLines(&stream.document->kept);
    return result;
  }
  // A second Tools section for the same owner replaces the buttons of the first and does not add
  // to them.
  tools->buttons.clear();
  std::string key;
  std::string value;
  while (stream.NextLine()) {
    stream.SplitLine(key, value);
    if (key == "POS") {
      // Any word other than Top puts the bar on the left, which is written back as "Left".
      tools->top = EqualsNoCase(value, "Top") ? 1 : 0;
    } else if (!key.empty()) {
      // The name is taken from the raw line because the split key has lost its case, and the
      // button is written back under this name. Any key other than Pos counts as a button, so this
      // section keeps no unknown lines.
      tools->buttons.emplace_back(RawKey(stream.last_raw_line()), IsYes(value));
    }
  }
  return stream.error();
}

// Printer

int PrinterSection(CCirIO& stream) {
  CircuitWindowData& w = Window(stream);
  if (stream.mode() != kStreamRead) {
    stream.WriteSectionHeader("Printer");
    for (size_t kind = 0; kind < 3; ++kind) {
      // Both keys are written for each kind, also when the answer is No, so the file states every
      // setting and the reader need not rely on defaults.
      stream.WriteKeyYesNo(StrSprintf("%c.AutoTile", kKindLettersCircuitWindowSections[kind]), w.printAutoTile[kind]);
      stream.WriteKeyYesNo(StrSprintf("%c.BlackBorder", kKindLettersCircuitWindowSections[kind]), w.printBlackBorder[kind]);
    }
    WriteKeptKeys(stream, "Printer");
    return stream.error();
  }
  return ReadKeys(stream, [&](const std::string& key, const std::string& value) {
    for (size_t kind = 0; kind < 3; ++kind) {
      // The letter is already upper case; only the word after the dot differs from the written
      // form, so kind 2 is written as "D.AutoTile" and found here as "D.AUTOTILE".
      if (key == StrSprintf("%c.AUTOTILE", kKindLettersCircuitWindowSections[kind])) {
        w.printAutoTile[kind] = IsYes(value);
        return true;
      }
      if (key == StrSprintf("%c.BLACKBORDER", kKindLettersCircuitWindowSections[kind])) {
        w.printBlackBorder[kind] = IsYes(value);
        return true;
      }
    }
    return false;
  });
}

// Sections whose data lives elsewhere.

int AObjectSection(CCirIO& stream) {
  // The plot objects belong to the plot sections that own them; without an owner (the plot
  // sections are read as kept blocks) the section is kept whole.
  return stream.mode() == kStreamRead ? KeepCircuitSection(stream) : stream.error();
}

// Gives the node offsets the same form as the other section handlers, which take the stream alone,
// by passing on the circuit's nodes.
int NodeOffsetsFileSection(CCirIO& stream) { return NodeOffsetsSection(stream, TheCircuitCircuitWindowSections(stream).nodes); }

int ConditionOffsetsSection(CCirIO& stream) {
  // Calls the overload with three parameters, not itself; the labels come from the document and
  // the circuit is passed along with them.
  return ConditionOffsetsSection(stream, stream.document->valueLabels, TheCircuitCircuitWindowSections(stream));
}
