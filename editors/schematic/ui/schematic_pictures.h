// Pictures of a schematic window: what the window shows (all of it, or the part in the select
// box) as a bitmap on the clipboard, and the whole drawing of the current page as a picture on
// the clipboard or in a PNG file.
#pragma once

#include <QImage>

#include "framework/ui/window_pictures.h"

class CCirDraw;

constexpr int kCommandCopyVisiblePicture = 17206;
constexpr int kCommandCopyBoxPicture = 17218;

// The window as the screen shows it, without its scroll bars; with `box_only` the part of the
// active pane inside the select box (null when the box is unset or lies outside the window).
QImage SchematicScreenPicture(CCirDraw& view, bool box_only);
// Everything on the active pane's page at one pixel an eighth, with a margin (null for an empty
// page).
QImage SchematicDrawingPicture(CCirDraw& view);

void MapSchematicPictureCommands(CCirDraw& view);
