/*
 * Slides the panel in while counting the rate up, then sends the stars to the badge. The end of
 * the count links the two halves: it runs the caller's callback and starts the routine that
 * PlayFlyEffect returns. PlayFlyEffect only chooses the stars, and nothing moves until its routine
 * is started. OnReset puts the panel and text back to where Play begins.
 */
#include "game/screens/view_match_rate.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_root.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/match_rate_stars.h"
#include "game/core/links/model_links.h"

ENGINE_COMPONENT(VivoZa::Scripts::UI::ViewMatchRate, "ViewMatchRate")

namespace VivoZa::Scripts::UI {
namespace {

// Neighbouring stars get different curves, and the pattern repeats after five: k = 7 leaves 2 and
// gives OutBack, the same as star 2.
Engine::Ease CurveOf(int k) {
    switch (k % 5) {
        case 0:
            return Engine::Ease::OutCubic;
        case 1:
            return Engine::Ease::OutQuart;
        case 2:
            return Engine::Ease::OutBack;
        case 3:
            return Engine::Ease::OutCirc;
        default:
            return Engine::Ease::OutQuint;
    }
}

// Free of the view: the routine runs on the application root and may outlive the screen, so it
// holds only weak handles.
Engine::Routine FlyStars(std::vector<Engine::Ref<Engine::Transform>> stars,
                         Engine::Ref<Engine::Transform> origin, Engine::Vector3 target,
                         std::function<void()> finishCb) {
    // If the origin has gone by the time the routine runs, the stars burst from the zero point.
    const Engine::Vector3 from = origin ? origin->position() : Engine::Vector3{};
    for (auto& star : stars) {
        if (!star) continue;
        star->SetPosition(from);
        const float s = Util::Random(0.8f, 1.0f);
        star->SetLocalScale({s, s, s});
        star->sceneObject()->SetActive(true);
        // The burst point takes z 0, whatever the origin's depth.
        const Engine::Vector3 burst{from.x + Util::Random(-4.0f, 4.0f), from.y + Util::Random(-4.0f, 4.0f),
                                    0};
        Engine::Tweens::Move(star.Get(), burst, 0.3f);
    }
    // As long as the burst moves, so they have ended before the flights below take over the same
    // axes.
    co_await Engine::Wait::Seconds(0.3);

    for (size_t k = 0; k < stars.size(); ++k) {
        Engine::Ref<Engine::Transform> star = stars[k];
        if (!star) continue;
        // Between 0.5 and 1.3 s. The final wait of 1.3 s matches the longest flight, so raising
        // this range means raising that wait too.
        const float duration = 1.0f + Util::Random(-0.5f, 0.3f);
        const bool curveOnY = Util::Random(0, 2) == 0;
        // Each axis has its own tween because each needs its own easing. They share one duration,
        // so the star reaches both coordinates together.
        Engine::Tween* linear =
            curveOnY ? static_cast<Engine::Tween*>(Engine::Tweens::MoveX(star.Get(), target.x, duration))
                     : static_cast<Engine::Tween*>(Engine::Tweens::MoveY(star.Get(), target.y, duration));
        Engine::Tween* curved =
            curveOnY ? static_cast<Engine::Tween*>(Engine::Tweens::MoveY(star.Get(), target.y, duration))
                     : static_cast<Engine::Tween*>(Engine::Tweens::MoveX(star.Get(), target.x, duration));
        if (linear) linear->SetEase(Engine::Ease::Linear);
        if (curved) {
            curved->SetEase(CurveOf(static_cast<int>(k)));
            // Only the curved tween carries the landing step, so it runs once per star. Tweens
            // still on the star are ended before it is hidden.
            curved->OnComplete([star] {
                if (!star) return;
                Engine::Tweens::KillTarget(star.Get());
                star->sceneObject()->SetActive(false);
            });
        }
    }
    co_await Engine::Wait::Seconds(1.3);
    if (finishCb) finishCb();
}

}  // namespace

void ViewMatchRate::Describe(Engine::TypeBuilder<ViewMatchRate>& t) {
    t.Base<Engine::Behaviour>()
        .Field("rectTransform", &ViewMatchRate::rectTransform)
        .Field("txtMatchRate", &ViewMatchRate::txtMatchRate)
        .Field("allStar", &ViewMatchRate::allStar)
        .Field("originTrans", &ViewMatchRate::originTrans);
}

void ViewMatchRate::Play(int matchRate, Engine::Vector3 gradeCardPos, std::function<void()> finishCb) {
    if (ModelLinks::IsDIY()) return;
    if (rectTransform) {
        Engine::Vector2 p = rectTransform->anchoredPosition();
        // A panel 300 wide starts at x -300; its y is kept.
        rectTransform->SetAnchoredPosition({-rectTransform->rect().width, p.y});
        Engine::Tweens::AnchorPosX(rectTransform.Get(), 0.0f, SlideDuration);
    }
    Engine::Ref<ViewMatchRate> self(this);
    // The cast cuts off the fraction, so 86.9 still reads "86%" and the text does not run ahead of
    // the count.
    Util::TweenNumber(
        0.0f, static_cast<float>(matchRate), CountDuration,
        [self](float value) {
            if (self && self->txtMatchRate)
                self->txtMatchRate->SetText(Engine::Log::Cat(static_cast<int>(value), "%"));
        },
        [self, matchRate, gradeCardPos, finishCb] {
            // Called before the view is checked, so it does not depend on the view. The check has
            // to follow it, since the callback may itself close the screen.
            if (finishCb) finishCb();
            if (!self) return;
            Engine::Routine stars = self->PlayFlyEffect(matchRate, gradeCardPos, nullptr);
            if (GameRoot* root = GameRoot::Ins())
                root->StartRoutine(std::move(stars));
            else
                self->StartRoutine(std::move(stars));
        },
        this);
}

void ViewMatchRate::OnReset() {
    if (rectTransform) {
        Engine::Vector2 p = rectTransform->anchoredPosition();
        rectTransform->SetAnchoredPosition({-rectTransform->rect().width, p.y});
    }
    if (txtMatchRate) txtMatchRate->SetText("0%");
}

Engine::Routine ViewMatchRate::PlayFlyEffect(int matchRate, Engine::Vector3 gradeCardPos,
                                             std::function<void()> finishCb) {
    // Keeps the range copied below inside allStar. A rate of 80 asks for 10 stars; with 8 in the
    // list, 8 fly and a warning is logged.
    const int n = std::min<int>(FlyingStarCount(matchRate), static_cast<int>(allStar.size()));
    if (n < FlyingStarCount(matchRate))
        Engine::Log::Warning("ViewMatchRate", Engine::Log::Cat("only ", allStar.size(), " stars for ",
                                                               FlyingStarCount(matchRate)));
    lastFlyingCount_ = n;
    // The routine gets its own copy of the handles, so it needs nothing from the view while it
    // runs.
    std::vector<Engine::Ref<Engine::Transform>> flying(allStar.begin(), allStar.begin() + n);
    return FlyStars(std::move(flying), originTrans, gradeCardPos, std::move(finishCb));
}

}  // namespace VivoZa::Scripts::UI
