/*
 * Closes a makeover level: it presents the level's scores, saves progress and moves on to the next
 * level or, after the last, to the booth. OnOpen copies the scores from the task model, builds the
 * cards and sends the same scores to the host's popup, which the player sees instead of this
 * hidden screen. The popup's message, the next button and a closing interstitial all lead to
 * Continue, where continued_ lets one of them through per opening. OnClose drops the subscription
 * and the cards, so the next opening starts empty.
 */
#include "game/screens/level_finish_ui.h"

#include <cmath>
#include <string>
#include <utility>

#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/host_bridge.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/wink_mgr.h"
#include "game/screens/capture_ui.h"
#include "game/screens/main_ui.h"
#include "game/core/links/screen_links.h"
#include "game/screens/task_data_model.h"
#include "game/services/ads_manager.h"

using namespace VivoZa::Scripts::UI::LevelFinishUI;
using TaskDataModel = VivoZa::Scripts::UI::TaskUI::TaskDataModel;
using VivoZa::Scripts::UI::MainUI;

ENGINE_COMPONENT(ScoreCard, "ScoreCard")
ENGINE_COMPONENT(LevelFinishUI, "LevelFinishUI")

ENGINE_ON_LOAD {
    // Ties message names to methods, so a message sent by name reaches the screen; of these two,
    // OnInit opens only "AndroidCallBack" to the host.
    Engine::MessageTable::Register("AndroidCallBack", &LevelFinishUI::AndroidCallBack);
    Engine::MessageTable::Register("OnBtnNextClick", &LevelFinishUI::OnBtnNextClick);
    LevelFinishUI::InstallLinks();
}

namespace VivoZa::Scripts::UI::LevelFinishUI {

// Hands out the ads manager's own delegate by reference, so adding and removing here act on the
// list the manager holds.
Engine::MulticastDelegate<void()>& OnInterstitialClose() {
    return ZorbSDK::AdsManager::Ensure().onInterstitialClose;
}

// Invokes the whole delegate, so every subscriber hears it, not just this screen.
void RaiseInterstitialClose() {
    OnInterstitialClose().Invoke();
}

// The keys are the tool names the score list uses, and the numbers end up in text keys: "HuaMei"
// gives "ID_109". A tool without a row here gets an empty name both on its card and in the host's
// popup. The table is built on the first call and lives on, so the returned reference stays valid.
const std::map<std::string, int>& ToolNameTextNumbers() {
    static const std::map<std::string, int> table = {
        {"HuaMei", 109},  {"JiaJieMao", 113}, {"KouHong", 114}, {"SaiHong", 108}, {"MeiTong", 112},
        {"YanYing", 110}, {"YanXian", 111},   {"TouFa", 115},   {"ErHuan", 117},  {"XiangLian", 118},
        {"YanJing", 120}, {"YiFu", 116},      {"TouShi", 119},
    };
    return table;
}

std::string ToolNameText(const std::string& toolName) {
    auto it = ToolNameTextNumbers().find(toolName);
    if (it == ToolNameTextNumbers().end()) return "";
    const std::string key = "ID_" + std::to_string(it->second);
    if (auto* lang = GPLocalizeMgr::Ins()) return lang->GetLocalizedValue(key);
    // Without a localization manager the key itself, such as "ID_109", serves as the name.
    return key;
}

}  // namespace VivoZa::Scripts::UI::LevelFinishUI

namespace {

CanvasController* Controller() {
    return CanvasController::Ins();
}

// The booth after her last level; closing it logs the level's end.
void OpenBoothAfterLastLevel(const std::string& role, int num, int levelCount) {
    // The booth is logged as the step after the last level: with 5 levels both "open" and "over"
    // carry step 6.
    MakeoverLinks::LogCustomEvent("open", {{"role", role}, {"num", num}, {"step", levelCount + 1}});
    // Captures copies rather than the controller, so "over" reports the same role and number as
    // "open", whatever the controller holds when the booth closes.
    std::function<void()> onBoothClosed = [role, num, levelCount] {
        MakeoverLinks::LogCustomEvent("over", {{"role", role}, {"num", num}, {"step", levelCount + 1}});
    };
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnOpen<CaptureUI>(Core::Base::UI::UIArgs::Of(onBoothClosed));
}

void HideHudControl(Engine::Button* button) {
    if (button) ObjectExtension::SetHide(button->sceneObject());
}

}  // namespace

