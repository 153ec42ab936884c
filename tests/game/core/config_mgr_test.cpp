/*
 * Runs whole configuration loads against three sources, a loopback server, a cache folder and a
 * package folder, and checks which one each file came from. A test first arranges the sources,
 * then starts a load with RunLoad, with Begin and Pump, or through the start-up steps, and last
 * reads the manager's models, its state and the log. The manager and AppConst keep their state
 * between loads, so a test that loads several times resets the manager in between unless keeping
 * the loaded models is the point. The later tests cover failure and Retry, the file loader on its
 * own, and the order in which start-up steps run.
 */
#include "game/core/config_mgr.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/gp_localize_mgr.h"
#include "game/core/startup_steps.h"
#include "engine/core/time.h"
#include "engine/io/file_system.h"
#include "tests/game/core/config_fixture.h"

using ConfigTesting::ConfigMgr;
using ConfigTesting::ConfigSource;
using ConfigTesting::kServerFiles;
using VivoZa::Scripts::AppConst;

namespace {

// showBanner tells the sources apart: 5 comes from the server, 9 from the cache and 2 from the
// package. A value of 1 would be the model's own default, so a model that was never filled shows
// up as well.
constexpr const char* kServerMain = R"({"showBanner": 5, "channelConfigs": [{"channelName": "default"}]})";
constexpr const char* kCachedMain = R"({"showBanner": 9})";

class ConfigMgrTest : public ConfigTesting::ConfigTest {
  protected:
    // TaskConfig.json stands outside the loop because it is expected from the package whatever
    // source the other files came from.
    void ExpectSources(ConfigSource remote) {
        for (const char* name : kServerFiles) EXPECT_EQ(mgr().SourceOf(name), remote) << name;
        EXPECT_EQ(mgr().SourceOf("TaskConfig.json"), ConfigSource::Package);
    }
    // The expected values are those of the packaged fixture files, so a test that serves or caches
    // other text for these files must keep the same records. Each ASSERT on a size guards the
    // indexing below it. A failed ASSERT leaves only this helper, and the calling test runs on.
    void ExpectAllParsed() {
        EXPECT_EQ(mgr().loadState(), ConfigMgr::LoadState::Ready);
        EXPECT_EQ(mgr().finishedNum, ConfigMgr::ConfigFileNum);
        ASSERT_EQ(mgr().roleAdConfigList.size(), 2u);
        EXPECT_EQ(mgr().roleAdConfigList[1].JueseName, "Mila");
        // The packaged record ends up with 15 lists because the model adds an empty one for each
        // category that the file leaves out.
        EXPECT_EQ(mgr().roleAdConfigList[1].allPropAdPos.size(), 15u);
        ASSERT_EQ(mgr().roleDIYAdConfigList.size(), 1u);
        EXPECT_EQ(mgr().roleDIYAdConfigList[0].InterstitialPos, std::vector<int>{2});
        ASSERT_EQ(mgr().assetVersionData.size(), 1u);
        EXPECT_EQ(mgr().assetVersionData[0].ABHash, "0a1b2c3d");
        ASSERT_EQ(mgr().allTaskData.taskInfoData.size(), 1u);
        EXPECT_EQ(mgr().allTaskData.taskInfoData[0].time, "09:30");
    }
    // Starts OnInit without pumping.
    void Begin(bool loadLocal = false) {
        // Each start gets its own flag, shared with the routine. A routine left over from an
        // earlier start therefore can't mark this one as done.
        done = std::make_shared<bool>(false);
        root->StartRoutine(AwaitInit(loadLocal, done));
    }
};

// ---- the server answers -----------------------------------------------------------------------

TEST_F(ConfigMgrTest, ServerUpServesMainConfigFirstThenTheOthersAndCachesThem) {
    StartServer();
    ServeFile("MainConfig.json", kServerMain);
    GPLocalizeMgr* localize = AddLocalizeMgr();
    // The hold must be in place before Begin. Otherwise the reply could arrive at once, and the
    // count of one request below would prove nothing about the order.
    server->Hold(ServerPath("MainConfig.json"));
    Begin();
    ASSERT_TRUE(server->WaitForRequestCount(ServerPath("MainConfig.json"), 1, 1.5));
    // These frames give the load a chance to ask for more files while MainConfig.json is still
    // held. That file can name a different ad-position file, so the others have to wait for it.
    Frames(3);
    EXPECT_EQ(server->TotalRequests(), 1) << "nothing else is asked for before MainConfig.json is parsed";
    server->Release(ServerPath("MainConfig.json"));
    ASSERT_TRUE(Pump());

    ExpectAllParsed();
    ExpectSources(ConfigSource::Server);
    EXPECT_EQ(mgr().configModel.showBanner, 5);
    for (const char* name : kServerFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Requests(name), 1);
        auto cached = ReadCache(name);
        ASSERT_TRUE(cached) << "cached under download/ in the persistent folder";
        // The cache must hold the reply's exact text, not a rewritten form of the model. Only
        // MainConfig.json was given its own text here; the other files are served with the
        // packaged text. The std::string makes this a comparison of content, since name is a plain
        // pointer.
        EXPECT_EQ(*cached, name == std::string("MainConfig.json")
                               ? kServerMain
                               : files->Read("Local/" + std::string(name)).text());
        EXPECT_TRUE(log.Contains(std::string("Config: ") + name + " served from the server"));
    }
    EXPECT_EQ(Requests("TaskConfig.json"), 0);
    EXPECT_FALSE(ReadCache("TaskConfig.json"));
    EXPECT_TRUE(log.Contains("Config: TaskConfig.json served from the package"));
    EXPECT_TRUE(localize->isReady);
    EXPECT_EQ(localize->GetLocalizedValue("ID_56"), "No network");
}

