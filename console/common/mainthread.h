#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

namespace velmora {

// The one way for another thread to have a step run on the main thread and
// wait for it (the schedule runner's workers use it for every step).
//
// Threads: both calls are safe from any thread. A step runs on the main
// thread only, inside whatever event loop delivers queued calls there (not
// inside a main-thread wait, which delivers none, nor while a MainThreadHold
// lives).

// Whether the caller runs on the application's main thread (true without an
// application object: then there is no other thread to defer to).
bool onMainThread();

// Runs `step` on the main thread and waits until it has run: directly when
// already there, otherwise by a queued call to `receiver`, an object of the
// main thread (the application when none is given), so that a wait which
// delivers only that object's calls can carry the step out. What the step
// throws is rethrown in the caller; a call dropped unrun (the receiver
// destroyed first) throws std::runtime_error. The main thread must not be
// waiting for the caller meanwhile, or both wait forever.
//
// The caller's wait is a mutex and condition variable of our own rather than
// Qt's blocking queued call, whose wait is inside Qt: so the thread checker
// sees that everything the step did happens before the caller goes on.
void runOnMainThread(const std::function<void()> &step, QObject *receiver = nullptr);

// While a hold lives, the main thread runs no step of another thread and no
// call of postToMainThread: each waits, queued, for the hold's end. For a
// long operation that lets the operator's input in between two of its
// steps (inputgate.h) while nothing else may run. Main thread only.
class MainThreadHold {
public:
    MainThreadHold();
    ~MainThreadHold();
    MainThreadHold(const MainThreadHold &) = delete;
    MainThreadHold &operator=(const MainThreadHold &) = delete;
};

// Runs `call` on the thread of `context` (an object of the main thread) from
// its event loop, once no hold lives; dropped when `context` goes first.
// Safe from any thread.
void postToMainThread(QObject *context, std::function<void()> call);

// The same for a step that returns a value.
template <class F>
auto runOnMainThread(F &&step) -> std::enable_if_t<!std::is_void_v<std::invoke_result_t<F>>, std::invoke_result_t<F>>
{
    std::optional<std::invoke_result_t<F>> result;
    runOnMainThread(std::function<void()>([&] { result.emplace(std::forward<F>(step)()); }));
    return std::move(*result);
}

} // namespace velmora
