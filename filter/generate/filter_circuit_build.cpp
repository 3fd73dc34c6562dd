/*
 * Builds the schematic of a designed filter: it copies stage templates side by side, fills in the
 * rounded part values, and adds sources, resistors, titles and definitions, into a new or the
 * current schematic or into a macro file. One generation object runs it all, and its order
 * matters: what exists beforehand is marked, stages are chained output to input, extra stages and
 * the end resistor attach at the text "Out", and then values are finished, node names separated
 * and texts laid out. For a macro, the stages go into the macro's circuit while the main circuit
 * receives a part that calls it. Grid coordinates grow to the right and downward, and text and
 * shape boxes are measured in eighths of a grid unit. Allocation failures travel as exceptions to
 * the entry point, which turns them into an error code.
 */
#include "filter/generate/filter_circuit_build.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "circuit/attribute.h"
#include "circuit/attribute_layout.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_group.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/component_pins_table.h"
#include "circuit/grid_text_names.h"
#include "circuit/library_component.h"
#include "circuit/part_renaming.h"
#include "circuit/shape.h"
#include "circuit/shape_geometry.h"
#include "circuit/text_metrics.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "filter/component_value_file.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/generate/filter_circuit_texts.h"
#include "filter/generate/filter_circuit_windows.h"
#include "filter/generate/filter_stage_circuit.h"
#include "filter/generate/stage_template_file.h"
#include "filter/plot/requirements_mask.h"
#include "filter/stage_designs.h"

namespace {

constexpr int kMessageMacroExtension = 12516;
constexpr int kMessageMacroNameUsed = 13652;
constexpr int kMessageMacroPinCount = 13653;
constexpr int kMessageMacroPinNames = 13654;
constexpr int kMessageMacroIsMain = 13656;
constexpr int kMessageNoMacroName = 13657;
constexpr int kMessageNoStageTemplate = 31035;
constexpr int kMessageNoWindows = 31036;
constexpr int kAnswerYes = 6;
constexpr int kSaveToNew = 1;
constexpr int kSaveToCurrent = 2;
constexpr int kSaveAsCircuit = 1;
constexpr int kSaveAsMacro = 2;
constexpr int kDefinitionBatteryPart = 1;
constexpr int kDefinitionResistorPart = 2;
constexpr int kDefinitionInductorPart = 3;
constexpr int kDefinitionCapacitorPart = 4;
constexpr int kDefinitionPulsePart = 13;
constexpr int kDefinitionOpampPart = 19;
constexpr const char* kFilterGroupName = "Filters";

// A template name set in the filter itself wins; the built-in name is used when that one is empty.
// For a passive filter the built-in choice depends on the circuit and type alone, not on the zeros
// form.
std::string TemplateNameOf(const CFilter& filter, int zerosForm, int circuit, int type) {
  std::string name = filter.StageTemplateName(zerosForm, circuit, type);
  if (name.empty()) {
    name = filter.IsActive ? ActiveStageTemplateName(zerosForm, circuit, type) : PassiveStageTemplateName(circuit, type);
  }
  return name;
}

// A rectangle in eighths of a grid unit: right and bottom are outside it.
struct EighthsBox {
  int32_t left, top, right, bottom;
};

// Edges that merely touch do not overlap, because right and bottom lie outside a box: {0, 0, 8, 8}
// and {8, 0, 16, 8} give false, as 8 < 8 fails. Callers that want a distance between boxes must
// enlarge one of them first.
bool Overlap(const EighthsBox& a, const EighthsBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The boxes of the part's texts that show, as the schematic draws them from the part's origin:
// each text rises from its anchor, which is its bottom left corner.
std::vector<EighthsBox> ShownAttributeBoxes(const SchematicItem& item) {
  std::vector<EighthsBox> boxes;
  const TextMetrics& metrics = CurrentTextMetrics();
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if ((a->displayFlags & (kAttributeShowName | kAttributeShowValue)) == 0) continue;
    const std::string text = AttributeDisplayText(a, a->displayFlags);
    if (text.empty()) continue;
    // The part's origin is in grid units and the text offsets are already in eighths, so only the
    // origin is scaled: a part at x1 = 10 with xOffset 12 has its text start at 92.
    const int32_t left = item.x1 * 8 + a->xOffset;
    const int32_t bottom = item.y1 * 8 + a->yOffset;
    boxes.push_back({left, bottom - metrics.LineHeight(a->font), left + metrics.TextWidth(a->font, text) + 1, bottom});
  }
  return boxes;
}

// The body of a part as its shape draws it, in eighths.
bool BodyBox(const SchematicItem& item, EighthsBox& box) {
  // Wires and parts without a shape have no body; box is then left untouched, so callers must test
  // the result before using it.
  if (item.kind != kItemComponent || item.component == nullptr || item.component->shape == nullptr) return false;
  // Turning or mirroring can exchange the corners of the rectangle. It is normalized because
  // Overlap and BoxDistance rely on left <= right and top <= bottom.
  const ShapeRect r =
      NormalizeRect(TransformRectForDraw(item.component->shape->rect, item.orientation, item.x1 * 8, item.y1 * 8));
  box = {r.left, r.top, r.right, r.bottom};
  return true;
}

std::vector<GridPoint> ConnectionPoints(const SchematicItem& item) {
  // A wire connects at its two ends and a component at its pins. Other kinds of item give an empty
  // list, which callers take to mean that there is nothing to join or measure.
  if (item.kind == kItemWire) return {{item.x1, item.y1}, {item.x2, item.y2}};
  std::vector<GridPoint> points;
  if (item.kind != kItemComponent) return points;
  const int pins = static_cast<int>(item.PinTable().size());
  for (int pin = 0; pin < pins; ++pin) points.push_back(PinPosition(&item, pin));
  return points;
}

// One generation: the filter, the windows, the parts, the template table and the circuits it
// builds into. Items that existed before it began are "marked" and left alone.
class FilterCircuitGeneration {
 public:
  FilterCircuitGeneration(CFilter& filter, FilterCircuitWindows& windows) : filter_(filter), windows_(windows) {}
  int Run(int stageCount, int order);

 private:
  // Membership is by address alone, so this also works for grid texts and schematic items alike.
  // Whatever is not in the set counts as made by this generation and may be changed, moved or
  // deleted.
  bool Marked(const void* item) const { return marked_.count(item) != 0; }
  void MarkAll(const Circuit& circuit);
  std::string PartName(Circuit& circuit, int definition, const char* newName);
  SchematicItem* NewPart(Circuit& circuit, LibraryComponent* component, GridPoint at, int orientation);
  GridTextItem* NewText(Circuit& circuit, const std::string& text, GridPoint at);
  int RoundedValue(const ComponentValueFile& file, double target, std::string& text);
  void CopyStageGridTexts(const Circuit& scratch, int dx, int dy, bool onlyNodes);
  int CopyStageParts(const Circuit& scratch, int dx, int dy, int k);
  int PlaceExtraFilterStage(int gainPlaced, const std::string& name, int k, int bottom, int kind, int stageCount);
  void AddFilterPowerSupplies(int y0);
  int AddLoadResistor(Circuit& circuit, GridPoint at, int orientation, const char* newName);
  GridTextItem* FirstNewText(const char* text);
  void FinishParts();
  void FinishFilterGridTexts();
  void RemoveDanglingItems();
  void KeepNewTexts(const GridTextItem* before, std::vector<GridTextItem*>& blocks);
  void SettleTextBlocks();
  void LayOutPartTexts();
  void SpreadCrowdedParts();
  void PlacePartTexts();
  void InsertColumns(int x, int count);
  bool PartAcrossColumn(int x) const;
  bool New(const SchematicItem& item) const;
  int CountConnectionsAt(GridPoint p) const;
  int ContentsBottom(const Circuit& circuit) const;

