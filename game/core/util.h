#pragma once
// Util: small helpers every subsystem shares. They hold no game rules; their value is that
// every caller gets the same behaviour at the edges documented here. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "game/core/date_time.h"
#include "engine/core/color.h"
#include "engine/core/log.h"

namespace Engine {
class Component;
class SceneObject;
class Transform;
}  // namespace Engine

class Util {
  public:
    // The engine's uniform random integer in [min, max) (max excluded; min >= max gives min).
    static int Random(int min, int max);
    // The engine's uniform random float in [min, max] (both ends included).
    static float Random(float min, float max);
    // A uniform pick. The list must not be empty: an empty one logs an error and gives T{}.
    template <class T>
    static T RandomGet(const std::vector<T>& list) {
        if (list.empty()) {
            Engine::Log::Error("Util", "RandomGet of an empty list");
            return T{};
        }
        return list[static_cast<size_t>(Random(0, static_cast<int>(list.size())))];
    }

    // "rrggbb" hexadecimal (no '#') to an opaque colour; "" is black. Only the low 24 bits
    // count, so leading digits beyond six are ignored ("ffdad098" reads as "dad098"). Text that
    // is not hexadecimal logs an error and gives black.
    static Engine::Color ToColor(const std::string& colorStr);

    // `path` unchanged when it contains "file://" anywhere, else "file://" + path.
    static std::string ToAdaptPlatform(const std::string& path);

    // Shows a toast when the toast layer is up. The toast layer installs the presenter when it
    // exists; without one this does nothing.
    using TipsPresenter = std::function<void(const std::string& msgInfo)>;
    static void ShowTips(const std::string& msgInfo);
    static void SetTipsPresenter(TipsPresenter presenter);

    // Animates a number from originNum to targetNum: an endless timer (delay 0, every 0.05 s,
    // bound to bindObj) adds (target - origin) / (duration * 10) per step. When the value
    // reaches or passes the target it becomes the target, the timer ends, finishCb runs, and
    // then — as in every step — updateCb gets the value: the last report is exactly the target,
    // after finishCb. A target at or below the start, or a duration <= 0, finishes on the first
    // step. Disabling bindObj ends the tween without finishCb. Returns the timer id.
    static int TweenNumber(float originNum, float targetNum, float duration,
                           std::function<void(float)> updateCb, std::function<void()> finishCb,
                           Engine::Component* bindObj);

    // Shows / hides the makeover's full-screen input blocker. The makeover controller installs
    // the provider that finds it; without one (or without the object) these do nothing.
    using RayMaskProvider = std::function<Engine::SceneObject*()>;
    static void OpenRayMask();
    static void CloseRayMask();
    static void SetRayMaskProvider(RayMaskProvider provider);

    // Whole days from 2000-01-01 00:00 to `date`, cut toward zero.
    static int DaysFrom2000(const Core::DateTime& date);

    // Destroys every child object of `parent`, last child first; nullptr is ignored.
    static void ClearChild(Engine::Transform* parent);

    // True unless the device reports no internet reachability at all: the host's answer
    // (Engine::HostBridge::InternetReachable), or an installed probe's (tests, tools).
    using ReachabilityProbe = std::function<bool()>;
    static bool NetAvailable();
    static void SetReachabilityProbe(ReachabilityProbe probe);
};
