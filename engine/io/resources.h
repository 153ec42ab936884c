#pragma once
// Resources: packaged content by relative path, decoded into typed assets and cached.
//
//   auto text = Resources::Load<TextAsset>("Config/MainConfig");   // tries .txt, then .json
//   auto req  = Resources::LoadAsync<Texture2D>("Art/Background");  // co_await req; req->asset()
//
// - Paths are relative to the packaged folder (Paths::packaged()), '/'-separated, without the
//   extension: each extension registered for the type is tried in registration order. A path
//   that already ends with one of the type's extensions is tried as it stands first.
//   Absolute paths, "." / ".." elements and backslashes are refused with a log line.
// - One asset per (type, path): a loaded asset is cached and handed out again until it is
//   unloaded. A missing or undecodable asset gives nullptr and a "Resources: ..." log line
//   (never cached, so a later call tries again).
// - Ownership: callers hold std::shared_ptr; the cache holds one more. UnloadUnusedAssets drops
//   the entries nobody else holds — neither the asset nor, for an asset made of parts callers
//   keep on their own (AssetWithParts: an atlas's sprites and pages), any of its parts.
//   Unload(asset) is the forced unload: every handle to the asset reads absent from then on.
// - Loaders are registered once per type (from ENGINE_ON_LOAD) and may run on a worker thread:
//   they must only decode bytes (no scene objects, no GL). Work that needs the main thread
//   (a GPU upload) goes in the optional `finishOnMainThread`, run before the asset is handed out.
// - LoadAsync reads and decodes on a worker thread; the result is handed over on the main
//   thread early in a later frame (Runtime::PostToMainThread), where the request finishes
//   (after the asset's staged work, see StagedFinish, which may take some frames more). An
//   asset already in the cache finishes the request at once.
// - The cache and the content source belong to the running Runtime (tests get a fresh one per
//   test); without a Runtime, synchronous loads use one process-wide cache.
// - Tests point the reader elsewhere with SetSource(a FolderContentSource on a fixture folder,
//   or a MemoryContentSource); SetSource(nullptr) goes back to the packaged folder. Changing the
//   source empties the cache.
// Main thread only, except where a comment says otherwise.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"
#include "engine/io/asset_with_parts.h"
#include "engine/io/bytes.h"
#include "engine/io/content_source.h"
#include "engine/io/file_system.h"