  CFilter& filter_;
  FilterCircuitWindows& windows_;
  FilterLibraryParts parts_;
  StageTemplateTable table_;
  // main_ is the schematic the user works with and target_ the one that receives the stages. They
  // are the same circuit unless a macro is built, when target_ is the macro file's circuit.
  // target_ becomes null if CopyStageParts fails and closes its window.
  Circuit* main_ = nullptr;
  Circuit* target_ = nullptr;
  std::unordered_set<const void*> marked_;
  // The pin positions of the parts that FinishParts deletes, which RemoveDanglingItems later
  // searches for leftover wires and grounds.
  std::vector<GridPoint> RemovedPartPoints;
  // The stage titles and the polynomial texts, which are moved down off what they would cover.
  std::vector<GridTextItem*> stageTitles_;
  std::vector<GridTextItem*> textBlocks_;
  // A failure to round the end resistors of a passive filter does not stop the generation: it is
  // kept here and becomes the result of Run once the drawing is complete.
  int loadResult_ = kOk;
};

// Must run before anything is added to the circuit, since an item marked by mistake would be
// skipped by the finishing steps and an unmarked old one would be altered by them.
void FilterCircuitGeneration::MarkAll(const Circuit& circuit) {
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) marked_.insert(item);
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) marked_.insert(text);
}

// Finds the lowest grid row in use on the current page, so that new work can start below it.
// Components are measured by their pins and not by their bodies or attribute texts, and an empty
// page gives 0.
int FilterCircuitGeneration::ContentsBottom(const Circuit& circuit) const {
  int bottom = 0;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != circuit.currentPage) continue;
    if (item->kind == kItemComponent || item->kind == kItemWire) {
      for (const GridPoint& p : ConnectionPoints(*item)) bottom = std::max(bottom, p.y);
    } else {
      bottom = std::max({bottom, item->y1, item->y2});
    }
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live == 1 && text->page == circuit.currentPage) bottom = std::max(bottom, text->y);
  }
  return bottom;
}

// A new schematic can take the fixed name the caller asks for, such as "V2". In an existing one
// that name may be taken, so the next number of the circuit's own part numbering is used; the
// fixed name is then a fallback for a definition that has no row.
std::string FilterCircuitGeneration::PartName(Circuit& circuit, int definition, const char* newName) {
  if (filter_.SaveTo == kSaveToNew && newName != nullptr) return newName;
  const ComponentDefinition* row = FindComponentDefinition(definition);
  return row != nullptr ? NextPartName(circuit.partNumbers, definition, *row) : std::string(newName ? newName : "");
}

// Returns null when the library lacks the component, and callers simply leave that part out.
// Running out of memory is different: it throws, and BuildFilterCircuit catches it. The part still
// has no attributes when it is returned.
SchematicItem* FilterCircuitGeneration::NewPart(Circuit& circuit, LibraryComponent* component, GridPoint at,
                                                int orientation) {
  if (component == nullptr) return nullptr;
  SchematicItem* item = circuit.NewComponentObject();
  if (item == nullptr) throw std::bad_alloc();
  item->kind = kItemComponent;
  item->component = component;
  item->x1 = at.x;
  item->y1 = at.y;
  item->orientation = static_cast<int16_t>(orientation);
  if (!item->AllocPinNodes()) throw std::bad_alloc();
  circuit.nodes.connectivityChanged = true;
  return item;
}

// The font and the node name flag are not set here; FinishFilterGridTexts sets them for the new
// texts of target_, and Run does so for those of a macro's new main circuit.
GridTextItem* FilterCircuitGeneration::NewText(Circuit& circuit, const std::string& text, GridPoint at) {
  GridTextItem* item = circuit.NewGridTextObject();
  if (item == nullptr) throw std::bad_alloc();
  item->text = text;
  item->x = at.x;
  item->y = at.y;
  return item;
}

// The value starts out as the target, and the text is written whether or not the lookup succeeds.
// The caller decides whether a failed result ends the generation (stage parts) or is only
// remembered (end resistors).
int FilterCircuitGeneration::RoundedValue(const ComponentValueFile& file, double target, std::string& text) {
  double value = target;
  const int result = NearestValue(file, value, target);
  text = FormatCompNumber(filter_, value);
  return result;
}

void FilterCircuitGeneration::CopyStageGridTexts(const Circuit& scratch, int dx, int dy, bool onlyNodes) {
  for (const GridTextItem* text = scratch.gridTexts.head; text != nullptr; text = text->next) {
    const std::string& t = text->text;
    // An added stage brings its supply names and its "OUT", which becomes the new end of the
    // chain. An ordinary stage instead drops "In" and "Out", because Run sets one of each for the
    // whole filter, and drops captions, recognized by "Cell" or by a space. Were the inner names
    // kept, the stages' inputs and outputs would all share the same node names.
    if (onlyNodes) {
      if (!EqualsNoCase(t, "VP") && !EqualsNoCase(t, "VM") && !EqualsNoCase(t, "OUT")) continue;
    } else if (t.find("Cell") != std::string::npos || EqualsNoCase(t, "In") || EqualsNoCase(t, "Out") ||
               t.find(' ') != std::string::npos) {
      continue;
    }
    NewText(*target_, t, {text->x + dx, text->y + dy});
  }
}

// Copies the template's wires and parts, shifted by dx and dy, and gives the resistors, capacitors
// and inductors the values of stage k. Stages count from 1, so k is used directly as the column of
// StageValues. Components that the template could not resolve are left out.
int FilterCircuitGeneration::CopyStageParts(const Circuit& scratch, int dx, int dy, int k) {
  for (const SchematicItem* source = scratch.items.head; source != nullptr; source = source->next) {
    if (source->kind == kItemComponent && source->component == nullptr) continue;
    SchematicItem* item = target_->NewComponentObject();
    if (item == nullptr) continue;
    item->kind = source->kind;
    item->x1 = source->x1 + dx;
    item->y1 = source->y1 + dy;
    // Only a wire uses x2 and y2 as a second end that has to move along with the first; for other
    // items they are copied unshifted.
    item->x2 = source->x2 + (source->kind == kItemWire ? dx : 0);
    item->y2 = source->y2 + (source->kind == kItemWire ? dy : 0);
    item->orientation = source->orientation;
    item->style = source->style;
    target_->nodes.connectivityChanged = true;
    if (source->kind != kItemComponent) continue;
    CopyAttributes(*item, *source);
    if (!item->AllocPinNodes()) throw std::bad_alloc();
    for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) a->font = target_->attributeTextFont;
    const int definition = item->Definition();
    // The name is taken from the template's part because the copy is about to be renumbered. The
    // template's "R3" may become "R17" in the schematic, but it is the 3 that tells which row of
    // the stage's values belongs to it.
    const std::string templateName = GetAttributeValue(source, kAttrPart);
    if (definition != kDefinitionTie && TakesPartName(*item)) {
      const ComponentDefinition* row = FindComponentDefinition(definition);
      if (row != nullptr) SetAttribute(*target_, *item, kAttrPart, NextPartName(target_->partNumbers, definition, *row));
    }
    if (definition == kDefinitionOpampPart) SetAttribute(*target_, *item, kAttrModel, filter_.Spec.OpampModel);
    int first = -1;
    int limit = 0;
    const ComponentValueFile* file = nullptr;
    if (definition == kDefinitionResistorPart) {
      // The limit is the number of value rows of the kind: R1 to R12, C1 to C5 and L1 to L5. A
      // part numbered beyond it keeps the value written in the template.
      first = kRowR1, limit = 12, file = &filter_.ResistorValues;
    } else if (definition == kDefinitionCapacitorPart) {
      first = kRowC1, limit = 5, file = &filter_.CapacitorValues;
    } else if (definition == kDefinitionInductorPart) {
      first = kRowL1, limit = 5, file = &filter_.InductorValues;
    }
    if (file == nullptr || templateName.size() < 2) continue;
    // "R3" gives n = 2 and so the row kRowR1 + 2. A name with no number after its first letter
    // gives atoi 0 and n = -1, and the next test then skips the part.
    const int n = std::atoi(templateName.c_str() + 1) - 1;
    if (n < 0 || n >= limit || k < 0 || k >= kFilterStageSlots) continue;
    std::string text;
    if (RoundedValue(*file, filter_.StageValues[static_cast<size_t>(first + n)][static_cast<size_t>(k)], text) != kOk) {
      // A value that cannot be rounded ends the whole generation: the target's window is closed
      // and target_ cleared. Callers must return at once on this result, since anything that still
      // used target_ would follow a null pointer.
      windows_.CloseWindow(*target_);
      target_ = nullptr;
      return kErrorReported;
    }
    SetAttribute(*target_, *item, kAttrValue, text);
  }
  return kOk;
}

