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

void GlanceBar::showLink()
{
    // Closed, the main window's red text says so and why.
    lblLink->setText(linkText(port_.CommPort()));
    lblLink->setToolTip(port_.DevicePath());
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

} // namespace velmora
