#include "game/screens/notification_mgr_ui.h"

#include "game/core/gp_localize_mgr.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(NotificationMgrUI, "NotificationMgrUI")

void NotificationMgrUI::Describe(Engine::TypeBuilder<NotificationMgrUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("msgText", &NotificationMgrUI::msgText)
        .Field("notchSize", &NotificationMgrUI::notchSize);
}

void NotificationMgrUI::OnInit() {
    // Made to be shown at once: no base initialisation (which would hide it).
    ins_ = this;
}

void NotificationMgrUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    if (sequence_) sequence_->Kill();
    transform()->SetLocalPosition({0, 50, 0});
    if (msgText) {
        if (auto* lang = GPLocalizeMgr::Ins()) msgText->SetFont(lang->CurFont());
        msgText->SetText(args.GetString(0));
    }
    Engine::Transform* t = transform();
    Engine::Sequence* s = Engine::Sequence::Create();
    s->AppendInterval(2.0f)
        ->Append(Engine::Tweens::LocalMoveY(t, -(250 + notchSize), AnimDuration))
        ->AppendInterval(3.0f)
        ->Append(Engine::Tweens::LocalMoveY(t, 50, AnimDuration))
        ->SetEase(Engine::Ease::OutBack)
        ->SetTarget(this)
        // The close waits for the sequence's own end: the eased timeline reaches its last
        // item early (OutBack overshoots and is held at the end), the sequence ends at 8 s.
        ->OnComplete([self = Engine::Ref<NotificationMgrUI>(this)] {
            if (!self) return;
            self->sequence_ = nullptr;
            if (auto* mgr = Core::Mgrs::UIMgr::Ins())
                mgr->OnClose<NotificationMgrUI>();
            else
                self->CloseSelf();
        });
    sequence_ = s;
}