// Skipping marked texts matters in an existing schematic, where the user may have an "Out" of
// their own that must not be taken for the end of the new filter.
GridTextItem* FilterCircuitGeneration::FirstNewText(const char* text) {
  for (GridTextItem* item = target_->gridTexts.head; item != nullptr; item = item->next) {
    if (item->live == 1 && !Marked(item) && EqualsNoCase(item->text, text)) return item;
  }
  return nullptr;
}

// Appends one stage, the gain adjustment or the first-order one, at the present end of the filter.
// The text "Out" serves as the cursor: its position becomes the new stage's input, it is deleted,
// and the stage's own "Out" takes its place for the next call. Without such a text nothing is
// added and the result is kOk.
int FilterCircuitGeneration::PlaceExtraFilterStage(int gainPlaced, const std::string& name, int k, int bottom,
                                                   int kind, int stageCount) {
  StageExtent extent;
  GridPoint in;
  GridPoint out;
  std::unique_ptr<Circuit> scratch = PlaceFilterStage(table_, name, parts_, extent, in, out);
  if (scratch == nullptr) {
    ShowMessage("AE", kMessageNoStageTemplate, StageTemplateFilePath().c_str(), name.c_str());
    return kErrorReported;
  }
  GridTextItem* end = FirstNewText("Out");
  if (end == nullptr) return kOk;
  const GridPoint g{end->x, end->y};
  target_->gridTexts.Delete(end);
  // Moves the template's input onto the old output. With "Out" at (60, 14) and the template's
  // input at (10, 8), the shift is 50 right and 6 down.
  const int dx = g.x - in.x;
  const int dy = g.y - in.y;
  CopyStageGridTexts(*scratch, dx, dy, true);
  // The end of the list is noted before the titles are added, so that KeepNewTexts can pick out
  // exactly the texts that follow it.
  const GridTextItem* before = target_->gridTexts.tail;
  FilterStageTitles(filter_, *target_, gainPlaced, k, g.x, g.x + out.x - in.x, bottom + 1, kind, stageCount);
  KeepNewTexts(before, stageTitles_);
  return CopyStageParts(*scratch, dx, dy, k);
}

void FilterCircuitGeneration::AddFilterPowerSupplies(int y0) {
  struct Supply {
    const char* name;
    GridPoint at;
    int orientation;
  };
  // V2 puts +15 V on VP at (6, y0 + 5); V3, upside down, puts -15 V on VM at (14, y0 + 5).
  for (const Supply& s : {Supply{"V2", {6, y0 + 5}, 0}, Supply{"V3", {14, y0 + 9}, 2}}) {
    SchematicItem* battery = NewPart(*target_, parts_.BatteryPart, s.at, s.orientation);
    if (battery == nullptr) continue;
    SetAttribute(*target_, *battery, kAttrPart, PartName(*target_, kDefinitionBatteryPart, s.name))->displayFlags |=
        kAttributeShowValue;
    SetAttribute(*target_, *battery, kAttrValue, "15");
    LayoutAttributeTexts(*battery);
    // The ground goes to the lower pin, the one with the larger y, whichever polarity it has. For
    // V2 that is the negative end; for V3, which stands upside down, it is the positive end, and
    // this makes its upper end -15 V.
    const GridPoint minus = PinPosition(battery, 0).y > PinPosition(battery, 1).y ? PinPosition(battery, 0)
                                                                                   : PinPosition(battery, 1);
    NewPart(*target_, parts_.GroundPart, minus, 0);
  }
}

// Serves both ends of a passive filter. Run calls it with orientation 0 at the input, where the
// resistor stands in series, and with 1 at the output, where it goes to ground. The value is the
// specified resistance times the impedance scale, rounded to the resistor list: 50 with a scale of
// 20 looks up 1000. The part is placed even when the rounding fails, and the failure is returned.
int FilterCircuitGeneration::AddLoadResistor(Circuit& circuit, GridPoint at, int orientation, const char* newName) {
  SchematicItem* load = NewPart(circuit, parts_.ResistorPart, at, orientation);
  if (load == nullptr) return kOk;
  SetAttribute(circuit, *load, kAttrPart, PartName(circuit, kDefinitionResistorPart, newName))->displayFlags |=
      kAttributeShowValue;
  std::string text;
  const int result =
      RoundedValue(filter_.ResistorValues, filter_.Spec.SourceLoadResistor * filter_.Spec.ImpedanceScaleFactor, text);
  SetAttribute(circuit, *load, kAttrValue, text);
  LayoutAttributeTexts(*load);
  // Only the turned resistor ends at ground. The unturned one has its second pin on the input of
  // the first stage, where a ground would short the signal.
  if (orientation != 0) NewPart(circuit, parts_.GroundPart, PinPosition(load, 1), 0);
  return result;
}

// Finishes the new components once all of them are placed: it shows their values, sets the model
// names and resolves extreme values. A resistor or capacitor above 1e50 is deleted as an open
// connection, and one below 1e-50, zero included, is turned into a wire. Inductors are not treated
// this way.
void FilterCircuitGeneration::FinishParts() {
  SchematicItem* item = target_->items.head;
  while (item != nullptr) {
    // The successor is read first because the item may be deleted below.
    SchematicItem* next = item->next;
    if (item->kind != kItemComponent || Marked(item)) {
      item = next;
      continue;
    }
    item->attributesChanged = 1;
    item->boxStale = 1;
    if (ComponentAttribute* value = FindAttribute(item, kAttrValue)) value->displayFlags |= kAttributeShowValue;
    const int definition = item->Definition();
    const char* model = definition == kDefinitionResistorPart    ? "RM1"
                        : definition == kDefinitionCapacitorPart ? "CM1"
                        : definition == kDefinitionInductorPart  ? "IM1"
                                                                 : nullptr;
    if (model != nullptr) SetAttribute(*target_, *item, kAttrModel, model);
    if (definition == kDefinitionResistorPart || definition == kDefinitionCapacitorPart) {
      // strtod reads the leading number of the value text and ignores what follows it. A text that
      // does not start with a number reads as 0, so such a part with two pins becomes a wire.
      const double value = std::strtod(GetAttributeValue(item, kAttrValue).c_str(), nullptr);
      if (value > 1e50) {
        for (const GridPoint& p : ConnectionPoints(*item)) RemovedPartPoints.push_back(p);
        target_->items.Delete(item);
      } else if (value < 1e-50 && item->PinTable().size() >= 2) {
        // Both pin positions are needed before the item stops being a component, since they come
        // from its pins and orientation. The same item is then reused as the wire between them,
        // which keeps its place in the list.
        const GridPoint a = PinPosition(item, 0);
        const GridPoint b = PinPosition(item, 1);
        item->kind = kItemWire;
        item->component = nullptr;
        item->ResizePinNodes(0);
        item->attributes.FreeAll();
        item->x1 = a.x;
        item->y1 = a.y;
        item->x2 = b.x;
        item->y2 = b.y;
      }
    }
    item = next;
  }
  target_->nodes.connectivityChanged = true;
}

// Gives the new texts the circuit's font and, in the current schematic, renames new VP, VM, IN and
// OUT texts that an older text already uses. Texts with fillColor 7 are left alone. This has to
// come after the last search for "Out", because the text may be called "Out1" afterwards.
void FilterCircuitGeneration::FinishFilterGridTexts() {
  struct Renamed {
    std::string from;
    std::string to;
  };
  std::vector<Renamed> renamed;
  for (GridTextItem* text = target_->gridTexts.head; text != nullptr; text = text->next) {
    if (Marked(text) || text->fillColor == 7) continue;
    text->font = target_->gridTextFont;
    UpdateNodeNameFlag(*text);
    if (filter_.SaveTo != kSaveToCurrent) continue;
    bool node = false;
    for (const char* name : {"VP", "VM", "IN", "OUT"}) node = node || EqualsNoCase(text->text, name);
    if (!node) continue;
    // One name may stand at several places of the new filter, such as VP at the supply and at the
    // opamps. The first one met chooses the new name and the others reuse it; numbering each of
    // them separately would split one node into several.
    auto done = std::find_if(renamed.begin(), renamed.end(), [&](const Renamed& r) { return EqualsNoCase(r.from, text->text); });
    if (done != renamed.end()) {
      text->text = done->to;
      UpdateNodeNameFlag(*text);
      continue;
    }
    bool clash = false;
    for (const GridTextItem* old = target_->gridTexts.head; old != nullptr; old = old->next) {
      // Only marked texts can clash: the new filter's own repetitions of a name are meant to be
      // one node. With no clash the name stays as it is.
      clash = clash || (Marked(old) && EqualsNoCase(old->text, text->text));
    }
    if (!clash) continue;
    const std::string from = text->text;
    // The next free number after the name (OUT becomes OUT1), whatever the preference on
    // numbering new texts: the two circuits' nodes must stay apart.
    int number = 0;
    do {
      text->text = from + std::to_string(++number);
    } while (GridTextExists(*target_, *text));
    UpdateNodeNameFlag(*text);
    renamed.push_back({from, text->text});
  }
}

