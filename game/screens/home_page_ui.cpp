/*
 * Runs the home screen: a carousel of character cards, the start button and side buttons whose
 * state comes from Prefs and the gallery folder. OnInit binds the buttons; OnOpen refreshes them
 * and rebuilds the carousel, whose cards are made once the icon atlas load answers. A card's
 * toggle sets curCharIndex, and the start path reads the character through it. A locked character
 * goes through a rewarded video first, and a completed one unlocks the character and joins the
 * same StartGame path. Unlocks, last selection and scroll position are kept in Prefs between
 * openings.
 */
#include "game/screens/home_page_ui.h"

#include "game/core/links/screen_links.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/url_opener.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/makeover/canvas_controller.h"
#include "game/services/anti_addiction_mgr.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/tool_base.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/grade_view.h"
#include "game/screens/guide_panel_ui.h"
#include "game/screens/holiday_ui.h"
#include "game/screens/home_character_card.h"
#include "game/screens/home_page_select_char_ui.h"
#include "game/screens/setting_ui.h"
#include "game/screens/tips_mgr_ui.h"

using Engine::Log::Cat;

namespace {

constexpr const char* kModule = "HomePageUI";

// The carousel arrows' press and release, handed to the home screen above them.
class HomeCarouselArrow : public Engine::Behaviour,
                          public Engine::IPointerDownHandler,
                          public Engine::IPointerUpHandler {
  public:
    void OnPointerDown(Engine::PointerEventData& e) override {
        if (HomePageUI* home = Home()) home->OnPointerDown(e);
    }
    void OnPointerUp(Engine::PointerEventData& e) override {
        if (HomePageUI* home = Home()) home->OnPointerUp(e);
    }
    void OnDisable() override {
        // A release that can no longer arrive must not leave the carousel scrolling.
        Engine::PointerEventData none;
        if (HomePageUI* home = Home()) home->OnPointerUp(none);
    }
    static void Describe(Engine::TypeBuilder<HomeCarouselArrow>& t) { t.Base<Engine::Behaviour>(); }

  private:
    // Looked up on each event and null when the arrow has no home screen above it, so such an
    // arrow does nothing.
    HomePageUI* Home() const { return sceneObject()->GetInParent<HomePageUI>(); }
};

const std::vector<VivoZa::Scripts::Model::RoleAdConfigModel>& Roster() {
    return Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
}

void SetShown(Engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

using HomeCharacterCard::ChildObject;

// The dot is whatever object is the button's first child, so the order of children in the template
// matters: another object placed first would be shown and hidden instead.
Engine::SceneObject* RedDotOf(Engine::SceneObject* button) {
    if (!button || button->transform()->childCount() == 0) return nullptr;
    return button->transform()->GetChild(0)->sceneObject();
}

Engine::Image* ImageOf(Engine::SceneObject* o) {
    return o ? o->Get<Engine::Image>() : nullptr;
}

// Without a localizer the raw key is shown, so the player still gets a response.
void Toast(const std::string& key) {
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    Util::ShowTips(lang ? lang->GetLocalizedValue(key) : key);
}

void LogEvent(const std::string& name, MakeoverLinks::EventParams params = {}) {
    MakeoverLinks::LogCustomEvent(name, params);
}

bool GalleryHasFiles() {
    std::optional<std::string> folder = GameRoot::GetFolderInPersist("gallery");
    if (!folder) return false;
    std::error_code ec;
    // Only regular files directly in the folder count, not subfolders. With the error code
    // overload a folder that cannot be opened gives an empty range, and so false, instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(*folder, ec))
        if (entry.is_regular_file(ec)) return true;
    return false;
}

// Shows a button's red dot once ever (its key becomes 1) and gives it the available look.
void LightUp(Engine::SceneObject* button, const char* dotKey, const std::shared_ptr<Engine::Sprite>& look) {
    Engine::SceneObject* dot = RedDotOf(button);
    // The key is spent when the dot is shown, not when the button is pressed. The first refresh
    // reads 0, shows the dot and stores 1; the next one reads 1 and hides it, pressed or not.
    if (Engine::Prefs::GetInt(dotKey, 0) == 0) {
        SetShown(dot, true);
        Engine::Prefs::SetInt(dotKey, 1);
        Engine::Prefs::Save();
    } else {
        SetShown(dot, false);
    }
    if (Engine::Image* image = ImageOf(button); image && look) image->SetSprite(look);
}

}  // namespace

ENGINE_COMPONENT(HomePageUI, "HomePageUI")
ENGINE_COMPONENT(HomeCarouselArrow, "HomeCarouselArrow")

void HomePageUI::InstallLinks() {
    // Lets code that knows only MakeoverLinks open this screen without including it. It is
    // installed at load, before any HomePageUI object is needed.
    MakeoverLinks::hooks().openHomePage = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<HomePageUI>();
    };
}

