/*
 * Gives the makeover tools their common setup, the return of the stage to its resting view, and
 * finish flags kept in the preferences. Setup takes the shared layer from the canvas controller,
 * places the tool and then adjusts its `downDis`. The flags all go through one key builder, so
 * they belong to whichever character is current at the moment of the call.
 */
#include "makeover/tool_base.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "makeover/canvas_controller.h"
#include "makeover/target_layer.h"

ENGINE_ABSTRACT_COMPONENT(ToolBase, "ToolBase")

namespace {

// For a character named "Ann", "_yanxianfinish_" gives "Ann_yanxianfinish_". Without a controller
// the suffix alone is the key.
std::string FlagKey(const char* suffix) {
    CanvasController* controller = CanvasController::Ins();
    return (controller ? controller->curCharacterName : std::string()) + suffix;
}

bool ReadFlag(const char* suffix) {
    // A flag never written reads as not finished.
    return Engine::Prefs::GetInt(FlagKey(suffix), 0) > 0;
}

void WriteFlag(const char* suffix, bool value) {
    Engine::Prefs::SetInt(FlagKey(suffix), value ? 1 : 0);
    Engine::Prefs::Save();
}

}  // namespace

void ToolBase::Describe(Engine::TypeBuilder<ToolBase>& t) {
    t.Base<Engine::Behaviour>()
        .Field("startPos", &ToolBase::startPos)
        .Field("endPos", &ToolBase::endPos)
        .Field("downDis", &ToolBase::downDis)
        .Field("hdCount", &ToolBase::hdCount)
        .Field("focusOnLayerOffset", &ToolBase::focusOnLayerOffset);
}

void ToolBase::InitTool(const ToolInfo*) {
    CanvasController* controller = CanvasController::Ins();
    // Without a controller the layer is null, and the rest of the setup still runs.
    layer = controller ? controller->globalLayer : nullptr;
    if (layer) layer->UpdateTargetLayers();
    transform()->SetPosition(startPos);
    toolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    changeDownSide(true);
}

int ToolBase::GetStepCount() {
    return 1;
}

void ToolBase::OnDestroy() {
    ClearDotLineRect();
}

// Overrides the `downDis` read from the scene, but only for these exact object names; any other
// name keeps the scene's value.
void ToolBase::changeDownSide(bool flag) {
    if (!flag) return;
    const std::string& name = objectName();
    if (name == "SaiHong")
        downDis = 7;
    else if (name == "MeiTong" || name == "YanYing")
        downDis = 6;
    else if (name == "YanXian" || name == "JieMaoShua")
        downDis = 5;
    else if (name == "HuaMei")
        downDis = 9;
}

void ToolBase::ClearDotLineRect() {
    if (Engine::SceneObject* outline = dotLineRect.Get()) Engine::SceneObject::Destroy(outline);
    // Resetting the reference makes a repeated call harmless, such as the one from OnDestroy after
    // an earlier clearing.
    dotLineRect.Reset();
}

void ToolBase::FocusReset(float duration, std::function<void()> callback) {
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* stage = controller ? controller->curLevelBase.Get() : nullptr;
    // With no stage to move, the callback runs before this method returns; otherwise it runs about
    // `duration` seconds later. Callers have to cope with both.
    if (!stage) {
        if (callback) callback();
        return;
    }
    Engine::Tweens::Scale(stage, 1.0f, duration);
    // Scale and move run side by side for the same time, so the end of the move stands for both.
    Engine::Tweens::Move(stage, {0, 0, 0}, duration)->OnComplete([callback] {
        if (callback) callback();
    });
}

// Clears the current character's flags only, and each setter saves on its own.
void ToolBase::ResetAll() {
    SetYanXianFinished(false);
    SetYanYingFinished(false);
    SetJiaJieMaoFinished(false);
    SetShuangYanPiFinished(false);
    SetMianBuZhuangShiFinished(false);
}

bool ToolBase::YanXianFinished() {
    return ReadFlag("_yanxianfinish_");
}
void ToolBase::SetYanXianFinished(bool value) {
    WriteFlag("_yanxianfinish_", value);
}
bool ToolBase::YanYingFinished() {
    return ReadFlag("_yanyingfinish_");
}
void ToolBase::SetYanYingFinished(bool value) {
    WriteFlag("_yanyingfinish_", value);
}
bool ToolBase::JiaJieMaoFinished() {
    return ReadFlag("_jiajiemaofinish_");
}
void ToolBase::SetJiaJieMaoFinished(bool value) {
    WriteFlag("_jiajiemaofinish_", value);
}
bool ToolBase::ShuangYanPiFinished() {
    return ReadFlag("_shuangyanpifinish_");
}
void ToolBase::SetShuangYanPiFinished(bool value) {
    WriteFlag("_shuangyanpifinish_", value);
}
bool ToolBase::MianBuZhuangShiFinished() {
    return ReadFlag("_mianbuzhuangshifinish_");
}
void ToolBase::SetMianBuZhuangShiFinished(bool value) {
    WriteFlag("_mianbuzhuangshifinish_", value);
}
