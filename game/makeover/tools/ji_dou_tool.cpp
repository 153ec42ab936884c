/*
 * Works three pimples twice, first with a needle and then with a ring, through one cycle of
 * contact and timed progress. OnContact counts the contact, parks the tool and sets Collided;
 * Update then feeds Progress until countSum passes BarRotateSpeed, and NeedleFinish or RingFinish
 * closes that pimple. FinishCounter holds the whole state: 1 to 3 are needle contacts, 4 to 6 ring
 * contacts. The third needle finish enables the pimples again and turns OnDraging on, which here
 * means the ring phase and not a finger dragging.
 */
#include "game/makeover/tools/ji_dou_tool.h"

#include <cmath>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/transform_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/item_info.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/eye_follow.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(JiDouTool, "JiDouTool")

namespace {

constexpr int kHintOrder = 1002;

// An object starts the eyes following it; null ends the following.
void FollowEyes(Engine::SceneObject* target) {
    if (EyeFollow* eyes = EyeFollow::Ins()) {
        if (target)
            eyes->StartEyeFollow(target);
        else
            eyes->EndEyeFollow();
    }
}

}  // namespace

void JiDouTool::Describe(Engine::TypeBuilder<JiDouTool>& t) {
    t.Base<ContactTool>()
        .Field("BarRotateSpeed", &JiDouTool::BarRotateSpeed)
        .Field("BarAutoRotate", &JiDouTool::BarAutoRotate)
        .Field("BarDisplay", &JiDouTool::BarDisplay)
        .Field("HuanAsset", &JiDouTool::HuanAsset)
        .Field("DragOffset", &JiDouTool::DragOffset)
        .Field("sound", &JiDouTool::sound);
}

void JiDouTool::InitTool(const ToolInfo* info) {
    Circles.clear();
    Spines.clear();
    // Collected before they are moved, because SetParent takes them out of this child list and
    // shifts the indexes. Once the first three have gone to the tool parent, the fourth child
    // stands at index 0, where the bar is read below.
    std::vector<Engine::Transform*> pimples;
    for (int i = 0; i < std::min(3, transform()->childCount()); ++i)
        pimples.push_back(transform()->GetChild(i));
    for (Engine::Transform* p : pimples) {
        Engine::Transform* hint = p->childCount() > 0 ? p->GetChild(0) : nullptr;
        Circles.emplace_back(hint ? hint->sceneObject()->Get<Engine::SpriteRenderer>() : nullptr);
        Spines.emplace_back(p->sceneObject()->Get<Engine::Collider2D>());
    }
    Engine::Transform* parent = ToolKit::ToolParent();
    for (Engine::Transform* p : pimples) {
        if (parent) p->SetParent(parent, true);
        // Inactive pimples fail Live, so none can be touched until placePimples has put them in
        // place.
        p->sceneObject()->SetActive(false);
    }
    ToolBase::InitTool(info);
    UIbar = transform()->childCount() > 0 ? transform()->GetChild(0)->sceneObject() : nullptr;
    ToolKit::SetBarBackground(UIbar.Get(), false);
    ZhenAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();

    auto placePimples = ToolKit::Bound(this, [this] {
        for (size_t i = 0; i < Spines.size(); ++i) {
            Engine::Collider2D* spine = Spines[i].Get();
            if (!spine) continue;
            if (layer && i < layer->doudou.size() && layer->doudou[i]) {
                Engine::Vector3 at = layer->doudou[i]->transform()->position();
                // The pimple takes x and y from its sprite but keeps its own depth.
                at.z = spine->transform()->position().z;
                spine->transform()->SetPosition(at);
            }
        }
        if (layer)
            for (auto& d : layer->doudou) ToolKit::SetShown(d.Get(), true);
        for (auto& spine : Spines)
            if (spine) spine->sceneObject()->SetActive(true);
    });
    // Placement waits for the stage's half-second move, so the sprite positions are read at their
    // final scale and place. With no stage there is nothing to wait for.
    if (Engine::Transform* stage = ToolKit::Stage()) {
        ToolKit::OwnSequence(*this)
            ->Append(Engine::Tweens::Scale(stage, 1, 0.5f))
            ->Join(Engine::Tweens::Move(stage, kStagePosition, 0.5f))
            ->AppendCallback(placePimples);
    } else {
        placePimples();
    }
    ToolKit::OpenStepHint("ID_129");
    MoveIn();
}

void JiDouTool::MoveIn() {
    transform()->SetPosition(startPos);
    // Ready comes after 1.5 s (1 s of moving, 0.5 s of waiting), by which time the half-second
    // stage move has ended and the pimples are active.
    ToolKit::OwnSequence(*this)
        ->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))
        ->AppendCallback([this] { ToolKit::PlayAnimation(ZhenAnimation.Get(), "action2", false); })
        ->AppendInterval(0.5f)
        ->AppendCallback([this] {
            isReady = true;
            FollowEyes(sceneObject());
        });
}

