#pragma once
// DesktopPanels: on a desktop, the host's own dialogs that the game waits on are drawn by us,
// with the engine's UI, on an overlay canvas above everything, and answer with exactly the
// messages the phone's host would send:
//
//   host call (activity)               panel                         answer (object.method)
//   "showScorePop" {name, score, ...}  modal: the level's scores     Next  -> LevelFinishUI.AndroidCallBack
//   "showNoScorePop" {}                modal: level done, no scores  Next  -> LevelFinishUI.AndroidCallBack
//   "onEditHomeBtnClick" {"normal"}    modal: leave the makeover?    Leave -> QuitGameUI.OnClickBtnConfirm
//                                                                    Stay  -> QuitGameUI.OnClickCancelBtn
//   "onEditHomeBtnClick" {"diy"}       modal: leave DIY mode?        Leave -> DIYWindowUI.OnClickBtnConfirm
//                                                                    Stay  -> DIYWindowUI.OnClickCancelBtn
//   "showSettingNative" {x, y}         card under the settings       on show -> SettingUI.SettingUIOnShow
//                                      window at (x, y): pixels,
//                                      y from the top
//   "hideSettingNative" {}             the card goes                 on hide -> SettingUI.SettingUIOnHide
//
// The SDK's ads (ads manager calls) appear as placeholders of their own size:
//   "showRewardVideo"   a full-screen video panel: a countdown of the host's rewardSeconds, with a
//                       Skip button while it runs (closing early: REWARD_CLOSE) and a Close
//                       button once it has run out (watched: REWARD_COMPLETE). In the Interrupt
//                       reward mode the video is closed early by itself halfway through.
//   "showInterstitial"  a full-screen advert card with a Close button (INTERSTITIAL_CLOSE)
//   "showBanner"        a 1080 x 168 strip along the bottom edge; "hideBanner" takes it away
// The host answers the SDK's messages; these panels only tell it when the player closed one.
//
// What the phone shows by itself, the desktop shows too:
//   "showToast" (utilities: activity, text)  the text floats in a toast above the lower edge
//                                            for kToastSeconds, then fades; a newer toast
//                                            replaces one still up
//   an address the game opens (Engine::Application::OpenURL: the privacy pages, the notice
//   on minors)                               modal "link": a desktop does not leave the game for
//                                            a browser, so the card names the address to visit,
//                                            with an OK button that answers nothing
//
// A modal panel covers the screen with a dim layer (taps never reach the game below) and shows
// a card with a title, text and its buttons; pressing a button closes the panel and posts its
// answer once. A new modal replaces one still shown (the phone shows one dialog at a time);
// the replaced one answers nothing. Texts come from the game's language table (GPLocalizeMgr),
// so the panels speak the player's language; without a table the English text is used.
//
// Engine-side: the canvas is made lazily in the running scene on the first panel, and again if
// that scene went away. Main thread only (host calls come from game code on it).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/host/host_bridge.h"

namespace Engine {
class DesktopHost;
class SceneObject;
}  // namespace Engine

