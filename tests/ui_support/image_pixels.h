// Reading what a window painted: how many pixels of a rectangle of its image have a colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

inline int CountPixelsOf(const QImage& image, const QRect& rect, const QColor& color) {
  int count = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) count += image.pixelColor(x, y) == color ? 1 : 0;
  }
  return count;
}
