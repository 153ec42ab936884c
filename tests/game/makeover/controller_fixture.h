/*
 * Sets up a scene with one CanvasController whose surroundings are all under the test's control.
 * Tests first add characters and tool templates, then start a load and run frames until a hook has
 * recorded the call that ends it, and afterwards read `calls`, `events`, `hud` or the running
 * tool. The hooks, the tool journal and the resource source are reached through static functions,
 * so they are reset on construction and the hooks and source again on destruction.
 */
#pragma once
// Fixture for the makeover controller: the loader fixture (packaged folder, rows, roster,
// recording overlay and toasts) plus the stage objects and a controller wired to them, tool
// templates of the scripted test tool in memory ("Tool/<name>"), and MakeoverLinks hooks that
// write every call into `calls` and keep the HUD controls' shown state.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/io/content_source.h"
#include "engine/io/prefs.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"
#include "tests/game/core/res_fixture.h"
#include "tests/game/makeover/scripted_test_tool.h"

namespace ControllerTesting {

using namespace ResTesting;
using HudControl = MakeoverLinks::HudControl;

class ControllerTest : public ResTest {
  protected:
    ControllerTest() {
        MakeoverLinks::ResetForTests();
        ScriptedTestTool::Journal().clear();
        templates = std::make_shared<Engine::MemoryContentSource>();
        // The source is installed while still empty. The fixture keeps a pointer to the same
        // object, so ToolTemplate can add templates at any later point in a test.
        Engine::Resources::SetSource(templates);

        stage = Engine::SceneObject::Create("Stage");
        levelBase = Engine::SceneObject::Create("LevelBase", stage->transform());
        levelBase->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
        toolParent = Engine::SceneObject::Create("ToolParent");
        rayMask = Engine::SceneObject::Create("RayMask");
        rayMask->SetActive(false);
        auto* object = Engine::SceneObject::Create("CanvasController");
        controller = object->Add<CanvasController>();
        // These fields are filled after Add has returned, so code that runs inside Add cannot rely
        // on them.
        controller->curLevelBase = levelBase->transform();
        controller->toolParent = toolParent->transform();
        controller->RayMask = rayMask;

        Package(ResMgr::kCommonBundleName, MakeCommonBundle());
        InstallLinks();
    }
    // The hooks capture `this`. This body runs before the members are destroyed, so resetting the
    // links here keeps a later call from writing into a dead `calls` or `hud`.
    ~ControllerTest() override {
        MakeoverLinks::ResetForTests();
        Util::SetRayMaskProvider({});
        Engine::Resources::SetSource(nullptr);
    }

    // "Tool/<name>" as a scripted test tool (`doneAtStart`: a decoration step).
    void ToolTemplate(const std::string& name, int finishAfterFrames = -1, int steps = 1,
                      bool doneAtStart = false) {
        // The object is called "Tool" whatever `name` is; only the path differs, so "Brush"
        // becomes "Tool/Brush.prefab.json". The doubled braces make each component a JSON object,
        // where single ones would give an array of two strings.
        Json prefab = {{"name", "Tool"},
                       {"components", Json::array({{{"type", "Transform"}},
                                                   {{"type", "ScriptedTestTool"},
                                                    {"finishAfterFrames", finishAfterFrames},
                                                    {"steps", steps},
                                                    {"doneAtStart", doneAtStart}}})}};
        templates->Add("Tool/" + name + ".prefab.json", prefab.dump());
    }

    // A packaged character with this plan and a few layers.
    void Character(const std::string& name, std::vector<std::string> levels, Json extra = Json::object()) {
        Json desc = BaseDesc(std::move(levels));
        desc["zuiba"] = "mouth";
        // Merged last and recursively: `extra` can override "zuiba" or one nested key, while the
        // neighbours of that nested key keep their base values.
        desc.update(extra, true);
        Package(name, MakeCharacterBundle(name, desc.dump()));
    }

    void InstallLinks() {
        MakeoverLinks::Hooks& h = MakeoverLinks::hooks();
        // Each hook takes its own copy of this local, but the copies share the same `this`, so
        // `calls` is one list in the order the calls came.
        auto note = [this](std::string s) { calls.push_back(std::move(s)); };
        h.openMainUI = [note] { note("MainUI"); };
        h.updateTitle = [note] { note("UpdateTitle"); };
        h.titleInitTile = [note](int level) { note("InitTile " + std::to_string(level)); };
        h.titleSetItemFinished = [note](int tool) { note("SetItemFinished " + std::to_string(tool)); };
        h.setTitleStepText = [note](const std::string& t) { note("steps " + t); };
        h.onClickNextLevelBtn = [this, note] {
            // Recorded before the callback runs, so whatever the callback triggers comes later in
            // `calls`. The check is needed because calling an empty std::function throws.
            note("OnClickNextLevelBtn");
            if (onNextLevelButton) onNextLevelButton();
        };
        h.setReturnTool = [note](bool on) { note(std::string("isReturnTool ") + (on ? "1" : "0")); };
        h.setHudControlShown = [this](HudControl c, bool shown) { hud[c] = shown; };
        // A control that was never set counts as hidden, and testing count first keeps operator[]
        // from inserting an entry.
        h.isHudControlShown = [this](HudControl c) { return hud.count(c) && hud[c]; };
        h.openHomePage = [note] { note("HomePageUI"); };
        h.openTaskChat = [note] { note("TaskUI"); };
        h.eyeFollowInit = [note] { note("EyeFollow.Init"); };
        // Flattens an event to one line: "start" with level = 3 becomes "start level=3". A value
        // that is neither string nor int leaves just "key=".
        h.logCustomEvent = [this](const std::string& name, const MakeoverLinks::EventParams& params) {
            std::string line = name;
            for (auto& [key, value] : params) {
                line += " " + key + "=";
                if (auto* s = std::get_if<std::string>(&value))
                    line += *s;
                else if (auto* i = std::get_if<int>(&value))
                    line += std::to_string(*i);
            }
            events.push_back(line);
        };
    }

    // Compares the whole text, arguments included: "InitTile" does not match a recorded "InitTile
    // 2".
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    int CountOf(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    bool Shown(HudControl c) const { return hud.count(c) && hud.at(c); }
    // A tool already marked for destruction can still be listed under the parent, so it is passed
    // over; null means no live tool.
    Engine::SceneObject* RunningTool() const {
        for (auto& child : toolParent->children())
            if (!child->destroyRequested()) return child.get();
        return nullptr;
    }
    // Loads `name` as the home screen would and waits until the chat would open.
    void LoadFromIndex(int index) {
        // Either call ends the wait, so returning does not prove that the load succeeded. Clear
        // `calls` before a second load in the same test, or the earlier entry ends the wait at
        // once. A failed assertion here leaves only this helper, not the calling test.
        controller->LoadCharacterFromIndex(index);
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }));
    }

    std::shared_ptr<Engine::MemoryContentSource> templates;
    Engine::SceneObject* stage = nullptr;
    Engine::SceneObject* levelBase = nullptr;
    Engine::SceneObject* toolParent = nullptr;
    Engine::SceneObject* rayMask = nullptr;
    CanvasController* controller = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> events;
    std::map<HudControl, bool> hud;
    std::function<void()> onNextLevelButton;
};

}  // namespace ControllerTesting
