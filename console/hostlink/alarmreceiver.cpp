#include "alarmreceiver.h"

#include "alarmstore.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/mainthread.h"
#include "common/state.h"
#include "common/waitpainter.h"
#include "data/dm.h"
#include "frmalarmshow.h"
#include "receivepath.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

namespace velmora {

AlarmReceiver::AlarmReceiver(TMSComm &port, QObject *parent)
    : QObject(parent), window_(std::make_unique<Tfrmalarmshow>()),
      path_(std::make_unique<ReceivePath>(port, [this](const QByteArray &frame) { handleFrame(frame); }))
{
    path_->setPainter(paintDuringWait);
    setMainThreadWait(path_.get());
    pendingRetry = new QTimer(this);
    pendingRetry->setObjectName(QStringLiteral("pendingRetry"));
    pendingRetry->setInterval(30000);
    connect(pendingRetry, &QTimer::timeout, this, &AlarmReceiver::movePendingAlarms);
    // Rows left from the last run come in at start.
    movePendingAlarms();
}

int AlarmReceiver::movePendingAlarms()
{
    if (!dm1)
        return 0;
    AlarmStore store(*dm1);
    int moved = 0;
    try {
        moved = store.movePendingAlarms();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Pending alarm log rows not moved in:" << e.what();
    }
    if (store.hasPendingAlarms()) {
        if (!pendingRetry->isActive())
            pendingRetry->start();
    } else {
        pendingRetry->stop();
    }
    if (moved > 0)
        emit pendingAlarmsMovedIn(moved);
    return moved;
}

AlarmReceiver::~AlarmReceiver()
{
    if (mainThreadWait() == path_.get())
        setMainThreadWait(nullptr);
}

void AlarmReceiver::setPlayer(AlarmPlayer *player) { player_ = player; }

void AlarmReceiver::received() { path_->received(); }

void AlarmReceiver::handleFrame(const QByteArray &frame)
{
    if (!frame.startsWith('X'))
        return;
    AlarmOutcome outcome;
    if (!dm1) {
        outcome.alarm = true;
        outcome.error = QStringLiteral("No database");
    } else {
        AlarmStore store(*dm1);
        outcome = handleAlarmFrame(frame, AlarmMode, *this, store, clock().now());
    }
    if (outcome.showWindow)
        window_->showAlarm(outcome.caption, QStringList{outcome.logNote, outcome.musicNote});
    // Rows kept in the pending file are tried again until the log takes them.
    if (dm1 && AlarmStore(*dm1).hasPendingAlarms() && !pendingRetry->isActive())
        pendingRetry->start();
    // An alarm in doubt is shown like any other; what the line really said
    // goes to the console's log.
    if (!outcome.doubt.isEmpty())
        qWarning().noquote() << outcome.doubt;
    if (!outcome.error.isEmpty()) {
        // The error box waits for the operator; it must not hold up the next
        // alarm or the wait this frame arrived in, so it comes afterwards.
        const ErrorText text{outcome.error, outcome.errorDetail};
        postToMainThread(QCoreApplication::instance(), [text] { errorBox(text); });
    }
    emit alarmHandled(outcome);
}

void AlarmReceiver::ClearSongs()
{
    if (player_)
        player_->ClearSongs();
}

void AlarmReceiver::AddSong(const QString &path)
{
    if (player_)
        player_->AddSong(path);
}

void AlarmReceiver::AddFallback(const QString &path)
{
    if (player_)
        player_->AddFallback(path);
}

void AlarmReceiver::SetLoop(bool on)
{
    if (player_)
        player_->SetLoop(on);
}

QString AlarmReceiver::Play()
{
    return player_ ? player_->Play() : QString();
}

} // namespace velmora
