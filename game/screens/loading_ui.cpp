/*
 * Drives the loading overlay and hands it to ResMgr as three callbacks: open, progress and close.
 * The open callback passes the loader's function in as the single screen argument. OnOpen stores
 * it, progress updates move the fill, and the tween that reaches 1 runs it. Closing is a separate
 * step that fades first, with fade_ marking a close under way.
 */
#include "game/screens/loading_ui.h"

#include <algorithm>
#include <exception>

#include "game/core/game_clock.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/util.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/links/screen_links.h"
#include "engine/core/static_init.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"

ENGINE_COMPONENT(LoadingUI, "LoadingUI")

void LoadingUI::Describe(Engine::TypeBuilder<LoadingUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("imgProgress", &LoadingUI::imgProgress)
        .Field("txtTips", &LoadingUI::txtTips)
        .Field("canvasGroup", &LoadingUI::canvasGroup);
}

void LoadingUI::OnInit() {
    BaseUI::OnInit();
    transform()->SetLocalPosition({0, 0, 0});
}

void LoadingUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    if (fade_) fade_->Kill();  // a close still fading must not hide this load
    fade_ = nullptr;
    if (canvasGroup) canvasGroup->SetAlpha(1);
    // A missing or differently typed argument gives null here, which also clears the callback left
    // from the previous open.
    const auto* cb = args.size() == 1 ? args.Get<std::function<void()>>(0) : nullptr;
    _animaEndCb = cb ? *cb : nullptr;
    if (imgProgress) imgProgress->SetFillAmount(0);
    // The upper bound is exclusive: 20, 21 or 22 can come out, never 23.
    tipKey_ = "ID_" + std::to_string(Util::Random(20, 23));
    GPLocalizeMgr::SetLocalizedText(txtTips.Get(), tipKey_);
    preOpenTime = Core::GameClock::Now();
    openedAt_ = Engine::Time::unscaledTime();
}

void LoadingUI::RunEndCallback() {
    if (!_animaEndCb) return;
    auto cb = _animaEndCb;  // the callback may reopen or close the overlay
    try {
        cb();
    } catch (const std::exception& e) {
        Engine::Log::Error("LoadingUI", Engine::Log::Cat("the end callback threw: ", e.what()));
    }
}

void LoadingUI::UpdateImgProgress(float progress) {
    // Clamping makes the exact comparisons with 1 below dependable: 1.2 becomes 1 and counts as
    // full, while 0.99 does not.
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // With no image there is no tween to wait for, so a full value runs the callback at once,
    // inside this call.
    if (!imgProgress) {
        if (p == 1.0f) RunEndCallback();
        return;
    }
    Engine::Tweens::FillAmount(imgProgress.Get(), p, kFillSeconds)
        ->OnComplete([self = Engine::Ref<LoadingUI>(this), p] {
            if (self && p == 1.0f) self->RunEndCallback();
        });
}

void LoadingUI::OnClose() {
    if (fade_) {
        Engine::Log::Info("LoadingUI", "already closing");
        return;
    }
    ScreenLinks::LogCustomEvent("loading", {{"wait", Engine::Time::unscaledTime() - openedAt_}});
    auto finish = [self = Engine::Ref<LoadingUI>(this)] {
        if (!self) return;
        // Cleared before the base close, so a later OnClose is not taken for a repeat.
        self->fade_ = nullptr;
        self->BaseUI::OnClose();
        // self is tested again because the base close may destroy this screen.
        if (self && self->txtTips) self->txtTips->SetText("");
    };
    if (!canvasGroup) {
        finish();
        return;
    }
    Engine::Tween* tween = Engine::Tweens::Fade(canvasGroup.Get(), 0.0f, kFadeSeconds);
    tween->OnComplete(finish);
    fade_ = tween;
}

void LoadingUI::InstallOverlay() {
    ResMgr::Overlay o;
    o.open = [](std::function<void()> onFull) {
        // The manager is looked up on each call, so installing at load does not need it to exist
        // yet.
        auto* mgr = Core::Mgrs::UIMgr::Ins();
        if (!mgr) return false;
        return mgr->OnOpen<LoadingUI>(Core::Base::UI::UIArgs::Of(std::move(onFull))) != nullptr;
    };
    o.progress = [](float progress) {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins())
            if (auto* ui = mgr->GetUI<LoadingUI>()) ui->UpdateImgProgress(progress);
    };
    o.close = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose<LoadingUI>();
    };
    ResMgr::SetDefaultOverlay(std::move(o));
}

ENGINE_ON_LOAD {
    LoadingUI::InstallOverlay();
}
