// The bundle loader: where a character comes from (package, cache, server), the overlay's bar
// on each route, and every way a load can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_atlas.h"
#include "engine/serial/prefab.h"
#include "game/core/links/model_links.h"
#include "tests/game/core/res_fixture.h"

namespace {

using namespace ResTesting;

// The last entry has the highest number, 2, as the loader demands; the reverse order is one of the
// faults tested below.
std::string GoodDesc() {
    return BaseDesc({"PaoMo,1", "KouHong,2"}).dump();
}

class ResMgrTest : public ResTest {};

TEST_F(ResMgrTest, PackagedBundleLoadsWithoutTheServerAndClosesTheOverlayAfterTheFill) {
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());

    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));

    EXPECT_EQ(loaded, std::vector<std::string>{"Amy"});
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(overlayLog, (std::vector<std::string>{"open", "close"}));
    // The packaged route reports no steps in between: the bar goes straight to full, and the
    // overlay's end callback then leads to the close.
    EXPECT_EQ(ProgressValues(), std::vector<float>{1.0f});
    EXPECT_TRUE(tips.empty());
    const CharResData& data = res->charResData();
    EXPECT_EQ(data.name, "Amy");
    ASSERT_TRUE(data.charTemplate);
    EXPECT_TRUE(data.charTemplate->isValid());
    ASSERT_TRUE(data.jueseSpriteAtlas);
    EXPECT_TRUE(data.jueseSpriteAtlas->GetSprite("skin"));
    ASSERT_TRUE(data.iconSpriteAtlas);
    ASSERT_TRUE(data.characterDescModel);
    EXPECT_EQ(data.characterDescModel->levels.size(), 2u);
    ASSERT_EQ(data.taskMatchItemData.size(), 1u);
    EXPECT_EQ(data.taskMatchItemData[0].taskIndex, 7);
    // After a load only the common bundle stays open; the character's assets stay usable.
    EXPECT_FALSE(Engine::AssetBundle::FindLoaded("Amy"));
    // Kept open because it is shared between characters.
    EXPECT_TRUE(Engine::AssetBundle::FindLoaded(ResMgr::kCommonBundleName));
    EXPECT_TRUE(data.charTemplate->IsAlive());
}

TEST_F(ResMgrTest, AskingForTheHeldCharacterAnswersAtOnceWithTheSameRecord) {
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    // Kept to compare addresses: the second answer must be the very same record, not one built
    // anew.
    const CharResData* first = lastData;

    Load("Amy");
    EXPECT_EQ(loaded.size(), 2u);  // no frame needed
    EXPECT_EQ(lastData, first);
    EXPECT_EQ(overlayLog.size(), 2u);  // opened and closed once

    // Forgetting the record forces a full load. That opens and closes the overlay once more, which
    // brings its log from 2 entries to 4.
    res->ClearCharData();
    Load("Amy");
    EXPECT_EQ(loaded.size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return loaded.size() == 3; }));
    EXPECT_EQ(overlayLog.size(), 4u);
}

TEST_F(ResMgrTest, CachedServerCopySkipsTheDownloadAndStepsTheBarEveryFifthOfASecond) {
    TestSupport::LoopbackServer server;
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    {
        // Fills the cache under the address and version that the row gives, so the loader later
        // finds it there. Unloading closes the bundle again, leaving the loader to open it from
        // the cache itself.
        auto warm = Engine::BundleCache::LoadFromCacheOrDownload(ServerUrl("Amy"), 1, 10);
        ASSERT_TRUE(RunUntil([&] { return warm->isDone(); }));
        ASSERT_TRUE(warm->succeeded());
        warm->assetBundle()->Unload(true);
    }
    ASSERT_TRUE(Engine::BundleCache::IsVersionCached(ServerUrl("Amy"), 1));
    ASSERT_EQ(server.RequestCount(ServerPath("Amy")), 1);

    Load("Amy");
    // No frame has run since Load, so this is also the time at which the load was asked for.
    const double start = Engine::Time::time();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 1200));

    EXPECT_EQ(loaded, std::vector<std::string>{"Amy"});
    EXPECT_EQ(server.RequestCount(ServerPath("Amy")), 1);  // nothing downloaded again
    ASSERT_EQ(ProgressValues(), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    // The packaged try fails first, and the server route starts 1 s later.
    EXPECT_GE(progress[0].at - start, ResMgr::kFallbackDelay - 1e-6);
    // A step happens on a frame, not at the exact moment it is due, so the gap may be off by up to
    // one and a half frames, or 0.025 s.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_NEAR(progress[i].at - progress[i - 1].at, 0.2, 1.5 / 60);
    // The overlay was opened for the packaged try and again for the server.
    EXPECT_EQ(overlayLog, (std::vector<std::string>{"open", "open", "close"}));
}

