/*
 * Plays the celebration as two cooperating flows: a timed coroutine that brings up the cover and
 * swaps the titles, and the skeleton's completion event, which clears the screen and drops the
 * card in. OnInit has to run before Play, because it records the card's resting place and
 * subscribes to the skeleton. Play stores the callback and raises playing_, and
 * OnUpgradeSpineComplete lowers it once the card has landed. The coroutine can outlive the view,
 * so it looks at its handle again after each wait.
 */
#include "game/screens/upgrade_anim.h"

#include <string>

#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/grade_data_model.h"

using namespace VivoZa::Scripts::UI::GradeView;

ENGINE_COMPONENT(UpgradeAnim, "UpgradeAnim")

namespace {

// Number 175 gives the key "ID_175". Without a localisation manager the key itself becomes the
// title, so the text is not left empty.
std::string TitleOf(int number) {
    const std::string key = "ID_" + std::to_string(number);
    if (auto* lang = GPLocalizeMgr::Ins()) return lang->GetLocalizedValue(key);
    return key;
}

// Switches the component's whole scene object, not just the component. Null is accepted, which
// lets the callers pass unset references without testing them.
void Show(Engine::Component* c, bool shown) {
    if (!c) return;
    if (shown)
        ObjectExtension::SetShow(c->sceneObject());
    else
        ObjectExtension::SetHide(c->sceneObject());
}

}  // namespace

void UpgradeAnim::Describe(Engine::TypeBuilder<UpgradeAnim>& t) {
    t.Base<Engine::Behaviour>()
        .Field("canvasGroupBgBlack", &UpgradeAnim::canvasGroupBgBlack)
        .Field("txtTitleMoveIn", &UpgradeAnim::txtTitleMoveIn)
        .Field("txtTitleMoveOut", &UpgradeAnim::txtTitleMoveOut)
        .Field("upgradeAnim", &UpgradeAnim::upgradeAnim)
        .Field("bodyRectTransform", &UpgradeAnim::bodyRectTransform);
}

// The prefix is "leve", without a final "l", and must stay so, because the skeleton's animations
// are looked up by this exact name.
std::string UpgradeAnim::AnimationName(int grade) {
    return "leve" + std::to_string(grade);
}

void UpgradeAnim::OnInit() {
    // Read while the card is at rest. OnUpgradeSpineComplete later moves the card to y -1400, so
    // reading it during a drop would record a wrong landing place.
    if (bodyRectTransform) originPos = bodyRectTransform->anchoredPosition();
    if (canvasGroupBgBlack) {
        canvasGroupBgBlack->SetAlpha(0);
        Show(canvasGroupBgBlack.Get(), false);
    }
    // A skeleton without a state leaves subscribed_ false, so a later OnInit can still subscribe.
    // Once it is true, a repeated call adds no second pair of handlers.
    if (upgradeAnim && upgradeAnim->state() && !subscribed_) {
        upgradeAnim->state()->onComplete.Add(Engine::Delegate<void(Engine::TrackEntry&)>::Keyed(
            "UpgradeAnim.complete", [this](Engine::TrackEntry&) { OnUpgradeSpineComplete(); }, this));
        upgradeAnim->state()->onStart.Add(Engine::Delegate<void(Engine::TrackEntry&)>::Keyed(
            "UpgradeAnim.start", [this](Engine::TrackEntry&) { OnUpgradeSpineStart(); }, this));
        subscribed_ = true;
    }
    // Nothing of the celebration shows until it plays.
    Show(upgradeAnim.Get(), false);
    for (Engine::Text* t : {txtTitleMoveIn.Get(), txtTitleMoveOut.Get()}) {
        if (!t) continue;
        Show(t, false);
        if (auto* lang = GPLocalizeMgr::Ins()) t->SetFont(lang->CurFont());
    }
    // The celebration covers the whole screen above every screen: it lives on the root canvas,
    // with a sorting of its own.
    if (auto* canvas = sceneObject()->GetInParent<Engine::Canvas>()) {
        Engine::Canvas* root = canvas->rootCanvas();
        // Nothing moves when this object is itself the root canvas or already lies directly under
        // it, so running OnInit again is harmless to the hierarchy.
        if (root && root->sceneObject() != sceneObject() && transform()->parent() != root->transform()) {
            transform()->SetParent(root->transform(), false);
            if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) {
                // Anchors at opposite corners with no extra size and no offset make the rectangle
                // exactly as large as the root canvas.
                rt->SetAnchors({0, 0}, {1, 1});
                rt->SetSizeDelta({0, 0});
                rt->SetAnchoredPosition({0, 0});
            }
        }
    }
}

