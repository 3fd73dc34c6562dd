// Texts and pens on a schematic: the screen font of a stored font (kept once per font), the
// one-pixel pen of a colour slot that stays one pixel at every zoom, and the measuring and
// drawing of texts anchored on the schematic (several lines, turned by the font's rotation
// bits), all in eighths.
#pragma once

#include <string>
#include <string_view>

#include <QFont>
#include <QPen>
#include <QRect>

#include "core/font_spec.h"

class QPainter;

// The font of a stored font description; the same QFont for the same description.
const QFont& FontOfSpec(const FontSpec& spec);
// A one-pixel pen of a colour slot that does not scale with the zoom.
QPen CosmeticPen(int slot, int width = 0, Qt::PenStyle style = Qt::SolidLine);

// The rectangle of a text anchored at a point: unturned texts rise from the anchor; the rotation
// bits of `flags` turn it about the anchor. Normalised.
QRect AnchoredTextRect(const QFont& font, std::string_view text, int flags, QPoint anchor);
// Draws the text line by line from the anchor's rectangle in the painter's pen colour.
void DrawAnchoredText(QPainter& painter, const QFont& font, std::string_view text, int flags, QPoint anchor);