// Amy is served but not packaged, so the load has to fall back to the server. The request count
// then shows whether a load used the network or the cache.
TEST_F(ResMgrTest, DownloadFollowsTheTransferThenCachesItForTheNextLoad) {
    TestSupport::LoopbackServer server;
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());

    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 1200));
    EXPECT_EQ(loaded, std::vector<std::string>{"Amy"});
    EXPECT_EQ(server.RequestCount(ServerPath("Amy")), 1);
    std::vector<float> values = ProgressValues();
    // How many values a transfer reports depends on its speed, so just the end is fixed: 0.9 and
    // then 1. The loop covers the ones before; with five values it checks indexes 0 to 2. Writing
    // i + 2 avoids subtracting from an unsigned size.
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[values.size() - 2], 0.9f);
    EXPECT_EQ(values.back(), 1.0f);
    for (size_t i = 0; i + 2 < values.size(); ++i) EXPECT_LE(values[i], 0.9f);
    EXPECT_TRUE(Engine::BundleCache::IsVersionCached(ServerUrl("Amy"), 1));

    // Next run: no request, the cached route.
    res->ClearCharData();
    // The records pile up over loads. Without clearing them, Settled would be true at once and the
    // old bar values would mix with the new ones.
    progress.clear();
    loaded.clear();
    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 1200));
    EXPECT_EQ(loaded, std::vector<std::string>{"Amy"});
    EXPECT_EQ(server.RequestCount(ServerPath("Amy")), 1);
    EXPECT_EQ(ProgressValues(), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
}

TEST_F(ResMgrTest, OfflineWithoutAPackagedCopyToastsAndCallsTheErrorCallback) {
    TestSupport::LoopbackServer server;
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc()));
    // The bundle is on the server, so reachability alone decides the outcome. The setting outlives
    // the fixture and is put back after the run.
    Engine::Web::SetReachable(false);

    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 600));
    Engine::Web::SetReachable(true);

    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(tips, std::vector<std::string>{"ID_56"});
    EXPECT_TRUE(log.Contains("从服务器下载失败："));
    // Zero requests show that the loader gave up before contacting the server.
    EXPECT_EQ(server.RequestCount(ServerPath("Amy")), 0);
    // The caller closes the overlay.
    EXPECT_EQ(overlayLog, (std::vector<std::string>{"open", "open"}));
    EXPECT_EQ(res->charResData().name, "");
}

TEST_F(ResMgrTest, ADownloadStalledForSixtySecondsOfGameTimeIsAbandoned) {
    TestSupport::LoopbackServer server;
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc()));
    server.Hold(ServerPath("Amy"));

    Load("Amy");
    // Up to the moment the download runs (the held transfer stays pending).
    ASSERT_TRUE(RunUntil([&] { return !progress.empty(); }, 600, true, 1));
    // The first report of the bar marks the start of the download, which is where the time limit
    // is measured from.
    const double guardStart = progress.front().at;
    // From here on only the clock moves.
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 62 * 60, false));
    server.Release(ServerPath("Amy"));

    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(loaded.empty());
    // The limit is noticed on a frame, hence the tolerance of two frames.
    EXPECT_NEAR(errorAt - guardStart, ResMgr::TimeOut, 2.0 / 60);
    EXPECT_TRUE(log.Contains("从服务器下载失败：超时"));
    EXPECT_EQ(tips, std::vector<std::string>{"ID_56"});
    // The bar must not reach 1, because a full bar would start the overlay's end callback.
    for (const ProgressCall& p : progress) EXPECT_LE(p.value, 0.9f);
}

