// The pictures of the tool-bar buttons: small monochrome glyphs drawn in the bar's text colour,
// so that they read on light and dark themes alike. Each glyph is a short drawing script on a
// 16 x 15 grid; a button without one shows the first letters of its name. The component buttons
// draw their 15 rows of bits.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRect>

class QPainter;

#include "framework/toolbar_buttons.h"

// The glyph of a table row, drawn in `ink` on a transparent 16 x 15 image, scaled by `scale`.
QImage ButtonGlyphImage(const ToolButtonRow& row, const QColor& ink, int scale = 1);
// The glyph of a component button's rows.
QImage ComponentGlyphImage(const ButtonGlyph& glyph, const QColor& ink, int scale = 1);
// A button's picture as a bar shows it, 23 x 22: a raised button face with the 16 x 15 glyph
// image copied in at (3, 3). DrawButtonFace draws the face into a painter's rectangle.
constexpr int kButtonPictureWidth = 23;
constexpr int kButtonPictureHeight = 22;
constexpr int kGlyphOffsetInPicture = 3;
void DrawButtonFace(QPainter& painter, const QRect& rect);
QImage MakeButtonBitmap(const QImage& glyph);

// The icon of a command's button (a component button draws its glyph).
QIcon ButtonIcon(int command, const QColor& ink);
