/*
 * Saves moved node labels to a circuit file section and loads them back, the stream's mode
 * choosing the direction. A loaded record keeps node 0, which BuildNodeLabelTable accepts for
 * whatever node it finds at that page and position.
 */
#include "circuit/node_numbering_offsets.h"

#include <new>
#include <string>
#include <string_view>

#include "circuit/node_numbering_state.h"
#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "core/key_value_parsers.h"

int NodeOffsetsSection(IOKEYS& file, NodeNumberingState& nodes) {
  if (file.mode() != kStreamRead) {
    file.WriteSectionHeader("Node Offsets");
    for (int j = 1; j <= nodes.labelCount && j < static_cast<int>(nodes.labels.size()); ++j) {
      const NodeLabel& label = nodes.labels[j];
      if (label.dx == 0 && label.dy == 0) continue;
      file.WriteKeyText("Offset", std::to_string(label.page) + "," + std::to_string(label.x) + "," +
                                      std::to_string(label.y) + "," + std::to_string(label.dx) + "," +
                                      std::to_string(label.dy));
    }
    return kOk;
  }
  try {
    // Slot 0 has to exist before the first append so that records start at index 1: three offsets
    // read into an empty table give four entries and a labelCount of 3.
    if (nodes.labels.empty()) nodes.labels.resize(1);
    std::string line;
    std::string key;
    std::string value;
    while (file.NextKeyLine(line)) {
      SplitKeyValue(line, key, value);
      // Lines are written with the key "Offset", so this test relies on SplitKeyValue giving keys
      // in upper case.
      if (key != "OFFSET") continue;
      std::string_view fields = value;
      NodeLabel label;
      label.page = static_cast<int16_t>(NextCommaInt(fields));
      label.x = NextCommaInt(fields);
      label.y = NextCommaInt(fields);
      label.dx = NextCommaInt(fields);
      label.dy = NextCommaInt(fields);
      nodes.labels.push_back(label);
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  nodes.labelCount = static_cast<int>(nodes.labels.size()) - 1;
  return file.error();
}
