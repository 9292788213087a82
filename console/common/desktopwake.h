#pragma once

#include "screenwake.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QThread;
class QObject;

namespace velmora {

// The desktop's screen woken for an alarm, on a thread of its own so that a
// slow X server or session bus never holds the main thread: the X screen
// saver reset (XResetScreenSaver) and the display turned on (DPMS) when X is
// used, and the session's org.freedesktop.ScreenSaver asked to count it as
// activity (SimulateUserActivity) and held off (Inhibit) while the alarm
// window shows (UnInhibit when it goes).
class DesktopScreenWake : public ScreenWake {
public:
    struct Options {
        // Reset the X server's screen saver and DPMS (only on the xcb
        // platform: the offscreen console has no display of its own).
        bool useX = false;
        // The X display; empty: $DISPLAY.
        QByteArray display = {};
        // Ask the session bus's screen saver.
        bool useSessionBus = true;
        // The bus to ask; empty: the session bus.
        QString busAddress = {};
    };
    explicit DesktopScreenWake(Options options);
    ~DesktopScreenWake() override;

    void alarmShown() override;
    void alarmHidden() override;

    // Waits until what was asked so far is done (tests).
    void settle();

private:
    struct Worker;
    std::unique_ptr<QThread> thread_;
    Worker *worker_ = nullptr;
};

// The console's own: X only on the xcb platform. Call after the
// application exists; installed with setScreenWake.
std::unique_ptr<DesktopScreenWake> makeConsoleScreenWake();

} // namespace velmora
