/*
 * Runs one button of a list in which at most one is meant to stand raised. OnInit records the two
 * heights and subscribes to the selection event; a tap then goes through OnBodyClick to UnFold or
 * Fold. UnFold announces this button, and the other buttons hear that through OnBGBtnSelected and
 * lower themselves, so the buttons need no list of each other.
 */
#include "game/makeover/bg_select_btn.h"

#include "game/core/config_mgr.h"
#include "game/core/event_mgr.h"
#include "game/core/object_extension.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

ENGINE_COMPONENT(VivoZa::Scripts::UI::BGSelectBtn, "BGSelectBtn")

namespace VivoZa::Scripts::UI {

using Handler = Core::EventMgr::Handler;

void BGSelectBtn::Describe(Engine::TypeBuilder<BGSelectBtn>& t) {
    t.Base<Engine::Behaviour>()
        .Field("btnBody", &BGSelectBtn::btnBody)
        .Field("spriteIcon", &BGSelectBtn::spriteIcon)
        .Field("spriteRoleBg", &BGSelectBtn::spriteRoleBg)
        .Field("imgBorder", &BGSelectBtn::imgBorder)
        .Field("imgIcon", &BGSelectBtn::imgIcon)
        .Field("spriteNormal", &BGSelectBtn::spriteNormal)
        .Field("spriteHighLight", &BGSelectBtn::spriteHighLight)
        .Field("bodyTrans", &BGSelectBtn::bodyTrans)
        .Field("imgSubscript", &BGSelectBtn::imgSubscript)
        .Field("BGIndex", &BGSelectBtn::BGIndex);
}

void BGSelectBtn::OnInit() {
    sceneObject()->SetActive(true);
    if (btnBody) ObjectExtension::BindEvent(btnBody.Get(), [this] { OnBodyClick(); });
    // The lowered height is read from the body's current place, so OnInit must run while the
    // button is down. A body at -40 gets a raised height of 60.
    unSelectPosY = bodyTrans ? bodyTrans->anchoredPosition().y : 0;
    selectedPosY = unSelectPosY + kRaise;
    if (imgIcon) imgIcon->SetSprite(spriteIcon);
    if (imgSubscript) {
        const bool holidayOn = Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday == 1;
        imgSubscript->SetActive(IsActivity() && holidayOn);
    }
    Core::EventMgr::Ins().RegHandler(Core::ECapture::OnBGBtnSelected,
                                     Handler::Bind(this, &BGSelectBtn::OnBGBtnSelected), this);
}

void BGSelectBtn::OnBodyClick() {
    if (isSelected) {
        Fold();
        Core::EventMgr::Ins().Notify(Core::ECapture::OnBGBtnCancel);
    } else {
        UnFold();
    }
}

// Flips the flag rather than setting it, so it must be called on a lowered button only.
void BGSelectBtn::UnFold() {
    isSelected = !isSelected;
    if (bodyTrans) {
        // The tween may finish after the button is destroyed; the Ref then reads null and the
        // frame is left alone.
        Engine::Ref<BGSelectBtn> self(this);
        Engine::Tweens::AnchorPosY(bodyTrans.Get(), selectedPosY, AnimaDuration)->OnComplete([self] {
            if (BGSelectBtn* me = self.Get(); me && me->imgBorder)
                me->imgBorder->SetSprite(me->spriteHighLight);
        });
    }
    // Sent without waiting for the slide. This button's own handler gets the event too and skips
    // it by comparing pointers.
    Core::EventMgr::Ins().Notify(Core::ECapture::OnBGBtnSelected, Core::EventMsg::Of(this));
}

void BGSelectBtn::Fold() {
    isSelected = !isSelected;
    if (!bodyTrans) return;
    Engine::Ref<BGSelectBtn> self(this);
    Engine::Tweens::AnchorPosY(bodyTrans.Get(), unSelectPosY, AnimaDuration)->OnComplete([self] {
        if (BGSelectBtn* me = self.Get(); me && me->imgBorder) me->imgBorder->SetSprite(me->spriteNormal);
    });
}

void BGSelectBtn::OnBGBtnSelected(const Core::EventMsg& msg) {
    BGSelectBtn* const* button = msg.Get<BGSelectBtn*>(0);
    // The isSelected test is needed because Fold flips the flag: on a lowered button it would mark
    // it as raised.
    if (button && *button != this && isSelected) Fold();
}

}  // namespace VivoZa::Scripts::UI
