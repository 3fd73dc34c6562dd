// Reading the body of a 4.00 or 5.0x circuit file, the fix-ups every older file needs after it
// was read, writing a 5.03 file, and the hidden copy of an open circuit.
#include "circuitfiles/old_circuit_file.h"

#include <string>

#include "circuit/attribute_list.h"
#include "circuit/circuit_clipboard.h"
#include "circuit/node_numbering.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/old_circuit_records.h"
#include "core/error_codes.h"
#include "core/font_spec.h"
#include "core/key_value_parsers.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/run_status.h"

namespace {

constexpr int kVersion4Warning = 13503;
constexpr int kLoadFailed = 15055;
constexpr int kMakerName = 5350;
constexpr int kProductLineText = 5351;
constexpr int kDefinitionSampleAndHold = 135;
constexpr int kDefinitionCoupling = 123;
constexpr int kAttrInputExpr = 38;
constexpr uint8_t kNoFill = 74;
constexpr uint32_t kAcOperatingPoint = 0x40;
constexpr uint32_t kAcDroppedBits = 0x400 | 0x800;

// The error shown for the file (unless quiet) and the caller's result.
int ReportLoadError(const CircuitDocument& document, const CCirIO& stream, int error) {
  // kLoadFailed means that a message was already shown, so it passes through without a second one.
  if (error == kOk || error == kLoadFailed) return error;
  // A quiet load keeps the real error code for the caller and leaves the path as the last error
  // text.
  if ((stream.openFlags & kOpenQuiet) != 0) {
    SetLastErrorText(document.path);
    return error;
  }
  ShowMessage("E", error, document.path);
  return kLoadFailed;
}

void ConvertOldColors(CircuitDocument& document) {
  if (document.fileVersion != kCircuitVersion400) return;
  // A 4.00 file brings no fill colours, so plot objects and circuit items all start without a
  // fill.
  for (OldPlotObject& object : document.oldWindow.plotObjects) object.fillColor = kNoFill;
  Circuit& circuit = document.circuit;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    // The 4.00 record has no colour field either; graphic objects take the colour of the circuit's
    // default object font.
    if (item->kind == kItemGraphic) item->lineColor = circuit.objectDefaultFont.colorSlot;
    item->fillColor = kNoFill;
  }
}

}  // namespace

void FinishOldCircuitRead(CircuitDocument& document) {
  ConvertOldColors(document);
  const bool v5 = document.fileVersion != kCircuitVersion400;
  for (AnalysisKindSetup& kind : document.analyses.kinds) {
    for (size_t j = 0; j < kind.rows.size(); ++j) {
      WaveformRow& row = kind.rows[j];
      // The low four bits of a 5.x row's options are its colour, used for both line and text:
      // options 0x23 give colour 3.
      if (v5) row.style.textColor = row.style.lineColor = row.options & 0x0F;
      // The line pattern follows from the row's place and repeats after eight rows, so row index 9
      // gets pattern 1.
      row.style.linePattern = static_cast<int32_t>(j % 8);
      // The x value format is taken from the y format, whatever the row held for it before.
      row.xValueFormat = row.yValueFormat;
      SetFormatCode(row.xScaleFormat, "2");
      SetFormatCode(row.yScaleFormat, "2");
    }
  }
  Circuit& circuit = document.circuit;
  // Every item and text stands on a page the circuit has.
  if (circuit.pages.empty()) circuit.pages.resize(1);
  // Item pages are 16-bit, so the count is capped to keep the comparison in range. It is at least
  // 1 after the resize above, which makes page 0 a valid fallback.
  const auto page_count = static_cast<int16_t>(std::min<size_t>(circuit.pages.size(), INT16_MAX));
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->page < 0 || item->page >= page_count) item->page = 0;
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->page < 0 || text->page >= page_count) text->page = 0;
  }
  // The window keeps one entry for each circuit page, so its list must follow the circuit's
  // length.
  document.windowData.pages.resize(circuit.pages.size());
  for (size_t i = 0; i < circuit.pages.size(); ++i) circuit.pages[i].name = "Page " + std::to_string(i + 1);
  uint32_t& ac = document.analyses.kinds[kKindAc].options;
  // One bit is switched on and two are cleared, the others stay: 0xC01 becomes 0x41.
  ac = (ac | kAcOperatingPoint) & ~kAcDroppedBits;
  FixOldAttributes(document);
}

