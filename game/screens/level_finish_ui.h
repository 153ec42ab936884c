#pragma once
// LevelFinishUI: the screen at the end of every level. It builds one ScoreCard per scored pick
// of the level but keeps its own root hidden by scale: the host shows the scores in its own
// popup ("showScorePop" with {name 1, score 1, name 2, score 2, ...}, or "showNoScorePop" with
// an empty list when the level scored nothing) and answers with the message
// "AndroidCallBack" to this screen's object ("LevelFinishUI"; payload ignored).
//
// Continue — save the level's scores (TaskDataModel::SaveTaskProgress) and the makeover
// progress (CanvasController::SaveProgress), then StartNextLevel (the next level, or after the
// last one the photo booth) — has three triggers, and runs EXACTLY ONCE per opening, whichever
// comes first:
//   - the host's "AndroidCallBack" message,
//   - an interstitial ad closing while the screen is open (OnInterstitialClose(), below),
//   - the btnNext button (OnBtnNextClick).
// A trigger that arrives after the continue ran, or while the screen is closed, is ignored
// (logged). An interstitial closing saves too: skipping the save there would lose the level's
// scores and progress on the next start.
//
// Opening also hides the HUD's previous/next-tool and unlock buttons, lifts the character
// (curLevelBase to local y 500 in 0.5 s) when there are cards, and starts the blinking;
// closing destroys the cards, puts the character back (y 0, 0.5 s), re-enables the HUD's
// next-tool button (isCanNextTool) and stops the blinking.
// Main thread only (host messages, ad events and tween callbacks all arrive on it).
#include <map>
#include <string>
#include <vector>

#include "game/core/base_ui.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class Image;
class LayoutElement;
class RectTransform;
class Text;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::LevelFinishUI {

// The ad bridge's "an interstitial closed" event (ZorbSDK::AdsManager::onInterstitialClose,
// raised by the SDK's INTERSTITIAL_CLOSE; RaiseInterstitialClose raises it too); the
// level-finish screen listens while it is open. Handlers may remove themselves while it is raised.
Engine::MulticastDelegate<void()>& OnInterstitialClose();
void RaiseInterstitialClose();

// Tool name -> number of its name text ("ID_<n>"): the scored tools.
const std::map<std::string, int>& ToolNameTextNumbers();
// The localised name of a scored tool ("" when the tool is not scored).
std::string ToolNameText(const std::string& toolName);

class ScoreCard : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::Image> imgIcon;
    Engine::Ref<Engine::Text> txtScore, txtToolName;

    // Activates the card, shows the tool's icon ("SpriteAtlas/ToolIcon", sprite = tool name)
    // and name, and counts the score up from 0 in 2 s (tween bound to the card).
    void OnInit(const std::string& toolName, int toolScore);

    static void Describe(Engine::TypeBuilder<ScoreCard>& t);
};

class LevelFinishUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::LevelFinishUI;
    static constexpr float AnimDuration = 0.5f;
    // How far the character rises while the host's score card is up (stage units of 100
    // reference pixels): her chin stays above a card of two scores and the top of her face (her
    // forehead at the level end's zoom) below the HUD's step panel all through the rise.
    static constexpr float kRoleUpY = 2.5f;

    Engine::Ref<ScoreCard> scoreCardTemplate;
    Engine::Ref<Engine::Transform> scoreCardParent;
    Engine::Ref<Engine::Transform> titleTrans;
    Engine::Ref<Engine::RectTransform> bodyTrans;
    Engine::Ref<Engine::RectTransform> objScrollView;
    Engine::Ref<Engine::LayoutElement> layoutScoreCardParent;
    Engine::Ref<Engine::Button> btnNext;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    // Host message: the score popup is done.
    void AndroidCallBack(const std::string& ignored);
    // The continue step (also bound to btnNext).
    void OnBtnNextClick();
    // The interstitial-closed trigger while open.
    void OnCloseInterCallback();
    void StartNextLevel();
    void RoleMoveUp();
    void RoleMoveDown();
    void FlyIn();
    void FlyOut();

    // The "showScorePop" argument for a level's scores, in order (name text, decimal score).
    static std::vector<std::string> ScorePopArgs(const std::vector<std::pair<std::string, int>>& scores);

    // Has this opening's continue already run (or is the screen closed)?
    bool continued() const { return continued_; }
    int cardCount() const;

    static void Describe(Engine::TypeBuilder<LevelFinishUI>& t);
    // Installs MakeoverLinks::lastLevelScored and openBooth (done when the program loads).
    static void InstallLinks();

  private:
    // The continue step, guarded so that it runs once per opening.
    void Continue(const char* trigger);
    bool continued_ = true;  // nothing to continue until opened
    bool listening_ = false;
};

}  // namespace VivoZa::Scripts::UI::LevelFinishUI
