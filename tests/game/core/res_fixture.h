/*
 * Lets a test put a bundle in the packaged folder or on a loopback server, ask ResMgr for it and
 * read back what happened. A bundle's file name is built from its version row, so the row's hash
 * must be settled before the file is placed: Serve does both in that order, while Package takes
 * the row as it stands. Load passes callbacks that write to the fixture's records, and RunUntil
 * drives frames until a condition on those records holds. The overlay and toast hooks point back
 * into the fixture too, so the destructor removes them before its fields go.
 */
#pragma once
// Fixture for the bundle loader and the makeover controller: the core fixture (GameRoot,
// preferences, fresh singletons) plus packaged, cache and persistent folders in the test's
// TempDir, asset-version rows, a roster, the engine's asset resolver, a loader object
// (ResMgr), a recording loading overlay (its end callback fires 0.5 s after the bar is set to
// exactly 1, as the real overlay does) and a recording toast layer. Character and common
// bundles are built in memory by MakeCharacterBundle / MakeCommonBundle.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/res_mgr.h"
#include "game/core/timer_mgr.h"
#include "game/core/util.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_cache.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/file_system.h"
#include "engine/io/md5.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/image_codec.h"
#include "engine/serial/asset_ref.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/loopback_server.h"

namespace ResTesting {

using Json = nlohmann::json;

// A description with the four required arrays and the given plan.
inline Json BaseDesc(std::vector<std::string> levels) {
    Json d;
    d["levels"] = levels;
    // A braced list of pairs that start with a string becomes a JSON object, so this gives
    // {"mianmo": "face/mask", "doukeng": []}. The path matches one of the default paths in
    // CharacterParts. The arrays may be empty but have to be present: a description without them
    // is refused with "mianmo.doukeng is absent".
    d["mianmo"] = {{"mianmo", "face/mask"}, {"doukeng", Json::array()}};
    d["mianbu"] = {{"doudou", Json::array()}, {"zhexia", Json::array()}, {"zhexiablender", Json::array()}};
    return d;
}

// The prefab text of a character whose tree holds every path (each object a SpriteRenderer).
inline std::string CharacterPrefab(const std::string& name, const std::vector<std::string>& paths,
                                   const std::string& spriteRef = "") {
    // Json::array is spelled out so that the components stay an array of objects even with a
    // single entry.
    Json root = {
        {"name", name}, {"components", Json::array({{{"type", "Transform"}}})}, {"children", Json::array()}};
    // Each path is walked from the root, and nodes that exist are reused. With "face/mask" and
    // "face/eye" there is one "face" holding two children.
    for (const std::string& path : paths) {
        Json* node = &root;
        size_t start = 0;
        // The loop ends through the break after the last segment. Since start is at most one past
        // a slash, it never exceeds the size; a path that is empty or ends in a slash adds a child
        // with an empty name.
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string seg =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Json* next = nullptr;
            for (Json& child : (*node)["children"])
                if (child["name"] == seg) next = &child;
            if (!next) {
                // The sprite field is left out altogether when no reference is given.
                Json comp = {{"type", "SpriteRenderer"}};
                if (!spriteRef.empty()) comp["sprite"] = spriteRef;
                (*node)["children"].push_back(
                    {{"name", seg}, {"components", Json::array({comp})}, {"children", Json::array()}});
                // Taken after the push, because growing the array may move its elements and leave
                // an older pointer dangling.
                next = &(*node)["children"].back();
            }
            node = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }
    return root.dump();
}

// A one-page atlas of one white sprite named `sprite`.
inline void AddAtlas(Engine::BundleWriter& w, const std::string& atlasName, const std::string& sprite,
                     int size = 8) {
    // A failed ASSERT in this helper ends the helper, not the test that called it.
    Engine::ImageCodec::Image image;
    image.width = image.height = size;
    // Four bytes per pixel, all 255: the default size of 8 needs 8 * 8 * 4 = 256 bytes.
    image.pixels.assign(static_cast<size_t>(size * size * 4), 255);
    // The page name here has to equal the name given to AddFile below, or the atlas would point at
    // an image the bundle doesn't hold.
    Json atlas = {{"pages", {atlasName + "_0.png"}},
                  {"sprites", Json::array({{{"name", sprite}, {"page", 0}, {"rect", {0, 0, size, size}}}})}};
    std::string text = atlas.dump();
    ASSERT_TRUE(w.AddAsset(atlasName, "SpriteAtlas", atlasName + ".atlas.json",
                           Engine::Bytes(text.begin(), text.end())));
    ASSERT_TRUE(w.AddFile(atlasName + "_0.png", Engine::ImageCodec::EncodePng(image)));
}

// Describes what goes into a character bundle. The defaults give a complete one; a test for a
// broken bundle changes a single field.
struct CharacterParts {
    bool withTemplate = true;
    bool withDesc = true;
    bool withTasks = true;
    std::string templateText;  // "" = CharacterPrefab(name, paths)
    std::vector<std::string> paths = {"face/mask", "mouth"};
};

// For "Amy" the prefab, the skin atlas and the description all carry the asset name "Amy" and
// differ by type, so a lookup needs both. The prefab's sprite reference is "Amy:Amy/skin", which
// matches the atlas and sprite added below.
inline Engine::Bytes MakeCharacterBundle(const std::string& name, const std::string& descText,
                                         const CharacterParts& parts = {}) {
    Engine::BundleWriter w(name);
    auto text = [](const std::string& s) { return Engine::Bytes(s.begin(), s.end()); };
    if (parts.withTemplate) {
        std::string prefab = parts.templateText.empty()
                                 ? CharacterPrefab(name, parts.paths, name + ":" + name + "/skin")
                                 : parts.templateText;
        w.AddAsset(name, "Prefab", name + ".prefab.json", text(prefab));
    }
    AddAtlas(w, name, "skin");
    AddAtlas(w, "icon_" + name, "icon");
    if (parts.withDesc) w.AddAsset(name, "TextAsset", name + ".json", text(descText));
    if (parts.withTasks) {
        // The index 7 is a marker: tests look for it to see that the list came from this bundle.
        Json tasks = Json::array({{{"taskIndex", 7}, {"highMatchItems", {"KouHong0"}}}});
        w.AddAsset("RoleTaskConfig_" + name + ".json", "TextAsset", "RoleTaskConfig_" + name + ".json",
                   text(tasks.dump()));
    }
    return w.ToBytes().value();
}

// A character load needs this bundle as well as the character's own; without it the load ends in
// the error callback.
inline Engine::Bytes MakeCommonBundle() {
    Engine::BundleWriter w(ResMgr::kCommonBundleName);
    AddAtlas(w, "DIYFinishIcon", "done");
    AddAtlas(w, "Common", "yifu01");
    return w.ToBytes().value();
}

// Members used but not declared here, such as temp, log and Frames, come from the base fixture.
class ResTest : public CoreTesting::CoreTest {
  protected:
    // Keeps the time beside the value so that tests can measure the gap between two steps of the
    // bar.
    struct ProgressCall {
        float value;
        double at;  // game time of the call
    };