TEST_F(ConfigMgrTest, TheABGroupFileIsTheOneRequested) {
    StartServer();
    // A ratio of 1 covers every draw from 0 to 99, so group 0 is certain and the test needs no
    // fixed draw.
    ServeFile("MainConfig.json",
              R"({"TestNum": 2, "ABTest": [{"configName": "AdPosConfig_B.json", "testRatio": 1}]})");
    ServeFile("AdPosConfig_B.json", R"([{"JueseName": "Zoe"}])");
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(Requests("AdPosConfig_B.json"), 1);
    EXPECT_EQ(Requests("AdPosConfig.json"), 0);
    // A list holding only Zoe is accepted under this name, whereas AdPosConfig.json with a
    // packaged character missing is refused in a later test.
    ASSERT_EQ(mgr().roleAdConfigList.size(), 1u);
    EXPECT_EQ(mgr().roleAdConfigList[0].JueseName, "Zoe");
    EXPECT_TRUE(ReadCache("AdPosConfig_B.json"));
}

// ---- the server cannot be had -----------------------------------------------------------------

TEST_F(ConfigMgrTest, ServerDownWithACacheServesTheCachedCopies) {
    StartServer();
    // Starting and then stopping leaves a server address that nobody answers. The load has to go
    // through a failed request, which is a different path from having no address at all.
    server->Stop();
    WriteCache("MainConfig.json", kCachedMain);
    for (const char* name : kServerFiles)
        if (name != std::string("MainConfig.json"))
            WriteCache(name, files->Read("Local/" + std::string(name)).text());
    ASSERT_TRUE(RunLoad());
    ExpectAllParsed();
    ExpectSources(ConfigSource::Cache);
    EXPECT_EQ(mgr().configModel.showBanner, 9);
    // A failed request must leave the cached text exactly as it was.
    EXPECT_EQ(*ReadCache("MainConfig.json"), kCachedMain);
    EXPECT_TRUE(log.Contains("Config: MainConfig.json served from the cache"));
}

TEST_F(ConfigMgrTest, ServerDownOrNotSetWithoutACacheServesThePackage) {
    for (bool serverSet : {true, false}) {
        SCOPED_TRACE(serverSet ? "server stopped" : "no server set");
        // Without the reset the second pass would keep the models of the first, since a manager
        // that is already loaded ignores another OnInit. The host is cleared as well, because
        // StartServer in the first pass set it.
        ConfigMgr::ResetForTests();
        AppConst::ClearAssetServerHost();
        if (serverSet) {
            StartServer();
            server->Stop();
        }
        // Clears the lines of the first pass, so that the log check at the end can only match the
        // current one.
        log.Clear();
        ASSERT_TRUE(RunLoad());
        ExpectAllParsed();
        ExpectSources(ConfigSource::Package);
        EXPECT_EQ(mgr().configModel.showBanner, 2);
        // Text taken from the package is not copied into the cache.
        EXPECT_FALSE(Engine::FileSystem::Exists(temp.File("download/MainConfig.json")));
        EXPECT_TRUE(log.Contains("Config: MultiLanguage.txt served from the package"));
    }
}

