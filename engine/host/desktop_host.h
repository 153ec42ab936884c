#pragma once
// DesktopHost: stands in for the phone's host activity and SDK on a Linux desktop.
// - app parameters come from the command line (--host-param);
// - the channel name and version name are fixed settings;
// - internet reachability is the machine's (a default route, IPv4 or IPv6), unless a setting
//   fixes it;
// - save-to-album copies a regular file from the album source folder (the game's gallery),
//   taken by its base name, into the XDG Pictures folder and answers like the host; any other
//   path is refused and answered as a failure;
// - every call to the host activity is checked against its methods' forms
//   (HostActivityMethods): one no method would take is logged as an error ("DesktopHost: the
//   host activity ..."), and carried on with;
// - sharing, analytics, toasts and vibration become log lines;
// - the ad SDK answers as the phone's would, to the ads bridge's object: "initAds" with
//   INIT_SUCCEED, "loadSplash" with SPLASH_LOADED, "showSplash" with SPLASH_IMPRESSION;
//   a rewarded video ("showRewardVideo") answers REWARD_OPEN and later REWARD_COMPLETE, or
//   REWARD_CLOSE when it was closed early, or REWARD_FAILED at once in the Fail mode;
//   "showInterstitial" answers INTERSTITIAL_OPEN and, once closed, INTERSTITIAL_CLOSE;
//   "showBanner" answers BANNER_IMPRESSION;
// - what the player sees of the host (its dialogs, the settings card, the ad placeholders) is
//   drawn by a panel presenter the game's desktop shell installs; the presenter ends a
//   rewarded video or an interstitial through EndRewardVideo / EndInterstitial. Without a
//   presenter a rewarded video ends by itself after rewardSeconds (with the outcome of the
//   reward mode) and an interstitial closes at once.
#include <functional>
#include <map>
#include <string>

#include "engine/host/host_bridge.h"

namespace Engine {

struct DesktopHostSettings {
    std::string appParameter = "Android,Production,,";
    std::string channelName = "";  // what the SDK reports under "CHANNEL_NAME"
    std::string versionName = "1.0.0";
    std::string picturesDir;     // empty: $XDG_PICTURES_DIR, else ~/Pictures
    std::string albumSourceDir;  // empty: any regular file may be copied to the album
    // Complete: the video plays to its end; Interrupt: it is closed early; Fail: it fails to
    // load; Unavailable: no video is ready ("hasRewardVideo" false).
    enum class RewardMode { Complete, Fail, Interrupt, Unavailable } rewardMode = RewardMode::Complete;
    double rewardSeconds = 3.0;  // how long the placeholder video "plays" (its countdown)
    enum class Network { Machine, Online, Offline } network = Network::Machine;
    std::string adsObject = "AdsManager";  // scene object the SDK's ad messages go to
};

class DesktopHost final : public HostBridge {
  public:
    explicit DesktopHost(DesktopHostSettings settings);

    // The game's desktop shell shows the host's own panels and posts the host's answers
    // itself; true when it took the call. Without one, such calls are logged.
    using PanelPresenter = std::function<bool(const HostCall&)>;
    void SetPanelPresenter(PanelPresenter p) { presenter_ = std::move(p); }
    const DesktopHostSettings& settings() const { return settings_; }
    DesktopHostSettings& settings() { return settings_; }
    // Is a placeholder video playing?
    bool rewardPlaying() const { return rewardPending_; }
    // The presenter's video ended: watched to the end (REWARD_COMPLETE) or closed early
    // (REWARD_CLOSE). Nothing when no video is playing.
    void EndRewardVideo(bool watched);
    // The presenter's interstitial was closed (INTERSTITIAL_CLOSE). Nothing when none is up.
    void EndInterstitial();

    bool HasTarget(HostTarget t) const override;
    void Call(const HostCall& call) override;
    bool QueryBool(const HostCall& call) override;
    int64_t QueryInt(const HostCall& call) override;
    std::string QueryString(const HostCall& call) override;
    void Tick() override;
    bool InternetReachable() override;

    // Whether the machine has a default route in the kernel's routing tables (the text of
    // /proc/net/route and /proc/net/ipv6_route).
    static bool HasDefaultRoute(const std::string& ipv4Routes, const std::string& ipv6Routes);

  private:
    bool AdsCall(const HostCall& call);
    void SaveToAlbum(const HostCall& call);
    void AdMessage(const char* message);
    DesktopHostSettings settings_;
    PanelPresenter presenter_;
    bool rewardPending_ = false;
    bool rewardPresented_ = false;  // the presenter ends it
    double rewardEndsAt_ = 0;
    bool interstitialShown_ = false;
};

}  // namespace Engine