namespace App {

struct PanelButton {
    std::string label;
    Engine::HostMessage answer;  // no object: the button only closes its panel
    bool primary = false;        // drawn in the accent colour
};

struct PanelContent {
    enum class Kind { Modal, Anchored };
    Kind kind = Kind::Modal;
    std::string id;  // "score", "noScore", "quit", "diyQuit", "setting", "link"
    std::string title;
    std::string text;                                       // may be empty
    std::vector<std::pair<std::string, std::string>> rows;  // (label, value): the score list
    std::vector<PanelButton> buttons;
    Engine::Vector2 anchorPixels{};  // Anchored: screen pixels, y from the top
    std::optional<Engine::HostMessage> onShow, onHide;
};

// Scene object names the host's answers go to.
inline constexpr const char* kLevelFinishObject = "LevelFinishUI";
inline constexpr const char* kQuitGameObject = "QuitGameUI";
inline constexpr const char* kDIYWindowObject = "DIYWindowUI";
inline constexpr const char* kSettingObject = "SettingUI";

// The panel a host call opens; nullopt when the call is not one of the host's dialogs.
// Texts are looked up in the language table (English fallbacks).
std::optional<PanelContent> PanelForCall(const Engine::HostCall& call);
// The notice an opened address gets on a desktop.
PanelContent LinkNotice(const std::string& url);
// The toast a desktop shows for a host call a phone answers with its own notice (a saved
// photo, a share); nullopt for every other call.
std::optional<std::string> HostToastFor(const Engine::HostCall& call);
// Does the call take the settings card down ("hideSettingNative")?
bool HidesSettingPanel(const Engine::HostCall& call);
// The text of a language key, or `fallback` when the table lacks it.
std::string PanelText(const std::string& key, const std::string& fallback);

class DesktopPanels {
  public:
    static constexpr int kSortingOrder = 30000;  // above every game canvas and the loading overlay
    static constexpr float kToastSeconds = 2.0f;

    // The one instance the desktop host presents through.
    static DesktopPanels& Instance();
    // Makes this instance the panel presenter of `host` when it is a DesktopHost (any other
    // host shows its own dialogs) and the handler of opened addresses; true when installed.
    static bool Install(Engine::HostBridge& host);

    // The presenter: true when the call was one of the host's dialogs (shown or hidden here).
    bool Present(const Engine::HostCall& call);

    // What is up (nullptr when nothing).
    const PanelContent* modal() const { return modal_ ? &*modal_ : nullptr; }
    const PanelContent* anchored() const { return anchored_ ? &*anchored_ : nullptr; }
    // Presses button `index` of the modal panel (what a tap on it does); false when there is no
    // such button.
    bool Press(size_t index);
    // The drawn objects (tests look at them): the overlay root and the modal's card.
    Engine::SceneObject* root() const { return root_.Get(); }
    Engine::SceneObject* modalObject() const { return modalObject_.Get(); }
    Engine::SceneObject* anchoredObject() const { return anchoredObject_.Get(); }
    // Drops everything without answering (tests; a new scene).
    void Reset();

    // Shows an opened address's notice.
    void ShowLink(const std::string& url);
    // The toast up now (nullptr when none) and its text.
    Engine::SceneObject* toastObject() const { return toastObject_.Get(); }
    const std::string& toastText() const { return toastText_; }

    // The ad placeholders (tests and the autoplay look at them and press their buttons).
    Engine::SceneObject* videoObject() const { return videoObject_.Get(); }
    Engine::SceneObject* interstitialObject() const { return interstitialObject_.Get(); }
    Engine::SceneObject* bannerObject() const { return bannerObject_.Get(); }
    // The video's countdown has run out (its Close button shows).
    bool videoWatched() const;
    // Skip (early) or Close (watched) the video; false when no video is up.
    bool CloseVideo();
    bool CloseInterstitial();
    // Per frame while a video is up: the countdown and the early close of the Interrupt mode.
    // Called by the video panel itself.
    void TickVideo();

  private:
    Engine::SceneObject* EnsureRoot();
    void ShowModal(PanelContent panel);
    void ShowAnchored(PanelContent panel);
    void ShowToast(const std::string& text);
    void HideAnchored();
    void CloseModal();
    bool PresentAd(const Engine::HostCall& call);
    void ShowVideo();
    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();
    void EndVideo(bool watched);
    Engine::DesktopHost* host_ = nullptr;
    Engine::Ref<Engine::SceneObject> videoObject_, interstitialObject_, bannerObject_;
    double videoStartedAt_ = 0, videoSeconds_ = 0;
    bool videoCloseShown_ = false;
    Engine::Ref<Engine::SceneObject> root_, modalObject_, anchoredObject_, toastObject_;
    std::string toastText_;
    std::optional<PanelContent> modal_, anchored_;
    int modalGeneration_ = 0;  // a button of a replaced card answers nothing
};

}  // namespace App
