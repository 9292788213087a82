#pragma once

#include <chrono>
#include <functional>

namespace velmora {

// What the main thread's waits do to keep the screen current. The window
// system's expose events are delivered by the event loop, which a wait does
// not run: a window shown during the wait (the alarm window) would stay
// blank until the wait ends, and what a closed window uncovered would keep
// its old picture. So besides the posted update requests, a window not yet
// exposed is painted every few tens of milliseconds, and every window once a
// second. Returns when it wants to be called again.
//
// Before painting it moves a moving progress bar (progress.h) and runs the
// wait refresh, a few times a second while either is there.
std::chrono::steady_clock::time_point paintDuringWait();

// What a wait keeps current besides the bar: the main window's clock. It
// must only change what shows (no command, no box, no database write).
// Empty removes it.
void setWaitRefresh(std::function<void()> refresh);

} // namespace velmora
