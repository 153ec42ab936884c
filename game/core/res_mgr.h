#pragma once
// ResMgr: the asset-bundle loader, a scene singleton. Characters and a set of shared atlases
// come as bundles — one per character (base name = the character's JueseName) and one common
// bundle ("commonasset") — each from the copy packaged with the game when it has one and
// otherwise from the asset server through the engine's version cache (engine/io/bundle_cache.h).
//
// Bundle files: "<name>_<ABHash>.ab", ABHash and ABVersion from the row of the asset versions
// (ConfigMgr::assetVersionData) whose ABName is the base name. Packaged: "file://" +
// packaged folder + "/AB/Android/" + file. Server: AppConst::AssetServerUrl() + "/" + file,
// cached under that address and ABVersion. The file name must be a plain file name
// (Engine::Paths::IsPlainFileName); the cache names its copies by digest, never by the name.
// ABHash is the first hex digits of the MD5 of the bundle file (the build names its bundles
// so): a download or cached copy whose hash differs, or whose entries do not read whole, is
// refused like a failed download and never kept.
//
// LoadChar(name, finishCb, errorCb):
//   - the record already holds `name`: finishCb(record) at once (no overlay, nothing unloaded);
//   - otherwise (DebugMode switched off) the load routine, packaged copy first:
//     1. the record is emptied, then every loaded bundle is unloaded with every asset taken
//        from it (the previous character and the common atlases);
//     2. the version row (missing -> failure);
//     3. the loading overlay opens (end callback: the fill reached 1);
//     4. packaged: the file as a bundle, 2 s time-out; failing that, 1 s later the same from
//        the server;
//     5. server: already cached at the version -> opened from the cache while the bar steps
//        0.2, 0.4, 0.6, 0.8 every 0.2 s; otherwise downloaded with a 60 s guard (game time),
//        the bar following the download x 0.9. A guard that fires first abandons the download.
//        Timed out or failed: the error line "从服务器下载失败：" + "超时" / the error, the "ID_56"
//        toast, errorCb; the overlay stays for the caller to close;
//     6. the bar to 1; then every atlas of the bundle, asynchronously and side by side (so the
//        template's sprites are not decoded on the main thread); then, one at a time,
//        asynchronously: the template <name>, the atlases
//        "icon_<name>" and <name>, the description text <name> (parsed and validated,
//        makeover/character_desc_model.h), the optional "RoleTaskConfig_<name>.json";
//     7. the record's name is set; 8. wait for the overlay's end callback;
//     9. the common atlas "DIYFinishIcon" (LoadCommonAsset): on success the overlay closes and
//        finishCb(record) runs; on failure the "ID_56" toast and errorCb.
//   Every failure — no version row, a file name that is not plain, no template or one that
//   does not build, no description or one that fails validation — goes the way of a failed
//   download: an error line, the "ID_56" toast, errorCb, the bundle closed with its assets and
//   the record left empty, so asking for the same character again loads it anew. A server
//   copy whose template, atlases or description do not load is dropped from the cache, so the
//   next load downloads it again rather than failing on the same copy at every start.
//   A load started while another runs stops the older one (its callbacks never run).
//
// LoadCommonAsset<T>(path, finishCb, errorCb, isLocal): asset `path` of type T from the common
// bundle, loading the bundle first when it is not loaded (every other bundle is unloaded then,
// keeping the assets taken from them): packaged with a 10 s time-out, falling back at once to
// the server (through the cache, 60 s guard). finishCb gets the asset (nullptr when the bundle
// has none); a failed bundle load gives "从服务器加载通用资源失败，原因：" + "超时" / the error,
// the toast and errorCb. With DebugMode on nothing is called. Concurrent requests share one
// bundle load.
//
// LoadSprite(atlas, sprite): sprite `sprite` of the packaged atlas "SpriteAtlas/<atlas>"
// (nullptr when either is missing).
//
// Routines run on this object. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/char_res_data.h"

namespace Engine {
class AssetBundle;
class Material;
class Sprite;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ResMgr : public ZuSingleMono<ResMgr> {
  public:
    static constexpr int TimeOut = 60;                    // seconds a server download may take
    static constexpr double kPackagedCharTimeout = 2;     // seconds
    static constexpr double kPackagedCommonTimeout = 10;  // seconds
    static constexpr double kFallbackDelay = 1;           // packaged -> server, seconds
    static constexpr double kOverlayWaitLimit = 3;        // longest wait for the overlay's end, seconds
    static constexpr const char* kCommonBundleName = "commonasset";
    static constexpr const char* kBundleFolder = "AB/Android";

