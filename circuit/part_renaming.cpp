// Part renaming: new part names in position order, and the token-aware substitution of the old
// names by the new ones everywhere a formula can name a part.
#include "circuit/part_renaming.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"

namespace {

// The underscore is not in this set, so "R1" is not found as a word in "R1_a", while the dot is in
// it, so "R1" is found in "R1.x".
constexpr std::string_view kSeparators = " ,;=()[]<>{}^~*/+-='!|&.\r\n\t";
// The dot commands whose lines name parts or defines.
constexpr std::string_view kRenamedCommands[] = {".DEFINE", ".IC", ".NODESET", ".PARAM", ".FUNC"};

bool IsSeparator(char c) { return kSeparators.find(c) != std::string_view::npos; }

// The cast matters here and in IsNameChar: the character functions are undefined for negative
// values, which a plain char above 127 can have.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The text begins with the keyword (any case) followed by a separator or the end.
bool MatchDotKeyword(std::string_view text, std::string_view keyword) {
  if (!StartsWithNoCase(text, keyword)) return false;
  // ".PARAM" alone and ".PARAM x=1" match, but ".PARAMS" does not, because the character after the
  // keyword must be a separator. The size test comes first so the index stays inside the text.
  return text.size() == keyword.size() || IsSeparator(text[keyword.size()]);
}

// The keyword has to be at the very first character. The text area caller strips leading blanks
// before asking; the grid text caller passes its text as it is.
bool IsRenamedCommand(std::string_view text) {
  return std::any_of(std::begin(kRenamedCommands), std::end(kRenamedCommands),
                     [&](std::string_view keyword) { return MatchDotKeyword(text, keyword); });
}

// Replaces either the given name or, without one, every renamed component's old name (its
// TEMPPART value) by its new one, all in one pass. True when the text changed.
bool SubstituteNames(const Circuit& circuit, std::string& text, std::string_view old_name,
                     std::string_view new_name) {
  const std::string before = text;
  // A single name needs no shadow: ReplaceToken steps over the text it has just put in, so the new
  // name is not matched again in the same scan.
  if (!old_name.empty()) {
    ReplaceToken(text, nullptr, old_name, new_name);
    return text != before;
  }
  // The shadow keeps swapped names apart. With R1 becoming R2 and R2 becoming R1, "R1+R2" first
  // turns into "R2+R2" with the shadow blank over the first name, so the second replacement
  // touches just the last one and gives "R2+R1".
  std::string shadow = text;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!TakesPartName(*item)) continue;
    const std::string old_part = GetAttributeValue(item, kAttrTempPart);
    // An old name that begins with a digit or a sign is skipped, since replacing it could alter
    // plain numbers in a formula.
    if (old_part.empty() || !IsNameStart(old_part.front())) continue;
    ReplaceToken(text, &shadow, old_part, GetAttributeValue(item, kAttrPart));
  }
  // The comparison is with the text as it came in, so parts that receive the name they already had
  // do not count as a change.
  return text != before;
}

void SubstituteInValue(const Circuit& circuit, ComponentAttribute& attribute, std::string_view old_name,
                       std::string_view new_name) {
  // The substitution runs on a copy, and the attribute is written through SetAttributeText only if
  // the copy came out different.
  std::string value = attribute.value;
  if (SubstituteNames(circuit, value, old_name, new_name)) SetAttributeText(&attribute, value);
}

// An empty `old_name` selects the mass renaming, which is limited to the four formula attributes
// and takes its name pairs from TEMPPART. A given name is instead replaced in each non-empty
// attribute except PART, so a part that happens to bear the name of a define keeps its own name.
void SubstituteInAttributes(Circuit& circuit, std::string_view old_name, std::string_view new_name) {
  constexpr int kFormulaAttributes[] = {kAttrValue, kAttrFreq, kAttrLaplace, kAttrInductors};
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!TakesPartName(*item)) continue;
    for (ComponentAttribute* attribute = item->attributes.head; attribute != nullptr; attribute = attribute->next) {
      if (attribute->value.empty()) continue;
      if (old_name.empty()) {
        if (std::find(std::begin(kFormulaAttributes), std::end(kFormulaAttributes), attribute->id) ==
            std::end(kFormulaAttributes)) {
          continue;
        }
        SubstituteInValue(circuit, *attribute, {}, {});
      } else if (attribute->id != kAttrPart) {
        std::string value = attribute->value;
        ReplaceToken(value, nullptr, old_name, new_name);
        if (value != attribute->value) SetAttributeText(attribute, value);
      }
    }
  }
}

void SubstituteInGridTexts(Circuit& circuit, std::string_view old_name, std::string_view new_name) {
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    // Ordinary labels are passed over, so a grid text that gives a node its name keeps it while
    // the dot commands are rewritten.
    if (text->IsFlag() || !IsRenamedCommand(text->text)) continue;
    SubstituteNames(circuit, text->text, old_name, new_name);
  }
}

// A logical line of the text area: a line and the continuation lines ("+" first) after it.
struct LogicalLine {
  size_t start = 0;
  size_t end = 0;  // after the last line end
  std::string text;  // continuations joined with a blank in place of their "+"
};