    ResTest() {
        // Comes before the rows and roster are filled in, so that they go into the fresh manager.
        Core::Mgrs::ConfigMgr::ResetForTests();
        packaged = temp.File("packaged");
        Engine::Paths::EnsureDirectory(packaged + "/AB/Android");
        Engine::Paths::EnsureDirectory(temp.File("cache"));
        Engine::Paths::SetPackaged(packaged);
        Engine::Paths::SetCache(temp.File("cache"));
        Engine::Resources::SetSource(nullptr);
        Engine::InstallDefaultAssetResolver();

        auto& config = Core::Mgrs::ConfigMgr::Ins();
        // These hashes are made up and belong to no bundle. That does for packaged files, which
        // are merely named after them, but a download is checked against its hash, so Serve puts
        // the real one in the row.
        config.assetVersionData = {Row(ResMgr::kCommonBundleName, "c0ffee01", 1), Row("Amy", "a11ce001", 1),
                                   Row("Bea", "bea00002", 1)};
        config.roleAdConfigList.resize(2);
        config.roleAdConfigList[0].JueseName = "Amy";
        config.roleAdConfigList[1].JueseName = "Bea";

        // The three hooks are open, progress and close. Opening keeps the callback that the loader
        // wants run once the bar is full.
        ResMgr::SetOverlay({[this](std::function<void()> onFull) {
                                overlayLog.push_back("open");
                                onOverlayFull = std::move(onFull);
                                return true;
                            },
                            [this](float p) {
                                progress.push_back({p, Engine::Time::time()});
                                if (p == 1.0f) {
                                    // Copied into the timer, so a later opening that replaces
                                    // onOverlayFull doesn't change which callback this full bar
                                    // runs.
                                    auto cb = onOverlayFull;
                                    Core::Mgrs::TimerMgr::Ins().StartTimer(
                                        [cb] {
                                            if (cb) cb();
                                        },
                                        0.5f, 1, 0);
                                }
                            },
                            [this] { overlayLog.push_back("close"); }});
        Util::SetTipsPresenter([this](const std::string& msg) { tips.push_back(msg); });

        // Made last, when the paths, rows and hooks are in place.
        resObject = Engine::SceneObject::Create("ResMgr");
        res = resObject->Add<ResMgr>();
    }
    // The hooks capture this, so they are replaced here, while the fields they write to still
    // exist. Bundles are unloaded with their assets so that none stays open for the next test.
    ~ResTest() override {
        ResMgr::SetOverlay({});
        Util::SetTipsPresenter({});
        Engine::AssetResolver::Set(nullptr);
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        Core::Mgrs::ConfigMgr::ResetForTests();
    }

