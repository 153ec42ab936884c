#pragma once
// Shared by the story tests: the story HUD built in code (a bar of slots, the flight parent,
// the win panel with its skeleton stand-in), level roots, sprites of a given size, and the
// analytics events and user properties the story sends to the host's analytics object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/core/links/screen_links.h"
#include "game/core/sound_controller.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/scene_file.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/story/gamming_ui.h"
#include "game/story/story_level_stuff.h"
#include "game/services/consent_gate.h"
#include "tests/game/core/jqv_fixture.h"

namespace StoryTesting {

// The "level" object of the story level file in content/story/levels whose name ends with
// `suffix` (levels are renumbered as others land, so tests name them by their ending); a
// discarded value when there is none or it does not parse. `path` receives the file's path.
inline nlohmann::json ReadLevelObject(const std::string& suffix, std::string* path = nullptr) {
    const std::filesystem::path dir = GD_SOURCE_DIR "/content/story/levels";
    std::string file;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                file = e.path().string();
        }
    if (path) *path = file;
    if (file.empty()) return nlohmann::json(nlohmann::json::value_t::discarded);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.contains("level"))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return doc["level"];
}

struct Event {
    std::string name;
    ScreenLinks::EventValues values;
    double Value(const std::string& key) const {
        for (auto& [k, v] : values)
            if (k == key) return v;
        return -1e9;
    }
};

