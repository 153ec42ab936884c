// A hostile asset server, one fault at a time, against the game's real content: the packaged
// configuration and language table, and the build's character bundles on a loopback server.
// Each case is a new install (an empty data folder, a package without bundles) that starts
// three times: once with the faulty server, then with the good one, then offline. Whatever the
// faulty server sends, no start crashes, every start shows the whole language table, the good
// server's start loads the character, and the offline start loads it from the copy kept then —
// nothing the faulty server sent was kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/host/scripted_host.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/file_system.h"
#include "engine/io/input_limits.h"
#include "engine/io/md5.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/prefab.h"
#include "engine/ui/text.h"
#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/gp_localized_components.h"
#include "game/core/language_table.h"
#include "game/core/res_mgr.h"
#include "game/core/system_language.h"
#include "game/core/timer_mgr.h"
#include "game/core/util.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using Core::Mgrs::ConfigMgr;
using Core::Mgrs::ConfigSource;
using Json = nlohmann::json;

const std::string kContent = std::string(GD_BINARY_DIR) + "/content";
const std::string kServerDir = std::string(GD_BINARY_DIR) + "/server";
const char* const kCharacter = "Ava";
const char* const kTabKey = "ID_4107";  // the tab bar's "Makeover"

std::string ServerPath(const std::string& file) {
    return std::string(VivoZa::Scripts::AppConst::AssetServerPath) + "/" + file;
}
std::string Text(const Engine::Bytes& b) {
    return std::string(b.begin(), b.end());
}
Engine::Bytes Bytes(const std::string& s) {
    return Engine::Bytes(s.begin(), s.end());
}
std::string HashOf(const Engine::Bytes& bytes) {
    return Engine::Md5::Hex(bytes).substr(0, 8);
}

// What one start showed.
struct StartOutcome {
    bool configured = false;  // the configuration step ended
    size_t texts = 0;         // texts in the language table the game shows
    std::string earlyLabel;   // a label that started before the configuration step ended
    ConfigSource tableSource = ConfigSource::None;
    bool characterLoaded = false;
    std::string characterError;  // the load's error line, when it failed
};

// The content the server holds: every file by its server path.
struct ServedFiles {
    std::vector<std::pair<std::string, Engine::Bytes>> files;
    Engine::Bytes* Find(const std::string& name) {
        for (auto& [n, b] : files)
            if (n == name) return &b;
        return nullptr;
    }
};

class HostileServerTest : public CoreTesting::CoreTest {
  protected:
    void SetUp() override {
        if (!fs::exists(kServerDir) || !fs::exists(kContent + "/Local/AssetVersionConfig.json"))
            GTEST_SKIP() << "the content is not built";
        Engine::Log::SetConsoleEnabled(false);
        Core::SystemLanguage::SetOverride("English");
        // A package without bundles: every character comes from the server.
        packaged = temp.File("packaged");
        ASSERT_TRUE(Engine::Paths::EnsureDirectory(packaged + "/Local"));
        for (const auto& entry : fs::directory_iterator(kContent + "/Local")) {
            const std::string file = entry.path().filename().string();
            std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(entry.path().string());
            ASSERT_TRUE(bytes) << file;
            ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(packaged + "/Local/" + file, *bytes));
            good.files.emplace_back(file, *bytes);
        }
        for (const auto& entry : fs::directory_iterator(kServerDir)) {
            std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(entry.path().string());
            ASSERT_TRUE(bytes);
            good.files.emplace_back(entry.path().filename().string(), *bytes);
        }
        const std::string table = Text(*good.Find("MultiLanguage.txt"));
        const auto texts = Core::LanguageTable::Parse(table, "English").texts;
        wholeTable = texts.size();
        ASSERT_TRUE(texts.count(kTabKey));
        tabText = texts.at(kTabKey);
        ASSERT_GT(wholeTable, 100u);

        Json rows = Json::parse(Text(*good.Find("AssetVersionConfig.json")));
        for (const Json& row : rows)
            if (row["ABName"] == kCharacter)
                characterFile = std::string(kCharacter) + "_" + row["ABHash"].get<std::string>() + ".ab";
        ASSERT_NE(good.Find(characterFile), nullptr) << characterFile;

