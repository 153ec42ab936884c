/*
 * Builds a callback that earns one locked style by tapping it, sitting through the rewarded video
 * and closing it. Each call advances a small state machine by at most one phase, so a press and
 * its release fall on separate calls. It returns true while the unlock is under way and false when
 * the caller may pick as usual. The phase lives in shared state, so once the unlock ends or is
 * given up, later calls return false.
 */
#include "app/autoplay_ads.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/autoplay_tools.h"
#include "app/desktop_panels.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/platform/app.h"
#include "engine/ui/image.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/makeover/tool_select_panel.h"

namespace AutoplayAds {
namespace {

constexpr const char* kModule = "Autoplay";
constexpr int kVideoArrivalFrames = 60 * 5;
constexpr int kVideoFrames = 60 * 60;

// The point in `at` is kept from press to release, so the finger lifts where it went down even if
// the target has moved or gone.
struct State {
    enum class Phase { TapLocked, TapUp, Video, CloseUp, Done } phase = Phase::TapLocked;
    Engine::Vector2 at{};
    int frames = 0;
    bool shot = false;
};

IconMgrUI* FirstLockedIcon() {
    ToolSelectPanel* strip = ToolSelectPanel::Get();
    if (!strip || !strip->isCanChangeIcon) return nullptr;
    for (const auto& icon : strip->allIconObj)
        if (icon && icon->IsLocked() && icon->imageBtn) return icon.Get();
    return nullptr;
}

// The phase changes only after a press was sent. A target that is missing or has no screen point
// leaves the state alone, so the next call tries again.
bool Tap(State& s, Engine::SceneObject* target, State::Phase next) {
    std::optional<Engine::Vector2> at = target ? AutoplayTools::UiCentre(target) : std::nullopt;
    if (!at) return false;
    s.at = *at;
    Engine::InputFeed::PointerDown(at->x, at->y);
    s.phase = next;
    return true;
}

}  // namespace

std::function<bool()> RewardedUnlock(Engine::App& app) {
    auto state = std::make_shared<State>();
    return [state, &app]() -> bool {
        State& s = *state;
        App::DesktopPanels& panels = App::DesktopPanels::Instance();
        switch (s.phase) {
            case State::Phase::Done:
                return false;
            case State::Phase::TapLocked: {
                IconMgrUI* icon = FirstLockedIcon();
                if (!icon) return false;  // nothing locked on this strip: pick as usual
                if (!Tap(s, icon->imageBtn->sceneObject(), State::Phase::TapUp)) return false;
                Engine::Log::Info(kModule, "tapping the locked style '" + icon->objectName() + "'");
                return true;
            }
            case State::Phase::TapUp:
                Engine::InputFeed::PointerUp(s.at.x, s.at.y);
                s.phase = State::Phase::Video;
                s.frames = 0;
                return true;
            case State::Phase::Video: {
                ++s.frames;
                Engine::SceneObject* video = panels.videoObject();
                if (!video) {
                    // Before the screenshot, 299 calls wait for a video and the 300th gives up. A
                    // video that disappears after its screenshot ends the phase at once.
                    if (s.frames < kVideoArrivalFrames && !s.shot) return true;
                    if (!s.shot)
                        Engine::Log::Warning(kModule, "no rewarded video came; the style stays locked");
                    s.phase = State::Phase::Done;
                    return false;
                }
                // Frames count from the tap's release, not from the video's arrival: a video first
                // seen on call 50 is captured on that same call.
                if (!s.shot && s.frames > 20) {
                    app.Screenshot("autoplay_ads_video");
                    s.shot = true;
                }
                if (!panels.videoWatched()) {
                    // The limit includes the wait for the video to arrive.
                    if (s.frames > kVideoFrames)
                        throw std::runtime_error("the placeholder video never ended");
                    return true;
                }
                Engine::Transform* close = video->transform()->Find("BtnClose");
                if (Tap(s, close ? close->sceneObject() : nullptr, State::Phase::CloseUp)) {
                    Engine::Log::Info(kModule, "the video ran to its end: closing it");
                    app.Screenshot("autoplay_ads_video_done");
                }
                return true;
            }
            case State::Phase::CloseUp:
                Engine::InputFeed::PointerUp(s.at.x, s.at.y);
                s.phase = State::Phase::Done;
                return true;
        }
        return false;
    };
}

}  // namespace AutoplayAds