// What the server sends is checked against the version row before anything is kept: a bundle
// that is not the one listed fails like a failed download and leaves no copy behind.
TEST_F(ResMgrTest, ADownloadThatIsNotTheListedBundleIsRefusedAndNothingIsKept) {
    TestSupport::LoopbackServer server;
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    // One level instead of two gives different bytes and so a different hash, although the bundle
    // is well formed and has the right name. It goes to the same path because the row is left
    // alone.
    const Engine::Bytes other = MakeCharacterBundle("Amy", BaseDesc({"PaoMo,1"}).dump());
    server.SetFile(ServerPath("Amy"), other);  // the row still gives the first bundle's hash

    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 1200));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(tips, std::vector<std::string>{"ID_56"});
    EXPECT_TRUE(log.Contains("从服务器下载失败："));
    // The logged hash belongs to what arrived, which ties the failure to the check and not to the
    // connection.
    EXPECT_TRUE(log.Contains("its hash is " + HashOf(other)));
    EXPECT_FALSE(Engine::BundleCache::IsVersionCached(ServerUrl("Amy"), 1));
}

// A downloaded bundle whose template does not build (here: nested far too deep) fails the
// load cleanly and is dropped, so the next load asks the server again instead of failing on
// the same copy at every start; a mended server's bundle then loads.
TEST_F(ResMgrTest, ADownloadedBundleWhoseTemplateDoesNotBuildIsFetchedAgainNextTime) {
    std::string deep;
    // Every level opened here is closed again below, so the text is valid JSON and what fails is
    // its depth of 100,000.
    for (int i = 0; i < 100000; ++i) deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 100000; ++i) deep += "]}";
    CharacterParts deepTemplate;
    deepTemplate.templateText = deep;
    TestSupport::LoopbackServer server;
    // Serve lists the real hash of this bundle, so it passes the hash check and fails later, when
    // the template is built.
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc(), deepTemplate));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Load("Amy");
        // errors is not reset between rounds, so the round number is the count to wait for. The
        // request count must rise with it: a copy kept from the first round would leave it at 1.
        ASSERT_TRUE(RunUntil([&] { return errors == attempt; }, 1200));
        EXPECT_TRUE(log.Contains("nested deeper than 256 levels"));
        EXPECT_TRUE(log.Contains("has no character template that builds"));
        EXPECT_FALSE(Engine::BundleCache::IsVersionCached(ServerUrl("Amy"), 1));
        EXPECT_EQ(server.RequestCount(ServerPath("Amy")), attempt);
    }
    // The mended bundle has another hash, so its file name and address change too, while the
    // version stays 1.
    Serve(server, "Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Load("Amy");
    // errors is still 2 from the rounds above, which makes Settled true from the start; the second
    // condition is the one that waits.
    ASSERT_TRUE(RunUntil([&] { return Settled() && !loaded.empty(); }, 1200));
    EXPECT_EQ(loaded, std::vector<std::string>{"Amy"});
    EXPECT_TRUE(Engine::BundleCache::IsVersionCached(ServerUrl("Amy"), 1));
}

// One case of the table below: a label for the trace, the parts and description to build from, and
// a piece of the message that must be logged.
struct BundleFault {
    const char* name;
    CharacterParts parts;
    std::string desc;
    const char* logged;
};

