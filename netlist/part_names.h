// Part and node names: the rules a part or label name must follow, the checks that report a bad
// or duplicate name, and the two tries that find the parts and nodes of a netlist build by
// their scope-qualified names in one step per character, whatever the circuit's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class MessageComponent;
struct DeviceInstance;  // a built part's record; made by the device builders
struct NetlistDefinitions;

// The part-name trie of the build's definitions: qualified part names to their device
// instances.
void AddPartNameToTrie(NetlistDefinitions& defs, std::string_view name, const DeviceInstance* instance);
const DeviceInstance* FindPartInTrie(const NetlistDefinitions& defs, std::string_view name);
int GetPartTrieNodeCount(const NetlistDefinitions& defs);

// The node-name trie of the build's definitions: qualified node names to their node-name table
// index (-1 none).
void AddNodeNameToTrie(NetlistDefinitions& defs, std::string_view name, int32_t index);
int32_t FindNodeNameIndex(const NetlistDefinitions& defs, std::string_view name);
// Callers use the node trie only while this is not 0.
int GetNodeTrieNodeCount(const NetlistDefinitions& defs);

// Frees both tries (the end of a build).
void ClearNameTries(NetlistDefinitions& defs);

// The instance of a part name in a scope: -1 the whole netlist, 1 the top level, another scope
// its own parts. The name is upper-cased (and qualified with the scope's prefix). Null while the
// part trie is not in use.
const DeviceInstance* FindPartByName(const NetlistDefinitions& defs, std::string_view name, int scope);

// CheckPartName flag bits.
constexpr int kCheckDuplicate = 0x02;
constexpr int kCheckCharacters = 0x08;
constexpr int kReportFound = 0x20;
constexpr int kAllowPoint = 0x40;
constexpr int kCheckLabel = 0x80;
// The flag sets of the program: a part of a netlist build, definitions and digital names.
constexpr int kPartNameChecks = kCheckLabel | kReportFound | kCheckDuplicate;
constexpr int kDefinitionNameChecks = kReportFound | kCheckCharacters;

// The part a name belongs to: the component messages name, and its page (-1 a part of a text
// circuit).
struct PartNameSubject {
  const MessageComponent* component = nullptr;
  int page = 0;
};

// True when the name is bad (reserved, or holding a character a name may not have) or a
// duplicate, by the checks the flags ask for. With kReportFound the first thing found is
// reported, naming the part (or the scope when there is none).
bool CheckPartName(NetlistDefinitions& defs, std::string_view name, int scope, int flags,
                   const PartNameSubject* part);
// CheckPartName for a caller that holds the name's qualified form already (QualifyScopedName of
// the name in the scope, which is what the duplicate lookup looks for).
bool CheckQualifiedPartName(NetlistDefinitions& defs, std::string_view name, std::string_view qualified,
                            int scope, int flags, const PartNameSubject* part);

// True for an empty name or one with a character that is no name character (a "." only with
// kAllowPoint).
bool IsNameNotAlphanumeric(std::string_view name, int flags);
// True for an empty name, a first character that is no letter or "_", or any character other
// than letters, digits and "_" (definition names).
bool IsNotIdentifier(std::string_view name);
