#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

// Whether the caller runs on the application's main thread (true without an
// application object: then there is no other thread to defer to).
bool onMainThread();

// Runs `step` on the main thread and waits until it has run: directly when
// already there, otherwise by a blocking queued call into the main thread's
// event loop. What the step throws is rethrown in the caller. The main
// thread must not be waiting for the caller meanwhile, or both wait forever.
void runOnMainThread(const std::function<void()> &step);

// The same for a step that returns a value.
template <class F>
auto runOnMainThread(F &&step) -> std::enable_if_t<!std::is_void_v<std::invoke_result_t<F>>, std::invoke_result_t<F>>
{
    std::optional<std::invoke_result_t<F>> result;
    runOnMainThread(std::function<void()>([&] { result.emplace(std::forward<F>(step)()); }));
    return std::move(*result);
}

} // namespace velmora
