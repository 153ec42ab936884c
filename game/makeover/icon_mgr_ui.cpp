/*
 * Handles a tap on one strip icon from the busy check through an optional rewarded video to the
 * strip's pick callback. OnInit prepares the icon and binds the tap; OnClickIcon takes the strip's
 * isCanChangeIcon lock and goes on to SelectTool, at once or after the video's outcome. SelectTool
 * animates the icons, and the tween's completion calls ShowTool, which reports the position. The
 * lock is shared by the strip's icons, so a path that takes it must give it back, through
 * FreeStrip or through SelectTool's timer.
 */
#include "game/makeover/icon_mgr_ui.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "game/core/audio_manager.h"
#include "game/core/config_mgr.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/anim/sequence.h"
#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/step_select_panel.h"
#include "game/makeover/tool_select_panel.h"
#include "game/services/ads_manager.h"

ENGINE_COMPONENT(IconMgrUI, "IconMgrUI")

namespace {

constexpr const char* kModule = "IconMgrUI";

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

bool IsDIY() {
    CanvasController* cc = CanvasController::Ins();
    return cc && cc->isDIY;
}

void ShowFrame(Engine::Transform* icon, bool shown) {
    if (!icon || icon->childCount() == 0) return;
    icon->GetChild(0)->sceneObject()->SetActive(shown);
}

Engine::Tween* MoveIconY(Engine::RectTransform* rt, float y) {
    return Engine::Tweens::AnchorPosY(rt, y, 0.3f)->SetEase(Engine::Ease::OutBack);
}

// Pairs with RestoreMusic: once the source is disabled, each way out of the video request has to
// restore it.
void DisableMusic() {
    AudioManager* audio = AudioManager::Ins();
    if (audio && audio->bgmSource) audio->bgmSource->SetEnabled(false);
}

// The music source back as it was before the video: enabled and playing, heard only while
// "MusicOn" is 1 (the switch mutes it, it never stops it).
void RestoreMusic() {
    AudioManager* audio = AudioManager::Ins();
    if (!audio || !audio->bgmSource) return;
    Engine::AudioSource* music = audio->bgmSource.Get();
    music->SetEnabled(true);
    // A missing "MusicOn" reads as 1, so the music is audible by default.
    music->SetMute(Engine::Prefs::GetInt("MusicOn", 1) != 1);
    if (!music->isPlaying()) music->Play();
}

void LogAdEvent(const char* mainEvent, const char* diyEvent, const std::string& iconObjectName) {
    CanvasController* cc = CanvasController::Ins();
    // The two parts are joined without a separator: tool "MianBuZhuangShi" and icon "3" are logged
    // as "MianBuZhuangShi3".
    const std::string name = (cc ? cc->lastToolName() : std::string()) + iconObjectName;
    if (cc && cc->isDIY) {
        MakeoverLinks::LogCustomEvent(diyEvent, {{"name", name}});
    } else {
        MakeoverLinks::LogCustomEvent(mainEvent,
                                      {{"name", name}, {"role", cc ? cc->curCharacterName : std::string()}});
    }
}

}  // namespace

void IconMgrUI::Describe(Engine::TypeBuilder<IconMgrUI>& t) {
    t.Base<Engine::Behaviour>()
        .Field("unlockImg", &IconMgrUI::unlockImg)
        .Field("imageBtn", &IconMgrUI::imageBtn)
        .Field("hdImage", &IconMgrUI::hdImage)
        .Field("objBestIcon", &IconMgrUI::objBestIcon);
}

void IconMgrUI::Awake() {
    curIconRt = dynamic_cast<Engine::RectTransform*>(transform());
}

void IconMgrUI::OnDestroy() {
    if (sq) sq->Kill();
    if (sqUp) sqUp->Kill();
    if (delay) delay->Kill();
    // Only the icon whose own request is pending cancels it, so destroying its neighbours leaves a
    // running video alone.
    if (rewardPending_) {
        // The strip was cleared while this icon's video played: nobody picks it any more.
        rewardPending_ = false;
        if (ZorbSDK::AdsManager* ads = ZorbSDK::AdsManager::instance()) ads->CancelRewardRequest();
        RestoreMusic();
        FreeStrip();
    }
}

