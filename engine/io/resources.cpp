/*
 * Turns a relative path and a type into one shared, decoded asset. A process-wide registry maps
 * types to loaders by extension, while the cache, the source and the worker thread live in a State
 * owned by the running Runtime. A synchronous load checks the path, looks in the cache, reads and
 * decodes, runs the main-thread finish and only then caches. A background load reads and decodes
 * on the worker, posts back to the main thread and looks in the cache again before finishing. The
 * registry is guarded by its mutex; the cache has no lock, so it is touched on the main thread
 * only.
 */
#include "engine/io/resources.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/io/job_queue.h"
#include "engine/io/paths.h"
#include "engine/io/staged_finish.h"

namespace Engine::Resources {
namespace {

// One extension of a type. The extension is stored with its leading dot and is at least two
// characters long; `finish` may be empty, which means no main-thread step is needed.
struct LoaderEntry {
    std::string extension;
    AnyFileLoader load;
    AnyFinish finish;
};

// The order of `entries` is the order in which extensions are tried, and the first entry is also
// DecodeAny's fallback.
struct TypeLoaders {
    std::string typeName;
    std::vector<LoaderEntry> entries;
};

// The mutex guards the map and the lists inside it, because loads and registrations may come from
// different threads.
struct Registry {
    std::mutex mutex;
    std::map<std::type_index, TypeLoaders> types;
};

Registry& registry() {
    // Built on first use, so a registration made during static initialisation finds it ready
    // whatever order the program's files are initialised in.
    static Registry r;
    return r;
}

// A copy, so a load never holds the registry lock while it reads or decodes.
std::optional<TypeLoaders> LoadersFor(std::type_index type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.types.find(type);
    // Absent means the type was never registered. A type whose extensions were all rejected is
    // present with an empty list, which is why callers test for both.
    if (it == r.types.end()) return std::nullopt;
    return it->second;
}

using CacheKey = std::pair<std::type_index, std::string>;
using Cache = std::map<CacheKey, std::shared_ptr<Object>>;

struct State : RuntimeService {
    // Null means the packaged folder.
    std::shared_ptr<const ContentSource> customSource;
    // Shared with posted completions, which find it gone if the runtime ended first.
    std::shared_ptr<Cache> cache = std::make_shared<Cache>();
    // Reads and decodes in request order. Last member: joined first, while the cache still exists.
    JobQueue worker{"Resources", "a background load"};
};

// With a Runtime running, its own State is used, so the cache and the source change with the
// Runtime; otherwise one shared State serves the process.
State& state() {
    if (Runtime* rt = Runtime::TryCurrent()) return rt->Service<State>();
    // Never destroyed: assets left in it must not be torn down after the modules they use.
    static State* processWide = new State;
    return *processWide;
}

// Shared ownership lets a queued background load keep reading from its source after SetSource has
// put another in place.
std::shared_ptr<const ContentSource> CurrentSource(State& s) {
    if (s.customSource) return s.customSource;
    return std::make_shared<FolderContentSource>(Paths::packaged());
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "Art/Background.png" with ".png" gives "Background"; an extension that does not match the end is
// left in the name.
std::string BaseName(const std::string& file, const std::string& extension) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (!extension.empty() && EndsWith(base, extension)) base.resize(base.size() - extension.size());
    return base;
}

// Reads and decodes; safe on any thread. Logs why nothing came out.
Decoded ReadAndDecode(const ContentSource& source, const TypeLoaders& loaders, const std::string& path) {
    // With ".txt" and ".json" registered, "Config/Main.json" is tried as "Config/Main.json", then
    // "Config/Main.json.txt", then "Config/Main.json.json". The pointers refer into `loaders`,
    // which must outlive this list.
    std::vector<std::pair<std::string, const LoaderEntry*>> candidates;
    for (const LoaderEntry& e : loaders.entries)
        if (EndsWith(path, e.extension)) candidates.emplace_back(path, &e);
    for (const LoaderEntry& e : loaders.entries) candidates.emplace_back(path + e.extension, &e);

    std::string tried;
    for (const auto& [file, entry] : candidates) {
        FileSystem::ReadResult r = source.Read(file);
        // Only a missing file moves the search on. A file that exists but cannot be read or
        // decoded ends it, so a damaged ".txt" is reported and not hidden by a ".json" beside it.
        if (r.missing()) {
            if (!tried.empty()) tried += ", ";
            tried += file;
            continue;
        }
        if (!r.ok()) {
            Log::Error("Resources",
                       Log::Cat("cannot read '", file, "' from ", source.Describe(), ": ", r.error));
            return {};
        }
        std::shared_ptr<Object> asset;
        try {
            asset = entry->load(r.bytes, file, source);
        } catch (const std::exception& e) {
            Log::Error("Resources", Log::Cat("decoding '", file, "' threw: ", e.what()));
            return {};
        }
        if (!asset) {
            Log::Error("Resources", Log::Cat("could not decode '", file, "' as ", loaders.typeName));
            return {};
        }
        // A name set by the loader wins over the file's name.
        if (asset->name().empty()) asset->SetName(BaseName(file, entry->extension));
        // The finish step is handed back and not run, since this code may be on the worker thread.
        return {std::move(asset), entry->finish, {}};
    }
    Log::Warning("Resources",
                 Log::Cat("no asset '", path, "' in ", source.Describe(), " (tried ", tried, ")"));
    return {};
}

// Main thread: the part of a load that must happen there. False when it failed.
bool FinishOnMainThread(const Decoded& d, const std::string& path) {
    // Without a finish step, success is simply having an asset; a failed decode arrives here as a
    // null one and gives false.
    if (!d.asset || !d.finish) return static_cast<bool>(d.asset);
    try {
        d.finish(*d.asset);
        return true;
    } catch (const std::exception& e) {
        Log::Error("Resources", Log::Cat("finishing '", path, "' threw: ", e.what()));
        return false;
    }
}

// Returns a cached asset only while it is alive. A dead entry is erased on the way, so the caller
// sees an ordinary miss and loads again.
std::shared_ptr<Object> CachedLive(Cache& cache, const CacheKey& key) {
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    if (it->second->IsAlive()) return it->second;
    cache.erase(it);  // unloaded by force: load it afresh
    return nullptr;
}

// "png" becomes ".png"; an empty string and "." come back unchanged, for RegisterLoader to reject.
std::string Normalised(const std::string& extension) {
    if (extension.empty() || extension[0] == '.') return extension;
    return "." + extension;
}

}  // namespace

void RegisterLoader(std::type_index type, const std::string& typeName,
                    const std::vector<std::string>& extensions, AnyLoader loader,
                    AnyFinish finishOnMainThread) {
    // Stays empty when `loader` is empty, so the overload below can refuse it. Wrapping an empty
    // loader would give a callable that looks valid and throws when used.
    AnyFileLoader withFiles;
    if (loader)
        withFiles = [l = std::move(loader)](const Bytes& b, const std::string& p, const ContentSource&) {
            return l(b, p);
        };
    RegisterLoader(type, typeName, extensions, std::move(withFiles), std::move(finishOnMainThread));
}

void RegisterLoader(std::type_index type, const std::string& typeName,
                    const std::vector<std::string>& extensions, AnyFileLoader loader,
                    AnyFinish finishOnMainThread) {
    if (!loader) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    TypeLoaders& t = r.types[type];
    // The first name registered for a type stays; later registrations add loaders but do not
    // rename it.
    if (t.typeName.empty()) t.typeName = typeName;
    for (const std::string& raw : extensions) {
        std::string ext = Normalised(raw);
        // Drops "" and ".". An empty extension would match the end of any path in EndsWith.
        if (ext.size() < 2) continue;
        LoaderEntry entry{ext, loader, finishOnMainThread};
        bool replaced = false;
        for (LoaderEntry& e : t.entries)
            if (e.extension == ext) {
                // Replaced in place, so the extension keeps its position in the order of tries.
                e = entry;
                replaced = true;
            }
        if (!replaced) t.entries.push_back(std::move(entry));
    }
}

std::vector<std::string> ExtensionsFor(std::type_index type) {
    std::vector<std::string> out;
    if (auto loaders = LoadersFor(type))
        for (auto& e : loaders->entries) out.push_back(e.extension);
    return out;
}

bool HasLoader(std::type_index type) {
    auto loaders = LoadersFor(type);
    return loaders && !loaders->entries.empty();
}

// Names are not the registry's key, so the types are walked one by one under the lock.
bool HasLoaderNamed(const std::string& typeName) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& [type, loaders] : r.types)
        if (loaders.typeName == typeName && !loaders.entries.empty()) return true;
    return false;
}