    static VivoZa::Scripts::Model::AssetVersionConfigModel Row(const std::string& name,
                                                               const std::string& hash, int version) {
        VivoZa::Scripts::Model::AssetVersionConfigModel row;
        row.ABName = name;
        row.ABHash = hash;
        row.ABVersion = version;
        return row;
    }
    // Returns a reference into the manager's vector, so don't hold it while rows are added. An
    // unknown name throws, and with it FileOf, Package, ServerPath and ServerUrl.
    const VivoZa::Scripts::Model::AssetVersionConfigModel& RowOf(const std::string& name) const {
        for (auto& row : Core::Mgrs::ConfigMgr::Ins().assetVersionData)
            if (row.ABName == name) return row;
        throw std::runtime_error("no row " + name);
    }
    // With the starting row, "Amy" gives "Amy_a11ce001.ab". The version is not part of the name.
    std::string FileOf(const std::string& name) const { return name + "_" + RowOf(name).ABHash + ".ab"; }
    // The hash a version row gives for a bundle: the first 8 hex digits of its MD5.
    static std::string HashOf(const Engine::Bytes& bytes) { return Engine::Md5::Hex(bytes).substr(0, 8); }
    // Changes what FileOf, ServerPath and ServerUrl return from now on; a file placed earlier
    // keeps its old name. A name without a row changes nothing.
    void SetHash(const std::string& name, const std::string& hash) {
        for (auto& row : Core::Mgrs::ConfigMgr::Ins().assetVersionData)
            if (row.ABName == name) row.ABHash = hash;
    }

    // The bundle in the packaged folder.
    void Package(const std::string& name, const Engine::Bytes& bytes) {
        // Named by the hash the row holds now, so packaging the same character twice overwrites
        // the first file unless the hash was changed in between.
        ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(packaged + "/AB/Android/" + FileOf(name), bytes));
    }
    // The bundle on a loopback asset server, which becomes the game's server. The version row
    // takes the bundle's hash, as the build's version list does (HashOf).
    void Serve(TestSupport::LoopbackServer& server, const std::string& name, const Engine::Bytes& bytes) {
        // Must come first: ServerPath on the next line reads the hash from the row.
        SetHash(name, HashOf(bytes));
        server.SetFile(ServerPath(name), bytes);
        ASSERT_TRUE(
            VivoZa::Scripts::AppConst::SetAssetServerHost("127.0.0.1:" + std::to_string(server.port())));
    }
    // The path as the server counts requests by it; ServerUrl is the full address that the bundle
    // cache is asked about.
    std::string ServerPath(const std::string& name) const {
        return std::string(VivoZa::Scripts::AppConst::AssetServerPath) + "/" + FileOf(name);
    }
    // Call it after Serve, which sets the host that the address is built from.
    std::string ServerUrl(const std::string& name) const {
        return *VivoZa::Scripts::AppConst::AssetServerUrl() + "/" + FileOf(name);
    }

    // One frame, after letting finished transfers and bundle reads post their results.
    // `atMostPending` leaves that many transfers running (a held download).
    void Pump(bool waitForIo = true, int atMostPending = 0) {
        // Waiting before the frame makes the number of frames independent of how fast the real
        // transfer runs. With waitForIo false the frame runs whatever is still pending.
        if (waitForIo) {
            Engine::Web::WaitForRequests(10, atMostPending);
            Engine::AssetBundle::WaitForAsyncLoads();
        }
        Frames(1);
    }
    // Frames until `done` (or `maxFrames`); true when it came.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600, bool waitForIo = true,
                  int atMostPending = 0) {
        // The condition is tested before each frame and once after the last, so nothing runs if it
        // already holds. At 60 frames a second the default 600 frames are 10 s of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Pump(waitForIo, atMostPending);
        }
        return done();
    }

    // LoadChar with recording callbacks.
    void Load(const std::string& name) {
        // The callback can run before LoadChar returns, as it does for a character already held.
        // lastData keeps the address of the record, not a copy, so tests can tell whether the same
        // record was handed out again.
        res->LoadChar(
            name,
            [this](const CharResData& data) {
                loaded.push_back(data.name);
                lastData = &data;
            },
            [this] {
                errors += 1;
                errorAt = Engine::Time::time();
            });
    }
    // Looks at results since the records were last cleared. Before a second load, clear loaded and
    // errors, or wait for an exact count instead.
    bool Settled() const { return !loaded.empty() || errors > 0; }
    std::vector<float> ProgressValues() const {
        std::vector<float> v;
        for (auto& p : progress) v.push_back(p.value);
        return v;
    }

    std::string packaged;
    Engine::SceneObject* resObject = nullptr;
    ResMgr* res = nullptr;
    std::vector<std::string> overlayLog;
    // Holds the callback of the latest opening.
    std::function<void()> onOverlayFull;
    std::vector<ProgressCall> progress;
    std::vector<std::string> tips;
    std::vector<std::string> loaded;
    const CharResData* lastData = nullptr;
    int errors = 0;
    double errorAt = 0;
};

}  // namespace ResTesting
