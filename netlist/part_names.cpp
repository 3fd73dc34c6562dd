/*
 * Checks the names of parts and labels and finds parts and nodes by name through two tries held in
 * the build's definitions. Both check functions do the duplicate lookup first and hand its result
 * to one shared routine, which tests the characters and reports one problem per call. Lookups
 * depend on upper-case, scope-qualified names, because the tries have no slots for lower-case
 * letters. The build fills the tries through the add functions, and clearing them makes later part
 * lookups return null.
 */
#include "core/error_codes.h"
#include "netlist/part_names.h"

#include <array>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "expr/expr_symbol_table.h"
#include "core/message_buttons.h"
#include "core/message_routes.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"


namespace {
constexpr int kMessageIllegalLabel = 10897;
constexpr int kMessageDuplicatePart = 10898;
constexpr int kMessageRenameQuestion = 10899;
constexpr int kMessageIllegalPartLabel = 10900;

// The question's buttons: Yes and No, with the stop icon of an error.
constexpr int kYesNoErrorStyle = 0x14;

// The characters of names, in character-code order; a character's slot is its position here.
constexpr std::string_view kTrieCharacters = "$%*+-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
// A slot indexes the entries array of a trie node, so the string and kNameTrieSlots must change
// together.
static_assert(kTrieCharacters.size() == kNameTrieSlots);

// Inverts the character string into a table indexed by character code. Seven characters stand
// before the digits, so "0" gets slot 7, "A" slot 17 and "_" slot 43.
constexpr std::array<int8_t, 256> BuildNameTrieCharMaps() {
  std::array<int8_t, 256> slots{};
  // Slot 0 belongs to "$", so characters without a slot need -1 rather than the zero the array
  // starts with.
  for (int8_t& slot : slots) slot = -1;
  for (size_t i = 0; i < kTrieCharacters.size(); ++i) {
    slots[static_cast<unsigned char>(kTrieCharacters[i])] = static_cast<int8_t>(i);
  }
  return slots;
}
constexpr std::array<int8_t, 256> kTrieSlots = BuildNameTrieCharMaps();

// A failed insert fails the build; the name is not stored.
template <class Value>
void InsertOrAbort(NetlistDefinitions& defs, NameTrie<Value>& trie, std::string_view name, Value value) {
  try {
    trie.Insert(name, value);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
  }
}

bool IsNameCharacter(char c, int flags) {
  // The flag alone decides on a point, before the class table is asked.
  if (c == '.') return (flags & kAllowPoint) != 0;
  return HasCharClass(static_cast<unsigned char>(c), kClassName);
}

// True for an empty name as well, so callers test for emptiness themselves.
bool HasOnlyNameCharacters(std::string_view name, int flags) {
  for (const char c : name) {
    if (!IsNameCharacter(c, flags)) return false;
  }
  return true;
}

bool IsNameStartPartNames(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassIdentStart); }

// Reports an illegal character: for a part, a plain message where renaming cannot help (a
// subcircuit, a text part, a batch run), else the question whether to rename the parts; without
// a part the message names the scope.
void ReportIllegalCharacter(NetlistDefinitions& defs, std::string_view name, int scope,
                            const PartNameSubject* part) {
  if (part == nullptr) {
    ShowMessage("dLE", defs.window, scope, kMessageIllegalLabel, name);
    return;
  }
  // Suppression silences the message only; the caller has already marked the name as bad and still
  // returns that.
  if (defs.partRenamingSuppressed) return;
  const bool cannot_rename = scope >= 2 || part->page == -1 || ProgramMessageRoutes().batch_log != nullptr;
  if (cannot_rename) {
    ShowMessage("dNE", defs.window, part->component, kMessageIllegalPartLabel, name);
    return;
  }
  if (ShowMessage("dNSE", defs.window, part->component, kYesNoErrorStyle, kMessageRenameQuestion, name) ==
      kButtonYes) {
    // Nothing is renamed here. The request is left in the definitions, and the name still fails
    // this check.
    defs.renamePartsRequested = true;
  }
}

}  // namespace

int NameTrieSlot(unsigned char c) { return kTrieSlots[c]; }

void AddPartNameToTrie(NetlistDefinitions& defs, std::string_view name, const DeviceInstance* instance) {
  InsertOrAbort(defs, defs.PartNameTrie, name, instance);
}

const DeviceInstance* FindPartInTrie(const NetlistDefinitions& defs, std::string_view name) {
  return defs.PartNameTrie.Find(name);
}

int GetPartTrieNodeCount(const NetlistDefinitions& defs) { return defs.PartNameTrie.NodeCount(); }

