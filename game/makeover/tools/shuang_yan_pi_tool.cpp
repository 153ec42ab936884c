/*
 * Presses a tool on the right eye and then the left, timing each press. MoveIn runs the camera and
 * the entry, then prepares the target boxes; OnContact snaps the tool on and sets Collided, which
 * makes Update call Press until EyeDone ends that eye. FinishCounter links these steps: it goes up
 * at contact, so it is already 1 while the right eye is pressed and 2 during the left.
 * ContactTarget picks the box from the same counter, so its order must match the branches in
 * EyeDone.
 */
#include "game/makeover/tools/shuang_yan_pi_tool.h"

#include <utility>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/eye_follow.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(ShuangYanPiTool, "ShuangYanPiTool")

namespace {

// A null target ends the following instead of starting it.
void FollowEyes(Engine::SceneObject* target) {
    if (EyeFollow* eyes = EyeFollow::Ins()) {
        if (target)
            eyes->StartEyeFollow(target);
        else
            eyes->EndEyeFollow();
    }
}

Engine::Transform* TransformOf(const TargetLayer::Slot& slot) {
    return slot ? slot->transform() : nullptr;
}

}  // namespace

void ShuangYanPiTool::Describe(Engine::TypeBuilder<ShuangYanPiTool>& t) {
    t.Base<ContactTool>()
        .Field("BarRotateSpeed", &ShuangYanPiTool::BarRotateSpeed)
        .Field("DragOffset", &ShuangYanPiTool::DragOffset);
}

void ShuangYanPiTool::TakeTargets() {
    // Start and InitTool both call this; the first call that finds a bound layer with two entries
    // takes the targets, and later calls leave them alone once the right one is set.
    if (ShuangYanPiRight || !layer || layer->shuangyanpi.size() < 2) return;
    for (int i = 0; i < 2; ++i) {
        Engine::SpriteRenderer* tape = layer->shuangyanpi[i].Get();
        if (!tape) continue;
        // Only the renderer is switched off. The object itself is made active, so its box can take
        // contacts while the sprite stays unseen.
        tape->SetEnabled(false);
        tape->sceneObject()->SetActive(true);
    }
    ShuangYanPiRight = layer->shuangyanpi[0] ? layer->shuangyanpi[0]->sceneObject() : nullptr;
    ShuangYanPiLeft = layer->shuangyanpi[1] ? layer->shuangyanpi[1]->sceneObject() : nullptr;
}

void ShuangYanPiTool::Start() {
    TakeTargets();
    // The bar is expected as the first child; with no children UIbar stays null.
    UIbar = transform()->childCount() > 0 ? transform()->GetChild(0)->sceneObject() : nullptr;
    ToolKit::SetBarBackground(UIbar.Get(), false);
}

void ShuangYanPiTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    SetShuangYanPiFinished(false);
    ToolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    HalfOpenUpEye();
    TakeTargets();
    isReady = true;  // presses are taken from the start; contacts once the targets have boxes
    MoveIn();
}

Engine::BoxCollider2D* ShuangYanPiTool::Box(Engine::SceneObject* target) {
    return target ? target->Get<Engine::BoxCollider2D>() : nullptr;
}

void ShuangYanPiTool::MoveIn() {
    transform()->SetPosition(startPos);
    // Each pair of 1 s intervals is the length of the camera move just started plus a pause of 1
    // s. The zoom starts at 0.5 s, the turn to the right eye at 2.5 s, and the tool's entry at 4.5
    // s.
    moveInSeq =
        ToolKit::OwnSequence(*this)
            ->AppendInterval(0.5f)
            ->AppendCallback([this] { FocusResize(kCameraScale, 1, nullptr); })
            ->AppendInterval(1)
            ->AppendInterval(1)
            ->AppendCallback([this] {
                FocusOnLayer(layer ? TransformOf(layer->biyanRight) : nullptr, 1, nullptr, true, true);
            })
            ->AppendInterval(1)
            ->AppendInterval(1)
            ->AppendCallback([this] {
                ToolKit::OwnMove(*this, nullptr, RestPlace(endPos), 1);
                // The tape holds anywhere in the dotted box drawn around her closed eye.
                const std::pair<Engine::SceneObject*, Engine::SpriteRenderer*> sides[] = {
                    {ShuangYanPiRight.Get(), layer ? layer->biyanRight.Get() : nullptr},
                    {ShuangYanPiLeft.Get(), layer ? layer->biyanLeft.Get() : nullptr}};
                for (const auto& [target, eye] : sides) {
                    if (!target) continue;
                    if (auto* box = ToolKit::EnsureBox(target->Get<Engine::SpriteRenderer>())) {
                        box->SetIsTrigger(true);
                        // The box is fitted to the closed-eye sprite rather than the target's own;
                        // without that sprite it keeps the size EnsureBox gave it.
                        if (eye && eye->sprite()) ToolKit::CoverDrawnArea(*box, *eye);
                    }
                }
                // The left box stays off until the right eye is done and the camera has turned.
                if (auto* left = Box(ShuangYanPiLeft.Get())) left->SetEnabled(false);
                FollowEyes(sceneObject());
            })
            ->AppendInterval(1);
}

