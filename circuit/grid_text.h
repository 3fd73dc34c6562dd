// GridTextItem: a text placed on the schematic grid: a plain grid text, or a Flag. A grid text
// whose text is a valid node name labels the node at its position.
#pragma once

#include <cstdint>
#include <string>

#include "core/font_spec.h"
#include "core/item_list.h"

constexpr int32_t kGridTextTag = 2;

// Flag bits.
constexpr uint8_t kGridTextIsFlag = 0x01;    // read from a "[Flag]" section
constexpr uint8_t kGridTextNodeName = 0x02;  // the text is a valid node name

struct GridTextItem : ItemNode<GridTextItem> {
  uint8_t lineWeight = 0;
  uint8_t linePattern = 0;
  uint8_t lineColor = 0;
  uint8_t fillColor = 0;
  uint8_t fillPattern = 0;
  uint8_t selection = 0;  // bit 0 selected
  int16_t page = 0;
  std::string text;
  std::string secondText;
  int32_t x = 0;  // grid position
  int32_t y = 0;
  int32_t node = 0;  // the node the text labels; -1 none
  FontSpec font;
  uint8_t flags = 0;
  int16_t live = 0;  // 1 for every text made by the circuit

  bool IsFlag() const { return (flags & kGridTextIsFlag) != 0; }
  bool IsNodeName() const { return (flags & kGridTextNodeName) != 0; }
};
