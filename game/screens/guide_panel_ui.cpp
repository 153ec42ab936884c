#include "game/screens/guide_panel_ui.h"

#include "engine/anim/ease.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/core/static_init.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"
#include "game/core/ui_mgr.h"

ENGINE_COMPONENT(GuidePanelUI, "GuidePanelUI")

void GuidePanelUI::Describe(Engine::TypeBuilder<GuidePanelUI>& t) {
    t.Base<Core::Base::UI::BaseUI>().Field("guideImage", &GuidePanelUI::guideImage);
}

void GuidePanelUI::OnInit() {
    BaseUI::OnInit();
    _sequence = nullptr;
}

void GuidePanelUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    const std::string tool = ScreenLinks::CurToolName();
    if (!tool.empty() && Engine::Prefs::GetInt(tool, 0) == 1) return;
    BaseUI::OnOpen(args);
    if (_sequence) _sequence->Kill();
    ShowPicture(tool);
    Engine::Sequence* s = Engine::Sequence::Create();
    s->Append(
        Engine::Tweens::Scale(transform(), Engine::Vector3{1, 1, 0}, 0.5f)->SetEase(Engine::Ease::OutBack));
    _sequence = s;
}

void GuidePanelUI::ShowPicture(const std::string& name) {
    if (!guideImage) return;
    std::shared_ptr<Engine::Sprite> picture = ScreenLinks::LoadSprite(kSpriteGroup, name);
    guideImage->SetSprite(picture);
    if (picture) lastPicture_ = std::move(picture);
}

void GuidePanelUI::OnClose() {
    if (_sequence) _sequence->Kill();
    Engine::Sequence* s = Engine::Sequence::Create();
    s->Append(
         Engine::Tweens::Scale(transform(), Engine::Vector3{0, 0, 0}, 0.5f)->SetEase(Engine::Ease::OutBack))
        ->AppendCallback([self = Engine::Ref<GuidePanelUI>(this)] {
            if (!self) return;
            self->_sequence = nullptr;
            if (self->guideImage) self->guideImage->SetSprite(nullptr);
            self->BaseUI::OnClose();
        });
    _sequence = s;
}

void GuidePanelUI::InstallLinks() {
    MakeoverLinks::hooks().openGuidePanel = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<GuidePanelUI>();
    };
    MakeoverLinks::hooks().closeGuidePanel = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose<GuidePanelUI>();
    };
    MakeoverLinks::hooks().setGuidePicture = [](const std::string& name) {
        auto* mgr = Core::Mgrs::UIMgr::Ins();
        GuidePanelUI* guide = mgr ? mgr->GetUI<GuidePanelUI>() : nullptr;
        if (guide && guide->activeSelf() && guide->guideImage) guide->ShowPicture(name);
    };
}

ENGINE_ON_LOAD {
    GuidePanelUI::InstallLinks();
}