TEST_F(ResMgrTest, EveryBrokenBundleFailsLikeADownloadAndLeavesNoRecord) {
    CharacterParts noTemplate;
    noTemplate.withTemplate = false;
    CharacterParts noDesc;
    noDesc.withDesc = false;
    CharacterParts brokenTemplate;
    // Valid JSON, but the child has no name, so the text parses and the failure comes from
    // building the tree.
    brokenTemplate.templateText = "{\"name\": \"Amy\", \"children\": [{\"oops\": 1}]}";
    // Each case breaks one thing. An empty {} for the parts means a complete bundle, which leaves
    // the description as the sole cause. In the plan case, PaoMo asks for 2 while the last entry
    // says 1, so 2 lies above the last.
    const BundleFault faults[] = {
        {"no template", noTemplate, GoodDesc(), "no character template"},
        {"template that does not build", brokenTemplate, GoodDesc(), "no character template"},
        {"no description", noDesc, GoodDesc(), "no character description"},
        {"description that is not JSON", {}, "{levels", "cannot be used"},
        {"plan with an unknown tool", {}, BaseDesc({"Lipstick,1"}).dump(), "names no known tool"},
        {"plan whose last entry is not the highest",
         {},
         BaseDesc({"PaoMo,2", "KouHong,1"}).dump(),
         "above the last"},
        {"required array missing", {}, Json{{"levels", {"PaoMo,1"}}}.dump(), "mianmo.doukeng is absent"},
    };
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    for (const BundleFault& f : faults) {
        SCOPED_TRACE(f.name);
        // Cleared for every case so that Settled waits for this load and the log holds this case's
        // message, not an earlier one.
        errors = 0;
        loaded.clear();
        tips.clear();
        log.Clear();
        // Overwrites the previous case's file: Amy's row keeps its hash, so the name stays the
        // same.
        Package("Amy", MakeCharacterBundle("Amy", f.desc, f.parts));
        Load("Amy");
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(loaded.empty());
        EXPECT_EQ(tips, std::vector<std::string>{"ID_56"});
        EXPECT_TRUE(log.Contains(f.logged));
        EXPECT_EQ(res->charResData().name, "");
        // A failed bundle has to be closed, since the next case opens another of the same name.
        EXPECT_FALSE(Engine::AssetBundle::FindLoaded("Amy"));
    }
    // A sound bundle in its place loads (nothing of the failures is handed back).
    errors = 0;
    // With errors back at 0 and loaded empty since the last case, Settled waits for this load.
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(loaded, std::vector<std::string>{"Amy"});
}

TEST_F(ResMgrTest, AFailedLoadOfAnotherCharacterMakesTheNextAskReloadThePreviousOne) {
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));

    // Bea has a version row, so the load gets past that check and fails for want of a file.
    Load("Bea");  // no bundle anywhere
    // Amy's success already makes Settled true, so the error count is awaited instead.
    ASSERT_TRUE(RunUntil([&] { return errors == 1; }));
    EXPECT_EQ(res->charResData().name, "");

    Load("Amy");
    EXPECT_EQ(loaded.size(), 1u);  // not handed back at once: its assets were released
    ASSERT_TRUE(RunUntil([&] { return loaded.size() == 2; }));
    ASSERT_TRUE(lastData->charTemplate);
    EXPECT_TRUE(lastData->charTemplate->IsAlive());
    EXPECT_TRUE(lastData->charTemplate->isValid());
}

TEST_F(ResMgrTest, ALoadAskedForWhileAnotherRunsReplacesIt) {
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package("Bea", MakeCharacterBundle("Bea", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    Load("Amy");
    EXPECT_TRUE(res->isLoadingChar());
    // Asked for before a single frame has run, so Amy's load is still under way. It is dropped
    // without calling either of its callbacks.
    Load("Bea");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    // Another half second of game time, so that a late answer for Amy would still be caught.
    Frames(30);
    EXPECT_EQ(loaded, std::vector<std::string>{"Bea"});
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(res->charResData().name, "Bea");
    EXPECT_FALSE(res->isLoadingChar());
    EXPECT_TRUE(log.Contains("the load of 'Amy' is dropped for 'Bea'"));
}

TEST_F(ResMgrTest, MissingVersionRowAndANonPlainHashFailBeforeAnythingOpens) {
    // Zed is in no version row, so there is no hash to build a file name from.
    Load("Zed");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains("no asset version row for 'Zed'"));
    EXPECT_TRUE(overlayLog.empty());

    // The hash becomes part of the file name, here "Cat_../../x.ab", which would lead out of the
    // bundle folder. The loader has to refuse it by its form.
    Core::Mgrs::ConfigMgr::Ins().assetVersionData.push_back(Row("Cat", "../../x", 1));
    Load("Cat");
    ASSERT_TRUE(RunUntil([&] { return errors == 2; }));
    EXPECT_TRUE(log.Contains("is not a plain file name"));
    EXPECT_EQ(tips.size(), 2u);
}

TEST_F(ResMgrTest, ABundleWithoutTaskListsLoadsWithNone) {
    CharacterParts noTasks;
    // The task list is the optional part: leaving out the template or the description fails the
    // load, as the fault cases show.
    noTasks.withTasks = false;
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc(), noTasks));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(res->charResData().taskMatchItemData.empty());
}

