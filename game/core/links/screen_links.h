#pragma once
// ScreenLinks: what the popups, the loading overlay and the settings window need from parts of
// the game that live elsewhere — the makeover controller, the tool base, the asset loader, the
// configuration, analytics, haptics, the privacy panel and the host-method caller. Each of
// those modules installs its entry in hooks() when it starts; the screens call through the
// wrappers below, which keep working without them:
//   - InvokeAndroidMethod without an installed caller goes straight to Engine::Host() (the
//     activity target), which is what the caller itself does;
//   - LogCustomEvent without analytics writes the event to the development log;
//   - LoadSprite without an asset loader reads the packaged atlas "SpriteAtlas/<group>";
//   - every other entry, when absent, logs "Screens: <name> is not available" and does
//     nothing (queries answer "" / nullopt).
// An exception thrown by an installed entry is logged and swallowed. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/config_models.h"
#include "engine/core/rect.h"
#include "engine/host/host_bridge.h"

namespace Engine {
class Sprite;
}

class ScreenLinks {
  public:
    using EventValues = std::vector<std::pair<std::string, double>>;
    struct Hooks {
        std::function<void(const std::string& method, std::vector<Engine::HostValue> args)>
            invokeAndroidMethod;
        std::function<void(const std::string& eventName, const EventValues& values)> logCustomEvent;
        std::function<void(bool on)> setVibrateOn;   // the haptics switch
        std::function<void()> openPrivacyPolicy;     // the privacy panel's policy link
        std::function<void()> openServiceAgreement;  // ... and its terms-of-use link
        // The makeover controller.
        std::function<std::string()> curToolName;
        std::function<void()> loadDIYProgress;
        // The area the running tool works on (its dotted outline) in screen pixels; nullopt
        // when none is shown.
        std::function<std::optional<Engine::Rect>()> toolTargetOnScreen;
        std::function<void(bool)> setIsDIY;
        std::function<void()> onBackToMain;
        std::function<void(int)> setCurDIYToolIndex;
        std::function<void(int)> loadDIYCharacterFromIndex;
        // The tool base: clear the five finish flags and reset the tools' shared state.
        std::function<void()> resetToolFinish;
        // The asset loader: sprite `name` of the sprite group `group`.
        std::function<std::shared_ptr<Engine::Sprite>(const std::string& group, const std::string& name)>
            loadSprite;
        // The configuration: the record of the channel the game runs in.
        std::function<std::optional<VivoZa::Scripts::Model::ChannelConfig>()> channelRecord;
        // The gallery screen: open it (installed by the gallery's module; it has no class here).
        std::function<void()> openGalleryUI;
    };
    static Hooks& hooks();
    static void ResetForTests();

    static void InvokeAndroidMethod(const std::string& method, std::vector<Engine::HostValue> args = {});
    static void LogCustomEvent(const std::string& eventName, const EventValues& values);
    static void SetVibrateOn(bool on);
    static void OpenPrivacyPolicy();
    static void OpenServiceAgreement();
    static std::string CurToolName();
    static std::optional<Engine::Rect> ToolTargetOnScreen();
    static void LoadDIYProgress();
    static void SetIsDIY(bool isDIY);
    static void OnBackToMain();
    static void SetCurDIYToolIndex(int index);
    static void LoadDIYCharacterFromIndex(int index);
    static void ResetToolFinish();
    static std::shared_ptr<Engine::Sprite> LoadSprite(const std::string& group, const std::string& name);
    static std::optional<VivoZa::Scripts::Model::ChannelConfig> ChannelRecord();
    static void OpenGalleryUI();
};
