#include "frmalarmshow.h"

#include "common/qtdialogs.h"
#include "common/screenwake.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextLayout>
#include <QWindow>
#include <QtDebug>

#include <algorithm>

namespace velmora {

namespace {

constexpr int clientWidth = 671;
constexpr int clientHeight = 488;
constexpr int pictureHeight = 393;
constexpr int bandHeight = 96;
// Below this a caption would not be read from across the room.
constexpr int minCaptionPx = 24;
// Room kept free at the button's sides.
constexpr int captionMargin = 4;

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

QFont sized(QFont font, int px)
{
    font.setPixelSize(px);
    return font;
}

// `text` broken into lines of at most `width` pixels; anywhere when a word
// is too long, as Chinese text is broken.
QStringList wrapped(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The largest size from `px` down to the minimum at which `text` fits on
// one line; 0 when none does.
int oneLineSize(const QString &text, const QFont &font, const QSize &area, int px)
{
    while (px >= minCaptionPx) {
        const QFontMetrics fm(sized(font, px));
        const int advance = fm.horizontalAdvance(text);
        if (advance <= area.width() && fm.height() <= area.height())
            return px;
        // The width grows with the size: go near the size that fits at once.
        px = std::min(px - 1, static_cast<int>(static_cast<qint64>(px) * area.width() / std::max(advance, 1)));
    }
    return 0;
}

// The same on two lines.
int twoLineSize(const QString &text, const QFont &font, const QSize &area, int px)
{
    for (; px >= minCaptionPx; --px) {
        const QFont f = sized(font, px);
        if (2 * QFontMetrics(f).height() <= area.height() && wrapped(text, f, area.width()).size() <= 2)
            return px;
    }
    return 0;
}

// `text` with `cut` characters of its middle left out.
QString withoutMiddle(const QString &text, qsizetype cut)
{
    const qsizetype head = (text.size() - cut) / 2;
    return text.left(head) + QChar(0x2026) + text.right(text.size() - cut - head);
}

} // namespace

CaptionFit fitCaption(const QString &text, const QFont &font, const QSize &area)
{
    const int designPx = font.pixelSize() > 0 ? font.pixelSize() : 48;
    const int one = oneLineSize(text, font, area, designPx);
    const int two = twoLineSize(text, font, area, designPx);
    if (one > 0 && one >= two)
        return {sized(font, one), {text}};
    if (two > 0)
        return {sized(font, two), wrapped(text, sized(font, two), area.width())};
    // Even two lines at the minimum are too short: the middle goes, the
    // zone number at the start and "发生火警" at the end stay.
    const QFont f = sized(font, minCaptionPx);
    qsizetype fits = text.size() - 1;
    qsizetype tooFew = 0;
    while (fits - tooFew > 1) {
        const qsizetype cut = (fits + tooFew) / 2;
        if (twoLineSize(withoutMiddle(text, cut), f, area, minCaptionPx) > 0)
            fits = cut;
        else
            tooFew = cut;
    }
    return {f, wrapped(withoutMiddle(text, fits), f, area.width())};
}

CaptionFit AlarmButton::fit() const
{
    const QSize area = size() - QSize(2 * captionMargin, 0);
    if (text() != fittedText_ || area != fittedSize_) {
        fit_ = fitCaption(text(), font(), area);
        fittedText_ = text();
        fittedSize_ = area;
    }
    return fit_;
}

void AlarmButton::paintEvent(QPaintEvent *)
{
    // Red letters on the button's white face, which stays readable on the
    // red band.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const CaptionFit f = fit();
    painter.setFont(f.font);
    painter.setPen(Qt::red);
    const int lineHeight = QFontMetrics(f.font).height();
    int y = (height() - lineHeight * static_cast<int>(f.lines.size())) / 2;
    for (const QString &line : f.lines) {
        painter.drawText(QRect(captionMargin, y, width() - 2 * captionMargin, lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    }
}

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
    // Boxes opened while it is the active window belong to the window below.
    keepBoxesOff(this);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, clientWidth, pictureHeight);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(firePicture(clientWidth, pictureHeight)));