// The common bundle is neither packaged nor served. Its failure shows one toast and the character
// load that depends on it shows another, yet the caller's error callback runs once.
TEST_F(ResMgrTest, AFailingCommonBundleDuringACharacterLoadToastsTwice) {
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Load("Amy");
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(tips, (std::vector<std::string>{"ID_56", "ID_56"}));
    EXPECT_TRUE(log.Contains("从服务器加载通用资源失败，原因："));
}

TEST_F(ResMgrTest, CommonRequestsShareOneBundleLoadAndAnswerNothingInDebugMode) {
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    std::vector<std::string> got;
    // The three requests are made before any frame, so they all wait on the same bundle. An asset
    // the bundle doesn't hold still gets an answer, with a null pointer.
    res->LoadCommonAsset<Engine::SpriteAtlas>(
        "Common", [&](std::shared_ptr<Engine::SpriteAtlas> a) { got.push_back(a ? a->name() : "none"); });
    res->LoadCommonAsset<Engine::SpriteAtlas>("DIYFinishIcon", [&](std::shared_ptr<Engine::SpriteAtlas> a) {
        got.push_back(a ? a->name() : "none");
    });
    res->LoadCommonAsset<Engine::SpriteAtlas>(
        "Nope", [&](std::shared_ptr<Engine::SpriteAtlas> a) { got.push_back(a ? a->name() : "none"); });
    ASSERT_TRUE(RunUntil([&] { return got.size() == 3; }));
    // Sorted because the order of the answers is not part of the contract; capitals sort before
    // lower case, which puts "none" last.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Common", "DIYFinishIcon", "none"}));
    // This message would mean that the bundle had been opened a second time.
    EXPECT_FALSE(log.Contains("loaded already"));

    // In debug mode neither the success nor the error callback runs, even though the bundle is
    // available.
    res->DebugMode = true;
    bool called = false;
    res->LoadCommonAsset<Engine::SpriteAtlas>(
        "Common", [&](std::shared_ptr<Engine::SpriteAtlas>) { called = true; }, [&] { called = true; });
    Frames(5);
    EXPECT_FALSE(called);
}

TEST_F(ResMgrTest, TheTaskModelGetsTheMatchListsThroughItsLink) {
    Package("Amy", MakeCharacterBundle("Amy", GoodDesc()));
    Package(ResMgr::kCommonBundleName, MakeCommonBundle());
    std::vector<int> tasks;
    // The loader is not passed in: the link has to reach it by itself. The index 7 comes from the
    // list that MakeCharacterBundle writes.
    ModelLinks::LoadCharTaskMatch("Amy", [&](const ModelLinks::MatchList& list) {
        for (const auto& item : list) tasks.push_back(item.taskIndex);
    });
    // Waits for an entry, so a link that answered with an empty list would run out of frames and
    // fail here.
    ASSERT_TRUE(RunUntil([&] { return !tasks.empty(); }));
    EXPECT_EQ(tasks, std::vector<int>{7});
}

TEST_F(ResMgrTest, LoadSpriteReadsPackagedAtlasesOnly) {
    // LoadSprite reads loose files in this folder, not bundles. The atlas text and its page image
    // are therefore written separately, with the page name in the text equal to the image's file
    // name.
    ASSERT_TRUE(Engine::Paths::EnsureDirectory(packaged + "/SpriteAtlas"));
    Engine::ImageCodec::Image image;
    image.width = image.height = 4;
    // 4 * 4 pixels of four bytes each make 64.
    image.pixels.assign(64, 255);
    ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(packaged + "/SpriteAtlas/GuideImage_0.png",
                                                    Engine::ImageCodec::EncodePng(image)));
    ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(
        packaged + "/SpriteAtlas/GuideImage.atlas.json",
        std::string_view(
            R"({"pages": ["GuideImage_0.png"], "sprites": [{"name": "hand", "page": 0, "rect": [0, 0, 4, 4]}]})")));
    // The result is there when the call returns; no frames are pumped in this test.
    EXPECT_TRUE(res->LoadSprite("GuideImage", "hand"));
    EXPECT_FALSE(res->LoadSprite("GuideImage", "foot"));
    EXPECT_FALSE(res->LoadSprite("Missing", "hand"));
    // This path leads back to the atlas that does exist, so getting nothing shows that the name
    // itself is refused, not that a file is missing.
    EXPECT_FALSE(res->LoadSprite("../SpriteAtlas/GuideImage", "hand"));
}

}  // namespace