// Counts what the new filter has at a grid point: texts, wire ends and pins. An item that asks
// about its own end is counted too, so 1 means that nothing else is there, and a named wire end
// gives 2.
int FilterCircuitGeneration::CountConnectionsAt(GridPoint p) const {
  int count = 0;
  for (const GridTextItem* text = target_->gridTexts.head; text != nullptr; text = text->next) {
    if (!Marked(text) && text->x == p.x && text->y == p.y) ++count;
  }
  for (const SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (Marked(item)) continue;
    for (const GridPoint& q : ConnectionPoints(*item)) count += q == p ? 1 : 0;
  }
  return count;
}

// Clears up after FinishParts has deleted open parts. At each recorded pin position, a wire that
// touches it goes if one of its ends is free, and a ground goes if it stands there alone. Items
// that do not touch a recorded position are not looked at, nor are the user's own.
void FilterCircuitGeneration::RemoveDanglingItems() {
  for (const GridPoint& p : RemovedPartPoints) {
    SchematicItem* item = target_->items.head;
    while (item != nullptr) {
      SchematicItem* next = item->next;
      if (!Marked(item)) {
        if (item->kind == kItemWire && (GridPoint{item->x1, item->y1} == p || GridPoint{item->x2, item->y2} == p)) {
          if (CountConnectionsAt({item->x1, item->y1}) == 1 || CountConnectionsAt({item->x2, item->y2}) == 1) {
            target_->items.Delete(item);
          }
        } else if (item->kind == kItemComponent && item->Definition() == kDefinitionGround &&
                   GridPoint{item->x1, item->y1} == p && CountConnectionsAt(p) == 1) {
          target_->items.Delete(item);
        }
      }
      item = next;
    }
  }
}

// Relies on new texts being added at the end of the circuit's list. A null before means that the
// list was empty when it was noted, so all of its texts are new.
void FilterCircuitGeneration::KeepNewTexts(const GridTextItem* before, std::vector<GridTextItem*>& blocks) {
  for (GridTextItem* text = before != nullptr ? before->next : target_->gridTexts.head; text != nullptr;
       text = text->next) {
    blocks.push_back(text);
  }
}

// Stricter than being unmarked: the layout steps work on live items of the current page, while
// FinishParts and RemoveDanglingItems go by the mark alone.
bool FilterCircuitGeneration::New(const SchematicItem& item) const {
  return !Marked(&item) && item.live == 1 && item.page == target_->currentPage;
}

// The new parts' names and values stand beside their symbols as the program places the texts of
// a part the user places: the templates' own text places were made for other values.
void FilterCircuitGeneration::LayOutPartTexts() {
  for (SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (New(*item) && item->kind == kItemComponent) LayoutAttributeTexts(*item);
  }
}

// Widens the drawing at a grid column: everything right of `x` moves `count` units right, wires
// that cross the column stretch, and a part that leaves a pin on the column is joined back to
// what stays there by a wire.
void FilterCircuitGeneration::InsertColumns(int x, int count) {
  std::vector<GridPoint> left_behind;
  std::vector<GridPoint> stays;
  std::vector<SchematicItem*> parts;
  for (SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (!New(*item)) continue;
    if (item->kind == kItemWire) {
      // Each end is judged by itself, so a wire across the column is stretched: with x = 20 and
      // count = 3, one from 15 to 25 ends at 28. An end exactly on the column stays. As count is
      // positive, a moved end is still right of x and fails the tests below for ends that stay.
      if (item->x1 > x) item->x1 += count;
      if (item->x2 > x) item->x2 += count;
      if (item->x1 <= x) stays.push_back({item->x1, item->y1});
      if (item->x2 <= x) stays.push_back({item->x2, item->y2});
      continue;
    }
    if (item->kind != kItemComponent) continue;
    const std::vector<GridPoint> pins = ConnectionPoints(*item);
    if (pins.empty()) continue;
    int lo = pins.front().x;
    int hi = lo;
    for (const GridPoint& p : pins) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    // A part moves when no pin is left of the column and at least one is right of it. A part with
    // all its pins on the column stays. One with pins on both sides would stay whole while its
    // right-hand wires moved away, so the caller has to rule that out first with PartAcrossColumn.
    if (lo >= x && hi > x) {
      parts.push_back(item);
      for (const GridPoint& p : pins) {
        if (p.x == x) left_behind.push_back(p);
      }
    } else {
      stays.insert(stays.end(), pins.begin(), pins.end());
    }
  }
  for (SchematicItem* item : parts) {
    // Only the origin has to change: the texts' offsets and the pins are relative to it and come
    // along.
    item->x1 += count;
    item->attributesChanged = 1;
    item->boxStale = 1;
  }
  for (GridTextItem* text = target_->gridTexts.head; text != nullptr; text = text->next) {
    if (!Marked(text) && text->live == 1 && text->page == target_->currentPage && text->x > x) text->x += count;
  }
  for (const GridPoint& p : left_behind) {
    // A joining wire is needed only where something stays on the column. If just moved parts met
    // at this point, they moved together and are still connected.
    if (std::find(stays.begin(), stays.end(), p) == stays.end()) continue;
    SchematicItem* wire = target_->NewComponentObject();
    if (wire == nullptr) throw std::bad_alloc();
    wire->kind = kItemWire;
    wire->x1 = p.x;
    wire->y1 = p.y;
    wire->x2 = p.x + count;
    wire->y2 = p.y;
  }
  target_->nodes.connectivityChanged = true;
}

// A part's texts that reach over a part, wire or text on their right make room: the drawing is
// widened right of the part's rightmost pin until they clear it. Parts are taken from the right,
// so a widening never moves a part still to be measured.
void FilterCircuitGeneration::SpreadCrowdedParts() {
  constexpr int32_t kGap = 8;
  std::vector<SchematicItem*> parts;
  for (SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (New(*item) && item->kind == kItemComponent && !ConnectionPoints(*item).empty()) parts.push_back(item);
  }
  const auto rightmost_pin = [](const SchematicItem& item) {
    int hi = INT32_MIN;
    for (const GridPoint& p : ConnectionPoints(item)) hi = std::max(hi, p.x);
    return hi;
  };
  std::stable_sort(parts.begin(), parts.end(), [&](const SchematicItem* a, const SchematicItem* b) {
    return rightmost_pin(*a) > rightmost_pin(*b);
  });
  for (SchematicItem* part : parts) {
    const std::vector<EighthsBox> texts = ShownAttributeBoxes(*part);
    if (texts.empty()) continue;
    const int x = rightmost_pin(*part);
    // What a widening at x would move: parts wholly right of the column (with their texts),
    // wires wholly right of it, grid texts right of it.
    std::vector<EighthsBox> movable;
    for (const SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
      if (!New(*item) || item == part) continue;
      if (item->kind == kItemWire) {
        if (std::min(item->x1, item->x2) > x) {
          // The box is one eighth larger than the wire on each side. A text whose bottom edge lies
          // exactly on the wire then counts as overlapping, which the strict comparisons of
          // Overlap would otherwise miss.
          movable.push_back({std::min(item->x1, item->x2) * 8 - 1, std::min(item->y1, item->y2) * 8 - 1,
                             std::max(item->x1, item->x2) * 8 + 1, std::max(item->y1, item->y2) * 8 + 1});
        }
        continue;
      }
      const std::vector<GridPoint> pins = ConnectionPoints(*item);
      if (item->kind != kItemComponent || pins.empty()) continue;
      int lo = pins.front().x;
      int hi = lo;
      for (const GridPoint& p : pins) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
      // The same test as in InsertColumns, turned round. The two must stay in step: measuring
      // against a part that the widening does not move would add columns without clearing the
      // text.
      if (lo < x || hi <= x) continue;
      EighthsBox body{};
      if (BodyBox(*item, body)) movable.push_back(body);
      for (const EighthsBox& box : ShownAttributeBoxes(*item)) movable.push_back(box);
    }
    for (const GridTextItem* text = target_->gridTexts.head; text != nullptr; text = text->next) {
      if (Marked(text) || text->live != 1 || text->page != target_->currentPage || text->x <= x) continue;
      const auto [width, height] = TextExtentInPixels(*target_, text->text);
      movable.push_back({text->x * 8, text->y * 8 - height, text->x * 8 + width, text->y * 8});
    }
    int32_t need = 0;
    for (const EighthsBox& text : texts) {
      for (const EighthsBox& other : movable) {
        // The distance that puts the obstacle's left edge a full gap right of the text. A text
        // ending at 100 and an obstacle starting at 90 need 18 eighths, which is rounded up below
        // to 3 columns, or 24 eighths.
        if (Overlap(text, other)) need = std::max(need, text.right + kGap - other.left);
      }
    }
    // A part with pins on both sides of the column (an opamp) would be torn apart: no widening
    // there.
    if (need > 0 && !PartAcrossColumn(x)) InsertColumns(x, (need + 7) / 8);
  }
}

