/*
 * Builds list lines in which a non-negative node number marks a node and -1 marks an expression to
 * plot. For a composite part, pins go in first, then inner nodes not yet listed, then inner
 * devices, so the duplicate check sees the pins. For a device part, each listed function serves as
 * both the text and the expression.
 */
#include "plots/tools/probe_selection.h"

#include <algorithm>

#include "core/case_compare.h"
#include "expr/expr_symbol_table.h"

namespace {

constexpr size_t kMostDeviceEntries = 1000;

// Whether a qualified name lies inside the part: it begins with the part's name and a ".".
bool InsidePart(const std::string& name, const std::string& part) {
  // For part "X1", "X1.R2" passes, "X10.R2" fails because index 2 is not a dot, and "X1." fails
  // because nothing follows the dot.
  return name.size() > part.size() + 1 && name[part.size()] == '.' &&
         EqualsNoCase(std::string_view(name).substr(0, part.size()), part);
}

}  // namespace

std::vector<ProbeSelectionEntry> ProbeSelectionEntries(char letter, const std::string& part,
                                                       const std::vector<ProbeSelectionNode>& pins,
                                                       const std::vector<ProbeSelectionNode>& nodes,
                                                       const std::vector<DeviceVariablePart>& devices,
                                                       const std::function<std::string(int, bool)>& node_name) {
  std::vector<ProbeSelectionEntry> entries;
  const auto listed = [&entries](int node, bool digital) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ProbeSelectionEntry& e) { return e.node == node && e.digital == digital; });
  };
  if (letter == 'V') {
    for (const ProbeSelectionNode& pin : pins) {
      if (pin.node < 0) continue;
      entries.push_back({pin.name + "\t" + node_name(pin.node, pin.digital), pin.node, pin.digital, {}});
    }
    for (const ProbeSelectionNode& node : nodes) {
      // Node 0 is skipped here, though a pin on node 0 keeps its line. The same number may appear
      // once as analog and once as digital.
      if (node.node <= 0 || !InsidePart(node.name, part) || listed(node.node, node.digital)) continue;
      entries.push_back({"\t" + node.name, node.node, node.digital, {}});
    }
  }
  const uint32_t classes = ExprFunctionDeviceClasses(std::string(1, letter));
  size_t added = 0;
  for (const DeviceVariablePart& device : devices) {
    // The limit counts device lines alone; pin and node lines don't use it up.
    if (added >= kMostDeviceEntries) break;
    if ((device.deviceClasses & classes) == 0 || !InsidePart(device.name, part)) continue;
    entries.push_back({"\t" + device.name, -1, false, std::string(1, letter) + "(" + device.name + ")"});
    ++added;
  }
  return entries;
}

std::vector<ProbeSelectionEntry> ProbeDeviceSelectionEntries(char letter, const std::string& part,
                                                             uint32_t device_classes) {
  std::vector<std::string> functions;
  ListPartExprFunctions(&functions, letter, part, device_classes);
  std::vector<ProbeSelectionEntry> entries;
  for (std::string& text : functions) entries.push_back({text, -1, false, text});
  return entries;
}
