#include "game/screens/main_ui.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/host/host_bridge.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/eye_follow.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/tool_base.h"
#include "game/makeover/tool_select_panel.h"
#include "game/screens/capture_ui.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/level_finish_ui.h"
#include "game/screens/progress_item.h"
#include "game/screens/quit_game_ui.h"
#include "game/core/links/screen_links.h"
#include "game/screens/setting_ui.h"
#include "game/screens/title_ui.h"
#include "game/services/ads_manager.h"

ENGINE_COMPONENT(VivoZa::Scripts::UI::MainUI, "MainUI")

using Engine::Log::Cat;
using HudControl = MakeoverLinks::HudControl;

namespace VivoZa::Scripts::UI {

namespace {

constexpr const char* kModule = "MainUI";
constexpr const char* kStepTitleKey = "ID_3350";  // "STEP {0}"
constexpr const char* kStepTitleFallback = "STEP {0}";
constexpr const char* kDiyTitle = "DIY";

std::string Localized(const char* key, const char* fallback) {
    const GPLocalizeMgr* mgr = GPLocalizeMgr::Ins();
    if (!mgr) return fallback;
    auto it = mgr->localizedText.find(key);
    return it == mgr->localizedText.end() || it->second.empty() ? std::string(fallback) : it->second;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void SetLabel(Engine::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

Core::Mgrs::UIMgr* Screens() {
    return Core::Mgrs::UIMgr::Ins();
}

void CloseScreen(Core::ScreenType type) {
    if (auto* mgr = Screens()) mgr->OnClose(type);
}

// The textures of a destroyed tool go at once on small devices.
void CollectGarbage() {
    Engine::Resources::UnloadUnusedAssets();
}

Engine::SceneObject* ObjectOf(Engine::Component* c) {
    return c ? c->sceneObject() : nullptr;
}

// The strip when it exists and is open.
ToolSelectPanel* OpenStrip() {
    ToolSelectPanel* strip = ToolSelectPanel::Get();
    return strip && strip->activeSelf() ? strip : nullptr;
}

// Runs a callback set by another module; what it throws is logged, the button goes on.
void RunCallback(const std::function<void()>& callback, const char* name) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat(name, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error(kModule, Cat(name, " threw"));
    }
}

}  // namespace

ENGINE_ON_LOAD {
    MainUI::InstallLinks();
}

MainUI::MainUI() = default;

MainUI::~MainUI() = default;

void MainUI::Describe(Engine::TypeBuilder<MainUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("bottomBar", &MainUI::bottomBar)
        .Field("nextToolBtn", &MainUI::nextToolBtn)
        .Field("lastToolBtn", &MainUI::lastToolBtn)
        .Field("nextLevelBtn", &MainUI::nextLevelBtn)
        .Field("btnSetting", &MainUI::btnSetting)
        .Field("btnHome", &MainUI::btnHome)
        .Field("titleUI", &MainUI::titleUI)
        .Field("diytitleUi", &MainUI::diytitleUi)
        .Field("titleTxt", &MainUI::titleTxt)
        .Field("photoBtn", &MainUI::photoBtn)
        .Field("topViewTrans", &MainUI::topViewTrans)
        .Field("bottomViewTrans", &MainUI::bottomViewTrans)
        .Field("btnUnLockAllTool", &MainUI::btnUnLockAllTool)
        .Field("unLockAllToolPulse", &MainUI::unLockAllToolPulse);
}

// ---- links --------------------------------------------------------------------------------------

namespace {

Engine::SceneObject* ControlObject(MainUI& hud, HudControl control) {
    switch (control) {
        case HudControl::NextToolBtn:
            return ObjectOf(hud.nextToolBtn.Get());
        case HudControl::LastToolBtn:
            return ObjectOf(hud.lastToolBtn.Get());
        case HudControl::NextLevelBtn:
            return ObjectOf(hud.nextLevelBtn.Get());
        case HudControl::PhotoBtn:
            return hud.photoBtn.Get();
        case HudControl::DiyTitleUi:
            return ObjectOf(hud.diytitleUi.Get());
        case HudControl::TitleUi:
            return ObjectOf(hud.titleUI.Get());
    }
    return nullptr;
}

}  // namespace

void MainUI::InstallLinks() {
    MakeoverLinks::Hooks& h = MakeoverLinks::hooks();
    h.openMainUI = [] {
        if (auto* mgr = Screens())
            mgr->OnOpen<MainUI>();
        else
            Engine::Log::Error(kModule, "no UIMgr: the HUD cannot open");
    };
    h.openMainUIFlyIn = [] {
        if (auto* mgr = Screens())
            mgr->OnOpen<MainUI>(Core::Base::UI::UIArgs::Of(true));
        else
            Engine::Log::Error(kModule, "no UIMgr: the HUD cannot open");
    };
    h.diyTitleInitTile = [](int level) {
        if (MainUI* hud = Ins(); hud && hud->diytitleUi) hud->diytitleUi->InitTile(level);
    };
    h.diyResetItem = [](int step) {
        if (MainUI* hud = Ins(); hud && hud->diytitleUi) hud->diytitleUi->ResetItem(step);
    };
    h.diyTitleSetPos = [] {
        if (MainUI* hud = Ins(); hud && hud->diytitleUi) hud->diytitleUi->SetPos();
    };
    h.hudTopBandDepth = []() -> std::optional<float> {
        MainUI* hud = Ins();
        return hud ? hud->TopBandDepth() : std::nullopt;
    };
    h.updateTitle = [] {
        if (MainUI* hud = Ins()) hud->UpdateTitle();
    };
    h.titleInitTile = [](int level) {
        if (MainUI* hud = Ins(); hud && hud->titleUI) hud->titleUI->InitTile(level);
    };
    h.titleSetItemFinished = [](int tool) {
        if (MainUI* hud = Ins(); hud && hud->titleUI) hud->titleUI->SetItemFinished(tool);
    };
    h.setTitleStepText = [](const std::string& text) {
        if (MainUI* hud = Ins(); hud && hud->titleUI) SetLabel(hud->titleUI->curTitleTxt.Get(), text);
    };
    h.onClickNextLevelBtn = [] {
        if (MainUI* hud = Ins())
            hud->OnClickNextLevelBtn();
        else
            Engine::Log::Error(kModule, "the level ended before the HUD was opened");
    };
    h.setReturnTool = [](bool on) {
        if (MainUI* hud = Ins()) hud->isReturnTool = on;
    };
    h.setHudControlShown = [](HudControl control, bool shown) {
        if (MainUI* hud = Ins()) SetShown(ControlObject(*hud, control), shown);
    };
    h.isHudControlShown = [](HudControl control) {
        MainUI* hud = Ins();
        return hud && IsShown(ControlObject(*hud, control));
    };
    h.setMbFinishCallback = [](std::function<void()> callback) {
        if (MainUI* hud = Ins()) hud->mbFinishCallbcak = std::move(callback);
    };
    h.setZsFinishCallback = [](std::function<void()> callback) {
        if (MainUI* hud = Ins()) hud->zsFinishCallbcak = std::move(callback);
    };
    h.diySetItemFinished = [](int step) {
        if (MainUI* hud = Ins(); hud && hud->diytitleUi) hud->diytitleUi->SetItemFinished(step);
    };
    h.diyHilightItem = [](int step) {
        if (MainUI* hud = Ins(); hud && hud->diytitleUi) hud->diytitleUi->HilightItem(step);
    };
    h.isReturnTool = [] {
        MainUI* hud = Ins();
        return hud && hud->isReturnTool;
    };
    h.showUnlockAllTool = [] {
        if (MainUI* hud = Ins()) hud->ShowUnLockAllToolTool();
    };
    h.hideUnlockAllTool = [] {
        // Only a shown button: its hide writes a line of its own.
        if (MainUI* hud = Ins();
            hud && hud->btnUnLockAllTool && IsShown(hud->btnUnLockAllTool->sceneObject()))
            hud->HideUnLockAllToolTool();
    };
    h.setCanNextTool = [](bool on) {
        if (MainUI* hud = Ins()) hud->isCanNextTool = on;
    };
    h.setStepIcon = [](const std::string& toolName, const std::string& iconName) {
        MainUI* hud = Ins();
        TitleUI* bar = hud ? hud->titleUI.Get() : nullptr;
        if (!bar) return;
        for (const Engine::Ref<ProgressItem>& item : bar->itemList) {
            ProgressItem* p = item.Get();
            if (!p || p->sceneObject()->name() != toolName) continue;
            // The new icon keeps the look the step had: the step under way stays current.
            const ProgressItem::Look look = p->look();
            p->InitItem(iconName);
            if (look == ProgressItem::Look::Current) p->HilightCurItem();
            if (look == ProgressItem::Look::Finished) p->SetFinished();
        }
    };
}

bool MainUI::IsShown(Engine::SceneObject* object) {
    if (!object || !object->activeSelf()) return false;
    Engine::Vector3 s = object->transform()->localScale();
    return s.x != 0 && s.y != 0;
}

void MainUI::SetShown(Engine::SceneObject* object, bool shown) {
    if (!object) return;
    if (shown) {
        object->SetActive(true);
        // A control some other code hid by scale comes back whole.
        Engine::Vector3 s = object->transform()->localScale();
        if (s.x == 0 || s.y == 0) ObjectExtension::SetShow(object);
    } else {
        object->SetActive(false);
    }
}

bool MainUI::IsNextLevelBtnShown() const {
    return IsShown(ObjectOf(nextLevelBtn.Get()));
}

CanvasController* MainUI::Controller() {
    // The controller of the running scene; a test scene may have made a new one since OnInit.
    if (CanvasController* c = CanvasController::Ins()) canvasController = c;
    return canvasController.Get();
}

// ---- screen -------------------------------------------------------------------------------------

void MainUI::OnInit() {
    BaseUI::OnInit();
    ins_ = Engine::Ref<MainUI>(this);
    SetIsCache(true);
    canvasController = CanvasController::Ins();
    transform()->SetLocalPosition({0, 0, 0});

    auto bind = [](Engine::Button* button, ObjectExtension::Action action, const char* name) {
        if (button)
            ObjectExtension::BindEvent(button, std::move(action));
        else
            Engine::Log::Error(kModule, Cat("the template has no ", name));
    };
    bind(
        nextLevelBtn.Get(), [this] { OnClickNextLevelBtn(); }, "nextLevelBtn");
    bind(
        nextToolBtn.Get(), [this] { OnClickNextToolBtn(); }, "nextToolBtn");
    bind(
        lastToolBtn.Get(), [this] { OnClickLastToolBtn(); }, "lastToolBtn");
    bind(
        btnSetting.Get(), [this] { OnClickSettingBtn(); }, "btnSetting");
    bind(
        btnHome.Get(), [this] { OnClickBackBtn(); }, "btnHome");
    bind(
        btnUnLockAllTool.Get(), [this] { OnClickUnLockAllToolBtn(); }, "btnUnLockAllTool");
    if (photoBtn)
        ObjectExtension::BindEvent(photoBtn.Get(), [this] { OnPhotoBtn(); });
    else
        Engine::Log::Error(kModule, "the template has no photoBtn");

    // Hidden quietly: the unlock button has not been offered yet.
    if (Engine::SceneObject* unlock = ObjectOf(btnUnLockAllTool.Get())) unlock->SetActive(false);
}

void MainUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    // The title reads the level under way from the first frame on: the HUD flies in before
    // the first tool starts, and an empty plate would show for the whole flight.
    CanvasController* c = Controller();
    if (c && c->isDIY)
        SetLabel(titleTxt.Get(), kDiyTitle);
    else if (c && c->curLevel)
        SetLabel(titleTxt.Get(), StepTitle(c->curLevelIndex));
    else
        SetLabel(titleTxt.Get(), "");
    const bool* fly = args.size() == 1 ? args.Get<bool>(0) : nullptr;
    if (fly && *fly) FlyInto();
}

void MainUI::OnClose() {
    BaseUI::OnClose();
    HideUnLockAllToolTool();
}

void MainUI::FlyInto() {
    Engine::RectTransform* top = topViewTrans.Get();
    Engine::RectTransform* bottom = bottomViewTrans.Get();
    // A fly-in still under way ends first, so its groups' resting places are the ones kept.
    if (top) Engine::Tweens::KillTarget(top, true);
    if (bottom) Engine::Tweens::KillTarget(bottom, true);
    if (top) {
        topHome_ = top->anchoredPosition();
        top->SetAnchoredPosition({0, kFlyDistance});
        Engine::Tweens::AnchorPos(top, topHome_, kFlyDuration);
    }
    if (bottom) {
        bottomHome_ = bottom->anchoredPosition();
        bottom->SetAnchoredPosition({0, -kFlyDistance});
        Engine::Tweens::AnchorPos(bottom, bottomHome_, kFlyDuration);
    }
}

std::optional<float> MainUI::TopBandDepth() const {
    Engine::RectTransform* top = topViewTrans.Get();
    if (!top || !sceneObject()->activeInHierarchy() || !top->sceneObject()->activeInHierarchy())
        return std::nullopt;
    const Engine::Canvas* canvas = Engine::Canvas::NearestTo(top->sceneObject());
    if (!canvas) return std::nullopt;
    Engine::Vector3 corners[4];
    top->GetWorldCorners(corners);
    // Measured from the group's own top edge, so a fly-in under way gives the resting depth.
    const float topEdge = canvas->WorldToScreenPoint(corners[1]).y;
    float lowest = topEdge;
    for (int i = 0; i < top->childCount(); ++i) {
        Engine::Transform* child = top->GetChild(i);
        auto* rect = child ? child->sceneObject()->Get<Engine::RectTransform>() : nullptr;
        if (!rect || !child->sceneObject()->activeInHierarchy()) continue;
        rect->GetWorldCorners(corners);
        for (const Engine::Vector3& c : corners) lowest = std::min(lowest, canvas->WorldToScreenPoint(c).y);
    }
    return topEdge - lowest;
}

std::string MainUI::StepTitle(int levelIndex) {
    CanvasController* c = Controller();
    // Past the last level (the booth follows) the title keeps the last level's number.
    const int count = c && c->charDescModel ? c->charDescModel->GetLevelCount() : 0;
    if (count > 0) levelIndex = std::min(levelIndex, count - 1);
    return Engine::Log::Format(Localized(kStepTitleKey, kStepTitleFallback), std::max(levelIndex, 0) + 1);
}

Engine::SceneObject* MainUI::TitlePlate() const {
    Engine::Text* title = titleTxt.Get();
    if (!title) return nullptr;
    Engine::Transform* top = topViewTrans ? static_cast<Engine::Transform*>(topViewTrans.Get()) : nullptr;
    Engine::Transform* t = title->transform();
    while (top && t->parent() && t->parent() != top) t = t->parent();
    return top && t->parent() == top ? t->sceneObject() : title->sceneObject();
}

void MainUI::UpdateTitle() {
    CanvasController* c = Controller();
    SetLabel(titleTxt.Get(), StepTitle(c ? c->curLevelIndex : 0));
    // The bar follows the tool just started, whichever button started it: the steps before it
    // done, the rest to come, its own counter the one that counts.
    if (titleUI && c && !c->isDIY) titleUI->ShowStep(c->startedToolIndex());
    if (titleUI && titleUI->curTitleTxt)
        titleUI->curTitleTxt->SetText(Engine::Log::Format("{0}/{1}", 0, c ? c->curToolStepCount : 0));
}

void MainUI::SetStepCount(int step) {
    CanvasController* c = Controller();
    if (titleUI && titleUI->curTitleTxt)
        titleUI->curTitleTxt->SetText(Engine::Log::Format("{0}/{1}", step, c ? c->curToolStepCount : 0));
}

// ---- the makeover buttons -----------------------------------------------------------------------

void MainUI::StartTool(int toolIndex) {
    CanvasController* c = Controller();
    if (!c) return;
    // The button arithmetic can step below the first tool; the first tool is the floor.
    if (toolIndex < 0) {
        Engine::Log::Warning(kModule, Cat("tool index ", toolIndex, " taken as 0"));
        toolIndex = 0;
    }
    c->curToolIndex = toolIndex;
    c->StartGame();
}

void MainUI::OnClickNextToolBtn() {
    if (!isCanNextTool) return;
    CanvasController* c = Controller();
    if (!c) {
        Engine::Log::Error(kModule, "next tool: no makeover controller");
        return;
    }
    const int LC = c->charDescModel->GetLevelCount();
    TitleUI* bar = titleUI.Get();

    if (isReturnTool) {
        isReturnTool = false;
        // The reopened step reports no completion, so next goes past it on every level; a
        // step that did report has moved the index on already.
        if (c->curLevelIndex < LC - 2 || c->curToolIndex == reopenedToolIndex_) c->curToolIndex += 1;
    }
    reopenedToolIndex_ = -1;
    c->lastToolIndex = c->curToolIndex - 1;

    const std::string lastTool = c->lastToolName();
    if (lastTool == "MianBuZhuangShi") RunCallback(mbFinishCallbcak, "mbFinishCallbcak");
    if (lastTool == "YiFu") {
        isCanNextTool = false;
        RunCallback(zsFinishCallbcak, "zsFinishCallbcak");
        SetShown(ObjectOf(bar), false);
        // The clothes step is over with its level: its hint and its strip go with it, so no
        // outfit icons show beside the score card.
        CloseScreen(Core::ScreenType::StepsDescriptionUI);
        CloseScreen(Core::ScreenType::ToolSelectPanel);
        if (auto* mgr = Screens()) mgr->OnOpen<LevelFinishUI::LevelFinishUI>();
        return;
    }

    if (ToolSelectPanel* strip = ToolSelectPanel::Get()) strip->ClearIcons();
    SetShown(ObjectOf(nextToolBtn.Get()), false);
    MakeoverLinks::LogCustomEvent(
        "overtool", {{"role", c->curCharacterName}, {"num", c->curCharacterIndex}, {"name", lastTool}});

    const int L = c->curLevelIndex;
    const int T = c->curToolIndex;
    const int TC = c->charDescModel->GetLevelToolCount(L);
    // A step redone after the back button reports no completion, so its tool is still there:
    // one tool at a time.
    c->DestoryTool();
    if (T < TC) {
        // The start moves the bar on to the started tool (UpdateTitle).
        StartTool(T);
    } else {
        // T past the level's end (only T = TC in a sound plan) ends the level: the button was
        // just hidden, so doing nothing here would leave the player without a way on.
        if (L == LC - 1) c->curLevelIndex = L + 1;
        c->curToolIndex = 0;
        MakeoverLinks::LogCustomEvent(
            "over",
            {{"role", c->curCharacterName}, {"num", c->curCharacterIndex}, {"step", c->curLevelIndex}});
        CloseScreen(Core::ScreenType::ToolSelectPanel);
        if (auto* mgr = Screens()) mgr->OnOpen<LevelFinishUI::LevelFinishUI>();
    }
    CollectGarbage();
}

void MainUI::OnClickLastToolBtn() {
    CanvasController* c = Controller();
    if (!c) {
        Engine::Log::Error(kModule, "previous tool: no makeover controller");
        return;
    }
    isReturnTool = true;
    c->KillStepTweens();
    ToolBase::ClearDotLineRect();
    Util::ClearChild(c->toolParent.Get());

    // The abandoned step's style choice is forgotten: the player picks it again.
    const std::string abandoned = c->lastToolName();
    if (!abandoned.empty()) {
        Engine::Prefs::SetInt(c->curCharacterName + "_" + Lower(abandoned) + "_", -1);
        Engine::Prefs::Save();
    }

    if (ToolSelectPanel* strip = ToolSelectPanel::Get()) strip->ClearIcons();
    CloseScreen(Core::ScreenType::ToolSelectPanel);
    CloseScreen(Core::ScreenType::GuidePanelUI);
    if (EyeFollow* eyes = EyeFollow::Ins()) eyes->EndEyeFollow();
    SetShown(ObjectOf(nextToolBtn.Get()), false);
    // "Next Level" was offered at the level's end; the reopened earlier step does not end the
    // level, and the steps after it reach that end (and the button) again.
    SetShown(ObjectOf(nextLevelBtn.Get()), false);

    // The restarted tool puts the bar back on its own step (UpdateTitle): the steps after it
    // show as still to come.
    const int LC = c->charDescModel->GetLevelCount();
    const int L = c->curLevelIndex;
    const int T = c->curToolIndex;
    const int TC = c->charDescModel->GetLevelToolCount(L);
    // Kept before the start: a decoration step reports its kept pick as it starts, which moves
    // the index on at once.
    reopenedToolIndex_ =
        std::max(0, !(L == LC - 2 || (T == TC && L != LC - 1)) && L >= LC - 2 ? T - 2 : c->lastToolIndex);
    StartTool(reopenedToolIndex_);
    CollectGarbage();
}

void MainUI::OnClickNextLevelBtn() {
    CanvasController* c = Controller();
    if (!c) {
        Engine::Log::Error(kModule, "next level: no makeover controller");
        return;
    }
    MakeoverLinks::LogCustomEvent(
        "over",
        {{"role", c->curCharacterName}, {"num", c->curCharacterIndex}, {"step", c->curLevelIndex + 1}});
    SetShown(ObjectOf(lastToolBtn.Get()), false);
    c->curToolIndex = 0;
    c->curLevelIndex += 1;
    c->DestoryTool();
    CloseScreen(Core::ScreenType::StepsDescriptionUI);
    // The level's picks are over: its style strip does not stay up under the score popup.
    CloseScreen(Core::ScreenType::ToolSelectPanel);
    if (auto* mgr = Screens()) mgr->OnOpen<LevelFinishUI::LevelFinishUI>();
    SetShown(ObjectOf(nextLevelBtn.Get()), false);
}

void MainUI::OnPhotoBtn() {
    ToolSelectPanel* strip = ToolSelectPanel::Get();
    if (strip && !strip->isCanChangeIcon) return;  // a pick is being applied
    CloseScreen(Core::ScreenType::StepSelectPanel);
    CloseScreen(Core::ScreenType::StepsDescriptionUI);
    SetShown(photoBtn.Get(), false);

    if (ToolBase* tool = ToolBase::Ins()) {
        CanvasController* c = Controller();
        if (!tool->layer && c) tool->layer = c->globalLayer;
        tool->OpenUpEye();
    }
    if (CanvasController* c = Controller()) c->KillStepTweens();
    ToolBase::ClearDotLineRect();

    if (auto* mgr = Screens()) {
        mgr->OnOpen<CaptureUI>();
        mgr->OnClose<MainUI>();
    } else {
        CloseSelf();
    }
}

void MainUI::OnClickBackBtn() {
    CloseScreen(Core::ScreenType::StepsDescriptionUI);
    CanvasController* c = Controller();
    auto* mgr = Screens();
    if (c && c->isDIY) {
        ScreenLinks::InvokeAndroidMethod("onEditHomeBtnClick", {std::vector<std::string>{"diy"}});
        const GPLocalizeMgr* loc = GPLocalizeMgr::Ins();
        auto text = [loc](const char* key) { return loc ? loc->GetLocalizedValue(key) : std::string(); };
        if (mgr)
            mgr->OnOpen<DIYWindowUI>(
                Core::Base::UI::UIArgs::Of(text("ID_68"), text("ID_69"), text("ID_70"), "Quit"));
    } else {
        ScreenLinks::InvokeAndroidMethod("onEditHomeBtnClick", {std::vector<std::string>{"normal"}});
        if (mgr) mgr->OnOpen<QuitGameUI>();
    }
}

void MainUI::OnClickSettingBtn() {
    ScreenLinks::InvokeAndroidMethod("onEditSettingBtnClick", {std::vector<std::string>{}});
    if (auto* mgr = Screens()) mgr->OnOpen<SettingUI>();
}

// ---- unlock all styles --------------------------------------------------------------------------

Engine::Tween* MainUI::unlockPulse() const {
    return pulse_.Get();
}

void MainUI::ShowUnLockAllToolTool() {
    Engine::Button* button = btnUnLockAllTool.Get();
    if (!button) return;
    // Shown with its pulse alive: nothing to do. (A pulse killed with every tween, as the
    // previous-tool button does, is started again.)
    if (IsShown(button->sceneObject()) && pulse_) return;
    Engine::Log::Error(kModule, "ShowUnLockAllTool");
    SetShown(button->sceneObject(), true);

    Engine::Transform* t =
        unLockAllToolPulse ? static_cast<Engine::Transform*>(unLockAllToolPulse.Get()) : button->transform();
    // Never two endless pulses on one button.
    if (Engine::Tween* old = pulse_.Get()) old->Kill();
    t->SetLocalScale({kPulseSmall, kPulseSmall, 1});
    const Engine::Vector3 large{kPulseLarge, kPulseLarge, 1};
    const Engine::Vector3 small{kPulseSmall, kPulseSmall, 1};
    Engine::Sequence* seq = Engine::Sequence::Create();
    seq->Append(Engine::Tweens::Scale(t, large, 0.25f))
        ->Append(Engine::Tweens::Scale(t, small, 0.25f))
        ->Append(Engine::Tweens::Scale(t, large, 0.25f))
        ->Append(Engine::Tweens::Scale(t, small, 0.25f))
        ->AppendInterval(1.5f)
        ->SetLoops(-1)
        ->SetEase(Engine::Ease::Linear)
        ->SetTarget(t);
    pulse_ = Engine::Ref<Engine::Tween>(seq);
    seq->Play();
}

void MainUI::HideUnLockAllToolTool() {
    Engine::Log::Error(kModule, "HideUnLockAllToolTool");
    // The endless pulse dies with the hide: nothing keeps running for a hidden button.
    if (Engine::Tween* pulse = pulse_.Get()) pulse->Kill();
    pulse_ = {};
    if (Engine::Button* button = btnUnLockAllTool.Get()) SetShown(button->sceneObject(), false);
}

void MainUI::OnClickUnLockAllToolBtn() {
    ShowUnLockAllToolReward();
}

void MainUI::ShowUnLockAllToolReward() {
    if (rewardPending_) return;  // one video at a time; its outcome frees the button
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    // Not available: nothing happens and nothing is shown. Otherwise one request, one
    // outcome: every outcome removes the handlers, and only this placement's completion
    // reaches OnUnLockAllToolReward.
    rewardPending_ = ads.RequestRewardVideo(
        kUnlockAllPlacement, ZorbSDK::AdsManager::OutcomeHandler::Bind(this, &MainUI::OnRewardOutcome));
}

void MainUI::OnRewardOutcome(ZorbSDK::RewardOutcome outcome) {
    rewardPending_ = false;
    if (outcome == ZorbSDK::RewardOutcome::Complete) {
        OnUnLockAllToolReward();
        return;
    }
    Engine::Log::Info(kModule,
                      Cat("the unlock-all video ended without a reward: ", ZorbSDK::ToString(outcome)));
}

void MainUI::OnUnLockAllToolReward() {
    HideUnLockAllToolTool();
    if (ToolSelectPanel* strip = OpenStrip())
        strip->UnLockAllTool();
    else
        Engine::Log::Warning(kModule, "the unlock-all reward came with no style strip open");
}

}  // namespace VivoZa::Scripts::UI
