#include "zonepictures.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

constexpr int kSize = 32;

template <class Draw>
QPixmap picture(Draw draw)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

// The loudspeaker body and cone, facing right, on the left half.
void speaker(QPainter &p, const QColor &fill)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(fill);
    p.drawRect(QRectF(3, 11, 6, 10));
    QPainterPath cone;
    cone.moveTo(9, 11);
    cone.lineTo(17, 4);
    cone.lineTo(17, 28);
    cone.lineTo(9, 21);
    cone.closeSubpath();
    p.drawPath(cone);
}

} // namespace

QPixmap silentSpeakerPicture()
{
    return picture([](QPainter &p) {
        speaker(p, QColor(170, 170, 170));
        p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 11), QPointF(29, 21));
        p.drawLine(QPointF(29, 11), QPointF(21, 21));
    });
}

QPixmap soundingSpeakerPicture()
{
    return picture([](QPainter &p) {
        speaker(p, QColor(60, 140, 220));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 150, 60), 2, Qt::SolidLine, Qt::RoundCap));
        for (int r : {5, 9, 13})
            p.drawArc(QRectF(17 - r, 16 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    });
}

QPixmap microphonePicture()
{
    return picture([](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(QColor(210, 60, 40));
        p.drawRoundedRect(QRectF(11, 2, 10, 17), 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(7, 6, 18, 18), 180 * 16, 180 * 16);
        p.drawLine(QPointF(16, 24), QPointF(16, 29));
        p.drawLine(QPointF(10, 29), QPointF(22, 29));
    });
}

namespace {

// The power symbol: a ring open at the top with a bar through the gap.
QPixmap powerSymbol(const QColor &colour)
{
    return picture([&](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(5, 6, 22, 22), 125 * 16, 290 * 16);
        p.drawLine(QPointF(16, 3), QPointF(16, 15));
    });
}

} // namespace

QPixmap powerOnPicture() { return powerSymbol(QColor(30, 160, 60)); }

QPixmap powerOffPicture() { return powerSymbol(QColor(190, 40, 40)); }

} // namespace velmora
