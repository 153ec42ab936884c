// The SDK's ads as the desktop shows them: placeholders of their own size that the player
// closes as on a phone (see desktop_panels.h).
#include <cmath>
#include <string>

#include "app/desktop_panels.h"
#include "app/panel_widgets.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/host/desktop_host.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace App {
namespace {

using Engine::Color;

constexpr Color kAdBackdrop{0.10f, 0.07f, 0.12f, 1};
constexpr Color kAdPaper{0.98f, 0.95f, 0.97f, 1};

// Runs the video placeholder's clock while its panel is up.
class VideoPanelClock : public Engine::Behaviour {
  public:
    // Sits on the video panel itself, so the ticks end when the panel goes. It keeps no time of
    // its own: the start and length are in DesktopPanels.
    void Update() override { DesktopPanels::Instance().TickVideo(); }
};

// The image and the button share one object, with the image as the button's target graphic. The
// label is a child stretched over it; its negative size is a margin, 36 units in width and 20 in
// height.
Engine::Button* AddButton(Engine::RectTransform* rt, const char* sprite, const std::string& label, int size) {
    Engine::Image* img = AddImage(rt, sprite, true, true);
    auto* button = rt->sceneObject()->Add<Engine::Button>();
    button->SetTargetGraphic(img);
    auto* text = MakeRect("Label", rt, {0, 0}, {1, 1}, {-36, -20}, {0, 4});
    AddText(text, label, size, Color::white());
    return button;
}

// A text that may grow to its full size (best fit shrinks it only where it must).
Engine::Text* AdText(Engine::RectTransform* rt, const std::string& text, int size, Color color) {
    Engine::Text* t = AddText(rt, text, size, color);
    t->SetResizeTextMaxSize(size);
    return t;
}

Engine::Text* FindText(Engine::SceneObject* root, const std::string& path) {
    Engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->sceneObject()->Get<Engine::Text>() : nullptr;
}

void SetActive(Engine::SceneObject* root, const std::string& path, bool on) {
    if (Engine::Transform* t = root ? root->transform()->Find(path) : nullptr)
        t->sceneObject()->SetActive(on);
}

}  // namespace

bool DesktopPanels::PresentAd(const Engine::HostCall& call) {
    const std::string& m = call.method;
    if (m == "showRewardVideo")
        ShowVideo();
    else if (m == "showInterstitial")
        ShowInterstitial();
    else if (m == "showBanner")
        ShowBanner();
    else if (m == "hideBanner")
        HideBanner();
    else
        return false;
    return true;
}

void DesktopPanels::ShowVideo() {
    Engine::SceneObject* root = EnsureRoot();
    if (videoObject_) Engine::SceneObject::Destroy(videoObject_.Get());
    videoSeconds_ = host_ ? host_->settings().rewardSeconds : 3.0;
    // Unscaled time keeps the countdown running when the game is paused through its time scale.
    videoStartedAt_ = Engine::Time::unscaledTime();
    videoCloseShown_ = false;

    auto* panel = MakeRect("Video", root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddImage(panel, nullptr, false, true)->SetColor(kAdBackdrop);  // the video covers the game
    panel->sceneObject()->Add<VideoPanelClock>();
    auto* title = MakeRect("Title", panel, {0.5f, 1}, {0.5f, 1}, {900, 120}, {0, -260});
    AdText(title, PanelText("ID_3710", "Video ad"), 72, Color::white());
    auto* screen = MakeRect("Screen", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 560}, {0, 120});
    AddImage(screen, "panel_bg", true, false);
    // TickVideo finds this text by the path Screen/Countdown, so the names and nesting here must
    // match it. It is empty until the first tick.
    auto* count = MakeRect("Countdown", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 30});
    AdText(count, "", 220, kInk);
    auto* note = MakeRect("Note", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 140}, {0, -260});
    AdText(note, PanelText("ID_3711", "Watch to the end to get your reward"), 48, kAdPaper);

    auto* skip = MakeRect("BtnSkip", panel, {1, 1}, {1, 1}, {220, 110}, {-150, -110});
    // Skip and Close share one handler: videoCloseShown_, not the button pressed, decides whether
    // the video counts as watched.
    AddButton(skip, "btn_lilac", PanelText("ID_3714", "Skip"), 40)->onClick.AddListener([this] {
        CloseVideo();
    });
    auto* close = MakeRect("BtnClose", panel, {0.5f, 0}, {0.5f, 0}, {420, 132}, {0, 300});
    AddButton(close, "btn_coral", PanelText("ID_3713", "Close"), 44)->onClick.AddListener([this] {
        CloseVideo();
    });
    close->sceneObject()->SetActive(false);
    videoObject_ = panel->sceneObject();
    // Ticks once now so that the first number shows without waiting for a frame. It must follow
    // the assignment above, since TickVideo returns at once while videoObject_ is empty.
    TickVideo();
}

