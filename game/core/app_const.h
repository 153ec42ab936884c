#pragma once
// VivoZa::Scripts::AppConst: application-wide constants and the few values the start-up fills
// once (channel fields from the host's app parameters, the ad-position file of the player's A/B
// group). Nothing changes them after the start-up. Main thread only.
#include <optional>
#include <string>

#include "game/core/date_time.h"

namespace VivoZa::Scripts {

class AppConst {
  public:
    // Scales of the makeover stage (the level base).
    static constexpr float LevelBaseScale0 = 0.8f;
    static constexpr float LevelBaseScale1 = 1.1f;
    static constexpr float LevelBaseScale2 = 1.6575f;

    // Every date the game stores or sends as text uses this culture's general pattern.
    using NormalCultureInfo = Core::EnUsCulture;

    // The per-character ad-position file to load: "AdPosConfig.json" unless the A/B test names another.
    static const std::string& AdPosConfigName();
    static void SetAdPosConfigName(std::string name);

    // Channel flavour ("Android" until the host's app parameters say otherwise) and the two
    // analytics ids the host passes (stored, read by nothing else).
    static const std::string& ChannelMacro();
    static void SetChannelMacro(std::string channel);
    static const std::string& ShuShuId();
    static void SetShuShuId(std::string id);
    static const std::string& ReYunId();
    static void SetReYunId(std::string id);

    // The asset server. The host is a setting (command line or build), none by default: then
    // there is no server and AssetServerUrl() is nullopt. A host is a name or address with an
    // optional ":port" and nothing else; anything else is refused with a log line.
    // The base is scheme + host + "/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0" (no trailing
    // slash); files are requested as base + "/" + name. The scheme is https, except plain http
    // for a loopback host (localhost, 127.x.x.x, [::1]) so a local test server needs no certificate.
    static bool SetAssetServerHost(const std::string& host);
    static void ClearAssetServerHost();
    static const std::optional<std::string>& assetServerHost();
    static std::optional<std::string> AssetServerUrl();
    static constexpr const char* AssetServerPath = "/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0";

    // The app's version name as the host's utility class reports it ("getVerName"; "" when
    // the host has none).
    static std::string CurVersion();

    // Channel tests: ChannelMacro() equals the name exactly, case included.
    static bool IsAndroid();
    static bool IsAndroidEcpm();
    static bool IsAndroidYingYong();
    static bool IsGoogleAndroid();
    static bool IsHaiWaiHuaWei();
    static bool IsHaiWaiIOS();
    static bool IsIOS();

    // Tests: every value back to its start value.
    static void ResetForTests();

    static bool IsLoopbackHost(const std::string& host);
};

}  // namespace VivoZa::Scripts
