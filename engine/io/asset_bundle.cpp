/*
 * Opens zip bundles that describe their content in manifest.json and loads assets out of them by
 * type and name. Open checks the whole manifest before a bundle exists; MarkLoaded then enters it
 * in the current runtime's list, which keeps it alive until Unload. Loads look in the bundle's
 * cache, then read and decode the entry, finish it and remember it. The async forms read and
 * decode on worker threads and come back to the main thread for the list, the cache and the
 * request. After Unload the archive handle is null, and loads fail.
 */
#include "engine/io/asset_bundle.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/io/content_source.h"
#include "engine/io/io_worker.h"
#include "engine/io/json.h"
#include "engine/io/resources.h"
#include "engine/io/zip_archive.h"

namespace Engine {
namespace {

constexpr const char* kManifest = "manifest.json";

// Types every build of the game can meet in a bundle, whether or not this program links the
// module that loads them (the packer, the I/O tests).
const std::set<std::string>& EngineTypes() {
    static const std::set<std::string> types{"Prefab",    "SpriteAtlas", "Texture2D",
                                             "TextAsset", "AudioClip",   "Sprite"};
    return types;
}

struct ManifestAsset {
    std::string name, type, entry;
    void Map(Json::Mapper& m) { m("name", name)("type", type)("entry", entry); }
};

struct Manifest {
    std::string name;
    int version = 1;
    std::vector<ManifestAsset> assets;
    void Map(Json::Mapper& m) { m("name", name)("version", version)("assets", assets); }
};

// Holds strong handles: a listed bundle stays alive even when the game keeps none, until Unload
// takes it off.
struct LoadedBundles : RuntimeService {
    std::vector<std::shared_ptr<AssetBundle>> list;
};

LoadedBundles& loaded() {
    // Each runtime has its own list, so a bundle loaded in one is not found from another. Without
    // a runtime, callers share one list for the process.
    if (Runtime* rt = Runtime::TryCurrent()) return rt->Service<LoadedBundles>();
    static LoadedBundles* processWide = new LoadedBundles;  // never torn down after the modules it uses
    return *processWide;
}

// The bundle as a ContentSource, so loaders read sibling entries (atlas pages) from it.
class BundleFiles final : public ContentSource {
  public:
    BundleFiles(std::shared_ptr<ZipArchive> archive, std::string name)
        : archive_(std::move(archive)), name_(std::move(name)) {}
    FileSystem::ReadResult Read(const std::string& relativePath) const override {
        // Open checks the manifest's entries, but a loader asks here for names it gets on its own,
        // so they are checked again. A refused path is Unreadable, not missing.
        if (!Resources::IsSafeRelativePath(relativePath)) {
            FileSystem::ReadResult r;
            r.status = FileSystem::ReadStatus::Unreadable;
            r.error = "not a plain relative path";
            return r;
        }
        return archive_->Read(relativePath);
    }
    std::string Describe() const override { return "bundle '" + name_ + "'"; }
    bool SharesAtlasPages() const override { return true; }

