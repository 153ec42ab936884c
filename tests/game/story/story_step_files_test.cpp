// The judge, counter, skeletal, item-use and combine steps are named by the story scene files:
// each type reads from a file with its fields and refs, and writes back to the same.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/prefab.h"
#include "game/story/item_use_steps.h"
#include "game/story/judge_counters.h"
#include "game/story/judge_pictures.h"
#include "game/story/skeleton_steps.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Guards the tie between type names written in story scene files and the component classes behind
// them. The name table drives the first test, which looks each name up in the registry and then
// loads one generated level with a child per name, so a name added to the table gets both checks.
// The second test loads a hand-written level, reads typed fields and object refs from the live
// components, then saves and loads it again to compare the text.
const char* kTypes[] = {
    "ItemCompare",
    "JQV__Componnet_RememberSetUp",
    "JQV__Componnet_CompareTwo",
    "JQV__Componnet_CombineSteps",
    "JQV__Componnet_ChangeImgArr",
    "JQV__Component_ClickCount",
    "JQV__Componnet_ActCountDynamic",
    "JQV__Componnet_ActCountEnd",
    "JQV__Componnet_CombineTwoState",
    "JQV__Componnet_CountEnd",
    "JQV__Componnet_DisCount",
    "JQV__Componnet_DisJudge",
    "JQV__Componnet_JudgeSame",
    "JQV__Componnet_SwapSprite",
    "JQV__Componnet_TargetGetRightSprite",
    "JQV__Componnet_TimeCount",
    "JQV__Componnet_TriggerStayTime",
    "JQV__Componnet_UseRightPos",
    "JQV__Component_SpinePlay",
    "JQV__Component_SpinePlayOne",
    "JQV__Component_SpinePause",
    "JQV__Component_SpineSpeed",
    "JQV__Componnet_SpineSkin",
    "JQV_PlaySpine",
    "JQV_SpineShoot",
    "JQV_SpineShootCount",
    "JQV_ShowFocus",
    "JQV_PopShow",
    "JQV_Combine",
    "JQV_Combine2Obj",
    "JQV_ItemsCombine",
    "JQV_ItemsCombineExt",
    "JQV_UseItem",
    "JQV_UsetItemAllChildren",
    "ItemUser",
};

class StoryStepFilesTest : public TestSupport::EngineTest {};

TEST_F(StoryStepFilesTest, EveryTypeIsRegisteredAndReadsFromAFile) {
    std::string children;
    for (const char* type : kTypes) {
        // The lookup has to succeed before the next line dereferences it, so a missing name ends
        // the test here and is printed.
        const ComponentType* t = ComponentRegistry::Find(type);
        ASSERT_NE(t, nullptr) << type;
        EXPECT_FALSE(t->isAbstract()) << type;
        if (!children.empty()) children += ",";
        // For "ItemUser" this adds {"name": "ItemUser", "components": [{"type": "ItemUser"}]}: the
        // type doubles as the child's name, and no field is given, so loading must manage without
        // any.
        children +=
            std::string(R"({"name": ")") + type + R"(", "components": [{"type": ")" + type + R"("}]})";
    }
    auto loaded = Prefab::FromJson(R"({"name": "Level", "children": [)" + children + "]}", "types");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
}

TEST_F(StoryStepFilesTest, FieldsAndRefsRoundTrip) {
    // Box comes before Coin yet refers to it, so a ref must resolve to an object that appears
    // later in the text. Box also refers to a collider on itself.
    const char* json = R"({"name": "Level", "children": [
      {"name": "Box", "components": [
        {"type": "BoxCollider2D"},
        {"type": "JQV_ItemsCombineExt", "startNum": 12, "col1": {"ref": "Level/Box", "component": "BoxCollider2D"},
         "colliders": [{"ref": "Level/Coin", "component": "BoxCollider2D"}], "autoStart": true}]},
      {"name": "Coin", "components": [{"type": "BoxCollider2D"}, {"type": "ItemInfo", "intValue": 5}]},
      {"name": "Shoot", "components": [{"type": "JQV_SpineShootCount", "targetCount": 4,
        "goToHide1": {"ref": "Level/Coin"}}]},
      {"name": "Rub", "components": [{"type": "JQV__Componnet_ChangeImgArr", "stayDis": 250.5,
        "activeState": "TapThenRelease"}]}
    ]})";
    auto loaded = Prefab::FromJson(json, "fields");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const SceneObject& root = loaded.value()->root();
    auto* box = root.transform()->Find("Box")->sceneObject()->Get<JQV_ItemsCombineExt>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->startNum, 12);
    EXPECT_TRUE(box->autoStart);
    ASSERT_EQ(box->colliders.size(), 1u);
    EXPECT_EQ(box->colliders[0]->objectName(), "Coin");
    auto* shoot = root.transform()->Find("Shoot")->sceneObject()->Get<JQV_SpineShootCount>();
    EXPECT_EQ(shoot->targetCount, 4);
    EXPECT_EQ(shoot->goToHide1->name(), "Coin");
    auto* rub = root.transform()->Find("Rub")->sceneObject()->Get<JQV__Componnet_ChangeImgArr>();
    // 250.5 has an exact float form, so plain equality holds.
    EXPECT_EQ(rub->stayDis, 250.5f);
    EXPECT_EQ(rub->activeState, GameState::TapThenRelease);

    auto again = Prefab::FromJson(loaded.value()->ToJson(), "again");
    ASSERT_TRUE(again.ok()) << again.error();
    // Compares the second save with the first, not with the text above, whose spacing and field
    // order need not match what the writer produces.
    EXPECT_EQ(again.value()->ToJson(), loaded.value()->ToJson());
}

}  // namespace