        Engine::Paths::SetPackaged(packaged);
        Engine::Resources::SetSource(nullptr);
        Engine::InstallDefaultAssetResolver();
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        scripted->Answer(Engine::HostTarget::Activity, "GetAppParameter", std::string("Android,Dev,id1,id2"));
        Engine::InstallHost(std::move(scripted));
        ResMgr::SetOverlay({[this](std::function<void()> onFull) {
                                onOverlayFull = std::move(onFull);
                                return true;
                            },
                            [this](float p) {
                                if (p != 1.0f) return;
                                auto cb = onOverlayFull;
                                Core::Mgrs::TimerMgr::Ins().StartTimer(
                                    [cb] {
                                        if (cb) cb();
                                    },
                                    0.5f, 1, 0);
                            },
                            [] {}});
        Util::SetTipsPresenter([](const std::string&) {});
    }
    void TearDown() override {
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        runtime_.reset();
        ResMgr::SetOverlay({});
        Util::SetTipsPresenter({});
        Engine::AssetResolver::Set(nullptr);
        ConfigMgr::ResetForTests();
        Core::SystemLanguage::SetOverride(std::nullopt);
        Engine::Log::SetConsoleEnabled(true);
    }

    // A new install: an empty data folder (preferences, cached files and bundles).
    void NewInstall(const std::string& name) {
        Engine::Prefs::Close();
        data = temp.File("data-" + name);
        ASSERT_TRUE(Engine::Paths::EnsureDirectory(data + "/cache"));
        Engine::Paths::SetPersistent(data);
        Engine::Paths::SetCache(data + "/cache");
    }

    // One start of the game: what ends with the process ends, a new runtime with the game's
    // loader objects, the configuration step, then the character from `server`.
    StartOutcome Start(const TestSupport::LoopbackServer* server) {
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        runtime_.reset();
        Engine::Prefs::Close();
        CoreTesting::ResetProcessState();
        ConfigMgr::ResetForTests();
        runtime_ = std::make_unique<Engine::Runtime>();
        runtime_->scenes().Register("Test", [](Engine::Scene&) { return true; });
        runtime_->scenes().LoadScene("Test");
        Engine::Prefs::Open(data + "/prefs.db");
        root = Engine::SceneObject::Create("GameRoot")->Add<GameRoot>();
        Engine::SceneObject::Create("GPLocalizeMgr")->Add<GPLocalizeMgr>();
        // A screen built while the configuration is still on its way (the story scene is).
        Engine::SceneObject* early = Engine::SceneObject::Create("TabMakeover");
        early->Add<Engine::Text>();
        early->Add<GPLocalizedText>()->key = kTabKey;
        Frames(1);
        ResMgr* res = Engine::SceneObject::Create("ResMgr")->Add<ResMgr>();
        EXPECT_TRUE(
            VivoZa::Scripts::AppConst::SetAssetServerHost("127.0.0.1:" + std::to_string(server->port())));

        StartOutcome out;
        auto done = std::make_shared<bool>(false);
        root->StartRoutine(AwaitInit(done));
        RunUntil([&] { return *done || ConfigMgr::Ins().loadState() == ConfigMgr::LoadState::Failed; });
        out.configured = *done;
        if (!out.configured) return out;
        out.texts = GPLocalizeMgr::Ins()->localizedText.size();
        out.earlyLabel = early->Get<Engine::Text>()->text();
        out.tableSource = ConfigMgr::Ins().SourceOf(ConfigMgr::MultiLanguageName);

        TestSupport::LogCapture lines;
        bool loaded = false, failed = false;
        res->LoadChar(
            kCharacter,
            [&](const CharResData& record) { loaded = record.name == kCharacter && record.charTemplate; },
            [&] { failed = true; });
        RunUntil([&] { return loaded || failed; });
        out.characterLoaded = loaded;
        for (const std::string& line : lines.Lines())
            if (line.rfind("ResMgr: ", 0) == 0 &&
                (line.find("失败：") != std::string::npos || line.find("the bundle of") != std::string::npos))
                out.characterError = line.substr(8);
        return out;
    }

    static Engine::Routine AwaitInit(std::shared_ptr<bool> flag) {
        co_await ConfigMgr::Ins().OnInit(false);
        *flag = true;
    }

    // Frames of a third of a second (the longest a frame counts for), letting transfers and
    // bundle reads post their results between them, until `done` or ten minutes of game time.
    void RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1800 && !done(); ++i) {
            Engine::Web::WaitForRequests(0.05);
            Engine::AssetBundle::WaitForAsyncLoads();
            Frames(1, 1.0 / 3.0);
        }
    }

    // The server holds `files` (besides what it held).
    static void Hold(TestSupport::LoopbackServer& server, const ServedFiles& files) {
        for (const auto& [name, bytes] : files.files) server.SetFile(ServerPath(name), bytes);
    }
    // What ends with the process, before the server changes: the transfers and the bundles.
    void EndProcess() {
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        runtime_.reset();
    }

    // The character's bundle rebuilt with `change` applied to the writer after its own assets.
    Engine::Bytes RebuildCharacter(
        const std::function<void(Engine::BundleWriter&, const Engine::AssetBundle::AssetInfo&,
                                 Engine::Bytes&)>& change) {
        std::string error;
        auto bundle = Engine::AssetBundle::OpenMemory(*good.Find(characterFile), &error);
        EXPECT_TRUE(bundle) << error;
        if (!bundle) return {};
        Engine::BundleWriter w(bundle->name(), bundle->version());
        for (const auto& asset : bundle->assets()) {
            Engine::Bytes bytes;
            EXPECT_TRUE(bundle->ReadEntry(asset.entry, bytes, &error)) << error;
            if (asset.type == "SpriteAtlas")
                for (const Json& page : Json::parse(Text(bytes))["pages"]) {
                    Engine::Bytes pageBytes;
                    EXPECT_TRUE(bundle->ReadEntry(page.get<std::string>(), pageBytes, &error)) << error;
                    w.AddFile(page.get<std::string>(), pageBytes);
                }
            change(w, asset, bytes);
            if (!w.HasEntry(asset.entry)) {
                EXPECT_TRUE(w.AddAsset(asset.name, asset.type, asset.entry, bytes, &error)) << error;
            }
        }
        Engine::Bytes none;
        change(w, {}, none);  // the end: a chance to add more
        std::optional<Engine::Bytes> out = w.ToBytes(&error);
        EXPECT_TRUE(out) << error;
        return out.value_or(Engine::Bytes{});
    }

    // The good files with the character's bundle replaced by `bundle`, and a version list that
    // names it by its hash (so only the bundle's own checks can refuse it).
    ServedFiles WithCharacter(const Engine::Bytes& bundle) {
        ServedFiles files;
        const std::string hash = HashOf(bundle);
        for (const auto& [name, bytes] : good.files) {
            if (name == characterFile) continue;
            if (name == "AssetVersionConfig.json") {
                Json rows = Json::parse(Text(bytes));
                for (Json& row : rows)
                    if (row["ABName"] == kCharacter) row["ABHash"] = hash;
                files.files.emplace_back(name, Bytes(rows.dump()));
            } else {
                files.files.emplace_back(name, bytes);
            }
        }
        files.files.emplace_back(std::string(kCharacter) + "_" + hash + ".ab", bundle);
        return files;
    }

    std::string packaged, data, characterFile;
    ServedFiles good;
    size_t wholeTable = 0;
    std::string tabText;
    GameRoot* root = nullptr;
    std::function<void()> onOverlayFull;
};

