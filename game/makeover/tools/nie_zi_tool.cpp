/*
 * Plucks two nose hairs with tweezers, one after the other. InitTool finds the hairs, gives each a
 * wide trigger and starts the arrival; a contact sets Collided, and from then on Update calls Pull
 * each frame until the hair's time is up. Pull hides the hair and clears Collided, so the tool can
 * be dragged to the other one, and after the second it reports the step. `collider`, `countSum`
 * and `finishCount` carry the state between these calls.
 */
#include "game/makeover/tools/nie_zi_tool.h"

#include <cmath>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(NieZiTool, "NieZiTool")

namespace {

// The hair named `name` on the character (the binding's bimao entries, else a search by name).
Engine::SceneObject* Hair(const TargetLayer* layer, const std::string& name) {
    // Binding entries may be null and are skipped. The search under "bizi/" runs only if no entry
    // matches, and null comes back when that fails too.
    if (layer)
        for (const auto& hair : layer->bimao)
            if (hair && hair->name() == name) return hair.Get();
    if (Engine::Transform* root = layer ? layer->root() : nullptr)
        if (Engine::Transform* found = root->Find("bizi/" + name)) return found->sceneObject();
    return nullptr;
}

}  // namespace

void NieZiTool::Describe(Engine::TypeBuilder<NieZiTool>& t) {
    t.Base<ContactTool>()
        .Field("BarRotateSpeed", &NieZiTool::BarRotateSpeed)
        .Field("DragOffset", &NieZiTool::DragOffset)
        .Field("sound_babimao", &NieZiTool::sound_babimao)
        .Field("jiazi", &NieZiTool::jiazi);
}

void NieZiTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    // The nose hairs sit at her nostrils, below the middle of the nose the other nose tools
    // bring up: they come up a little less.
    focusOnLayerOffset = kNoseFocusOffset - Engine::Vector3{0, 0.6f, 0};
    BiMaoRight = Hair(layer.get(), "bimaoRight");
    BiMaoLeft = Hair(layer.get(), "bimaoLeft");
    for (Engine::SceneObject* hair : {BiMaoRight.Get(), BiMaoLeft.Get()}) {
        if (!hair) continue;
        // Pull deactivates a hair once it is out, so both are shown again at the start.
        hair->SetActive(true);
        if (auto* sprite = hair->Get<Engine::SpriteRenderer>()) {
            ToolKit::EnsureBox(sprite)->SetIsTrigger(true);
        }
    }
    // Has to follow the loop above, because a hair that has no box yet is passed over.
    CoverNoseBox();
    UIbar = transform()->childCount() > 0 ? transform()->GetChild(0)->sceneObject() : nullptr;
    ToolKit::SetBarBackground(UIbar.Get(), false);
    ToolKit::OpenStepHint("ID_130");
    MoveIn();
}

// The waits match the 1 s zoom and the 1 s focus, with pauses of 1 s and 0.5 s after them. With
// the 1 s move the tool becomes ready 4.5 s after the start.
void NieZiTool::MoveIn() {
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)
        ->AppendCallback([this] { FocusResize(1.3f, 1, nullptr); })
        ->AppendInterval(1)
        ->AppendInterval(1)
        ->AppendCallback([this] {
            FocusOnLayer(layer && layer->bimaozz ? layer->bimaozz->transform() : nullptr, 1, nullptr, true,
                         true);
        })
        ->AppendInterval(1)
        ->AppendInterval(0.5f)
        ->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))
        ->AppendCallback([this] { isReady = true; });
}

ContactTool::DragStyle NieZiTool::Style() const {
    DragStyle style;
    style.guideOnPress = false;
    style.releaseClosesGuide = false;
    style.keepZ = true;
    return style;
}

void NieZiTool::Update() {
    ContactTool::Update();
    if (Collided) Pull(Engine::Time::deltaTime());
}

// Advances the current pull by one frame. BarRotateSpeed serves as the pulling time in seconds: at
// 2, with frames of 0.02 s, a hair takes about 100 frames.
void NieZiTool::Pull(float dt) {
    Engine::SceneObject* hair = collider.Get();
    auto* hairSkeleton = hair ? hair->Get<Engine::SkeletonAnimation>() : nullptr;
    // While the guard is off, both animations freeze and countSum stands still, so the pull later
    // resumes where it stopped.
    if (!ToolPointer::GuardOn()) {
        ToolKit::SetTimeScale(hairSkeleton, 0);
        SetAnimationTimeScale(0);
        return;
    }
    ToolKit::SetTimeScale(hairSkeleton, 1);
    SetAnimationTimeScale(1);
    ToolKit::PlayAnimation(hairSkeleton, "action1", true);
    PlayAnimation("action1", true);
    ToolKit::SetBarFill(UIbar.Get(), ToolKit::Fraction(countSum, BarRotateSpeed));
    MakeoverLinks::VibrateOnDrag();
    countSum += dt;
    // Hiding the hair also takes its collider out of HairCollider, so ContactTarget moves on to
    // the hair that is left.
    if (countSum < BarRotateSpeed) return;
    // This hair is out.
    if (hair) hair->SetActive(false);
    ToolKit::PlaySoundOnce(sound_babimao);
    ToolKit::SetBarBackground(UIbar.Get(), false);
    // Time and bar go back to zero here, otherwise the next hair would start already pulled.
    countSum = 0;
    ToolKit::SetBarFill(UIbar.Get(), 0);
    Collided = false;
    PlayAnimation("idle", true);
    // The count rises at the contact, not at the end of the pull, so 2 at this point means the
    // second hair has just come out.
    if (finishCount >= 2) {
        isReady = false;
        ClearDotLineRect();
        FocusReset(1, nullptr);
        ReportFinish();
    }
}