// Returns where the next line starts and sets `line` to this one without its line end. The view
// points into `text`, so it must not be used after `text` changes.
size_t LineEnd(const std::string& text, size_t start, std::string_view& line) {
  size_t end = text.find('\n', start);
  const size_t stop = end == std::string::npos ? text.size() : end;
  line = std::string_view(text).substr(start, stop - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return end == std::string::npos ? text.size() : end + 1;
}

LogicalLine ReadLogicalLine(const std::string& text, size_t start) {
  LogicalLine logical;
  logical.start = start;
  std::string_view line;
  size_t next = LineEnd(text, start, line);
  logical.text = std::string(line);
  while (next < text.size()) {
    size_t after = LineEnd(text, next, line);
    const size_t first = line.find_first_not_of(" \t");
    // Blanks may precede the "+". An empty line or one that starts with anything else ends the
    // logical line and is left for the next read.
    if (first == std::string_view::npos || line[first] != '+') break;
    logical.text += ' ';
    logical.text += line.substr(first + 1);
    next = after;
  }
  // `end` is the start of the first line that does not belong, so replacing from `start` to `end`
  // takes out the continuation lines together with their first line.
  logical.end = next;
  return logical;
}

// Every line end of the text as carriage return and line feed.
std::string WithCrLf(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    // A carriage return is added only where one is lacking, so an existing pair is not doubled.
    if (line[i] == '\n' && (i == 0 || line[i - 1] != '\r')) text += '\r';
    text += line[i];
  }
  return text;
}

// Works on a copy that is put back at the end. A logical line that changes is written back as one
// line with its continuations joined; a line without a change keeps its exact layout and line
// ends.
void SubstituteInTextArea(Circuit& circuit, std::string_view old_name, std::string_view new_name) {
  std::string copy = circuit.textArea;
  size_t position = 0;
  while (position < copy.size()) {
    LogicalLine line = ReadLogicalLine(copy, position);
    const size_t first = line.text.find_first_not_of(" \t");
    std::string substituted = line.text;
    if (first != std::string::npos && IsRenamedCommand(std::string_view(line.text).substr(first)) &&
        SubstituteNames(circuit, substituted, old_name, new_name)) {
      const std::string replacement = WithCrLf(substituted + "\n");
      copy.replace(line.start, line.end - line.start, replacement);
      // The replacement can be longer or shorter than what it replaces, so the next position is
      // counted from its own size and not from the old end.
      position = line.start + replacement.size();
    } else {
      position = line.end;
    }
  }
  circuit.textArea = std::move(copy);
}

// Graphic objects first in their order, then components and wires from the top down and from
// left to right; items at the same point keep their order.
void SortItemsByPosition(Circuit& circuit) {
  // The pointers are sorted and the list is then relinked, so the items stay at their addresses.
  // The page takes no part in the comparison: items of different pages are ordered together by
  // their coordinates.
  std::vector<SchematicItem*> items;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) items.push_back(item);
  if (items.empty()) return;
  std::stable_sort(items.begin(), items.end(), [](const SchematicItem* a, const SchematicItem* b) {
    const bool a_object = a->kind == kItemGraphic;
    const bool b_object = b->kind == kItemGraphic;
    // Two graphic objects compare as equal, which together with the stable sort keeps their order;
    // returning true for both would break the strict ordering the sort requires.
    if (a_object || b_object) return a_object && !b_object;
    if (a->y1 != b->y1) return a->y1 < b->y1;
    return a->x1 < b->x1;
  });
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i]->next = items[i + 1];
  items.back()->next = nullptr;
  circuit.items.head = items.front();
  circuit.items.tail = items.back();
}

bool DefineNameIsNodeName(const Circuit& circuit, std::string_view name) {
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    // A grid text with node -1 names no node and cannot clash.
    if (text->node != -1 && EqualsNoCase(text->text, name)) return true;
  }
  return false;
}

// Renames the define of one .DEFINE line when its name is a node name.
void RenameClashingDefine(Circuit& circuit, std::string_view line) {
  constexpr size_t kMaxDefineName = 500;
  size_t start = std::string_view(".DEFINE").size();
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  size_t end = start;
  while (end < line.size() && IsNameChar(line[end])) ++end;
  const std::string name(line.substr(start, end - start));
  // An empty name, one of 500 characters or more and one that is no node name are left alone.
  if (name.empty() || name.size() >= kMaxDefineName || !DefineNameIsNodeName(circuit, name)) return;
  // With a node "OUT" the define becomes "_OUT"; if "_OUT" is a node as well, it becomes "__OUT".
  std::string new_name = "_" + name;
  while (DefineNameIsNodeName(circuit, new_name)) new_name.insert(0, "_");
  SubstituteInAttributes(circuit, name, new_name);
  SubstituteInGridTexts(circuit, name, new_name);
  SubstituteInTextArea(circuit, name, new_name);
}

}  // namespace

