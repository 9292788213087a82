#pragma once

class QWidget;

namespace velmora {

// Between two steps of a long operation that blocks the main thread (a
// download of all programs), lets the operator's clicks on `target` (its
// cancel button) through, and nothing else: every other click, key or
// window close made meanwhile is dropped, no timer or socket is served, and
// steps of other threads and postToMainThread calls stay queued
// (MainThreadHold). Painting and the window system's own events go through.
// Never call it inside a wait. Main thread only.
void letThroughClicksOn(QWidget *target);

} // namespace velmora
