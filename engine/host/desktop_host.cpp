#include "engine/host/desktop_host.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/time.h"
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
}  // namespace

DesktopHost::DesktopHost(DesktopHostSettings settings) : settings_(std::move(settings)) {}

bool DesktopHost::HasTarget(HostTarget) const {
    return true;
}

void DesktopHost::Call(const HostCall& call) {
    std::string args;
    for (size_t i = 0; i < call.args.size(); ++i) args += (i ? ", " : "") + DescribeHostValue(call.args[i]);
    const std::string& m = call.method;

    if (call.target == HostTarget::Activity && m == "saveToAlbum") {
        SaveToAlbum(call);
        return;
    }
    if (call.target == HostTarget::AdsManager && m == "showRewardVideo") {
        Log::Info("DesktopHost", Log::Cat("rewarded video for '", FirstString(call, 1), "' starts"));
        rewardPending_ = true;
        rewardEndsAt_ = Time::unscaledTime() + settings_.rewardSeconds;
        Post({settings_.adsObject, "Callback", "REWARD_OPEN"});
        return;
    }
    if (call.target == HostTarget::AdsManager && m == "initAds") {
        Post({settings_.adsObject, "Callback", "INIT_SUCCEED"});
        return;
    }
    if (presenter_ && presenter_(call)) return;
    // Everything else the phone would do out of sight: sharing, analytics, toasts, vibration.
    Log::Info("DesktopHost", Log::Cat(HostTargetName(call.target), ".", m, "(", args, ")"));
}

bool DesktopHost::QueryBool(const HostCall& call) {
    if (call.target == HostTarget::AdsManager && call.method == "hasRewardVideo")
        return settings_.rewardMode != DesktopHostSettings::RewardMode::Unavailable && !rewardPending_;
    if (call.target == HostTarget::Utilities && call.method == "checkPermission") return true;
    return false;
}

int64_t DesktopHost::QueryInt(const HostCall&) {
    return 0;
}

std::string DesktopHost::QueryString(const HostCall& call) {
    if (call.target == HostTarget::Activity && call.method == "GetAppParameter")
        return settings_.appParameter;
    if (call.target == HostTarget::Utilities && call.method == "getChannelName") return settings_.channelName;
    if (call.target == HostTarget::Utilities && call.method == "getVerName") return settings_.versionName;
    return "";
}

void DesktopHost::Tick() {
    if (!rewardPending_ || Time::unscaledTime() < rewardEndsAt_) return;
    rewardPending_ = false;
    using R = DesktopHostSettings::RewardMode;
    const char* outcome = settings_.rewardMode == R::Fail        ? "REWARD_FAILED"
                          : settings_.rewardMode == R::Interrupt ? "REWARD_CLOSE"
                                                                 : "REWARD_COMPLETE";
    Log::Info("DesktopHost", Log::Cat("rewarded video ends: ", outcome));
    Post({settings_.adsObject, "Callback", outcome});
}

void DesktopHost::SaveToAlbum(const HostCall& call) {
    // ("PluginMgr", "SaveMediaFinishCb", context, path, media type)
    std::string object = FirstString(call, 0), method = FirstString(call, 1), path = FirstString(call, 3);
    std::string code = "1";
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) {
        std::string dir = PicturesDir(settings_.picturesDir);
        if (Paths::EnsureDirectory(dir)) {
            // A picture of the same name already in the album is the player's: the copy takes
            // the next free name ("photo-2.jpg", "photo-3.jpg", ...) and never replaces it.
            const fs::path name = fs::path(path).filename();
            fs::path dest = fs::path(dir) / name;
            for (int n = 2; n <= 10000; ++n) {
                ec.clear();
                if (fs::copy_file(path, dest, fs::copy_options::none, ec)) break;
                if (ec != std::errc::file_exists) break;
                dest = fs::path(dir) /
                       (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
            }
            if (!ec) {
                code = "0";
                Log::Info("DesktopHost", Log::Cat("saved ", path, " to ", dest.string()));
            }
        }
    }
    if (code != "0") Log::Warning("DesktopHost", Log::Cat("could not save '", path, "' to the album"));
    if (!object.empty() && !method.empty()) Post({object, method, code});
}

}  // namespace Engine