ENGINE_ON_LOAD {
    HomePageUI::InstallLinks();
}

void HomePageUI::Describe(Engine::TypeBuilder<HomePageUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("galleryBtn", &HomePageUI::galleryBtn)
        .Field("diyBtn", &HomePageUI::diyBtn)
        .Field("btnStart", &HomePageUI::btnStart)
        .Field("btnSetting", &HomePageUI::btnSetting)
        .Field("selectCharBtn", &HomePageUI::selectCharBtn)
        .Field("btnSelectCharBtn", &HomePageUI::btnSelectCharBtn)
        .Field("viewAgeRemind", &HomePageUI::viewAgeRemind)
        .Field("btnAgeRemind", &HomePageUI::btnAgeRemind)
        .Field("ageRemindLift", &HomePageUI::ageRemindLift)
        .Field("btnOfficalPlatform", &HomePageUI::btnOfficalPlatform)
        .Field("objInsIcon", &HomePageUI::objInsIcon)
        .Field("backgroundImage", &HomePageUI::backgroundImage)
        .Field("backgroundSpriteHd", &HomePageUI::backgroundSpriteHd)
        .Field("objBgMask", &HomePageUI::objBgMask)
        .Field("HightLightSprite", &HomePageUI::HightLightSprite)
        .Field("gradeViewParent", &HomePageUI::gradeViewParent)
        .Field("content", &HomePageUI::content)
        .Field("iconTemplate", &HomePageUI::iconTemplate)
        .Field("scrollRect", &HomePageUI::scrollRect)
        .Field("toggleGroup", &HomePageUI::toggleGroup)
        .Field("sLeft", &HomePageUI::sLeft)
        .Field("sRight", &HomePageUI::sRight)
        .Field("officialHandle", &HomePageUI::officialHandle)
        .Field("officialProfile", &HomePageUI::officialProfile);
}

// ---- keys ---------------------------------------------------------------------------------------

bool HomePageUI::IsCharUnlocked(const std::string& charName) {
    // Finished and startable are separate flags. This one feeds the replay picker, while
    // IsStartUnlocked decides whether the start button needs a video. BuildCarousel copies the
    // first into the second once.
    return Engine::Prefs::GetInt(charName + "_finished", 0) > 0;
}

bool HomePageUI::IsStartUnlocked(const std::string& charName) {
    return Engine::Prefs::GetInt(kUnlockKeyPrefix + charName, 0) != 0;
}

int HomePageUI::ClampedLastSel(int count) {
    const int stored = Engine::Prefs::GetInt(kLastSelKey, 0);
    // Has to come before the clamp, whose upper bound would be -1 for an empty roster, below its
    // lower bound. For a roster of 6 a stored 9 becomes 5 and a stored -2 becomes 0, each with a
    // warning.
    if (count <= 0) return 0;
    const int clamped = std::clamp(stored, 0, count - 1);
    if (clamped != stored)
        Engine::Log::Warning(kModule, Cat("last_sel ", stored, " is outside the roster of ", count,
                                          ": character ", clamped, " selected"));
    return clamped;
}

// ---- opening ------------------------------------------------------------------------------------

