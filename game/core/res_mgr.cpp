/*
 * Loads one character at a time from an asset bundle, trying the packaged copy first and the asset
 * server second, and serves shared assets from a separate common bundle. LoadChar starts a routine
 * that fetches the bundle, reads its assets into a record, waits for the loading overlay and then
 * loads a common atlas before calling back. A CharLoad carries the state through these steps, and
 * currentLoad_ marks the one in progress. Starting a character fetch unloads all bundles, the
 * common one included. Awake also installs this loader as the source for the painters, models and
 * screens.
 */
#include "game/core/res_mgr.h"

#include <exception>
#include <optional>
#include <vector>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/timer_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_cache.h"
#include "engine/io/input_limits.h"
#include "engine/io/json.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/io/web.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/prefab.h"
#include "game/core/paint_materials.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"

ENGINE_COMPONENT(ResMgr, "ResMgr")

using Engine::Log::Cat;
using VivoZa::Scripts::Model::AssetVersionConfigModel;
using VivoZa::Scripts::Model::TaskMatchItemConfigData;

namespace {

constexpr const char* kModule = "ResMgr";

ResMgr::Overlay& InstalledOverlay() {
    static ResMgr::Overlay overlay;
    return overlay;
}

ResMgr::Overlay& DefaultOverlaySlot() {
    static ResMgr::Overlay overlay;
    return overlay;
}

// An installed overlay counts only if it has an open function; otherwise the default one is used
// whole. The default may itself be empty, so callers test each function before calling it. Its
// absence is logged once per process.
ResMgr::Overlay& ActiveOverlay() {
    ResMgr::Overlay& installed = InstalledOverlay();
    if (installed.open) return installed;
    if (!DefaultOverlaySlot().open) {
        static bool reported = false;
        if (!reported) Engine::Log::Info(kModule, "the loading overlay is not available");
        reported = true;
    }
    return DefaultOverlaySlot();
}

// False means that no overlay opened, whether there is none, it refused or it threw. In that case
// onFull cannot be relied on, and the caller must mark the animation as ended itself.
bool OverlayOpen(std::function<void()> onFull) {
    try {
        return ActiveOverlay().open && ActiveOverlay().open(std::move(onFull));
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat("the loading overlay threw: ", e.what()));
    }
    return false;
}

void OverlayProgress(float progress) {
    try {
        if (ActiveOverlay().progress) ActiveOverlay().progress(progress);
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat("the loading overlay threw: ", e.what()));
    }
}

void OverlayClose() {
    try {
        if (ActiveOverlay().close) ActiveOverlay().close();
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat("the loading overlay threw: ", e.what()));
    }
}

