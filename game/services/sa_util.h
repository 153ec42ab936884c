#pragma once
// SAUtil: the slides the identity check's and the age reminder's panels move with, and a few
// window and folder helpers.
//   WindowMove(t, startYOffset, moveTime)      local position (0, startYOffset, 0), then local y
//                                              to 0 in moveTime, out-back
//   HideWindowMove(t, startYOffset, moveTime, moveComplete)
//                                              local y to -startYOffset in moveTime, in-back,
//                                              then moveComplete
//   WindowScaleShow(t, time)                   scale from 0 to 1 in time, out-back
//   HideWindowScale(t, time, done)             scale to 0 in time, in-back, then done
//   ColorFill(image, time, color)              the image's colour to `color` in time
//   FormatTime(seconds)                        "hh:mm:ss": whole hours, minutes and seconds, each
//                                              below 10 with a leading "0"
//   DaysToTargetDate(text)                     calendar days from today to the date `text`
//                                              names (the game's stored date form, "M/d/yyyy
//                                              h:mm:ss AM"); negative for a past date; 0 (and a
//                                              log line) for text that names no date
//   isWidthSreen()                             screen width / height >= 0.7 (a wide screen)
//   IsIphoneXAbove()                           true
//   GetFolderInPersist(name) / GetFolderInTemp(name)
//                                              the folder `name` under the data / the temporary
//                                              folder, made when missing; "" and a log line when
//                                              it cannot be made, or when `name` is not a plain
//                                              relative path (absolute, "..", "." or empty parts)
//   RequestTexture(url, image, folder) / RequestSprit(url, image, folder, done)
//                                              a thumbnail for `image` (a sprite of the whole
//                                              picture; RequestSprit also hands it to done):
//                                              from its cache file — named after the
//                                              address's file name, in "thumbnail/<folder>"
//                                              under the data folder — or else fetched from
//                                              `url` (5 s) and, for a web address, cached as
//                                              PNG. A failure (no picture, no usable file name
//                                              or folder) writes "RequestTexture Error" to the
//                                              engine log and shows nothing; an image destroyed
//                                              meanwhile is left alone.
// A null transform slides nothing (moveComplete / done still run, at once); a null image
// fills nothing. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/color.h"

namespace Engine {
class Image;
class Sprite;
class Transform;
}  // namespace Engine

class SAUtil {
  public:
    static void WindowMove(Engine::Transform* t, float startYOffset, float moveTime);
    static void HideWindowMove(Engine::Transform* t, float startYOffset, float moveTime,
                               std::function<void()> moveComplete);
    static void WindowScaleShow(Engine::Transform* t, float time);
    static void HideWindowScale(Engine::Transform* t, float time, std::function<void()> done);
    static void ColorFill(Engine::Image* image, float time, Engine::Color color);
    static std::string FormatTime(int seconds);
    static int DaysToTargetDate(const std::string& text);
    static bool isWidthSreen();
    static bool IsIphoneXAbove() { return true; }
    static std::string GetFolderInPersist(const std::string& name);
    static std::string GetFolderInTemp(const std::string& name);
    static constexpr double kThumbnailTimeout = 5;             // seconds
    static constexpr size_t kThumbnailReplyBytes = 16u << 20;  // the largest thumbnail reply taken
    static void RequestTexture(const std::string& url, Engine::Image* image, const std::string& folder);
    static void RequestSprit(const std::string& url, Engine::Image* image, const std::string& folder,
                             std::function<void(std::shared_ptr<Engine::Sprite>)> done);
};
