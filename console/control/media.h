#pragma once

#include <QString>

namespace velmora {

// What the music player needs from a media engine. Times are in seconds.
// One real engine (libmpv) in the program; tests script their own.
class Media {
public:
    // The values of playState(); only Playing matters to the end-of-song poll.
    enum State { Undefined = 0, Stopped = 1, Paused = 2, Playing = 3, Transitioning = 9 };

    virtual ~Media() = default;

    // A path makes that file the current media (loaded, not yet playing);
    // the empty text unloads whatever is loaded.
    virtual void setURL(const QString &path) = 0;
    virtual QString URL() const = 0;

    // Starts the current media; after stop() it starts again from the beginning.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Releases the current media: nothing stays loaded.
    virtual void close() = 0;

    virtual int playState() = 0;
    // 0 while unknown.
    virtual double duration() = 0;
    virtual double currentPosition() = 0;
    virtual void setCurrentPosition(double seconds) = 0;

    // 0 to 100.
    virtual int volume() = 0;
    virtual void setVolume(int volume) = 0;
    virtual bool mute() = 0;
    virtual void setMute(bool on) = 0;

    // True once after the current media played to its end by itself (not
    // stopped, replaced or failed); reading it forgets it.
    virtual bool takeFinished() { return false; }
};

} // namespace velmora
