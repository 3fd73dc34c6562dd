/*
 * Turns colour slots into Qt pens, brushes and colours. Lookups by slot go through one table,
 * which is remade as a whole when the version number of the slots differs from the one it was made
 * for, so code that changes a slot has nothing to call here. The null and checkerboard objects
 * stand apart and are made on first use.
 */
#include "framework/ui/color_slot_pens.h"

#include <array>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include "framework/color_slots.h"

namespace {

struct SlotObjects {
  uint64_t version = 0;
  std::array<QPen, kColorSlotTableSize> pens;
  std::array<QBrush, kColorSlotTableSize> brushes;
};

// Remakes the pens and brushes when the slots changed since they were made.
SlotObjects& Objects() {
  static SlotObjects objects;
  if (objects.version != ColorSlotsVersion()) {
    for (int slot = 0; slot < kColorSlotTableSize; ++slot) {
      const QColor color = ColorOfRgb(ColorSlotRgb(slot));
      // In Qt a pen of width 0 is cosmetic: it stays one pixel wide whatever scale the painter
      // uses.
      objects.pens[slot] = QPen(color, 0);
      objects.brushes[slot] = QBrush(color);
    }
    objects.version = ColorSlotsVersion();
  }
  return objects;
}

uint32_t RgbOf(const QColor& color) { return RgbValue(color.red(), color.green(), color.blue()); }

}  // namespace

// Red is the lowest byte, so 0x000000FF gives pure red and 0x00FF0000 pure blue.
QColor ColorOfRgb(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The reference points into the shared table, so the pen behind it changes when the table is
// remade.
const QPen& ColorSlotPen(int slot) {
  if (slot < 0 || slot >= kColorSlotTableSize) return NullPen();
  return Objects().pens[slot];
}

const QBrush& ColorSlotBrush(int slot) {
  if (slot < 0 || slot >= kColorSlotTableSize) return NullBrush();
  return Objects().brushes[slot];
}

QColor ColorSlotColor(int slot) { return ColorOfRgb(ColorSlotRgb(slot)); }

const QPen& NullPen() {
  static const QPen pen(Qt::NoPen);
  return pen;
}

const QBrush& NullBrush() {
  static const QBrush brush(Qt::NoBrush);
  return brush;
}

const QBrush& PatternBrush() {
  static const QBrush brush = [] {
    QImage checker(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) checker.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000);
    }
    return QBrush(checker);
  }();
  return brush;
}

void LoadSystemColors() {
  const QPalette palette = QApplication::palette();
  // The position in the list picks the slot: Base goes to 64 and Light, the eighth, to 71.
  SetSystemColorSlots({
      RgbOf(palette.color(QPalette::Base)),
      RgbOf(palette.color(QPalette::Button)),
      RgbOf(palette.color(QPalette::ButtonText)),
      RgbOf(palette.color(QPalette::ButtonText)),
      RgbOf(palette.color(QPalette::Shadow)),
      RgbOf(palette.color(QPalette::Button)),
      RgbOf(palette.color(QPalette::Dark)),
      RgbOf(palette.color(QPalette::Light)),
  });
}

void InitProgramColors() {
  // The settings file may have filled the palette already.
  if (PaletteEntryCount() == 0) CreateAppPalette();
  InitColorSlots({});
  LoadSystemColors();
}
