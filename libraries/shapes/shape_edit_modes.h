// The drawing modes of the shape editor: one row per mode with its command, its tool tip and the
// kind of object it makes (0 for Select, Pan and Included Shape, which the mouse handling treats
// by command).
#pragma once

#include <cstdint>
#include <span>

struct ShapeEditMode {
  int command;
  const char* tooltip;
  int16_t kind;
};

constexpr int kShapeModeSelect = 0;
constexpr int kModePan = 1;
constexpr int kModeIncludedShape = 10;
constexpr int kShapeModeText = 11;

constexpr int kCommandSelectMode = 17561;
constexpr int kCommandPanMode = 17590;
constexpr int kCommandIncludedShapeMode = 17589;

std::span<const ShapeEditMode> ShapeEditModes();
// The index of the mode a command sets, or -1.
int ShapeEditModeOfCommand(int command);