namespace Engine {

// The untyped half of a ResourceRequest.
class ResourceRequestBase : public AsyncOperation {
  public:
    explicit ResourceRequestBase(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    // Main thread: called once with the result (null when missing), then Finish().
    void Deliver(std::shared_ptr<Object> asset) {
        result_ = std::move(asset);
        Finish();
    }

  protected:
    std::shared_ptr<Object> result_;

  private:
    std::string path_;
};

template <class T>
class ResourceRequest : public ResourceRequestBase {
  public:
    using ResourceRequestBase::ResourceRequestBase;
    // Null until isDone(), and null when the asset was missing or could not be decoded.
    std::shared_ptr<T> asset() const { return std::static_pointer_cast<T>(result_); }
};

namespace Resources {

using AnyLoader = std::function<std::shared_ptr<Object>(const Bytes& bytes, const std::string& path)>;
// A loader that also reads files beside the one it decodes (an atlas's page images): `files` is
// the source the bytes came from (the packaged folder, a test's memory set, an asset bundle)
// and `path` the file's path inside it, so files.ReadSibling(path, "Page_0.png") finds a page.
using AnyFileLoader = std::function<std::shared_ptr<Object>(const Bytes& bytes, const std::string& path,
                                                            const ContentSource& files)>;
using AnyFinish = std::function<void(Object& asset)>;

// `extensions` like ".png" (the dot is added when missing). Registering an extension again for
// the same type replaces its loader. Thread-safe. `typeName` is the name bundles and log lines
// use for the type ("Texture2D"); the typed overloads below pass TypeName<T>().
void RegisterLoader(std::type_index type, const std::string& typeName,
                    const std::vector<std::string>& extensions, AnyLoader loader,
                    AnyFinish finishOnMainThread = {});
void RegisterLoader(std::type_index type, const std::string& typeName,
                    const std::vector<std::string>& extensions, AnyFileLoader loader,
                    AnyFinish finishOnMainThread = {});

// A class's name without its namespaces ("Texture2D" for Engine::Texture2D). Asset-bundle
// manifests name their assets' types this way.
std::string TypeName(std::type_index type);
template <class T>
std::string TypeName() {
    return TypeName(typeid(T));
}

namespace detail {
template <class T>
AnyFinish TypedFinish(std::function<void(T& asset)> finishOnMainThread) {
    if (!finishOnMainThread) return {};
    return [f = std::move(finishOnMainThread)](Object& o) { f(static_cast<T&>(o)); };
}
}  // namespace detail

// `path` given to the loader is the file read, extension included ("Art/Background.png").
template <class T>
void RegisterLoader(const std::vector<std::string>& extensions,
                    std::function<std::shared_ptr<T>(const Bytes& bytes, const std::string& path)> loader,
                    std::function<void(T& asset)> finishOnMainThread = {}) {
    static_assert(std::is_base_of_v<Object, T>, "assets are Engine::Object subclasses");
    RegisterLoader(
        typeid(T), TypeName<T>(), extensions,
        AnyLoader([l = std::move(loader)](const Bytes& b, const std::string& p) -> std::shared_ptr<Object> {
            return l(b, p);
        }),
        detail::TypedFinish<T>(std::move(finishOnMainThread)));
}

// The same for loaders that read sibling files through `files` (see AnyFileLoader).
template <class T>
void RegisterLoader(
    const std::vector<std::string>& extensions,
    std::function<std::shared_ptr<T>(const Bytes& bytes, const std::string& path, const ContentSource& files)>
        loader,
    std::function<void(T& asset)> finishOnMainThread = {}) {
    static_assert(std::is_base_of_v<Object, T>, "assets are Engine::Object subclasses");
    RegisterLoader(typeid(T), TypeName<T>(), extensions,
                   AnyFileLoader([l = std::move(loader)](const Bytes& b, const std::string& p,
                                                         const ContentSource& f) -> std::shared_ptr<Object> {
                       return l(b, p, f);
                   }),
                   detail::TypedFinish<T>(std::move(finishOnMainThread)));
}

std::vector<std::string> ExtensionsFor(std::type_index type);
bool HasLoader(std::type_index type);
// True when some type registered under that name (TypeName) has a loader.
bool HasLoaderNamed(const std::string& typeName);

// ---- decoding bytes that did not come from the packaged folder (downloads, bundle entries) ----

// One decoded asset, not yet handed out: `finish` (the loader's main-thread step) must run first.
struct Decoded {
    std::shared_ptr<Object> asset;  // null when decoding failed; `error` says why
    AnyFinish finish;
    std::string error;
    explicit operator bool() const { return static_cast<bool>(asset); }
};

// Any thread. Decodes `bytes` as `type` with the loader registered for the extension `path`
// ends with (the type's first loader when none matches, e.g. a URL without an extension).
// `files` is where sibling files are read from. Logs nothing: the caller logs `error` under its
// own module. An asset left unnamed by its loader is named after the file ("Page_0").
Decoded DecodeAny(std::type_index type, const Bytes& bytes, const std::string& path,
                  const ContentSource& files);
// Main thread: runs the main-thread step. False (asset dropped, `error` set) when it threw.
bool FinishDecoded(Decoded& decoded, const std::string& path);
// Main thread: runs `then` once the asset's work spread over frames (StagedFinish) is done: a
// step now and one a frame after; `then` at once for any other asset (or a null one). A
// background load calls this before FinishDecoded, so no frame does all of a large upload.
void AfterStagedFinish(std::shared_ptr<Object> asset, std::function<void()> then);
// The loading worker thread, before `asset` is posted to the main thread: the share of its
// staged work that may run there (StagedFinish::PrepareOffMainThread).
void PrepareOffMainThread(const std::shared_ptr<Object>& asset);

// Main thread: both halves at once. nullptr and a "Resources: " log line when the bytes cannot
// be decoded. Nothing is cached. `files` defaults to an empty source (no siblings).
std::shared_ptr<Object> DecodeNow(std::type_index type, const Bytes& bytes, const std::string& path,
                                  const ContentSource* files = nullptr);
template <class T>
std::shared_ptr<T> Decode(const Bytes& bytes, const std::string& path, const ContentSource* files = nullptr) {
    return std::static_pointer_cast<T>(DecodeNow(typeid(T), bytes, path, files));
}

// The packaged-content reader.
void SetSource(std::shared_ptr<ContentSource> source);
// The source in use (the packaged folder unless a test replaced it).
std::shared_ptr<const ContentSource> source();
// One packaged file by its exact relative path, extension included.
FileSystem::ReadResult ReadPackaged(const std::string& relativePath);
// Relative, '/'-separated, no empty, "." or ".." elements, no backslash or NUL.
bool IsSafeRelativePath(const std::string& path);

std::shared_ptr<Object> LoadAny(std::type_index type, const std::string& path);
void LoadAnyAsync(std::type_index type, const std::string& path,
                  std::shared_ptr<ResourceRequestBase> request);

template <class T>
std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
}

template <class T>
std::shared_ptr<ResourceRequest<T>> LoadAsync(const std::string& path) {
    auto request = std::make_shared<ResourceRequest<T>>(path);
    LoadAnyAsync(typeid(T), path, request);
    return request;
}

// Drops cached assets that nobody else holds (nor any of their parts); returns how many were
// dropped.
int UnloadUnusedAssets();
// Forced unload: drops the asset from the cache and makes every handle to it read absent.
void Unload(const std::shared_ptr<Object>& asset);
// Forgets every cached asset (holders keep theirs).
void ClearCache();
size_t cachedCount();
// Blocks until every LoadAsync begun so far has been read and decoded and its result posted to
// the main thread (a loading screen, tests). The requests finish in the next frame.
void WaitForAsyncLoads();

}  // namespace Resources
}  // namespace Engine
