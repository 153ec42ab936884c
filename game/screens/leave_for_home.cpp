#include "game/screens/leave_for_home.h"

#include "game/core/base_ui.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/time.h"
#include "engine/io/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/guide_panel_ui.h"

void LeaveForHome::Start(Core::Base::UI::BaseUI& window, Engine::RectTransform* panel,
                         std::function<void()> openHome) {
    if (leaving_) return;
    leaving_ = true;
    openHome_ = std::move(openHome);
    window.StartRoutine(Run(window, Engine::Ref<Engine::RectTransform>(panel)));
}

void LeaveForHome::Stop(Core::Base::UI::BaseUI& window) {
    leaving_ = false;
    openHome_ = nullptr;
    if (still_.shown()) HideStill(window);
}

Engine::Routine LeaveForHome::Run(Core::Base::UI::BaseUI& window, Engine::Ref<Engine::RectTransform> panel) {
    GuidePanelUI::LetGoOfPictures();  // read ahead for her next step; the shown one stays
    Engine::Resources::UnloadUnusedAssets();
    co_await Engine::Wait::Frame();  // the driver frees them at the end of a frame
    if (!leaving_) co_return;
    if (ShowStill(window, panel.Get())) {
        co_await Engine::Wait::Frame();  // she goes a frame after the still first shows
        if (!leaving_) co_return;
        if (CanvasController* c = CanvasController::Ins()) {
            // Her step goes first, as leaving ends it anyway: nothing works on her once she has gone.
            c->KillStepTweens();
            c->DestoryTool();
            c->LetGoOfCharacter();
        }
        co_await Engine::Wait::Frame();
        if (!leaving_) co_return;
    }
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->Prewarm(Core::ScreenType::HomePageUI);
    const double until = Engine::Time::realtimeSinceStartup() + kHomeWaitSeconds;
    for (;;) {
        auto* mgr = Core::Mgrs::UIMgr::Ins();
        if (!mgr || mgr->PrewarmArrived(Core::ScreenType::HomePageUI) ||
            Engine::Time::realtimeSinceStartup() >= until)
            break;
        co_await Engine::Wait::Frame();
        if (!leaving_) co_return;
    }
    leaving_ = false;
    std::function<void()> openHome = std::move(openHome_);
    openHome_ = nullptr;
    if (openHome) openHome();
}

bool LeaveForHome::ShowStill(Core::Base::UI::BaseUI& window, Engine::RectTransform* panel) {
    Engine::Transform* dimAt = window.transform()->Find("Dim");
    Engine::Image* dim = dimAt ? dimAt->sceneObject()->Get<Engine::Image>() : nullptr;
    if (!dim || !panel) return false;
    // The window grows to the screen with its dim made clear and its body flat: the still is the
    // game as it shows now, and lies over all of it.
    dimColour_ = dim->color();
    Engine::Color clear = dimColour_;
    clear.a = 0;
    dim->SetColor(clear);
    Engine::Tweens::KillTarget(panel);  // its pop-in would grow it back
    panel->SetLocalScale({0, 0, 0});
    ObjectExtension::SetShow(window.sceneObject());
    if (still_.Show(*dim, "LeaveStill")) return true;
    HideStill(window);
    return false;
}

void LeaveForHome::HideStill(Core::Base::UI::BaseUI& window) {
    still_.Drop();
    ObjectExtension::SetHide(window.sceneObject());
    if (Engine::Transform* dimAt = window.transform()->Find("Dim"))
        if (Engine::Image* dim = dimAt->sceneObject()->Get<Engine::Image>(); dim && dimColour_.a > 0)
            dim->SetColor(dimColour_);
}