void HomePageUI::OnInit() {
    BaseUI::OnInit();
    if (Engine::Transform* start = btnStart ? btnStart->transform() : nullptr)
        Engine::Tweens::Scale(start, 1.1f, 1.5f)
            ->SetEase(Engine::Ease::Linear)
            ->SetLoops(-1, Engine::LoopType::Yoyo);

    if (btnStart) ObjectExtension::BindEvent(btnStart.Get(), [this] { OnClickStartBtn(); });
    if (btnSetting) ObjectExtension::BindEvent(btnSetting.Get(), [this] { OnSettingBtnClick(); });
    if (galleryBtn) ObjectExtension::BindEvent(galleryBtn.Get(), [this] { OnClickShowGalleryBtn(); });
    if (diyBtn) ObjectExtension::BindEvent(diyBtn.Get(), [this] { OnBtnDiySelectCharClick(); });
    if (btnSelectCharBtn)
        ObjectExtension::BindEvent(btnSelectCharBtn.Get(), [this] { OnBtnSelectCharClick(); });
    if (btnOfficalPlatform)
        ObjectExtension::BindEvent(btnOfficalPlatform.Get(), [this] { OnBtnOfficalPlatformClick(); });
    if (btnAgeRemind) ObjectExtension::BindEvent(btnAgeRemind.Get(), [this] { OnBtnAgeReminClick(); });

    // The age reminder is offered where the channel asks for the identity check; the DIY
    // group and the start button then stand higher to make room for its badge.
    const bool ageRemind = AntiAddictionMgr::IsShowAntiAddiction();
    SetShown(viewAgeRemind.Get(), ageRemind);
    if (ageRemind && ageRemindLift != 0) {
        Engine::Transform* diyGroup = diyBtn ? diyBtn->transform()->parent() : nullptr;
        // The lift is added to the current position, so this must run once per screen object; a
        // second run would raise both again. diyGroup is the DIY button's parent, so whatever else
        // sits in that group moves along.
        for (Engine::Transform* t : {diyGroup, btnStart ? btnStart->transform() : nullptr})
            if (t) t->SetLocalPosition(t->localPosition() + Engine::Vector3{0, ageRemindLift, 0});
    }
    if (!gradeView && gradeViewParent)
        gradeView = VivoZa::Scripts::UI::GradeView::GradeView::Create(gradeViewParent.Get());
    if (gradeView) gradeView->OnInit(VivoZa::Scripts::UI::GradeView::Position::HomePageUI);

    if (Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday == 1) {
        if (backgroundImage && backgroundSpriteHd) backgroundImage->SetSprite(backgroundSpriteHd);
        SetShown(objBgMask.Get(), false);
        // The key is only read here, so opening the window does not by itself mark it as shown.
        if (Engine::Prefs::GetInt(kHolidayShownKey, 0) == 0)
            if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<HolidayUI>();
    }
    // The official platform button reads this icon's visibility to choose its target, so hiding it
    // also sets the default target.
    SetShown(objInsIcon.Get(), false);
}

void HomePageUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    if (CanvasController* c = CanvasController::Ins()) c->isDIY = false;
    GuidePanelUI::LetGoOfPictures();
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) {
        if (Engine::SceneObject* page = mgr->startPage.Get()) page->SetActive(false);
    }
    StartRoutine(PrewarmTheNextScreens());
    RefreshButtons();
    if (btnStart) ObjectExtension::SetShow(btnStart->transform());
    InitHomeChar();
}

// A picked character opens with the loading screen, then the task chat. They are prewarmed one a
// frame after the home's opening, not in it: reading their templates and their atlases' files
// made the home's first frame longer.
Engine::Routine HomePageUI::PrewarmTheNextScreens() {
    static constexpr Core::ScreenType kNext[] = {Core::ScreenType::LoadingUI, Core::ScreenType::TaskUI};
    for (Core::ScreenType next : kNext) {
        co_await Engine::Wait::Frame();
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->Prewarm(next);
    }
}

void HomePageUI::OnDestroy() {
    // Ends the subscription first, so that a video still playing cannot report into a screen being
    // torn down.
    reward_.Cancel();
    BaseUI::OnDestroy();
}

// Works out which side buttons may be used. It only adds to available_, so a gallery emptied later
// keeps its button usable for as long as this screen object lives. The DIY button needs no stored
// key and never shows its dot here.
void HomePageUI::RefreshButtons() {
    if (Engine::Prefs::GetInt(kSelectUnlockedKey, 0) != 0) {
        LightUp(selectCharBtn.Get(), kSelectRedDotKey, HightLightSprite);
        available_.insert(selectCharBtn.Get());
    }
    if (Engine::SceneObject* diy = diyBtn.Get()) {
        SetShown(RedDotOf(diy), false);
        if (Engine::Image* image = ImageOf(diy); image && HightLightSprite)
            image->SetSprite(HightLightSprite);
        available_.insert(diy);
    }
    if (GalleryHasFiles()) {
        LightUp(galleryBtn.Get(), kGalleryRedDotKey, HightLightSprite);
        available_.insert(galleryBtn.Get());
    }
}

