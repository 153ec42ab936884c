/*
 * Cross-fades the unblended patches into one blended layer for as long as the player holds.
 * InitTool sets both ends of the fade, Update adds held time to countsum and passes it through
 * BlendAlpha to the layers, and Finish cleans up and reports. The fade depends on countsum alone,
 * so a pause keeps its progress.
 */
#include "game/makeover/tools/zhe_xia_blender_tool.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/color.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(ZheXiaBlenderTool, "ZheXiaBlenderTool")

namespace {

void SetWhiteAlpha(Engine::SpriteRenderer* r, float alpha) {
    if (r) r->SetColor(Engine::Color{1, 1, 1, alpha});
}

}  // namespace

void ZheXiaBlenderTool::Describe(Engine::TypeBuilder<ZheXiaBlenderTool>& t) {
    t.Base<ToolBase>()
        .Field("countTime", &ZheXiaBlenderTool::countTime)
        .Field("sound", &ZheXiaBlenderTool::sound);
}

void ZheXiaBlenderTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    HandAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    // A time scale of 0 freezes the hand on its pose until the first hold.
    ToolKit::SetTimeScale(HandAnimation.Get(), 0);
    FocusResize(1.1f, 1, nullptr);
    if (layer) {
        for (auto& patch : layer->zhexia) ToolKit::SetShown(patch.Get(), true);
        if (!layer->zhexiablender.empty()) {
            ToolKit::SetShown(layer->zhexiablender[0].Get(), true);
            // Shown but transparent: ApplyAlphas changes only alpha, so the layer has to be
            // visible beforehand.
            SetWhiteAlpha(layer->zhexiablender[0].Get(), 0);
        }
    }
}

float ZheXiaBlenderTool::BlendAlpha() const {
    return ToolKit::Fraction(countsum, countTime);
}

// Both alphas come from one fraction and add up to 1. With countTime 2 and 0.5 s held, the blended
// layer is at 0.25 and the patches at 0.75.
void ZheXiaBlenderTool::ApplyAlphas() {
    if (!layer) return;
    const float alpha = BlendAlpha();
    if (!layer->zhexiablender.empty()) SetWhiteAlpha(layer->zhexiablender[0].Get(), alpha);
    for (auto& patch : layer->zhexia) SetWhiteAlpha(patch.Get(), 1 - alpha);
}

void ZheXiaBlenderTool::Update() {
    if (finished_ || !ToolPointer::GuardOn() || !ToolPointer::NotOverHud()) return;
    if (ToolPointer::Held()) {
        ToolKit::SetTimeScale(HandAnimation.Get(), 1);
        ToolKit::PlayAnimation(HandAnimation.Get(), "action1", true);
        // Only held frames add time, so several short holds count like one long one.
        countsum += Engine::Time::deltaTime();
        ApplyAlphas();
        ToolKit::PlaySound(sound);
        // A blend time of zero (or less) is done on the first held frame.
        if (!(countTime > 0) || countsum >= countTime) Finish();
    } else if (ToolPointer::Up()) {
        ToolKit::StopSound();
        ToolKit::SetTimeScale(HandAnimation.Get(), 0);
    }
}

// The flag stops Update as well, so the report goes out once. The patches are hidden outright,
// while the blended layer stays on as the result.
void ZheXiaBlenderTool::Finish() {
    if (finished_) return;
    finished_ = true;
    if (layer)
        for (auto& patch : layer->zhexia) ToolKit::SetShown(patch.Get(), false);
    ToolKit::StopSound();
    Engine::SceneObject::Destroy(sceneObject());
    ToolKit::OnFinishTool(objectName());
}
