#pragma once
// DesktopHost: stands in for the phone's host activity and SDK on a Linux desktop.
// - app parameters come from the command line (--host-param);
// - the channel name and version name are fixed settings;
// - save-to-album copies the file into the XDG Pictures folder and answers like the host;
// - sharing, analytics and toasts become log lines;
// - a rewarded video is a short placeholder that completes (or fails / is unavailable when
//   the desktop is told so), answered to the ads bridge's object;
// - the host's own panels that the game waits on are presented through a panel presenter the
//   game's desktop shell installs (drawn as overlay panels that answer with the host's messages).
#include <functional>
#include <map>
#include <string>

#include "engine/host/host_bridge.h"

namespace Engine {

struct DesktopHostSettings {
    std::string appParameter = "Android,Production,,";
    std::string channelName = "";  // what the SDK reports under "CHANNEL_NAME"
    std::string versionName = "1.0.0";
    std::string picturesDir;  // empty: $XDG_PICTURES_DIR, else ~/Pictures
    enum class RewardMode { Complete, Fail, Interrupt, Unavailable } rewardMode = RewardMode::Complete;
    double rewardSeconds = 1.5;            // how long the placeholder video "plays"
    std::string adsObject = "AdsManager";  // scene object the SDK's ad messages go to
};

class DesktopHost final : public HostBridge {
  public:
    explicit DesktopHost(DesktopHostSettings settings);

    // The game's desktop shell shows the host's own panels (score popup, quit dialog, settings
    // panel, consent ...) and posts the host's answers itself. Without one, such calls are logged.
    using PanelPresenter = std::function<bool(const HostCall&)>;
    void SetPanelPresenter(PanelPresenter p) { presenter_ = std::move(p); }
    const DesktopHostSettings& settings() const { return settings_; }
    // Is a placeholder video playing (the shell may draw it)?
    bool rewardPlaying() const { return rewardPending_; }

    bool HasTarget(HostTarget t) const override;
    void Call(const HostCall& call) override;
    bool QueryBool(const HostCall& call) override;
    int64_t QueryInt(const HostCall& call) override;
    std::string QueryString(const HostCall& call) override;
    void Tick() override;

  private:
    void SaveToAlbum(const HostCall& call);
    DesktopHostSettings settings_;
    PanelPresenter presenter_;
    bool rewardPending_ = false;
    double rewardEndsAt_ = 0;
};

}  // namespace Engine