std::string Describe(const StartOutcome& o, size_t whole) {
    std::ostringstream s;
    if (!o.configured) return "configuration not loaded";
    s << "table " << o.texts << "/" << whole << " (" << Core::Mgrs::ToString(o.tableSource) << "), ";
    if (o.characterLoaded)
        s << "character loaded";
    else
        s << "character not loaded";
    return s.str();
}

enum class Fault {
    Truncated,
    CutFiles,
    BitFlipped,
    BitFlippedListed,
    DeepPrefab,
    OversizedEntry,
    Html,
    Stall
};

class HostileServerCase : public HostileServerTest, public ::testing::WithParamInterface<Fault> {
  protected:
    struct Case {
        std::string name;
        ServedFiles files;                                          // what the faulty server holds
        std::function<void(TestSupport::LoopbackServer&)> hostile;  // how it answers, when not plainly
    };

    Case Make(Fault fault) {
        switch (fault) {
            case Fault::Truncated:  // the connection drops half-way through every file
                return {"truncated (connection cut half-way)", good, [this](TestSupport::LoopbackServer& s) {
                            for (const auto& [name, bytes] : good.files)
                                s.SetTruncate(ServerPath(name), bytes.size() / 2);
                        }};
            case Fault::CutFiles: {  // every file cut at a line break half-way, served as complete
                ServedFiles cut;
                for (const auto& [name, bytes] : good.files) {
                    std::string text = Text(bytes);
                    size_t at = text.find('\n', text.size() / 2);
                    cut.files.emplace_back(
                        name, Bytes(text.substr(0, at == std::string::npos ? text.size() / 2 : at + 1)));
                }
                return {"cut files served as whole (status 200, their own length)", cut, {}};
            }
            case Fault::BitFlipped:
            case Fault::BitFlippedListed: {  // one bit of the bundle; the published list, or one naming it
                Engine::Bytes flipped = *good.Find(characterFile);
                flipped[flipped.size() / 2] ^= 0x10;
                if (fault == Fault::BitFlippedListed)
                    return {"bit-flipped bundle, version list naming its hash", WithCharacter(flipped), {}};
                ServedFiles files = good;
                *files.Find(characterFile) = flipped;
                return {"bit-flipped bundle", files, {}};
            }
            case Fault::DeepPrefab: {  // the character's template nested 100,000 objects deep
                std::string deep;
                for (int i = 0; i < 100000; ++i) deep += "{\"name\":\"n\",\"children\":[";
                deep += "{\"name\":\"n\"}";
                for (int i = 0; i < 100000; ++i) deep += "]}";
                deep = "{\"name\":\"" + std::string(kCharacter) + "\",\"children\":[" + deep + "]}";
                Engine::Bytes bundle = RebuildCharacter(
                    [&](Engine::BundleWriter&, const Engine::AssetBundle::AssetInfo& a, Engine::Bytes& b) {
                        if (a.type == "Prefab") b = Bytes(deep);
                    });
                return {
                    "deep prefab (100,000 levels), version list naming its hash", WithCharacter(bundle), {}};
            }
            case Fault::OversizedEntry: {  // an entry that unpacks past the size one entry may have
                bool added = false;
                Engine::Bytes bundle = RebuildCharacter(
                    [&](Engine::BundleWriter& w, const Engine::AssetBundle::AssetInfo&, Engine::Bytes&) {
                        if (added) return;
                        added = true;
                        std::string zeros(Engine::Limits().maxEntryBytes + 1, '\0');
                        EXPECT_TRUE(w.AddAsset("padding", "TextAsset", "padding.txt", Bytes(zeros)));
                    });
                return {"oversized entry (" + std::to_string((Engine::Limits().maxEntryBytes >> 20)) +
                            " MB + 1 byte unpacked), version list naming its hash",
                        WithCharacter(bundle),
                        {}};
            }
            case Fault::Html:
                return {"HTML page with status 200 for every file", good,
                        [this](TestSupport::LoopbackServer& s) {
                            for (const auto& [name, bytes] : good.files) s.SetHtml(ServerPath(name));
                        }};
            case Fault::Stall:  // the configuration's 2 s transfer limit and the download's 60 s guard
                                // (game time) give up long before the answers would come
                return {"30 s stall on every file", good, [this](TestSupport::LoopbackServer& s) {
                            for (const auto& [name, bytes] : good.files) s.SetDelay(ServerPath(name), 30000);
                        }};
        }
        return {};
    }
};