namespace {

// How far apart two boxes are, in eighths: the gaps across and down added (0 when they touch or
// overlap).
int32_t BoxDistance(const EighthsBox& a, const EighthsBox& b) {
  // At most one of the two differences is positive on an axis. For {0, 0, 8, 8} and {20, 10, 30,
  // 20} the gap is 12 across and 2 down, so the distance is 14.
  const int32_t across = std::max({0, a.left - b.right, b.left - a.right});
  const int32_t down = std::max({0, a.top - b.bottom, b.top - a.bottom});
  return across + down;
}

EighthsBox Shifted(const EighthsBox& box, int32_t dx, int32_t dy) {
  return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

}  // namespace

// The default places a part's name and value right of or under its symbol, where in a filter's
// tight stages a neighbour, a wire or a node name often stands. A new part whose texts touch
// anything of the page has its texts moved, together, to the nearest clear place around its own
// symbol: one nearer to its own drawing than to any other part's, so each text reads as its
// part's; where no such place is near, the nearest clear one. Parts are taken left to right, and
// the texts already placed are kept clear of as well.
void FilterCircuitGeneration::PlacePartTexts() {
  constexpr int32_t kGap = 2;     // eighths kept clear around a text
  constexpr int32_t kStep = 2;    // the moves tried, in eighths
  constexpr int32_t kReach = 160;  // the farthest move tried, in eighths across and down
  struct Part {
    SchematicItem* item;
    EighthsBox body;
    std::vector<EighthsBox> texts;
  };
  std::vector<Part> parts;
  std::vector<EighthsBox> bodies;  // every part's drawing, new or not
  std::vector<EighthsBox> fixed;   // what stays: wires, grid texts, the texts of earlier parts
  for (SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != target_->currentPage) continue;
    if (item->kind == kItemWire) {
      fixed.push_back({std::min(item->x1, item->x2) * 8 - 1, std::min(item->y1, item->y2) * 8 - 1,
                       std::max(item->x1, item->x2) * 8 + 1, std::max(item->y1, item->y2) * 8 + 1});
      continue;
    }
    EighthsBox body{};
    // Parts without a shape drop out here together with their texts: they are neither moved nor
    // treated as obstacles.
    if (!BodyBox(*item, body)) continue;
    bodies.push_back(body);
    std::vector<EighthsBox> texts = ShownAttributeBoxes(*item);
    if (!New(*item)) {
      // Texts of parts that were there before are obstacles and keep their places. Texts of new
      // parts are kept with their part instead, since they may still move.
      fixed.insert(fixed.end(), texts.begin(), texts.end());
    } else if (!texts.empty()) {
      parts.push_back({item, body, std::move(texts)});
    }
  }
  for (const GridTextItem* text = target_->gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != target_->currentPage || text->text.empty()) continue;
    const auto [width, height] = TextExtentInPixels(*target_, text->text);
    fixed.push_back({text->x * 8, text->y * 8 - height, text->x * 8 + width, text->y * 8});
  }
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
    return a.item->x1 != b.item->x1 ? a.item->x1 < b.item->x1 : a.item->y1 < b.item->y1;
  });

  for (size_t i = 0; i < parts.size(); ++i) {
    Part& part = parts[i];
    // The rectangle around all the part's texts. It sets the search range and the score, while
    // clear_at tests the texts one by one, so a symbol or wire may lie in the empty space between
    // two of them.
    EighthsBox block = part.texts.front();
    for (const EighthsBox& t : part.texts) {
      block = {std::min(block.left, t.left), std::min(block.top, t.top), std::max(block.right, t.right),
               std::max(block.bottom, t.bottom)};
    }
    // Only what lies within reach of the block can be met.
    const EighthsBox reach{block.left - kReach - kGap, block.top - kReach - kGap, block.right + kReach + kGap,
                           block.bottom + kReach + kGap};
    std::vector<EighthsBox> near;
    std::vector<EighthsBox> otherBodies;
    for (const EighthsBox& b : bodies) {
      if (!Overlap(b, reach)) continue;
      near.push_back(b);
      // The list holds bare boxes, so the part's own body is recognized by its coordinates. It
      // stays in near, because the texts must not cover their own symbol either, but it must not
      // count as another part's body in the score.
      if (b.left != part.body.left || b.top != part.body.top || b.right != part.body.right || b.bottom != part.body.bottom) {
        otherBodies.push_back(b);
      }
    }
    for (const EighthsBox& b : fixed) {
      if (Overlap(b, reach)) near.push_back(b);
    }
    // The texts of all other new parts are obstacles where they stand now: those of earlier parts
    // at their final place, those of later parts at their default one.
    for (size_t j = 0; j < parts.size(); ++j) {
      if (j == i) continue;
      for (const EighthsBox& t : parts[j].texts) {
        if (Overlap(t, reach)) near.push_back(t);
      }
    }
    const auto clear_at = [&](int32_t dx, int32_t dy) {
      for (const EighthsBox& t : part.texts) {
        const EighthsBox moved = Shifted(t, dx, dy);
        // Places above or left of the page's origin are refused, however free they are.
        if (moved.left < 0 || moved.top < 0) return false;
        const EighthsBox kept{moved.left - kGap, moved.top - kGap, moved.right + kGap, moved.bottom + kGap};
        for (const EighthsBox& other : near) {
          if (Overlap(kept, other)) return false;
        }
      }
      return true;
    };
    // Texts that already stand clear keep their default place, even if another place would score
    // better.
    if (clear_at(0, 0)) continue;
    // The best move: its own (first the block beside its own symbol rather than another's), the
    // nearest to the symbol, then the shortest.
    int64_t best = INT64_MAX;
    int32_t bestX = 0;
    int32_t bestY = 0;
    // Tries shifts from -160 to 160 in steps of 2, which is 161 values on each axis and 25921
    // places, up to 20 grid units away.
    for (int32_t dy = -kReach; dy <= kReach; dy += kStep) {
      for (int32_t dx = -kReach; dx <= kReach; dx += kStep) {
        const EighthsBox moved = Shifted(block, dx, dy);
        const int32_t own = BoxDistance(moved, part.body);
        int32_t nearestOther = INT32_MAX;
        for (const EighthsBox& b : otherBodies) nearestOther = std::min(nearestOther, BoxDistance(moved, b));
        // One number orders three criteria. The shift adds at most 320, less than the 100000 that
        // one eighth of distance is worth, and 2^40 outweighs the distances met on a page. A block
        // 8 from its own symbol and 12 from the next, moved by (10, -4), scores 800014. An equal
        // distance to both symbols falls into the worse class.
        const int64_t score = (own < nearestOther ? 0 : int64_t{1} << 40) + int64_t{own} * 100000 + std::abs(dx) + std::abs(dy);
        // The cheap comparison comes first and saves most of the costly clearance tests. On equal
        // scores the earlier place stays, which is the upper one, then the left one.
        if (score >= best || !clear_at(dx, dy)) continue;
        best = score;
        bestX = dx;
        bestY = dy;
      }
    }
    // No clear place within reach: the texts stay where the default put them.
    if (best == INT64_MAX) continue;
    for (ComponentAttribute* a = part.item->attributes.head; a != nullptr; a = a->next) {
      if ((a->displayFlags & (kAttributeShowName | kAttributeShowValue)) == 0) continue;
      a->xOffset += bestX;
      a->yOffset += bestY;
    }
    part.item->attributesChanged = 1;
    // The stored boxes follow the attributes, so the parts handled next avoid the new place and
    // not the old one.
    for (EighthsBox& t : part.texts) t = Shifted(t, bestX, bestY);
  }
}

