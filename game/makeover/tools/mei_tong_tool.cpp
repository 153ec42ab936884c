/*
 * Lets the player drag a contact lens onto the right eye and then the left. A pick in
 * OnSelectCallback restores the original eyeballs, binds the variant and either runs ResetSide and
 * MoveIn or puts both lenses in at once. `FinishCounter` carries the progress: 0 aims at the right
 * eye, 1 at the left, 2 means done. OnContact raises it and Finish plays the matching placement,
 * which prepares the left eye or takes the tool away. The lens box is found in Start and lives
 * beside the tool from then on.
 */
#include "game/makeover/tools/mei_tong_tool.h"

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(MeiTongTool, "MeiTongTool")

namespace {

// The right eye's list serves both eyes: it names the strip entries and sets the variant count. It
// is empty when the controller, description or list is absent.
std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->yanbu.meitongRight)
        return {};
    return *controller->charDescModel->yanbu.meitongRight;
}

Engine::Transform* Stage() {
    CanvasController* controller = CanvasController::Ins();
    return controller ? controller->curLevelBase.Get() : nullptr;
}

void TakeSprite(Engine::SpriteRenderer* eyeball, Engine::SpriteRenderer* from) {
    if (eyeball && from) eyeball->SetSprite(from->sprite());
}

// Callers pass the present position as the fallback, so a layer that is not there leaves the
// object where it is.
Engine::Vector3 PositionOf(Engine::SpriteRenderer* layer, Engine::Vector3 fallback) {
    return layer ? layer->transform()->position() : fallback;
}

void SetCircle(Engine::SpriteRenderer* eyeball, bool on) {
    if (!eyeball) return;
    if (auto* circle = eyeball->sceneObject()->Get<Engine::CircleCollider2D>()) circle->SetEnabled(on);
}

}  // namespace

void MeiTongTool::Describe(Engine::TypeBuilder<MeiTongTool>& t) {
    t.Base<ContactTool>()
        .Field("DragOffset", &MeiTongTool::DragOffset)
        .Field("sound", &MeiTongTool::sound)
        .Field("boxPosition", &MeiTongTool::boxPosition);
}

Engine::SpriteRenderer* MeiTongTool::OwnSprite() const {
    return sceneObject()->Get<Engine::SpriteRenderer>();
}

void MeiTongTool::SetSpriteFrom(Engine::SpriteRenderer* lens) {
    if (Engine::SpriteRenderer* own = OwnSprite(); own && lens) own->SetSprite(lens->sprite());
}

void MeiTongTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    OpenUpEye();
    // The check on the right eyeball stands for both. The right circle is requested with true and
    // the left with false, in line with the order of play: the left eye must not be hit first.
    if (layer && layer->yanQiuRight && !layer->yanQiuRight->sceneObject()->Get<Engine::CircleCollider2D>()) {
        ToolKit::EnsureCircle(layer->yanQiuRight.Get(), true);
        ToolKit::EnsureCircle(layer->yanQiuLeft.Get(), false);
    }
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    StylePick::OpenStrip(names, "MeiTong", ToolKit::BoundPick(this, &MeiTongTool::OnSelectCallback));
    StylePick::SetCanChangeIcon(true);  // the lens takes a pick at once
    ToolKit::OpenStepHint("ID_137");
}

void MeiTongTool::Start() {
    if (ToolKit::MainMode() && MakeoverLinks::IsReturnTool()) {
        transform()->SetLocalScale({0, 0, 0});
        MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::NextToolBtn, true);
    }
    FinishCounter = 0;
    // The box must be the tool's first child. It is moved under `toolParent` without keeping its
    // world position, then placed by `boxPosition`, and stays hidden until ResetSide shows it for
    // a pick that is played out.
    Engine::Transform* first = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
    MeiTongBox = first ? first->sceneObject()->Get<Engine::SkeletonAnimation>() : nullptr;
    if (Engine::SkeletonAnimation* box = MeiTongBox.Get()) {
        // The box stands beside the face, apart from the lens the player drags.
        CanvasController* controller = CanvasController::Ins();
        if (Engine::Transform* parent = controller ? controller->toolParent.Get() : nullptr)
            box->transform()->SetParent(parent, false);
        box->transform()->SetLocalPosition(boxPosition);
        box->sceneObject()->SetActive(false);
    }
}