void UpgradeAnim::Play(std::function<void()> finishCb) {
    // Stored before the routine starts, because without a skeleton the routine calls the
    // completion itself and needs the callback by then.
    SpineFinishCb = std::move(finishCb);
    playing_ = true;
    Engine::Behaviour* host = GameRoot::Ins();
    if (!host || !host->sceneObject()->activeInHierarchy()) host = this;
    host->StartRoutine(PlayRoutine(Engine::Ref<UpgradeAnim>(this)));
}

Engine::Routine UpgradeAnim::PlayRoutine(Engine::Ref<UpgradeAnim> self) {
    if (!self) co_return;
    // Read once, before the first wait, so both titles and the animation name belong to the same
    // grade even if the stored one changes meanwhile.
    const int grade = GradeDataModel::Ins().CurGrade();
    Show(self->canvasGroupBgBlack.Get(), true);
    Show(self->upgradeAnim.Get(), false);
    if (self->canvasGroupBgBlack) Engine::Tweens::Fade(self->canvasGroupBgBlack.Get(), 1, 0.2f);
    co_await Engine::Wait::Seconds(0.2);
    if (!self) co_return;

    if (self->txtTitleMoveIn) self->txtTitleMoveIn->SetText(TitleOf(GradeTitleNumber(grade)));
    // For grade 3 the outgoing title's key is "ID_176".
    if (self->txtTitleMoveOut) self->txtTitleMoveOut->SetText(TitleOf(grade + 173));
    Show(self->upgradeAnim.Get(), true);
    if (self->upgradeAnim && self->upgradeAnim->valid()) {
        self->upgradeAnim->SetAnimation(0, AnimationName(grade), false);
    } else {
        // Without its skeleton the celebration still ends, so the badge and input come back.
        Engine::Log::Error("UpgradeAnim", "no celebration skeleton: finishing at once");
        self->OnUpgradeSpineComplete();
    }
    Show(self->txtTitleMoveIn.Get(), false);
    Show(self->txtTitleMoveOut.Get(), false);
    co_await Engine::Wait::Seconds(0.4);
    if (!self) co_return;
    Show(self->txtTitleMoveOut.Get(), true);
    co_await Engine::Wait::Seconds(1.0);
    if (!self) co_return;
    Show(self->txtTitleMoveOut.Get(), false);
    co_await Engine::Wait::Seconds(0.55);
    if (!self) co_return;
    // Comes 1.95 s after the animation starts (0.4 + 1.0 + 0.55). The routine does not hide this
    // title again.
    Show(self->txtTitleMoveIn.Get(), true);
}

void UpgradeAnim::OnUpgradeSpineComplete() {
    // Runs while the cover is still up. The callback is kept, not cleared, because the landing
    // below calls it a second time.
    if (SpineFinishCb) SpineFinishCb();
    if (canvasGroupBgBlack) {
        canvasGroupBgBlack->SetAlpha(0);
        Show(canvasGroupBgBlack.Get(), false);
    }
    Show(upgradeAnim.Get(), false);
    Show(txtTitleMoveIn.Get(), false);
    Show(txtTitleMoveOut.Get(), false);
    // With no card there is no landing to wait for, so the celebration ends here and the callback
    // has run just once.
    if (!bodyRectTransform) {
        playing_ = false;
        return;
    }
    Engine::RectTransform* card = bodyRectTransform.Get();
    ObjectExtension::SetShow(card->sceneObject());
    card->SetAnchoredPosition({0, -1400});
    card->SetLocalScale({2, 2, 2});
    Engine::Tweens::AnchorPos(card, originPos, 0.5f);
    Engine::Ref<UpgradeAnim> self(this);
    // Both tweens last 0.5 s, so the end of the scaling also stands for the end of the move.
    // playing_ is lowered before the callback, which therefore sees playing() as false.
    Engine::Tweens::Scale(card, 1.0f, 0.5f)->OnComplete([self] {
        if (!self) return;
        self->playing_ = false;
        if (self->SpineFinishCb) self->SpineFinishCb();
    });
}