// For a nose box from x 1 to x 5 the middle is 3: a hair at x 3 or more gets 3 to 5, the other 1
// to 3, both over the full height. The side is taken from the hair's position, not its name.
void NieZiTool::CoverNoseBox() {
    // The dotted box is drawn around the whole nose, but each hair is a speck inside it: the
    // tips must take a hair anywhere in the box, so each hair's trigger covers the box's half
    // on its side.
    auto* box = layer && layer->bimaozz ? layer->bimaozz->Get<Engine::SpriteRenderer>() : nullptr;
    if (!box) return;
    const Engine::Rect nose = box->bounds();
    const float middle = nose.center().x;
    for (Engine::SceneObject* hair : {BiMaoRight.Get(), BiMaoLeft.Get()}) {
        auto* trigger = hair ? hair->Get<Engine::BoxCollider2D>() : nullptr;
        if (!trigger) continue;
        const bool right = hair->transform()->position().x >= middle;
        ToolKit::CoverWorldRect(*trigger,
                                right ? Engine::Rect{middle, nose.y, nose.xMax() - middle, nose.height}
                                      : Engine::Rect{nose.x, nose.y, middle - nose.x, nose.height});
    }
}

// Null for a hair that is absent, hidden or has its collider disabled, which is how plucked hairs
// drop out of both methods below.
Engine::Collider2D* NieZiTool::HairCollider(const Engine::SceneObject* hair) const {
    if (!hair || !hair->activeInHierarchy()) return nullptr;
    auto* c = hair->Get<Engine::Collider2D>();
    return c && c->enabled() ? c : nullptr;
}

Engine::Collider2D* NieZiTool::ContactTarget() const {
    if (Engine::Collider2D* c = HairCollider(BiMaoRight.Get())) return c;
    return HairCollider(BiMaoLeft.Get());
}

// Either remaining hair may be taken first, although ContactTarget names the right one as long as
// it is there. A null from HairCollider cannot match, since `other` is a real object.
bool NieZiTool::TakesContactFrom(const Engine::Collider2D& other) const {
    return &other == HairCollider(BiMaoRight.Get()) || &other == HairCollider(BiMaoLeft.Get());
}

void NieZiTool::OnContact(Engine::Collider2D& other) {
    ToolKit::PlaySound(jiazi);
    ToolKit::SetBarBackground(UIbar.Get(), true);
    ++finishCount;
    collider = other.sceneObject();
    isDragging = false;
    // The tweezers' tips close on the hair.
    if (Engine::Collider2D* own = OwnCollider()) {
        const Engine::Vector2 tip = own->bounds().center();
        // Onto the hair as drawn, not the middle of its wider trigger.
        const auto* drawn = other.sceneObject()->Get<Engine::SpriteRenderer>();
        const Engine::Vector2 hair = drawn ? drawn->bounds().center() : other.bounds().center();
        // Shifts the tool by the gap between tip and hair: with the tip at (1, 1) and the hair at
        // (1.5, 2), it moves by (0.5, 1) and keeps its z.
        Engine::Vector3 to = transform()->position() + Engine::Vector3{hair.x - tip.x, hair.y - tip.y, 0};
        ToolKit::OwnMove(*this, nullptr, to, 0.1f)->SetEase(Engine::Ease::Linear);
    }
    // Collided is what makes Update start pulling on its next run.
    Collided = isOnDragging = OnDraging = true;
}

// True only after a contact, with the pointer held and its distance from DownSideOfSceen more than
// 0.5 away from origDis. With origDis 4, a distance of 4.6 counts and 4.3 does not.
bool NieZiTool::OnDrag() {
    if (!OnDraging) return false;
    if (ToolPointer::Up()) {
        OnDraggingDistance = 0;
        return false;
    }
    if (!ToolPointer::Held()) return false;
    const Engine::Vector3 p = ToolPointer::WorldPoint();
    OnDraggingDistance = std::fabs(origDis - (Engine::Vector2{p.x, p.y} - DownSideOfSceen).Magnitude());
    if (OnDraggingDistance <= 0.5f) return false;
    MakeoverLinks::VibrateOnDrag();
    return true;
}