bool HomePageUI::ButtonAvailable(Engine::SceneObject* buttonImage) const {
    // Must precede the lookup: RefreshButtons inserts its references unchecked, so a missing
    // button can put a null into available_.
    if (!buttonImage) return false;
    // The refresh is the source of truth; the look follows it (and an art-less build still works).
    if (available_.count(buttonImage)) return true;
    Engine::Image* image = ImageOf(buttonImage);
    return image && HightLightSprite && image->sprite() == HightLightSprite;
}

// ---- carousel -----------------------------------------------------------------------------------

void HomePageUI::InitHomeChar() {
    if (content) {
        for (int i = content->childCount() - 1; i >= 0; --i) {
            Engine::SceneObject* card = content->GetChild(i)->sceneObject();
            card->SetActive(false);  // out of the layout and the toggle group this frame already
            Engine::SceneObject::Destroy(card);
        }
    }
    // A copy, so that curCharIndex and the cards keep matching the list they were built from. The
    // controller is later given the same index, so the order must stay that of the configured
    // roster.
    roleList = Roster();
    curCharIndex = ClampedLastSel(static_cast<int>(roleList.size()));
    // Ties the atlas answer to this opening. If the screen opens again while load 1 is running,
    // the counter goes to 2, answer 1 is dropped and only answer 2 builds cards; otherwise each
    // character would appear twice.
    const int generation = ++buildGeneration_;
    Engine::Ref<HomePageUI> self(this);
    auto build = [self, generation](std::shared_ptr<Engine::SpriteAtlas> atlas) {
        HomePageUI* home = self.Get();
        if (!home || home->buildGeneration_ != generation) return;  // a newer opening rebuilt it
        home->finishIconSpriteAtlas = std::move(atlas);
        home->BuildCarousel();
    };
    ResMgr* loader = ResMgr::Ins();
    if (!loader) {
        Engine::Log::Warning(kModule, "no asset loader: the carousel has no pictures");
        build(nullptr);
        return;
    }
    // A failed load still builds the carousel, with a null atlas, so characters can be picked and
    // started without pictures.
    loader->LoadCommonAsset<Engine::SpriteAtlas>("FinishIcon", build, [build] {
        Engine::Log::Error(kModule, "the FinishIcon atlas could not be had: the carousel has no pictures");
        build(nullptr);
    });
}

void HomePageUI::BuildCarousel() {
    // Runs once per set of saved prefs. If A and C are finished at that time, both become
    // startable without a video; characters finished later are not copied, because the key is then
    // 1. It has to come before the cards are made, since AddIcon reads the unlock flags.
    if (Engine::Prefs::GetInt(kInitHistoryKey, 0) == 0) {
        Engine::Prefs::SetInt(kInitHistoryKey, 1);
        for (const auto& role : roleList)
            if (IsCharUnlocked(role.JueseName)) Engine::Prefs::SetInt(kUnlockKeyPrefix + role.JueseName, 1);
    }
    std::string selected;
    for (size_t i = 0; i < roleList.size(); ++i) {
        const std::string& name = roleList[i].JueseName;
        if (static_cast<int>(i) == curCharIndex) selected = name;
        // Written before AddIcon, which would otherwise make the first card look locked on a new
        // install.
        if (i == 0) Engine::Prefs::SetInt(kUnlockKeyPrefix + name, 1);  // the first character is free
        AddIcon(name);
    }
    // One save covers the copied unlocks, the history key and the free first character.
    Engine::Prefs::Save();
    if (Engine::SceneObject* card = IconOf(selected))
        if (Engine::Toggle* toggle = ObjectExtension::GetCom<Engine::Toggle>(card, "Toggle")) {
            // Switching off silently first makes the next call a real change, so OnValueChanged
            // runs and raises the card even if its toggle was on already.
            toggle->SetIsOnWithoutNotify(false);
            toggle->SetIsOn(true);
        }
    StartRoutine(ScrollToCurSel());
}

