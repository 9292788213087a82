#include "alarmreceiver.h"

#include "alarmstore.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/mainthread.h"
#include "common/state.h"
#include "common/waitpainter.h"
#include "data/dm.h"
#include "frmalarmshow.h"
#include "mscomm.h"
#include "receivepath.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace velmora {

AlarmReceiver::AlarmReceiver(TMSComm &port, QObject *parent)
    : QObject(parent), window_(std::make_unique<Tfrmalarmshow>()),
      path_(std::make_unique<ReceivePath>(port, [this](const QByteArray &frame) { handleFrame(frame); })),
      burstEnd_(new QTimer(this))
{
    path_->setPainter(paintDuringWait);
    setMainThreadWait(path_.get());
    burstEnd_->setSingleShot(true);
    connect(burstEnd_, &QTimer::timeout, this, &AlarmReceiver::endNoiseIfQuiet);
    // A line that closed may lead elsewhere when it opens again.
    connect(&port, &TMSComm::portOpenChanged, this, [this](bool open) {
        if (!open)
            setHostHeard(false);
    });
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

void AlarmReceiver::setNoiseQuietTime(std::chrono::milliseconds quiet)
{
    if (!burst_.open())
        burst_ = NoiseBurst(quiet);
}

void AlarmReceiver::received() { path_->received(); }

void AlarmReceiver::handleFrame(const QByteArray &frame)
{
    if (!frame.startsWith('X'))
        return;
    if (!dm1) {
        AlarmOutcome outcome;
        outcome.alarm = true;
        outcome.error = QStringLiteral("No database");
        reportError(outcome.error, {});
        emit alarmHandled(outcome);
        return;
    }
    AlarmStore store(*dm1);
    const ReceivedFrame received =
        handleReceivedFrame(frame, AlarmMode, *this, store, burst_, clock().now(), NoiseBurst::Clock::now());
    if (received.kind == ReceivedFrame::Kind::InDoubt) {
        handleDoubt(frame, received.doubt);
        return;
    }
    const AlarmOutcome &outcome = received.alarm;
    if (outcome.showWindow) {
        window_->showAlarm(outcome.caption, QStringList{outcome.logNote, outcome.musicNote});
        windowHoldsAlarm_ = true;
    }
    // Rows kept in the pending file are tried again until the log takes them.
    if (store.hasPendingAlarms() && !pendingRetry->isActive())
        pendingRetry->start();
    // An alarm whose mode is in doubt is shown like any other; what was not
    // done goes to the console's log.
    if (!outcome.doubt.isEmpty())
        qWarning().noquote() << outcome.doubt;
    reportError(outcome.error, outcome.errorDetail);
    setHostHeard(true);
    emit alarmHandled(outcome);
}

void AlarmReceiver::handleDoubt(const QByteArray &frame, const NoiseBurst::Step &step)
{
    if (step.opened) {
        // Shown once a burst, never over a fire.
        if (!window_->isVisible() || !windowHoldsAlarm_) {
            window_->showAlarm(kAlarmSignalInDoubt);
            windowHoldsAlarm_ = false;
        }
        qWarning().noquote() << QStringLiteral("Alarm frames in doubt (line noise?) begin: %1")
                                    .arg(QString::fromLatin1(frame.toHex(' ')));
    }
    burstEnd_->start(static_cast<int>(burst_.quietTime().count()));
    reportError(step.error, step.errorDetail);
    emit noiseChanged();
}

void AlarmReceiver::endNoiseIfQuiet()
{
    const auto now = NoiseBurst::Clock::now();
    if (!burst_.endIfQuiet(now)) {
        if (burst_.open())
            burstEnd_->start(static_cast<int>(
                std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(burst_.end() - now).count(), 0)));
        return;
    }
    qWarning().noquote() << QStringLiteral("Alarm frames in doubt (line noise?) ended: %1 frames: %2")
                                .arg(burst_.count())
                                .arg(burst_.hex());
    emit noiseChanged();
}

void AlarmReceiver::setHostHeard(bool heard)
{
    if (heard == hostHeard_)
        return;
    hostHeard_ = heard;
    emit hostHeardChanged(heard);
}

void AlarmReceiver::reportError(const QString &error, const QString &detail)
{
    if (error.isEmpty())
        return;
    // The error box waits for the operator; it must not hold up the next
    // alarm or the wait this frame arrived in, so it comes afterwards.
    const ErrorText text{error, detail};
    postToMainThread(QCoreApplication::instance(), [text] { errorBox(text); });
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
