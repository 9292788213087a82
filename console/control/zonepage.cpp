#include "zonepage.h"

#include "data/zonestore.h"

#include "common/progress.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace velmora {

namespace {

constexpr int kStep = 3;

void finishProgress()
{
    setProgress(100);
    setProgress(0);
}

} // namespace

ZonePage::ZonePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZonePage"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < kZoneButtons; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("P%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        b->setFixedSize(120, 40);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(32, 32));
        b->setFocusPolicy(Qt::NoFocus);
        const int number = i + 1;
        connect(b, &QToolButton::clicked, this, [this, number] { emit zoneClicked(number); });
        grid->addWidget(b, i / kZoneButtonColumns, i % kZoneButtonColumns);
        buttons_[i] = b;
    }
}

void ZonePage::setPageButtons(QAbstractButton *up, QAbstractButton *next)
{
    up_ = up;
    next_ = next;
}

void ZonePage::turn(int delta)
{
    page_ = movedPage(page_, delta);
    if (up_)
        up_->setEnabled(canGoUp(page_));
    if (next_)
        next_->setEnabled(canGoNext(page_));
}

void ZonePage::show(int button, const QString *name, const QString &state, Fields fields)
{
    QToolButton *b = this->button(button);
    if (fields == Fields::CaptionAndPicture) {
        b->setText(name ? *name : QString());
        // A long alias is cut on the 120-pixel button; the tip shows it whole.
        b->setToolTip(name ? *name : QString());
    }
    switch (name ? pictureForState(state) : ZonePicture::Off) {
    case ZonePicture::Off:
        b->setIcon(pictures_.off);
        break;
    case ZonePicture::On:
        b->setIcon(pictures_.on);
        break;
    case ZonePicture::Called:
        b->setIcon(pictures_.called);
        break;
    case ZonePicture::Unchanged:
        break;
    }
}

void ZonePage::SetFlag(int button, Fields fields)
{
    const std::optional<ZoneRow> row = ZoneStore().zone(zoneIdOf(button));
    show(button, row ? &row->name : nullptr, row ? row->state : QString(), fields);
}

void ZonePage::refresh(Fields fields, int otherControls)
{
    for (int i = 0; i < otherControls; ++i)
        advanceProgress(kStep);
    // One read for the page instead of two per button.
    const std::vector<ZoneRow> rows = ZoneStore().zones(zoneIdOf(1), zoneIdOf(kZoneButtons));
    auto next = rows.begin();
    for (int button = 1; button <= kZoneButtons; ++button) {
        const QString id = zoneIdOf(button);
        while (next != rows.end() && next->id < id)
            ++next;
        if (next != rows.end() && next->id == id)
            show(button, &next->name, next->state, fields);
        else
            show(button, nullptr, QString(), fields);
        advanceProgress(kStep);
    }
    finishProgress();
}

QFrame *makeTopBar(QWidget *window)
{
    auto *bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    return bar;
}

QToolButton *makeBarButton(QFrame *bar, const char *name, const QString &caption, const QIcon &icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setMinimumHeight(40);
    bar->layout()->addWidget(b);
    return b;
}

void walkProgress(int controls)
{
    for (int i = 0; i < controls; ++i)
        advanceProgress(kStep);
    finishProgress();
}

int directControls(const QWidget *window)
{
    return static_cast<int>(window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}

} // namespace velmora
