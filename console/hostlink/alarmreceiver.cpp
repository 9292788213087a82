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
#include <QtDebug>

namespace velmora {

AlarmReceiver::AlarmReceiver(TMSComm &port, QObject *parent)
    : QObject(parent), window_(std::make_unique<Tfrmalarmshow>()),
      path_(std::make_unique<ReceivePath>(port, [this](const QByteArray &frame) { handleFrame(frame); }))
{
    path_->setPainter(paintDuringWait);
    setMainThreadWait(path_.get());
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
        window_->showAlarm(outcome.caption);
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

void AlarmReceiver::SetLoop(bool on)
{
    if (player_)
        player_->SetLoop(on);
}

void AlarmReceiver::Play()
{
    if (player_)
        player_->Play();
}

} // namespace velmora
