// Part and node names: the name rules, the checks that report a bad or duplicate name, and the
// two tries, which find every name added (the last instance or index added under it) and
// nothing for a name they cannot hold.
#include <cstdint>
#include <map>
#include <string>

#include "expr/reserved_or_bad_name.h"
#include "netlist/definitions_context.h"
#include "netlist/part_names.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  NetlistDefinitions defs;
  defs.partRenamingSuppressed = true;
  defs.scopes.assign(2, SubcircuitScope());
  defs.scopes[0].scopeName = kGlobalIncludeScopeName;

  // Each name of the input goes into both tries; the maps say what each should find.
  static const int kInstances[4] = {};
  std::map<std::string, const DeviceInstance*> parts;
  std::map<std::string, int32_t> nodes;
  int32_t index = 0;
  while (!input.empty() && index < 256) {
    const std::string name(input.Text('\n'));
    (void)IsReservedOrBadName(name);
    (void)IsNameNotAlphanumeric(name, (mode & 1) ? kAllowPoint : 0);
    (void)IsNotIdentifier(name);
    (void)CheckPartName(defs, name, kCircuitScope, (mode & 2) ? kDefinitionNameChecks : kPartNameChecks, nullptr);
    const auto* instance = reinterpret_cast<const DeviceInstance*>(&kInstances[index % 4]);
    AddPartNameToTrie(defs, name, instance);
    AddNodeNameToTrie(defs, name, index);
    // Only names of the trie's characters are stored.
    bool storable = !name.empty();
    for (const char c : name) storable = storable && NameTrieSlot(static_cast<unsigned char>(c)) >= 0;
    if (storable) {
      parts[name] = instance;
      nodes[name] = index;
    } else if (FindPartInTrie(defs, name) != nullptr || FindNodeNameIndex(defs, name) != -1) {
      fuzz::Fail("a name the tries cannot hold finds nothing");
    }
    ++index;
  }
  for (const auto& [name, instance] : parts) {
    if (FindPartInTrie(defs, name) != instance) fuzz::Fail("the part trie finds each name added");
  }
  for (const auto& [name, node] : nodes) {
    if (FindNodeNameIndex(defs, name) != node) fuzz::Fail("the node trie finds each name added");
  }
  (void)FindPartByName(defs, "X1.R1", kCircuitScope);
  return 0;
}
