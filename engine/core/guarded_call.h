#pragma once
// Guarded calls: run code that belongs to someone else (a component hook, a handler, a
// hook-table entry, a callback) so that what it throws is logged and goes no further. The
// frame, the walk or the caller then goes on: a game fault never aborts the process.
//
//   GuardedCall("Render", "render pass 'x'", [&] { pass(); });
//       -> on a throw, one error line "Render: render pass 'x' threw: <reason>"
//   int n = GuardedCall("Screens", "CountStars", 0, [&] { return count(); });
//       -> count()'s result, or 0 when it throws
//
// `what` names the call in the log line. It is a string, or a callable that returns one: a
// callable runs only when something was thrown, so a name built from parts costs nothing on
// the normal path. An exception that is not a std::exception is logged as "<what> threw".
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"

namespace Engine {

namespace GuardedDetail {
template <class W>
std::string Name(const W& what) {
    if constexpr (std::is_invocable_v<const W&>)
        return std::string(what());
    else
        return std::string(std::string_view(what));
}
}  // namespace GuardedDetail

// Runs `f` and returns true. When it throws, calls `onError(reason)` and returns false;
// `reason` is the exception's what() text, or nullptr for an exception that is not a
// std::exception. For a caller whose log line has its own wording.
template <class F, class OnError>
bool CatchAll(F&& f, OnError&& onError) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        onError(static_cast<const char*>(e.what()));
    } catch (...) {
        onError(static_cast<const char*>(nullptr));
    }
    return false;
}

// Runs `f`; when it throws, logs "<module>: <what> threw: <reason>" as an error and returns
// false. Returns true when `f` returned normally.
template <class W, class F>
bool GuardedCall(std::string_view module, const W& what, F&& f) {
    return CatchAll(std::forward<F>(f), [&](const char* reason) {
        if (reason)
            Log::Error(module, Log::Cat(GuardedDetail::Name(what), " threw: ", reason));
        else
            Log::Error(module, Log::Cat(GuardedDetail::Name(what), " threw"));
    });
}

// The same for a call with a result: `f`'s result, or `fallback` when it throws.
template <class R, class W, class F>
R GuardedCall(std::string_view module, const W& what, R fallback, F&& f) {
    R result = std::move(fallback);
    GuardedCall(module, what, [&] { result = std::forward<F>(f)(); });
    return result;
}

}  // namespace Engine