// The lock state is read once, as the card is made, so a later unlock shows at the next rebuild.
// The callback holds a Ref and looks the screen up again, so a toggle that outlives the screen
// does nothing.
Engine::SceneObject* HomePageUI::AddIcon(const std::string& iconName) {
    Engine::Ref<HomePageUI> self(this);
    return HomeCharacterCard::Make(
        {iconTemplate.Get(), content.Get(), toggleGroup.Get(), finishIconSpriteAtlas}, iconName,
        !IsStartUnlocked(iconName),
        [self, iconName](bool on, Engine::SceneObject* card) {
            if (HomePageUI* home = self.Get()) home->OnValueChanged(on, iconName, card);
        },
        kModule);
}

// Switching a card off leaves curCharIndex alone, so a selection remains while the toggle group
// moves from one card to the next. The name is searched to its last match, so roster names must be
// unique: in A, B, A the first card would select index 2.
void HomePageUI::OnValueChanged(bool ison, const std::string& charName, Engine::SceneObject* iconGo) {
    if (!iconGo) return;
    SetShown(ChildObject(iconGo, "BackSelect"), ison);
    SetShown(ChildObject(iconGo, "Background"), !ison);
    if (ison) {
        for (size_t i = 0; i < roleList.size(); ++i)
            if (roleList[i].JueseName == charName) curCharIndex = static_cast<int>(i);
        iconGo->transform()->SetLocalScale({1.06f, 1.06f, 1});
    } else {
        iconGo->transform()->SetLocalScale({1, 1, 1});
    }
}

Engine::Routine HomePageUI::ScrollToCurSel() {
    // The short wait comes before scrolling because a normalized position depends on the content's
    // width, which the new cards have just changed.
    co_await Engine::Wait::Seconds(0.01);
    // Restores the position that StartGame saved; it does not work out where the selected card
    // lies. With nothing saved the list starts at its left end.
    if (Engine::ScrollRect* scroll = scrollRect.Get())
        scroll->SetHorizontalNormalizedPosition(
            std::clamp(Engine::Prefs::GetFloat(kScrollValueKey, 0.0f), 0.0f, 1.0f));
    RefreshArrows();
}

void HomePageUI::InitImageColor() {
    // Every card back to its unselected look, the selected one raised.
    for (size_t i = 0; i < roleList.size(); ++i)
        if (Engine::SceneObject* card = IconOf(roleList[i].JueseName))
            OnValueChanged(static_cast<int>(i) == curCharIndex, roleList[i].JueseName, card);
}

// An empty name stands for no valid selection, either an empty roster or an index outside it.
// Callers test for it before they unlock or start anything.
std::string HomePageUI::SelectedName() const {
    if (curCharIndex < 0 || static_cast<size_t>(curCharIndex) >= roleList.size()) return {};
    return roleList[static_cast<size_t>(curCharIndex)].JueseName;
}

Engine::SceneObject* HomePageUI::IconOf(const std::string& charName) const {
    if (!content || charName.empty()) return nullptr;
    for (int i = 0; i < content->childCount(); ++i) {
        Engine::SceneObject* card = content->GetChild(i)->sceneObject();
        // Cards hidden for destruction may still be children under the same name, so inactive ones
        // are skipped; otherwise a rebuild could select a card that is about to vanish.
        if (card->activeSelf() && card->name() == charName) return card;
    }
    return nullptr;
}

// ---- arrows -------------------------------------------------------------------------------------

void HomePageUI::OnPointerDown(Engine::PointerEventData& eventData) {
    // The object under the finger as the press begins (the event's press fields still name the
    // previous press while the press handlers run).
    Engine::SceneObject* pressed = eventData.pointerPressRaycast.gameObject.Get();
    if (!pressed) pressed = eventData.pointerPress.Get();
    if (!pressed) return;
    // The arrows are told apart by object name, so renaming them in the template stops them. Any
    // other object returns before the scroll flag is set.
    if (pressed->name() == "sLeft")
        scroolRectScrollDir = -1;
    else if (pressed->name() == "sRight")
        scroolRectScrollDir = 1;
    else
        return;
    triggerScrollRectScroll = true;
}

// The event is not read, so the arrow's OnDisable can pass an empty one to stop the scrolling.
void HomePageUI::OnPointerUp(Engine::PointerEventData&) {
    triggerScrollRectScroll = false;
    scroolRectScrollDir = 0;
}

