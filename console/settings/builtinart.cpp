#include "builtinart.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

QPixmap builtInLogo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    QLinearGradient red(0, 0, 0, 64);
    red.setColorAt(0, QColor(222, 52, 40));
    red.setColorAt(1, QColor(150, 18, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Loudspeaker: a box and a cone.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 25, 9, 14));
    QPainterPath cone;
    cone.moveTo(21, 25);
    cone.lineTo(33, 15);
    cone.lineTo(33, 49);
    cone.lineTo(21, 39);
    cone.closeSubpath();
    p.drawPath(cone);

    // Sound waves.
    QPen wave(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(28, 22, 16, 20), -50 * 16, 100 * 16);
    p.drawArc(QRectF(28, 14, 26, 36), -50 * 16, 100 * 16);
    return pixmap;
}

} // namespace velmora
