#pragma once

#include "media.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <future>
#include <memory>

struct mpv_handle;

namespace velmora {

// libmpv and the 220 or so libraries it pulls in are loaded with dlopen when
// the engine is first needed, not linked into the program (mpvmedia.cpp).
struct MpvLibrary;

// The file name of libmpv that is loaded ("libmpv.so.2"); tests name one
// that is missing. A library already loaded stays loaded. Any thread.
QByteArray mpvLibraryName();
void setMpvLibraryName(const QByteArray &name);

// The media engine on libmpv: audio only, on the default sound device, or on
// none when VELMORA_AUDIO_OUTPUT=null. State is read from the player on
// demand; its events are drained on the main thread so the GUI never waits
// for them. When libmpv cannot be loaded or started, the engine stays silent,
// never plays, and failure() says why. Main thread only, except start().
class MpvMedia : public QObject, public Media {
    Q_OBJECT
public:
    // Loads libmpv now (the caller waits) and starts a player on it.
    explicit MpvMedia(QObject *parent = nullptr);
    // Takes over `handle`, a player that start() made on `library`.
    MpvMedia(const MpvLibrary &library, mpv_handle *handle, QObject *parent = nullptr);
    ~MpvMedia() override;
    MpvMedia(const MpvMedia &) = delete;
    MpvMedia &operator=(const MpvMedia &) = delete;

    // Creates and initialises a player with the console's options; null,
    // with the operator's text in `failure`, when libmpv refuses. Any thread.
    static mpv_handle *start(const MpvLibrary &library, QString *failure);

    bool isAvailable() const { return handle_ != nullptr; }
    QString failure() const { return failure_; }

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
    QString takePlayError() override;

private:
    void attach();
    static void wakeup(void *self);
    void drainEvents();
    void load(const QString &path);
    bool idle();
    bool readFlag(const char *name, bool fallback);
    void writeFlag(const char *name, bool on);
    // False when the property has no value (nothing loaded yet).
    bool readDouble(const char *name, double &value);
    void command(const char *name);

    const MpvLibrary *lib_ = nullptr;
    mpv_handle *handle_ = nullptr;
    QString failure_;
    QString url_;
    std::atomic<bool> drainQueued_{false};
    bool finished_ = false;
    // Why the current media failed, until read.
    QString playError_;
};

// The console's engine: libmpv is loaded on a helper thread once the main
// window has painted itself, so the window does not wait for the libraries;
// whoever needs the engine before that loads it at once and waits (an alarm
// never loses its music). Main thread only; the helper thread only loads.
class MpvEngine : public QObject, public MediaProvider {
    Q_OBJECT
public:
    explicit MpvEngine(QObject *parent = nullptr);
    // Waits for a load still running.
    ~MpvEngine() override;

    // Starts loading on the helper thread (once; later calls do nothing).
    void loadInBackground();
    // Starts loading right after the first paint of `window`.
    void loadAfterFirstPaint(QObject *window);

    Media *engine() override;
    bool settled() const override;
    QString failure() const override { return failure_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Loaded {
        const MpvLibrary *library = nullptr;
        mpv_handle *handle = nullptr;
        QString failure;
    };
    static Loaded load();

    std::future<Loaded> loading_;
    std::unique_ptr<MpvMedia> media_;
    QString failure_;
    bool done_ = false;
    QPointer<QObject> window_;
};

} // namespace velmora
