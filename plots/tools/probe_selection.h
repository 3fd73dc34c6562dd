// What the Select Variables dialogs of probe mode offer for a clicked part: for a macro, a
// subcircuit or a digital part the nodes of its pins, its inner nodes and its inner devices; for
// any other part the expression functions of the probed letter that apply to it (IB, IC, IE of a
// bipolar transistor for Current). Headless, so that the lists are tested without windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plots/expression_menu_texts.h"

// A pin of the clicked part, a node of the built circuit (qualified name), as the lists see them.
struct ProbeSelectionNode {
  std::string name;
  int node = -1;
  bool digital = false;
};

// One line of the dialog and what choosing it plots: a node (node >= 0) or an expression.
struct ProbeSelectionEntry {
  std::string text;
  int node = -1;
  bool digital = false;
  std::string yExpression;
};

// The lines of a macro, subcircuit or digital part `part` for the variable letter: with V, one
// "pin<TAB>node" line per pin that has a node and a "<TAB>node" line per node inside the part
// not listed yet; then a "<TAB>device" line per device inside the part whose device classes meet
// the letter's function (at most 1000), which plots "letter(device)".
std::vector<ProbeSelectionEntry> ProbeSelectionEntries(char letter, const std::string& part,
                                                       const std::vector<ProbeSelectionNode>& pins,
                                                       const std::vector<ProbeSelectionNode>& nodes,
                                                       const std::vector<DeviceVariablePart>& devices,
                                                       const std::function<std::string(int, bool)>& node_name);

// The lines of a device part for the letter: each expression function beginning with the letter
// that applies to the part's device classes, as "IC(Q1)".
std::vector<ProbeSelectionEntry> ProbeDeviceSelectionEntries(char letter, const std::string& part,
                                                             uint32_t device_classes);
