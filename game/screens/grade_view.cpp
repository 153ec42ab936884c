/*
 * Shows the player's grade as a badge with a title, an arc and a marker, and animates it on the
 * result screen when experience is gained. The numbers come from GradeDataModel, whose event
 * OnInit subscribes to and OnDestroy leaves. In other places a gain simply redraws the badge. On
 * the result screen the badge grows, the arc counts up and the badge shrinks back; an upgrade
 * instead fills the arc, fades the badge out and plays the celebration before the redraw. Both
 * chains finish by closing the ray mask.
 */
#include "game/screens/grade_view.h"

#include <algorithm>
#include <string>

#include "game/core/fun.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/util.h"
#include "engine/anim/ease.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/upgrade_anim.h"

using namespace VivoZa::Scripts::UI::GradeView;

ENGINE_COMPONENT(GradeView, "GradeView")

namespace {

std::string GradeTitle(int grade) {
    const std::string key = "ID_" + std::to_string(GradeTitleNumber(grade));
    // Without a localisation manager the key itself, such as "ID_175" for grade 1, becomes the
    // title.
    if (auto* lang = GPLocalizeMgr::Ins()) return lang->GetLocalizedValue(key);
    return key;
}

const char* PositionName(Position p) {
    return p == Position::RoleFinishUI ? "RoleFinishUI" : "HomePageUI";
}

}  // namespace

void GradeView::Describe(Engine::TypeBuilder<GradeView>& t) {
    t.Base<Engine::Behaviour>()
        .Field("txtTitle", &GradeView::txtTitle)
        .Field("imgProgressbar", &GradeView::imgProgressbar)
        .Field("sliderMask", &GradeView::sliderMask)
        .Field("bodyRectTransform", &GradeView::bodyRectTransform)
        .Field("bodyCanvasGroup", &GradeView::bodyCanvasGroup)
        .Field("upgradeAnim", &GradeView::upgradeAnim)
        .Field("allGradeBgSprites", &GradeView::allGradeBgSprites)
        .Field("imgGradeBg", &GradeView::imgGradeBg)
        .Field("rectTransGradeBg", &GradeView::rectTransGradeBg)
        .Field("allGradeBgPosY", &GradeView::allGradeBgPosY);
}

// The badge is returned without OnInit having been called, so until the caller does that it has no
// position set and hears of no gains. Null means the template or its component was not found.
GradeView* GradeView::Create(Engine::Transform* parent) {
    auto prefab = Engine::Resources::Load<Engine::Prefab>(kTemplatePath);
    if (!prefab) {
        Engine::Log::Error("GradeView", Engine::Log::Cat("no badge template '", kTemplatePath, "'"));
        return nullptr;
    }
    Engine::SceneObject* o = Engine::Instantiate(*prefab, parent);
    GradeView* view = o ? o->Get<GradeView>() : nullptr;
    if (!view) Engine::Log::Error("GradeView", "the badge template carries no GradeView");
    return view;
}

// Maps the ratio linearly onto the part of the arc in use: 0 gives kArcFillStart, and 1 gives
// kArcFillStart plus kArcFillScale.
float GradeView::ArcFillOf(float value) {
    return std::clamp(value, 0.0f, 1.0f) * kArcFillScale + kArcFillStart;
}

// Clamped like the fill, so the marker and the arc stop at the same ratio.
float GradeView::MarkerAngleOf(float value) {
    return std::clamp(value, 0.0f, 1.0f) * kMarkerDegPerRatio + kMarkerStartDeg;
}

void GradeView::OnInit(Position position) {
    sceneObject()->SetActive(true);
    curPosition = position;
    if (txtTitle)
        if (auto* lang = GPLocalizeMgr::Ins()) txtTitle->SetFont(lang->CurFont());
    UpdateUI();
    // On the home screen the body is pinned to its parent's top left corner, 200 to the right and
    // 150 down, at 80 percent size. In the other place the template's own layout stays.
    if (curPosition == Position::HomePageUI && bodyRectTransform) {
        bodyRectTransform->SetAnchors({0, 1}, {0, 1});
        bodyRectTransform->SetAnchoredPosition({200, -150});
        bodyRectTransform->SetLocalScale({0.8f, 0.8f, 0.8f});
    }
    if (upgradeAnim) upgradeAnim->OnInit();
    // OnInit may run again on the same badge; a second subscription would start the animation
    // twice for one gain.
    if (!subscribed_) {
        GradeDataModel::Ins().OnExpRatioChanged.Add(
            Engine::Delegate<void(bool, float)>::Bind(this, &GradeView::OnExpRatioChanged));
        subscribed_ = true;
    }
}

void GradeView::UpdateUI() {
    Engine::Log::Error("GradeView", Engine::Log::Cat("UpdateUI==", txtTitle ? "False" : "True",
                                                     "==", PositionName(curPosition)));
    const int grade = GradeDataModel::Ins().CurGrade();
    if (txtTitle) txtTitle->SetText(GradeTitle(grade));
    SetProgress(GradeDataModel::Ins().CurExpRatio());
    // Grades count from 1 and the lists from 0. Where a list is too short for the grade, the
    // present background or height is left alone.
    const size_t i = static_cast<size_t>(grade - 1);
    if (imgGradeBg && i < allGradeBgSprites.size() && allGradeBgSprites[i]) {
        imgGradeBg->SetSprite(allGradeBgSprites[i]);
        // The size is taken from the sprite, so this has to follow setting it.
        imgGradeBg->SetNativeSize();
    }
    if (rectTransGradeBg && i < allGradeBgPosY.size())
        rectTransGradeBg->SetAnchoredPosition({0, allGradeBgPosY[i]});
}

