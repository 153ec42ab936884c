/*
 * Loads one configuration file by trying its sources in the order of the route until the request's
 * parser accepts a text. Load is the routine that drives this: it awaits the server itself, then
 * runs TryCache and TryPackage from a list, and both pass their text through Accept. Failures
 * gather in the shared outcome, and Finish closes it on every path that returns. Because an
 * accepting parser has already taken the text into the models, the load must stop at the first
 * acceptance.
 */
#include "game/core/config_file_loader.h"

#include <exception>

#include "game/core/app_const.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"

namespace Core::Mgrs {
namespace {

constexpr const char* kModule = "Config";
constexpr const char* kCacheFolder = "download";

// The parser behind a boundary: an exception is a refusal, never the end of the start-up.
bool Accept(const ConfigFileRequest& request, const std::string& text, ConfigSource source,
            std::string& error) {
    try {
        // A request without a parser refuses every text and leaves `error` empty.
        return request.parse && request.parse(text, source, error);
    } catch (const std::exception& e) {
        error = Engine::Log::Cat("the parser threw: ", e.what());
    } catch (...) {
        error = "the parser threw";
    }
    return false;
}

// Best effort: a failure here costs only the cached copy, since the parser has already accepted
// the text and the load still counts as served.
void WriteCache(const std::string& fileName, const std::string& text) {
    const std::string& root = Engine::Paths::persistent();
    std::string path = ConfigFileLoader::CachePath(fileName);
    // This also covers a missing persistent folder, before `root` is used to make the directory.
    if (path.empty()) return;
    if (!Engine::Paths::EnsureDirectory(Engine::Paths::Join(root, kCacheFolder))) return;  // logged by Paths
    if (!Engine::FileSystem::WriteFileAtomic(path, std::string_view(text)))
        Engine::Log::Warning(kModule, Engine::Log::Cat(fileName, ": could not update the cached copy"));
}

// Result of one local source. The failure text carries its source as a prefix because it goes into
// the outcome and the log as it stands.
struct Attempt {
    bool served = false;
    std::string failure;  // why not, when not served
};

Attempt TryCache(const ConfigFileRequest& request) {
    std::string path = ConfigFileLoader::CachePath(request.fileName);
    if (path.empty()) return {false, "cache: no persistent data folder"};
    Engine::FileSystem::ReadResult read = Engine::FileSystem::Read(path);
    // Load compares against this exact text to keep a first start quiet, so the two strings must
    // change together.
    if (read.missing()) return {false, "cache: no copy"};
    if (!read) return {false, "cache: " + read.error};
    std::string error;
    if (!Accept(request, read.text(), ConfigSource::Cache, error)) return {false, "cache: " + error};
    return {true, {}};
}

// Keeps the order of TryCache: absent, unreadable, then refused by the parser, so that each
// failure names its own cause.
Attempt TryPackage(const ConfigFileRequest& request) {
    Engine::FileSystem::ReadResult read =
        Engine::Resources::ReadPackaged(ConfigFileLoader::PackagedPath(request.fileName));
    if (read.missing()) return {false, "package: missing"};
    if (!read) return {false, "package: " + read.error};
    std::string error;
    if (!Accept(request, read.text(), ConfigSource::Package, error)) return {false, "package: " + error};
    return {true, {}};
}

// Ends the load with its one line.
void Finish(const ConfigFileRequest& request, ConfigFileOutcome& outcome, ConfigSource source) {
    outcome.source = source;
    // Set after `source`, and `failures` is no longer added to, so a caller that sees `done` finds
    // the outcome complete.
    outcome.done = true;
    if (source != ConfigSource::None) {
        Engine::Log::Info(kModule, Engine::Log::Cat(request.fileName, " served from the ", ToString(source)));
        return;
    }
    std::string why;
    // Joins the reasons in the order tried, such as "server: no asset server is set; cache: no
    // copy; package: missing".
    for (const std::string& f : outcome.failures) why += (why.empty() ? "" : "; ") + f;
    Engine::Log::Error(
        kModule, Engine::Log::Cat(request.fileName, " could not be loaded from any source (", why, ")"));
}

// For failures worth a warning of their own. Expected ones are pushed to `failures` directly and
// show up only if the whole load fails.
void NoteFailure(const ConfigFileRequest& request, ConfigFileOutcome& outcome, std::string failure) {
    Engine::Log::Warning(kModule, Engine::Log::Cat(request.fileName, ": ", failure));
    outcome.failures.push_back(std::move(failure));
}

}  // namespace

const char* ToString(ConfigSource source) {
    switch (source) {
        case ConfigSource::Server:
            return "server";
        case ConfigSource::Cache:
            return "cache";
        case ConfigSource::Package:
            return "package";
        case ConfigSource::None:
            break;
    }
    return "none";
}

std::string ConfigFileLoader::CachePath(const std::string& fileName) {
    const std::string& root = Engine::Paths::persistent();
    // Without a path the cache is neither read nor written for this name.
    if (root.empty() || !Engine::Paths::IsPlainFileName(fileName)) return "";
    return Engine::Paths::Join(Engine::Paths::Join(root, kCacheFolder), fileName);
}

// The request is taken by value because the routine suspends during the download and the caller's
// copy may be gone by then; the outcome is shared for the same reason.
Engine::Routine ConfigFileLoader::Load(ConfigFileRequest request,
                                       std::shared_ptr<ConfigFileOutcome> outcome) {
    using Route = ConfigFileRequest::Route;
    // Checked before any source, since the name becomes part of the server address and of both
    // file paths.
    if (!Engine::Paths::IsPlainFileName(request.fileName)) {
        outcome->failures.push_back("not a plain file name");
        Finish(request, *outcome, ConfigSource::None);
        co_return;
    }

    if (request.route == Route::Remote) {
        std::optional<std::string> base = VivoZa::Scripts::AppConst::AssetServerUrl();
        if (!base) {
            outcome->failures.push_back("server: no asset server is set");
        } else {
            auto reply = Engine::Web::Get(*base + "/" + request.fileName, request.timeoutSeconds,
                                          request.maxReplyBytes);
            co_await reply;
            if (reply->succeeded()) {
                // One copy serves both the parser and the cache, so what is stored is exactly what
                // was accepted.
                std::string text = reply->text();
                std::string error;
                if (Accept(request, text, ConfigSource::Server, error)) {
                    WriteCache(request.fileName, text);
                    Finish(request, *outcome, ConfigSource::Server);
                    co_return;
                }
                NoteFailure(request, *outcome, "server reply refused: " + error);
            } else {
                // No return here: a failed or refused download goes on to the local sources below.
                NoteFailure(request, *outcome,
                            Engine::Log::Cat("server: ", Engine::ToString(reply->result()), " (",
                                             reply->error(), ")"));
            }
        }
    }

    // Remote: the cache, then the package. LocalFirst: the package, then the cache.
    std::vector<Attempt (*)(const ConfigFileRequest&)> order;
    // A Remote load gets here only when the server did not serve the file, so the server is not in
    // the list.
    if (request.route == Route::Remote) order = {&TryCache, &TryPackage};
    if (request.route == Route::LocalFirst) order = {&TryPackage, &TryCache};
    if (request.route == Route::PackageOnly) order = {&TryPackage};
    for (size_t i = 0; i < order.size(); ++i) {
        Attempt attempt = order[i](request);
        if (attempt.served) {
            // The source is told from the function pointer, and whatever is not TryCache is
            // reported as the package; another kind of attempt in `order` would need its own case
            // here.
            Finish(request, *outcome, order[i] == &TryCache ? ConfigSource::Cache : ConfigSource::Package);
            co_return;
        }
        // A missing cached copy is the ordinary first start: no warning line for it.
        if (attempt.failure == "cache: no copy")
            outcome->failures.push_back(attempt.failure);
        else
            NoteFailure(request, *outcome, attempt.failure);
    }
    // Reached when every listed source has failed; the None source makes Finish log the error with
    // all the reasons.
    Finish(request, *outcome, ConfigSource::None);
}

}  // namespace Core::Mgrs