void FixOldAttributes(CircuitDocument& document) {
  for (SchematicItem* item = document.circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent) continue;
    if (item->Definition() == kDefinitionSampleAndHold) {
      // The input expression is overwritten from EXPR only when the item already has that
      // attribute; none is added.
      if (ComponentAttribute* input = FindAttribute(item, kAttrInputExpr)) {
        SetAttributeText(input, GetAttributeValue(item, "EXPR"));
      }
    } else if (item->Definition() == kDefinitionCoupling) {
      if (ComponentAttribute* size = FindAttribute(item, "Size")) item->attributes.Delete(size);
    }
  }
}

int ReadOldCircuitBody(CircuitDocument& document, CCirIO& stream) {
  // Set before the records are read, because later steps such as ConvertOldColors go by the
  // document's version, not the stream's.
  document.fileVersion = stream.version();
  if (stream.version() == kCircuitVersion400) {
    if ((stream.openFlags & kOpenHidden) != 0) {
      // This message appears even in a quiet load. Returning kLoadFailed tells the callers that it
      // was shown.
      ShowMessage("Et", kErrorVersion4MacroNotSaved, document.path);
      return kLoadFailed;
    }
    if ((stream.openFlags & kOpenQuiet) == 0) ShowMessage("E", kVersion4Warning);
    stream.load.redrawNeeded = true;
  }
  int result = ReadOldComponents(document, stream);
  // The rest follows the components directly in the stream, so it can be read only when they were
  // read without error.
  if (result == kOk) result = OldCircuitRest(document, stream);
  return ReportLoadError(document, stream, result);
}

int WriteOldCircuitFile(CircuitDocument& document, const std::string& path, RunStatus& status) {
  if (path.empty()) return kOk;
  UpdateNodeNumbers(document.circuit, true, false, status);
  CCirIO stream;
  // The stream is given its document before the file is opened and any record is written.
  stream.document = &document;
  int result = stream.OpenWrite(path);
  if (result == kOk) {
    // Must come before the records: OldFont decides by the stream's version whether a font of
    // height 0 has a colour field.
    stream.set_version(kCircuitVersion503);
    stream.Printf("%s\n", VersionText(kCircuitVersion503).c_str());
    stream.Printf("%s\n", StringText(kProductLineText).c_str());
    std::string maker = StringText(kMakerName);
    stream.FieldText(maker, kFieldEndsLine);
    stream.Write("\n");
    stream.SectionMark("fonts");
    stream.Printf("%d\n", static_cast<int>(FaceNameCount()));
    // The faces are written in index order, because font records hold only a face number. OldFont
    // uses that number on reading as a position in this table.
    for (size_t i = 0; i < FaceNameCount(); ++i) stream.Printf("%s\n", FaceName(static_cast<uint16_t>(i)).c_str());
    WriteOldComponents(document, stream);
    OldCircuitRest(document, stream);
  }
  // The results of the record writers are not collected above; whether the write succeeded is
  // taken from Close. An error from opening takes precedence over it.
  const int closed = stream.Close();
  if (result == kOk) result = closed;
  if (result != kOk) {
    ShowMessage("E", result, path);
    return kLoadFailed;
  }
  document.modified = false;
  return kOk;
}

std::unique_ptr<CircuitDocument> CopyOpenCircuitToHiddenWindow(const CircuitDocument& open, int32_t open_flags,
                                                               RunStatus& status) {
  std::unique_ptr<CircuitDocument> copy;
  try {
    copy = std::make_unique<CircuitDocument>();
    copy->path = open.path;
    copy->fileVersion = open.fileVersion;
    const Circuit& from = open.circuit;
    Circuit& to = copy->circuit;
    to.kind = from.kind;
    to.textArea = from.textArea;
    to.pages = from.pages;
    // The window data needs one entry per page, as after reading a file.
    copy->windowData.pages.resize(to.pages.size());
    to.currentPage = from.currentPage;
    to.gridTextFont = from.gridTextFont;
    to.attributeTextFont = from.attributeTextFont;
    to.objectDefaultFont = from.objectDefaultFont;
    for (const SchematicItem* item = from.items.head; item != nullptr; item = item->next) {
      SchematicItem* made = to.items.NewItem(item->tag);
      // Returning null also frees the partly made copy, since the unique pointer owns it.
      if (made == nullptr || !CopyCircuitObject(*made, *item)) return nullptr;
    }
    for (const GridTextItem* text = from.gridTexts.head; text != nullptr; text = text->next) {
      GridTextItem* made = to.gridTexts.NewItem(text->tag);
      if (made == nullptr || CopyTextObject(*made, *text) != kOk) return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Numbering changes only the copy; the open circuit is const here and keeps its own numbers.
  if ((open_flags & kOpenNoRenumber) == 0) UpdateNodeNumbers(copy->circuit, true, false, status);
  return copy;
}
