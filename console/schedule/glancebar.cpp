#include "glancebar.h"

#include "common/clock.h"
#include "common/qtdialogs.h"
#include "common/state.h"
#include "common/toast.h"
#include "hostlink/mscomm.h"
#include "runner.h"
#include "users/session.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace velmora {

namespace {

QLabel *addLabel(QHBoxLayout *row, const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(6, 0, 6, 0);
    row->addWidget(label);
    return label;
}

} // namespace

GlanceBar::GlanceBar(const TMSComm &port, const ScheduleRunner &runner, QWidget *parent)
    : QWidget(parent), port_(port), runner_(runner)
{
    setObjectName(QStringLiteral("glance"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    lblDropped = addLabel(row, "lblDropped");
    lblDropped->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c00000; font-weight: bold; }"));
    lblDropped->installEventFilter(this);
    lblDropped->hide();
    lblShownProgram = addLabel(row, "lblShownProgram");
    lblShownProgram->setStyleSheet(QStringLiteral("QLabel { color: #8a4b00; }"));
    lblSlotNow = addLabel(row, "lblSlotNow");
    lblUser = addLabel(row, "lblUser");
    lblLink = addLabel(row, "lblLink");
    lblLink->setStyleSheet(QStringLiteral("QLabel { color: #006400; font-weight: bold; }"));

    connect(&port_, &TMSComm::portOpenChanged, this, &GlanceBar::showLink);
    connect(&session(), &Session::loginChanged, this, &GlanceBar::showUser);
    connect(&runner_, &ScheduleRunner::slotNowChanged, this, &GlanceBar::showSlot);
    connect(&dropped_, &DroppedCommands::dropped, this, &GlanceBar::showDropped);
    showLink();
    showUser();
    showSlot();
    showPrograms({}, {}, {});
}

void GlanceBar::showPrograms(const QString &shownEntry, const QString &shownId, const QString &runningId)
{
    const QString text = shownProgramText(shownEntry, shownId, runningId);
    lblShownProgram->setText(text);
    lblShownProgram->setVisible(!text.isEmpty());
}

void GlanceBar::setHostHeard(bool heard)
{
    hostHeard_ = heard;
    showLink();
}

void GlanceBar::showLink()
{
    // Closed, the main window's red text says so and why.
    lblLink->setText(linkText(port_.CommPort(), port_.DevicePath(), hostHeard_));
    lblLink->setToolTip(linkToolTip(port_.DevicePath(), hostHeard_));
    lblLink->setVisible(port_.PortOpen());
}

void GlanceBar::showUser() { lblUser->setText(userText(CurrentUser, CurrentPower)); }

void GlanceBar::showSlot() { lblSlotNow->setText(slotNowLabel(runner_.playingSlot())); }

void GlanceBar::showDropped(const QString &notice, const QString &why)
{
    const QString at = clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    QString text = QStringLiteral("命令未送到主机 ") + at;
    if (dropped_.count() > 1)
        text += QStringLiteral("（共%1条）").arg(dropped_.count());
    lblDropped->setText(text);
    lblDropped->setToolTip(notice + (why.isEmpty() ? QString() : u'\n' + why) + QStringLiteral("\n单击此处关闭提示。"));
    lblDropped->show();
    // Where the operator works: the window of the command, never the alarm
    // window, which no notice covers.
    QWidget *owner = boxOwner();
    showToast(owner ? owner : window(), notice);
}

bool GlanceBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblDropped && event->type() == QEvent::MouseButtonRelease) {
        dropped_.clearCount();
        lblDropped->hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

const QString kEllipsis = QStringLiteral("…");

// Spacing and margins of a status bar's row (6 px between items, a few at
// the ends), counted generously: too little would squeeze the kept notes.
constexpr int itemSpacing = 8;
constexpr int rowMargins = 12;

// The width a label needs around its text: margins, frame, padding.
int around(const QLabel *note) { return note->width() - note->contentsRect().width() + 2 * note->margin() + 1; }

int textWidth(const QLabel *note, const QString &text) { return note->fontMetrics().horizontalAdvance(text) + around(note); }

} // namespace