TEST_F(ConfigMgrTest, AReplySlowerThanTheTimeOutFallsBack) {
    StartServer();
    // A short time-out and a reply held far past it (the server's stop ends the wait).
    mgr().SetRequestTimeout(0.5);
    server->SetDelay(ServerPath("MainConfig.json"), 30000);
    WriteCache("MainConfig.json", kCachedMain);
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(mgr().SourceOf("MainConfig.json"), ConfigSource::Cache);
    EXPECT_EQ(mgr().configModel.showBanner, 9);
    // Only MainConfig.json is slow. Its time-out sends that one file to the cache, and the files
    // after it are still asked for and taken from the server.
    EXPECT_EQ(mgr().SourceOf("AdPosConfig.json"), ConfigSource::Server);
    EXPECT_EQ(*ReadCache("MainConfig.json"), kCachedMain);
}

TEST_F(ConfigMgrTest, BadRepliesNeverReplaceAGoodCachedCopy) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(TestSupport::LoopbackServer&, const std::string& path)> arrange;
    };
    // Most of these replies come with status 200, so the status alone can't refuse them. The table
    // cut at a line end is the subtlest: its header line is well formed and only the missing rows
    // give it away. Each case spoils one file, and the other files must still load.
    const Case cases[] = {
        {"404", "MainConfig.json", [](auto& s, auto& p) { s.SetStatus(p, 404); }},
        {"HTML page with 200", "MainConfig.json", [](auto& s, auto& p) { s.SetHtml(p); }},
        {"HTML page with 200", "MultiLanguage.txt", [](auto& s, auto& p) { s.SetHtml(p); }},
        {"a table cut at a line end, with 200", "MultiLanguage.txt",
         [](auto& s, auto& p) { s.SetFile(p, "Key\tEnglish\tChineseSimplified\n"); }},
        {"a table cut inside a line, with 200", "MultiLanguage.txt",
         [](auto& s, auto& p) { s.SetFile(p, "Key\tEnglish\tChineseSimplified\nID_56\tNo net"); }},
        {"transfer cut short", "AssetVersionConfig.json", [](auto& s, auto& p) { s.SetTruncate(p, 12); }},
        {"truncated JSON with 200", "DIYAdPosConfig.json",
         [](auto& s, auto& p) { s.SetFile(p, R"([{"JueseName": "Lu)"); }},
        {"wrong type with 200", "AdPosConfig.json",
         [](auto& s, auto& p) { s.SetFile(p, R"({"JueseName": "Ava"})"); }},
    };
    StartServer();
    for (bool withCache : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << " for " << c.file << (withCache ? " with" : " without") << " a cache");
            ConfigMgr::ResetForTests();
            for (const char* name : kServerFiles) {
                // One server lives through all cases, so the fault set by the previous case has to
                // go before the good text is served again. The new fault is arranged last, on top
                // of that text.
                server->ClearBehaviours(ServerPath(name));
                ServeFile(name, files->Read("Local/" + std::string(name)).text());
            }
            // Good replies are cached, so earlier cases leave copies behind. The first case, for
            // example, spoils only MainConfig.json and thereby caches MultiLanguage.txt, which the
            // third case needs to be absent when it runs without a cache.
            Engine::FileSystem::RemoveFile(CacheFile(c.file));
            // The cached copy equals the packaged one, so ExpectAllParsed holds whichever of the
            // two the load falls back to.
            const std::string good = files->Read("Local/" + std::string(c.file)).text();
            if (withCache) WriteCache(c.file, good);
            c.arrange(*server, ServerPath(c.file));
            ASSERT_TRUE(RunLoad());
            ExpectAllParsed();
            EXPECT_EQ(mgr().SourceOf(c.file), withCache ? ConfigSource::Cache : ConfigSource::Package);
            auto cached = ReadCache(c.file);
            EXPECT_EQ(cached.has_value(), withCache) << "a refused reply writes no cache";
            if (cached) {
                EXPECT_EQ(*cached, good);
            }
        }
    }
}

