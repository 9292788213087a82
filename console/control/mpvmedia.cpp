#include "mpvmedia.h"

#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velmora {

MpvMedia::MpvMedia(QObject *parent) : QObject(parent)
{
    handle_ = mpv_create();
    if (!handle_) {
        qWarning("media engine: libmpv could not be created");
        return;
    }
    const auto option = [this](const char *name, const char *value) {
        if (mpv_set_option_string(handle_, name, value) < 0)
            qWarning("media engine: option %s=%s refused", name, value);
    };
    if (qEnvironmentVariable("VELMORA_AUDIO_OUTPUT") == QLatin1String("null"))
        option("ao", "null");
    // No silent fallback to the null output: a song the sound device cannot
    // play must not look as if it were playing.
    option("vo", "null");
    option("vid", "no");
    option("idle", "yes");
    option("terminal", "no");
    option("config", "no");
    option("load-scripts", "no");
    option("ytdl", "no");
    option("input-default-bindings", "no");
    if (mpv_initialize(handle_) < 0) {
        qWarning("media engine: libmpv could not be initialised");
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    mpv_set_wakeup_callback(handle_, &MpvMedia::wakeup, this);
}

MpvMedia::~MpvMedia()
{
    if (!handle_)
        return;
    // After this returns the player thread no longer calls back into us.
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    mpv_terminate_destroy(handle_);
}

// Called on a player thread: only queue the drain, at most once at a time.
void MpvMedia::wakeup(void *self)
{
    auto *media = static_cast<MpvMedia *>(self);
    if (!media->drainQueued_.exchange(true))
        QMetaObject::invokeMethod(media, &MpvMedia::drainEvents, Qt::QueuedConnection);
}

void MpvMedia::drainEvents()
{
    drainQueued_ = false;
    for (;;) {
        const mpv_event *event = mpv_wait_event(handle_, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_START_FILE)
            finished_ = false;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            finished_ = end->reason == MPV_END_FILE_REASON_EOF;
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                qWarning().noquote() << "media engine: cannot play" << url_ << "-" << mpv_error_string(end->error);
        }
    }
}

void MpvMedia::load(const QString &path)
{
    // Always a local file: a stored path never turns into a stream, a device
    // or standard input whatever it looks like.
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8();
    const char *args[] = {"loadfile", url.constData(), "replace", nullptr};
    mpv_command(handle_, args);
}

void MpvMedia::command(const char *name)
{
    const char *args[] = {name, nullptr};
    mpv_command(handle_, args);
}

bool MpvMedia::readFlag(const char *name, bool fallback)
{
    int flag = 0;
    if (mpv_get_property(handle_, name, MPV_FORMAT_FLAG, &flag) < 0)
        return fallback;
    return flag != 0;
}

void MpvMedia::writeFlag(const char *name, bool on)
{
    int flag = on ? 1 : 0;
    mpv_set_property(handle_, name, MPV_FORMAT_FLAG, &flag);
}

bool MpvMedia::readDouble(const char *name, double &value)
{
    return mpv_get_property(handle_, name, MPV_FORMAT_DOUBLE, &value) >= 0 && std::isfinite(value);
}

bool MpvMedia::idle() { return readFlag("idle-active", true); }

bool MpvMedia::takeFinished()
{
    // Events already waiting count.
    if (handle_)
        drainEvents();
    return std::exchange(finished_, false);
}

void MpvMedia::setURL(const QString &path)
{
    url_ = path;
    finished_ = false;
    if (!handle_)
        return;
    if (path.isEmpty()) {
        command("stop");
        return;
    }
    writeFlag("pause", true);
    load(path);
}

void MpvMedia::play()
{
    finished_ = false;
    if (!handle_ || url_.isEmpty())
        return;
    writeFlag("pause", false);
    // Stopped, finished or failed: load it again, from the beginning.
    if (idle())
        load(url_);
}

void MpvMedia::pause()
{
    if (handle_)
        writeFlag("pause", true);
}

void MpvMedia::stop()
{
    finished_ = false;
    if (handle_)
        command("stop");
}

void MpvMedia::close()
{
    url_.clear();
    finished_ = false;
    if (handle_)
        command("stop");
}

int MpvMedia::playState()
{
    if (!handle_ || url_.isEmpty())
        return Undefined;
    // Loading replaces the list entry at once, but the old file plays on for
    // a moment: until the new one takes its place nothing counts as playing.
    // Stop empties the list, so a stopped file never counts either.
    std::int64_t entry = -1;
    if (mpv_get_property(handle_, "playlist-playing-pos", MPV_FORMAT_INT64, &entry) < 0 || entry < 0)
        return idle() ? Stopped : Transitioning;
    // Opening (or failing to open): no position yet.
    double position = 0;
    if (!readDouble("time-pos", position))
        return Transitioning;
    return readFlag("pause", false) ? Paused : Playing;
}

double MpvMedia::duration()
{
    double value = 0;
    return handle_ && readDouble("duration", value) ? value : 0;
}

double MpvMedia::currentPosition()
{
    double value = 0;
    return handle_ && readDouble("time-pos", value) ? value : 0;
}

void MpvMedia::setCurrentPosition(double seconds)
{
    if (!handle_ || idle())
        return;
    mpv_set_property(handle_, "time-pos", MPV_FORMAT_DOUBLE, &seconds);
}

int MpvMedia::volume()
{
    double value = 0;
    return handle_ && readDouble("volume", value) ? int(std::lround(value)) : 0;
}

void MpvMedia::setVolume(int volume)
{
    if (!handle_)
        return;
    double value = std::clamp(volume, 0, 100);
    mpv_set_property(handle_, "volume", MPV_FORMAT_DOUBLE, &value);
}

bool MpvMedia::mute() { return handle_ && readFlag("mute", false); }

void MpvMedia::setMute(bool on)
{
    if (handle_)
        writeFlag("mute", on);
}

} // namespace velmora
