// The flow, action, presentation, input and sensor components are named by the story scene
// files: each type reads from a file with its fields and refs, and writes back to the same.
#include <gtest/gtest.h>

#include <string>

#include "game/core/jqv_base.h"
#include "game/story/flow_action_components.h"
#include "game/story/flow_components.h"
#include "game/story/input_components.h"
#include "game/story/input_sensors.h"
#include "game/story/presentation_components.h"
#include "game/story/presentation_motion.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/prefab.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Tests the file form of the story components in two ways: a load of one bare component for each
// name in a table, and a save and reload of a small hand-written level. The table feeds a
// generated prefab whose objects hold one component apiece, all loaded in a single call. The
// second test reads chosen fields back through the typed components, then writes the prefab, reads
// that text and writes it again. A new component type is covered by the first test once its name
// is in the table.
const char* kTypes[] = {
    // flow and action
    "JQV__Component_StartJQV", "JQV__Component_EndJQV", "JQV__Component_DelayStartJQV",
    "JQV__Componnet_OnCall", "JQV__Componnet_OnRight", "JQV__Componnet_OnWrong",
    "JQV__Componnet_OnRightGameObj", "JQV__Componnet_OnUse", "JQV__Componnet_CallFunction",
    "JQV__Componnet_CallFunctionWithValue", "JQV__Componnet_GetPrefInt", "JQV__Componnet_SetPrefInt",
    "JQV__Component_PlaySound", "JQV__Component_PlaySoundClip", "JQV__Componnet_ColliderOn",
    "JQV__Componnet_RaycastOn", "JQV__Componnet_RaycastOff", "JQV__Componnet_RigSimulateOn",
    "JQV__Component_SetParent", "JQV__Component_DestroyComponent", "JQV__Component_DoKill",
    "JQV__Component_ToolLauncher", "JQV__Component_AutoStart", "JQV__Component_DebugKey",
    "JQV__Component_Template", "JQV__Component_DestroyObj",
    // presentation
    "JQV__Componnet_Move", "JQV__Component_ImgFade", "JQV__Component_FadePage", "JQV__Component_RandomGrid",
    "JQV__Component_RandomShow", "JQV__Component_Camera_Focus", "JQV__Component_Camera_Move",
    "JQV__Component_Camera_Size", "JQV__Component_DelayShow", "JQV__Component_FadeCanvas",
    "JQV__Component_Hide", "JQV__Component_HideCanvasGroup", "JQV__Component_HideImage",
    "JQV__Component_ImgFadeOnly", "JQV__Component_IndexWithSprite", "JQV__Component_MoveRt",
    "JQV__Component_RotateRandom", "JQV__Component_RotateRt", "JQV__Component_ScaleRt", "JQV__Component_Show",
    "JQV__Component_ShowCanvasGroup", "JQV__Component_ShowImage", "JQV__Component_ShowImageThenHide",
    "JQV__Component_Sprite_Fade", "JQV__Component_SwitchPanel", "TemplateCompleteParticle",
    // input and sensors
    "JQV__Componnet_Drag", "JQV__Componnet_DragExt", "JQV__Componnet_DragRotate", "GyroControl",
    "JQV__Component_DetectRelease", "JQV__Component_EyeFollow", "JQV__Componnet_BatteryState",
    "JQV__Componnet_Follow", "JQV__Componnet_FollowWorldPos", "JQV__Componnet_MobileShake",
    "JQV__Componnet_OnDrag", "JQV__Componnet_OnGyro", "JQV__Componnet_OnGyroLoop", "JQV__Componnet_OnScale",
    "JQV__Componnet_Scale", "JQV__Componnet_SetPos", "JQV__Componnet_TwoFingers", "DragAble"};

class StoryComponentFilesTest : public TestSupport::EngineTest {};