TEST_P(HostileServerCase, TheNextStartLoadsTheCharacterAndShowsTheWholeTable) {
    const Case c = Make(GetParam());
    NewInstall("install");
    StartOutcome hostile, next, offline;
    // One server at one address for all three starts, as the game's cache knows it by.
    TestSupport::LoopbackServer server;
    Hold(server, c.files);
    if (c.hostile) c.hostile(server);
    hostile = Start(&server);
    EndProcess();

    // The server mended: the good files only, answered plainly.
    for (const auto& [name, bytes] : c.files.files) {
        server.RemoveFile(ServerPath(name));
        server.ClearBehaviours(ServerPath(name));
    }
    Hold(server, good);
    const int downloads = server.RequestCount(ServerPath(characterFile));
    next = Start(&server);
    EndProcess();
    const int nextDownloads = server.RequestCount(ServerPath(characterFile)) - downloads;

    // Offline: the address answers no more (connections are refused).
    server.Stop();
    offline = Start(&server);
    EndProcess();

    // The faulty start falls back to the package and shows every text (its character has no
    // source but the server); the good start downloads the character and shows the whole table;
    // the offline start has both from the copies that start kept.
    EXPECT_TRUE(hostile.configured);
    EXPECT_EQ(hostile.texts, wholeTable);
    for (const StartOutcome* o : {&hostile, &next, &offline}) EXPECT_EQ(o->earlyLabel, tabText);
    EXPECT_FALSE(hostile.characterLoaded);
    EXPECT_TRUE(next.configured);
    EXPECT_EQ(next.texts, wholeTable);
    EXPECT_EQ(next.tableSource, ConfigSource::Server);
    EXPECT_TRUE(next.characterLoaded) << next.characterError;
    EXPECT_EQ(nextDownloads, 1);  // downloaded: nothing of the faulty start was kept
    EXPECT_TRUE(offline.configured);
    EXPECT_EQ(offline.texts, wholeTable);
    EXPECT_TRUE(offline.characterLoaded) << offline.characterError;
    // One row of the table of cases (faulty start | next start | offline start).
    std::cout << "| " << c.name << " | " << Describe(hostile, wholeTable)
              << (hostile.characterError.empty()
                      ? ""
                      : " (" + Engine::Log::Excerpt(hostile.characterError, 100) + ")")
              << " | " << Describe(next, wholeTable) << " | " << Describe(offline, wholeTable) << " |\n";
}