ContactTool::DragStyle ShuangYanPiTool::Style() const {
    DragStyle style;
    // The guide is asked for only before the first contact.
    style.guideOnPress = FinishCounter == 0;
    style.keepZ = true;
    return style;
}

void ShuangYanPiTool::Update() {
    ContactTool::Update();
    if (Collided) Press(Engine::Time::deltaTime());
}

void ShuangYanPiTool::Press(float dt) {
    Engine::SkeletonAnimation* skeleton = ToolAnimation.Get();
    // With the guard off, countSum is left as it is, so the press goes on from the same point when
    // input returns.
    if (!ToolPointer::GuardOn()) {
        ToolKit::SetTimeScale(skeleton, 0);
        return;
    }
    // The bar is set before this frame's time is added, so it shows the time up to the last frame.
    // With BarRotateSpeed 1 and frames of 0.25 s it shows 0, 0.25, 0.5 and 0.75, and the fourth
    // frame ends the eye.
    ToolKit::SetBarFill(UIbar.Get(), ToolKit::Fraction(countSum, BarRotateSpeed));
    MakeoverLinks::VibrateOnDrag();
    countSum += dt;
    ToolKit::SetTimeScale(skeleton, 1);
    ToolKit::PlayAnimation(skeleton, "action1", true);
    // Despite its name, BarRotateSpeed is the press length in seconds: a larger value makes the
    // press longer.
    if (countSum >= BarRotateSpeed) EyeDone();
}

void ShuangYanPiTool::EyeDone() {
    ToolKit::SetBarBackground(UIbar.Get(), false);
    transform()->SetPosition(startPos);
    isDragging = false;
    isOnDragging = false;
    ToolKit::PlayAnimation(ToolAnimation.Get(), "open", true);
    countSum = 0;
    ToolKit::SetBarFill(UIbar.Get(), 0);
    // Stops Press being called from Update and lets the tool be dragged again.
    Collided = false;
    // The right eye has just been finished, as the counter went up at its contact.
    if (FinishCounter == 1) {
        FollowEyes(nullptr);
        if (layer && layer->shuangyanpiRight) layer->shuangyanpiRight->sceneObject()->SetActive(true);
        ToolKit::OwnSequence(*this)
            ->AppendCallback([this] {
                // The boxes change over when the 1 s turn calls back. The tool comes in again at
                // 1.1 s, shortly after, so the left box is on by then.
                FocusOnLayer(layer ? TransformOf(layer->biyanLeft) : nullptr, 1,
                             ToolKit::Bound(this,
                                            [this] {
                                                if (auto* left = Box(ShuangYanPiLeft.Get()))
                                                    left->SetEnabled(true);
                                                if (auto* right = Box(ShuangYanPiRight.Get()))
                                                    right->SetEnabled(false);
                                            }),
                             true, true);
            })
            ->AppendInterval(1.1f)
            ->AppendCallback([this] {
                FollowEyes(sceneObject());
                ToolKit::OwnMove(*this, nullptr, RestPlace(endPos), 1);
            });
        return;
    }
    // The flag is cleared in InitTool and set here, so the closing steps and the report run once.
    if (!ShuangYanPiFinished()) {
        SetShuangYanPiFinished(true);
        FollowEyes(nullptr);
        // Both eyes end alike: the left double lid as the right one.
        if (layer && layer->shuangyanpiLeft) layer->shuangyanpiLeft->sceneObject()->SetActive(true);
        isReady = false;
        Engine::SceneObject::Destroy(sceneObject());
        FocusReset(1, nullptr);
        ReportFinish();
    }
}

Engine::Collider2D* ShuangYanPiTool::ContactTarget() const {
    if (FinishCounter >= 2) return nullptr;
    auto* box = Box(FinishCounter == 0 ? ShuangYanPiRight.Get() : ShuangYanPiLeft.Get());
    return box && box->enabled() ? box : nullptr;
}

void ShuangYanPiTool::OnContact(Engine::Collider2D& other) {
    // Stops the entry move or what is left of the arrival, which would otherwise pull against the
    // snap below.
    ToolKit::KillOwnTweens(*this);
    ToolKit::SetBarBackground(UIbar.Get(), true);
    ++FinishCounter;
    collider = other.sceneObject();
    isDragging = false;
    // Switched off at once, so the same target can't be counted a second time.
    other.SetEnabled(false);
    if (Engine::Collider2D* own = OwnCollider()) {
        // The move is the difference between the two bounds centres, not the pivots. Centres at
        // (1, 2) and (3, 2.5) shift the tool by (2, 0.5) and leave its z unchanged.
        const Engine::Vector2 pad = own->bounds().center();
        const Engine::Vector2 at = other.bounds().center();
        ToolKit::OwnMove(*this, nullptr,
                         transform()->position() + Engine::Vector3{at.x - pad.x, at.y - pad.y, 0}, 0.1f)
            ->SetEase(Engine::Ease::Linear);
    }
    Collided = true;
    OnDraging = true;
}
