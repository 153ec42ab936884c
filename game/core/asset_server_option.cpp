/*
 * Reduces the command line's address to a bare host, applies the plain-http rule and leaves the
 * remaining checks to AppConst.
 */
#include "game/core/asset_server_option.h"

#include "game/core/app_const.h"
#include "engine/core/log.h"

namespace Core {

bool ApplyAssetServerOption(const std::string& url) {
    using VivoZa::Scripts::AppConst;
    // Cleared first, so that each refusal below ends with no server, even if one was set before.
    AppConst::ClearAssetServerHost();
    std::string host = url;
    bool plainHttp = false;
    if (host.rfind("https://", 0) == 0) {
        host = host.substr(8);
    } else if (host.rfind("http://", 0) == 0) {
        host = host.substr(7);
        plainHttp = true;
    } else if (host.find("://") != std::string::npos) {
        Engine::Log::Error("Config",
                           "the asset server must be an https address (plain http only on this machine)");
        return false;
    }
    // Drops one slash only: "host//" keeps the other and is refused by AppConst.
    if (!host.empty() && host.back() == '/') host.pop_back();
    if (plainHttp && !AppConst::IsLoopbackHost(host)) {
        Engine::Log::Error("Config",
                           Engine::Log::Cat("refusing plain http to '", host,
                                            "': only a server on this machine is reached without https"));
        return false;
    }
    if (!AppConst::SetAssetServerHost(host)) return false;  // logged by AppConst
    Engine::Log::Info("Config", Engine::Log::Cat("asset server ", *AppConst::AssetServerUrl()));
    return true;
}

}  // namespace Core
