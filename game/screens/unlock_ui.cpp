/*
 * Plays a character's entrance and hands over to the makeover. OnOpen starts the Entrance routine
 * and picks the greeting from a stored flag per character. The routine moves the banners and the
 * stage node, then closes this screen and opens MainUI. OnClose slides the banners away and only
 * then starts the game; closing_ lets that happen once per opening.
 */
#include "game/screens/unlock_ui.h"

#include "game/core/gp_localize_mgr.h"
#include "game/core/gp_localized_components.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/role_bg_control.h"
#include "game/screens/main_ui.h"

using Engine::Log::Cat;

namespace VivoZa::Scripts::UI {

ENGINE_COMPONENT(UnlockUI, "UnlockUI")

void UnlockUI::Describe(Engine::TypeBuilder<UnlockUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("wishViewTrans", &UnlockUI::wishViewTrans)
        .Field("nameViewTrans", &UnlockUI::nameViewTrans)
        .Field("txtName", &UnlockUI::txtName)
        .Field("txtProfession", &UnlockUI::txtProfession)
        .Field("txtWish", &UnlockUI::txtWish)
        .Field("screenOutVec", &UnlockUI::screenOutVec);
}

void UnlockUI::OnInit() {
    BaseUI::OnInit();
    transform()->SetLocalPosition({0, 0, 0});
    if (nameViewTrans) nameHome_ = nameViewTrans->anchoredPosition();
    if (wishViewTrans) wishHome_ = wishViewTrans->anchoredPosition();
}

void UnlockUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    closing_ = false;
    // An Entrance left from an earlier opening would move the same banners and stage node as the
    // new one.
    StopAllRoutines();
    StartRoutine(Entrance());
    if (RoleBGControl* bg = RoleBGControl::Ins()) bg->SetCurBgColor(Util::ToColor(kStageColour));
    CanvasController* c = CanvasController::Ins();
    // Without a name there is no key for the flag, so greeting and log are skipped; the entrance
    // is already running.
    if (!c || c->curCharacterName.empty()) return;
    const std::string key = c->curCharacterName + kEnterKeySuffix;
    // Read before it is set below; a key that was never stored counts as 0, a first entrance.
    const bool first = Engine::Prefs::GetInt(key, 0) == 0;
    Greet(first);
    if (first) {
        MakeoverLinks::LogCustomEvent("unlock",
                                      {{"role", c->curCharacterName}, {"num", c->curCharacterIndex}});
        Engine::Prefs::SetInt(key, 1);
        Engine::Prefs::Save();
    }
}

void UnlockUI::Greet(bool firstEntrance) {
    Engine::Text* label = txtName.Get();
    if (!label) return;
    const char* key = firstEntrance ? kNewClientKey : kWelcomeBackKey;
    // The label's own localiser writes its key when it first starts: it gets the same key.
    if (auto* localized = label->sceneObject()->Get<GPLocalizedText>()) localized->key = key;
    GPLocalizeMgr::SetLocalizedText(label, key);
}

Engine::Routine UnlockUI::Entrance() {
    if (Engine::RectTransform* banner = nameViewTrans.Get()) {
        banner->SetAnchoredPosition(nameHome_);
        Engine::Tweens::AnchorPos(banner, nameHome_ + screenOutVec, kSlideIn)->SetEase(Engine::Ease::OutBack);
    }
    if (Engine::RectTransform* banner = wishViewTrans.Get()) {
        banner->SetAnchoredPosition(wishHome_);
        Engine::Tweens::AnchorPos(banner, wishHome_ + screenOutVec, kSlideIn)
            ->SetDelay(0.2f)
            ->SetEase(Engine::Ease::OutBack);
    }
    CanvasController* c = CanvasController::Ins();
    Engine::Ref<Engine::Transform> base = c ? c->curLevelBase : Engine::Ref<Engine::Transform>();
    Engine::Vector3 S{1, 1, 1};
    if (Engine::Transform* b = base.Get()) {
        // The scale is kept before enlarging, as the shrink at the end returns to it: 0.7 grows to
        // 0.98 and goes back to 0.7.
        S = b->localScale();
        b->SetLocalScale(S * kBigScale);
        b->SetLocalPosition({kStartX, 0, 0});
    } else {
        Engine::Log::Error("UnlockUI", "no stage to bring the character in on");
    }
    co_await Engine::Wait::Seconds(kWaitBefore);
    // The stage node may have been destroyed during a wait, so the Ref is checked again after each
    // one.
    if (Engine::Transform* b = base.Get()) {
        b->sceneObject()->SetActive(true);
        Engine::Tweens::LocalMove(b, Engine::Vector3{0, 0, 0}, kSlideIn);
    }
    // The hold counts from the start of the slide, so she stands still for 2.0 - 0.5 = 1.5 s
    // before shrinking.
    co_await Engine::Wait::Seconds(kHold);
    Engine::Ref<UnlockUI> self(this);
    auto settled = [self] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) {
            mgr->OnClose<UnlockUI>();
            mgr->OnOpen<MainUI>(Core::Base::UI::UIArgs::Of(true));
        } else if (UnlockUI* ui = self.Get()) {
            ui->OnClose();
        }
    };
    if (Engine::Transform* b = base.Get()) {
        Engine::Tweens::Scale(b, S, kShrink)->SetEase(Engine::Ease::Linear)->OnComplete(settled);
    } else {
        // With no stage to shrink, the hand-over runs directly, so the screen does not stay open.
        settled();
    }
}

void UnlockUI::OnClose() {
    // A second close during the slide-out would run done again and start the game twice.
    if (closing_) return;
    closing_ = true;
    StopAllRoutines();
    Engine::Ref<UnlockUI> self(this);
    auto done = [self] {
        if (CanvasController* c = CanvasController::Ins()) c->StartGame();
        if (RoleBGControl* bg = RoleBGControl::Ins()) bg->RandomRoleBGColor();
        if (UnlockUI* ui = self.Get()) ui->BaseUI::OnClose();
    };
    // The target is an absolute x, unlike the entrance, which adds screenOutVec to the template
    // place.
    if (nameViewTrans) Engine::Tweens::AnchorPosX(nameViewTrans.Get(), screenOutVec.x, 1.0f);
    if (wishViewTrans) {
        // done hangs on the wish banner because it ends last, after 0.2 + 1.0 s.
        Engine::Tweens::AnchorPosX(wishViewTrans.Get(), screenOutVec.x, 1.0f)
            ->SetDelay(0.2f)
            ->OnComplete(done);
    } else {
        done();
    }
}

}  // namespace VivoZa::Scripts::UI