bool TakesPartName(const SchematicItem& item) {
  if (item.kind != kItemComponent) return false;
  const int code = item.Definition();
  if (code == kDefinitionNull || code == kDefinitionBlank) return false;
  const ComponentDefinition* definition = FindComponentDefinition(code);
  // A code without a known definition gives false. RenameParts relies on this when it dereferences
  // the definition of an accepted item without another test.
  return definition != nullptr && definition->pinLayout != kPinLayoutWiring;
}

std::string NextPartName(PartNumberCounters& numbers, int definition_code, const ComponentDefinition& definition) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(definition.spiceLetter)));
  const bool has_letter = letter >= 'A' && letter <= 'Z';
  // The letter R uses index 17, and kinds without a letter share the last counter. It is a
  // reference, so the increment below stays in the circuit's counters.
  int32_t& counter = numbers[has_letter ? static_cast<size_t>(letter - 'A') : kPartNumberCounters - 1];
  int32_t number = 0;
  if (definition_code == kDefinitionTie) {
    // With the counter still at 0 a Tie gets number 1 and the counter remains 0, so several Ties
    // in a row get the same name.
    number = std::max(counter, 1);
  } else {
    number = ++counter;
  }
  return (has_letter ? std::string(1, letter) : std::string("Part")) + std::to_string(number);
}

void ReplaceToken(std::string& text, std::string* shadow, std::string_view old_name, std::string_view new_name) {
  if (old_name.empty()) return;
  bool token_start = true;
  size_t p = 0;
  while (p < text.size()) {
    // A real blank looks the same as a replaced place, but nothing is lost by it, since the old
    // names passed with a shadow begin with a letter or an underscore.
    const bool blank_in_shadow = shadow != nullptr && p < shadow->size() && (*shadow)[p] == ' ';
    if (!blank_in_shadow && token_start && text.size() - p >= old_name.size() &&
        EqualsNoCase(std::string_view(text).substr(p, old_name.size()), old_name)) {
      const size_t after = p + old_name.size();
      // The end of the word is checked as well as its start: "R1" is not replaced in "R10",
      // because "0" is no separator.
      if (after == text.size() || IsSeparator(text[after])) {
        text.replace(p, old_name.size(), new_name);
        // The blanks have the length of the new name, so an index means the same place in both
        // strings afterwards; R9 becoming R10 lengthens both by one.
        if (shadow != nullptr) shadow->replace(p, std::min(old_name.size(), shadow->size() - p),
                                               std::string(new_name.size(), ' '));
        p += new_name.size();
        token_start = true;
        continue;
      }
    }
    token_start = IsSeparator(text[p]);
    ++p;
  }
}

// The order of the steps matters. The first loop saves the old name and sets the new one for each
// part before a formula is touched, so a formula can name a part that comes later in the list. The
// counters start from 0, so numbering begins again at 1.
void RenameParts(Circuit& circuit) {
  circuit.partNumbers.fill(0);
  SortItemsByPosition(circuit);
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!TakesPartName(*item)) continue;
    ComponentAttribute* temp = SetAttribute(circuit, *item, kAttrTempPart, GetAttributeValue(item, kAttrPart));
    // Without its old name the part is renamed all the same; its old name is then not replaced.
    if (temp != nullptr) temp->displayFlags = kAttributeMarkedForRemoval;
    const int code = item->Definition();
    SetAttribute(circuit, *item, kAttrPart, NextPartName(circuit.partNumbers, code, *FindComponentDefinition(code)));
  }
  SubstituteInAttributes(circuit, {}, {});
  SubstituteInGridTexts(circuit, {}, {});
  SubstituteInTextArea(circuit, {}, {});
  if (circuit.partNameReferences != nullptr) {
    circuit.partNameReferences->SubstitutePartNames(
        [&circuit](std::string& text) { return SubstituteNames(circuit, text, {}, {}); });
  }
  // The saved old names are the source of the substitutions above, so they may go only after the
  // last of them, including the one in the texts kept outside the circuit.
  RemoveAllMarkedAttributes(circuit);
  if (circuit.partNameReferences != nullptr) circuit.partNameReferences->PartNamesChanged();
}

void RenameClashingDefines(Circuit& circuit) {
  // The lines are collected first: renaming changes the text area and the grid texts.
  std::vector<std::string> lines;
  for (size_t position = 0; position < circuit.textArea.size();) {
    const LogicalLine line = ReadLogicalLine(circuit.textArea, position);
    const size_t first = line.text.find_first_not_of(" \t");
    if (first != std::string::npos && StartsWithNoCase(std::string_view(line.text).substr(first), ".DEFINE")) {
      // Leading blanks are cut off, so the stored line starts with the keyword.
      lines.push_back(line.text.substr(first));
    }
    position = line.end;
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (StartsWithNoCase(text->text, ".DEFINE")) lines.push_back(text->text);
  }
  // When a name is defined on two lines, the first renaming already reaches both, and the second
  // finds no more uses of the old name.
  for (const std::string& line : lines) RenameClashingDefine(circuit, line);
  if (circuit.partNameReferences != nullptr) circuit.partNameReferences->PartNamesChanged();
}
