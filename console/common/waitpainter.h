#pragma once

#include <chrono>

namespace velmora {

// What the main thread's waits do to keep the screen current. The window
// system's expose events are delivered by the event loop, which a wait does
// not run: a window shown during the wait (the alarm window) would stay
// blank until the wait ends, and what a closed window uncovered would keep
// its old picture. So besides the posted update requests, a window not yet
// exposed is painted every few tens of milliseconds, and every window once a
// second. Returns when it wants to be called again.
std::chrono::steady_clock::time_point paintDuringWait();

} // namespace velmora