  private:
    std::shared_ptr<ZipArchive> archive_;
    std::string name_;
};

}  // namespace

void AssetBundleCreateRequest::Deliver(std::shared_ptr<AssetBundle> bundle, std::string error) {
    bundle_ = std::move(bundle);
    error_ = std::move(error);
    Finish();
}

void AssetBundleRequestBase::Deliver(std::shared_ptr<Object> asset, std::string error) {
    result_ = std::move(asset);
    error_ = std::move(error);
    Finish();
}

AssetBundle::AssetBundle(std::string name, int version, std::vector<AssetInfo> assets,
                         std::shared_ptr<ZipArchive> archive)
    : Object(std::move(name)), version_(version), assets_(std::move(assets)), archive_(std::move(archive)) {}

AssetBundle::~AssetBundle() = default;

// Accepts or rejects the bundle as a whole: one bad asset in the manifest means no bundle. It does
// not list the result; that is MarkLoaded's part. `error` may be null.
std::shared_ptr<AssetBundle> AssetBundle::Open(std::shared_ptr<ZipArchive> archive, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<AssetBundle> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    FileSystem::ReadResult m = archive->Read(kManifest);
    if (m.missing()) return fail("it has no manifest.json");
    if (!m.ok()) return fail("its manifest.json cannot be read: " + m.error);
    Manifest manifest;
    if (Json::ParseResult r = Json::Parse(m.text(), manifest); !r) return fail("manifest.json: " + r.error);
    if (manifest.name.empty()) return fail("manifest.json names no bundle");
    std::vector<AssetInfo> assets;
    // Names need to be unique per type only: a Texture2D and a Sprite may both be called "hero",
    // two Sprites may not.
    std::set<std::pair<std::string, std::string>> seen;
    for (size_t i = 0; i < manifest.assets.size(); ++i) {
        const ManifestAsset& a = manifest.assets[i];
        std::string where = Log::Cat("manifest.json: asset ", i, " ('", Log::Excerpt(a.name), "')");
        if (a.name.empty()) return fail(Log::Cat("manifest.json: asset ", i, " has no name"));
        if (a.type.empty() || (!EngineTypes().count(a.type) && !Resources::HasLoaderNamed(a.type)))
            return fail(Log::Cat(where, " has the unknown type '", Log::Excerpt(a.type), "'"));
        if (!Resources::IsSafeRelativePath(a.entry) || a.entry == kManifest)
            return fail(Log::Cat(where, " names the entry '", Log::Excerpt(a.entry),
                                 "', which is not a plain relative path"));
        if (!archive->Has(a.entry))
            return fail(Log::Cat(where, ": the entry '", Log::Excerpt(a.entry), "' is not in the zip"));
        if (!seen.insert({a.type, a.name}).second)
            return fail(Log::Cat(where, ": a second ", Log::Excerpt(a.type), " of that name"));
        assets.push_back({a.name, a.type, a.entry});
    }
    return std::shared_ptr<AssetBundle>(
        new AssetBundle(manifest.name, manifest.version, std::move(assets), std::move(archive)));
}

// Reports only through `error`, without logging or listing, so OpenAsync can call it on the worker
// and leave both to the main thread.
std::shared_ptr<AssetBundle> AssetBundle::OpenFile(const std::string& path, std::string* error) {
    std::string why;
    auto archive = ZipArchive::OpenFile(path, &why);
    if (!archive) {
        if (error) *error = why;
        return nullptr;
    }
    return Open(std::move(archive), error);
}

std::shared_ptr<AssetBundle> AssetBundle::OpenMemory(Bytes bytes, std::string* error) {
    std::string why;
    auto archive = ZipArchive::OpenMemory(std::move(bytes), &why);
    if (!archive) {
        if (error) *error = why;
        return nullptr;
    }
    return Open(std::move(archive), error);
}

bool AssetBundle::ReadsWhole(std::string* error) const {
    // A handle of its own keeps the archive open through the whole read, whatever becomes of
    // archive_.
    auto archive = archive_;
    if (!archive) {
        if (error) *error = "the bundle is unloaded";
        return false;
    }
    return archive->ReadsWhole(error);
}

// Marking the same bundle twice is fine and adds nothing. Another bundle of the same name is
// refused and the one already listed stays, which keeps FindLoaded unambiguous.
bool AssetBundle::MarkLoaded(const std::shared_ptr<AssetBundle>& bundle, std::string* error) {
    if (!bundle || !bundle->isLoaded()) {
        if (error) *error = "the bundle was unloaded";
        return false;
    }
    auto& list = loaded().list;
    for (auto& b : list) {
        if (b == bundle) return true;
        if (b->name() == bundle->name()) {
            if (error) *error = "a bundle named '" + bundle->name() + "' is loaded already";
            return false;
        }
    }
    list.push_back(bundle);
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    std::string error;
    auto bundle = OpenFile(path, &error);
    // `error` comes from whichever of the two failed. A bundle that opened but could not be listed
    // is dropped on return.
    if (bundle && MarkLoaded(bundle, &error)) return bundle;
    Log::Error("Bundle", Log::Cat("cannot open '", path, "': ", error));
    return nullptr;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(Bytes bytes) {
    std::string error;
    auto bundle = OpenMemory(std::move(bytes), &error);
    if (bundle && MarkLoaded(bundle, &error)) return bundle;
    Log::Error("Bundle", Log::Cat("cannot open a bundle from memory: ", error));
    return nullptr;
}

namespace {

// Opens on the worker, lists on the main thread.
std::shared_ptr<AssetBundleCreateRequest> OpenAsync(
    std::string what, std::function<std::shared_ptr<AssetBundle>(std::string*)> open) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    IoWorker* worker = IoWorker::ForCurrentRuntime();
    if (!worker) {
        std::string error = "an async open needs a running Runtime";
        Log::Error("Bundle", Log::Cat("cannot open ", what, ": ", error));
        // Delivered before the return, so the caller gets a request that has already failed.
        request->Deliver(nullptr, error);
        return request;
    }
    worker->Post([worker, request, what = std::move(what), open = std::move(open)] {
        auto error = std::make_shared<std::string>();
        std::shared_ptr<AssetBundle> bundle = open(error.get());
        worker->PostToMain([request, bundle, error, what] {
            // Only listing is left for the main thread. Of two opens of the same name under way
            // together, the one that gets here second fails.
            if (bundle && AssetBundle::MarkLoaded(bundle, error.get())) {
                request->Deliver(bundle, {});
                return;
            }
            Log::Error("Bundle", Log::Cat("cannot open ", what, ": ", *error));
            request->Deliver(nullptr, *error);
        });
    });
    return request;
}

}  // namespace

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return OpenAsync("'" + path + "'", [path](std::string* error) { return OpenFile(path, error); });
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(Bytes bytes) {
    // A std::function must be copyable, so the bytes sit behind a shared_ptr and copies of the
    // function stay cheap. The open moves them out, so it can run only once.
    auto shared = std::make_shared<Bytes>(std::move(bytes));
    return OpenAsync("a bundle from memory",
                     [shared](std::string* error) { return OpenMemory(std::move(*shared), error); });
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    return loaded().list;
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(const std::string& name) {
    for (auto& b : loaded().list)
        if (b->name() == name) return b;
    return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    auto list = loaded().list;  // Unload edits the list
    for (auto& b : list) b->Unload(unloadAllObjects);
}

void AssetBundle::WaitForAsyncLoads() {
    if (IoWorker* worker = IoWorker::ForCurrentRuntime()) worker->WaitIdle();
}

// Looks at the name alone. A bundle can contain "hero" as a Sprite and still have no Texture2D for
// Find, which needs both to match.
bool AssetBundle::Contains(const std::string& name) const {
    return std::any_of(assets_.begin(), assets_.end(), [&](const AssetInfo& a) { return a.name == name; });
}

const AssetBundle::AssetInfo* AssetBundle::Find(const std::string& name, const std::string& type) const {
    for (const AssetInfo& a : assets_)
        if (a.name == name && a.type == type) return &a;
    return nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    // A name used by several types is returned once, at its first place in the manifest.
    std::vector<std::string> names;
    for (const AssetInfo& a : assets_)
        if (std::find(names.begin(), names.end(), a.name) == names.end()) names.push_back(a.name);
    return names;
}

// Takes an entry path in the zip, not an asset name, and goes past the manifest and the cache.
// `out` is left alone on failure.
bool AssetBundle::ReadEntry(const std::string& entry, Bytes& out, std::string* error) const {
    auto archive = archive_;
    if (!archive) {
        if (error) *error = "the bundle is unloaded";
        return false;
    }
    FileSystem::ReadResult r = archive->Read(entry);
    if (!r.ok()) {
        if (error) *error = r.missing() ? "no such entry" : r.error;
        return false;
    }
    out = std::move(r.bytes);
    return true;
}

// Hands out the object of an earlier load while it is still alive, so repeated loads share one
// asset. A dead one is forgotten and counts as not loaded.
std::shared_ptr<Object> AssetBundle::Cached(std::type_index type, const std::string& name) {
    auto it = taken_.find(Key{type, name});
    if (it == taken_.end()) return nullptr;
    if (it->second->IsAlive()) return it->second;
    taken_.erase(it);  // unloaded by force elsewhere: load it afresh
    return nullptr;
}

void AssetBundle::Remember(std::type_index type, const std::string& name,
                           const std::shared_ptr<Object>& asset) {
    taken_[Key{type, name}] = asset;
}

namespace {

// Reads and decodes one entry; safe on any thread.
Resources::Decoded ReadAndDecode(const std::shared_ptr<ZipArchive>& archive, const std::string& bundleName,
                                 std::type_index type, const AssetBundle::AssetInfo& info) {
    // Works from the archive handle and a name, not the bundle, so an unload during a decode
    // cannot pull the archive away. It touches no bundle state.
    Resources::Decoded d;
    FileSystem::ReadResult r = archive->Read(info.entry);
    if (!r.ok()) {
        d.error = r.missing() ? "its entry is missing"
                              : Log::Cat("its entry '", info.entry, "' is broken: ", r.error);
        return d;
    }
    BundleFiles files(archive, bundleName);
    return Resources::DecodeAny(type, r.bytes, info.entry, files);
}

}  // namespace

// The checks run from cheap to dear: archive, manifest, cache, then reading. The cache comes after
// the archive test, so an unloaded bundle gives nothing.
std::shared_ptr<Object> AssetBundle::LoadAssetOfType(std::type_index type, const std::string& name) {
    std::string typeName = Resources::TypeName(type);
    if (!archive_) {
        Log::Error("Bundle",
                   Log::Cat("'", this->name(), "' is unloaded: cannot load the ", typeName, " '", name, "'"));
        return nullptr;
    }
    const AssetInfo* info = Find(name, typeName);
    if (!info) {
        Log::Error("Bundle", Log::Cat("'", this->name(), "' has no ", typeName, " named '", name, "'"));
        return nullptr;
    }
    if (auto hit = Cached(type, name)) return hit;
    Resources::Decoded d = ReadAndDecode(archive_, this->name(), type, *info);
    // FinishDecoded is the part that the async path keeps for the main thread. It is not called
    // when decoding failed.
    if (!d || !Resources::FinishDecoded(d, info->entry)) {
        Log::Error("Bundle", Log::Cat("'", this->name(), "': the ", typeName, " '", name,
                                      "' cannot be loaded: ", d.error));
        return nullptr;
    }
    d.asset->SetName(name);
    Remember(type, name, d.asset);
    return d.asset;
}

// Failures known at once, and cache hits, are delivered before this returns, so a caller must be
// ready for a finished request. Otherwise the work goes from a decode thread to the main thread.
void AssetBundle::LoadAssetOfTypeAsync(std::type_index type, const std::string& name,
                                       std::shared_ptr<AssetBundleRequestBase> request) {
    std::string typeName = Resources::TypeName(type);
    auto fail = [&](std::string why) {
        Log::Error("Bundle",
                   Log::Cat("'", this->name(), "': the ", typeName, " '", name, "' cannot be loaded: ", why));
        request->Deliver(nullptr, std::move(why));
    };
    if (!archive_) return fail("the bundle is unloaded");
    const AssetInfo* info = Find(name, typeName);
    if (!info) return fail("there is no such asset");
    if (auto hit = Cached(type, name)) return request->Deliver(std::move(hit), {});
    IoWorker* worker = IoWorker::ForCurrentRuntime();
    if (!worker) return fail("an async load needs a running Runtime");

    // The bundle is held weakly: an unload meanwhile makes the result go nowhere.
    std::weak_ptr<AssetBundle> weak = weak_from_this();
    // On a decode thread: the assets of one bundle (a character's atlases) decode side by side.
    worker->PostDecode([worker, weak, archive = archive_, bundleName = this->name(), type, typeName,
                        info = *info, request] {
        // The job has copies of all it needs: its archive handle stays readable after an Unload,
        // and `info` does not point into a bundle that may be gone.
        auto decoded = std::make_shared<Resources::Decoded>(ReadAndDecode(archive, bundleName, type, info));
        Resources::PrepareOffMainThread(decoded->asset);
        worker->PostToMain([weak, type, typeName, info, request, decoded, bundleName] {
            Resources::AfterStagedFinish(
                decoded->asset, [weak, type, typeName, info, request, decoded, bundleName] {
                    auto report = [&](const std::string& why) {
                        Log::Error("Bundle", Log::Cat("'", bundleName, "': the ", typeName, " '", info.name,
                                                      "' cannot be loaded: ", why));
                        request->Deliver(nullptr, why);
                    };
                    // Locking keeps the bundle alive for this callback. isLoaded is asked as well,
                    // because a bundle that someone still holds outlives its Unload.
                    auto bundle = weak.lock();
                    if (!bundle || !bundle->isLoaded()) return report("the bundle was unloaded meanwhile");
                    // Another load of the same asset may have finished first: hand out that one.
                    if (auto hit = bundle->Cached(type, info.name))
                        return request->Deliver(std::move(hit), {});
                    if (!*decoded || !Resources::FinishDecoded(*decoded, info.entry))
                        return report(decoded->error);
                    decoded->asset->SetName(info.name);
                    // Remembered before delivery, so a load of the same asset started in reaction
                    // to it finds the cache filled.
                    bundle->Remember(type, info.name, decoded->asset);
                    request->Deliver(decoded->asset, {});
                });
        });
    });
}

// With false, assets already handed out stay with their holders and the bundle just forgets them;
// with true they are invalidated, whoever holds them. Either way the bundle itself is invalidated.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    auto& list = loaded().list;
    // Keeps this bundle alive until the end of the call even when the list held the last handle.
    std::shared_ptr<AssetBundle> keep;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            keep = std::move(*it);
            list.erase(it);
            break;
        }
    // A second Unload stops here. Since the first one emptied the cache, Unload(false) followed by
    // Unload(true) does not invalidate the earlier assets.
    if (!archive_) return;
    // The cache is emptied and the archive let go before any asset is invalidated, so nothing can
    // be loaded from the bundle while that goes on.
    auto taken = std::move(taken_);
    taken_.clear();
    archive_.reset();
    if (unloadAllLoadedObjects)
        for (auto& [key, asset] : taken) asset->InvalidateAsset();
    InvalidateAsset();
}

}  // namespace Engine