TEST_F(ConfigMgrTest,
       AVersionListThatLacksAPackagedRowIsNeverCachedAndAStartWithoutTheServerLoadsEveryBundle) {
    const std::string packaged = R"([{"ABName": "commonasset", "ABHash": "0a1b2c3d", "ABVersion": 1},
                                     {"ABName": "Ava", "ABHash": "a41c07e2", "ABVersion": 1}])";
    SetPackaged("AssetVersionConfig.json", packaged);
    struct Case {
        const char* what;
        std::string reply;
        bool taken;  // served from the server and cached
    };
    // A reply is taken only if it has a sound row for both packaged bundles, commonasset and Ava.
    // A higher ABVersion doesn't make up for a missing row. Rows beyond the package are welcome,
    // and a packaged bundle may get a new hash, as Ava does in the last case.
    const Case cases[] = {
        {"an empty list", "[]", false},
        {"an empty body", "", false},
        {"a missing row", R"([{"ABName": "commonasset", "ABHash": "0a1b2c3d", "ABVersion": 2}])", false},
        {"an empty hash",
         R"([{"ABName": "commonasset", "ABHash": "0a1b2c3d"}, {"ABName": "Ava", "ABHash": ""}])", false},
        {"a row without a name",
         R"([{"ABName": "commonasset", "ABHash": "0a1b2c3d"}, {"ABName": "Ava", "ABHash": "a41c07e2"},
            {"ABHash": "77"}])",
         false},
        {"an extra row",
         R"([{"ABName": "commonasset", "ABHash": "0a1b2c3d", "ABVersion": 2},
            {"ABName": "Ava", "ABHash": "b52d18f3", "ABVersion": 2},
            {"ABName": "Zoe", "ABHash": "c63e29a4", "ABVersion": 1}])",
         true},
    };
    // Goes through mgr() on each call, so it reads the rows of the latest load even after a reset.
    // "(none)" turns a missing row into an ordinary mismatch.
    auto hashOf = [&](const std::string& name) -> std::string {
        for (const auto& row : mgr().assetVersionData)
            if (row.ABName == name) return row.ABHash;
        return "(none)";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigMgr::ResetForTests();
        // No cached list may exist beforehand, or has_value below would not speak for this reply
        // alone.
        Engine::FileSystem::RemoveFile(CacheFile("AssetVersionConfig.json"));
        StartServer();
        ServeFile("AssetVersionConfig.json", c.reply);
        ASSERT_TRUE(RunLoad());
        EXPECT_EQ(mgr().SourceOf("AssetVersionConfig.json"),
                  c.taken ? ConfigSource::Server : ConfigSource::Package);
        EXPECT_EQ(ReadCache("AssetVersionConfig.json").has_value(), c.taken)
            << "a refused reply writes no cache";
        EXPECT_EQ(hashOf("Ava"), c.taken ? "b52d18f3" : "a41c07e2");

        // The next start, with no server: every packaged bundle has its row.
        server->Stop();
        // The reset drops the models but not the files on disk. After the extra-row case this
        // start therefore finds the cached list, and Ava keeps b52d18f3. After a refused reply it
        // finds only the package, with a41c07e2.
        ConfigMgr::ResetForTests();
        ASSERT_TRUE(RunLoad());
        EXPECT_EQ(mgr().SourceOf("AssetVersionConfig.json"),
                  c.taken ? ConfigSource::Cache : ConfigSource::Package);
        EXPECT_EQ(hashOf("commonasset"), "0a1b2c3d");
        EXPECT_EQ(hashOf("Ava"), c.taken ? "b52d18f3" : "a41c07e2");
        EXPECT_EQ(hashOf("Zoe"), c.taken ? "c63e29a4" : "(none)");
        server.reset();
    }
    // A copy cached before lists were checked whole, without the row, is refused as well.
    ConfigMgr::ResetForTests();
    // Replaces the sound list that the extra-row case left in the cache. "[]" is valid JSON, so it
    // is refused for its missing rows and not for its syntax.
    WriteCache("AssetVersionConfig.json", "[]");
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(mgr().SourceOf("AssetVersionConfig.json"), ConfigSource::Package);
    EXPECT_EQ(hashOf("Ava"), "a41c07e2");
}

TEST_F(ConfigMgrTest, AnAdPositionListThatLacksAPackagedCharacterIsNotCached) {
    StartServer();
    // The packaged list also has Mila. The reply is well formed but one character short, and with
    // no cached copy the load ends at the package.
    ServeFile("AdPosConfig.json", R"([{"JueseName": "Ava"}])");
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(mgr().SourceOf("AdPosConfig.json"), ConfigSource::Package);
    EXPECT_FALSE(ReadCache("AdPosConfig.json"));
    ExpectAllParsed();
    EXPECT_TRUE(log.Contains("no record for 'Mila', which the packaged copy has"));
}

TEST_F(ConfigMgrTest, ACachedCopyThatDoesNotParseFallsToThePackage) {
    // No server is started in this test, so the broken cached text is the first copy to be tried
    // and the package is what remains.
    WriteCache("MainConfig.json", "{\"showBanner\":");
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(mgr().SourceOf("MainConfig.json"), ConfigSource::Package);
    EXPECT_EQ(mgr().configModel.showBanner, 2);
}