void HomePageUI::FixedUpdate() {
    Engine::ScrollRect* scroll = scrollRect.Get();
    if (!scroll) return;
    if (triggerScrollRectScroll) {
        // A held arrow moves the list by one fixed step per tick, so its speed does not follow the
        // frame rate. With sLeft held at position 0 the sum turns negative and the clamp keeps it
        // at 0.
        const float pos =
            scroll->horizontalNormalizedPosition() + kArrowStep * static_cast<float>(scroolRectScrollDir);
        scroll->SetHorizontalNormalizedPosition(std::clamp(pos, 0.0f, 1.0f));
    }
    // Also needed with no arrow held, because dragging the list moves it too.
    RefreshArrows();
}

void HomePageUI::RefreshArrows() {
    Engine::ScrollRect* scroll = scrollRect.Get();
    if (!scroll) return;
    // The margin of 0.01 absorbs positions that stop just short of an end: at 0.005 the left arrow
    // is hidden and the right one shown, at 0.995 the reverse.
    const float pos = scroll->horizontalNormalizedPosition();
    // Hidden by their image only: the arrow keeps its press, so its release still arrives.
    if (sLeft) sLeft->SetEnabled(pos > 0.01f);
    if (sRight) sRight->SetEnabled(pos < 0.99f);
}

// ---- start --------------------------------------------------------------------------------------

void HomePageUI::OnClickStartBtn() {
    if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
    const std::string name = SelectedName();
    if (name.empty()) {
        Engine::Log::Error(kModule, "start: the roster is empty");
        return;
    }
    // An unlocked character starts at once. A locked one only asks for a video here, and the start
    // follows from its completion.
    if (IsStartUnlocked(name)) {
        StartGame(name);
        return;
    }
    ShowHomeCharSelReward();
}

void HomePageUI::ShowHomeCharSelReward() {
    if (!reward_.IsAvailable()) return;
    // The video unlocks the character it was asked for, even when the selection moves meanwhile.
    const std::string name = SelectedName();
    Engine::Ref<HomePageUI> self(this);
    // The result can be ignored: a press while a video is pending is refused and logged by Show,
    // and the first request keeps its handlers.
    reward_.Show(
        kStartRewardTag,
        [self, name] {
            HomePageUI* home = self.Get();
            if (!home) return;
            // Searched by name, because another opening may have replaced roleList while the video
            // played, and an index kept from before could then point at someone else.
            for (size_t i = 0; i < home->roleList.size(); ++i)
                if (home->roleList[i].JueseName == name) {
                    // Puts the selection back on the character the video was for, which the next
                    // call reads through SelectedName. If the video was asked for index 2 and the
                    // player has since picked 4, this restores 2, so 2 is unlocked and started.
                    home->curCharIndex = static_cast<int>(i);
                    home->OnHomeCharSelRewardComplete();
                    // Leaves at once, since the call above closes this screen and the loop must
                    // not go on reading its roleList.
                    return;
                }
            Engine::Log::Warning(kModule, Cat("'", name, "' left the roster while her video played"));
        },
        [self] {
            if (HomePageUI* home = self.Get()) home->OnHomeCharSelRewardInterrput();
        });
}

void HomePageUI::OnHomeCharSelRewardComplete() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    Engine::Prefs::SetInt(kUnlockKeyPrefix + name, 1);
    // Saved before the start, so the earned unlock is kept whatever happens while the character
    // loads.
    Engine::Prefs::Save();
    StartGame(name);
}

// There is nothing to undo, because the unlock is written only on completion.
void HomePageUI::OnHomeCharSelRewardInterrput() {
    Engine::Log::Info(kModule, "the character's video was not watched to the end: she stays locked");
}

// Loads by curCharIndex but reports charName, so the two must name the same character; callers
// pass SelectedName(). They pass a local copy, which keeps the reference valid while the screen
// closes.
void HomePageUI::StartGame(const std::string& charName) {
    // Read while the screen is still open. ScrollToCurSel and ClampedLastSel use these two values
    // at the next opening.
    if (Engine::ScrollRect* scroll = scrollRect.Get())
        Engine::Prefs::SetFloat(kScrollValueKey, scroll->horizontalNormalizedPosition());
    Engine::Prefs::SetInt(kLastSelKey, curCharIndex);
    Engine::Prefs::Save();
    // After a video this runs long after the clearing in OnClickStartBtn, so the character data is
    // cleared again right before the load.
    if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
    if (CanvasController* c = CanvasController::Ins())
        c->LoadCharacterFromIndex(curCharIndex);
    else
        Engine::Log::Error(kModule, "no makeover controller to start " + charName);
    LogEvent("change");
    LogEvent("change1", {{"charName", charName}});
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnClose<HomePageUI>();
    else
        CloseSelf();
    MakeoverLinks::ShowBanner();
}