StatusLine::StatusLine(QStatusBar *bar) : QObject(bar), bar_(bar) { bar_->installEventFilter(this); }

void StatusLine::keepWhole(QLabel *note, const QString &lead)
{
    kept_.push_back({note, lead});
    note->installEventFilter(this);
    arrange();
}

int StatusLine::wholeWidth(const QLabel *note) { return note->sizeHint().width(); }

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_) {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            arrange();
        return false;
    }
    if (event->type() == QEvent::Paint) {
        if (auto *note = qobject_cast<QLabel *>(watched))
            return paintElided(note);
    }
    return false;
}

void StatusLine::arrange()
{
    if (arranging_)
        return;
    const QScopedValueRollback busy(arranging_, true);
    const auto isKept = [this](const QWidget *w) {
        return std::any_of(kept_.begin(), kept_.end(), [w](const Kept &k) { return k.note == w; });
    };
    // Every other note gives way down to its first characters and "…".
    for (QLabel *note : bar_->findChildren<QLabel *>()) {
        if (isKept(note))
            continue;
        note->installEventFilter(this);
        note->setMinimumWidth(std::min(textWidth(note, note->text().left(2) + kEllipsis), wholeWidth(note)));
    }
    // What the rest of the bar needs at least.
    int budget = bar_->width() - rowMargins;
    for (QWidget *w : bar_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisibleTo(bar_))
            continue;
        budget -= itemSpacing;
        if (isKept(w))
            continue;
        // A note, or a row of notes (the glance bar): what they give way to.
        auto *note = qobject_cast<QLabel *>(w);
        const QList<QLabel *> notes = note ? QList<QLabel *>{note} : w->findChildren<QLabel *>();
        if (notes.isEmpty())
            budget -= std::max(w->minimumWidth(), w->sizeHint().width());
        for (const QLabel *n : notes)
            budget -= n->isVisibleTo(bar_) ? n->minimumWidth() : 0;
    }
    // The kept notes in turn: first each one's lead, then the rest of each.
    std::vector<int> given(kept_.size(), 0);
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        const QLabel *note = kept_[i].note;
        if (!note->isVisibleTo(bar_))
            continue;
        const QString &lead = kept_[i].lead;
        const bool cut = !lead.isEmpty() && note->text().startsWith(lead) && note->text() != lead;
        const int need = cut ? textWidth(note, lead + kEllipsis) : wholeWidth(note);
        given[i] = std::clamp(need, 0, std::max(budget, 0));
        budget -= given[i];
    }
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        QLabel *note = kept_[i].note;
        if (!note->isVisibleTo(bar_))
            continue;
        const int more = std::clamp(wholeWidth(note) - given[i], 0, std::max(budget, 0));
        given[i] += more;
        budget -= more;
        note->setMinimumWidth(given[i]);
    }
}

bool StatusLine::paintElided(QLabel *note)
{
    const int m = note->margin();
    const QRect room = note->contentsRect().adjusted(m, m, -m, -m);
    const QFontMetrics fm = note->fontMetrics();
    const QString text = note->text();
    if (note->textFormat() == Qt::RichText || fm.horizontalAdvance(text) <= room.width())
        return false;
    QPainter painter(note);
    QStyleOptionFrame frame;
    frame.initFrom(note);
    frame.rect = note->frameRect();
    frame.frameShape = note->frameShape();
    frame.lineWidth = note->lineWidth();
    frame.midLineWidth = note->midLineWidth();
    note->style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, note);
    note->style()->drawItemText(&painter, room, int(QStyle::visualAlignment(note->layoutDirection(), note->alignment())),
                                note->palette(), note->isEnabled(), fm.elidedText(text, Qt::ElideRight, room.width()),
                                note->foregroundRole());
    return true;
}

} // namespace velmora
