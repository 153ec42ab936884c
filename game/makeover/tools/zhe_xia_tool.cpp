/*
 * Lets the player touch three markers with a pen, each touch revealing one concealer patch after a
 * short dab. InitTool detaches the markers from the pen and places them once the stage zoom has
 * ended, then MoveIn brings the pen. ContactTarget and TakesContactFrom limit contacts to markers
 * whose colliders are still on, and OnContact runs the dab. Collided blocks dragging during a dab,
 * and FinishCounter decides when the step ends.
 */
#include "game/makeover/tools/zhe_xia_tool.h"

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/item_info.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(ZheXiaTool, "ZheXiaTool")

void ZheXiaTool::Describe(Engine::TypeBuilder<ZheXiaTool>& t) {
    t.Base<ContactTool>().Field("DragOffset", &ZheXiaTool::DragOffset).Field("sound", &ZheXiaTool::sound);
}

void ZheXiaTool::InitTool(const ToolInfo* info) {
    Circles.clear();
    const int markers = std::min(3, transform()->childCount());
    // The children are collected before any is moved, because reparenting changes the child list
    // that GetChild indexes. A template with fewer than three children gives fewer markers.
    for (int i = 0; i < markers; ++i) Circles.emplace_back(transform()->GetChild(i));
    Engine::Transform* parent = ToolKit::ToolParent();
    for (auto& marker : Circles) {
        // Off the pen, so that the markers stay on the face while it is dragged.
        if (parent) marker->SetParent(parent, true);
        marker->sceneObject()->SetActive(false);
    }
    ToolBase::InitTool(info);
    ZheXiaArea.clear();
    // Keeps three entries, null where a patch is missing, so that an index here still equals the
    // zhexia index.
    if (layer)
        for (size_t i = 0; i < 3; ++i)
            ZheXiaArea.emplace_back(
                i < layer->zhexia.size() && layer->zhexia[i] ? layer->zhexia[i]->sceneObject() : nullptr);

    // Runs after the zoom because the patches' world positions change with the stage; markers
    // placed earlier would end up beside them.
    auto placeMarkers = ToolKit::Bound(this, [this] {
        for (size_t i = 0; i < Circles.size(); ++i) {
            Engine::Transform* marker = Circles[i].Get();
            if (!marker) continue;
            if (i < ZheXiaArea.size() && ZheXiaArea[i]) {
                Engine::Vector3 at = ZheXiaArea[i]->transform()->position();
                // Only x and y follow the patch; the marker keeps its own depth.
                at.z = marker->position().z;
                marker->SetPosition(at);
            }
            marker->sceneObject()->SetActive(true);
        }
        MoveIn();
    });
    if (Engine::Transform* stage = ToolKit::Stage()) {
        Engine::Sequence* zoom = ToolKit::OwnSequence(*this);
        zoom->Append(Engine::Tweens::Scale(stage, kStageScale, 0.5f))
            ->Join(Engine::Tweens::LocalMove(stage, kStagePosition, 0.5f))
            ->AppendCallback(placeMarkers);
    } else {
        // With no stage to zoom there is nothing to wait for.
        placeMarkers();
    }
    ToolKit::OpenStepHint("ID_132");
}

void ZheXiaTool::MoveIn() {
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)
        ->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))
        ->AppendInterval(0.5f)
        ->AppendCallback([this] { isReady = true; });
}

ContactTool::DragStyle ZheXiaTool::Style() const {
    DragStyle style;
    // The guide appears on presses only until the first marker is touched.
    style.guideOnPress = FinishCounter == 0;
    style.keepZ = true;
    return style;
}

// Null for a marker that is missing, inactive or already touched, since OnContact disables the
// collider. Both queries below rest on this test.
Engine::Collider2D* ZheXiaTool::MarkerCollider(size_t i) const {
    Engine::Transform* marker = i < Circles.size() ? Circles[i].Get() : nullptr;
    if (!marker || !marker->sceneObject()->activeInHierarchy()) return nullptr;
    Engine::Collider2D* c = marker->sceneObject()->Get<Engine::Collider2D>();
    return c && c->enabled() ? c : nullptr;
}

// The first untouched marker in template order, or null when none is left.
Engine::Collider2D* ZheXiaTool::ContactTarget() const {
    for (size_t i = 0; i < Circles.size(); ++i)
        if (Engine::Collider2D* c = MarkerCollider(i)) return c;
    return nullptr;
}

bool ZheXiaTool::TakesContactFrom(const Engine::Collider2D& other) const {
    for (size_t i = 0; i < Circles.size(); ++i)
        if (MarkerCollider(i) == &other) return true;
    return false;
}

void ZheXiaTool::OnContact(Engine::Collider2D& other) {
    Collided = true;
    isDragging = false;
    // Counted at the touch, not at the end of the dab, so the delayed step below sees the new
    // total: the second touch makes the HUD read 2.
    ++FinishCounter;
    collider = other.sceneObject();
    other.SetEnabled(false);  // each marker counts once
    SetAnimationTimeScale(1.25f);
    Engine::SceneObject* marker = other.sceneObject();
    if (auto* sprite = marker->Get<Engine::SpriteRenderer>()) sprite->SetEnabled(false);
    PlayAnimation("action1", true);
    // -1 stands for a marker without ItemInfo: it still counts as a touch but reveals no patch.
    const int patch = marker->Get<ItemInfo>() ? marker->Get<ItemInfo>()->intValue : -1;
    ToolKit::OwnSequence(*this)->AppendInterval(kDabSeconds)->AppendCallback([this, patch] {
        ToolKit::SetStepCount(FinishCounter);
        if (patch >= 0 && patch < static_cast<int>(ZheXiaArea.size()) && ZheXiaArea[patch])
            ZheXiaArea[patch]->SetActive(true);
        PlayAnimation("action2", false);
        // Dragging is possible again from here, unless this was the third touch.
        Collided = false;
        if (FinishCounter >= 3) {
            isReady = false;
            Engine::SceneObject::Destroy(sceneObject());
            ReportFinish();
        }
    });
    ToolKit::PlaySoundOnce(sound);
}
