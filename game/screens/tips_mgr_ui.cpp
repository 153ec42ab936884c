/*
 * Shows short messages as toasts, one after another. ShowTip starts a pooled toast, or queues the
 * text in waiting_ while shown_ is still up. When a toast's sequence ends, it goes back to the
 * pool and calls ShowNext, which starts the next queued text. The layer registers itself as Util's
 * tips presenter in OnInit and withdraws in OnDestroy; a hook installed at load opens it.
 */
#include "game/screens/tips_mgr_ui.h"

#include "game/core/audio_manager.h"
#include "game/core/clear_band.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/object_pool.h"
#include "game/core/util.h"
#include "engine/anim/sequence.h"
#include "engine/anim/ui_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include <algorithm>
#include "engine/core/static_init.h"
#include "game/core/links/makeover_links.h"
#include "game/core/ui_mgr.h"

ENGINE_COMPONENT(Tip, "Tip")
ENGINE_COMPONENT(TipsMgrUI, "TipsMgrUI")

void Tip::Describe(Engine::TypeBuilder<Tip>& t) {
    t.Base<Engine::Behaviour>()
        .Field("txt", &Tip::txt)
        .Field("rectTrans", &Tip::rectTrans)
        .Field("canvasGroup", &Tip::canvasGroup)
        .Field("startPoint", &Tip::startPoint);
}

void Tip::OnInit(const std::string& msg, std::function<void()> done) {
    sceneObject()->SetActive(true);
    ObjectExtension::SetShow(sceneObject());
    if (txt) {
        if (auto* lang = GPLocalizeMgr::Ins()) txt->SetFont(lang->CurFont());
        txt->SetText(msg);
    }
    if (rectTrans) {
        rectTrans->SetAnchoredPosition(startPoint);
        // Sized to its words, then moved to where its rise covers no button.
        const Engine::Canvas* canvas = Engine::Canvas::NearestTo(sceneObject());
        // A nested canvas is swapped for its root, so the corner points and the scale factor below
        // come from the same canvas.
        if (canvas && canvas->rootCanvas()) canvas = canvas->rootCanvas();
        if (Engine::UISystem* ui = Engine::UISystem::TryCurrent(); ui && canvas) {
            // The layout must run before rect() is read, or the box could still have its size from
            // before the new text.
            ui->RunLayout();
            const Engine::Rect r = rectTrans->rect();
            const Engine::Vector2 lo =
                canvas->WorldToScreenPoint(rectTrans->TransformPoint(Engine::Vector3(r.min())));
            const Engine::Vector2 hi =
                canvas->WorldToScreenPoint(rectTrans->TransformPoint(Engine::Vector3(r.max())));
            const float scale = canvas->scaleFactor();
            const Engine::Rect box{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x),
                                   std::abs(hi.y - lo.y)};
            // The box and the rise go in as screen units, so the answer is divided by the scale to
            // get canvas units: at scale 2 the rise is 240, and a result of -100 puts the toast at
            // y = 600 - 50 = 550.
            const float by = ClearBand::Find(
                box, kRise * scale, transform()->parent() ? transform()->parent()->sceneObject() : nullptr);
            rectTrans->SetAnchoredPosition({startPoint.x, startPoint.y + by / scale});
        }
    }
    if (canvasGroup) {
        canvasGroup->SetAlpha(0);
        Engine::Tweens::Fade(canvasGroup.Get(), 1.0f, 0.5f);
    }
    // The fade-in above runs beside this sequence, not in it. A missing part is replaced by an
    // interval of equal length, so the end comes after 2.5 + 0.5 + 0.5 s either way.
    Engine::Sequence* s = Engine::Sequence::Create();
    if (rectTrans)
        s->Append(Engine::Tweens::AnchorPosY(rectTrans.Get(), rectTrans->anchoredPosition().y + kRise,
                                             AnimDuration));
    else
        s->AppendInterval(AnimDuration);
    s->AppendInterval(0.5f);
    if (canvasGroup)
        s->Append(Engine::Tweens::Fade(canvasGroup.Get(), 0.0f, 0.5f));
    else
        s->AppendInterval(0.5f);
    // The toast is collected before done runs, so the ShowTip that done can lead to may take the
    // same object again. done runs even if the toast is gone.
    s->SetTarget(this)->OnComplete([self = Engine::Ref<Tip>(this), done = std::move(done)] {
        if (self) ObjectPool::Ins().CollectObject(self->sceneObject());
        if (done) done();
    });
}

bool Tip::showing() const {
    return sceneObject()->activeSelf();
}

void Tip::OnCollect() {
    if (txt) txt->SetText("");
}

void TipsMgrUI::Describe(Engine::TypeBuilder<TipsMgrUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("tipTemplate", &TipsMgrUI::tipTemplate)
        .Field("tipSound", &TipsMgrUI::tipSound);
}

void TipsMgrUI::OnInit() {
    // The layer stays up from start-up on: no base initialisation (which would hide it).
    ins_ = this;
    transform()->SetLocalPosition({0, 0, 0});
    Util::SetTipsPresenter([](const std::string& msg) {
        if (TipsMgrUI* layer = TipsMgrUI::Ins()) layer->ShowTip(msg);
    });
}

void TipsMgrUI::OnDestroy() {
    // If a second layer has run OnInit since, ins_ names that one and its presenter must stay.
    if (ins_.Get() == this) {
        ins_ = nullptr;
        Util::SetTipsPresenter(nullptr);
    }
}

void TipsMgrUI::ShowTip(const std::string& msg) {
    if (!tipTemplate) {
        Engine::Log::Error("TipsMgrUI", "no toast template");
        return;
    }
    // One at a time: toasts stacked over each other read as neither.
    if (shown_ && shown_->showing()) {
        // With "A" up, asking for "A", "B" and "B" again leaves only one "B" waiting.
        const bool known = (shown_->txt && shown_->txt->text() == msg) ||
                           std::find(waiting_.begin(), waiting_.end(), msg) != waiting_.end();
        if (!known) waiting_.push_back(msg);
        return;
    }
    Engine::SceneObject* templateObject = tipTemplate->sceneObject();
    Engine::SceneObject* obj =
        ObjectPool::Ins().CreateObject(templateObject->name(), templateObject, transform(), {0, 0, 0});
    Tip* tip = obj ? obj->Get<Tip>() : nullptr;
    if (!tip) {
        Engine::Log::Error("TipsMgrUI", "the toast template carries no Tip");
        return;
    }
    shown_ = tip;
    tip->OnInit(msg, [self = Engine::Ref<TipsMgrUI>(this)] {
        if (self) self->ShowNext();
    });
    // A queued toast sounds when its turn comes, not when it is asked for.
    if (auto* audio = AudioManager::Ins()) audio->PlaySoundOnce(tipSound);
}

void TipsMgrUI::ShowNext() {
    shown_ = nullptr;
    if (waiting_.empty()) return;
    // Copied, because pop_front destroys the string that front() refers to.
    const std::string next = waiting_.front();
    waiting_.pop_front();
    ShowTip(next);
}

void TipsMgrUI::InstallLinks() {
    // The manager is looked up when the hook is called, not at load; without one the call does
    // nothing.
    MakeoverLinks::hooks().openTipsLayer = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<TipsMgrUI>();
    };
}

ENGINE_ON_LOAD {
    TipsMgrUI::InstallLinks();
}