void GradeView::SetProgress(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (imgProgressbar) imgProgressbar->SetFillAmount(ArcFillOf(value));
    if (sliderMask) sliderMask->SetLocalEulerAngles({0, 0, MarkerAngleOf(value)});
    Fun::Log(Engine::Log::Cat("grade ", GradeDataModel::Ins().CurGrade(), " exp ",
                              GradeDataModel::Ins().CurExp(), " ratio ", value));
}

void GradeView::OnExpRatioChanged(bool isUpgrade, float preExpRatio) {
    if (!txtTitle || !imgProgressbar || !imgGradeBg) return;
    // Just the result screen animates a gain, and a badge without a body has nothing to scale;
    // both other cases go straight to the new values.
    if (curPosition != Position::RoleFinishUI || !bodyRectTransform) {
        UpdateUI();
        return;
    }
    // The steps below run in later frames, when the badge may be gone, so the callbacks that touch
    // it capture this reference and test it first.
    Engine::Ref<GradeView> self(this);
    Engine::RectTransform* body = bodyRectTransform.Get();
    auto grow = Engine::Tweens::Scale(body, 1.4f, 0.7f);
    grow->SetEase(Engine::Ease::OutQuart);
    if (isUpgrade) grow->SetDelay(0.3f);

    if (!isUpgrade) {
        grow->OnComplete([self, preExpRatio] {
            if (!self) return;
            // The store already holds the gain, so its ratio is where the count ends. At grade 2,
            // going from 5 to 10 of the 15 needed runs the arc from 0.33 to 0.67.
            const float now = GradeDataModel::Ins().CurExpRatio();
            Util::TweenNumber(
                preExpRatio, now, 2,
                [self](float v) {
                    if (self) self->SetProgress(v);
                },
                [self] {
                    // The mask is closed on this early way out too, since the tween that would
                    // have closed it is not started.
                    if (!self || !self->bodyRectTransform) return Util::CloseRayMask();
                    Engine::Tweens::Scale(self->bodyRectTransform.Get(), 1.0f, 0.4f)
                        ->SetDelay(0.3f)
                        ->OnComplete([] { Util::CloseRayMask(); });
                },
                self.Get());
        });
        return;
    }

    // The model already holds the next grade and the carried rest, so the arc runs to a full 1
    // under the old title first. With 8 of 10 and a gain of 15 it goes from 0.8 to 1, and the last
    // UpdateUI then shows grade 2 at 13 of 15.
    grow->OnComplete([self, preExpRatio] {
        if (!self) return;
        Util::TweenNumber(
            preExpRatio, 1.0f, 2,
            [self](float v) {
                if (self) self->SetProgress(v);
            },
            [self] {
                if (!self || !self->bodyRectTransform) return Util::CloseRayMask();
                Engine::RectTransform* b = self->bodyRectTransform.Get();
                Engine::Tweens::Scale(b, 1.5f, 0.3f)->SetEase(Engine::Ease::InCubic)->OnComplete([self] {
                    if (!self || !self->bodyRectTransform) return Util::CloseRayMask();
                    // The shrink and the fade below start together and take half a second each.
                    // The end of the fade carries the sequence on, so the shrink needs no
                    // callback.
                    Engine::Tweens::Scale(self->bodyRectTransform.Get(), 1.0f, 0.5f);
                    auto finish = [self] {
                        if (!self) return Util::CloseRayMask();
                        // The body is scaled to nothing before its alpha returns to 1, or the old
                        // badge would show again under the celebration.
                        if (self->bodyRectTransform) self->bodyRectTransform->SetLocalScale({0, 0, 0});
                        if (self->bodyCanvasGroup) self->bodyCanvasGroup->SetAlpha(1);
                        // The celebration calls back twice (when its animation ends and when the
                        // new card lands): the badge refreshes both times, which is harmless.
                        auto done = [self] {
                            if (self) {
                                if (self->bodyRectTransform)
                                    self->bodyRectTransform->SetLocalScale({1, 1, 1});
                                self->UpdateUI();
                            }
                            Util::CloseRayMask();
                        };
                        // Without a celebration the last step is run directly; otherwise the badge
                        // would stay at zero scale and the mask would not be closed.
                        if (self->upgradeAnim)
                            self->upgradeAnim->Play(done);
                        else
                            done();
                    };
                    if (self->bodyCanvasGroup)
                        Engine::Tweens::Fade(self->bodyCanvasGroup.Get(), 0, 0.5f)->OnComplete(finish);
                    else
                        finish();
                });
            },
            self.Get());
    });
}

void GradeView::OnDestroy() {
    // The model lives as long as the process, so a delegate left behind would be called on a
    // destroyed badge. Binding the same object and method again is what identifies the entry to
    // remove.
    if (subscribed_)
        GradeDataModel::Ins().OnExpRatioChanged.Remove(
            Engine::Delegate<void(bool, float)>::Bind(this, &GradeView::OnExpRatioChanged));
    subscribed_ = false;
}