std::string IconMgrUI::IconName() const {
    if (!imageBtn || !imageBtn->sprite()) return "";
    std::string name = imageBtn->sprite()->name();
    static const std::string clone = "(Clone)";
    // Each search starts from the front again, so repeated markers all go: "lip(Clone)(Clone)"
    // becomes "lip".
    for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone))
        name.erase(at, clone.size());
    return name;
}

bool IconMgrUI::IsLocked() const {
    return unlockImg && unlockImg->sceneObject()->activeSelf();
}

void IconMgrUI::OnInit() {
    ObjectExtension::SetShow(transform());
    // Covers an icon whose Awake has not filled the cached rect yet.
    if (!curIconRt) curIconRt = dynamic_cast<Engine::RectTransform*>(transform());
    BestIconJudge();
    toolSelectPanel = ToolSelectPanel::Get();
    if (imageBtn) {
        // The handler holds a Ref instead of a bare this, so it can tell when the icon is gone.
        // The strip's isZhuangShi is read at the tap, not when the handler is bound.
        Engine::Ref<IconMgrUI> self(this);
        ObjectExtension::BindEvent(imageBtn->sceneObject(), [self] {
            if (!self) return;
            ToolSelectPanel* strip = self->toolSelectPanel.Get();
            self->OnClickIcon(self->objectName(), self->unlockImg.Get(), strip && strip->isZhuangShi);
        });
    }
    // Only y changes. Starting lowered matters because SelectTool reads the height to tell whether
    // an icon is picked.
    if (curIconRt)
        curIconRt->SetAnchoredPosition({curIconRt->anchoredPosition().x, ToolSelectPanel::kIconLoweredY});
    ShowHdImage();
}

void IconMgrUI::BestIconJudge() {
    // Badge and level are cleared first, so an early return below leaves the icon unmarked and not
    // with the result of an earlier call.
    if (objBestIcon) objBestIcon->SetActive(false);
    MatchLevel = 0;
    if (IsDIY()) return;
    const std::string name = IconName();
    if (Contains(name, "mianshi")) return;
    MatchLevel = MakeoverLinks::IconMatchLevel(name);
    if (MatchLevel > 0 && objBestIcon) objBestIcon->SetActive(true);
}

void IconMgrUI::ShowHdImage() {
    if (!hdImage) return;
    // Both conditions are needed: the config switch and "hd" somewhere in the picture's name.
    const bool holiday =
        Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday == 1 && Contains(IconName(), "hd");
    hdImage->sceneObject()->SetActive(holiday);
}

bool IconMgrUI::ConditionForIndex(int scrollIndex) {
    // Both ends are included: 1 and 4 get the badge, 0 and 5 do not.
    return scrollIndex >= 1 && scrollIndex <= 4;
}

void IconMgrUI::AdLockStateCheck(int scrollIndex) {
    if (unlockImg) unlockImg->sceneObject()->SetActive(ConditionForIndex(scrollIndex));
}

void IconMgrUI::FreeStrip() {
    if (ToolSelectPanel* strip = toolSelectPanel.Get()) strip->isCanChangeIcon = true;
}

void IconMgrUI::OnClickIcon(const std::string& iconName, Engine::Transform* lockBadge, bool isZhuangShi) {
    ToolSelectPanel* strip = toolSelectPanel.Get();
    if (!strip || !strip->isCanChangeIcon) return;
    // Taken before anything else can happen, so a second tap is ignored. From here each exit
    // either frees the strip or leaves that to SelectTool's timer or the video's outcome.
    strip->isCanChangeIcon = false;
    isZS = isZhuangShi;
    if (isZhuangShi && strip->sound)
        if (AudioManager* audio = AudioManager::Ins()) audio->PlaySoundOnce(strip->sound);

    // An icon without a badge counts as unlocked.
    const bool locked = lockBadge && lockBadge->sceneObject()->activeSelf();
    if (!locked) {
        SelectTool(iconName, isZhuangShi);
        return;
    }
    if (!Util::NetAvailable()) {
        // The key itself is the fallback text when there is no localizer.
        std::string text = "ID_124";
        if (GPLocalizeMgr* lang = GPLocalizeMgr::Ins()) text = lang->GetLocalizedValue("ID_124");
        MakeoverLinks::ShowSingleBtnPopup(text);
        FreeStrip();
        return;
    }
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    if (!ads.IsAvailableRewardVideo()) {
        FreeStrip();
        return;
    }
    // The music goes off before the request is made, which is why a request that does not start
    // has to restore it.
    DisableMusic();
    const bool started = ads.RequestRewardVideo(
        kPlacement, ZorbSDK::AdsManager::OutcomeHandler::Bind(this, &IconMgrUI::OnRewardOutcome));
    if (!started) {  // another video is still pending
        RestoreMusic();
        FreeStrip();
        return;
    }
    rewardPending_ = true;
    // Kept for OnRewardCallback, which hides this badge once the video is complete.
    tempLockImg = lockBadge;
    // DaDianEventMgr.LogShouldShowRewardVideo has nothing to record.
    LogAdEvent("ad_triger2", "ad_diytriger", objectName());
}

