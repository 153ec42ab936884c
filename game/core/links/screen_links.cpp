/*
 * Routes requests from the screens to functions installed in one process-wide table, so the
 * screens need no direct dependency on the modules that carry them out. Plain commands go through
 * CallOrLog, which reports an empty entry and otherwise runs it inside Guard. Queries do the same
 * by hand, because they need an empty answer of their own type. The host call, the event log and
 * sprite loading have a working substitute here, used when their entry is empty.
 */
#include "game/core/links/screen_links.h"

#include <exception>

#include "game/core/fun.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"

namespace {

void Missing(const char* name) {
    Engine::Log::Info("Screens", Engine::Log::Cat(name, " is not available"));
}

// R is the type of the fallback value and so cannot be void. Callers with nothing to return pass 0
// and let their lambda return 0.
template <class R, class F>
R Guard(const char* name, R fallback, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        Engine::Log::Error("Screens", Engine::Log::Cat(name, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("Screens", Engine::Log::Cat(name, " threw"));
    }
    return fallback;
}

template <class Fn, class... A>
void CallOrLog(const char* name, const Fn& fn, A&&... args) {
    if (!fn) return Missing(name);
    Guard(name, 0, [&] {
        fn(std::forward<A>(args)...);
        return 0;
    });
}

}  // namespace

ScreenLinks::Hooks& ScreenLinks::hooks() {
    static Hooks h;
    return h;
}

void ScreenLinks::ResetForTests() {
    hooks() = Hooks{};
}

void ScreenLinks::InvokeAndroidMethod(const std::string& method, std::vector<Engine::HostValue> args) {
    if (const auto& fn = hooks().invokeAndroidMethod) {
        Guard("invokeAndroidMethod", 0, [&] {
            fn(method, std::move(args));
            return 0;
        });
        // The substitute is for an empty entry only. If the installed caller throws, the error is
        // logged and the request is not sent to the host a second way.
        return;
    }
    Fun::Log(Engine::Log::Cat("InvokeAndroidMethod ", method));
    Engine::Host().Call(Engine::HostCall{Engine::HostTarget::Activity, method, std::move(args)});
}

void ScreenLinks::LogCustomEvent(const std::string& eventName, const EventValues& values) {
    if (const auto& fn = hooks().logCustomEvent) {
        Guard("logCustomEvent", 0, [&] {
            fn(eventName, values);
            return 0;
        });
        // As above, an installed entry that throws does not lead to the event being written to the
        // log instead.
        return;
    }
    // The pairs follow the event name in list order, each as " key=value".
    std::string line = "event " + eventName;
    for (const auto& [k, v] : values) line += Engine::Log::Cat(" ", k, "=", v);
    Fun::Log(line);
}

void ScreenLinks::SetVibrateOn(bool on) {
    CallOrLog("VibrateTest.VibrateOn", hooks().setVibrateOn, on);
}
void ScreenLinks::OpenPrivacyPolicy() {
    CallOrLog("PravicyPanel.OnClickPrivacyPolicyButton", hooks().openPrivacyPolicy);
}
void ScreenLinks::OpenServiceAgreement() {
    CallOrLog("PravicyPanel.OnClickServiceAgreementButton", hooks().openServiceAgreement);
}
void ScreenLinks::LoadDIYProgress() {
    CallOrLog("CanvasController.LoadDIYProgress", hooks().loadDIYProgress);
}
void ScreenLinks::SetIsDIY(bool isDIY) {
    CallOrLog("CanvasController.isDIY", hooks().setIsDIY, isDIY);
}
void ScreenLinks::OnBackToMain() {
    CallOrLog("CanvasController.OnBackToMain", hooks().onBackToMain);
}
void ScreenLinks::SetCurDIYToolIndex(int index) {
    CallOrLog("CanvasController.curDIYToolIndex", hooks().setCurDIYToolIndex, index);
}
void ScreenLinks::LoadDIYCharacterFromIndex(int index) {
    CallOrLog("CanvasController.LoadDIYCharacterFromIndex", hooks().loadDIYCharacterFromIndex, index);
}
void ScreenLinks::ResetToolFinish() {
    CallOrLog("ToolBase.ResetAll", hooks().resetToolFinish);
}

// An empty string can mean no entry, an entry that threw, or an entry that answered with nothing;
// just the log tells them apart.
std::string ScreenLinks::CurToolName() {
    const auto& fn = hooks().curToolName;
    if (!fn) {
        Missing("CanvasController.CurToolName");
        return {};
    }
    return Guard("curToolName", std::string(), [&] { return fn(); });
}

std::optional<Engine::Rect> ScreenLinks::ToolTargetOnScreen() {
    const auto& fn = hooks().toolTargetOnScreen;
    if (!fn) {
        Missing("ToolBase.dotLineRect");
        return std::nullopt;
    }
    return Guard("toolTargetOnScreen", std::optional<Engine::Rect>(), [&] { return fn(); });
}

std::shared_ptr<Engine::Sprite> ScreenLinks::LoadSprite(const std::string& group, const std::string& name) {
    // An installed loader has the last word: when it returns null or throws, the packaged atlas is
    // not tried.
    if (const auto& fn = hooks().loadSprite)
        return Guard("loadSprite", std::shared_ptr<Engine::Sprite>(), [&] { return fn(group, name); });
    // Both names are needed before a path is built. Group "icons" reads "SpriteAtlas/icons", and
    // an atlas that does not load gives null.
    if (group.empty() || name.empty()) return nullptr;
    auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/" + group);
    return atlas ? atlas->GetSprite(name) : nullptr;
}

std::optional<VivoZa::Scripts::Model::ChannelConfig> ScreenLinks::ChannelRecord() {
    const auto& fn = hooks().channelRecord;
    if (!fn) {
        Missing("ConfigMgr channel record");
        return std::nullopt;
    }
    return Guard("channelRecord", std::optional<VivoZa::Scripts::Model::ChannelConfig>(),
                 [&] { return fn(); });
}

void ScreenLinks::OpenGalleryUI() {
    CallOrLog("openGalleryUI", hooks().openGalleryUI);
}