    // Scene values, read by the painting tools and the photo booth.
    std::shared_ptr<Engine::Material> spriteMask, brushMat, defaultMat, vagueMat;
    bool DebugMode = false;  // with it on, common-bundle requests do nothing; LoadChar switches it off

    // The record of the character in memory (name "" when none).
    const CharResData& charResData() const { return _charResData; }
    // The common bundle while it is loaded.
    std::shared_ptr<Engine::AssetBundle> commonAssetBundle;

    using FinishCb = std::function<void(const CharResData&)>;
    using ErrorCb = std::function<void()>;
    void LoadChar(const std::string& charName, FinishCb finishCb, ErrorCb errorCb = {});
    // Empties the record, so the next LoadChar loads anew even for the same name.
    void ClearCharData();
    bool isLoadingChar() const { return static_cast<bool>(currentLoad_); }

    template <class T>
    void LoadCommonAsset(const std::string& filePath, std::function<void(std::shared_ptr<T>)> finishCb,
                         ErrorCb errorCb = {}, bool isLocal = true) {
        LoadCommonAssetOfType(
            typeid(T), filePath,
            [cb = std::move(finishCb)](std::shared_ptr<Engine::Object> asset) {
                if (cb) cb(std::dynamic_pointer_cast<T>(asset));
            },
            std::move(errorCb), isLocal);
    }
    void LoadCommonAssetOfType(std::type_index type, const std::string& filePath,
                               std::function<void(std::shared_ptr<Engine::Object>)> finishCb, ErrorCb errorCb,
                               bool isLocal);

    std::shared_ptr<Engine::Sprite> LoadSprite(const std::string& spriteAtlasName,
                                               const std::string& spriteName);
    // The packaged path LoadSprite reads `spriteAtlasName` from ("SpriteAtlas/<atlas>").
    static std::string SpriteAtlasPath(const std::string& spriteAtlasName) {
        return "SpriteAtlas/" + spriteAtlasName;
    }

    // Where the overlay's calls go. The default is the one the screens install (the loading
    // screen, through UIMgr); with none, or when the overlay cannot be opened, open() answers
    // false and the load does not wait for it.
    struct Overlay {
        std::function<bool(std::function<void()> onFull)> open;
        std::function<void(float progress)> progress;
        std::function<void()> close;
    };
    static void SetOverlay(Overlay overlay);  // an empty Overlay restores the default
    static void SetDefaultOverlay(Overlay overlay);
    // Closes the loading overlay (what a load's error callback does).
    static void CloseOverlay();

    // The "ID_56" toast (the localised text, or the key when there is no language table).
    static void ShowNetworkFailureTip();

    void Awake() override;
    static void Describe(Engine::TypeBuilder<ResMgr>& t);

  private:
    struct CharLoad;
    // The character load's named steps (the numbers above).
    Engine::Routine LoadCharRoutine(std::shared_ptr<CharLoad> load);
    Engine::Routine FetchCharBundle(std::shared_ptr<CharLoad> load);    // 1 to 5
    Engine::Routine ReadCharAssets(std::shared_ptr<CharLoad> load);     // 6, 7
    Engine::Routine WaitForOverlayEnd(std::shared_ptr<CharLoad> load);  // 8
    void FinishWithCommonAtlas(const std::shared_ptr<CharLoad>& load);  // 9
    // A common asset: the common bundle (loaded first when it is not), then the asset from it.
    Engine::Routine CommonRoutine(std::type_index type, std::string filePath,
                                  std::function<void(std::shared_ptr<Engine::Object>)> finishCb,
                                  ErrorCb errorCb, bool isLocal);
    // Loads the common bundle into commonAssetBundle; on failure reports it (log line, toast,
    // errorCb) and leaves it null.
    Engine::Routine LoadCommonBundle(bool isLocal, ErrorCb errorCb);
    void FailCharLoad(CharLoad& load, const std::string& why);

    CharResData _charResData;
    Engine::RoutineHandle charRoutine_;
    std::shared_ptr<CharLoad> currentLoad_;
    bool commonLoading_ = false;
};
