#pragma once

#include "media.h"

#include <QObject>

#include <atomic>

struct mpv_handle;

namespace velmora {

// The media engine on libmpv: audio only, on the default sound device, or on
// none when VELMORA_AUDIO_OUTPUT=null. State is read from the player on
// demand; its events are drained on the main thread so the GUI never waits
// for them. When libmpv cannot start, the engine stays silent and never plays.
class MpvMedia : public QObject, public Media {
    Q_OBJECT
public:
    explicit MpvMedia(QObject *parent = nullptr);
    ~MpvMedia() override;
    MpvMedia(const MpvMedia &) = delete;
    MpvMedia &operator=(const MpvMedia &) = delete;

    bool isAvailable() const { return handle_ != nullptr; }

    void setURL(const QString &path) override;
    QString URL() const override { return url_; }
    void play() override;
    void pause() override;
    void stop() override;
    void close() override;
    int playState() override;
    double duration() override;
    double currentPosition() override;
    void setCurrentPosition(double seconds) override;
    int volume() override;
    void setVolume(int volume) override;
    bool mute() override;
    void setMute(bool on) override;
    bool takeFinished() override;

private:
    static void wakeup(void *self);
    void drainEvents();
    void load(const QString &path);
    bool idle();
    bool readFlag(const char *name, bool fallback);
    void writeFlag(const char *name, bool on);
    // False when the property has no value (nothing loaded yet).
    bool readDouble(const char *name, double &value);
    void command(const char *name);

    mpv_handle *handle_ = nullptr;
    QString url_;
    std::atomic<bool> drainQueued_{false};
    bool finished_ = false;
};

} // namespace velmora
