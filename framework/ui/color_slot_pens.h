// The pens and brushes of the colour slots (framework/color_slots.h): one solid one-pixel pen and
// one solid brush per slot, made when a slot's colour changes rather than per drawing call, and
// the shared null pen, null brush and 8 by 8 checkerboard brush.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

// The colour of a 0x00BBGGRR value.
QColor ColorOfRgb(uint32_t rgb);

// The pen and brush of a slot (index 74, no colour, gives the null pen and brush).
const QPen& ColorSlotPen(int slot);
const QBrush& ColorSlotBrush(int slot);
QColor ColorSlotColor(int slot);

const QPen& NullPen();
const QBrush& NullBrush();
const QBrush& PatternBrush();

// Slots 64-71 from the desktop's current colours (start-up and when they change).
void LoadSystemColors();
// Start-up: the application palette (unless the settings made it), then every slot.
void InitProgramColors();
