#pragma once
// HomePageUI: the home screen — the character carousel (one card per roster character, the
// last one started preselected and scrolled into view), the pulsing start button, the grade
// badge, and the gallery, DIY, replay, settings, age-reminder and official-account buttons.
// Every visit starts here and every makeover ends here: the makeover controller opens it at
// start-up and whenever the player goes home (MakeoverLinks::openHomePage, installed by this
// module when the program loads).
//
// Unlocking: the first roster character is always free; any other one is started the first
// time by watching one rewarded video ("home_start_char_sel") and at once from then on. A
// character already played before the unlock keys existed ("<name>_finished" > 0) is unlocked
// by the first carousel build. DIY mode is opened by a rewarded video ("open_diy") every time.
// A pending video holds one subscription to all of its outcomes; whichever outcome arrives
// first (complete, interrupt, or the screen going away) removes it, so no handler outlives its
// video or this screen (home_page_reward.h).
//
// Preference keys:
//   "home_char_unlock_" + name   int 0/1   the character needs no more video
//   "init_history_unlock_char"   int 0/1   the played characters were unlocked once
//   "last_sel"                   int       roster index of the last start; one outside the
//                                          roster is clamped into it (never used as is)
//   "home_char_scroll_value"     float     carousel position (0..1) at the last start
//   "SeleteCharUnlocked"         int       the replay button is available (the result screen)
//   "SelectRedDot", "GalleryRedDot" int    the button's red dot was shown once
//   "DIYComplete" (int, 1), "diymakeup_progress" (string): read by the DIY entry
//
// Template: "Prefabs/UI/HomePageUI". Carousel cards are copies of iconTemplate with the
// children "Frame/Image", "Toggle", "UnLock", "Background", "BackSelect"; the card object is
// named after its character. Carousel arrows are the objects "sLeft" and "sRight" (their press
// and release reach OnPointerDown / OnPointerUp). Main thread only.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/core/base_ui.h"
#include "game/core/role_ad_config_model.h"
#include "game/makeover/canvas_controller.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/screens/home_page_reward.h"

namespace Engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Sprite;
class SpriteAtlas;
class ToggleGroup;
class Transform;
class PointerEventData;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::GradeView {
class GradeView;
}

class HomePageUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::HomePageUI;

    static constexpr const char* kUnlockKeyPrefix = CanvasController::startUnlocked_key_prefix;
    static constexpr const char* kInitHistoryKey = "init_history_unlock_char";
    static constexpr const char* kLastSelKey = "last_sel";
    static constexpr const char* kScrollValueKey = "home_char_scroll_value";
    static constexpr const char* kSelectUnlockedKey = "SeleteCharUnlocked";
    static constexpr const char* kSelectRedDotKey = "SelectRedDot";
    static constexpr const char* kGalleryRedDotKey = "GalleryRedDot";
    static constexpr const char* kDIYCompleteKey = "DIYComplete";
    static constexpr const char* kHolidayShownKey = "isFirstShowfhjwindow";
    static constexpr const char* kStartRewardTag = "home_start_char_sel";
    static constexpr const char* kDiyRewardTag = "open_diy";
    static constexpr float kArrowStep = 0.003f;  // carousel position per physics step while held

    // ---- template values ----
    Engine::Ref<Engine::SceneObject> galleryBtn;  // child 0 = its red dot
    Engine::Ref<Engine::SceneObject> diyBtn;      // child 0 = its red dot; parent = DIY group
    Engine::Ref<Engine::Button> btnStart;
    Engine::Ref<Engine::Button> btnSetting;
    Engine::Ref<Engine::SceneObject> selectCharBtn;  // replay button's image (child 0 = red dot)
    Engine::Ref<Engine::Button> btnSelectCharBtn;
    Engine::Ref<Engine::SceneObject> viewAgeRemind;
    Engine::Ref<Engine::Button> btnAgeRemind;
    // How far the DIY group and the start button rise while the age reminder is offered
    // (scene value: a template whose badge has a place of its own sets 0).
    float ageRemindLift = 230;
    Engine::Ref<Engine::Button> btnOfficalPlatform;
    Engine::Ref<Engine::SceneObject> objInsIcon;
    Engine::Ref<Engine::Image> backgroundImage;
    std::shared_ptr<Engine::Sprite> backgroundSpriteHd;
    Engine::Ref<Engine::SceneObject> objBgMask;
    std::shared_ptr<Engine::Sprite> HightLightSprite;  // the "available" look of three buttons
    Engine::Ref<Engine::Transform> gradeViewParent;    // where the grade badge is made
    Engine::Ref<Engine::Transform> content;            // carousel content
    Engine::Ref<Engine::SceneObject> iconTemplate;
    Engine::Ref<Engine::ScrollRect> scrollRect;
    Engine::Ref<Engine::ToggleGroup> toggleGroup;
    Engine::Ref<Engine::Image> sLeft, sRight;
    std::string officialHandle = "glimmerdeck";   // the photo-sharing app's account
    std::string officialProfile = "10000000001";  // the video app's profile number

    // ---- state ----
    Engine::Ref<VivoZa::Scripts::UI::GradeView::GradeView> gradeView;
    std::shared_ptr<Engine::SpriteAtlas> finishIconSpriteAtlas;
    int curCharIndex = 0;
    std::vector<VivoZa::Scripts::Model::RoleAdConfigModel> roleList;
    bool triggerScrollRectScroll = false;
    int scroolRectScrollDir = 0;  // -1 left, 1 right, 0 none

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnDestroy() override;
    void FixedUpdate() override;

    void OnClickStartBtn();
    void OnBtnSelectCharClick();
    void OnClickShowGalleryBtn();
    void OnBtnDiySelectCharClick();
    void OnSettingBtnClick();
    void OnBtnAgeReminClick();
    void OnBtnOfficalPlatformClick();
    // The carousel arrows' press and release (the pressed object's name decides the side).
    void OnPointerDown(Engine::PointerEventData& eventData);
    void OnPointerUp(Engine::PointerEventData& eventData);

    // The character was played before ("<name>_finished" > 0).
    static bool IsCharUnlocked(const std::string& charName);
    // "home_char_unlock_" + name is set (the first roster character always is, once built).
    static bool IsStartUnlocked(const std::string& charName);
    // The stored "last_sel" clamped into a roster of `count` (0 for an empty roster).
    static int ClampedLastSel(int count);

    void InitHomeChar();
    Engine::SceneObject* AddIcon(const std::string& iconName);
    void OnValueChanged(bool ison, const std::string& charName, Engine::SceneObject* iconGo);
    void InitImageColor();
    void ShowHomeCharSelReward();
    void OnHomeCharSelRewardComplete();
    void OnHomeCharSelRewardInterrput();
    void OnDiyReward();
    void OpenDiy();
    void StartGame(const std::string& charName);

    // The name of the selected character ("" with an empty roster).
    std::string SelectedName() const;
    // The carousel card of a character (nullptr when there is none).
    Engine::SceneObject* IconOf(const std::string& charName) const;
    // The reward subscription in use (tests look at it).
    const HomePageReward& reward() const { return reward_; }

    // Installs MakeoverLinks::openHomePage (done when the program loads; tests that reset the
    // links install it again).
    static void InstallLinks();

    static void Describe(Engine::TypeBuilder<HomePageUI>& t);

  private:
    void RefreshButtons();
    void BuildCarousel();
    void RefreshArrows();
    bool ButtonAvailable(Engine::SceneObject* buttonImage) const;
    Engine::Routine ScrollToCurSel();
    Engine::Routine PrewarmTheNextScreens();
    HomePageReward reward_;
    int buildGeneration_ = 0;
    std::set<const Engine::SceneObject*> available_;  // buttons the refresh lit up
};
