#pragma once
// Fixture for the screen tests: the core fixture (fresh runtime, singletons, preference store
// in a TempDir) plus what the screens live in — a 1080 x 1920 UI canvas, the screen manager
// reading the packaged screen templates from the source tree, a small language table, the
// makeover sound player and a scripted host. Statics the screens share are reset per test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/core/audio_manager.h"
#include "engine/audio/audio_clip.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/ui_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/host/null_host.h"
#include "engine/host/scripted_host.h"
#include "engine/input/input_feed.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/screens/confirm_ui.h"
#include "game/core/links/screen_links.h"
#include "game/screens/setting_ui.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/silent_wav.h"

namespace ScreensTesting {

inline constexpr const char* kLanguageTable =
    "Key\tEnglish\tChineseSimplified\n"
    "ID_20\tTip one\t提示一\n"
    "ID_21\tTip two\t提示二\n"
    "ID_22\tTip three\t提示三\n"
    "ID_3120\tWrite to us\t写信给我们\n";

class ScreensTest : public CoreTesting::CoreTest {
  protected:
    ScreensTest() {
        SettingUI::GetMouseButtonOnUse = true;
        ConfirmUI::isShowing = false;
        ScreenLinks::ResetForTests();
        auto hostOwned = std::make_unique<Engine::ScriptedHost>();
        host = hostOwned.get();
        Engine::InstallHost(std::move(hostOwned));
        Engine::Resources::SetSource(
            std::make_shared<Engine::FolderContentSource>(std::string(GD_SOURCE_DIR) + "/content/packaged"));
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});

        auto* langObject = Engine::SceneObject::Create("GPLocalizeMgr");
        lang = langObject->Add<GPLocalizeMgr>();
        lang->_systemLanguage = "English";
        lang->OnInit(kLanguageTable);

        canvasObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvas = canvasObject->Add<Engine::Canvas>();
        canvas->UpdateRoot();

        auto* audioObject = Engine::SceneObject::Create("AudioManager");
        audio = audioObject->Add<AudioManager>();

        mgr = CoreTesting::AddScreenMgr(canvasObject->transform());
        Frames(1);  // the sound player starts (its effect source exists from here on)
    }
    ~ScreensTest() override {
        SettingUI::GetMouseButtonOnUse = true;
        ScreenLinks::ResetForTests();
        Engine::Resources::SetSource(nullptr);
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
    }

    // Screen centre of a UI object (by path from a root), for real taps.
    std::optional<Engine::Vector2> ScreenPoint(const std::string& path);
    // A press and release at `p` on consecutive frames, through the input queue.
    void Tap(Engine::Vector2 p) {
        Engine::InputFeed::PointerDown(p.x, p.y);
        Frames(1);
        Engine::InputFeed::PointerUp(p.x, p.y);
        Frames(1);
    }
    // Taps the centre of the object at `path`; fails the test when it is not on screen.
    void TapObject(const std::string& path) {
        auto p = ScreenPoint(path);
        ASSERT_TRUE(p) << path << " is not on screen";
        Tap(*p);
    }

    Engine::ScriptedHost* host = nullptr;
    GPLocalizeMgr* lang = nullptr;
    Engine::SceneObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
    AudioManager* audio = nullptr;
    Core::Mgrs::UIMgr* mgr = nullptr;
};

inline std::optional<Engine::Vector2> ScreensTest::ScreenPoint(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(path);
    if (!o) return std::nullopt;
    auto* rt = dynamic_cast<Engine::RectTransform*>(o->transform());
    if (!rt || rt->IsFlattened()) return std::nullopt;
    Engine::UISystem::Current().UpdateCanvases();
    Engine::Vector3 centre = rt->TransformPoint(Engine::Vector3(rt->rect().center()));
    return canvas->WorldToScreenPoint(centre);
}

}  // namespace ScreensTesting
