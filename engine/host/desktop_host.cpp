#include "engine/host/desktop_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/host/host_activity_methods.h"
#include "engine/io/file_system.h"
#include "engine/io/paths.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {
std::string PicturesDir(const std::string& configured) {
    if (!configured.empty()) return configured;
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return x;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Pictures";
    return "Pictures";
}
std::string FirstString(const HostCall& c, size_t index) {
    if (index < c.args.size())
        if (auto* s = std::get_if<std::string>(&c.args[index])) return *s;
    return "";
}
std::string ReadSmallFile(const char* path) {
    std::ifstream in(path);
    if (!in) return "";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str().substr(0, 1 << 20);
}
constexpr unsigned long kRouteUp = 0x0001, kRouteReject = 0x0200;

// The phone would find no method for such a call; the desktop says so and carries on.
void CheckForm(const HostCall& call) {
    std::string why;
    if (!HostActivityMethods::Matches(call, &why)) Log::Error("DesktopHost", why);
}
}  // namespace

DesktopHost::DesktopHost(DesktopHostSettings settings) : settings_(std::move(settings)) {}

bool DesktopHost::HasTarget(HostTarget) const {
    return true;
}

void DesktopHost::AdMessage(const char* message) {
    Post({settings_.adsObject, "Callback", message});
}

bool DesktopHost::AdsCall(const HostCall& call) {
    const std::string& m = call.method;
    using R = DesktopHostSettings::RewardMode;
    if (m == "initAds") {
        AdMessage("INIT_SUCCEED");
    } else if (m == "loadSplash") {
        AdMessage("SPLASH_LOADED");
    } else if (m == "showSplash") {
        AdMessage("SPLASH_IMPRESSION");
    } else if (m == "showRewardVideo") {
        if (rewardPending_) {
            Log::Warning("DesktopHost", "a rewarded video is already playing");
            return true;
        }
        if (settings_.rewardMode == R::Fail || settings_.rewardMode == R::Unavailable) {
            Log::Info("DesktopHost",
                      Log::Cat("rewarded video for '", FirstString(call, 1), "' failed to load"));
            AdMessage("REWARD_FAILED");
            return true;
        }
        Log::Info("DesktopHost", Log::Cat("rewarded video for '", FirstString(call, 1), "' starts"));
        rewardPending_ = true;
        rewardEndsAt_ = Time::unscaledTime() + settings_.rewardSeconds;
        AdMessage("REWARD_OPEN");
        rewardPresented_ = presenter_ && presenter_(call);
    } else if (m == "showInterstitial") {
        if (interstitialShown_) return true;
        interstitialShown_ = true;
        AdMessage("INTERSTITIAL_OPEN");
        if (!(presenter_ && presenter_(call))) EndInterstitial();
    } else if (m == "showBanner") {
        if (presenter_) presenter_(call);
        AdMessage("BANNER_IMPRESSION");
    } else if (m == "hideBanner") {
        if (presenter_) presenter_(call);
    } else {
        return false;
    }
    return true;
}

void DesktopHost::EndRewardVideo(bool watched) {
    if (!rewardPending_) return;
    rewardPending_ = false;
    rewardPresented_ = false;
    const char* outcome = watched ? "REWARD_COMPLETE" : "REWARD_CLOSE";
    Log::Info("DesktopHost", Log::Cat("rewarded video ends: ", outcome));
    AdMessage(outcome);
}

void DesktopHost::EndInterstitial() {
    if (!interstitialShown_) return;
    interstitialShown_ = false;
    AdMessage("INTERSTITIAL_CLOSE");
}

void DesktopHost::Call(const HostCall& call) {
    CheckForm(call);
    std::string args;
    for (size_t i = 0; i < call.args.size(); ++i) args += (i ? ", " : "") + DescribeHostValue(call.args[i]);
    const std::string& m = call.method;

    if (call.target == HostTarget::Activity && m == "saveToAlbum") {
        SaveToAlbum(call);
        return;
    }
    if (call.target == HostTarget::AdsManager && AdsCall(call)) {
        Log::Info("DesktopHost", Log::Cat(HostTargetName(call.target), ".", m, "(", args, ")"));
        return;
    }
    if (presenter_ && presenter_(call)) return;
    // Everything else the phone would do out of sight: sharing, analytics, toasts, vibration.
    Log::Info("DesktopHost", Log::Cat(HostTargetName(call.target), ".", m, "(", args, ")"));
}

bool DesktopHost::QueryBool(const HostCall& call) {
    CheckForm(call);
    if (call.target == HostTarget::AdsManager && call.method == "hasRewardVideo")
        return settings_.rewardMode != DesktopHostSettings::RewardMode::Unavailable && !rewardPending_;
    if (call.target == HostTarget::AdsManager && call.method == "hasInterstitial") return !interstitialShown_;
    if (call.target == HostTarget::Utilities && call.method == "checkPermission") return true;
    return false;
}

int64_t DesktopHost::QueryInt(const HostCall& call) {
    CheckForm(call);
    return 0;
}

