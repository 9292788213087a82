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
    // Why the current media could not be played (missing, not a plain file,
    // not audio), in words for the operator, once after it failed; reading
    // it forgets it. Empty otherwise.
    virtual QString takePlayError() { return {}; }
};

// Where the player gets its engine when the engine is loaded after start
// (libmpv is loaded once the main window shows). Main thread only.
class MediaProvider {
public:
    virtual ~MediaProvider() = default;
    // The engine, loading it first if that has not happened yet (the caller
    // waits); null when it cannot be had.
    virtual Media *engine() = 0;
    // True once engine() returns without waiting (loaded or failed).
    virtual bool settled() const = 0;
    // Why engine() is null, in words for the operator; empty otherwise.
    virtual QString failure() const = 0;
};

} // namespace velmora
