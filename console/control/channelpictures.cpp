#include "channelpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

QPixmap blank(int size)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

// An eighth note whose head sits at (x, y) in a 100-unit square.
void drawNote(QPainter &p, qreal x, qreal y)
{
    p.save();
    p.translate(x, y);
    p.rotate(-20);
    p.drawEllipse(QRectF(-7, -5, 14, 10));
    p.restore();
    p.drawRect(QRectF(x + 4.5, y - 30, 3, 30));
    QPainterPath flag;
    flag.moveTo(x + 7.5, y - 30);
    flag.cubicTo(x + 12, y - 24, x + 18, y - 22, x + 14, y - 12);
    flag.lineTo(x + 12, y - 14);
    flag.cubicTo(x + 14, y - 20, x + 10, y - 22, x + 7.5, y - 24);
    flag.closeSubpath();
    p.drawPath(flag);
}

} // namespace

QPixmap monitorOnPicture(int size)
{
    QPixmap pix = blank(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);

    // The band over the head.
    p.setPen(QPen(QColor(40, 40, 48), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(14, 12, 56, 60), 0 * 16, 180 * 16);
    // The ear cups.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 48));
    p.drawRoundedRect(QRectF(8, 40, 16, 30), 6, 6);
    p.drawRoundedRect(QRectF(60, 40, 16, 30), 6, 6);
    p.setBrush(QColor(0, 150, 90));
    p.drawRoundedRect(QRectF(20, 44, 8, 22), 3, 3);
    p.drawRoundedRect(QRectF(56, 44, 8, 22), 3, 3);
    // Two notes, bottom right.
    p.setBrush(QColor(0, 110, 200));
    drawNote(p, 74, 90);
    drawNote(p, 90, 80);
    return pix;
}

QPixmap monitorOffPicture(int size)
{
    QPixmap pix = blank(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    p.setPen(QPen(QColor(150, 0, 0), 4));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(6, 6, 88, 88));
    p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 32), QPointF(68, 68));
    p.drawLine(QPointF(68, 32), QPointF(32, 68));
    return pix;
}

QPixmap warningPicture(int size)
{
    QPixmap pix = blank(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    QPainterPath triangle;
    triangle.moveTo(50, 6);
    triangle.lineTo(96, 92);
    triangle.lineTo(4, 92);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(120, 90, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(45, 32, 10, 36), 4, 4);
    p.drawEllipse(QRectF(44, 74, 12, 12));
    return pix;
}

} // namespace velmora