std::string DesktopHost::QueryString(const HostCall& call) {
    CheckForm(call);
    if (call.target == HostTarget::Activity && call.method == "GetAppParameter")
        return settings_.appParameter;
    if (call.target == HostTarget::Utilities && call.method == "getChannelName") return settings_.channelName;
    if (call.target == HostTarget::Utilities && call.method == "getVerName") return settings_.versionName;
    return "";
}

void DesktopHost::Tick() {
    if (!rewardPending_ || rewardPresented_ || Time::unscaledTime() < rewardEndsAt_) return;
    using R = DesktopHostSettings::RewardMode;
    EndRewardVideo(settings_.rewardMode != R::Interrupt);
}

bool DesktopHost::InternetReachable() {
    using N = DesktopHostSettings::Network;
    if (settings_.network != N::Machine) return settings_.network == N::Online;
    return HasDefaultRoute(ReadSmallFile("/proc/net/route"), ReadSmallFile("/proc/net/ipv6_route"));
}

bool DesktopHost::HasDefaultRoute(const std::string& ipv4Routes, const std::string& ipv6Routes) {
    // IPv4: "Iface Destination Gateway Flags ... Mask ..." under a header line.
    std::istringstream v4(ipv4Routes);
    std::string line;
    std::getline(v4, line);
    while (std::getline(v4, line)) {
        std::istringstream row(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(row >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (iface != "lo" && dest == "00000000" && mask == "00000000" && (f & kRouteUp) &&
            !(f & kRouteReject))
            return true;
    }
    // IPv6: "dest plen src splen nexthop metric refcnt use flags iface", no header.
    std::istringstream v6(ipv6Routes);
    while (std::getline(v6, line)) {
        std::istringstream row(line);
        std::string dest, plen, src, splen, nexthop, metric, refcnt, use, flags, iface;
        if (!(row >> dest >> plen >> src >> splen >> nexthop >> metric >> refcnt >> use >> flags >> iface))
            continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (iface != "lo" && dest == std::string(32, '0') && plen == "00" && (f & kRouteUp) &&
            !(f & kRouteReject))
            return true;
    }
    return false;
}

namespace {

// The end of the name a photo has in the album folder while it is being copied.
constexpr std::string_view kAlbumPartSuffix = ".album-part";

// Writes what the kernel holds of `path` to the disk, so that the name it is moved to next never
// stands for a file cut short by a power cut.
bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void DesktopHost::SaveToAlbum(const HostCall& call) {
    // ("PluginMgr", "SaveMediaFinishCb", context, path, media type)
    std::string object = FirstString(call, 0), method = FirstString(call, 1), path = FirstString(call, 3);
    std::string code = "1";
    std::error_code ec;
    // Only a regular file (no link, no folder, no device) from the album source folder is
    // copied, and only under its own base name.
    const bool fromSource =
        settings_.albumSourceDir.empty() || Paths::IsInside(path, settings_.albumSourceDir);
    if (!path.empty() && !fromSource)
        Log::Warning("DesktopHost",
                     Log::Cat("refused '", path, "': it is not in '", settings_.albumSourceDir, "'"));
    if (!path.empty() && fromSource && fs::is_regular_file(fs::symlink_status(path, ec))) {
        std::string dir = PicturesDir(settings_.picturesDir);
        if (Paths::EnsureDirectory(dir)) {
            // The copy is made under a hidden temporary name and moved into place only when
            // whole, so a game killed during it leaves no cut photo in the album; a temporary
            // left by such a kill is removed at the next save.
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                const std::string leftover = entry.path().filename().string();
                if (leftover.size() > kAlbumPartSuffix.size() + 1 && leftover[0] == '.' &&
                    leftover.ends_with(kAlbumPartSuffix))
                    FileSystem::RemoveFile(entry.path().string());
            }
            ec.clear();
            // A picture of the same name already in the album is the player's: the copy takes
            // the next free name ("photo-2.jpg", "photo-3.jpg", ...) and never replaces it.
            const fs::path name = fs::path(path).filename();
            const fs::path part = fs::path(dir) / ("." + name.string() + std::string(kAlbumPartSuffix));
            bool moved = false;
            fs::path dest = fs::path(dir) / name;
            if (fs::copy_file(path, part, fs::copy_options::overwrite_existing, ec) &&
                SyncFile(part.string())) {
                for (int n = 2; n <= 10000 && !moved; ++n) {
                    if (!FileSystem::Exists(dest.string()))
                        moved = FileSystem::MoveNoReplace(part.string(), dest.string());
                    if (!moved)
                        dest = fs::path(dir) /
                               (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
                }
            }
            if (!moved) FileSystem::RemoveFile(part.string());
            if (moved) {
                code = "0";
                Log::Info("DesktopHost", Log::Cat("saved ", path, " to ", dest.string()));
            }
        }
    }
    if (code != "0") Log::Warning("DesktopHost", Log::Cat("could not save '", path, "' to the album"));
    if (!object.empty() && !method.empty()) Post({object, method, code});
}

}  // namespace Engine
