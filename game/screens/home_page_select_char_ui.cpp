/*
 * Lists the unlocked roster characters as toggle cards and starts the picked one on OK. OnOpen
 * clears the old cards and requests the icon atlas; BuildList runs when that load answers, with or
 * without an atlas. Each card's toggle leads to OnValueChanged, which stores the roster index that
 * OnClickOKBtn reads. A generation number ties each load to its opening.
 */
#include "game/screens/home_page_select_char_ui.h"

#include "game/core/config_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/home_character_card.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/setting_ui.h"

ENGINE_COMPONENT(SelectCharUI, "SelectCharUI")

namespace {

constexpr const char* kModule = "SelectCharUI";

using HomeCharacterCard::ChildObject;

void SetShown(Engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void SelectCharUI::Describe(Engine::TypeBuilder<SelectCharUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("iconTemplate", &SelectCharUI::iconTemplate)
        .Field("content", &SelectCharUI::content)
        .Field("panel", &SelectCharUI::panel)
        .Field("toggleGroup", &SelectCharUI::toggleGroup)
        .Field("btnOK", &SelectCharUI::btnOK)
        .Field("btnClose", &SelectCharUI::btnClose);
}

void SelectCharUI::OnInit() {
    BaseUI::OnInit();
    if (btnOK) ObjectExtension::BindEvent(btnOK.Get(), [this] { OnClickOKBtn(); });
    if (btnClose)
        ObjectExtension::BindEvent(btnClose.Get(), [this] {
            if (auto* mgr = Core::Mgrs::UIMgr::Ins())
                mgr->OnClose<SelectCharUI>();
            else
                CloseSelf();
        });
}

void SelectCharUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    SettingUI::GetMouseButtonOnUse = false;
    if (Engine::RectTransform* p = panel.Get()) {
        p->SetLocalScale({0, 0, 1});
        Engine::Tweens::Scale(p, Engine::Vector3{0.9f, 0.9f, 1}, 0.3f);
    }
    if (content) {
        // Walking from the last child keeps the remaining indices valid if a destroyed card leaves
        // the list at once.
        for (int i = content->childCount() - 1; i >= 0; --i) {
            Engine::SceneObject* card = content->GetChild(i)->sceneObject();
            card->SetActive(false);
            Engine::SceneObject::Destroy(card);
        }
    }
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) rt->SetAnchoredPosition({0, 0});
    // -1 means nothing picked. It stays so when the current character is not among the cards, and
    // OK then turns it into 0.
    curCharIndex = -1;
    CanvasController* controller = CanvasController::Ins();
    const std::string preselected = controller ? controller->curCharacterName : std::string();

    const int generation = ++openGeneration_;
    Engine::Ref<SelectCharUI> self(this);
    auto build = [self, generation, preselected](std::shared_ptr<Engine::SpriteAtlas> atlas) {
        SelectCharUI* ui = self.Get();
        // Drops an answer that comes after the window is gone, reopened or hidden. Without the
        // generation test, opening twice during one load would add every card twice.
        if (!ui || ui->openGeneration_ != generation || !ui->activeSelf()) return;
        ui->finishIconSpriteAtlas = std::move(atlas);
        ui->BuildList(preselected);
    };
    if (ResMgr* loader = ResMgr::Ins()) {
        // Success and failure share build, so a failed load still gives a usable list, only with a
        // null atlas.
        loader->LoadCommonAsset<Engine::SpriteAtlas>("FinishIcon", build, [build] {
            Engine::Log::Error(kModule, "the FinishIcon atlas could not be had: the list has no pictures");
            build(nullptr);
        });
    } else {
        build(nullptr);
    }
}

void SelectCharUI::BuildList(const std::string& preselected) {
    const auto& roster = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
    std::vector<Engine::SceneObject*> cards;
    for (const auto& role : roster)
        if (HomePageUI::IsCharUnlocked(role.JueseName))
            if (Engine::SceneObject* card = AddIcon(role.JueseName)) cards.push_back(card);
    // A second pass, so that all cards exist before one is switched on. Without a controller the
    // preselected name is blank and matches no named card.
    for (Engine::SceneObject* card : cards)
        if (Engine::Toggle* toggle = ObjectExtension::GetCom<Engine::Toggle>(card, "Toggle"))
            toggle->SetIsOn(card->name() == preselected);
}

Engine::SceneObject* SelectCharUI::AddIcon(const std::string& iconName) {
    Engine::Ref<SelectCharUI> self(this);
    return HomeCharacterCard::Make(
        {iconTemplate.Get(), content.Get(), toggleGroup.Get(), finishIconSpriteAtlas}, iconName, false,
        [self, iconName](bool on, Engine::SceneObject* card) {
            if (SelectCharUI* ui = self.Get()) ui->OnValueChanged(on, iconName, card);
        },
        kModule);
}

// An index into the whole roster, not into the cards shown: with A, B, C in the roster and only A
// and C unlocked, picking C stores 2. Switching a card off changes its look but keeps the stored
// index.
void SelectCharUI::OnValueChanged(bool ison, const std::string& charName, Engine::SceneObject* iconGo) {
    if (!iconGo) return;
    SetShown(ChildObject(iconGo, "BackSelect"), ison);
    SetShown(ChildObject(iconGo, "Background"), !ison);
    if (!ison) return;
    const auto& roster = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
    for (size_t i = 0; i < roster.size(); ++i)
        if (roster[i].JueseName == charName) curCharIndex = static_cast<int>(i);
}

void SelectCharUI::OnClickOKBtn() {
    const auto& roster = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
    // With five characters, -1 and 7 both become 0. For an empty roster 0 is no valid index
    // either, so the check below must come before the lookup.
    if (curCharIndex < 0 || static_cast<size_t>(curCharIndex) >= roster.size()) curCharIndex = 0;
    if (roster.empty()) {
        Engine::Log::Error(kModule, "OK: the roster is empty");
        return;
    }
    const std::string name = roster[static_cast<size_t>(curCharIndex)].JueseName;
    if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
    if (CanvasController* c = CanvasController::Ins()) c->LoadCharacterFromIndex(curCharIndex);
    MakeoverLinks::LogCustomEvent("change", {});
    MakeoverLinks::LogCustomEvent("change1", {{"charName", name}});
    // This closes the window whose method is running, so nothing after it reads a member.
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) {
        mgr->OnClose<HomePageUI>();
        mgr->OnClose<SelectCharUI>();
    }
    MakeoverLinks::ShowBanner();
}

void SelectCharUI::OnClose() {
    BaseUI::OnClose();
    finishIconSpriteAtlas.reset();
    SettingUI::GetMouseButtonOnUse = true;
}
