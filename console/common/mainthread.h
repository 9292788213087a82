#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

namespace velmora {

// Whether the caller runs on the application's main thread (true without an
// application object: then there is no other thread to defer to).
bool onMainThread();

// Runs `step` on the main thread and waits until it has run: directly when
// already there, otherwise by a queued call into the main thread's event
// loop. What the step throws is rethrown in the caller. The main thread must
// not be waiting for the caller meanwhile, or both wait forever.
void runOnMainThread(const std::function<void()> &step);

// From another thread: queues `step` to the thread of `context` and waits
// until it has run there, or until the call was dropped unrun (`context`
// destroyed first); false then. The wait is a mutex and condition variable
// of our own rather than Qt's blocking queued call, whose wait is inside Qt:
// so the thread checker sees that everything the step did happens before
// the caller goes on.
bool runQueuedAndWait(QObject *context, const std::function<void()> &step);

// The same for a step that returns a value.
template <class F>
auto runOnMainThread(F &&step) -> std::enable_if_t<!std::is_void_v<std::invoke_result_t<F>>, std::invoke_result_t<F>>
{
    std::optional<std::invoke_result_t<F>> result;
    runOnMainThread(std::function<void()>([&] { result.emplace(std::forward<F>(step)()); }));
    return std::move(*result);
}

} // namespace velmora