void IconMgrUI::OnRewardOutcome(ZorbSDK::RewardOutcome outcome) {
    // Cleared before the outcome is handled, so an OnDestroy that comes later does not cancel a
    // request that is already over.
    rewardPending_ = false;
    if (outcome == ZorbSDK::RewardOutcome::Complete)
        OnRewardCallback();
    else
        OnRewardFailedCallback();
}

void IconMgrUI::OnRewardFailedCallback() {
    RestoreMusic();
    FreeStrip();
}

void IconMgrUI::OnRewardCallback() {
    RestoreMusic();
    MakeoverLinks::LogRewardVideoCallback();
    if (tempLockImg) tempLockImg->sceneObject()->SetActive(false);
    // Uses the isZS stored at the tap. The strip is not freed here, because SelectTool starts the
    // timer that does it.
    SelectTool(objectName(), isZS);
    LogAdEvent("ad_show2", "ad_diyshow", objectName());
}

// Lowers a raised decoration, or raises this icon and lowers or unframes the previous one. The
// pick is reported from the tween's completion, not from here, and the strip is freed by a
// separate timer.
void IconMgrUI::SelectTool(const std::string& iconName, bool isZhuangShi) {
    ToolSelectPanel* strip = toolSelectPanel.Get();
    CanvasController* cc = CanvasController::Ins();
    const bool diy = cc && cc->isDIY;
    const std::string stripTool = strip ? strip->toolName : std::string();
    if (diy) {
        cc->DeleteToolData(stripTool);
        MakeoverLinks::DiyHilightItem(cc->curDIYToolIndex);
    }

    Engine::RectTransform* self = curIconRt.Get();
    // The icon's height is the picked state; no separate flag exists that could disagree with what
    // is on screen.
    const bool raised = self && self->anchoredPosition().y >= ToolSelectPanel::kIconRaisedAtLeast;
    Engine::Ref<IconMgrUI> me(this);
    if (isZhuangShi && raised) {
        MakeoverLinks::RemoveTempScore();
        if (sq) sq->Kill();
        sq = MoveIconY(self, ToolSelectPanel::kIconLoweredY)->OnComplete([me, iconName] {
            if (!me) return;
            ShowFrame(me->transform(), false);
            // The guard keeps the shared count from going below zero.
            if (ToolSelectPanel::mbzsNum > 0) --ToolSelectPanel::mbzsNum;
            me->ShowTool(iconName);
        });
    } else {
        // The score is saved at once, while ShowTool waits for the icon to arrive.
        MakeoverLinks::SaveTempScore(IconName());
        if (sqUp) sqUp->Kill();
        // Without a rect there is nothing to move, so a plain delay of the same 0.3 seconds keeps
        // the completion and its timing.
        Engine::Tween* up =
            self ? MoveIconY(self, ToolSelectPanel::kIconRaisedY) : Engine::Tween::Delay(0.3f, {});
        up->SetTarget(this);
        // diy and stripTool are captured by value because the strip may show another tool by the
        // time this runs.
        sqUp = up->OnComplete([me, iconName, diy, stripTool] {
            if (!me) return;
            ToolSelectPanel* s = me->toolSelectPanel.Get();
            // Child 0 of the content is skipped. The other frames go off first, so that this
            // icon's is the one left on.
            if (s && s->content)
                for (int i = 1; i < s->content->childCount(); ++i) ShowFrame(s->content->GetChild(i), false);
            ShowFrame(me->transform(), true);
            if (diy) {
                CanvasController* c = CanvasController::Ins();
                if (s && s->isZhuangShi && c) {
                    c->DIYSaveProgress(false);
                    if (c) MakeoverLinks::DiySetItemFinished(c->curDIYToolIndex);
                }
                // The style in place comes off before the new one goes on.
                StepSelectPanel::SetLevelState(stripTool);
            }
            me->ShowTool(iconName);
        });

        Engine::RectTransform* last = strip ? strip->lastIconRt.Get() : nullptr;
        if (cc && cc->lastToolName() == "MianBuZhuangShi") {
            // Several face stickers may be on; past the limit the previous one comes off.
            if (ToolSelectPanel::mbzsNum > 3 && last) {
                MoveIconY(last, ToolSelectPanel::kIconLoweredY);
                if (IconMgrUI* lastIcon = last->sceneObject()->Get<IconMgrUI>())
                    lastIcon->ShowTool(last->objectName());
            }
            // The comparison with self keeps a second tap on the same icon from lowering what was
            // just raised.
            if (last) ShowFrame(last, false);
        } else if (last && last != self) {
            MoveIconY(last, ToolSelectPanel::kIconLoweredY);
            ShowFrame(last, false);
        }
    }
    // Comes after the branches, since they still need the previous icon.
    if (strip) strip->lastIconRt = self;

    // The old timer is killed so that it cannot free the strip early. For decorations 0.35 seconds
    // just outlasts the 0.3 second move; other picks hold the strip for a full second.
    if (delay) delay->Kill();
    Engine::Ref<ToolSelectPanel> stripRef(strip);
    delay = Engine::Tween::Delay(isZhuangShi ? 0.35f : 1.0f, [stripRef] {
                if (stripRef) stripRef->isCanChangeIcon = true;
            })->SetTarget(this);
}