bool DesktopPanels::videoWatched() const {
    return videoObject_ && videoCloseShown_;
}

void DesktopPanels::TickVideo() {
    Engine::SceneObject* panel = videoObject_.Get();
    if (!panel) return;
    const double elapsed = Engine::Time::unscaledTime() - videoStartedAt_;
    using R = Engine::DesktopHostSettings::RewardMode;
    // Tested before the countdown, so in this mode even a long frame that jumps past the end
    // closes the video as unwatched. With 3 seconds it closes on the first tick at 1.5 or later.
    if (host_ && host_->settings().rewardMode == R::Interrupt && elapsed >= videoSeconds_ / 2) {
        Engine::Log::Info("DesktopPanels", "the video is closed early (interrupt mode)");
        EndVideo(false);
        return;
    }
    const double left = videoSeconds_ - elapsed;
    // Rounded up, so the number shown does not reach 0: of 3 seconds, 0.2 elapsed leaves 2.8 and
    // shows 3, and 2.1 elapsed leaves 0.9 and shows 1.
    if (left > 0) {
        if (Engine::Text* t = FindText(panel, "Screen/Countdown"))
            t->SetText(std::to_string(static_cast<int>(std::ceil(left))));
        return;
    }
    // The rest is a switch done once; later ticks stop here until the video is closed.
    if (videoCloseShown_) return;
    videoCloseShown_ = true;
    if (Engine::Text* t = FindText(panel, "Screen/Countdown")) {
        // The words need a smaller size than the number did. AdText set the best-fit limit to 220,
        // so the limit is lowered along with the size.
        t->SetFontSize(80);
        t->SetResizeTextMaxSize(80);
        t->SetText(PanelText("ID_3712", "Reward earned!"));
    }
    SetActive(panel, "BtnSkip", false);
    SetActive(panel, "BtnClose", true);
}

bool DesktopPanels::CloseVideo() {
    if (!videoObject_) return false;
    EndVideo(videoCloseShown_);
    return true;
}

// The panel and its flag are cleared before the host is told, so a new video opened in answer to
// the result is not wiped by this one.
void DesktopPanels::EndVideo(bool watched) {
    if (videoObject_) Engine::SceneObject::Destroy(videoObject_.Get());
    videoObject_ = nullptr;
    videoCloseShown_ = false;
    if (host_) host_->EndRewardVideo(watched);
}

void DesktopPanels::ShowInterstitial() {
    Engine::SceneObject* root = EnsureRoot();
    if (interstitialObject_) Engine::SceneObject::Destroy(interstitialObject_.Get());
    auto* panel = MakeRect("Interstitial", root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddImage(panel, nullptr, false, true)->SetColor(kAdBackdrop);
    auto* card = MakeRect("Card", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 1300}, {0, 40});
    AddImage(card, "panel_bg", true, false);
    auto* title = MakeRect("Title", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {760, 200}, {0, 120});
    AdText(title, PanelText("ID_3715", "Advertisement"), 80, kInk);
    auto* close = MakeRect("BtnClose", card, {0.5f, 0}, {0.5f, 0}, {420, 132}, {0, 130});
    AddButton(close, "btn_coral", PanelText("ID_3713", "Close"), 44)->onClick.AddListener([this] {
        CloseInterstitial();
    });
    interstitialObject_ = panel->sceneObject();
}

bool DesktopPanels::CloseInterstitial() {
    if (!interstitialObject_) return false;
    Engine::SceneObject::Destroy(interstitialObject_.Get());
    // Cleared before the host hears of it, for the same reason as in EndVideo.
    interstitialObject_ = nullptr;
    if (host_) host_->EndInterstitial();
    return true;
}

// The strip's height comes from 1080 * 50 / 320 = 168.75, taken as 168. Its anchors span the width
// and its pivot is on the bottom edge, so it rises from there.
void DesktopPanels::ShowBanner() {
    Engine::SceneObject* root = EnsureRoot();
    // A banner already up is kept, while the video and the interstitial are rebuilt on a repeated
    // call.
    if (bannerObject_) return;
    // A phone banner is 320 x 50 points: across the bottom edge at the game's width.
    auto* strip = MakeRect("Banner", root->transform(), {0, 0}, {1, 0}, {0, 168}, {0, 0}, {0.5f, 0});
    AddImage(strip, nullptr, false, true)->SetColor(kAdBackdrop);
    auto* text = MakeRect("Text", strip, {0, 0}, {1, 1}, {-80, -40}, {0, 0});
    AdText(text, PanelText("ID_3715", "Advertisement"), 56, kAdPaper);
    bannerObject_ = strip->sceneObject();
}

void DesktopPanels::HideBanner() {
    if (bannerObject_) Engine::SceneObject::Destroy(bannerObject_.Get());
    bannerObject_ = nullptr;
}

}  // namespace App
