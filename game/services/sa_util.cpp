/*
 * Provides window animations built on the tween library, along with time, screen and folder
 * helpers. The functions are static and keep no state between calls. An animation only starts its
 * tween and returns; the hiding ones report the end through a callback from the tween. Both folder
 * getters go through FolderUnder, which checks the name before anything is created.
 */
#include "game/services/sa_util.h"

#include <filesystem>
#include <system_error>

#include "game/core/date_time.h"
#include "game/core/game_clock.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/paths.h"
#include "engine/render/graphics_device.h"
#include "engine/ui/image.h"

namespace {

constexpr const char* kModule = "SAUtil";

// A folder name the caller may hand in: relative, and every part a real name.
bool IsPlainRelativePath(const std::string& name) {
    if (name.empty()) return false;
    const std::filesystem::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    // Iterating a path does not normalise it, so "a/../b" yields "a", ".." and "b" and is refused,
    // while a nested name such as "thumbnail/x" passes.
    for (const auto& part : path) {
        const std::string p = part.string();
        if (p.empty() || p == "." || p == "..") return false;
    }
    return name.back() != '/';
}

std::string FolderUnder(const std::string& root, const std::string& name) {
    if (!IsPlainRelativePath(name)) {
        Engine::Log::Error(kModule, "refusing a folder name that is not a plain relative path");
        return "";
    }
    // GetFolderInTemp also arrives here with an empty root when the system names no temporary
    // folder.
    if (root.empty()) {
        Engine::Log::Error(kModule, "no folder to make it in");
        return "";
    }
    const std::string dir = Engine::Paths::Join(root, name);
    if (!Engine::Paths::EnsureDirectory(dir)) {
        Engine::Log::Error(kModule, Engine::Log::Cat("could not make the folder ", dir));
        return "";
    }
    return dir;
}

}  // namespace

void SAUtil::WindowMove(Engine::Transform* t, float startYOffset, float moveTime) {
    if (!t) return;
    // Sets x and z to 0 as well, so the window must be one that rests at its parent's local
    // origin. This has to precede the tween, which starts from the current position.
    t->SetLocalPosition({0, startYOffset, 0});
    Engine::Tweens::LocalMoveY(t, 0, moveTime)->SetEase(Engine::Ease::OutBack);
}

void SAUtil::HideWindowMove(Engine::Transform* t, float startYOffset, float moveTime,
                            std::function<void()> moveComplete) {
    if (!t) {
        if (moveComplete) moveComplete();
        return;
    }
    // The window leaves on the side opposite to where it entered: with an offset of 800,
    // WindowMove brings it from 800 to 0 and this takes it on to -800.
    Engine::Tweens::LocalMoveY(t, -startYOffset, moveTime)
        ->SetEase(Engine::Ease::InBack)
        ->OnComplete([done = std::move(moveComplete)] {
            if (done) done();
        });
}

void SAUtil::WindowScaleShow(Engine::Transform* t, float time) {
    if (!t) return;
    // Collapsed first, so that the tween has to grow the window from nothing.
    t->SetLocalScale({0, 0, 0});
    Engine::Tweens::Scale(t, Engine::Vector3{1, 1, 1}, time)->SetEase(Engine::Ease::OutBack);
}

void SAUtil::HideWindowScale(Engine::Transform* t, float time, std::function<void()> done) {
    if (!t) {
        if (done) done();
        return;
    }
    Engine::Tweens::Scale(t, Engine::Vector3{0, 0, 0}, time)
        ->SetEase(Engine::Ease::InBack)
        ->OnComplete([done = std::move(done)] {
            if (done) done();
        });
}

void SAUtil::ColorFill(Engine::Image* image, float time, Engine::Color color) {
    if (image) Engine::Tweens::ColorTo(image, color, time);
}

std::string SAUtil::FormatTime(int seconds) {
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    // For 3725 seconds, h is 1, the remaining 125 give m = 2, and s is 5: "01:02:05". Hours do not
    // wrap into days, so 360000 gives "100:00:00". Expects zero or more seconds.
    const int h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    return two(h) + ":" + two(m) + ":" + two(s);
}

int SAUtil::DaysToTargetDate(const std::string& text) {
    const std::optional<Core::DateTime> target = Core::EnUsCulture::ParseGeneral(text);
    if (!target) {
        Engine::Log::Warning(kModule, "the target date does not read as a date");
        return 0;
    }
    // Calendar days: both dates at midnight, whatever their time of day.
    auto midnight = [](Core::DateTime d) {
        d.hour = d.minute = d.second = 0;
        return d;
    };
    // From 23:00 today to 01:00 tomorrow counts as 1 day although only two hours lie between,
    // since both times are cut to midnight first.
    return Util::DaysFrom2000(midnight(*target)) - Util::DaysFrom2000(midnight(Core::GameClock::Now()));
}

bool SAUtil::isWidthSreen() {
    const int height = Engine::Screen::height();
    if (height <= 0) return false;
    // The casts keep this from being an integer division, which would give 0 for any portrait
    // screen. 1080 x 1920 gives 0.5625, not wide; 1536 x 2048 gives 0.75, wide.
    return static_cast<float>(Engine::Screen::width()) / static_cast<float>(height) >= 0.7f;
}

std::string SAUtil::GetFolderInPersist(const std::string& name) {
    return FolderUnder(Engine::Paths::persistent(), name);
}

std::string SAUtil::GetFolderInTemp(const std::string& name) {
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing.
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return FolderUnder(ec ? std::string() : temp.string(), name);
}
