/*
 * Slides a one-line hint in and out of view by moving its own transform along local y. Open turns
 * a key into text and hands it to the UI manager; OnOpen fills the label and slides in, while
 * OnClose slides out first and lets the base class close only at the end. Both go through Slide,
 * and _sequence holds its current tween so that a newer slide or destruction can stop it.
 */
#include "game/makeover/steps_description_ui.h"

#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/ui_mgr.h"

ENGINE_COMPONENT(StepsDescriptionUI, "StepsDescriptionUI")

void StepsDescriptionUI::Describe(Engine::TypeBuilder<StepsDescriptionUI>& t) {
    t.Base<Core::Base::UI::BaseUI>().Field("descriptionText", &StepsDescriptionUI::descriptionText);
}

void StepsDescriptionUI::Open(const std::string& key) {
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) return;
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    const std::string text = lang ? lang->GetLocalizedValue(key) : key;
    mgr->OnOpen<StepsDescriptionUI>(Core::Base::UI::UIArgs::Of(text));
}

void StepsDescriptionUI::OnInit() {
    BaseUI::OnInit();
    Engine::Vector3 p = transform()->localPosition();
    transform()->SetLocalPosition({p.x, kAwayY + TopOffset(), p.z});
}

void StepsDescriptionUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    if (Engine::Text* text = descriptionText.Get()) {
        if (GPLocalizeMgr* lang = GPLocalizeMgr::Ins())
            if (auto font = lang->CurFont()) text->SetFont(font);
        text->SetText(args.GetString(0));
    }
    BaseUI::OnOpen(args);
    Slide(kShownY, false);
}

void StepsDescriptionUI::OnClose() {
    Slide(kAwayY, true);
}

void StepsDescriptionUI::OnDestroy() {
    if (Engine::Tween* slide = _sequence.Get()) slide->Kill();
}

void StepsDescriptionUI::Slide(float toY, bool thenClose) {
    if (Engine::Tween* running = _sequence.Get()) running->Kill();  // its end never runs
    Engine::Tween* slide = Engine::Tweens::LocalMoveY(transform(), toY + TopOffset(), kSlideSeconds);
    slide->SetEase(Engine::Ease::Linear)->SetTarget(this);
    if (thenClose) {
        // A weak handle is captured because the screen may be destroyed before the tween ends; Get
        // then gives null.
        Engine::Ref<StepsDescriptionUI> self(this);
        slide->OnComplete([self] {
            StepsDescriptionUI* hint = self.Get();
            if (!hint) return;
            if (Engine::Text* text = hint->descriptionText.Get()) text->SetText("");
            // The qualified call matters: a plain OnClose() would dispatch to the override above
            // and start the slide again.
            hint->BaseUI::OnClose();
        });
    }
    _sequence = slide;
}

float StepsDescriptionUI::TopOffset() const {
    auto* parent = dynamic_cast<const Engine::RectTransform*>(transform()->parent());
    const float height = parent ? parent->rect().height : 0;
    // The y constants suit a half height of 960. A parent 2400 high gives 1200 - 960 = 240, so the
    // shown place becomes 1325 + 240 = 1565; an unknown or zero height gives no shift.
    return height > 0 ? height / 2 - 960.0f : 0;
}
