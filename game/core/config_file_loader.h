#pragma once
// Core::Mgrs::ConfigFileLoader: fetches one configuration file from the first source that
// gives text its parser accepts.
//
// Locations of a file named N (N is always a plain file name, engine/io/paths.h):
//   server   AppConst::AssetServerUrl() + "/" + N, one GET with the request's time-out (2 s by
//            default) for the whole transfer; none when no asset server is set (the step fails at once)
//   cache    <persistent data folder>/download/N (the folder is made when missing)
//   package  "Local/" + N below the packaged folder, read through Resources::ReadPackaged
//
// Routes:
//   Remote       server, then cache, then package
//   LocalFirst   package, then cache (the game's loadLocal switch)
//   PackageOnly  package
// Each source is tried once per load: nothing is retried without limit.
//
// A source's text counts only when the parser accepts it. Text from the server is written to
// the cache after the parser accepted it (temporary file + rename), so a reply that does not
// parse — an HTML page served with status 200, a cut JSON — never replaces a good cached copy;
// it counts as a failed download. Nothing else writes the cache.
//
// Every load writes one line naming the source that served the file ("Config: MainConfig.json
// served from the server"), or an error line listing why every source failed.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace Core::Mgrs {

enum class ConfigSource { None, Server, Cache, Package };
const char* ToString(ConfigSource source);

struct ConfigFileRequest {
    enum class Route { Remote, LocalFirst, PackageOnly };
    std::string fileName;
    Route route = Route::Remote;
    double timeoutSeconds = 2.0;  // the whole server transfer
    // The largest server reply taken; a larger one counts as a failed download. The game's
    // configuration files are a few kilobytes.
    static constexpr size_t kMaxReplyBytes = 1u << 20;
    size_t maxReplyBytes = kMaxReplyBytes;
    // Checks the text and, when it is right, takes it into the models and returns true.
    // Otherwise returns false with the reason in `error` and changes nothing.
    std::function<bool(const std::string& text, ConfigSource source, std::string& error)> parse;
};

struct ConfigFileOutcome {
    ConfigSource source = ConfigSource::None;  // None: no source gave accepted text
    std::vector<std::string> failures;         // "server: HTTP 404", "cache: no copy", ...
    bool done = false;
};

class ConfigFileLoader {
  public:
    // The cache path of `fileName`; "" when there is no persistent folder or the name is not
    // a plain file name.
    static std::string CachePath(const std::string& fileName);
    static std::string PackagedPath(const std::string& fileName) { return "Local/" + fileName; }

    // Runs the request's route. `outcome` is filled when the routine ends (done = true).
    static Engine::Routine Load(ConfigFileRequest request, std::shared_ptr<ConfigFileOutcome> outcome);
};

}  // namespace Core::Mgrs
