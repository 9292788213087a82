#include "frmalarmshow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QScreen>
#include <QToolButton>

namespace velmora {

namespace {

constexpr int clientWidth = 671;
constexpr int clientHeight = 488;
constexpr int pictureHeight = 393;
constexpr int bandHeight = 96;

// One tongue of flame: a teardrop rising from the base, leaning a little.
QPainterPath flame(qreal x, qreal base, qreal width, qreal height, qreal lean)
{
    QPainterPath p;
    p.moveTo(x - width / 2, base);
    p.cubicTo(x - width * 0.7, base - height * 0.45, x - width * 0.1 + lean * 0.5, base - height * 0.6,
              x + lean, base - height);
    p.cubicTo(x + width * 0.15 + lean * 0.4, base - height * 0.55, x + width * 0.75, base - height * 0.4,
              x + width / 2, base);
    p.closeSubpath();
    return p;
}

void drawLayer(QPainter &painter, QRandomGenerator &random, int width, qreal base, qreal scale,
               const QColor &inner, const QColor &outer, int count)
{
    for (int i = 0; i < count; ++i) {
        const qreal x = width * (i + 0.5) / count + random.bounded(-20, 21);
        const qreal w = (60 + random.bounded(70)) * scale;
        const qreal h = (140 + random.bounded(160)) * scale;
        const qreal lean = random.bounded(-30, 31) * scale;
        QLinearGradient g(x, base, x, base - h);
        g.setColorAt(0.0, inner);
        g.setColorAt(0.55, outer);
        g.setColorAt(1.0, QColor(outer.red(), outer.green() / 2, 0, 0));
        painter.fillPath(flame(x, base, w, h, lean), g);
    }
}

} // namespace

QImage firePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Night sky lit red from below.
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(15, 5, 5));
    sky.setColorAt(0.6, QColor(90, 20, 5));
    sky.setColorAt(1.0, QColor(200, 60, 10));
    painter.fillRect(image.rect(), sky);
    // Smoke.
    QRandomGenerator random(20240304);
    for (int i = 0; i < 14; ++i) {
        const QPointF c(random.bounded(width), random.bounded(height / 2));
        const qreal r = 60 + random.bounded(80);
        QRadialGradient g(c, r);
        g.setColorAt(0.0, QColor(60, 50, 50, 110));
        g.setColorAt(1.0, QColor(60, 50, 50, 0));
        painter.setBrush(g);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(c, r, r);
    }
    // A burning building's outline.
    painter.setBrush(QColor(25, 10, 8));
    painter.drawRect(QRectF(width * 0.15, height * 0.42, width * 0.28, height * 0.58));
    painter.drawRect(QRectF(width * 0.55, height * 0.3, width * 0.22, height * 0.7));
    painter.setBrush(QColor(255, 170, 40));
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            painter.drawRect(QRectF(width * (0.18 + 0.08 * col), height * (0.48 + 0.12 * row), 18, 22));
            painter.drawRect(QRectF(width * (0.58 + 0.065 * col), height * (0.36 + 0.14 * row), 14, 24));
        }
    }
    // Flames, back to front: dark red, orange, yellow, white-hot cores.
    const qreal base = height + 10;
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    drawLayer(painter, random, width, base, 1.6, QColor(200, 30, 0, 200), QColor(150, 20, 0, 160), 7);
    drawLayer(painter, random, width, base, 1.2, QColor(255, 110, 0, 200), QColor(230, 60, 0, 150), 10);
    drawLayer(painter, random, width, base, 0.8, QColor(255, 200, 40, 200), QColor(255, 120, 0, 140), 12);
    drawLayer(painter, random, width, base, 0.4, QColor(255, 250, 200, 220), QColor(255, 220, 80, 120), 14);
    // Sparks.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int i = 0; i < 60; ++i) {
        const QPointF p(random.bounded(width), random.bounded(height * 3 / 4));
        painter.setBrush(QColor(255, 200 + random.bounded(55), 80, 200));
        painter.drawEllipse(p, 1.5, 1.5);
    }
    return image;
}

Tfrmalarmshow::Tfrmalarmshow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmalarmshow"));
    setWindowTitle(QStringLiteral("火警"));
    setFixedSize(clientWidth, clientHeight);
    // Shown on top of a modal window it must still take its click; while it
    // is up the other windows wait for it.
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, clientWidth, pictureHeight);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(firePicture(clientWidth, pictureHeight)));

    Shape1 = new QWidget(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, clientHeight - bandHeight, clientWidth, bandHeight);
    Shape1->setAutoFillBackground(true);
    QPalette band = Shape1->palette();
    band.setColor(QPalette::Window, Qt::red);
    Shape1->setPalette(band);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry((clientWidth - 649) / 2, clientHeight - bandHeight + (bandHeight - 81) / 2, 649, 81);
    QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(48);
    font.setBold(true);
    SpeedButton1->setFont(font);
    // Red letters on the red band stay readable on the button's own face.
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: red; background: white; border: none; }"));
    SpeedButton1->setText(QStringLiteral("火         警"));
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmalarmshow::SpeedButton1Click);
}

void Tfrmalarmshow::showAlarm(const QString &caption)
{
    SpeedButton1->setText(caption);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // Painted now, also when the main thread is inside a wait.
    repaint();
}

void Tfrmalarmshow::SpeedButton1Click() { hide(); }

} // namespace velmora
