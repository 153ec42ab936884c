#include "engine/io/bundle_cache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/asset_bundle.h"
#include "engine/io/md5.h"
#include "engine/io/text_asset.h"
#include "tests/engine/io/io_test_support.h"
#include "tests/support/loopback_server.h"

using namespace Engine;
using namespace IoTestSupport;
namespace fs = std::filesystem;

namespace {

class BundleCacheTest : public IoTest {
  protected:
    BundleCacheTest() {
        server.SetFile("/amy_1a2b.ab", SampleBundle("Amy", "{\"v\": 1}"));
        url = server.Url("/amy_1a2b.ab");
    }
    ~BundleCacheTest() override { runtime_.reset(); }

    // Loads (url, version) to the end and unloads the bundle again so the next load may open it.
    std::shared_ptr<BundleCacheRequest> LoadAndRelease(int version, double timeout = 5) {
        auto request = BundleCache::LoadFromCacheOrDownload(url, version, timeout);
        EXPECT_TRUE(Pump(request));
        if (request->assetBundle()) {
            text = request->assetBundle()->LoadAsset<TextAsset>("Amy");
            request->assetBundle()->Unload(false);
        } else {
            text = nullptr;
        }
        return request;
    }
    std::vector<std::string> Stored() { return FilesBelow(BundleCache::folder()); }

    TestSupport::LoopbackServer server;
    std::string url;
    std::shared_ptr<TextAsset> text;
};

}  // namespace

TEST_F(BundleCacheTest, TheFirstLoadDownloadsAndLaterLoadsComeFromTheCache) {
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 3));
    auto first = LoadAndRelease(3);
    ASSERT_EQ(first->result(), WebResult::Success) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_EQ(first->version(), 3);
    EXPECT_FLOAT_EQ(first->progress(), 1.0f);
    EXPECT_TRUE(first->bytes().empty());
    EXPECT_EQ(text->text(), "{\"v\": 1}");
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 1);
    EXPECT_TRUE(BundleCache::IsVersionCached(url, 3));
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 4));
    // Named by digest and version only, under the cache folder.
    EXPECT_EQ(Stored(), std::vector<std::string>{Md5::Hex(url) + "_3.ab"});
    EXPECT_EQ(BundleCache::CachedPath(url, 3), cache + "/bundles/" + Md5::Hex(url) + "_3.ab");

    auto second = LoadAndRelease(3);
    ASSERT_EQ(second->result(), WebResult::Success);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(text->text(), "{\"v\": 1}");
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 1);

    // A new run (a fresh runtime) still finds it.
    runtime_.reset();  // one runtime at a time
    runtime_ = std::make_unique<Runtime>();
    auto third = LoadAndRelease(3);
    EXPECT_TRUE(third->fromCache());
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 1);

    // Offline, the cached version still loads.
    Web::SetReachable(false);
    EXPECT_EQ(LoadAndRelease(3)->result(), WebResult::Success);
    auto offlineNew = LoadAndRelease(4);
    EXPECT_EQ(offlineNew->result(), WebResult::ConnectionError);
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 1);
}

TEST_F(BundleCacheTest, ANewVersionDownloadsAgainAndReplacesTheOldCopy) {
    ASSERT_EQ(LoadAndRelease(1)->result(), WebResult::Success);
    server.SetFile("/amy_1a2b.ab", SampleBundle("Amy", "{\"v\": 2}"));
    auto update = LoadAndRelease(2);
    ASSERT_EQ(update->result(), WebResult::Success);
    EXPECT_FALSE(update->fromCache());
    EXPECT_EQ(text->text(), "{\"v\": 2}");
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 2);
    EXPECT_EQ(Stored(), std::vector<std::string>{Md5::Hex(url) + "_2.ab"});
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 1));

    // Other addresses keep their own copies.
    server.SetFile("/bob.ab", SampleBundle("Bob"));
    auto bob = BundleCache::LoadFromCacheOrDownload(server.Url("/bob.ab"), 1, 5);
    ASSERT_TRUE(Pump(bob));
    EXPECT_EQ(bob->result(), WebResult::Success);
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(BundleCacheTest, AFailedOrWrongDownloadLeavesNoFileAndKeepsTheOldVersion) {
    ASSERT_EQ(LoadAndRelease(1)->result(), WebResult::Success);
    const auto before = Stored();

    struct Case {
        const char* what;
        std::function<void()> setup;
        WebResult result;
    } cases[] = {
        {"404", [&] { server.SetStatus("/amy_1a2b.ab", 404); }, WebResult::ProtocolError},
        {"html page", [&] { server.SetHtml("/amy_1a2b.ab"); }, WebResult::DataError},
        {"cut short", [&] { server.SetTruncate("/amy_1a2b.ab", 100); }, WebResult::ConnectionError},
        {"not a bundle",
         [&] {
             server.SetFile("/amy_1a2b.ab", RawZip({{"readme.txt", "hi"}}));
         },
         WebResult::DataError},
        {"too slow", [&] { server.SetDelay("/amy_1a2b.ab", 5000); }, WebResult::ConnectionError},
    };
    int version = 2;
    for (const Case& c : cases) {
        server.ClearBehaviours("/amy_1a2b.ab");
        c.setup();
        auto failed = LoadAndRelease(version, 0.3);
        EXPECT_EQ(failed->result(), c.result) << c.what << ": " << failed->error();
        EXPECT_EQ(failed->assetBundle(), nullptr) << c.what;
        EXPECT_FALSE(BundleCache::IsVersionCached(url, version)) << c.what;
        EXPECT_EQ(Stored(), before) << c.what << ": no temporary file, no new copy, the old one kept";
        ++version;
    }
    server.ClearBehaviours("/amy_1a2b.ab");
    auto old = LoadAndRelease(1);
    EXPECT_TRUE(old->fromCache());
    EXPECT_EQ(text->text(), "{\"v\": 1}");
}

