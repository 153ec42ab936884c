#pragma once
// SAUtil: the slides the identity check's and the age reminder's panels move with.
//   WindowMove(t, startYOffset, moveTime)      local position (0, startYOffset, 0), then local y
//                                              to 0 in moveTime, out-back
//   HideWindowMove(t, startYOffset, moveTime, moveComplete)
//                                              local y to -startYOffset in moveTime, in-back,
//                                              then moveComplete
//   FormatTime(seconds)                        "hh:mm:ss": whole hours, minutes and seconds, each
//                                              below 10 with a leading "0"
// A null transform slides nothing (moveComplete still runs, on the next frame's tween step).
#include <functional>
#include <string>

namespace Engine {
class Transform;
}

class SAUtil {
  public:
    static void WindowMove(Engine::Transform* t, float startYOffset, float moveTime);
    static void HideWindowMove(Engine::Transform* t, float startYOffset, float moveTime,
                               std::function<void()> moveComplete);
    static std::string FormatTime(int seconds);
};