// ---- loadLocal ---------------------------------------------------------------------------------

TEST_F(ConfigMgrTest, LoadLocalAsksNoServerAndLeavesTheCacheAlone) {
    StartServer();
    ASSERT_TRUE(RunLoad(true));
    ExpectAllParsed();
    ExpectSources(ConfigSource::Package);
    EXPECT_EQ(server->TotalRequests(), 0);
    // The check is on the folder, not on single files: a local load must not even create it.
    EXPECT_FALSE(Engine::FileSystem::Exists(temp.File("download")));
}

TEST_F(ConfigMgrTest, LoadLocalUsesTheCacheOnlyWhenThePackageLacksTheFile) {
    // With loadLocal the package comes first and the cache second, so the cached value 9 can only
    // appear once the packaged file is gone.
    RemovePackaged("MainConfig.json");
    WriteCache("MainConfig.json", kCachedMain);
    ASSERT_TRUE(RunLoad(true));
    EXPECT_EQ(mgr().SourceOf("MainConfig.json"), ConfigSource::Cache);
    EXPECT_EQ(mgr().configModel.showBanner, 9);
}

// ---- a file that cannot be had ------------------------------------------------------------------

TEST_F(ConfigMgrTest, AMissingFileEndsInAFailedStateUntilRetry) {
    RemovePackaged("DIYAdPosConfig.json");
    std::vector<std::vector<std::string>> reports;
    mgr().SetFailureHandler([&](const std::vector<std::string>& failed) { reports.push_back(failed); });
    EXPECT_FALSE(RunLoad());
    EXPECT_EQ(mgr().loadState(), ConfigMgr::LoadState::Failed);
    // One failed file doesn't stop its siblings: the other five of the six are parsed and counted,
    // and only the missing one is reported.
    EXPECT_EQ(mgr().finishedNum, 5);
    EXPECT_EQ(mgr().failedFiles(), std::vector<std::string>{"DIYAdPosConfig.json"});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::vector<std::string>{"DIYAdPosConfig.json"});
    EXPECT_TRUE(log.Contains("DIYAdPosConfig.json could not be loaded from any source"));

    // No retry by itself: the package is not read again and again.
    Frames(120);
    EXPECT_EQ(log.Count("DIYAdPosConfig.json could not be loaded"), 1);
    // The routine of OnInit is still waiting after the failure. Retry lets that same routine go
    // on, which is why Pump below can wait on the same flag without a new Begin.
    EXPECT_FALSE(*done);
    EXPECT_EQ(reports.size(), 1u);

    SetPackaged("DIYAdPosConfig.json", ConfigTesting::kDiyAdPos);
    mgr().Retry();
    ASSERT_TRUE(Pump());
    ExpectAllParsed();
    // The handler hears of failures only, so the successful Retry adds no report. Another Retry on
    // a loaded manager does nothing but log.
    EXPECT_EQ(reports.size(), 1u);
    mgr().Retry();
    EXPECT_TRUE(log.Contains("Retry ignored"));
}

TEST_F(ConfigMgrTest, WithoutMainConfigNothingElseIsLoaded) {
    RemovePackaged("MainConfig.json");
    EXPECT_FALSE(RunLoad());
    EXPECT_EQ(mgr().failedFiles(), std::vector<std::string>{"MainConfig.json"});
    // MainConfig.json settles which ad-position file to ask for, so its failure stops the load
    // before the other five are tried, and the count stays at 0.
    EXPECT_EQ(mgr().finishedNum, 0);
    EXPECT_FALSE(log.Contains("AdPosConfig.json served"));
}

TEST_F(ConfigMgrTest, ATaskConfigThatDoesNotParseFailsTheLoad) {
    // This file is neither requested nor cached, so a packaged copy that doesn't parse leaves
    // nothing to fall back to.
    SetPackaged("TaskConfig.json", "{\"taskInfoData\": 3}");
    EXPECT_FALSE(RunLoad());
    EXPECT_EQ(mgr().failedFiles(), std::vector<std::string>{"TaskConfig.json"});
    EXPECT_TRUE(log.Contains("taskInfoData: expected array"));
}