// Checks the whole page and not just the crowded part, because InsertColumns shifts everything
// right of the column at any height. A pin exactly on the column counts for neither side.
bool FilterCircuitGeneration::PartAcrossColumn(int x) const {
  for (const SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (!New(*item) || item->kind != kItemComponent) continue;
    bool left = false;
    bool right = false;
    for (const GridPoint& p : ConnectionPoints(*item)) {
      left = left || p.x < x;
      right = right || p.x > x;
    }
    if (left && right) return true;
  }
  return false;
}

// Each stage title, then each polynomial text, is moved down until it covers no part, wire or
// other text of the page: a title wider than its stage, or a stage drawn lower than the one
// before, would otherwise put text over the drawing. Boxes are in eighths of a grid unit.
void FilterCircuitGeneration::SettleTextBlocks() {
  struct Box {
    int32_t left, top, right, bottom;
  };
  const auto overlap = [](const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  const auto text_box = [this](const GridTextItem& text) {
    const auto [width, height] = TextExtentInPixels(*target_, text.text);
    return Box{text.x * 8, text.y * 8 - height, text.x * 8 + width, text.y * 8};
  };
  // Titles are settled before the polynomial texts, so the latter give way to them. The blocks are
  // left out of covered at first; otherwise each would find itself in its way.
  std::vector<GridTextItem*> blocks = stageTitles_;
  blocks.insert(blocks.end(), textBlocks_.begin(), textBlocks_.end());
  std::vector<Box> covered;
  for (const SchematicItem* item = target_->items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != target_->currentPage) continue;
    if (item->kind == kItemWire) {
      covered.push_back({std::min(item->x1, item->x2) * 8 - 1, std::min(item->y1, item->y2) * 8 - 1,
                         std::max(item->x1, item->x2) * 8 + 1, std::max(item->y1, item->y2) * 8 + 1});
    } else if (item->kind == kItemComponent && item->component != nullptr && item->component->shape != nullptr) {
      const ShapeRect r =
          NormalizeRect(TransformRectForDraw(item->component->shape->rect, item->orientation, item->x1 * 8, item->y1 * 8));
      covered.push_back({r.left, r.top, r.right, r.bottom});
      for (const EighthsBox& text : ShownAttributeBoxes(*item)) covered.push_back({text.left, text.top, text.right, text.bottom});
    }
  }
  for (const GridTextItem* text = target_->gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != target_->currentPage || text->text.empty()) continue;
    if (std::find(blocks.begin(), blocks.end(), text) == blocks.end()) covered.push_back(text_box(*text));
  }
  constexpr int32_t kGap = 8;
  for (GridTextItem* text : blocks) {
    Box box = text_box(*text);
    // A move can bring the block onto something checked earlier, so the pass is repeated until one
    // goes by without a move. The block only goes down, and each move takes it clear below the
    // obstacle, so the loop ends.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Box& other : covered) {
        if (!overlap(box, other)) continue;
        // Rounds up to whole grid units, since a text's y is a grid row. An obstacle ending at 100
        // under a block starting at 90 gives (100 + 8 - 90 + 7) / 8 = 3 rows; the block then
        // starts at 114, at least the gap of 8 below it.
        const int32_t down = (other.bottom + kGap - box.top + 7) / 8;
        text->y += down;
        box.top += down * 8;
        box.bottom += down * 8;
        moved = true;
      }
    }
    // A settled block becomes an obstacle for the blocks after it.
    covered.push_back(box);
  }
}

