/*
 * Runs a one-tap gift popup as a chain of animations. Opening starts the idle loops and binds the
 * egg; the tap cracks the egg, sends the icons out one after another and turns in the collect
 * button, whose finished turn stores the shown key and binds the closing tap. The two bound flags
 * keep each handler from being added twice on the same instance.
 */
#include "game/screens/holiday_ui.h"

#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(HolidayUI, "HolidayUI")

namespace {

void SortOnHint(Engine::SceneObject* o) {
    if (!o) return;
    if (auto* canvas = o->Get<Engine::Canvas>()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(HolidayUI::kHintSortingOrder);
    }
}

}  // namespace

void HolidayUI::Describe(Engine::TypeBuilder<HolidayUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("hdGuang", &HolidayUI::hdGuang)
        .Field("eggBtn", &HolidayUI::eggBtn)
        .Field("egg", &HolidayUI::egg)
        .Field("hdIcons", &HolidayUI::hdIcons)
        .Field("btnGetObj", &HolidayUI::btnGetObj);
}

void HolidayUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    SortOnHint(sceneObject());
    if (btnGetObj) SortOnHint(btnGetObj->sceneObject());
    // The screen can be opened again on the same instance, and a second binding would run the
    // whole tap reaction twice.
    if (eggBtn && !eggBound_) {
        ObjectExtension::BindEvent(eggBtn.Get(), [this] { OnClickEgg(); });
        eggBound_ = true;
    }
    if (egg && egg->state()) egg->state()->SetAnimation(0, "daiji", true);
    // Each loop restarts from the starting angle after half a turn, so the glow has to look the
    // same at 180 degrees for the restart not to show.
    if (hdGuang)
        Engine::Tweens::LocalRotate(hdGuang->transform(), {0, 0, -180}, 3.0f)
            ->SetEase(Engine::Ease::Linear)
            ->SetLoops(-1, Engine::LoopType::Restart);
}

void HolidayUI::OnClickEgg() {
    if (eggBtn) ObjectExtension::SetHide(eggBtn->sceneObject());
    if (egg && egg->state()) {
        Engine::TrackEntry* crack = egg->state()->SetAnimation(0, "dianji_1", false);
        // The second clip is chained from the first one's completion. The callback holds a Ref to
        // the graphic, which may be gone by then.
        if (crack)
            crack->onComplete.Add([g = Engine::Ref<Engine::SkeletonGraphic>(egg.Get())](Engine::TrackEntry&) {
                if (g && g->state()) g->state()->SetAnimation(0, "dianji_2", false);
            });
    }
    if (hdIcons) {
        const auto& icons = hdIcons->sceneObject()->children();
        for (size_t i = 0; i < icons.size(); ++i) {
            // Targets are 290 apart: x = -430, -140, 150, 440 for four icons. Each start comes 0.8
            // of a move after the one before, so moves overlap: the first runs from 0.70 to 0.85
            // s, the second from 0.82 s. The last icon's longer 0.2 s also stretches its delay, to
            // 1.18 s as the fourth.
            const float d = i + 1 == icons.size() ? 0.2f : 0.15f;
            const float fi = static_cast<float>(i);
            Engine::Tweens::LocalMove(icons[i]->transform(), {-430 + 290 * fi, 400, 0}, d)
                ->SetEase(Engine::Ease::OutBack)
                ->SetDelay(d * fi * 0.8f + 0.7f);
        }
    }
    if (btnGetObj) {
        Engine::SceneObject* button = btnGetObj->sceneObject();
        ObjectExtension::SetShow(button);
        Engine::Tweens::LocalRotate(button->transform(), {0, 0, 0}, 1.0f)
            ->OnComplete([self = Engine::Ref<HolidayUI>(this)] {
                if (!self || !self->btnGetObj || self->collectBound_) return;
                self->collectBound_ = true;
                // The key is written here and not on the collecting tap, so leaving the game
                // before the turn ends keeps it unset, while leaving after it counts as shown.
                Engine::Prefs::SetInt(kShownKey, 1);
                ObjectExtension::BindEvent(self->btnGetObj.Get(), [s = self] {
                    if (s) s->OnCollect();
                });
            });
        if (auto* image = button->Get<Engine::Image>())
            Engine::Tweens::Fade(image, 1.0f, 1.0f)->SetEase(Engine::Ease::OutBack)->SetDelay(1.5f);
        if (auto* label = button->GetInChildren<Engine::Text>(true))
            Engine::Tweens::Fade(label, 1.0f, 1.0f)->SetEase(Engine::Ease::OutBack)->SetDelay(1.5f);
    }
}

void HolidayUI::OnCollect() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnClose<HolidayUI>();
    else
        CloseSelf();
}