TEST_F(BundleCacheTest, ABrokenCachedCopyIsDownloadedAgain) {
    ASSERT_EQ(LoadAndRelease(1)->result(), WebResult::Success);
    WriteFile(BundleCache::CachedPath(url, 1), ToBytes("garbage"));
    auto again = LoadAndRelease(1);
    ASSERT_EQ(again->result(), WebResult::Success) << again->error();
    EXPECT_FALSE(again->fromCache());
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 2);
    EXPECT_TRUE(log.Contains("Bundle: the cached copy of " + url + " (version 1) is broken"));
    EXPECT_EQ(LoadAndRelease(1)->fromCache(), true);
}

TEST_F(BundleCacheTest, AnAbortedDownloadStoresNothing) {
    server.Hold("/amy_1a2b.ab");
    auto request = BundleCache::LoadFromCacheOrDownload(url, 1, 5);
    ASSERT_TRUE(server.WaitForRequestCount("/amy_1a2b.ab", 1));
    request->Abort();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    server.Release("/amy_1a2b.ab");
    Web::WaitForRequests(10);
    AssetBundle::WaitForAsyncLoads();
    Frames(2);
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleCacheTest, ALoadedBundleOfTheSameNameMakesItADataErrorButTheCopyIsKept) {
    auto loaded = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    ASSERT_TRUE(loaded);
    auto request = BundleCache::LoadFromCacheOrDownload(url, 1, 5);
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::DataError);
    EXPECT_NE(request->error().find("loaded already"), std::string::npos);
    EXPECT_TRUE(BundleCache::IsVersionCached(url, 1));
    loaded->Unload(false);
    EXPECT_TRUE(LoadAndRelease(1)->fromCache());
}

TEST_F(BundleCacheTest, HostileEntriesInADownloadGoNowhere) {
    server.SetFile("/evil.ab",
                   RawZip({{"manifest.json", Manifest("Evil", {{"Evil", "TextAsset", "ok.json"}})},
                           {"ok.json", "{}"},
                           {"../../../evil.txt", "owned"},
                           {"../cache/bundles/evil.ab", "owned"}}));
    auto request = BundleCache::LoadFromCacheOrDownload(server.Url("/evil.ab"), 1, 5);
    ASSERT_TRUE(Pump(request));
    ASSERT_EQ(request->result(), WebResult::Success) << request->error();
    EXPECT_EQ(FilesBelow(temp.path()),
              std::vector<std::string>{"cache/bundles/" + Md5::Hex(server.Url("/evil.ab")) + "_1.ab"});
}

TEST_F(BundleCacheTest, PackagedFileUrlsGoThroughTheCacheToo) {
    WriteFile(packaged + "/AB/Android/amy_1a2b.ab", SampleBundle("Amy"));
    auto request =
        BundleCache::LoadFromCacheOrDownload("file://" + packaged + "/AB/Android/amy_1a2b.ab", 1, 2);
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::Success) << request->error();
    BundleCache::ClearCache();
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(request->assetBundle()->LoadAsset<TextAsset>("Amy")) << "an open bundle outlives its file";
}