// Carries out the generation from start to end and can be used once per object. stageCount is the
// number of regular stages, and an odd order may add a first-order one. Besides success, kOk is
// returned when the user declines to have the macro file overwritten. kErrorReported means that a
// message has been shown or the target's window was closed.
int FilterCircuitGeneration::Run(int stageCount, int order) {
  const FilterSpec& s = filter_.Spec;
  parts_ = FilterLibraryParts::Find();
  const int zerosForm = ResponseHasZeros(s.Response);
  const bool odd = order % 2 != 0;
  int result = ReadFilterTable(table_);
  if (result != kOk) return result;

  std::string macroPath;
  if (CircuitFileName(macroPath, filter_.MacroName) == kMessageMacroExtension) {
    ShowMessage("AE", kMessageMacroExtension);
    return kErrorReported;
  }
  const bool macro = filter_.SaveAs == kSaveAsMacro;
  int y0 = 0;
  if (filter_.SaveTo == kSaveToCurrent) main_ = windows_.TopmostSchematic();
  // The macro's part is placed in the main schematic, so if that were the macro's own file, the
  // macro would call itself.
  if (main_ != nullptr && macro && windows_.WindowOfFile(macroPath) == main_) {
    ShowMessage("AE", kMessageMacroIsMain);
    return kErrorReported;
  }
  // The macro file's window comes first: a user who will not have the file overwritten ends the
  // generation before any window is made.
  Circuit* macroCircuit = nullptr;
  if (macro) {
    int answer = 0;
    macroCircuit = windows_.ReopenSchematicFile(macroPath, answer);
    if (answer != kAnswerYes) return kOk;
    if (macroCircuit == nullptr) return kErrorOutOfMemory;
    MarkAll(*macroCircuit);
  }
  if (main_ != nullptr) {
    MarkAll(*main_);
    // Starts two rows below the lowest item: contents down to row 40 give y0 = 42. For a macro the
    // stages go into the macro's circuit, so the main schematic's contents do not matter and y0
    // stays 0.
    if (!macro) y0 = ContentsBottom(*main_) + 2;
  } else {
    // Reached when a new schematic is wanted and also when the current one was asked for but no
    // schematic is open.
    main_ = windows_.NewSchematicWindow();
  }
  if (main_ == nullptr) return kErrorOutOfMemory;
  target_ = macro ? macroCircuit : main_;
  // The title stands at the top, below y0; the stages start under it.
  int stageY0 = y0;
  if (filter_.SaveTitleText) stageY0 += TextExtentInGrid(*target_, FilterDescriptionText(filter_)).second + 2;

  // The stages, each starting where the one before ends, its input level with that one's output.
  std::unique_ptr<Circuit> scratch;
  StageExtent extent;
  StageExtent previousExtent;
  GridPoint in;
  GridPoint out;
  GridPoint previousOut;
  GridPoint firstIn;
  int xOff = 0;
  int yOff = stageY0;
  int previousH = -1;
  int maxY = 0;
  for (int D = 0; D < stageCount; ++D) {
    const int k = D + 1;
    // With an odd order and a response that has zeros, the last regular stage differs from the
    // others. Bandpass and notch filters take a template of their own for it, while the other
    // types keep the usual template and only the title changes.
    const bool special = zerosForm && odd && D == stageCount - 1;
    int H = StageCircuitOf(filter_, k);
    // Neighbouring stages of the same circuit share one loaded template. Then extent, in and out
    // also keep their values from the last load.
    if (D == 0 || H != previousH || special) {
      std::string name;
      if (special && s.Type == kFilterBandpass) {
        name = TemplateNameOf(filter_, 0, 1, s.Type);
        H = 1;
      } else if (special && s.Type == kFilterNotch) {
        name = "RME";
        H = 1;
      } else {
        name = TemplateNameOf(filter_, zerosForm, H, s.Type);
      }
      scratch.reset();
      in = out = GridPoint{};
      scratch = PlaceFilterStage(table_, name, parts_, extent, in, out);
      if (scratch == nullptr) {
        ShowMessage("AE", kMessageNoStageTemplate, StageTemplateFilePath().c_str(), name.c_str());
        return kErrorReported;
      }
      // Done once per load, inside this branch: a reused template already carries the shift, and
      // adding it again would throw the next stage off. out is not shifted, and the offsets below
      // allow for that.
      in.y += stageY0;
      extent.top += stageY0;
      extent.bottom += stageY0;
    }
    if (D == 0) firstIn = in;
    if (D == 0) {
      xOff = 0;
      yOff = stageY0;
    } else {
      // The left edge of this stage meets the right edge of the one before: two stages that reach
      // from 10 to 40 get offsets 0 and 30, so the second starts at 40.
      xOff = previousExtent.right + xOff - extent.left;
      // stageY0 is added back because in.y contains it and previousOut.y does not. With stageY0 =
      // 2, a template input at 14 and output at 10, in.y is 16 and the first output lies at row
      // 12; the next offset is 2 + 10 + 2 - 16 = -2, which puts the next input at 12 as well.
      yOff = yOff + previousOut.y + stageY0 - in.y;
    }
    previousExtent = extent;
    previousOut = out;
    previousH = H;
    CopyStageGridTexts(*scratch, xOff, yOff, false);
    const int left = xOff + extent.left;
    // The stage's title goes under the stage where it stands (a stage's output may lie lower or
    // higher than its input, so the stages do not all stand at one height).
    const int bottom = extent.bottom + yOff - stageY0;
    const GridTextItem* before = target_->gridTexts.tail;
    const int y = FilterStageTitles(filter_, *target_, 0, k, left, left + extent.right - extent.left, bottom + 1,
                                    special ? kStageTitleOdd : kStageTitlePlain, stageCount);
    KeepNewTexts(before, stageTitles_);
    maxY = std::max({maxY, y, bottom});
    if (CopyStageParts(*scratch, xOff, yOff, k) != kOk) return kErrorReported;
  }
  const int textX = extent.left;
  scratch.reset();

  // Supplies, input source, source and load resistors, node names, texts and models.
  if (filter_.IsActive) AddFilterPowerSupplies(y0);
  // In a passive filter a resistor stands between the source and the first stage. The input moves
  // left by the distance of its pins, so its second pin meets the stage: with pins at 0 and 8 and
  // a stage input at 20, inX is 12.
  int inX = firstIn.x;
  if (!filter_.IsActive && parts_.ResistorPart != nullptr && parts_.ResistorPart->PinCount() >= 2) {
    inX -= parts_.ResistorPart->pins[1].x - parts_.ResistorPart->pins[0].x;
  }
  GridPoint sourceAt{inX, firstIn.y};
  Circuit* sourceCircuit = main_;
  if (macro && filter_.SaveTo == kSaveToNew) {
    // The names stand where the pins of the macro's part will be: AddFilterMacroComponent places
    // it at (10, 10) in a new schematic, and a component it creates has its pins at (0, 4) and
    // (20, 4).
    sourceAt = {10, 14};
    NewText(*main_, "In", {10, 14});
    NewText(*main_, "Out", {30, 14});
  } else if (macro) {
    // The user's existing schematic gets no source; only the macro's part is added to it.
    sourceCircuit = nullptr;
  }
  if (sourceCircuit != nullptr) {
    if (SchematicItem* source = NewPart(*sourceCircuit, parts_.PulseSourcePart, sourceAt, 0)) {
      SetAttribute(*sourceCircuit, *source, kAttrPart, PartName(*sourceCircuit, kDefinitionPulsePart, "V1"))
          ->displayFlags |= kAttributeShowValue;
      SetAttribute(*sourceCircuit, *source, kAttrModel, "Step");
      LayoutAttributeTexts(*source);
      NewPart(*sourceCircuit, parts_.GroundPart, PinPosition(source, 1), 0);
    }
  }
  if (!filter_.IsActive) {
    loadResult_ = AddLoadResistor(*target_, {inX, firstIn.y}, 0, "RL");
  } else {
    // The names stand at the upper ends of the two batteries and connect them by name to the VM
    // and VP texts copied from the stages.
    NewText(*target_, "VM", {14, y0 + 5});
    NewText(*target_, "VP", {6, y0 + 5});
  }
  // Besides naming the output, this text marks where PlaceExtraFilterStage and the end resistor
  // attach, so it has to be in place before the code further down.
  NewText(*target_, "Out", {xOff + out.x, yOff + out.y});
  NewText(*target_, "In", {inX, firstIn.y});
  AddFilterTitle(filter_, *target_, y0);
  // Into the current schematic, the new definitions replace those of an earlier design.
  if (filter_.SaveTo == kSaveToCurrent) CommentOutGridTextDefinitions(filter_, *target_);
  // A macro's definitions stand once, in its text: a part that calls the macro reads its grid
  // texts and its text alike, and a second copy as grid text would define each name twice.
  const GridTextItem* beforeBlocks = target_->gridTexts.tail;
  AddFilterTextBlocks(filter_, *target_, textX, maxY, !macro);
  KeepNewTexts(beforeBlocks, textBlocks_);
  if (macro && filter_.SaveTo == kSaveToNew) AddFilterTextBlocks(filter_, *main_, 5, 20);
  WriteFilterModels(filter_, *main_, *target_);
  WriteFilterDefinitions(filter_, *target_);
  if (macro && filter_.SaveTo == kSaveToNew) WriteFilterDefinitions(filter_, *main_);

  // The gain adjustment and the first-order stage.
  int count = 0;
  int gainPlaced = 0;
  const int lastH = previousH;
  // A gain stage applies to every bandpass, to lowpass and highpass responses with zeros, and to
  // an active notch, there depending on the last stage's circuit unless an odd response with zeros
  // decides it. lastH is 1 when the last stage used one of the special templates.
  const bool gainType = (s.Type == kFilterNotch && filter_.IsActive &&
                         (zerosForm && odd ? true : (lastH == 0 || lastH == 3 || lastH == 7))) ||
                        s.Type == kFilterBandpass ||
                        ((s.Type == kFilterLowPass || s.Type == kFilterHighPass) && zerosForm);
  if (filter_.GainAdjustNeeded && s.GainAdjustStage != 0 && gainType) {
    // Takes the value column after the regular stages. With three stages the gain stage uses
    // column 4 and the first-order stage 5; without a gain stage the first-order stage uses 4.
    result = PlaceExtraFilterStage(0, "GADJ", stageCount + 1, maxY, kStageTitleGainAdjust, stageCount);
    if (result != kOk) return result;
    count = 1;
    gainPlaced = 1;
  }
  if (odd) {
    std::string name;
    if (filter_.IsActive && s.Type == kFilterLowPass) {
      name = kFilterNames[static_cast<size_t>(kFilterNameFirstOddStage + std::clamp(s.OddLowPassStage, 0, 2))];
    } else if (filter_.IsActive && s.Type == kFilterHighPass) {
      name = kFilterNames[static_cast<size_t>(kFilterNameFirstOddStage + 3 + std::clamp(s.OddHighPassStage, 0, 2))];
    } else if (!filter_.IsActive && s.Type != kFilterDelay) {
      static constexpr const char* kEnds[2][4] = {{"P_LS_E", "P_HS_E", "P_PS_E", "P_NS_E"},
                                                  {"P_LD_E", "P_HD_E", "P_PD_E", "P_ND_E"}};
      name = kEnds[s.PassiveCircuit == kPassiveDual ? 1 : 0][std::clamp(s.Type, 0, 3)];
    }
    // The name stays empty for an active filter that is neither lowpass nor highpass and for a
    // passive delay filter, and no stage is added for these.
    if (!name.empty()) {
      ++count;
      result = PlaceExtraFilterStage(filter_.IsActive ? gainPlaced : 0, name, stageCount + count, maxY,
                                     kStageTitleOdd, stageCount);
      if (result != kOk) return result;
    }
  }
  if (target_ == nullptr) return kErrorReported;

  // The load of a passive filter, then the parts' finishing.
  if (!filter_.IsActive) {
    // "Out" is looked up again because the added stages have moved it. This has to precede
    // FinishParts, which gives the resistor its model.
    if (GridTextItem* end = FirstNewText("Out")) {
      const int r = AddLoadResistor(*target_, {end->x, end->y}, 1, "RS");
      // The first failure is kept, so one at the output does not replace one at the input.
      if (loadResult_ == kOk) loadResult_ = r;
    }
  }
  FinishParts();
  // The requirements over the response the circuit's AC analysis plots.
  std::vector<PlotObject> mask;
  AddSpecificationMask(filter_, mask);
  if (!mask.empty()) {
    windows_.AddPlotObjects(*target_, mask);
    if (macro && filter_.SaveTo == kSaveToNew) windows_.AddPlotObjects(*main_, mask);
  }
  FinishFilterGridTexts();
  // The new main window of a macro holds texts of its own ("In", "Out" and the polynomials):
  // they take its font, and the node names among them name the nodes of the macro's pins.
  if (macro && filter_.SaveTo == kSaveToNew) {
    for (GridTextItem* text = main_->gridTexts.head; text != nullptr; text = text->next) {
      if (Marked(text) || text->fillColor == 7) continue;
      text->font = main_->gridTextFont;
      UpdateNodeNameFlag(*text);
    }
  }
  // The order of these steps matters. Leftover wires go first so that nothing makes room for them;
  // the default text places are the starting point for widening; the texts still crowded are then
  // moved singly; and the titles come last, since they give way to the final places of everything
  // else.
  RemoveDanglingItems();
  LayOutPartTexts();
  SpreadCrowdedParts();
  PlacePartTexts();
  SettleTextBlocks();
  result = loadResult_;
  if (macro) {
    // Comes late because it changes the component library and the main schematic: a generation
    // that fails earlier has touched neither the library nor added the macro's part.
    const int made = AddFilterMacroComponent(filter_, *main_, macroPath, filter_.SaveTo == kSaveToNew);
    if (made != kOk) {
      windows_.CloseWindow(*macroCircuit);
      return made;
    }
  }
  // From here on nothing counts as old any more, so no step that depends on New or Marked may
  // follow.
  marked_.clear();
  // In an existing schematic the user's plot settings are left as they are.
  if (filter_.SaveTo == kSaveToNew) {
    if (AnalysisSetups* setups = windows_.PlotSettings(*target_)) FilterPlotExpressions(filter_, *setups);
    if (macro) {
      if (AnalysisSetups* setups = windows_.PlotSettings(*main_)) FilterPlotExpressions(filter_, *setups);
    }
  }
  windows_.ShowGenerated(*target_);
  if (macro) {
    const int saved = windows_.SaveCircuit(*target_, macroPath);
    // A failed save is reported only if nothing failed before it. The main schematic is shown in
    // either case.
    if (saved != kOk && result == kOk) result = saved;
    windows_.ShowGenerated(*main_);
  }
  return result;
}

}  // namespace

