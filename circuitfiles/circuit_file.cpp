/*
 * Loads and saves whole schematic circuit files by running section handlers that share one CCirIO
 * stream. A load passes from LoadCircuitIntoWindow to ReadCircuitFile, which reads the header and
 * then takes either the sectioned or the record-format route; the sectioned one loops over a name
 * table and repairs the document afterwards. The section name left in the stream hands control
 * from one handler to the next, so a handler must stop at the next header. A save calls the
 * handlers in write mode in a fixed order and appends the kept sections last. In both directions
 * stream.document has to be set before a handler runs.
 */
#include "circuitfiles/circuit_file.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <vector>

#include "circuit/node_numbering.h"
#include "circuitfiles/analysis_section_support.h"
#include "circuitfiles/analysis_sections.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/old_circuit_file.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/key_value_parsers.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/text_edit.h"
#include "engine/run_status.h"

namespace {

constexpr int kProductLineV = 5351;   // "Quanterel V"
constexpr int kMakerLine = 5350;      // the maker's name
constexpr char kProductLineIV[] = "Quanterel IV";
// Face names read from a file are cut to one less than this, 31 characters.
constexpr size_t kFaceNameSize = 32;

// Names are compared whole, so "Monte Carlo" and "Monte Carlo Options" cannot be mixed up whatever
// their order. Flag shares the Grid Text handler, which tells the two apart by the stream's
// section name.
constexpr std::array<CircuitSectionRow, 30> kSectionTableCircuitFile = {{
    {"Main", MainSection},
    {"Comp", CompSection},
    {"Attr", AttrSection},
    {"Wire", WireSection},
    {"Node Offsets", NodeOffsetsFileSection},
    {"Condition Offsets", ConditionOffsetsSection},
    {"Grid Text", GridTextSection},
    {"Object", ObjectSection},
    {"Circuit", CircuitSection},
    {"FontAndColor", FontAndColorSection},
    {"Window Placement", WindowPlacementSection},
    {"Flag", GridTextSection},
    {"Page", PageSection},
    {"Text Area", TextAreaSection},
    {"Analysis", AnalysisSection},
    {"Monte Carlo Options", MonteCarloOptionsSection},
    {"Monte Carlo", MonteCarloSection},
    {"Graph 3D", Graph3DSection},
    {"Performance", PerformanceSection},
    {"Performance WaveForm", PerformanceWaveFormSection},
    {"Printer", PrinterSection},
    {"AObject", AObjectSection},
    {"Limits", LimitsSection},
    {"WaveForm", WaveFormSection},
    {"Schematic", SchematicSection},
    {"Stepping", SteppingSection},
    {"DSP", DspSection},
    {"TF", TfSection},
    {"SENS", SensSection},
    {"Tools", ToolsSection},
}};

// Takes the header with its brackets: "[Wire]" is looked up as "Wire". The size test leaves at
// least one character between the brackets, so name[0] is valid. Null means a malformed header or
// an unknown name, and the caller then keeps the section instead of reading it.
const CircuitSectionRow* MatchSectionCircuitFile(const std::string& header) {
  if (header.size() < 3 || header.front() != '[' || header.back() != ']') return nullptr;
  const std::string_view name = std::string_view(header).substr(1, header.size() - 2);
  for (const CircuitSectionRow& row : kSectionTableCircuitFile) {
    if (ToUpperChar(name[0]) != ToUpperChar(row.name[0])) continue;
    if (EqualsNoCase(name, row.name)) return &row;
  }
  return nullptr;
}

// A version line of the record format: digits, a point and digits.
bool LooksLikeVersion(std::string_view text) {
  // Only the first point is exempt from the digit test: "5.03" passes, while ".5", "5." and
  // "5.0.3" fail.
  const size_t point = text.find('.');
  if (point == 0 || point == std::string_view::npos || point + 1 >= text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

std::string Cut(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// The analyses' settings after reading: an older file's transient stepping applies to all three
// kinds; every stepping entry has a parameter type and a method; a Monte Carlo distribution left
// 0 reads as Gauss, as a Monte Carlo Options section gives it, so that a file saved without the
// section and read back saves the same.
void FixAnalysisSettings(AnalysisSetups& setups, bool older) {
  // The copy comes first, so that the stepping entries it fills are completed by the next call as
  // well.
  if (older) CopyTransientStepping(setups);
  CompleteSteppingFlags(setups);
  for (AnalysisKindSetup& kind : setups.kinds) {
    if ((kind.monteCarlo.options & kMonteCarloDistributionMask) == 0) kind.monteCarlo.options |= kMonteCarloGauss;
  }
}

// The page table of a document: each page's record in the circuit and in the window data. Sets
// the number of pages (pages added at the end get empty names).
void SetPageCount(CircuitDocument& document, size_t count) {
  // Both lists are indexed by the same page number, so they must be resized together.
  document.circuit.pages.resize(count);
  document.windowData.pages.resize(count);
}

// Empties the page table.
void ClearPageTable(CircuitDocument& document) {
  document.circuit.pages.clear();
  document.windowData.pages.clear();
}

// Makes the page table cover the highest page that an item or grid text names, with at least one
// page. With two Page records and a wire on page 4 the count becomes 5. A negative page counts as
// page 0, and the circuit's own list never shrinks here.
void FixPageCount(CircuitDocument& document) {
  size_t count = std::max<size_t>(document.circuit.pages.size(), 1);
  for (const SchematicItem* item = document.circuit.items.head; item != nullptr; item = item->next) {
    count = std::max(count, static_cast<size_t>(std::max<int>(item->page, 0)) + 1);
  }
  for (const GridTextItem* text = document.circuit.gridTexts.head; text != nullptr; text = text->next) {
    count = std::max(count, static_cast<size_t>(std::max<int>(text->page, 0)) + 1);
  }
  SetPageCount(document, count);
}

void DiscardSavedPlacements(CircuitWindowData& window) {
  for (WindowPlacement* placement :
       {&window.circuitPlacement, &window.circuitInAnalysisPlacement, &window.circuitInProbePlacement,
        &window.analysisPlacement, &window.analysisInProbePlacement}) {
    *placement = WindowPlacement{};
  }
}

}  // namespace

std::span<const CircuitSectionRow> CircuitSectionTable() { return kSectionTableCircuitFile; }

// Points the stream's kept lines at a local block while the section is skipped, then back at the
// document's list. The second switch must come before the return, because the block is destroyed
// there and the stream would go on writing into it.
int KeepCircuitSection(CCirIO& stream) {
  if (stream.mode() != kStreamRead) return stream.error();
  // The header line as it stands in the file (the line reader turns line-break marks into
  // line breaks, which a header written back must not hold), trimmed as the line reader trims
  // the line it took for a header: a control character before the bracket is no part of it.
  std::string header = stream.last_raw_line();
  Trim(header);
  KeptLines block;
  stream.SetKeptLines(&block);
  const int result = stream.SkipSection();
  stream.SetKeptLines(stream.document != nullptr ? &stream.document->kept : nullptr);
  if (stream.document != nullptr && !block.empty()) {
    stream.document->keptSections.push_back(block.sections().front());
    if (!header.empty()) stream.document->keptSections.back().header = header;
  }
  return result;
}

int ReadCircuitHeader(CCirIO& stream) {
  stream.set_section_name("");
  std::string line;
  const int is_key = stream.NextKeyLine(line);
  if (stream.error() != kOk) return stream.error();
  if (is_key == 0 && EqualsNoCase(line, "[Main]")) {
    // Both are set before MainSection runs, so it starts from version 6.00, and
    // ReadOldCircuitHeader sees afterwards that no record-format header follows.
    stream.set_version(kCircuitVersion600);
    stream.load.sectioned = true;
    return MainSection(stream);
  }
  // The record format: the version line, the product line, the maker line.
  line = Cut(line, 50);
  if (!LooksLikeVersion(line)) return kErrorBadFormat;
  const int32_t version = ParseVersionText(line);
  stream.set_version(version);
  std::string product;
  // 4.00 and 5.00 to 5.03 each need their own product line. A record-format header with another
  // version, such as 5.20 (0x50014), is refused here even though 5.20 is accepted in sectioned
  // files.
  if (version == kCircuitVersion400) {
    product = kProductLineIV;
  } else if (version >= kCircuitVersion500 && version <= kCircuitVersion503) {
    product = StringText(kProductLineV);
  } else {
    return kErrorOlderFileMustConvert;
  }
  std::string read;
  if (stream.GetLine(read) != kOk || !EqualsNoCase(Cut(read, 40), product)) return kErrorBadFormat;
  if (stream.GetLine(read) != kOk || !EqualsNoCase(Cut(read, 40), StringText(kMakerLine))) return kErrorBadFormat;
  return kOk;
}

int ReadOldCircuitHeader(CCirIO& stream) {
  int result = ReadCircuitHeader(stream);
  if (result != kOk || stream.load.sectioned) return result;
  result = stream.FieldHeapLine(stream.load.oldDescription, kFieldEndsLine);
  if (result != kOk || stream.version() == kCircuitVersion400) return result;
  if ((result = stream.SectionMark("fonts")) != kOk) return result;
  int32_t count = 0;
  if ((result = stream.FieldInt32(count, kFieldEndsLine)) != kOk) return result;
  if ((result = stream.CheckCount(count, 2)) != kOk) return result;
  stream.load.oldFaceNames.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    if ((result = stream.FieldText(name, kFieldEndsLine)) != kOk) return result;
    // A name's place in this list is the number the file's fonts use for it, so an empty name is
    // added too; skipping it would shift the ones after it.
    stream.load.oldFaceNames.push_back(Cut(name, kFaceNameSize - 1));
  }
  return kOk;
}

// Starts with the section name the header reader left behind, and an empty name ends the loop. A
// handler that returned without moving on to the next header would be called again for the same
// section without end.
int BuildCircuitSectionTable(CCirIO& stream) {
  std::string current = stream.section_name();
  while (!current.empty()) {
    const CircuitSectionRow* row = MatchSectionCircuitFile(current);
    const int result = row != nullptr ? row->handler(stream) : KeepCircuitSection(stream);
    if (result != kOk) return result;
    // Every handler reads up to the next section line, or to the end of the file.
    current = stream.section_name();
  }
  // The name is also empty when there is nothing more to read because of a failure, so the
  // stream's error decides the result.
  return stream.error();
}

int ReadCircuitSections(CircuitDocument& document, CCirIO& stream) {
  stream.document = &document;
  stream.objectOwner = nullptr;
  ClearWaveformRows(document.analyses);
  ClearPageTable(document);
  const int result = BuildCircuitSectionTable(stream);
  if (result != kOk) return result;
  // Sectioned files of 5.20 count as older too, so this is not the same test as the sectioned
  // flag.
  const bool older = stream.version() <= kCircuitVersion520;
  FixAnalysisSettings(document.analyses, older);
  if (older) FixOldAttributes(document);
  // Has to wait until every section is read, because items and grid texts may name pages that have
  // no Page section.
  FixPageCount(document);
  // Done last, since a section read later could fill the placements again after an earlier reset.
  if (stream.load.screenDiffers) DiscardSavedPlacements(document.windowData);
  return kOk;
}

int ReadCircuitFile(CircuitDocument& document, CCirIO& stream, const std::string& path) {
  // A reused stream must not carry missing names or warnings over from an earlier load.
  stream.load = CircuitLoadState{};
  int result = stream.OpenReadPlain(path);
  if (result != kOk) return result;
  stream.document = &document;
  // Set before the header is read, because the header reader already runs the Main section, whose
  // unknown keys belong in this list.
  stream.SetKeptLines(&document.kept);
  try {
    result = ReadOldCircuitHeader(stream);
    if (result != kOk) return result;
    document.fileVersion = stream.version();
    if (stream.load.sectioned) {
      return ReadCircuitSections(document, stream);
    }
    return ReadOldCircuitBody(document, stream);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
}

// The handlers' return values are not looked at: a failure stays in the stream as its error, and
// Close gives it back as the result.
int WriteCircuitFile(CircuitDocument& document, const std::string& path, int32_t version) {
  CCirIO stream;
  stream.document = &document;
  stream.set_version(version);
  int result = stream.OpenWrite(path);
  if (result != kOk) return result;
  try {
    MainSection(stream);
    if (version < kCircuitVersion600) {
      FontAndColorSection(stream);
      WindowPlacementSection(stream);
    } else {
      CircuitSection(stream);
    }
    WriteItemSections(stream);
    NodeOffsetsFileSection(stream);
    ConditionOffsetsSection(stream);
    GridTextSection(stream);
    SchematicSection(stream);
    PageSection(stream);
    TextAreaSection(stream);
    PrinterSection(stream);
    AnalysisSection(stream);
    MonteCarloOptionsSection(stream);
    MonteCarloSection(stream);
    Graph3DSection(stream);
    PerformanceSection(stream);
    LimitsSection(stream);
    SteppingSection(stream);
    DspSection(stream);
    TfSection(stream);
    SensSection(stream);
    // What was kept goes at the end, each section with its header as read: the kept keys of a
    // section this version does not write, then the sections that were not read.
    const auto write_block = [&stream](const KeptLines::Section& block) {
      stream.Write("\n");
      stream.WriteLineAsRead(block.header);
      for (const std::string& line : block.lines) stream.WriteLineAsRead(line);
    };
    // Kept keys under these headers are left out of the loop below. Keys kept from [FontAndColor]
    // in a 5.20 file, for example, are written as a block of their own in a 6.00 save, because
    // that header is only in the 5.20 list.
    const std::vector<std::string_view> written =
        version < kCircuitVersion600
            ? std::vector<std::string_view>{"[Main]", "[FontAndColor]", "[Window Placement]", "[Schematic]", "[Text Area]", "[Printer]"}
            : std::vector<std::string_view>{"[Main]", "[Circuit]", "[Schematic]", "[Text Area]", "[Printer]"};
    for (const KeptLines::Section& section : document.kept.sections()) {
      if (std::none_of(written.begin(), written.end(),
                       [&](std::string_view header) { return document.kept.SameHeader(header, section.header); })) {
        write_block(section);
      }
    }
    for (const KeptLines::Section& block : document.keptSections) write_block(block);
  } catch (const std::bad_alloc&) {
    // Recorded before Close, so that a half-written temporary file does not replace the target.
    stream.set_error(kErrorOutOfMemory);
  }
  return stream.Close();
}

int SaveCircuitFile(CircuitDocument& document, const std::string& path) {
  const int result = WriteCircuitFile(document, path, kCircuitVersion600);
  // After a failed save the document still counts as modified and keeps its former path.
  if (result == kOk) {
    document.modified = false;
    document.circuit.filePath = path;
  }
  return result;
}

int SaveCircuitVersion5(CircuitDocument& document, const std::string& path) {
  return WriteCircuitFile(document, path, kCircuitVersion520);
}

int LoadCircuitIntoWindow(CircuitDocument& document, const std::string& path, int flags, RunStatus& status) {
  const bool quiet = (flags & kOpenQuiet) != 0;
  CCirIO stream;
  int result = kOk;
  try {
    document.path = path;
    document.circuit.filePath = path;
    stream.openFlags = flags;
    stream.status = &status;
    result = ReadCircuitFile(document, stream, path);
  } catch (const std::bad_alloc&) {
    result = kErrorOutOfMemory;
  }
  // Closed after success and failure alike; the close error counts only when the reading itself
  // succeeded, so the first error is the one reported.
  const int close_result = stream.Close();
  if (result == kOk) result = close_result;
  if (result != kOk) {
    // A quiet caller gets the plain error code with the path as pending text. Otherwise the
    // message is shown here and kErrorReported tells the caller not to show another.
    SetLastErrorText(path);
    if (quiet) return result;
    ShowMessage("E", result, path);
    return kErrorReported;
  }
  if (stream.load.illegalCoordinates && !quiet) ShowMessage("E", kWarningIllegalCoordinates);
  // Missing components fail only a quiet load. Otherwise the user sees the list and the load goes
  // on with placeholders in their place.
  if (!stream.load.notFound.empty()) {
    if (quiet) {
      SetLastErrorText(stream.load.notFound);
      return kErrorComponentsNotFound;
    }
    ShowMessage("E", kErrorComponentsNotFound, stream.load.notFound);
  }
  document.modified = false;
  if (document.fileVersion == kCircuitVersion400) document.circuit.nodes.wiresChanged = 3;
  if ((flags & kOpenNoRenumber) == 0) {
    if (UpdateNodeNumbers(document.circuit, true, false, status) != kOk) return kErrorReported;
  }
  return kOk;
}

// Loads into a local document and moves it to the caller only after success, so a failed load
// destroys the partly read one and leaves the caller's pointer alone.
int OpenCircuitDocument(const std::string& path, int flags, std::unique_ptr<CircuitDocument>& document,
                        RunStatus& status) {
  std::unique_ptr<CircuitDocument> opened;
  try {
    opened = std::make_unique<CircuitDocument>();
  } catch (const std::bad_alloc&) {
    SetLastErrorText(path);
    if ((flags & kOpenQuiet) != 0) return kErrorOutOfMemory;
    ShowMessage("E", kErrorOutOfMemory, path);
    return kErrorReported;
  }
  const int result = LoadCircuitIntoWindow(*opened, path, flags, status);
  if (result != kOk) return result;
  document = std::move(opened);
  return kOk;
}
