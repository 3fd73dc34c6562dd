/*
 * Paints the icon separately at four pixel sizes, with every length a fraction of the size, so the
 * proportions hold without scaling a bitmap.
 */
#include "app/ui/program_icon.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A rounded blue square with a white sine wave over a grid line: a signal in a plot.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined; the corners outside the rounded square must be cleared.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal margin = size / 16.0;
  const QRectF square(margin, margin, size - 2 * margin, size - 2 * margin);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(28, 78, 156));
  painter.drawRoundedRect(square, size / 6.0, size / 6.0);
  painter.setPen(QPen(QColor(120, 160, 220), size / 32.0));
  painter.drawLine(QPointF(square.left() + margin, square.center().y()),
                   QPointF(square.right() - margin, square.center().y()));
  QPainterPath wave;
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) {
    const qreal x = square.left() + 2 * margin + (square.width() - 4 * margin) * i / steps;
    // Y grows downwards, so the minus makes the wave rise first: at size 32 the centre is 16 and
    // the crest, at step 12, is 16 - 8.4 = 7.6.
    const qreal y = square.center().y() - square.height() * 0.3 * std::sin(2 * M_PI * i / steps);
    if (i == 0) {
      wave.moveTo(x, y);
    } else {
      wave.lineTo(x, y);
    }
  }
  painter.setPen(QPen(Qt::white, size / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Otherwise the blue brush would fill the area under the curve.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(wave);
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
  return icon;
}