// Runs a caller's callback so that an exception from it is logged here and does not unwind the
// load routine. An empty callback is skipped.
template <class F, class... A>
void SafeCall(const char* what, const F& f, A&&... args) {
    if (!f) return;
    try {
        f(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat(what, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error(kModule, Cat(what, " threw"));
    }
}

// The first row with the name wins. The pointer leads into ConfigMgr's own list, so the routines
// copy what they need from the row before they first wait.
const AssetVersionConfigModel* FindVersionRow(const std::string& name) {
    for (const AssetVersionConfigModel& row : Core::Mgrs::ConfigMgr::Ins().assetVersionData)
        if (row.ABName == name) return &row;
    return nullptr;
}

// "<name>_<hash>.ab", or nullopt (with `why`) when there is no row or the name is not plain.
// The most a server may send for a bundle: its listed size, or without one the largest bundle
// the engine opens at all.
size_t ReplyLimitOf(const AssetVersionConfigModel& row) {
    // A listed size of 5000 limits the reply to 5000 bytes; zero or a negative size means not
    // listed. The test also keeps a negative number out of the unsigned cast.
    if (row.ABSize > 0) return static_cast<size_t>(row.ABSize);
    return static_cast<size_t>(Engine::Limits().maxBundleBytes);
}

// Builds the file name that the packaged and the server copy share: name "anna" with hash "ab12"
// gives "anna_ab12.ab". On failure rowOut is left alone and why holds the reason.
std::optional<std::string> BundleFileName(const std::string& name, const AssetVersionConfigModel** rowOut,
                                          std::string& why) {
    const AssetVersionConfigModel* row = FindVersionRow(name);
    if (!row) {
        why = Cat("no asset version row for '", name, "'");
        return std::nullopt;
    }
    std::string file = name + "_" + row->ABHash + ".ab";
    // The joined name is checked, not just the character name, because the hash is also part of
    // what goes into a path and a URL.
    if (!Engine::Paths::IsPlainFileName(file)) {
        why = Cat("the bundle file name '", file, "' is not a plain file name");
        return std::nullopt;
    }
    *rowOut = row;
    return file;
}

std::string PackagedUrl(const std::string& file) {
    return Util::ToAdaptPlatform(
        Engine::Paths::Join(Engine::Paths::Join(Engine::Paths::packaged(), ResMgr::kBundleFolder), file));
}

std::optional<std::string> ServerUrl(const std::string& file) {
    std::optional<std::string> base = VivoZa::Scripts::AppConst::AssetServerUrl();
    if (!base) return std::nullopt;
    return *base + "/" + file;
}

// A bundle request that hands out its result untyped.
class AnyAssetRequest : public Engine::AssetBundleRequestBase {
  public:
    using AssetBundleRequestBase::AssetBundleRequestBase;
    // The typed requests need the asset type at compile time; CommonRoutine knows it only as a
    // type_index, so it reads the plain object here.
    std::shared_ptr<Engine::Object> asset() const { return result_; }
};

// One bundle file to fetch, and what came of it. Dropping it ends its guard timer; Abandon also
// aborts a download still running.
struct BundleFetch {
    // What to fetch: the file name and its version row's version and hash.
    std::string file;
    int version = 0;
    std::string hash;
    size_t maxBytes = 0;  // the download's reply size limit (ReplyLimitOf)

    std::shared_ptr<Engine::AssetBundle> bundle;  // null: not had (see error / timedOut)
    std::string error;
    bool timedOut = false;  // the server's guard fired before the download ended
    // Set when the bundle came from the server: its address (for dropping the cached copy) and
    // whether the version cache served it.
    std::string serverUrl;
    bool fromCache = false;
    bool openedCached = false;  // the cache held the version when the server fetch began

    std::shared_ptr<Engine::WebRequest> download;  // while a server fetch runs
    int guardTimer = 0;

    void EndGuard() {
        // Zero means no timer is running. The Exists test matters because the destructor also
        // comes here, possibly after TimerMgr has gone.
        if (guardTimer != 0 && Core::Mgrs::TimerMgr::Exists())
            Core::Mgrs::TimerMgr::Ins().EndTimer(guardTimer);
        guardTimer = 0;
    }
    void Abandon() {
        EndGuard();
        if (download && !download->isDone()) download->Abort();
        download.reset();
    }
    // A downloaded bundle whose assets do not load is not kept: the next load fetches it again.
    void DropServerCopy() {
        // The address is empty for a packaged bundle, so nothing is dropped then. Clearing it
        // makes a second call do nothing.
        if (!serverUrl.empty()) Engine::BundleCache::Drop(serverUrl, version);
        serverUrl.clear();
    }
    ~BundleFetch() { EndGuard(); }
};

// The fetch from the copy packaged with the game.
Engine::Routine FetchPackaged(std::shared_ptr<BundleFetch> fetch, double timeoutSeconds) {
    auto request = Engine::Web::GetAssetBundle(PackagedUrl(fetch->file), timeoutSeconds);
    co_await request;
    if (request->succeeded() && request->assetBundle())
        fetch->bundle = request->assetBundle();
    else
        fetch->error = request->error();
}

// The fetch from the asset server through the version cache. A download runs under a guard of
// ResMgr::TimeOut seconds of game time that abandons it when it fires. With `showProgress` the
// loading overlay follows: a cached copy is opened while the bar steps 0.2, 0.4, 0.6, 0.8 every
// 0.2 s (no guard: nothing is downloaded), a download moves the bar to its progress x 0.9.
Engine::Routine FetchFromServer(std::shared_ptr<BundleFetch> fetch, bool showProgress,
                                Engine::Component* owner) {
    std::optional<std::string> url = ServerUrl(fetch->file);
    if (!url) {
        fetch->error = "no asset server is set";
        co_return;
    }
    // Asked before the request starts, because the request itself may put this version into the
    // cache.
    fetch->openedCached = Engine::BundleCache::IsVersionCached(*url, fetch->version);
    const bool stepped = showProgress && fetch->openedCached;
    auto request = Engine::BundleCache::LoadFromCacheOrDownload(*url, fetch->version, ResMgr::TimeOut,
                                                                fetch->hash, fetch->maxBytes);
    fetch->download = request;
    if (stepped) {
        // The request is already running while the bar steps, so the 0.8 seconds run alongside the
        // load. The wait after the loop covers a load that takes longer.
        for (int step = 1; step <= 4; ++step) {
            OverlayProgress(0.2f * static_cast<float>(step));
            co_await Engine::Wait::Seconds(0.2);
        }
        co_await request;
    } else {
        // The timer holds the request weakly, so a pending guard does not keep it alive. The flag
        // is shared because the callback may run after this routine's frame is gone.
        std::weak_ptr<Engine::WebRequest> weak = request;
        auto expired = std::make_shared<bool>(false);
        fetch->guardTimer = Core::Mgrs::TimerMgr::Ins().StartTimer(
            [weak, expired] {
                *expired = true;
                if (auto r = weak.lock()) r->Abort();
            },
            static_cast<float>(ResMgr::TimeOut), 1, 0, owner);
        if (showProgress) {
            // Polled once per frame so that the bar can follow. Half of the download shows as
            // 0.45, which leaves the last tenth for the work after it.
            while (!request->isDone()) {
                Fun::Log(Cat("download progress: ", request->progress()));
                OverlayProgress(request->progress() * 0.9f);
                co_await Engine::Wait::Frame();
            }
        } else {
            co_await request;
        }
        // The guard is ended before its flag is read. If it has fired, the fetch counts as timed
        // out whatever state the request ended in.
        fetch->EndGuard();
        fetch->timedOut = *expired;
    }
    // After a timeout both the bundle and the error stay empty, which is why callers look at
    // timedOut before they use the error text.
    if (!fetch->timedOut) {
        if (request->succeeded() && request->assetBundle()) {
            fetch->bundle = request->assetBundle();
            fetch->serverUrl = *url;
        } else {
            // A request may fail without a text; the name of its result then stands in, so the log
            // has a reason to show.
            fetch->error = request->error().empty() ? Engine::ToString(request->result()) : request->error();
        }
    }
    fetch->fromCache = request->fromCache();
    fetch->download.reset();
}

}  // namespace

// The state of one character load; its bundle fetch ends its guard timer when dropped.
struct ResMgr::CharLoad {
    std::string name;
    FinishCb finishCb;
    ErrorCb errorCb;
    bool packaged = true;  // the packaged copy is still to be tried
    bool failed = false;   // FailCharLoad ran: the later steps do nothing
    bool cancelled = false;
    // Shared with the overlay's callback, which may be called after this load has been dropped.
    std::shared_ptr<bool> animaIsEnd = std::make_shared<bool>(false);
    std::shared_ptr<BundleFetch> fetch = std::make_shared<BundleFetch>();

    void Cancel() {
        // The flag is for the common atlas callbacks, which run in a routine of their own and are
        // not stopped along with the character routine.
        cancelled = true;
        fetch->Abandon();
    }
};

void ResMgr::Describe(Engine::TypeBuilder<ResMgr>& t) {
    t.Base<Engine::Behaviour>().Field("DebugMode", &ResMgr::DebugMode);
}

// The functions installed here look the loader up on each call and do not capture this, so they
// can outlive the object and then find no loader.
void ResMgr::Awake() {
    ZuSingleMono<ResMgr>::Awake();
    PaintMaterials::SetSource([] {
        ResMgr* loader = ResMgr::Ins();
        return loader ? PaintMaterials{loader->spriteMask, loader->brushMat, loader->defaultMat}
                      : PaintMaterials{};
    });
    ModelLinks::hooks().loadCharTaskMatch = [](const std::string& name, ModelLinks::MatchListCallback done) {
        ResMgr* loader = ResMgr::Ins();
        if (!loader) return;
        // LoadChar may answer before it returns, when the character is already loaded, so done can
        // run inside the caller's own call.
        loader->LoadChar(name, [done](const CharResData& data) {
            if (done) done(data.taskMatchItemData);
        });
    };
    ScreenLinks::hooks().loadSprite = [](const std::string& group, const std::string& name) {
        ResMgr* loader = ResMgr::Ins();
        return loader ? loader->LoadSprite(group, name) : nullptr;
    };
}

void ResMgr::CloseOverlay() {
    OverlayClose();
}

void ResMgr::SetOverlay(Overlay overlay) {
    InstalledOverlay() = std::move(overlay);
}

void ResMgr::SetDefaultOverlay(Overlay overlay) {
    DefaultOverlaySlot() = std::move(overlay);
}

void ResMgr::ShowNetworkFailureTip() {
    const std::string key = "ID_56";
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    // Until the language data is ready, the key itself is shown.
    Util::ShowTips(lang && lang->GetIsReady() ? lang->GetLocalizedValue(key) : key);
}

// Clearing the name as well makes the next LoadChar for the same character do a full load;
// otherwise it would answer from the record.
void ResMgr::ClearCharData() {
    _charResData = CharResData{};
}

void ResMgr::LoadChar(const std::string& charName, FinishCb finishCb, ErrorCb errorCb) {
    // A cleared record has an empty name, so without the first test a request for "" would match
    // it and succeed with no data. A match answers at once, with no overlay and no routine.
    if (!charName.empty() && _charResData.name == charName) {
        SafeCall("the character load callback", finishCb, _charResData);
        return;
    }
    // CommonRoutine returns without calling back while DebugMode is on, so the common atlas step
    // that ends a character load would never finish.
    DebugMode = false;
    // The newest request wins. Neither callback of the dropped load is called: its routine is
    // stopped, and the cancelled flag silences a common atlas request it may already have started.
    if (currentLoad_) {
        Engine::Log::Warning(kModule,
                             Cat("the load of '", currentLoad_->name, "' is dropped for '", charName, "'"));
        currentLoad_->Cancel();
        StopRoutine(charRoutine_);
        currentLoad_.reset();
    }
    auto load = std::make_shared<CharLoad>();
    load->name = charName;
    load->finishCb = std::move(finishCb);
    load->errorCb = std::move(errorCb);
    // Set before the routine starts, because a routine that runs at once can fail, for example on
    // a missing version row, and FailCharLoad then has to clear it.
    currentLoad_ = load;
    charRoutine_ = StartRoutine(LoadCharRoutine(load));
    // The second test leaves out a load that has already failed and been cleared, so its error
    // callback is not called twice.
    if (!charRoutine_ && currentLoad_ == load) {
        // This object is inactive: nothing can run the load.
        currentLoad_.reset();
        Engine::Log::Error(kModule, Cat("cannot load '", charName, "': the loader is inactive"));
        ShowNetworkFailureTip();
        SafeCall("the character error callback", load->errorCb);
    }
}

// Ends a load that cannot succeed: its bundle is unloaded together with its assets, and the record
// is emptied so that nothing points to them. The failed flag tells LoadCharRoutine to stop after
// the current step.
void ResMgr::FailCharLoad(CharLoad& load, const std::string& why) {
    Engine::Log::Error(kModule, why);
    load.failed = true;
    load.fetch->EndGuard();
    if (load.fetch->bundle) load.fetch->bundle->Unload(true);
    load.fetch->bundle.reset();
    _charResData = CharResData{};
    ShowNetworkFailureTip();
    // Cleared before the callback, so a retry started from there is not treated as replacing a
    // running load. The comparison protects a newer load from being cleared by an older one.
    if (currentLoad_.get() == &load) currentLoad_.reset();
    SafeCall("the character error callback", load.errorCb);
}

// Each step shares ownership of the load, and failure travels through its failed flag: the step
// that failed has already called the error callback, so this routine just ends.
Engine::Routine ResMgr::LoadCharRoutine(std::shared_ptr<CharLoad> load) {
    co_await FetchCharBundle(load);  // steps 1 to 5
    if (load->failed) co_return;
    co_await ReadCharAssets(load);  // 6 and 7
    if (load->failed) co_return;
    co_await WaitForOverlayEnd(load);  // 8
    FinishWithCommonAtlas(load);       // 9
}

Engine::Routine ResMgr::FetchCharBundle(std::shared_ptr<CharLoad> load) {
    const std::string name = load->name;
    BundleFetch& fetch = *load->fetch;
    // Runs at most twice. A failed packaged try clears the packaged flag and starts again from
    // step 1, and the server pass always returns.
    for (;;) {
        // 1. Nothing of the previous character may be handed out once its assets are gone.
        _charResData = CharResData{};
        // True destroys the loaded assets too. The common bundle is among those unloaded, so the
        // pointer to it is dropped, and FinishWithCommonAtlas has it loaded again.
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        commonAssetBundle.reset();

        // 2.
        const AssetVersionConfigModel* row = nullptr;
        std::string why;
        std::optional<std::string> file = BundleFileName(name, &row, why);
        if (!file) {
            FailCharLoad(*load, Cat("cannot load the character '", name, "': ", why));
            co_return;
        }
        fetch.file = *file;
        fetch.version = row->ABVersion;
        fetch.hash = row->ABHash;
        fetch.maxBytes = ReplyLimitOf(*row);

        // 3.
        std::shared_ptr<bool> animaIsEnd = load->animaIsEnd;
        *animaIsEnd = false;
        // If no overlay opened, nobody would report its end, and step 8 would wait until its time
        // limit.
        if (!OverlayOpen([animaIsEnd] { *animaIsEnd = true; })) *animaIsEnd = true;

        if (load->packaged) {
            // 4.
            co_await FetchPackaged(load->fetch, kPackagedCharTimeout);
            if (fetch.bundle) {
                Fun::Log("本地加载角色AB成功");
                co_return;
            }
            Fun::Log(Cat("本地加载角色AB失败，开始服务器加载 ", fetch.error));
            co_await Engine::Wait::Seconds(kFallbackDelay);
            load->packaged = false;
            continue;
        }

        // 5.
        co_await FetchFromServer(load->fetch, true, this);
        if (!fetch.bundle) {
            FailCharLoad(*load,
                         Cat("从服务器下载失败：", fetch.timedOut ? std::string("超时") : fetch.error));
            co_return;
        }
        // A cached bundle has already stepped the bar to 0.8. A download can finish between two
        // frames, so its bar is brought to 0.9 here, whatever value was drawn last.
        if (fetch.openedCached) {
            Fun::Log("从缓存中加载角色AB成功");
        } else {
            Fun::Log("download progress: 1");
            OverlayProgress(0.9f);
            Fun::Log("角色AB下载成功，开始从AB包中解压出资源");
        }
        co_return;
    }
}

Engine::Routine ResMgr::ReadCharAssets(std::shared_ptr<CharLoad> load) {
    // 6. One asset at a time, so the overlay keeps animating.
    const std::string name = load->name;
    BundleFetch& fetch = *load->fetch;
    OverlayProgress(1.0f);
    std::shared_ptr<Engine::AssetBundle> bundle = fetch.bundle;
    // Filled locally and published at the end, so a load that fails halfway leaves no partial
    // record that LoadChar could take for a finished one.
    CharResData record;

    // The bundle's atlases first, all at once: they decode side by side off this thread, and
    // the template's sprites then come from them instead of being decoded here as it builds.
    std::vector<std::shared_ptr<Engine::AssetBundleRequest<Engine::SpriteAtlas>>> atlasLoads;
    for (const Engine::AssetBundle::AssetInfo& info : bundle->assets())
        if (info.type == "SpriteAtlas")
            atlasLoads.push_back(bundle->LoadAssetAsync<Engine::SpriteAtlas>(info.name));
    // All requests are already running, so waiting for them in turn takes about as long as the
    // slowest one.
    for (const auto& atlasLoad : atlasLoads) co_await atlasLoad;

    auto templateRequest = bundle->LoadAssetAsync<Engine::Prefab>(name);
    co_await templateRequest;
    record.charTemplate = templateRequest->asset();
    // The template is required. Dropping the server copy first means that a retry downloads the
    // bundle and does not open the same cached file again; for a packaged bundle the drop does
    // nothing.
    if (!record.charTemplate || !record.charTemplate->isValid()) {
        fetch.DropServerCopy();
        FailCharLoad(*load, Cat("the bundle of '", name, "' has no character template that builds"));
        co_return;
    }

    // Both atlases are optional. For "anna" they are "icon_anna" and "anna", and a missing one
    // leaves a null pointer in the record while the load goes on.
    auto iconRequest = bundle->LoadAssetAsync<Engine::SpriteAtlas>("icon_" + name);
    co_await iconRequest;
    record.iconSpriteAtlas = iconRequest->asset();

    auto atlasRequest = bundle->LoadAssetAsync<Engine::SpriteAtlas>(name);
    co_await atlasRequest;
    record.jueseSpriteAtlas = atlasRequest->asset();
    // Find separates an atlas the bundle does not have, which is fine, from one it lists but could
    // not load, which makes the server copy not worth keeping.
    for (const auto& [atlasName, atlas] :
         {std::pair{"icon_" + name, record.iconSpriteAtlas}, std::pair{name, record.jueseSpriteAtlas}})
        if (!atlas && bundle->Find(atlasName, "SpriteAtlas")) fetch.DropServerCopy();  // listed but broken

    auto descRequest = bundle->LoadAssetAsync<Engine::TextAsset>(name);
    co_await descRequest;
    if (!descRequest->asset()) {
        fetch.DropServerCopy();
        FailCharLoad(*load, Cat("the bundle of '", name, "' has no character description"));
        co_return;
    }
    auto desc = std::make_shared<CharacterDescModel>();
    std::string descError;
    // A description that does not parse is as fatal as a missing one, because the record would
    // otherwise carry an unusable model.
    if (!CharacterDescModel::Parse(descRequest->asset()->text(), *desc, descError)) {
        fetch.DropServerCopy();
        FailCharLoad(*load, Cat("the description of '", name, "' cannot be used: ", descError));
        co_return;
    }
    record.characterDescModel = desc;

    const std::string taskName = "RoleTaskConfig_" + name + ".json";
    // The task file is optional, so it is requested only when the bundle lists it. Without it the
    // match list stays empty.
    if (bundle->Find(taskName, "TextAsset")) {
        auto taskRequest = bundle->LoadAssetAsync<Engine::TextAsset>(taskName);
        co_await taskRequest;
        if (taskRequest->asset()) {
            std::vector<TaskMatchItemConfigData> items;
            // Parsed into a separate list, so a file that breaks off halfway leaves the record's
            // list empty, not partly filled.
            Engine::Json::ParseResult parsed = Engine::Json::Parse(taskRequest->asset()->text(), items);
            if (parsed)
                record.taskMatchItemData = std::move(items);
            else
                Engine::Log::Error(kModule, Cat(taskName, " is ignored: ", parsed.error));
        }
    }

    // 7.
    record.name = name;
    Engine::Log::Info(kModule, Cat("'", name, "' loaded from the ",
                                   fetch.serverUrl.empty() ? "package"
                                   : fetch.fromCache       ? "cache"
                                                           : "server"));
    // From here on LoadChar answers for this name straight from the record.
    _charResData = std::move(record);
}

// Holds the result back until the overlay reports its end, but no longer than kOverlayWaitLimit.
// Unscaled time is counted, so the limit still runs out when game time is slowed or paused.
Engine::Routine ResMgr::WaitForOverlayEnd(std::shared_ptr<CharLoad> load) {
    double waited = 0;
    std::shared_ptr<bool> animaIsEnd = load->animaIsEnd;
    while (!*animaIsEnd && waited < kOverlayWaitLimit) {
        co_await Engine::Wait::Frame();
        waited += Engine::Time::unscaledDeltaTime();
    }
    if (!*animaIsEnd) Engine::Log::Warning(kModule, "the loading overlay never reported its end: going on");
}

void ResMgr::FinishWithCommonAtlas(const std::shared_ptr<CharLoad>& load) {
    // Held weakly: once the character routine has ended, currentLoad_ is what keeps the load
    // alive, so a load that was dropped is simply not found here.
    std::weak_ptr<CharLoad> weakLoad = load;
    LoadCommonAsset<Engine::SpriteAtlas>(
        "DIYFinishIcon",
        [this, weakLoad](std::shared_ptr<Engine::SpriteAtlas>) {
            auto l = weakLoad.lock();
            if (!l || l->cancelled) return;
            // Cleared before the callback, so a callback that asks for another character does not
            // cancel this finished load.
            if (currentLoad_ == l) currentLoad_.reset();
            OverlayClose();
            SafeCall("the character load callback", l->finishCb, _charResData);
        },
        [this, weakLoad] {
            auto l = weakLoad.lock();
            if (!l || l->cancelled) return;
            if (currentLoad_ == l) currentLoad_.reset();
            ShowNetworkFailureTip();
            SafeCall("the character error callback", l->errorCb);
        },
        true);
}

void ResMgr::LoadCommonAssetOfType(std::type_index type, const std::string& filePath,
                                   std::function<void(std::shared_ptr<Engine::Object>)> finishCb,
                                   ErrorCb errorCb, bool isLocal) {
    if (!StartRoutine(CommonRoutine(type, filePath, std::move(finishCb), std::move(errorCb), isLocal)))
        Engine::Log::Error(kModule,
                           Cat("cannot load the common asset '", filePath, "': the loader is inactive"));
}

// Gets the common bundle, loading it if needed, and then one asset from it. An asset that is not
// in the bundle is reported through finishCb with null; errorCb is kept for a bundle that could
// not be had.
Engine::Routine ResMgr::CommonRoutine(std::type_index type, std::string filePath,
                                      std::function<void(std::shared_ptr<Engine::Object>)> finishCb,
                                      ErrorCb errorCb, bool isLocal) {
    if (DebugMode) co_return;
    // One bundle load at a time; later requests take the bundle it loads.
    while (commonLoading_) co_await Engine::Wait::Frame();

    // The pointer alone is not enough: a bundle can be unloaded while it is still referenced, so
    // isLoaded is asked too.
    if (!commonAssetBundle || !commonAssetBundle->isLoaded()) {
        co_await LoadCommonBundle(isLocal, std::move(errorCb));
        // LoadCommonBundle has already shown the tip and called errorCb, so there is nothing left
        // to report.
        if (!commonAssetBundle) co_return;
    }

    // A local copy, because a character load may reset the member while this routine waits for the
    // asset.
    std::shared_ptr<Engine::AssetBundle> bundle = commonAssetBundle;
    std::shared_ptr<Engine::Object> asset;
    if (bundle->Find(filePath, Engine::Resources::TypeName(type))) {
        auto request = std::make_shared<AnyAssetRequest>(filePath);
        bundle->LoadAssetOfTypeAsync(type, filePath, request);
        co_await request;
        asset = request->asset();
    }
    SafeCall("the common asset callback", finishCb, asset);
}

Engine::Routine ResMgr::LoadCommonBundle(bool isLocal, ErrorCb errorCb) {
    commonLoading_ = true;
    // Clears the flag on each way out, including when the routine is destroyed in the middle of a
    // wait. Without that, later requests would wait in CommonRoutine for ever.
    struct Busy {
        bool& flag;
        ~Busy() { flag = false; }
    } busy{commonLoading_};

    // Keeps the character's template and atlases usable after its bundle is gone.
    Engine::AssetBundle::UnloadAllAssetBundles(false);
    // Emptied up front and set again just on success, so the caller can read a null pointer as
    // failure.
    commonAssetBundle.reset();

    const AssetVersionConfigModel* row = nullptr;
    std::string why;
    std::optional<std::string> file = BundleFileName(kCommonBundleName, &row, why);
    if (!file) {
        Engine::Log::Error(kModule, Cat("从服务器加载通用资源失败，原因：", why));
        ShowNetworkFailureTip();
        SafeCall("the common asset error callback", errorCb);
        co_return;
    }
    auto fetch = std::make_shared<BundleFetch>();
    fetch->file = *file;
    fetch->version = row->ABVersion;
    fetch->hash = row->ABHash;
    fetch->maxBytes = ReplyLimitOf(*row);

    // With isLocal the packaged copy is tried first, and its failure is only logged, since the
    // server is the second chance. Without it the server is asked directly.
    if (isLocal) {
        co_await FetchPackaged(fetch, kPackagedCommonTimeout);
        if (fetch->bundle)
            Fun::Log("从本地加载通用资源成功");
        else
            Fun::Log(Cat("从本地加载通用资源失败，Error:", fetch->error));
    }
    if (!fetch->bundle) {
        co_await FetchFromServer(fetch, false, this);
        if (!fetch->bundle) {
            Engine::Log::Error(kModule, Cat("从服务器加载通用资源失败，原因：",
                                            fetch->timedOut ? std::string("超时") : fetch->error));
            ShowNetworkFailureTip();
            // The busy flag is still set while this callback runs, so a new common request made
            // from it waits until this routine has ended.
            SafeCall("the common asset error callback", errorCb);
            co_return;
        }
        Fun::Log("从服务器加载通用资源成功");
    }
    // Assigned before the busy flag is cleared at the end of the routine, so waiting requests find
    // the bundle and do not load it again.
    commonAssetBundle = fetch->bundle;
}

// Reads from the game's packaged resources, not from a character or common bundle, so it works
// without a character load.
std::shared_ptr<Engine::Sprite> ResMgr::LoadSprite(const std::string& spriteAtlasName,
                                                   const std::string& spriteName) {
    const std::string path = SpriteAtlasPath(spriteAtlasName);
    // The empty name has its own test because the path built from it need not be empty and could
    // pass the path check.
    if (spriteAtlasName.empty() || !Engine::Resources::IsSafeRelativePath(path)) {
        Engine::Log::Error(kModule, Cat("LoadSprite: '", spriteAtlasName, "' is not an atlas name"));
        return nullptr;
    }
    std::shared_ptr<Engine::SpriteAtlas> atlas = Engine::Resources::Load<Engine::SpriteAtlas>(path);
    return atlas ? atlas->GetSprite(spriteName) : nullptr;
}