// ---- other buttons ------------------------------------------------------------------------------

void HomePageUI::OnBtnSelectCharClick() {
    if (!ButtonAvailable(selectCharBtn.Get())) {
        Toast("ID_170");
        return;
    }
    SetShown(RedDotOf(selectCharBtn.Get()), false);
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<SelectCharUI>();
}

void HomePageUI::OnClickShowGalleryBtn() {
    if (!ButtonAvailable(galleryBtn.Get())) {
        Toast("ID_169");
        return;
    }
    SetShown(RedDotOf(galleryBtn.Get()), false);
    ScreenLinks::OpenGalleryUI();
}

void HomePageUI::OnBtnDiySelectCharClick() {
    GameRoot* root = GameRoot::Ins();
    // RefreshButtons makes the DIY button available at each opening, so the OpenDIY flag matters
    // only when that has not happened.
    if (!ButtonAvailable(diyBtn.Get()) && !(root && root->OpenDIY)) {
        Toast("ID_171");
        return;
    }
    if (!reward_.IsAvailable()) return;
    Engine::Ref<HomePageUI> self(this);
    // The interrupt handler is left empty, so an unfinished video changes nothing. No unlock is
    // stored for DIY, so each press asks for a video again, unlike a character's.
    reward_.Show(kDiyRewardTag,
                 [self] {
                     if (HomePageUI* home = self.Get()) home->OnDiyReward();
                 },
                 {});
}

void HomePageUI::OnDiyReward() {
    OpenDiy();
}

void HomePageUI::OpenDiy() {
    SetShown(RedDotOf(diyBtn.Get()), false);
    LogEvent("diychoose");
    // The default of 1 keeps players who have no such key out of this event; only a stored 0 sends
    // it.
    if (Engine::Prefs::GetInt(kDIYCompleteKey, 1) == 0)
        LogEvent("diyagain", {{"come", std::string("homepage")}});
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    // With DIY progress stored, DIYWindowUI takes over and the home screen stays open. The resets
    // further down belong to a fresh start and must not run on this path.
    if (!Engine::Prefs::GetString(CanvasController::diyprogress_key, "").empty()) {
        GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
        auto text = [lang](const char* key) {
            return lang ? lang->GetLocalizedValue(key) : std::string(key);
        };
        if (mgr)
            mgr->OnOpen<DIYWindowUI>(Core::Base::UI::UIArgs::Of(text("ID_59"), text("ID_60"), text("ID_61"),
                                                                std::string("Enter")));
        return;
    }
    // Tested before the resets, so that a build without the hook leaves the tool index, progress
    // and tools untouched.
    if (!MakeoverLinks::hooks().loadDIYCharacterFromIndex) {
        Engine::Log::Warning(kModule, "the DIY mode is not available in this build");
        return;
    }
    // Tool index, stored progress and tools are all put back before the character is loaded, so
    // that the new DIY session does not begin with the last one's state.
    if (CanvasController* c = CanvasController::Ins()) c->curDIYToolIndex = 0;
    Engine::Prefs::SetString(CanvasController::diyprogress_key, "");
    Engine::Prefs::Save();
    ToolBase::ResetAll();
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    if (mgr) mgr->OnClose<HomePageUI>();
    MakeoverLinks::ShowBanner();
}

void HomePageUI::OnSettingBtnClick() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<SettingUI>();
}

void HomePageUI::OnBtnAgeReminClick() {
    if (AntiAddictionMgr* mgr = AntiAddictionMgr::Ins())
        mgr->ShowWarning();
    else
        Engine::Log::Warning(kModule, "no AntiAddictionMgr in the scene: no age reminder");
}

void HomePageUI::OnBtnOfficalPlatformClick() {
    // The icon's visibility picks the target: Instagram by handle when shown, otherwise the other
    // app by profile. OnInit hides it, so the second is used until something shows the icon. Both
    // use custom schemes, which an installed app has to handle.
    const bool insShown = objInsIcon && objInsIcon->activeSelf();
    const std::string url = insShown ? "instagram://user?username=" + officialHandle
                                     : "snssdk1128://user/profile/" + officialProfile;
    Core::UrlOpener::Open(url);
}