// ---- ScoreCard ----

void ScoreCard::Describe(Engine::TypeBuilder<ScoreCard>& t) {
    t.Base<Engine::Behaviour>()
        .Field("imgIcon", &ScoreCard::imgIcon)
        .Field("txtScore", &ScoreCard::txtScore)
        .Field("txtToolName", &ScoreCard::txtToolName);
}

// Fills a fresh copy of the template. The copy comes from an inactive object, so it has to be
// activated here before it can show.
void ScoreCard::OnInit(const std::string& toolName, int toolScore) {
    sceneObject()->SetActive(true);
    if (imgIcon) {
        // A missing icon leaves the card's placeholder art; it never fails the card.
        if (auto sprite = ScreenLinks::LoadSprite("ToolIcon", toolName)) {
            imgIcon->SetSprite(sprite);
            imgIcon->SetNativeSize();
        }
    }
    if (txtToolName) {
        if (auto* lang = GPLocalizeMgr::Ins()) txtToolName->SetFont(lang->CurFont());
        txtToolName->SetText(ToolNameText(toolName));
    }
    if (txtScore) txtScore->SetText("0");
    // The tween's callback holds this reference instead of the card, and checks it on each step,
    // as the label may be destroyed while the number still counts.
    Engine::Ref<Engine::Text> label = txtScore;
    Util::TweenNumber(
        0, static_cast<float>(toolScore), 2,
        [label](float v) {
            // The cast cuts off the fraction, so 79.6 shows as 79 and a score of 80 appears only
            // once the count has reached it.
            if (label) label->SetText(std::to_string(static_cast<int>(v)));
        },
        nullptr, this);
}

// ---- LevelFinishUI ----

void LevelFinishUI::Describe(Engine::TypeBuilder<LevelFinishUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("scoreCardTemplate", &LevelFinishUI::scoreCardTemplate)
        .Field("scoreCardParent", &LevelFinishUI::scoreCardParent)
        .Field("titleTrans", &LevelFinishUI::titleTrans)
        .Field("bodyTrans", &LevelFinishUI::bodyTrans)
        .Field("objScrollView", &LevelFinishUI::objScrollView)
        .Field("layoutScoreCardParent", &LevelFinishUI::layoutScoreCardParent)
        .Field("btnNext", &LevelFinishUI::btnNext);
}

// Flattens the pairs into one list with name and score alternating, in score order: HuaMei 80 and
// KouHong 95 become four strings, the text of ID_109, "80", the text of ID_114 and "95".
std::vector<std::string> LevelFinishUI::ScorePopArgs(const std::vector<std::pair<std::string, int>>& scores) {
    std::vector<std::string> args;
    args.reserve(scores.size() * 2);
    for (const auto& [tool, score] : scores) {
        args.push_back(ToolNameText(tool));
        args.push_back(std::to_string(score));
    }
    return args;
}

// Counts the cards by looking at the parent's children, leaving out the template that lives among
// them and the cards OnClose has already asked to destroy: a template and three live cards give 3.
int LevelFinishUI::cardCount() const {
    if (!scoreCardParent) return 0;
    int n = 0;
    for (int i = 0; i < scoreCardParent->childCount(); ++i) {
        Engine::SceneObject* child = scoreCardParent->GetChild(i)->sceneObject();
        if (child != (scoreCardTemplate ? scoreCardTemplate->sceneObject() : nullptr) &&
            !child->destroyRequested())
            ++n;
    }
    return n;
}

void LevelFinishUI::OnInit() {
    BaseUI::OnInit();
    if (btnNext) ObjectExtension::BindEvent(btnNext.Get(), [this] { OnBtnNextClick(); });
    // Serves only as the source of copies, so it must stay out of the card row itself.
    if (scoreCardTemplate) scoreCardTemplate->sceneObject()->SetActive(false);
    // The host's score popup answers by message to this object.
    Engine::Host().AllowMessage(objectName(), "AndroidCallBack");
}

void LevelFinishUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    // Opens the gate for this level; Continue and OnClose both shut it.
    continued_ = false;
    // The host's popup stands in for this screen: its own root stays invisible.
    ObjectExtension::SetHide(sceneObject());
    // A second opening without a close in between must not subscribe again, or one closing
    // interstitial would call back twice.
    if (!listening_) {
        OnInterstitialClose().Add(Engine::Delegate<void()>::Bind(this, &LevelFinishUI::OnCloseInterCallback));
        listening_ = true;
    }

    if (MainUI* hud = MainUI::Ins()) {
        HideHudControl(hud->lastToolBtn.Get());
        HideHudControl(hud->nextToolBtn.Get());
        HideHudControl(hud->btnUnLockAllTool.Get());
    }

    std::vector<std::pair<std::string, int>> scores;
    // Copied into plain pairs once, so the cards and the host's popup get the same scores in the
    // same order.
    for (const auto& s : TaskDataModel::Ins().tempScoreList()) scores.emplace_back(s.name, s.score);

    if (!scores.empty()) {
        if (titleTrans) ObjectExtension::SetShow(titleTrans.Get());
        if (objScrollView) ObjectExtension::SetShow(objScrollView.Get());
        // Keeps the card row from being laid out narrower than the visible view, even with one or
        // two cards.
        if (layoutScoreCardParent && objScrollView)
            layoutScoreCardParent->SetMinWidth(objScrollView->rect().width);
        if (scoreCardTemplate && scoreCardParent) {
            for (const auto& [tool, score] : scores) {
                Engine::SceneObject* copy =
                    Engine::Instantiate(scoreCardTemplate->sceneObject(), scoreCardParent.Get());
                if (auto* card = copy ? copy->Get<ScoreCard>() : nullptr) card->OnInit(tool, score);
            }
        }
        ScreenLinks::InvokeAndroidMethod("showScorePop", {ScorePopArgs(scores)});
        // She rises only when there are scores to show; StartNextLevel brings her down again.
        RoleMoveUp();
    } else {
        if (titleTrans) ObjectExtension::SetHide(titleTrans.Get());
        if (objScrollView) ObjectExtension::SetHide(objScrollView.Get());
        ScreenLinks::InvokeAndroidMethod("showNoScorePop", {std::vector<std::string>{}});
    }

    // Continue switched the button off at the end of the previous level, and the screen object is
    // reused.
    if (btnNext) btnNext->SetInteractable(true);
    WinkMgr::Ins().StartWink();
}

void LevelFinishUI::AndroidCallBack(const std::string&) {
    Continue("the host's score popup");
}

void LevelFinishUI::OnBtnNextClick() {
    Continue("the next button");
}

// One interstitial is enough, so the subscription ends before the level moves on. Clearing
// listening_ tells OnClose that nothing is left to remove and lets the next OnOpen subscribe
// again.
void LevelFinishUI::OnCloseInterCallback() {
    OnInterstitialClose().Remove(Engine::Delegate<void()>::Bind(this, &LevelFinishUI::OnCloseInterCallback));
    listening_ = false;
    Continue("an interstitial closing");
}

// The order matters: the log and both saves read the finished level's state, so they come before
// StartNextLevel, which may have the controller go on to another level. Without a controller the
// event carries an empty role and number 0, and the task progress is still saved.
void LevelFinishUI::Continue(const char* trigger) {
    // Each trigger may arrive after another one already moved the makeover on (the host's
    // callback after an interstitial, a late tap): saving or starting a level twice would skip
    // a level or save the next level's progress as finished.
    if (continued_ || !activeSelf()) {
        Engine::Log::Info("LevelFinishUI",
                          Engine::Log::Cat("ignored ", trigger, ": the level already moved on"));
        return;
    }
    // Set before any work, so a trigger raised by the steps below finds the gate shut.
    continued_ = true;
    if (btnNext) btnNext->SetInteractable(false);

    CanvasController* cc = Controller();
    const std::string role = cc ? cc->curCharacterName : std::string();
    const int num = cc ? cc->curCharacterIndex : 0;
    const std::string tool = cc ? cc->lastToolName() : std::string();
    MakeoverLinks::LogCustomEvent("overtool", {{"role", role}, {"num", num}, {"name", tool}});
    Engine::Log::Info("LevelFinishUI", Engine::Log::Cat("步骤结束角色名：", role, "，工具名：", tool));

    TaskDataModel::Ins().SaveTaskProgress();
    if (cc) cc->SaveProgress();
    StartNextLevel();
}

