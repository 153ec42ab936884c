#pragma once
// AutoplayCommon: small steps the autoplay scripts share: whether a screen is shown, a finger's tap spread
// over two frames, tapping until something holds, and a screenshot taken only when asked for. Script steps
// run in the Input phase, on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/autoplay_tools.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"
#include "game/core/base_ui.h"
#include "game/core/screen_type.h"
#include "game/core/ui_mgr.h"

namespace AutoplayCommon {

// A screen that should open within half a minute of game time; a script waiting longer for
// one stops with the reason.
inline constexpr int kScreenFrames = 60 * 30;

template <class T>
bool Shown() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    T* ui = mgr ? mgr->GetUI<T>() : nullptr;
    return ui && ui->activeSelf();
}

// A tap as a finger makes it, spread over two frames: down on the first, up on the next. Poll()
// answers true on the frame the finger lifts.
class Tapper {
  public:
    // `target`: "<Screen>/<child path>" under a screen the screen manager holds, else any name
    // or path the input scripts locate.
    bool Poll(const std::string& target) {
        if (at_) {
            Engine::InputFeed::PointerUp(at_->x, at_->y);
            at_.reset();
            return true;
        }
        if (std::optional<Engine::Vector2> at = Locate(target)) {
            Engine::InputFeed::PointerDown(at->x, at->y);
            at_ = at;
        }
        return false;
    }

  private:
    static std::optional<Engine::Vector2> Locate(const std::string& target) {
        size_t slash = target.find('/');
        Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
        if (mgr && slash != std::string::npos) {
            if (std::optional<Core::ScreenType> type = Core::ScreenTypeFromName(target.substr(0, slash))) {
                Core::Base::UI::BaseUI* ui = mgr->GetUI(*type);
                Engine::Transform* child = ui ? ui->transform()->Find(target.substr(slash + 1)) : nullptr;
                return child ? AutoplayTools::UiCentre(child->sceneObject()) : std::nullopt;
            }
        }
        return Engine::ScreenLocators::Locate(target);
    }
    std::optional<Engine::Vector2> at_;
};

// Taps `target` every half second until `done` holds (a tap may land while the screen is still
// arriving or a celebration holds the input); passes at once while `when` does not hold.
inline void TapUntil(
    Engine::InputScript& script, const std::string& what, const std::string& target,
    std::function<bool()> done, int maxFrames, std::function<bool()> when = [] { return true; }) {
    auto tapper = std::make_shared<Tapper>();
    auto frames = std::make_shared<int>(0);
    script.WaitUntil(
        what,
        [=] {
            if (!when() || done()) return true;
            if ((*frames)++ % 30 < 2) tapper->Poll(target);
            return false;
        },
        maxFrames);
}

inline void ScreenshotWhen(Engine::InputScript& script, Engine::App& app, const std::string& name,
                           std::function<bool()> when) {
    script.Do("screenshot " + name, [&app, name, when] {
        if (when()) app.Screenshot(name);
    });
}

}  // namespace AutoplayCommon