void IconMgrUI::ShowTool(const std::string& iconName) {
    CanvasController* cc = CanvasController::Ins();
    if (cc && cc->toolParent && cc->toolParent->childCount() == 0)
        cc->StartGame();  // the step's tool was gone
    ToolSelectPanel* strip = toolSelectPanel.Get();
    if (!strip || !strip->callback) return;
    int position = 0;
    const auto [end, error] = std::from_chars(iconName.data(), iconName.data() + iconName.size(), position);
    // The whole name has to be a number: "12" gives 12, while "12a" and an empty name are logged
    // and dropped.
    if (error != std::errc() || end != iconName.data() + iconName.size()) {
        Engine::Log::Error(kModule, Engine::Log::Cat("icon name '", iconName, "' is no position"));
        return;
    }
    std::function<void(int)> callback = strip->callback;  // the callee may reopen the strip
    // ShowTool runs inside tween completions, so exceptions are logged here and do not unwind into
    // the tween code.
    try {
        callback(position);
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Engine::Log::Cat("the pick callback threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error(kModule, "the pick callback threw");
    }
}

// Fades the badge out over half a second, then deactivates it. UnlockImg does the same without the
// fade.
void IconMgrUI::HideUnLockImg() {
    if (!unlockImg) return;
    Engine::Image* image = unlockImg->sceneObject()->Get<Engine::Image>();
    Engine::Ref<Engine::Transform> badge(unlockImg.Get());
    // Alpha goes back to 1 after hiding, so a badge that is activated again is not invisible. The
    // lambda holds the badge, not the icon.
    auto hide = [badge] {
        if (!badge) return;
        badge->sceneObject()->SetActive(false);
        for (Engine::Image* i : badge->sceneObject()->GetAllInChildren<Engine::Image>(true)) {
            Engine::Color c = i->color();
            c.a = 1;
            i->SetColor(c);
        }
    };
    // A badge that cannot be seen or has no image of its own is hidden directly.
    if (!image || !unlockImg->sceneObject()->activeInHierarchy()) {
        hide();
        return;
    }
    Engine::Sequence* fade = Engine::Sequence::Create();
    // Every fade is inserted at time 0, so they run together and the appended callback follows the
    // last of them.
    for (Engine::Image* i : unlockImg->sceneObject()->GetAllInChildren<Engine::Image>(true))
        fade->Insert(0.0f, Engine::Tweens::Fade(i, 0, 0.5f)->SetEase(Engine::Ease::Linear));
    fade->AppendCallback(hide);
    fade->SetTarget(this);
}

void IconMgrUI::UnlockImg() {
    if (unlockImg) unlockImg->sceneObject()->SetActive(false);
}