std::string TypeName(std::type_index type) {
    const char* mangled = type.name();
    int status = 0;
    // The demangler allocates the result with malloc, hence the free below, which also accepts the
    // null returned on failure. The mangled name is then used instead.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string full = status == 0 && readable ? readable : mangled;
    std::free(readable);
    // "Engine::Texture2D" -> "Texture2D"; "(anonymous namespace)::Probe" -> "Probe".
    size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

Decoded DecodeAny(std::type_index type, const Bytes& bytes, const std::string& path,
                  const ContentSource& files) {
    Decoded out;
    auto loaders = LoadersFor(type);
    if (!loaders || loaders->entries.empty()) {
        out.error = Log::Cat("no loader for the type ", TypeName(type));
        return out;
    }
    // The fallback for a path that matches no extension; the first match in registration order
    // replaces it.
    const LoaderEntry* chosen = &loaders->entries.front();
    for (const LoaderEntry& e : loaders->entries)
        if (EndsWith(path, e.extension)) {
            chosen = &e;
            break;
        }
    try {
        out.asset = chosen->load(bytes, path, files);
    } catch (const std::exception& e) {
        out.error = Log::Cat("decoding '", path, "' threw: ", e.what());
        return out;
    } catch (...) {
        // A loader may throw something other than a std::exception; that too becomes an error text
        // for the caller.
        out.error = Log::Cat("decoding '", path, "' threw");
        return out;
    }
    if (!out.asset) {
        out.error = Log::Cat("could not decode '", path, "' as ", loaders->typeName);
        return out;
    }
    // The extension to strip from the name: the loader's own when it matched, otherwise whatever
    // follows the last dot of the file name.
    std::string extension = EndsWith(path, chosen->extension) ? chosen->extension : std::string();
    if (extension.empty()) {
        size_t slash = path.find_last_of('/');
        size_t dot = path.find_last_of('.');
        // The dot must come after the last slash: in "v1.2/icon" the dot is at 2 and the slash at
        // 4, so there is no extension and the name is "icon".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            extension = path.substr(dot);
    }
    if (out.asset->name().empty()) out.asset->SetName(BaseName(path, extension));
    out.finish = chosen->finish;
    return out;
}

bool FinishDecoded(Decoded& decoded, const std::string& path) {
    // `error` is left as it was, so the reason DecodeAny gave survives.
    if (!decoded.asset) return false;
    if (!decoded.finish) return true;
    try {
        decoded.finish(*decoded.asset);
        return true;
    } catch (const std::exception& e) {
        decoded.error = Log::Cat("finishing '", path, "' threw: ", e.what());
    } catch (...) {
        decoded.error = Log::Cat("finishing '", path, "' threw");
    }
    // Dropping the asset makes the Decoded test false, so a half-finished asset cannot be handed
    // out by mistake.
    decoded.asset = nullptr;
    return false;
}

void AfterStagedFinish(std::shared_ptr<Object> asset, std::function<void()> then) {
    auto* staged = dynamic_cast<StagedFinish*>(asset.get());
    Runtime* rt = Runtime::TryCurrent();
    // ContinueFinish does one step and returns true once nothing is left. The test order matters:
    // without a Runtime there is no later frame to post to, so no step is taken and `then` runs at
    // once.
    if (staged && rt && !staged->ContinueFinish()) {
        // The posted closure owns the asset, which keeps it alive between steps, and is mutable so
        // both captures can be moved on to the next round.
        rt->PostToMainThread([asset = std::move(asset), then = std::move(then)]() mutable {
            AfterStagedFinish(std::move(asset), std::move(then));
        });
        return;
    }
    then();
}

void PrepareOffMainThread(const std::shared_ptr<Object>& asset) {
    if (auto* staged = dynamic_cast<StagedFinish*>(asset.get())) staged->PrepareOffMainThread();
}

std::shared_ptr<Object> DecodeNow(std::type_index type, const Bytes& bytes, const std::string& path,
                                  const ContentSource* files) {
    // Shared by calls that pass no source, so a loader always receives a valid reference.
    static const MemoryContentSource nothing;
    Decoded d = DecodeAny(type, bytes, path, files ? *files : nothing);
    // Whichever half fails has written `error`, so one log line serves both.
    if (!d || !FinishDecoded(d, path)) {
        Log::Error("Resources", d.error);
        return nullptr;
    }
    return d.asset;
}

void SetSource(std::shared_ptr<ContentSource> source) {
    State& s = state();
    s.customSource = std::move(source);
    s.cache->clear();
}

std::shared_ptr<const ContentSource> source() {
    return CurrentSource(state());
}

// Checks the elements between slashes one at a time. "a//b" and "a/" are refused because they hold
// an empty element.
bool IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        std::string_view element(path.data() + start, (end == std::string::npos ? path.size() : end) - start);
        if (element.empty() || element == "." || element == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

FileSystem::ReadResult ReadPackaged(const std::string& relativePath) {
    if (!IsSafeRelativePath(relativePath)) {
        Log::Error("Resources", Log::Cat("refused the path '", relativePath, "'"));
        // A refusal is reported as unreadable and not as missing, so callers can tell it from a
        // file that is simply absent.
        FileSystem::ReadResult r;
        r.status = FileSystem::ReadStatus::Unreadable;
        r.error = "not a plain relative path";
        return r;
    }
    return CurrentSource(state())->Read(relativePath);
}

std::shared_ptr<Object> LoadAny(std::type_index type, const std::string& path) {
    State& s = state();
    if (!IsSafeRelativePath(path)) {
        Log::Error("Resources", Log::Cat("refused the path '", path, "'"));
        return nullptr;
    }
    CacheKey key{type, path};
    // The key is the path as given, so this check precedes any reading and does not know which
    // extension was used.
    if (auto hit = CachedLive(*s.cache, key)) return hit;
    auto loaders = LoadersFor(type);
    if (!loaders || loaders->entries.empty()) {
        Log::Error("Resources", Log::Cat("no loader for the type of '", path, "' (", type.name(), ")"));
        return nullptr;
    }
    Decoded d = ReadAndDecode(*CurrentSource(s), *loaders, path);
    // Finishing comes before caching: an asset whose finish step threw is never stored, and the
    // next call starts afresh.
    if (!FinishOnMainThread(d, path)) return nullptr;
    (*s.cache)[key] = d.asset;
    return d.asset;
}

void LoadAnyAsync(std::type_index type, const std::string& path,
                  std::shared_ptr<ResourceRequestBase> request) {
    Runtime* rt = Runtime::TryCurrent();
    State& s = state();
    if (!IsSafeRelativePath(path)) {
        Log::Error("Resources", Log::Cat("refused the path '", path, "'"));
        request->Deliver(nullptr);
        return;
    }
    CacheKey key{type, path};
    // Checked before the Runtime test below, so a cached asset is delivered even when no Runtime
    // is running.
    if (auto hit = CachedLive(*s.cache, key)) {
        request->Deliver(std::move(hit));
        return;
    }
    auto loaders = LoadersFor(type);
    if (!loaders || loaders->entries.empty()) {
        Log::Error("Resources", Log::Cat("no loader for the type of '", path, "' (", type.name(), ")"));
        request->Deliver(nullptr);
        return;
    }
    // The result is posted through the Runtime, so a load that has to read cannot complete without
    // one.
    if (!rt) {
        Log::Error("Resources", Log::Cat("LoadAsync '", path, "' needs a running Runtime"));
        request->Deliver(nullptr);
        return;
    }
    // Weak, so that a pending completion does not keep the cache alive past its Runtime.
    std::weak_ptr<Cache> cache = s.cache;
    // The worker gets its own source and loader list and never reads State. Registrations or a
    // source change made after this point do not affect a load already queued.
    s.worker.Post([rt, cache, key, request, source = CurrentSource(s), loaders = std::move(*loaders)] {
        // Shared because the posted closures are copyable and must all see the same decoded asset
        // and finish step.
        auto decoded = std::make_shared<Decoded>(ReadAndDecode(*source, loaders, key.second));
        PrepareOffMainThread(decoded->asset);
        rt->PostToMainThread([cache, key, request, decoded] {
            AfterStagedFinish(decoded->asset, [cache, key, request, decoded] {
                auto live = cache.lock();
                // The cache went with its Runtime, so the result is dropped and nothing is
                // delivered.
                if (!live) return;
                // A synchronous load (or another request) may have cached the same asset meanwhile:
                // hand out that one, so a path always names one asset.
                if (auto hit = CachedLive(*live, key)) {
                    request->Deliver(std::move(hit));
                    return;
                }
                // Also false when decoding gave no asset, so missing and failed loads both end in
                // a null delivery.
                if (!FinishOnMainThread(*decoded, key.second)) {
                    request->Deliver(nullptr);
                    return;
                }
                if (decoded->asset) (*live)[key] = decoded->asset;
                request->Deliver(decoded->asset);
            });
        });
    });
}

int UnloadUnusedAssets() {
    State& s = state();
    // Released after the walk, so an asset's destructor may use Resources.
    std::vector<std::shared_ptr<Object>> released;
    for (auto it = s.cache->begin(); it != s.cache->end();) {
        // Null for an asset not made of parts, which is then judged by its own count alone.
        const auto* parts = dynamic_cast<const AssetWithParts*>(it->second.get());
        // A count of 1 is the cache's own reference. An asset held by another cached asset counts
        // 2 and stays for this call even if its holder is dropped, because the holder is destroyed
        // only after the walk; a second call can take it.
        if (it->second.use_count() == 1 && !(parts && parts->PartsInUse())) {
            released.push_back(std::move(it->second));
            it = s.cache->erase(it);
        } else {
            ++it;
        }
    }
    // The count is taken before `released` is destroyed on return.
    return static_cast<int>(released.size());
}

void Unload(const std::shared_ptr<Object>& asset) {
    if (!asset) return;
    State& s = state();
    std::vector<std::shared_ptr<Object>> released;
    // The asset does not know its key, so the whole cache is searched by pointer, and the walk
    // goes on after a match in case another key names the same asset.
    for (auto it = s.cache->begin(); it != s.cache->end();) {
        if (it->second == asset) {
            released.push_back(std::move(it->second));
            it = s.cache->erase(it);
        } else {
            ++it;
        }
    }
    // Done last, when the cache no longer names the asset.
    asset->InvalidateAsset();
}

void ClearCache() {
    State& s = state();
    Cache old;
    // Swapped out first: the assets are destroyed when `old` goes out of scope, with the live
    // cache already empty, so a destructor that uses the cache does not meet one being cleared.
    old.swap(*s.cache);
}

size_t cachedCount() {
    return state().cache->size();
}

void WaitForAsyncLoads() {
    // Waits for the worker alone. The requests cannot finish during this call, since it blocks the
    // main thread that delivers them.
    state().worker.WaitIdle();
}

}  // namespace Engine::Resources
