#pragma once
// Core::ApplyAssetServerOption: the command line's "--asset-server URL" into AppConst.
//
// Accepted: "host", "host:port", "https://host[:port]" (a trailing "/" is dropped), and
// "http://host[:port]" only for a loopback host (localhost, 127.x.x.x, [::1]), which AppConst
// then addresses over plain http. Anything else — another scheme, plain http to another host,
// a path, a query, a user part — is refused with a log line and leaves no server set, so the
// configuration is served from the cache and the package.
#include <string>

namespace Core {

// True when the asset server was set.
bool ApplyAssetServerOption(const std::string& url);

}  // namespace Core