class StoryTest : public JqvTesting::StepTest {
  protected:
    StoryTest() {
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        ScreenLinks::ResetForTests();
        ScreenLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                     const ScreenLinks::EventValues& v) {
            events.push_back({name, v});
        };
    }
    ~StoryTest() override {
        ScreenLinks::ResetForTests();
        Engine::Prefs::Close();
    }

    static std::shared_ptr<Engine::Sprite> MakeSprite(int w, int h, const std::string& name) {
        return Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(w, h), name);
    }

    Engine::SceneObject* UiObject(const std::string& name, Engine::Transform* parent, Engine::Vector2 at,
                                  Engine::Vector2 size) {
        auto o = Engine::SceneObject::NewDetached(name, std::make_unique<Engine::RectTransform>());
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        return Engine::SceneObject::Attach(std::move(o), parent ? parent : canvasObject->transform());
    }

    // A UI object filled by `fill` before it wakes (as a scene file builds it).
    Engine::SceneObject* BuildUi(const std::string& name, Engine::Vector2 at, Engine::Vector2 size,
                                 const std::function<void(Engine::SceneObject&)>& fill) {
        auto o = Engine::SceneObject::NewDetached(name, std::make_unique<Engine::RectTransform>());
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        fill(*o);
        return Engine::SceneObject::Attach(std::move(o), canvasObject->transform());
    }

    // The HUD with `slots` slots 200 px apart along y = 150.
    GammingUI* MakeHud(int slots = 3) {
        auto root = Engine::SceneObject::NewDetached("HUD", std::make_unique<Engine::RectTransform>());
        auto* hudPtr = root->Add<GammingUI>();
        Engine::SceneObject* hudObj = Engine::SceneObject::Attach(std::move(root), canvasObject->transform());
        hud = hudPtr;
        hud->flightScaleUnit = 1;  // the items live in the HUD's own canvas units
        Engine::SceneObject* main = UiObject("Main", hudObj->transform(), {540, 960}, {1080, 1920});
        hud->mainUI = main->Add<Engine::CanvasGroup>();
        Engine::SceneObject* bar = UiObject("Banner", main->transform(), {540, 150}, {1080, 240});
        hud->banner = bar->Add<Engine::CanvasGroup>();
        hud->bannerItems = bar->transform();
        for (int i = 0; i < slots; ++i)
            UiObject("Slot" + std::to_string(i), bar->transform(), {200.0f * i + 100, 120}, {200, 200});
        hud->hint = UiObject("Hint", main->transform(), {540, 300}, {400, 60})->Add<Engine::CanvasGroup>();
        hud->temp = UiObject("Temp", main->transform(), {540, 960}, {10, 10})->transform();
        Engine::SceneObject* task = UiObject("Task", main->transform(), {540, 1700}, {800, 120});
        hud->taskGroup = task->Add<Engine::CanvasGroup>();
        hud->taskMsg = UiObject("TaskMsg", task->transform(), {400, 60}, {800, 120})->Add<Engine::Text>();
        hud->backBtn = UiObject("Back", main->transform(), {80, 1840}, {120, 120})->Add<Engine::Button>();
        hud->hintStoryBtn =
            UiObject("HintBtn", main->transform(), {1000, 1840}, {120, 120})->Add<Engine::Button>();
        Engine::SceneObject* win = UiObject("Win", main->transform(), {540, 960}, {1080, 1920});
        hud->winUI = win->Add<Engine::CanvasGroup>();
        hud->fadeGroup =
            UiObject("WinLast", win->transform(), {540, 300}, {600, 200})->Add<Engine::CanvasGroup>();
        hud->finishPic = UiObject("WinPic", win->transform(), {540, 1000}, {600, 600})->Add<Engine::Image>();
        hud->finishMsg = UiObject("WinMsg", win->transform(), {540, 600}, {800, 100})->Add<Engine::Text>();
        return hud;
    }

    // A level root (already woken) with `index`.
    StoryLevelStuff* MakeLevel(int index, const std::string& name = "Level") {
        SceneObject_ = Build(name, canvasObject->transform(), [&](Engine::SceneObject& o) {
            auto* root = o.Add<StoryLevelStuff>();
            root->levelIndex = index;
        });
        return SceneObject_->Get<StoryLevelStuff>();
    }

    // A found item: an image of `sprite` at `at` (screen pixels), 200 px wide.
    Engine::SceneObject* Item(const std::string& name, std::shared_ptr<Engine::Sprite> sprite,
                              Engine::Vector2 at) {
        Engine::SceneObject* o = UiObject(name, nullptr, at, {200, 200});
        auto* img = o->Add<Engine::Image>();
        img->SetSprite(std::move(sprite));
        return o;
    }

    // The item in slot i (nullptr when empty).
    Engine::SceneObject* InSlot(int i) const {
        Engine::Transform* slot = hud->bannerItems->GetChild(i);
        return slot && slot->childCount() > 0 ? slot->GetChild(0)->sceneObject() : nullptr;
    }

    // The analytics events sent so far, oldest first; a user property p reads as the event
    // "user_" + p with the one value p.
    std::vector<Event>& Events() {
        const auto& calls = host->calls();
        for (; readCalls_ < calls.size(); ++readCalls_) {
            const Engine::HostCall& call = calls[readCalls_].call;
            if (call.target != Engine::HostTarget::Analytics) continue;
            auto text = [&call](size_t i) -> std::string {
                const auto* s = i < call.args.size() ? std::get_if<std::string>(&call.args[i]) : nullptr;
                return s ? *s : "";
            };
            auto values = [](const std::string& json) {
                ScreenLinks::EventValues out;
                auto doc = nlohmann::json::parse(json, nullptr, false);
                if (doc.is_object())
                    for (auto it = doc.begin(); it != doc.end(); ++it)
                        if (it.value().is_number()) out.push_back({it.key(), it.value().get<double>()});
                return out;
            };
            if (call.method == "logThinkingDataEvent") {
                events.push_back({text(0), values(text(1))});
            } else if (call.method == "setThinkingDataUserProperty") {
                for (auto& [key, value] : values(text(0))) events.push_back({"user_" + key, {{key, value}}});
            }
        }
        return events;
    }
    void ClearEvents() { Events().clear(); }
    const Event* Last(const std::string& name) {
        std::vector<Event>& all = Events();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    int Count(const std::string& name) {
        int n = 0;
        for (auto& e : Events())
            if (e.name == name) ++n;
        return n;
    }

    // The "level" object of the level file whose name ends with `suffix`, built as a scene of
    // its own ("Level") from the packaged content and loaded; its root named `rootName` is
    // returned as the file leaves it (inactive), null when the file or the root is missing.
    Engine::SceneObject* LoadLevelScene(const std::string& suffix, const std::string& rootName) {
        Engine::Paths::SetPackaged(GD_BINARY_DIR "/content");
        Engine::Resources::SetSource(nullptr);
        Engine::InstallDefaultAssetResolver();
        std::string file;
        nlohmann::json level = ReadLevelObject(suffix, &file);
        if (level.is_discarded()) return nullptr;
        nlohmann::json scene = nlohmann::json::object();
        scene["scene"] = "Level";
        scene["roots"] = nlohmann::json::array({level});
        auto built = Engine::SceneFile::FromJson(scene.dump(), file);
        EXPECT_TRUE(built.ok()) << built.error();
        if (!built.ok()) return nullptr;
        Engine::RegisterScene(runtime().scenes(), built.value());
        runtime().scenes().LoadScene("Level");
        Frames(1);
        for (Engine::SceneObject* o : runtime().scenes().GetSceneByName("Level")->GetRootObjects())
            if (o->name() == rootName) return o;
        return nullptr;
    }

    GammingUI* hud = nullptr;
    Engine::SceneObject* SceneObject_ = nullptr;
    Engine::ScriptedHost* host = nullptr;
    std::vector<Event> events;

  private:
    size_t readCalls_ = 0;
};

}  // namespace StoryTesting
