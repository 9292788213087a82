#include "playlist.h"

#include "media.h"
#include "songrules.h"

#include <QTimer>

#include <utility>

namespace velmora {

namespace {
// The engine's volume at creation: its maximum.
constexpr int fullVolume = 100;
} // namespace

Playlist::Playlist(QObject *parent) : QObject(parent)
{
    // Precise, so that the poll never skips the one-second window in which a
    // song counts as finished.
    timersong = new QTimer(this);
    timersong->setObjectName(QStringLiteral("timersong"));
    timersong->setTimerType(Qt::PreciseTimer);
    timersong->setInterval(1000);
    connect(timersong, &QTimer::timeout, this, &Playlist::timersongTimer);
    timersong->start();
}

Playlist::Playlist(Media &engine, QObject *parent) : Playlist(parent) { adopt(&engine); }

Playlist::~Playlist() { timersong->stop(); }

void Playlist::setMediaProvider(MediaProvider *provider)
{
    provider_ = provider;
    loadedMedia();
}

void Playlist::adopt(Media *engine)
{
    media_ = engine;
    if (media_)
        media_->setVolume(fullVolume);
    emit changed();
}

Media *Playlist::loadedMedia()
{
    if (!media_ && provider_ && provider_->settled())
        return media();
    return media_;
}

Media *Playlist::media()
{
    if (!media_ && provider_) {
        if (Media *engine = provider_->engine())
            adopt(engine);
    }
    return media_;
}

QString Playlist::engineFailure() const
{
    if (media_ || !provider_ || !provider_->settled())
        return {};
    return provider_->failure();
}

bool Playlist::mayAct(Owner by) const { return !(by == Owner::Slot && owner_ == Owner::Alarm); }

void Playlist::takeBy(Owner by)
{
    if (by == Owner::Operator)
        operatorTakes();
}

void Playlist::operatorTakes()
{
    owner_ = Owner::Operator;
    emit operatorActed();
}

void Playlist::ClearSongs(Owner by)
{
    if (!mayAct(by))
        return;
    songs_.clear();
    selected_ = -1;
    takeBy(by);
    emit changed();
}

void Playlist::AddSong(const QString &path, Owner by)
{
    if (!mayAct(by))
        return;
    songs_ << path;
    takeBy(by);
    emit changed();
}

void Playlist::SetLoop(bool on, Owner by)
{
    if (!mayAct(by))
        return;
    loop_ = on;
    takeBy(by);
    emit changed();
}

void Playlist::Play(Owner by)
{
    if (!mayAct(by))
        return;
    takeBy(by);
    if (!songs_.isEmpty()) {
        if (by != Owner::Operator)
            owner_ = by;
        playSelected();
    }
    emit changed();
}

void Playlist::playSelected()
{
    if (selected_ < 0)
        selected_ = 0;
    songFailure_.clear();
    if (Media *m = media()) {
        m->setURL(songs_.at(selected_));
        m->play();
        // A file that is not there says so at once.
        takePlayError(*m);
    }
}

bool Playlist::takePlayError(Media &m)
{
    const QString why = m.takePlayError();
    if (why.isEmpty())
        return false;
    songFailure_ = songFailureText(m.URL(), why);
    return true;
}

void Playlist::Stop(Owner by)
{
    if (!mayAct(by))
        return;
    takeBy(by);
    stopAndUnload();
    emit changed();
}

void Playlist::stopAndUnload()
{
    // Without an engine nothing plays.
    songFailure_.clear();
    if (Media *m = loadedMedia()) {
        m->stop();
        m->setURL(QString());
    }
}

void Playlist::CloseMedia(Owner by)
{
    if (!mayAct(by))
        return;
    if (Media *m = loadedMedia())
        m->close();
    songFailure_.clear();
    songs_.clear();
    selected_ = -1;
    if (by == Owner::Operator)
        operatorTakes();
    else
        owner_ = Owner::Nobody;
    emit changed();
}

QString Playlist::AlarmMusic::Play()
{
    return playlist_.playAlarm(std::exchange(songs_, {}), std::exchange(fallbacks_, {}), loop_);
}

void Playlist::startAlarm(const QStringList &songs, bool loop)
{
    songs_ = songs;
    selected_ = -1;
    loop_ = loop;
    owner_ = Owner::Alarm;
    playSelected();
    emit changed();
}

QString Playlist::playAlarm(const QStringList &songs, const QStringList &fallbacks, bool loop)
{
    alarmFallbacks_ = fallbacks;
    // An alarm without music of its own neither stops nor cuts short the
    // alarm music that plays.
    if (songs.isEmpty() && owner_ == Owner::Alarm)
        return {};
    if (fallbacks.isEmpty()) {
        // Nothing to fall back on: the songs as they are.
        if (songs.isEmpty())
            emptyAlarmList(loop);
        else
            startAlarm(songs, loop);
        return {};
    }
    QString why;
    if (songs.isEmpty()) {
        why = QStringLiteral("该报警路没有设置报警音乐");
    } else {
        startAlarm(songs, loop);
        // The engine says at once when the file cannot be played (missing,
        // empty, a named pipe, a folder); later, at the poll, when it is no
        // audio.
        if (songFailure_.isEmpty())
            return {};
        why = songFailure_;
    }
    if (startAlarmFallback(loop))
        return why + QStringLiteral("，改为播放默认报警音乐");
    // Nothing can be played: the input's line and why stay in sight.
    if (songs.isEmpty()) {
        emptyAlarmList(loop);
    } else {
        songs_ = songs;
        selected_ = 0;
        songFailure_ = why;
        emit changed();
    }
    return why + QStringLiteral("，默认报警音乐也无法播放：报警没有声音！");
}

void Playlist::emptyAlarmList(bool loop)
{
    songs_.clear();
    selected_ = -1;
    loop_ = loop;
    emit changed();
}

bool Playlist::startAlarmFallback(bool loop)
{
    while (!alarmFallbacks_.isEmpty()) {
        startAlarm({alarmFallbacks_.takeFirst()}, loop);
        if (songFailure_.isEmpty())
            return true;
    }
    return false;
}

void Playlist::select(int index)
{
    if (index < -1 || index >= songs_.size() || index == selected_)
        return;
    selected_ = index;
    emit changed();
}

void Playlist::addChosen(const QStringList &chosen)
{
    if (chosen.isEmpty())
        return;
    songs_ << chosen;
    operatorTakes();
    // An earlier copy of the first chosen path counts as its line.
    selected_ = songs_.indexOf(chosen.first());
    if (selected_ == 0)
        playSelected();
    emit changed();
}

void Playlist::removeSelected()
{
    if (selected_ < 0)
        return;
    songs_.removeAt(selected_);
    // Nothing stays selected, so the first line follows the song that plays.
    selected_ = -1;
    operatorTakes();
    emit changed();
}

void Playlist::restartSelected()
{
    Stop(Owner::Operator);
    Play(Owner::Operator);
}

void Playlist::playPause()
{
    operatorTakes();
    if (Media *m = media()) {
        if (m->playState() == Media::Playing)
            m->pause();
        else
            m->play();
    }
    emit changed();
}

void Playlist::stopMedia()
{
    operatorTakes();
    if (Media *m = loadedMedia())
        m->stop();
    emit changed();
}

void Playlist::seek(double seconds)
{
    if (Media *m = loadedMedia())
        m->setCurrentPosition(seconds);
    emit changed();
}

void Playlist::setVolume(int volume)
{
    if (Media *m = loadedMedia())
        m->setVolume(volume);
}

void Playlist::setMute(bool on)
{
    if (Media *m = loadedMedia())
        m->setMute(on);
    emit changed();
}

void Playlist::timersongTimer()
{
    // Nothing plays before the engine is there; the poll never waits for it.
    Media *m = loadedMedia();
    if (m) {
        if (takePlayError(*m)) {
            // Alarm music the engine cannot play gives way to a default sound.
            if (owner_ == Owner::Alarm && !alarmFallbacks_.isEmpty()) {
                const QString why = songFailure_;
                emit alarmMusicReplaced(startAlarmFallback(loop_)
                                            ? why + QStringLiteral("，改为播放默认报警音乐")
                                            : why + QStringLiteral("，默认报警音乐也无法播放：报警没有声音！"));
                emit polled();
                return;
            }
            emit changed();
        }
        // A short song can end between two polls (the engine's position lags
        // by about the width of the window): it advances the list once. The
        // end is read first, so one that comes meanwhile is seen next time.
        const bool ended = m->takeFinished();
        const int state = m->playState();
        const bool endedUnseen = ended && state == Media::Stopped;
        if (endedUnseen || (state == Media::Playing && songFinished(m->duration(), m->currentPosition()))) {
            if (songs_.isEmpty()) {
                stopAndUnload();
                emit changed();
            } else if (const int next = nextSong(selected_, songs_.size(), loop_); next >= 0) {
                selected_ = next;
                playSelected();
                emit changed();
            }
        }
    }
    emit polled();
}

} // namespace velmora
