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

namespace ScreensTesting {

inline constexpr const char* kLanguageTable =
    "Key\tEnglish\tChineseSimplified\n"
    "ID_20\tTip one\t提示一\n"
    "ID_21\tTip two\t提示二\n"
    "ID_22\tTip three\t提示三\n"
    "ID_3120\tWrite to us\t写信给我们\n";

// A silent mono 16-bit WAV clip of the given length.
inline std::shared_ptr<Engine::AudioClip> SilentClip(const std::string& name, double seconds) {
    const uint32_t rate = 8000, byteRate = rate * 2;
    const auto dataSize = static_cast<uint32_t>(seconds * byteRate);
    Engine::Bytes b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(byteRate);
    u16(2);
    u16(16);
    tag("data");
    u32(dataSize);
    b.resize(b.size() + dataSize, 0);
    return Engine::AudioClip::FromBytes(std::move(b), name);
}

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

        auto* mgrObject = Engine::SceneObject::Create("UIMgr");
        mgr = mgrObject->Add<Core::Mgrs::UIMgr>();
        for (int i = 0; i < Core::kScreenTypeCount; ++i) {
            auto type = static_cast<Core::ScreenType>(i);
            mgr->TemplateField(type) = Core::DefaultScreenTemplatePath(type);
        }
        mgr->uiCanvas = canvasObject->transform();
        mgr->OnInit();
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