// The entry point from the design to the schematic. It needs installed windows and reports their
// absence. Running out of memory becomes a result code here, and what was already placed by then
// is not taken back.
int BuildFilterCircuit(CFilter& filter, int stageCount, int order) {
  FilterCircuitWindows* windows = InstalledFilterCircuitWindows();
  if (windows == nullptr) {
    ShowMessage("AE", kMessageNoWindows);
    return kErrorReported;
  }
  try {
    FilterCircuitGeneration generation(filter, *windows);
    return generation.Run(stageCount, order);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
}

// Places a part that calls the macro in the main schematic. A library component of the macro's
// name is reused if it is a macro with exactly two pins named IN and OUT, in either order; any
// other component of that name is refused with a message and nothing is changed. If there is none,
// one is created in the first library.
int AddFilterMacroComponent(CFilter& filter, Circuit& mainCircuit, const std::string& macroPath, bool mainIsNew) {
  const std::string name = PathFileTitle(macroPath);
  LibraryComponent* component = name.empty() ? nullptr : FindComponent(name);
  if (component != nullptr) {
    if (component->definition != kDefinitionMacro) {
      ShowMessage("AE", kMessageMacroNameUsed);
      return kErrorReported;
    }
    if (component->PinCount() != 2) {
      ShowMessage("AE", kMessageMacroPinCount);
      return kErrorReported;
    }
    const std::string a = GetComponentPinName(component, 0);
    const std::string b = GetComponentPinName(component, 1);
    if (!((EqualsNoCase(a, "IN") && EqualsNoCase(b, "OUT")) || (EqualsNoCase(a, "OUT") && EqualsNoCase(b, "IN")))) {
      ShowMessage("AE", kMessageMacroPinNames);
      return kErrorReported;
    }
  } else if (name.empty()) {
    ShowMessage("AE", kMessageNoMacroName);
    return kErrorReported;
  }
  bool added = false;
  if (component == nullptr) {
    if (ComponentLibraries().empty()) return kErrorOutOfMemory;
    ComponentLibrary& library = *ComponentLibraries().front();
    component = library.components.NewItem(kLibraryComponentTag);
    if (component == nullptr || component->SetName(name) != kOk) return kErrorOutOfMemory;
    component->memo.clear();
    component->definition = kDefinitionMacro;
    component->flags |= kComponentModelIsName;
    if (component->ResizePins(2) != kOk || component->SetPinName(0, 'a', "IN", "") != kOk ||
        component->SetPinName(1, 'a', "OUT", "") != kOk) {
      return kErrorOutOfMemory;
    }
    // Together with the part's place at (10, 10), these offsets put the pins at (10, 14) and (30,
    // 14), where Run has set "In" and "Out" in a new main schematic. A change here needs the same
    // change there.
    component->pins[0].x = 0;
    component->pins[0].y = 4;
    component->pins[1].x = 20;
    component->pins[1].y = 4;
    component->textBox = {24, 24, -24, 24};
    ComponentGroup* group = library.rootGroup.FindOrAddGroup(kFilterGroupName);
    if (group == nullptr) {
      ShowMessage("A", kErrorOutOfMemory);
      return kErrorReported;
    }
    component->groupId = group->id;
    SetComponentAutoMacro(*component);
    component->autoMacroRect = {2, 0, 18, 8};
    library.BuildNameIndex();
    added = true;
  }
  SchematicItem* part = mainCircuit.NewComponentObject();
  if (part == nullptr) return kErrorOutOfMemory;
  part->kind = kItemComponent;
  part->component = component;
  part->x1 = 10;
  part->y1 = 10;
  if (!mainIsNew) {
    int bottom = 0;
    for (const SchematicItem* item = mainCircuit.items.head; item != nullptr; item = item->next) {
      // The new part is already in the circuit's list, so it is left out; its provisional place
      // must not count as contents to stay below.
      if (item == part || item->live != 1 || item->page != mainCircuit.currentPage) continue;
      for (const GridPoint& p : ConnectionPoints(*item)) bottom = std::max(bottom, p.y);
    }
    // Only an existing schematic needs this. In a new one the part has to stay at (10, 10) to meet
    // the names set there.
    part->y1 = bottom + 2;
  }
  part->style |= kStyleShowPinText;
  if (!part->AllocPinNodes() || UpdateComponentPins(*part) == nullptr) return kErrorOutOfMemory;
  const ComponentDefinition* definition = FindComponentDefinition(kDefinitionMacro);
  if (definition != nullptr) {
    if (ComponentAttribute* a = SetAttribute(mainCircuit, *part, kAttrPart,
                                             NextPartName(mainCircuit.partNumbers, kDefinitionMacro, *definition))) {
      a->displayFlags |= kAttributeShowValue;
    }
  }
  if (ComponentAttribute* value = SetAttribute(mainCircuit, *part, kAttrValue, name + PathExtension(macroPath))) {
    value->displayFlags |= kAttributeShowValue;
  }
  LayoutAttributeTexts(*part);
  mainCircuit.nodes.connectivityChanged = true;
  (void)filter;
  // The notice is sent after the part is complete, and only if a component was created; reusing
  // one leaves the library unchanged.
  if (added) {
    if (FilterCircuitWindows* windows = InstalledFilterCircuitWindows()) windows->ComponentLibraryChanged();
  }
  return kOk;
}