TEST_F(ConfigMgrTest, AParserThatThrowsIsARefusedSourceNotAStall) {
    Core::Mgrs::ConfigFileRequest request;
    request.fileName = "MainConfig.json";
    request.route = Core::Mgrs::ConfigFileRequest::Route::LocalFirst;
    int calls = 0;
    request.parse = [&](const std::string&, ConfigSource, std::string&) -> bool {
        ++calls;
        throw std::runtime_error("broken");
    };
    // Gives the local-first route a second source. The parser throws on the package and must then
    // still be offered the cached copy.
    WriteCache("MainConfig.json", kCachedMain);
    auto outcome = std::make_shared<Core::Mgrs::ConfigFileOutcome>();
    root->StartRoutine(Core::Mgrs::ConfigFileLoader::Load(request, outcome));
    // No frame is pumped in between: with no server to wait for, the loader finishes inside
    // StartRoutine.
    EXPECT_TRUE(outcome->done);
    EXPECT_EQ(outcome->source, ConfigSource::None);
    EXPECT_EQ(calls, 2) << "package, then cache, each once";
    EXPECT_TRUE(log.Contains("the parser threw: broken"));
}

TEST_F(ConfigMgrTest, OnlyPlainFileNamesAreLoaded) {
    Core::Mgrs::ConfigFileRequest request;
    request.fileName = "../prefs.db";
    // This parser accepts any text, so only the check on the file name can bring about the None
    // below.
    request.parse = [](const std::string&, ConfigSource, std::string&) { return true; };
    auto outcome = std::make_shared<Core::Mgrs::ConfigFileOutcome>();
    root->StartRoutine(Core::Mgrs::ConfigFileLoader::Load(request, outcome));
    EXPECT_TRUE(outcome->done);
    EXPECT_EQ(outcome->source, ConfigSource::None);
    EXPECT_EQ(Core::Mgrs::ConfigFileLoader::CachePath("../prefs.db"), "");
    EXPECT_EQ(Core::Mgrs::ConfigFileLoader::CachePath("MainConfig.json"),
              temp.File("download/MainConfig.json"));
}

// ---- start-up ------------------------------------------------------------------------------------

TEST_F(ConfigMgrTest, TheStartUpGoesOnOnlyOnceAllSixAreParsed) {
    using Core::StartupStep;
    using Core::StartupSteps;
    // Here the load is started by the start-up sequence itself and not by Begin or RunLoad. The
    // UIMgrInit step stands for whatever comes after it and must not run before all six files are
    // parsed.
    ConfigMgr::RegisterStartupStep();
    int uiInits = 0;
    StartupSteps::Register(StartupStep::UIMgrInit, [&] {
        ++uiInits;
        EXPECT_EQ(ConfigMgr::Ins().finishedNum, ConfigMgr::ConfigFileNum);
    });
    RemovePackaged("MultiLanguage.txt");
    bool failed = false;
    // The handler has to be set before the first frames run, because the load starts and fails
    // within them.
    mgr().SetFailureHandler([&](const std::vector<std::string>&) { failed = true; });
    Frames(30);
    EXPECT_TRUE(failed);
    EXPECT_EQ(uiInits, 0);
    EXPECT_FALSE(root->startupFinished());

    SetPackaged("MultiLanguage.txt", ConfigTesting::kLanguage);
    mgr().Retry();
    Frames(3);
    EXPECT_EQ(uiInits, 1);
    EXPECT_TRUE(root->startupFinished());
    EXPECT_EQ(root->environment, GameRoot::Environment::Dev) << "from the host's app parameters";
    EXPECT_EQ(AppConst::ChannelMacro(), "Android");
}

TEST_F(ConfigMgrTest, ALocalizeMgrThatWakesAfterTheLoadTakesTheTable) {
    ASSERT_TRUE(RunLoad());
    // The manager holds on to the language table after the load, so a localize manager added later
    // can still take it. The first test covers the opposite order, with the localize manager there
    // before the load.
    ASSERT_NE(mgr().languageText(), nullptr);
    GPLocalizeMgr* localize = AddLocalizeMgr();
    EXPECT_TRUE(localize->isReady);
    EXPECT_EQ(localize->GetLocalizedValue("ID_56"), "No network");
}

TEST_F(ConfigMgrTest, ASecondOnInitKeepsTheLoadedModels) {
    ASSERT_TRUE(RunLoad());
    // The package now says 9. Seeing 2 after the second OnInit shows that the file was not read
    // into the model again.
    SetPackaged("MainConfig.json", kCachedMain);
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(mgr().configModel.showBanner, 2);
    EXPECT_TRUE(log.Contains("loaded already"));
}

}  // namespace