    // Red on white at the foot of the picture, above the band.
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setAlignment(Qt::AlignCenter);
    lblNote->setStyleSheet(QStringLiteral("QLabel { color: red; background: white; font-weight: bold; padding: 2px 6px; }"));
    lblNote->hide();

    Shape1 = new QWidget(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, clientHeight - bandHeight, clientWidth, bandHeight);
    Shape1->setAutoFillBackground(true);
    QPalette band = Shape1->palette();
    band.setColor(QPalette::Window, Qt::red);
    Shape1->setPalette(band);

    SpeedButton1 = new AlarmButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry((clientWidth - 649) / 2, clientHeight - bandHeight + (bandHeight - 81) / 2, 649, 81);
    QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(48);
    font.setBold(true);
    SpeedButton1->setFont(font);
    SpeedButton1->setText(QStringLiteral("火         警"));
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmalarmshow::SpeedButton1Click);
}

void Tfrmalarmshow::showAlarm(const QString &caption, const QStringList &notes)
{
    SpeedButton1->setText(caption);
    showNotes(notes);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // Painted now, also when the main thread is inside a wait.
    repaint();
    // Seen also on a blanked screen: asked only now that the window is on
    // screen, and done elsewhere, so it never holds the window back.
    screenWake().alarmShown();
    // In the error output the watcher keeps (velmora --keep-running).
    qInfo().noquote() << "Alarm window shown:" << caption;
}

void Tfrmalarmshow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    screenWake().alarmHidden();
}

void Tfrmalarmshow::showNotes(const QStringList &notes)
{
    QStringList said = notes;
    said.removeAll(QString());
    lblNote->setText(said.join(u'\n'));
    lblNote->setVisible(!said.isEmpty());
    if (!said.isEmpty()) {
        const int height = lblNote->heightForWidth(clientWidth);
        lblNote->setGeometry(0, pictureHeight - height, clientWidth, height);
        lblNote->raise();
    }
}

void Tfrmalarmshow::addNote(const QString &note)
{
    QStringList notes;
    if (lblNote->isVisibleTo(this))
        notes = lblNote->text().split(u'\n');
    showNotes(notes << note);
    if (isVisible())
        repaint();
}

void Tfrmalarmshow::SpeedButton1Click() { hide(); }

bool Tfrmalarmshow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked) {
        blocked_ = true;
        leaveModalChain();
    } else if (event->type() == QEvent::WindowUnblocked) {
        blocked_ = false;
    }
    return QWidget::event(event);
}

namespace {
bool descendsFrom(const QWindow *window, const QWindow *ancestor)
{
    for (; window; window = window->transientParent())
        if (window == ancestor)
            return true;
    return false;
}
} // namespace

// Runs also while the window is hidden: Qt tells a window it is blocked only
// when that changes, so it must be free before it shows.
void Tfrmalarmshow::leaveModalChain()
{
    QWindow *self = windowHandle();
    if (!self || leaving_)
        return;
    const QScopedValueRollback<bool> once(leaving_, true);
    // A modal window that belongs to another window of the console is modal
    // to that window only: it goes on blocking its owner, not this window.
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w != self && w->isVisible() && w->modality() == Qt::ApplicationModal && w->transientParent()
            && !descendsFrom(w, self))
            w->setModality(Qt::WindowModal);
    }
    followModalWindow(nullptr);
    // One that belongs to no window blocks every other: this window becomes
    // its child for as long as it shows.
    QWindow *modal = QGuiApplication::modalWindow();
    if (blocked_ && modal && modal->isVisible() && !descendsFrom(modal, self))
        followModalWindow(modal);
}

void Tfrmalarmshow::followModalWindow(QWindow *window)
{
    disconnect(followedHides_);
    if (window) {
        followedHides_ = connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                followModalWindow(nullptr);
        });
    }
    // Also sees whether it is still blocked, and says so.
    windowHandle()->setTransientParent(window);
}

} // namespace velmora