// The build's server folder holds every file the game asks a server for, and a server that
// lacks one (or refuses it) leaves the packaged copy in use: every start shows every text, also
// on a label made while the table was still on its way.
TEST_F(HostileServerTest, AServerWithoutAFileKeepsEveryText) {
    for (const auto& entry : fs::directory_iterator(kContent + "/Local"))
        EXPECT_TRUE(fs::exists(kServerDir + "/" + entry.path().filename().string()))
            << entry.path().filename() << " is not in the server folder";
    for (const char* missing : {ConfigMgr::MultiLanguageName, "MainConfig.json", "AssetVersionConfig.json"}) {
        for (int status : {404, 503}) {
            SCOPED_TRACE(Engine::Log::Cat(missing, " answered ", status));
            NewInstall(Engine::Log::Cat("missing-", status, "-", missing));
            TestSupport::LoopbackServer server;
            Hold(server, good);
            server.SetStatus(ServerPath(missing), status);
            server.SetDelay(ServerPath(missing), 200);  // the screens are up before the answer
            const StartOutcome start = Start(&server);
            EndProcess();
            EXPECT_TRUE(start.configured);
            EXPECT_EQ(start.texts, wholeTable);
            EXPECT_EQ(start.earlyLabel, tabText);
            EXPECT_TRUE(start.characterLoaded) << start.characterError;
        }
    }
}

// Each reply is held to what it is: a configuration file answered with megabytes of padding is
// refused (the packaged copy serves), and a bundle larger than the size its version row lists
// is not taken.
TEST_F(HostileServerTest, RepliesOverTheirLimitsAreRefused) {
    NewInstall("padded");
    TestSupport::LoopbackServer server;
    Hold(server, good);
    const std::string table = Text(*good.Find(ConfigMgr::MultiLanguageName));
    server.SetFile(ServerPath(ConfigMgr::MultiLanguageName), table + std::string(2u << 20, '\n'));
    Json rows = Json::parse(Text(*good.Find("AssetVersionConfig.json")));
    for (Json& row : rows)
        if (row["ABName"] == kCharacter) {
            EXPECT_EQ(row.value("ABSize", int64_t{0}), static_cast<int64_t>(good.Find(characterFile)->size()))
                << "the build lists each bundle's size";
            row["ABSize"] = good.Find(characterFile)->size() - 1;
        }
    server.SetFile(ServerPath("AssetVersionConfig.json"), rows.dump());
    const StartOutcome start = Start(&server);
    EndProcess();
    EXPECT_TRUE(start.configured);
    EXPECT_EQ(start.texts, wholeTable);
    EXPECT_EQ(start.tableSource, ConfigSource::Package);
    EXPECT_EQ(start.earlyLabel, tabText);
    EXPECT_FALSE(start.characterLoaded);
    EXPECT_EQ(server.RequestCount(ServerPath(characterFile)), 1);
}

INSTANTIATE_TEST_SUITE_P(EachFault, HostileServerCase,
                         ::testing::Values(Fault::Truncated, Fault::CutFiles, Fault::BitFlipped,
                                           Fault::BitFlippedListed, Fault::DeepPrefab, Fault::OversizedEntry,
                                           Fault::Html, Fault::Stall));

}  // namespace
