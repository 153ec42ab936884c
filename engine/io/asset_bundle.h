#pragma once
// AssetBundle: a zip of named, typed assets with a manifest. Character data and shared atlases
// arrive this way, packaged with the game or downloaded (see bundle_cache.h for the cache).
//
// Layout (written by tools/bundle_packer):
//   "manifest.json" = {"name": "Amy", "version": 1, "assets": [
//       {"name": "Amy", "type": "Prefab",      "entry": "Amy.prefab.json"},
//       {"name": "Amy", "type": "SpriteAtlas", "entry": "Amy.atlas.json"},
//       {"name": "Amy", "type": "TextAsset",   "entry": "Amy.json"}, ...]}
//   plus the entries and the files that entries read beside themselves (an atlas's pages).
// - Asset names are unique per type: a prefab, an atlas and a text may share a name.
// - "type" is an engine class name: Prefab, SpriteAtlas, Texture2D, TextAsset, AudioClip, or
//   any other class that has a loader registered in Resources (see Resources::TypeName).
//
// Opening checks the whole bundle before it is handed out: a sound zip, a manifest that is
// JSON of the form above with a name, every asset with a name, a known type and an entry that
// is a plain relative path present in the zip, no (name, type) twice, and sizes within
// InputLimits (input_limits.h: each entry and the whole bundle, unpacked). Any fault fails the open
// with a "Bundle: " log line; nothing half-open is kept. Entries are read into memory by name:
// nothing in a bundle is ever written to disk, so hostile entry names go nowhere.
//
// Assets: LoadAsset<T>(name) decodes the entry with the loader Resources has for T, giving it
// the bundle as its `files` (so an atlas reads its pages from the same bundle). The asset is
// named after its manifest name. One instance per (type, name): loading again hands out the
// same object while the bundle is loaded. A missing asset, a type without a loader, or a broken
// entry gives nullptr and a "Bundle: " log line.
//
// Lifetime: an opened bundle stays loaded — listed by GetAllLoadedAssetBundles, found by
// FindLoaded — until Unload. Only one bundle of a name is loaded at a time: opening another of
// the same name fails until the first is unloaded. Unload(false) closes the bundle and keeps
// the assets taken from it usable; Unload(true) also makes every asset taken from it read
// absent (Object::IsAlive() false, Refs null). Either way the bundle itself reads absent after.
// The loaded list belongs to the running Runtime (without one: to the process).
//
// Async variants open and decode on the Runtime's I/O worker and finish on the main thread in a
// later frame (co_await them in a routine). Async asset loads decode on the worker's decode
// threads, several side by side, so they may finish in another order than they were asked
// for. Main thread only, except where noted.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"
#include "engine/io/bytes.h"

namespace Engine {

class AssetBundle;
class ZipArchive;

// The opening of a bundle. assetBundle() is null until done, and null on failure (error()).
class AssetBundleCreateRequest : public AsyncOperation {
  public:
    std::shared_ptr<AssetBundle> assetBundle() const { return bundle_; }
    const std::string& error() const { return error_; }
    // Main thread, called by the engine once with the outcome; then isDone().
    void Deliver(std::shared_ptr<AssetBundle> bundle, std::string error);

  private:
    std::shared_ptr<AssetBundle> bundle_;
    std::string error_;
};

// The untyped half of an AssetBundleRequest.
class AssetBundleRequestBase : public AsyncOperation {
  public:
    explicit AssetBundleRequestBase(std::string name) : name_(std::move(name)) {}
    const std::string& assetName() const { return name_; }
    const std::string& error() const { return error_; }
    // Main thread, called by the engine once with the asset (null on failure); then isDone().
    void Deliver(std::shared_ptr<Object> asset, std::string error);

  protected:
    std::shared_ptr<Object> result_;

