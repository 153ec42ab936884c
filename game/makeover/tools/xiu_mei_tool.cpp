/*
 * Shaves the stray hairs off both brows with two razor objects that work one after the other.
 * BrowRazor holds the course they share: a contact locks dragging, a sequence glides the razor
 * into place and shaves, and the virtual Finish ends it, with Side() choosing the layers at every
 * point. The first razor's Finish wakes the second by calling its InitTool, and the second's
 * Finish resets the stage and reports the step. Both work on the same face layer set, whose
 * stray-hair layers are shown at the start and hidden one at a time.
 */
#include "game/makeover/tools/xiu_mei_tool.h"

#include "engine/anim/ease.h"
#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/tool_kit.h"

// Registered as abstract because Side, MoveIn and Finish are pure virtual; only the two concrete
// razors can be created, and they inherit its described fields through Base.
ENGINE_ABSTRACT_COMPONENT(BrowRazor, "BrowRazor")
ENGINE_COMPONENT(XiuMeiTool, "XiuMeiTool")
ENGINE_COMPONENT(XiuMeiDaoZuo, "XiuMeiDaoZuo")

namespace {

void ShowObject(Engine::SpriteRenderer* layer) {
    if (layer) layer->sceneObject()->SetActive(true);
}

}  // namespace

// ---- shared -------------------------------------------------------------------------------------

void BrowRazor::Describe(Engine::TypeBuilder<BrowRazor>& t) {
    t.Base<ContactTool>().Field("DragOffset", &BrowRazor::DragOffset).Field("sound", &BrowRazor::sound);
}

Engine::SpriteRenderer* BrowRazor::StrayHairs() const {
    const int side = Side();
    // The list must reach past the side asked for: with a single entry the right razor gets its
    // hairs and the left one gets null.
    if (!layer || static_cast<int>(layer->xiumei.size()) <= side) return nullptr;
    return layer->xiumei[static_cast<size_t>(side)].Get();
}

// The brow itself, not its stray hairs: it stays visible after the shave, and it is what the stage
// turns to and what MoveWhenCollided aims at.
Engine::SpriteRenderer* BrowRazor::Brow() const {
    if (!layer) return nullptr;
    return Side() == 0 ? layer->huameiRight.Get() : layer->huameiLeft.Get();
}

// Null until EnsureBox has run for this side, and null again once OnContact has disabled the box,
// so one razor has a target for a single contact.
Engine::Collider2D* BrowRazor::ContactTarget() const {
    Engine::SpriteRenderer* hairs = StrayHairs();
    auto* box = hairs ? hairs->sceneObject()->Get<Engine::BoxCollider2D>() : nullptr;
    return box && box->enabled() ? box : nullptr;
}

ContactTool::DragStyle BrowRazor::Style() const {
    DragStyle style;
    style.keepZ = true;
    return style;
}

void BrowRazor::WhileHeld() {
    if (!Collided) return;
    // At half speed an animation of T seconds takes 2T, which is the interval MoveWhenCollided
    // waits; change the two together.
    SetAnimationTimeScale(0.5f);
    ToolKit::PlaySound(sound);  // again whenever the clip has ended
}

// All three flags change before the glide starts, or the pointer would pull against the tween.
// Dragging is never set back, so CanDrag stays false and Applying stays true even after the
// sequence clears Collided.
void BrowRazor::OnContact(Engine::Collider2D& other) {
    Collided = true;
    Dragging = false;
    isDragging = false;
    other.SetEnabled(false);
    MoveWhenCollided();
}

// The aim is worked out from the brow's centre and half its height at 100 pixels per unit. With
// the right brow at (1, 3) and a sprite 180 pixels high, top is 3.9 and the razor glides to (-1,
// -0.1); the left brow mirrors the x shift. Without a brow the razor's own position is used with
// height 0.
void BrowRazor::MoveWhenCollided() {
    Engine::SpriteRenderer* brow = Brow();
    const Engine::Vector3 at = brow ? brow->transform()->position() : transform()->position();
    const float top = at.y + ToolKit::SpriteHeightPixels(brow) / 200.0f;
    const float dx = Side() == 0 ? -2.0f : 2.0f;
    const float t = AnimationDuration("action1");
    ToolKit::OwnSequence(*this)
        ->Append(
            ToolKit::OwnMove(*this, nullptr, {at.x + dx, top - 4, 0}, 0.2f)->SetEase(Engine::Ease::Linear))
        ->AppendInterval(0.2f)
        ->AppendCallback([this, t] {
            MakeoverLinks::VibrateAuto(t);
            PlayAnimation("action1", false);
        })
        ->AppendInterval(2 * t)
        ->AppendCallback([this] {
            // With T at 0.8 s this runs 2 s after the contact (0.2 + 0.2 + 1.6). Finish only
            // starts the razor's exit, so the object still exists for the next line, which stops
            // the repeating sound.
            Finish();
            Collided = false;
        });
}

// The layer is hidden, not destroyed, so XiuMeiTool::InitTool can show it again when the step is
// replayed.
void BrowRazor::ShaveOff() {
    if (Engine::SpriteRenderer* hairs = StrayHairs()) hairs->sceneObject()->SetActive(false);
}

