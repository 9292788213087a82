#pragma once

namespace velmora {

// What makes a fire alarm seen on a blanked screen: when the alarm window is
// on screen the screen saver is reset, the display turned on and the
// session's screen saver held off until the window goes. Called on the main
// thread after the window is shown; an implementation returns at once (its
// work happens elsewhere) so that it never delays the alarm.
class ScreenWake {
public:
    virtual ~ScreenWake() = default;
    // Each alarm, once its window shows.
    virtual void alarmShown() = 0;
    // The alarm window was hidden.
    virtual void alarmHidden() = 0;
};

// The current one; by default one that does nothing (tests, no desktop).
ScreenWake &screenWake();
// Replaces it; nullptr restores the default. Not owned.
void setScreenWake(ScreenWake *wake);

} // namespace velmora