// Undoes a half-finished attempt before binding the new variant. The tweens are killed first,
// since a callback still pending could set `isReady` or change a sprite after the reset. In return
// mode the way to the next tool is closed here and opened again once both lenses are in.
void MeiTongTool::OnSelectCallback(int index) {
    if (MakeoverLinks::IsReturnTool()) MakeoverLinks::SetCanNextTool(false);
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    ToolKit::KillOwnTweens(*this);
    Collided = false;
    isReady = false;
    isDragging = false;
    if (Engine::SpriteRenderer* own = OwnSprite()) own->SetEnabled(false);
    if (layer) {
        ToolKit::SetShown(layer->meitongLeft.Get(), false);
        ToolKit::SetShown(layer->meitongRight.Get(), false);
        TakeSprite(layer->yanQiuRight.Get(), layer->meitongoriginal.Get());
        TakeSprite(layer->yanQiuLeft.Get(), layer->meitongoriginal.Get());
    }
    transform()->SetPosition(startPos);
    ClearDotLineRect();

    // One list serves both eyes, so the same index is stored under both keys. This has to precede
    // the base InitTool, and the dragged sprite is copied after it to show the new lens.
    StylePick::StoreVariant("_meitongRight_", v);
    StylePick::StoreVariant("_meitongLeft_", v);
    ToolBase::InitTool(nullptr);

    if (CanvasController* controller = CanvasController::Ins())
        if (Engine::Transform* parent = controller->toolParent.Get()) transform()->SetParent(parent);
    if (layer) {
        SetSpriteFrom(layer->meitongRight.Get());
        SetCircle(layer->yanQiuLeft.Get(), false);
    }
    // Outside main mode the lens is always dragged. In main mode it is dragged only when this is
    // not a return visit and the next-level button is hidden; with the button shown, for example,
    // the result is false and the sprites are swapped directly.
    const bool play =
        !ToolKit::MainMode() || (!MakeoverLinks::IsReturnTool() &&
                                 !MakeoverLinks::IsHudControlShown(MakeoverLinks::HudControl::NextLevelBtn));
    if (play) {
        ResetSide();
        MoveIn();
        return;
    }
    // Return mode, or the level's last step done with the strip open: the new lenses at once.
    if (layer) {
        TakeSprite(layer->yanQiuRight.Get(), layer->meitongRight.Get());
        TakeSprite(layer->yanQiuLeft.Get(), layer->meitongLeft.Get());
    }
    MakeoverLinks::SetCanNextTool(true);
}

// Makes the right eye the target again. Its circle has to be switched back on because Finish
// turned it off if an earlier pick got that far.
void MeiTongTool::ResetSide() {
    FinishCounter = 0;
    if (layer) {
        TakeSprite(layer->yanQiuRight.Get(), layer->meitongoriginal.Get());
        TakeSprite(layer->yanQiuLeft.Get(), layer->meitongoriginal.Get());
    }
    if (Engine::SkeletonAnimation* box = MeiTongBox.Get()) box->sceneObject()->SetActive(true);
    if (layer && layer->yanQiuRight) {
        layer->yanQiuRight->transform()->SetLocalScale({1, 1, 1});
        SetCircle(layer->yanQiuRight.Get(), true);
    }
}

// The scale is read now, before the sequence calls FocusResize, and decides only whether to wait
// for the zoom. The lens appears and becomes ready after 1 + 1 = 2 s when the stage must zoom, or
// after 1 s when it already has the scale or there is no stage. Its own move to `endPos` starts at
// that same moment and takes another second.
void MeiTongTool::MoveIn() {
    transform()->SetLocalPosition(kArrivalStart);
    Engine::Transform* stage = Stage();
    const bool mustZoom = stage && stage->localScale().x != kCameraScale;
    Engine::Sequence* arrival = ToolKit::OwnSequence(*this);
    arrival->AppendCallback([this] {
        ToolKit::PlayAnimation(MeiTongBox.Get(), "open", false);
        FocusResize(kCameraScale, 1, nullptr);
    });
    if (mustZoom) arrival->AppendInterval(1);
    arrival
        ->AppendCallback([this] {
            FocusOnLayer(layer && layer->yanBaiRight ? layer->yanBaiRight->transform() : nullptr, 1, nullptr,
                         true, true);
        })
        ->AppendInterval(1)
        ->AppendCallback([this] {
            transform()->SetLocalScale({kCarryScale, kCarryScale, kCarryScale});
            ToolKit::OwnMove(*this, nullptr, endPos, 1);
            if (Engine::SpriteRenderer* own = OwnSprite()) own->SetEnabled(true);
            isReady = true;
        });
    moveInSeq = arrival;
}

ContactTool::DragStyle MeiTongTool::Style() const {
    DragStyle style;
    style.guideOnPress = FinishCounter == 0;
    style.keepZ = true;
    return style;
}

// Picks the eyeball from `FinishCounter` and returns null after the second eye or while the circle
// is off, so an eye that has its lens can't be hit again.
Engine::Collider2D* MeiTongTool::ContactTarget() const {
    if (!layer || FinishCounter >= 2) return nullptr;
    Engine::SpriteRenderer* eyeball = FinishCounter == 0 ? layer->yanQiuRight.Get() : layer->yanQiuLeft.Get();
    auto* circle = eyeball ? eyeball->sceneObject()->Get<Engine::CircleCollider2D>() : nullptr;
    return circle && circle->enabled() ? circle : nullptr;
}

