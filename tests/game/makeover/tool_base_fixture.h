#pragma once
// Fixture for the tool base and the eye animation: a fresh runtime with its own preference
// store, a stage ("Stage"/"LevelBase") and a makeover controller wired to it with a dotted-
// outline template, and a small character "Amy" under the stage whose eye layers are bound
// into the controller's globalLayer (every eye slot of both sides, one sprite object each).
#include <string>
#include <utility>
#include <vector>

#include "game/core/config_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/dot_line.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"
#include "tests/support/engine_test.h"

namespace ToolBaseTesting {

using Engine::SceneObject;
using Slot = TargetLayer::Slot TargetLayer::*;

// A tool with nothing of its own.
class BareTool : public ToolBase {};

struct EyeSlot {
    const char* name;
    Slot slot;
};

// Every eye slot the states and the blink may touch, both sides.
inline const std::vector<EyeSlot>& EyeSlots() {
    static const std::vector<EyeSlot> slots = {
        {"biyanRight", &TargetLayer::biyanRight},
        {"biyanLeft", &TargetLayer::biyanLeft},
        {"yanpiRight", &TargetLayer::yanpiRight},
        {"yanpiLeft", &TargetLayer::yanpiLeft},
        {"shuangyanpiRight", &TargetLayer::shuangyanpiRight},
        {"shuangyanpiLeft", &TargetLayer::shuangyanpiLeft},
        {"banzhengyanxianRight", &TargetLayer::banzhengyanxianRight},
        {"banzhengyanxianLeft", &TargetLayer::banzhengyanxianLeft},
        {"zhengdayanxianRight", &TargetLayer::zhengdayanxianRight},
        {"zhengdayanxianLeft", &TargetLayer::zhengdayanxianLeft},
        {"biyanyingRight", &TargetLayer::biyanyingRight},
        {"biyanyingLeft", &TargetLayer::biyanyingLeft},
        {"banzhengyanyingRight", &TargetLayer::banzhengyanyingRight},
        {"banzhengyanyingLeft", &TargetLayer::banzhengyanyingLeft},
        {"zhengdayanyingRight", &TargetLayer::zhengdayanyingRight},
        {"zhengdayanyingLeft", &TargetLayer::zhengdayanyingLeft},
        {"shangbanzhengjmRight", &TargetLayer::shangbanzhengjmRight},
        {"shangbanzhengjmLeft", &TargetLayer::shangbanzhengjmLeft},
        {"shangzhengdajmRight", &TargetLayer::shangzhengdajmRight},
        {"shangzhengdajmLeft", &TargetLayer::shangzhengdajmLeft},
        {"xiajmRight", &TargetLayer::xiajmRight},
        {"xiajmLeft", &TargetLayer::xiajmLeft},
        {"biyanxianRight", &TargetLayer::biyanxianRight},
        {"biyanxianleft", &TargetLayer::biyanxianleft},
        {"sbijmRight", &TargetLayer::sbijmRight},
        {"sbijmLeft", &TargetLayer::sbijmLeft},
        {"yanQiuRight", &TargetLayer::yanQiuRight},
        {"yanQiuLeft", &TargetLayer::yanQiuLeft},
    };
    return slots;
}

class ToolBaseTest : public TestSupport::EngineTest {
  protected:
    ToolBaseTest() {
        Engine::Prefs::Open(temp.File("prefs.db"));
        Core::Mgrs::ConfigMgr::ResetForTests();
        stage = SceneObject::Create("Stage");
        levelBase = SceneObject::Create("LevelBase", stage->transform());

        outlineTemplate = SceneObject::Create("DotLineRect");
        outlineTemplate->Add<Engine::LineRenderer>()->SetPositionCount(5);
        outlineTemplate->Add<DotLine>();
        outlineTemplate->SetActive(false);

        controller = SceneObject::Create("CanvasController")->Add<CanvasController>();
        controller->curLevelBase = levelBase->transform();
        controller->dotLineRect = outlineTemplate;
        controller->curCharacterName = "Amy";

        character = SceneObject::Create("Amy", levelBase->transform());
        for (const EyeSlot& e : EyeSlots()) {
            SceneObject* part = SceneObject::Create(e.name, character->transform());
            layer().*e.slot = part->Add<Engine::SpriteRenderer>();
        }
    }
    ~ToolBaseTest() override {
        ToolBase::ResetAll();
        Core::Mgrs::ConfigMgr::ResetForTests();
        Engine::Prefs::Close();
    }

    TargetLayer& layer() { return *controller->globalLayer; }
    SceneObject* Part(const char* name) { return character->transform()->Find(name)->sceneObject(); }
    bool Shown(const char* name) { return Part(name)->activeSelf(); }
    void ShowAll(bool shown) {
        for (const EyeSlot& e : EyeSlots()) Part(e.name)->SetActive(shown);
    }
    // The slot names shown now, in the order of EyeSlots().
    std::vector<std::string> ShownSlots() {
        std::vector<std::string> names;
        for (const EyeSlot& e : EyeSlots())
            if (Shown(e.name)) names.push_back(e.name);
        return names;
    }

    BareTool* Tool(const std::string& name) { return SceneObject::Create(name)->Add<BareTool>(); }

    // Live outlines under the stage (copies of the template not yet destroyed).
    int OutlineCount() const {
        int count = 0;
        for (auto& child : levelBase->children())
            if (!child->destroyRequested() && child->Get<DotLine>()) ++count;
        return count;
    }

    SceneObject* stage = nullptr;
    SceneObject* levelBase = nullptr;
    SceneObject* outlineTemplate = nullptr;
    SceneObject* character = nullptr;
    CanvasController* controller = nullptr;
};

}  // namespace ToolBaseTesting