// Lowers the character and closes the screen first, while curLevelBase still belongs to the
// finished level, then chooses between the next level and the booth.
void LevelFinishUI::StartNextLevel() {
    RoleMoveDown();
    CloseSelf();

    CanvasController* cc = Controller();
    if (!cc) {
        Engine::Log::Error("LevelFinishUI", "no makeover controller: the makeover cannot go on");
        return;
    }
    const int levelCount = cc->charDescModel ? cc->charDescModel->GetLevelCount() : 0;
    // With 5 levels, an index of 4 goes on to the next level and 5 opens the booth. A missing
    // description counts as 0 levels, so an index of 0 or more leads to the booth as well.
    if (cc->curLevelIndex < levelCount) {
        cc->OnNextLevel();
        return;
    }
    OpenBoothAfterLastLevel(cc->curCharacterName, cc->curCharacterIndex, levelCount);
}

void LevelFinishUI::InstallLinks() {
    // A makeover resumed past her last level: the booth again, with the scores she had.
    MakeoverLinks::hooks().lastLevelScored = [](int levelCount) {
        CanvasController* cc = Controller();
        // Saved levels are counted from 0, so with 5 levels the last one is looked up as 4. No
        // controller means the level does not count as scored.
        return cc && TaskDataModel::SavedLevelScored(cc->curCharacterName, levelCount - 1);
    };
    MakeoverLinks::hooks().openBooth = [](int levelCount) {
        CanvasController* cc = Controller();
        if (cc) OpenBoothAfterLastLevel(cc->curCharacterName, cc->curCharacterIndex, levelCount);
    };
}

void LevelFinishUI::RoleMoveUp() {
    CanvasController* cc = Controller();
    if (!cc || !cc->curLevelBase) return;
    Engine::Tweens::LocalMoveY(cc->curLevelBase.Get(), kRoleUpY, AnimDuration);
}

void LevelFinishUI::RoleMoveDown() {
    CanvasController* cc = Controller();
    if (!cc || !cc->curLevelBase) return;
    // After a level without scores she never rose, so y is still 0 and no tween is started.
    if (cc->curLevelBase->localPosition().y != 0)
        Engine::Tweens::LocalMoveY(cc->curLevelBase.Get(), 0, AnimDuration);
}

void LevelFinishUI::FlyIn() {
    if (!bodyTrans) return;
    const float height = bodyTrans->rect().height;
    bodyTrans->SetAnchoredPosition({bodyTrans->anchoredPosition().x, -height});
    Engine::Tweens::AnchorPosY(bodyTrans.Get(), bodyTrans->rect().y - 210.0f, AnimDuration);
}

void LevelFinishUI::FlyOut() {
    if (!bodyTrans) return;
    Engine::Ref<LevelFinishUI> self(this);
    Engine::Tweens::AnchorPosY(bodyTrans.Get(), -bodyTrans->rect().height, AnimDuration)->OnComplete([self] {
        if (!self) return;
        self->CloseSelf();
        if (self->bodyTrans) self->bodyTrans->SetAnchoredPosition({0, 0});
    });
}

// Also covers a close that did not come through Continue: the subscription goes if it is still
// held, and shutting the gate makes late triggers do nothing until the next OnOpen.
void LevelFinishUI::OnClose() {
    if (listening_) {
        OnInterstitialClose().Remove(
            Engine::Delegate<void()>::Bind(this, &LevelFinishUI::OnCloseInterCallback));
        listening_ = false;
    }
    continued_ = true;
    if (titleTrans) ObjectExtension::SetHide(titleTrans.Get());
    if (objScrollView) ObjectExtension::SetHide(objScrollView.Get());
    if (scoreCardParent) {
        // The template lives among the cards: keep it.
        Engine::SceneObject* keep = scoreCardTemplate ? scoreCardTemplate->sceneObject() : nullptr;
        // Runs from the last child to the first, so a removal cannot shift the children still to
        // be visited: with 4 children i takes 3, 2, 1, 0.
        for (int i = scoreCardParent->childCount(); i-- > 0;) {
            Engine::SceneObject* child = scoreCardParent->GetChild(i)->sceneObject();
            if (child != keep) Engine::SceneObject::Destroy(child);
        }
    }
    if (btnNext) Engine::Tweens::KillTarget(btnNext.Get());
    if (MainUI* hud = MainUI::Ins()) hud->isCanNextTool = true;
    WinkMgr::Ins().StopWink();
    BaseUI::OnClose();
}