ContactTool::DragStyle JiDouTool::Style() const {
    DragStyle style;
    // The guide shows for the first pimple of each phase: 0 contacts means the needle is new, 3
    // that the ring is.
    style.guideOnPress = FinishCounter == 0 || FinishCounter == 3;
    style.keepZ = true;
    return style;
}

void JiDouTool::OnPress() {
    if (FinishCounter > 1) MakeoverLinks::SetGuidePicture("FenCiZhen2");
    if (OnDraging) {
        isOnDragging = true;
        const Engine::Vector3 p = ToolPointer::WorldPoint();
        // The starting distance that OnDrag measures the pull against.
        origDis = (Engine::Vector2{p.x, p.y} - DownSideOfSceen).Magnitude();
    }
}

void JiDouTool::Update() {
    ContactTool::Update();
    // Collided is set by OnContact and cleared when the pimple is finished, so time between
    // pimples does not count.
    if (Collided) Progress(Engine::Time::deltaTime());
}

void JiDouTool::Progress(float dt) {
    if (OnDraging) {
        if (!ToolPointer::GuardOn()) return;  // the ring waits while a window is open
        countSum += dt;
        Engine::Vector3 p = transform()->position();
        p.y -= kRingSinkPerSecond * dt;
        transform()->SetPosition(p);
    } else {
        // The two sources add up: with BarAutoRotate on and a finger held, each frame counts
        // twice, so a BarRotateSpeed of 1 is passed in about half a second.
        if (BarAutoRotate) countSum += dt;
        if (ToolPointer::Held()) countSum += dt;
    }
    if (countSum > BarRotateSpeed) {
        ToolKit::SetBarBackground(UIbar.Get(), false);
        // The current contact is already counted, so 4 is the first ring pimple and shows as step
        // 1 (4 - 3), while 3 still belongs to the needle.
        if (FinishCounter > 3) {
            ToolKit::SetStepCount(FinishCounter - 3);
            RingFinish();
        } else {
            NeedleFinish();
            ToolKit::SetStepCount(FinishCounter);
        }
        // isReady goes off before the test for a held finger below, so after the sixth pimple
        // dragging is not taken up again.
        if (FinishCounter >= 6) {
            isReady = false;
            FollowEyes(nullptr);
            ToolKit::OwnMove(*this, nullptr, startPos, 0.5f);
            ReportFinish();
        }
        ToolKit::PlaySoundOnce(sound);
        // Lets CanDrag and Applying change back, so the tool can be moved to its next pimple.
        Collided = false;
        // A finger still down carries the tool on to the next pimple without lifting.
        if (isReady && ToolPointer::Held())
            isDragging = true;
        else
            GoToRest();
        return;
    }
    if (BarDisplay) {
        const float fill = ToolKit::Fraction(countSum, BarRotateSpeed);
        ToolKit::SetBarFill(UIbar.Get(), fill);
        MakeoverLinks::VibrateOnDrag();
        // Plays once per ring pimple, for example at countSum 0.5 with BarRotateSpeed 1.
        // RingFinish clears the flag for the next one.
        if (OnDraging && !AnimationDisplayed && fill >= 0.5f) {
            if (Engine::SceneObject* pimple = collider.Get())
                ToolKit::PlayAnimation(pimple->Get<Engine::SkeletonAnimation>(), "3_baodou1", false);
            AnimationDisplayed = true;
        }
    }
}

// Switches off just the hint's renderer; NeedleFinish can therefore bring it back through Circles
// for the ring phase.
void JiDouTool::HideHint(Engine::SceneObject* pimple) {
    if (!pimple || pimple->transform()->childCount() == 0) return;
    if (auto* hint = pimple->transform()->GetChild(0)->sceneObject()->Get<Engine::SpriteRenderer>())
        hint->SetEnabled(false);
}

void JiDouTool::ResetProgress() {
    // Every pimple starts from nothing, whether the bar is drawn or not.
    countSum = 0;
    if (BarDisplay) ToolKit::SetBarFill(UIbar.Get(), 0);
}

void JiDouTool::NeedleFinish() {
    Engine::SceneObject* pimple = collider.Get();
    if (pimple) {
        // A disabled collider fails Live, so ContactTarget moves on to the next pimple.
        if (auto* c = pimple->Get<Engine::Collider2D>()) c->SetEnabled(false);
        ToolKit::PlayAnimation(pimple->Get<Engine::SkeletonAnimation>(), "2_baodou1", false);
    }
    ToolKit::PlayAnimation(ZhenAnimation.Get(), "action2", true);
    // All three are popped: hints and colliders come back, including the one disabled just above,
    // so the ring can visit the same pimples.
    if (FinishCounter == 3) {
        for (auto& circle : Circles)
            if (circle) circle->SetEnabled(true);
        for (auto& spine : Spines)
            if (spine) spine->SetEnabled(true);
        OnDraging = true;
        BecomeRing();
    }
    ResetProgress();
}