// ---- the right razor ----------------------------------------------------------------------------

void XiuMeiTool::Describe(Engine::TypeBuilder<XiuMeiTool>& t) {
    t.Base<BrowRazor>().Field("XiuMeiDaoZuo", &XiuMeiTool::XiuMeiDaoZuo);
}

void XiuMeiTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    toolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    // The left razor is moved out from under this tool because Finish destroys this object, and a
    // child would be destroyed with it before its turn.
    if (Engine::SceneObject* left = XiuMeiDaoZuo.Get()) {
        left->SetActive(false);
        if (CanvasController* controller = CanvasController::Ins())
            if (Engine::Transform* parent = controller->toolParent.Get())
                left->transform()->SetParent(parent);
    }
    if (layer) {
        for (const auto& hairs : layer->xiumei) ShowObject(hairs.Get());
    }
    // Only this side's hairs get a box now; the left razor adds its own when it starts.
    ToolKit::EnsureBox(StrayHairs());
    ToolKit::OpenStepHint("ID_128");
    MoveIn();
}

void XiuMeiTool::MoveIn() {
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)
        ->AppendCallback([this] { FocusResize(kCameraScale, 1, nullptr); })
        ->AppendInterval(1)
        ->AppendCallback([this] {
            Engine::SpriteRenderer* brow = Brow();
            FocusOnLayer(brow ? brow->transform() : nullptr, 1, nullptr, true, true);
            PlayAnimation("open", false);
            SetAnimationTimeScale(0);
        })
        ->AppendInterval(1)
        ->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))
        ->AppendCallback([this] {
            // Arrival both opens the tool for use and releases the "open" animation frozen above;
            // the time scale belongs to the skeleton, so leaving it at 0 would hold later
            // animations too.
            isReady = true;
            SetAnimationTimeScale(1);
        });
}

void XiuMeiTool::Finish() {
    // The right brow is done: its finger guide would stay over her face through the left brow
    // when the finger is still down as the razor leaves.
    ToolKit::CloseGuide();
    // Switched off before the exit so that the leaving razor can touch nothing on its way out.
    SetOwnColliderEnabled(false);
    ShaveOff();
    ToolKit::OwnMove(*this, nullptr, startPos, 1)->OnComplete(ToolKit::Bound(this, [this] {
        if (Engine::SceneObject* left = XiuMeiDaoZuo.Get()) {
            left->SetActive(true);
            // Inside this class the member XiuMeiDaoZuo hides the class of that name, so the
            // leading :: is needed to mean the type.
            if (auto* razor = left->Get<::XiuMeiDaoZuo>())
                razor->InitTool(nullptr);
            else
                Engine::Log::Error("Tools", "the left brow razor carries no razor");
        } else {
            Engine::Log::Error("Tools", "the brow razor has no left razor: the step cannot go on");
        }
        // Destroyed last, after the left razor has been started, and without ReportFinish, because
        // the step is only half done.
        Engine::SceneObject::Destroy(sceneObject());
    }));
}

// ---- the left razor -----------------------------------------------------------------------------

void XiuMeiDaoZuo::Describe(Engine::TypeBuilder<XiuMeiDaoZuo>& t) {
    t.Base<BrowRazor>();
}

// Starts from the base style so that keepZ is kept. The right razor closed the guide when it
// finished, and this one neither opens nor closes it.
ContactTool::DragStyle XiuMeiDaoZuo::Style() const {
    DragStyle style = BrowRazor::Style();
    style.guideOnPress = false;
    style.releaseClosesGuide = false;
    return style;
}

void XiuMeiDaoZuo::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    // The constructor leaves isDragging true while the razor waits hidden; clearing it makes the
    // razor enter with no drag under way.
    isDragging = false;
    toolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
    // The hairs were already made visible by the right razor's InitTool, so only the box is
    // missing.
    ToolKit::EnsureBox(StrayHairs());
    MoveIn();
}

// Turn and zoom run together here because the stage is still at kCameraScale from the right brow.
// The razor sets off halfway through the turn and arrives at 1.5 s, when the turn has been over
// for 0.5 s.
void XiuMeiDaoZuo::MoveIn() {
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)
        ->AppendCallback([this] {
            PlayAnimation("open", false);
            SetAnimationTimeScale(0);
            Engine::SpriteRenderer* brow = Brow();
            FocusOnLayer(brow ? brow->transform() : nullptr, 1, nullptr, true, true);
            FocusResize(kCameraScale, 1, nullptr);
        })
        ->AppendInterval(0.5f)
        ->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))
        ->AppendCallback([this] {
            isReady = true;
            SetAnimationTimeScale(1);
        });
}

void XiuMeiDaoZuo::Finish() {
    ClearDotLineRect();
    SetOwnColliderEnabled(false);
    ShaveOff();
    FocusReset(1, nullptr);
    ToolKit::OwnMove(*this, nullptr, startPos, 1)->OnComplete(ToolKit::Bound(this, [this] {
        // Destroy is used rather than DestroyImmediate, so this object can still make the
        // ReportFinish call that follows.
        Engine::SceneObject::Destroy(sceneObject());
        ReportFinish();
    }));
}