// The counter is raised before Finish, which therefore sees 1 for the right eye and 2 for the
// left.
void MeiTongTool::OnContact(Engine::Collider2D& other) {
    // Only this tool's own animations stop: the toasts, the HUD and the stage keep theirs.
    ToolKit::KillOwnTweens(*this);
    isDragging = false;
    ++FinishCounter;
    collider = other.sceneObject();
    Collided = true;
    Finish();
    ToolKit::PlaySoundOnce(sound);
}

// Plays the placement for the eye just touched, after switching off its collider. For the right
// eye the steps add up to 0.8 + 1 + 0.5 + 1 = 3.3 s until the lens waits for the left one. For the
// left eye they take 0.1 + 0.8 + 0.5 = 1.4 s, followed by the one-second exit.
void MeiTongTool::Finish() {
    if (Engine::SceneObject* touched = collider.Get())
        if (auto* c = touched->Get<Engine::Collider2D>()) c->SetEnabled(false);
    Engine::Sequence* placing = ToolKit::OwnSequence(*this);
    if (FinishCounter == 1) {
        placing
            ->AppendCallback([this] {
                transform()->SetPosition(
                    PositionOf(layer ? layer->meitongRight.Get() : nullptr, transform()->position()));
            })
            ->Append(ToolKit::OwnScale(*this, kPlaceScale, 0.8f))
            ->AppendCallback([this] {
                // The eyeball itself takes on the lens: it moves to the lens layer's position and
                // then gets its sprite, so the dragged sprite can be hidden and reused for the
                // other eye.
                if (layer && layer->yanQiuRight)
                    layer->yanQiuRight->transform()->SetPosition(
                        PositionOf(layer->meitongRight.Get(), layer->yanQiuRight->transform()->position()));
                HalfOpenUpEye();
                transform()->SetLocalPosition(kRightDone);
                if (Engine::SpriteRenderer* own = OwnSprite()) own->SetEnabled(false);
                if (layer) TakeSprite(layer->yanQiuRight.Get(), layer->meitongRight.Get());
                MakeoverLinks::VibrateOnce();
                transform()->SetLocalScale({kCarryScale, kCarryScale, kCarryScale});
                FocusOnLayer(layer && layer->yanBaiLeft ? layer->yanBaiLeft->transform() : nullptr, 1,
                             nullptr, true, true);
            })
            ->AppendInterval(1)
            ->AppendCallback([this] {
                OpenUpEye();
                ToolKit::PlayAnimation(MeiTongBox.Get(), "action1", false);
                // The left eye becomes a target only now, after the stage has had its second to
                // turn there and the eye is open.
                if (layer) SetCircle(layer->yanQiuLeft.Get(), true);
            })
            ->AppendInterval(0.5f)
            ->AppendCallback([this] {
                if (layer) SetSpriteFrom(layer->meitongLeft.Get());
                if (Engine::SpriteRenderer* own = OwnSprite()) own->SetEnabled(true);
                // The resting place is mirrored for the left eye: an `endPos` of (2, -3) becomes
                // (-2, -3).
                ToolKit::OwnMove(*this, nullptr, {-endPos.x, endPos.y, 0}, 1);
            })
            ->AppendInterval(1)
            ->AppendCallback([this] { Collided = false; });
    } else {
        // Reached with the counter at 2, so there is no further eye to prepare and `Collided`
        // stays true until the next pick clears it.
        ClearDotLineRect();
        placing
            ->Append(ToolKit::OwnMove(
                *this, nullptr,
                PositionOf(layer ? layer->meitongLeft.Get() : nullptr, transform()->position()), 0.1f))
            ->Append(ToolKit::OwnScale(*this, kPlaceScale, 0.8f))
            ->AppendCallback([this] {
                if (layer && layer->yanQiuLeft) {
                    layer->yanQiuLeft->transform()->SetPosition(
                        PositionOf(layer->meitongLeft.Get(), layer->yanQiuLeft->transform()->position()));
                    TakeSprite(layer->yanQiuLeft.Get(), layer->meitongLeft.Get());
                }
                MakeoverLinks::VibrateOnce();
                transform()->SetLocalPosition(kLeftDone);
                if (Engine::SpriteRenderer* own = OwnSprite()) own->SetEnabled(false);
                transform()->SetLocalScale({kCarryScale, kCarryScale, kCarryScale});
            })
            ->AppendInterval(0.5f)
            ->AppendCallback([this] {
                HalfOpenUpEye();
                FocusReset(1, nullptr);
                if (Engine::SkeletonAnimation* box = MeiTongBox.Get()) box->sceneObject()->SetActive(false);
                // The step is reported when the lens has arrived at `startPos`; the zoom back was
                // started just before and is not waited for.
                ToolKit::OwnMove(*this, nullptr, startPos, 1)->OnComplete(ToolKit::Bound(this, [this] {
                    ReportFinish();
                }));
            });
    }
    seq = placing;
}

void MeiTongTool::OnDestroy() {
    // The box lives apart from the tool; it goes with it. The outline is left to the next tool.
    if (Engine::SkeletonAnimation* box = MeiTongBox.Get()) Engine::SceneObject::Destroy(box->sceneObject());
}