void AddNodeNameToTrie(NetlistDefinitions& defs, std::string_view name, int32_t index) {
  InsertOrAbort(defs, defs.NodeNameTrie, name, index);
}

int32_t FindNodeNameIndex(const NetlistDefinitions& defs, std::string_view name) { return defs.NodeNameTrie.Find(name); }

int GetNodeTrieNodeCount(const NetlistDefinitions& defs) { return defs.NodeNameTrie.NodeCount(); }

void ClearNameTries(NetlistDefinitions& defs) {
  defs.PartNameTrie.Clear();
  defs.NodeNameTrie.Clear();
}

namespace {

// Expects the name upper-cased and qualified already. With a node count of 0 it returns null
// without searching, so a duplicate check then finds nothing.
const DeviceInstance* FindPartByQualifiedName(const NetlistDefinitions& defs, std::string_view qualified) {
  return GetPartTrieNodeCount(defs) != 0 ? FindPartInTrie(defs, qualified) : nullptr;
}

// The checks of CheckPartName after the duplicate lookup, which found `duplicate`.
bool CheckFoundPartName(NetlistDefinitions& defs, std::string_view name, int scope, int flags,
                        const PartNameSubject* part, bool duplicate) {
  // Kept apart from the duplicate result, so that either one makes the name fail even when nothing
  // is reported.
  bool bad = false;
  if ((flags & (kCheckCharacters | kCheckLabel)) != 0) {
    // Tested before the characters, so a reserved name gets its own message and never the rename
    // question.
    if (IsExprReservedName(name, false)) {
      bad = true;
      if (flags & kReportFound) {
        // Clearing the bit in this local copy of the flags keeps the duplicate test below from
        // showing a second message for the same name.
        flags &= ~kReportFound;
        if (part != nullptr) {
          ShowMessage("dNEs", defs.window, part->component, kErrorReservedName, static_cast<int>('E'), name);
        } else {
          ShowMessage("dLEs", defs.window, scope, kErrorReservedName, static_cast<int>('E'), name);
        }
      }
    } else if (flags & kCheckLabel) {
      // The empty test must come first, since name[0] is read next. When both check bits are set,
      // this stricter label rule is the one applied.
      bad = name.empty() || !IsNameStartPartNames(name[0]) || !HasOnlyNameCharacters(name, flags);
    } else {
      bad = IsNameNotAlphanumeric(name, flags);
    }
    if (bad && (flags & kReportFound)) {
      flags &= ~kReportFound;
      ReportIllegalCharacter(defs, name, scope, part);
    }
  }
  if (duplicate && (flags & kReportFound)) {
    if (part != nullptr) {
      ShowMessage("dNE", defs.window, part->component, kMessageDuplicatePart);
    } else {
      ShowMessage("dLtE", defs.window, scope, name, kErrorDuplicateDefinition);
    }
  }
  return bad || duplicate;
}

}  // namespace

const DeviceInstance* FindPartByName(const NetlistDefinitions& defs, std::string_view name, int scope) {
  // The whole netlist and the top level share the plain upper-cased form; parts of other scopes
  // are stored under a prefixed name.
  const std::string lookup =
      scope == -1 || scope == kCircuitScope ? UpperCased(name) : QualifyScopedName(defs, name, scope);
  return FindPartByQualifiedName(defs, lookup);
}

bool CheckPartName(NetlistDefinitions& defs, std::string_view name, int scope, int flags,
                   const PartNameSubject* part) {
  const bool duplicate = (flags & kCheckDuplicate) != 0 && FindPartByName(defs, name, scope) != nullptr;
  return CheckFoundPartName(defs, name, scope, flags, part, duplicate);
}

// The given name is what gets tested and shown, while the qualified form serves the duplicate
// lookup alone. It is not upper-cased here, so it must arrive in the form the trie stores.
bool CheckQualifiedPartName(NetlistDefinitions& defs, std::string_view name, std::string_view qualified,
                            int scope, int flags, const PartNameSubject* part) {
  const bool duplicate = (flags & kCheckDuplicate) != 0 && FindPartByQualifiedName(defs, qualified) != nullptr;
  return CheckFoundPartName(defs, name, scope, flags, part, duplicate);
}

bool IsNameNotAlphanumeric(std::string_view name, int flags) {
  return name.empty() || !HasOnlyNameCharacters(name, flags);
}

bool IsNotIdentifier(std::string_view name) {
  if (name.empty() || !IsNameStartPartNames(name[0])) return true;
  for (const char c : name) {
    if (!HasCharClass(static_cast<unsigned char>(c), kClassIdent)) return true;
  }
  return false;
}