  private:
    std::string name_;
    std::string error_;
};

template <class T>
class AssetBundleRequest : public AssetBundleRequestBase {
  public:
    using AssetBundleRequestBase::AssetBundleRequestBase;
    // Null until isDone(), and null when the asset could not be loaded.
    std::shared_ptr<T> asset() const { return std::dynamic_pointer_cast<T>(result_); }
};

class AssetBundle final : public Object, public std::enable_shared_from_this<AssetBundle> {
  public:
    struct AssetInfo {
        std::string name;
        std::string type;   // class name ("SpriteAtlas")
        std::string entry;  // path inside the zip
    };

    ~AssetBundle() override;

    // ---- opening (each fails with a "Bundle: " log line and nullptr) -------------------------
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(Bytes bytes);
    // Need a running Runtime (without one they finish at once with an error).
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(Bytes bytes);

    // Building blocks for web requests and the version cache. Any thread: opens and checks a
    // bundle without loading it (not listed, no log line); nullptr with `error` set.
    static std::shared_ptr<AssetBundle> OpenFile(const std::string& path, std::string* error);
    static std::shared_ptr<AssetBundle> OpenMemory(Bytes bytes, std::string* error);
    // Any thread: reads every entry of the zip to its end (each checked against its checksum and
    // the size limits); false with the first broken entry in `error`. Opening reads only the
    // manifest, so a download is checked this way before it is kept.
    bool ReadsWhole(std::string* error) const;
    // Main thread: lists an opened bundle as loaded. False (error set) when a bundle of the same
    // name is loaded already or this one was unloaded.
    static bool MarkLoaded(const std::shared_ptr<AssetBundle>& bundle, std::string* error);

    // ---- the loaded bundles -----------------------------------------------------------------
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The loaded bundle of that manifest name, or nullptr.
    static std::shared_ptr<AssetBundle> FindLoaded(const std::string& name);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    // Blocks until every async open and load begun so far has posted its result (loading
    // screens, tests); the requests finish in the next frame.
    static void WaitForAsyncLoads();

    // ---- contents -----------------------------------------------------------------------------
    // The manifest name is the object's name().
    int version() const { return version_; }
    bool isLoaded() const { return archive_ != nullptr; }
    const std::vector<AssetInfo>& assets() const { return assets_; }
    // Any asset of that name, or of that name and type.
    bool Contains(const std::string& name) const;
    const AssetInfo* Find(const std::string& name, const std::string& type) const;
    std::vector<std::string> GetAllAssetNames() const;

    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LoadAssetOfType(typeid(T), name));
    }
    template <class T>
    std::shared_ptr<AssetBundleRequest<T>> LoadAssetAsync(const std::string& name) {
        auto request = std::make_shared<AssetBundleRequest<T>>(name);
        LoadAssetOfTypeAsync(typeid(T), name, request);
        return request;
    }
    std::shared_ptr<Object> LoadAssetOfType(std::type_index type, const std::string& name);
    void LoadAssetOfTypeAsync(std::type_index type, const std::string& name,
                              std::shared_ptr<AssetBundleRequestBase> request);

    // Closes the bundle (see the header comment). Safe to call twice.
    void Unload(bool unloadAllLoadedObjects);

    // Any thread: an entry's bytes (for tools and tests); Missing when not in the zip.
    bool ReadEntry(const std::string& entry, Bytes& out, std::string* error) const;

  private:
    AssetBundle(std::string name, int version, std::vector<AssetInfo> assets,
                std::shared_ptr<ZipArchive> archive);
    static std::shared_ptr<AssetBundle> Open(std::shared_ptr<ZipArchive> archive, std::string* error);
    std::shared_ptr<Object> Cached(std::type_index type, const std::string& name);
    void Remember(std::type_index type, const std::string& name, const std::shared_ptr<Object>& asset);

    int version_ = 1;
    std::vector<AssetInfo> assets_;
    std::shared_ptr<ZipArchive> archive_;  // null once unloaded
    struct Key {
        std::type_index type;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return k.type.hash_code() ^ std::hash<std::string>()(k.name);
        }
    };
    std::unordered_map<Key, std::shared_ptr<Object>, KeyHash> taken_;
};

}  // namespace Engine
