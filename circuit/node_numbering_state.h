// What node numbering leaves in a schematic: the node label table (one label per node, placed
// at one of its pins, and one more where analog and digital pins meet), the connection marks,
// and the flags that decide when numbering runs again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SchematicItem;

// Label domains.
constexpr uint8_t kLabelAnalog = 0;
constexpr uint8_t kLabelDigital = 1;
constexpr uint8_t kLabelUnused = 99;

// Interface kinds of a label where digital pins meet an analog node.
constexpr uint8_t kInterfaceNone = 0;
constexpr uint8_t kInterfaceAtoD = 1;  // digital inputs only: "$ATOD"
constexpr uint8_t kInterfaceDtoA = 2;  // at least one digital output: "$DTOA"

struct NodeLabel {
  int32_t x = 0;  // grid position of the pin that carries the label
  int32_t y = 0;
  uint8_t domain = kLabelUnused;
  uint8_t interface = kInterfaceNone;
  int32_t index = 0;  // 1, 2, ... in the order labels are made; the node's place in the
                      // simulator's vectors
  int32_t node = 0;   // the node number shown; 0 in records read from a file
  int16_t page = 0;
  double value = 0.0;  // the node's value at the end of the last run (voltage or state code)
  int32_t dx = 0;      // the user's displacement of the drawn label
  int32_t dy = 0;
};

// Connection mark kinds.
constexpr int16_t kMarkPoint = 0;     // one or two contacts
constexpr int16_t kMarkJunction = 1;  // three or more contacts
constexpr int16_t kMarkNodeName = 3;  // the anchor of a node-name grid text

struct ConnectionMark {
  int32_t x = 0;
  int32_t y = 0;
  int16_t kind = kMarkPoint;
  int16_t page = 0;
};

// Display flags of node values on the schematic.
constexpr int kShowNodeNumbers = 0x1;
constexpr int kShowNodeVoltages = 0x2;

struct NodeNumberingState {
  std::vector<NodeLabel> labels;  // indexed by label index; index 0 unused
  int labelCount = 0;             // highest label index in use
  int newLabelCount = 0;          // labels made by the last numbering
  int highestVisibleNode = 0;     // highest node given to a visible pin
  // The last hidden pin whose node name was not found, and that name; null when none.
  const SchematicItem* unresolvedHiddenPin = nullptr;
  std::string unresolvedHiddenNode;
  std::vector<ConnectionMark> marks;
  bool connectivityChanged = true;  // set by edits that can change connectivity
  int wiresChanged = 0;             // wires must be normalised before numbering; 3 passes on
  int displayFlags = 0;             // kShowNodeNumbers, kShowNodeVoltages
};