void JiDouTool::BecomeRing() {
    if (Engine::SkeletonAnimation* skeleton = ZhenAnimation.Get(); skeleton && HuanAsset) {
        skeleton->SetSkeletonData(HuanAsset);
        ToolKit::PlayAnimation(skeleton, "idle", true);
    }
    // The touching circle changes along with the tool's shape, so contact is tested at the ring's
    // own spot.
    if (auto* circle = sceneObject()->Get<Engine::CircleCollider2D>()) {
        circle->SetOffset(kRingColliderOffset);
        circle->SetRadius(kRingColliderRadius);
    }
}

void JiDouTool::RingFinish() {
    AnimationDisplayed = false;
    Engine::SceneObject* pimple = collider.Get();
    if (pimple) {
        const ItemInfo* info = pimple->Get<ItemInfo>();
        // Without an ItemInfo the index is -1, which fails the range check below, and no pit is
        // shown.
        const int pit = info ? info->intValue : -1;
        if (layer && pit >= 0 && pit < static_cast<int>(layer->doukeng.size()))
            ToolKit::SetShown(layer->doukeng[pit].Get(), true);
        if (auto* c = pimple->Get<Engine::Collider2D>()) c->SetEnabled(false);
        ToolKit::PlayAnimation(pimple->Get<Engine::SkeletonAnimation>(), "3_baodou1", false);
        pimple->SetActive(false);
        HideHint(pimple);
    }
    ResetProgress();
}

bool JiDouTool::Live(const Engine::Collider2D* spine) const {
    return spine && spine->enabled() && spine->sceneObject()->activeInHierarchy();
}

Engine::Collider2D* JiDouTool::ContactTarget() const {
    if (FinishCounter >= 6) return nullptr;
    // Gives the first live pimple in child order, whereas TakesContactFrom accepts whichever live
    // one is touched.
    for (const auto& spine : Spines)
        if (Live(spine.Get())) return spine.Get();
    return nullptr;
}

bool JiDouTool::TakesContactFrom(const Engine::Collider2D& other) const {
    if (FinishCounter >= 6) return false;
    for (const auto& spine : Spines)
        if (spine.Get() == &other && Live(spine.Get())) return true;
    return false;
}

void JiDouTool::OnContact(Engine::Collider2D& other) {
    isDragging = false;
    ToolKit::SetBarBackground(UIbar.Get(), true);
    // Counted on touch, not on completion, so the tests in this method and in Progress already see
    // the new number.
    ++FinishCounter;
    Engine::SceneObject* pimple = other.sceneObject();
    collider = pimple;
    // The tool settles to the right of and below the pimple. For a pimple at (1, 2) the needle
    // goes to (1.4, -2.5) and the ring to (1.35, -1.8).
    const Engine::Vector3 at = pimple->transform()->position();
    if (FinishCounter > 3) {
        // The pimple drawn over the ring while it is drawn out.
        if (auto* skeleton = pimple->Get<Engine::SkeletonAnimation>()) skeleton->SetSortingOrder(kHintOrder);
        ToolKit::OwnMove(*this, nullptr, {at.x + 0.35f, at.y - 3.8f, 0}, 0.3f)->SetEase(Engine::Ease::Linear);
    } else {
        ToolKit::PlayAnimation(ZhenAnimation.Get(), "action1", false);
        HideHint(pimple);
        ToolKit::OwnMove(*this, nullptr, {at.x + 0.4f, at.y - 4.5f, 0}, 0.1f)->SetEase(Engine::Ease::Linear);
    }
    Collided = true;
}

void JiDouTool::SwitchToDraging() {
    OnDraging = true;
}

bool JiDouTool::OnDrag() {
    if (!OnDraging) return false;
    if (ToolPointer::Up()) {
        OnDraggingDistance = 0;
        return false;
    }
    if (!ToolPointer::Held()) return false;
    const Engine::Vector3 p = ToolPointer::WorldPoint();
    // Compares distances to DownSideOfSceen. Pressed at (0, 0) and pulled to (0, -1), the distance
    // falls from 1300 to 1299, a pull of 1, which is above the 0.5 limit. A pull away from that
    // point counts the same.
    OnDraggingDistance = std::fabs(origDis - (Engine::Vector2{p.x, p.y} - DownSideOfSceen).Magnitude());
    if (OnDraggingDistance <= 0.5f) return false;
    MakeoverLinks::VibrateOnDrag();
    return true;
}