// Looks each name up in the registry, then adds an object of that name carrying just that
// component and no fields, so the defaults must be enough for a load. An unknown name ends the
// test at the ASSERT, because the next line uses the pointer; an abstract type is noted and the
// loop goes on.
TEST_F(StoryComponentFilesTest, EveryTypeIsRegisteredAndReadsFromAFile) {
    std::string children;
    for (const char* type : kTypes) {
        const ComponentType* t = ComponentRegistry::Find(type);
        ASSERT_NE(t, nullptr) << type;
        EXPECT_FALSE(t->isAbstract()) << type;
        // The comma goes in front of each object except the first, so two names give {..},{..}
        // with no trailing comma, which JSON does not allow.
        if (!children.empty()) children += ",";
        children +=
            std::string(R"({"name": ")") + type + R"(", "components": [{"type": ")" + type + R"("}]})";
    }
    auto loaded = Prefab::FromJson(R"({"name": "Level", "children": [)" + children + "]}", "types");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
}

// Jar refers to Lamp, which comes after it in the file, so its refs can only resolve once both
// objects exist. The ref paths start at the prefab's own root name, Level.
TEST_F(StoryComponentFilesTest, FieldsEnumsAndRefsRoundTrip) {
    const char* json = R"({"name": "Level", "children": [
      {"name": "Jar", "components": [
        {"type": "JQV_Base", "autoStart": true},
        {"type": "JQV__Componnet_OnGyro", "gyroType": "Left2Down", "activeState": "OnCall"},
        {"type": "JQV__Component_StartJQV", "delay": 1.5,
         "startJQV_Arr": [{"ref": "Level/Lamp", "component": "JQV_Base"}]},
        {"type": "JQV__Componnet_Move", "ease": "InOutBack", "moveB": {"ref": "Level/Lamp"}, "loop": true},
        {"type": "JQV__Component_FadeCanvas", "fadeAnim": "FadeOut", "hideCanvas": true},
        {"type": "JQV__Componnet_CallFunctionWithValue", "functionName": "SetLevel", "value": 3}]},
      {"name": "Lamp", "components": [
        {"type": "JQV_Base"},
        {"type": "JQV__Componnet_TwoFingers", "judgeType": "yDis"},
        {"type": "JQV__Component_PlaySound", "soundType": "Right1"}]}
    ]})";
    auto loaded = Prefab::FromJson(json, "fields");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const SceneObject& root = loaded.value()->root();
    const SceneObject* jar = root.transform()->Find("Jar")->sceneObject();
    const SceneObject* lamp = root.transform()->Find("Lamp")->sceneObject();
    EXPECT_EQ(jar->Get<JQV__Componnet_OnGyro>()->gyroType, GyroType::Left2Down);
    EXPECT_EQ(jar->Get<JQV__Componnet_OnGyro>()->activeState, GameState::OnCall);
    auto* start = jar->Get<JQV__Component_StartJQV>();
    // 1.5 has an exact float value, so plain equality needs no tolerance.
    EXPECT_EQ(start->delay, 1.5f);
    // An ASSERT, because the next line indexes element 0.
    ASSERT_EQ(start->startJQV_Arr.size(), 1u);
    // Compared by address: Jar has a JQV_Base too, so a ref resolved on the wrong object would
    // show here.
    EXPECT_EQ(start->startJQV_Arr[0].Get(), lamp->Get<JQV_Base>());
    auto* move = jar->Get<JQV__Componnet_Move>();
    EXPECT_EQ(move->ease, Ease::InOutBack);
    // This ref was written without a component name, and the field still receives Lamp's
    // transform.
    EXPECT_EQ(move->moveB.Get(), lamp->transform());
    EXPECT_EQ(jar->Get<JQV__Component_FadeCanvas>()->fadeAnim, FadeAnimation::FadeOut);
    EXPECT_EQ(jar->Get<JQV__Componnet_CallFunctionWithValue>()->value, 3);
    EXPECT_EQ(lamp->Get<JQV__Componnet_TwoFingers>()->judgeType, TwoJudgeType::yDis);
    EXPECT_EQ(lamp->Get<JQV__Component_PlaySound>()->soundType, SoundType::Right1);

    // Compares two written texts, not the hand-written input, whose layout may differ. A value
    // lost in the first load would be missing from both texts, which is why the fields are also
    // checked one by one above.
    auto again = Prefab::FromJson(loaded.value()->ToJson(), "again");
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value()->ToJson(), loaded.value()->ToJson());
}

}  // namespace
