/*
 * Loads bundles through BundleCache from a server on the loopback address and checks what is
 * downloaded, stored, reused and refused. A load names an address and a version: a stored copy of
 * that pair is opened, otherwise the bundle is downloaded, checked, stored and opened. The
 * server's request count tells a download from a cache hit, and listing the cache folder shows
 * what was left on disk. Most samples carry the same bundle name, so the helpers unload each
 * bundle before the next load may open it.
 */
#include "engine/io/bundle_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/file_system.h"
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
    // Ends the Runtime while the server still exists. The runtime_ pointer belongs to a base class
    // and would otherwise be destroyed after this class's members, leaving running requests
    // without their server.
    ~BundleCacheTest() override { runtime_.reset(); }

    // `bytes` with one bit of the first `marker` changed: the zip still opens, the entry that
    // holds the marker no longer matches its checksum.
    static Bytes FlipBitIn(Bytes bytes, const std::string& marker) {
        // The marker has to stand unpacked in the zip to be found. Flipping bit 0x04 of its second
        // byte turns the 'i' of "picture" into 'm', so the size stays the same and only the
        // content differs.
        auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        EXPECT_NE(at, bytes.end());
        // EXPECT_NE reports a marker that was not found but does not stop the function, so this
        // check keeps it from writing past the end.
        if (at != bytes.end()) *(at + 1) ^= 0x04;
        return bytes;
    }
    // A bundle whose entries of zeros claim `sizes` bytes unpacked (they pack to almost nothing).
    static Bytes ZeroBundle(const std::vector<size_t>& sizes) {
        BundleWriter w("Amy");
        // A small sound asset makes the bundle valid in every other respect, leaving the sizes as
        // the reason for a refusal.
        w.AddAsset("Amy", "TextAsset", "Amy.json", ToBytes("{}"));
        for (size_t i = 0; i < sizes.size(); ++i) w.AddFile(Log::Cat("zeros", i, ".bin"), Bytes(sizes[i], 0));
        return *w.ToBytes();
    }

    // Loads (url, version) to the end and unloads the bundle again so the next load may open it.
    std::shared_ptr<BundleCacheRequest> LoadAndRelease(int version, double timeout = 5) {
        auto request = BundleCache::LoadFromCacheOrDownload(url, version, timeout);
        EXPECT_TRUE(Pump(request));
        if (request->assetBundle()) {
            text = request->assetBundle()->LoadAsset<TextAsset>("Amy");
            // Unload(false) leaves the text asset alive, so a test can read it later, and frees
            // the bundle's name for the next load.
            request->assetBundle()->Unload(false);
        } else {
            // Cleared on failure, so a test cannot mistake the text of an earlier load for the
            // result of this one.
            text = nullptr;
        }
        return request;
    }
    std::vector<std::string> Stored() { return FilesBelow(BundleCache::folder()); }
    // The same load with the hash the version list would give.
    std::shared_ptr<BundleCacheRequest> LoadChecked(int version, const std::string& hash) {
        auto request = BundleCache::LoadFromCacheOrDownload(url, version, 5, hash);
        EXPECT_TRUE(Pump(request));
        if (request->assetBundle()) request->assetBundle()->Unload(false);
        return request;
    }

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
    // The request does not offer the downloaded bytes; a caller gets at the content through the
    // opened bundle.
    EXPECT_TRUE(first->bytes().empty());
    EXPECT_EQ(text->text(), "{\"v\": 1}");
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 1);
    EXPECT_TRUE(BundleCache::IsVersionCached(url, 3));
    // The version is part of the key: having version 3 says nothing about version 4 of the same
    // address.
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 4));
    // Named by digest and version only, under the cache folder.
    EXPECT_EQ(Stored(), std::vector<std::string>{Md5::Hex(url) + "_3.ab"});
    EXPECT_EQ(BundleCache::CachedPath(url, 3), cache + "/bundles/" + Md5::Hex(url) + "_3.ab");

    auto second = LoadAndRelease(3);
    ASSERT_EQ(second->result(), WebResult::Success);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(text->text(), "{\"v\": 1}");
    // The count still being 1 shows that no request went out. The same check is repeated below for
    // a new Runtime and for being offline.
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
    // Version 4 was never stored, so this load needs the network and fails; the unchanged count
    // shows that nothing reached the server.
    EXPECT_EQ(offlineNew->result(), WebResult::ConnectionError);
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 1);
}

TEST_F(BundleCacheTest, ANewVersionDownloadsAgainAndReplacesTheOldCopy) {
    ASSERT_EQ(LoadAndRelease(1)->result(), WebResult::Success);
    server.SetFile("/amy_1a2b.ab", SampleBundle("Amy", "{\"v\": 2}"));
    // The address stays the same and only the version differs. The version number alone decides
    // that the stored copy does not fit; the cache does not ask the server whether the content has
    // changed.
    auto update = LoadAndRelease(2);
    ASSERT_EQ(update->result(), WebResult::Success);
    EXPECT_FALSE(update->fromCache());
    EXPECT_EQ(text->text(), "{\"v\": 2}");
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 2);
    // One file is left: once version 2 is stored, the copy of version 1 is removed.
    EXPECT_EQ(Stored(), std::vector<std::string>{Md5::Hex(url) + "_2.ab"});
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 1));

    // Other addresses keep their own copies.
    server.SetFile("/bob.ab", SampleBundle("Bob"));
    auto bob = BundleCache::LoadFromCacheOrDownload(server.Url("/bob.ab"), 1, 5);
    ASSERT_TRUE(Pump(bob));
    EXPECT_EQ(bob->result(), WebResult::Success);
    // File names start with the digest of the address, so clearing old versions of one address
    // leaves the others alone: Amy's version 2 and Bob's version 1 make two files.
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(BundleCacheTest, AFailedOrWrongDownloadLeavesNoFileAndKeepsTheOldVersion) {
    ASSERT_EQ(LoadAndRelease(1)->result(), WebResult::Success);
    const auto before = Stored();

    // An answer that arrives but is of no use counts as DataError, one that breaks off or takes
    // too long as ConnectionError, and an HTTP error status as ProtocolError.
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
    // Each row asks for a version not requested before, so no stored copy can answer and the load
    // has to go to the server.
    int version = 2;
    for (const Case& c : cases) {
        // Status, delay and truncation set by one row would otherwise still apply to the next.
        server.ClearBehaviours("/amy_1a2b.ab");
        c.setup();
        // The short timeout lets the "too slow" row give up soon instead of waiting out the
        // server's delay.
        auto failed = LoadAndRelease(version, 0.3);
        EXPECT_EQ(failed->result(), c.result) << c.what << ": " << failed->error();
        EXPECT_EQ(failed->assetBundle(), nullptr) << c.what;
        EXPECT_FALSE(BundleCache::IsVersionCached(url, version)) << c.what;
        EXPECT_EQ(Stored(), before) << c.what << ": no temporary file, no new copy, the old one kept";
        ++version;
    }
    server.ClearBehaviours("/amy_1a2b.ab");
    // Version 1 comes from disk, so its text is the original one whatever the server holds after
    // the rows above.
    auto old = LoadAndRelease(1);
    EXPECT_TRUE(old->fromCache());
    EXPECT_EQ(text->text(), "{\"v\": 1}");
}

// A download is kept only when its hash matches and every entry reads whole, within the size
// limits; whatever the server sent before, the next good answer is downloaded and kept.
TEST_F(BundleCacheTest, ADamagedOrOversizedDownloadIsNeverKept) {
    const Bytes good = SampleBundle("Amy", "{\"v\": 1}");
    // The short form of the hash is the first 8 hex digits of the MD5 of the whole bundle file.
    const std::string goodHash = Md5::Hex(good).substr(0, 8);
    // The first two rows send the same damaged bytes: without a hash the entry check finds the
    // damage, with one the hash does. 40u << 20 is 41943040 bytes in one entry. Three entries of
    // 22u << 20 make 69206016 bytes, over the 67108864 allowed together, although none of them is
    // refused for its own size.
    struct Case {
        const char* what;
        Bytes body;
        std::string hash;  // what the version list gives
        const char* why;
    } cases[] = {
        {"one bit flipped in an entry", FlipBitIn(good, "picture of Amy"), "", "'Amy.png' is broken"},
        {"one bit flipped, caught by the hash", FlipBitIn(good, "picture of Amy"), goodHash, "its hash is"},
        {"a whole bundle that is not the one listed", SampleBundle("Amy", "{\"v\": 2}"), goodHash,
         "its hash is"},
        {"an entry that unpacks to 40 MB", ZeroBundle({40u << 20}), "", "zeros0.bin' claims 41943040 bytes"},
        {"entries that unpack to 66 MB together", ZeroBundle({22u << 20, 22u << 20, 22u << 20}), "",
         "more than the 67108864 bytes allowed"},
    };
    int version = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        const auto before = Stored();
        server.SetFile("/amy_1a2b.ab", c.body);
        auto failed = LoadChecked(version, c.hash);
        EXPECT_EQ(failed->result(), WebResult::DataError) << failed->error();
        EXPECT_EQ(failed->assetBundle(), nullptr);
        EXPECT_NE(failed->error().find(c.why), std::string::npos) << failed->error();
        EXPECT_TRUE(log.Contains("Bundle: the download of " + url + " (version " + std::to_string(version) +
                                 ") is refused: "));
        EXPECT_EQ(Stored(), before) << "nothing of it was kept, the older copy stays";

        server.SetFile("/amy_1a2b.ab", good);
        // Asks for the very version that was just refused. It has to be downloaded, which shows
        // that neither the refused bytes nor the refusal itself was remembered.
        auto next = LoadChecked(version, c.hash.empty() ? "" : goodHash);
        ASSERT_EQ(next->result(), WebResult::Success) << next->error();
        EXPECT_FALSE(next->fromCache());
        // Now that a good copy is stored, the one from the previous row is gone, so there is again
        // exactly one file.
        EXPECT_EQ(Stored(), std::vector<std::string>{Md5::Hex(url) + "_" + std::to_string(version) + ".ab"});
        ++version;
    }
    // The hash is hex, case ignored; the whole digest works as well as its first 8 digits.
    server.SetFile("/amy_1a2b.ab", good);
    std::string upper = goodHash;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can have.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Each of these loads takes a new version number, so the hash is tested against a download and
    // not against a stored copy.
    EXPECT_TRUE(LoadChecked(++version, Md5::Hex(good))->succeeded());
    EXPECT_TRUE(LoadChecked(++version, upper)->succeeded());
    // A hash that is not hex makes the load fail; it is not treated as if no hash had been given.
    EXPECT_FALSE(LoadChecked(++version, "not-hex")->succeeded());
}

// A stored copy that a disk damaged later is dropped and fetched again, once: when the server
// sends damage too, the load fails (like a failed download) and the next one asks again.
TEST_F(BundleCacheTest, ADamagedCachedCopyIsFetchedAgainOnceNotInALoop) {
    const Bytes good = SampleBundle("Amy", "{\"v\": 1}");
    const std::string hash = Md5::Hex(good).substr(0, 8);
    server.SetFile("/amy_1a2b.ab", good);
    ASSERT_TRUE(LoadChecked(1, hash)->succeeded());
    const std::string stored = BundleCache::CachedPath(url, 1);
    // Changes one bit inside an entry of the stored file. The file still opens as a zip, so the
    // damage is found only if the content is checked before the copy is used.
    auto damage = [&] {
        std::optional<Bytes> bytes = FileSystem::ReadFile(stored);
        ASSERT_TRUE(bytes);
        // If the read above fails, the assertion leaves just this lambda, and the test itself goes
        // on.
        WriteFile(stored, FlipBitIn(*bytes, "picture of Amy"));
    };

    damage();
    auto again = LoadChecked(1, hash);
    ASSERT_EQ(again->result(), WebResult::Success) << again->error();
    EXPECT_FALSE(again->fromCache());
    // One request for the first load and one to replace the damaged copy.
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 2);
    EXPECT_TRUE(log.Contains("Bundle: the cached copy of " + url + " (version 1) is broken"));

    damage();
    // Now the stored copy and the server's answer are both damaged, so fetching again cannot help.
    // The load has to stop after one attempt, and the damaged copy must be gone afterwards.
    server.SetFile("/amy_1a2b.ab", FlipBitIn(good, "picture of Amy"));
    auto failed = LoadChecked(1, hash);
    EXPECT_EQ(failed->result(), WebResult::DataError);
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 3) << "one download, no loop";
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 1));

    server.SetFile("/amy_1a2b.ab", good);
    EXPECT_TRUE(LoadChecked(1, hash)->succeeded());
    // The fourth request brings a good copy, which is stored again; the next load is therefore a
    // cache hit and leaves the count alone.
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 4);
    EXPECT_TRUE(LoadChecked(1, hash)->fromCache());

    // A copy whose assets turned out not to load is dropped by its user.
    BundleCache::Drop(url, 1);
    EXPECT_FALSE(BundleCache::IsVersionCached(url, 1));
    // Drop removed a copy that was in fact sound, so this load has to download again, the fifth
    // request.
    EXPECT_FALSE(LoadChecked(1, hash)->fromCache());
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 5);
}

TEST_F(BundleCacheTest, ABrokenCachedCopyIsDownloadedAgain) {
    ASSERT_EQ(LoadAndRelease(1)->result(), WebResult::Success);
    // This file is no zip at all and no hash is given, so failing to open must be enough to have
    // it fetched again.
    WriteFile(BundleCache::CachedPath(url, 1), ToBytes("garbage"));
    auto again = LoadAndRelease(1);
    ASSERT_EQ(again->result(), WebResult::Success) << again->error();
    EXPECT_FALSE(again->fromCache());
    EXPECT_EQ(server.RequestCount("/amy_1a2b.ab"), 2);
    EXPECT_TRUE(log.Contains("Bundle: the cached copy of " + url + " (version 1) is broken"));
    // The new download has replaced the garbage on disk, so the following load needs no server.
    EXPECT_EQ(LoadAndRelease(1)->fromCache(), true);
}

TEST_F(BundleCacheTest, AnAbortedDownloadStoresNothing) {
    server.Hold("/amy_1a2b.ab");
    auto request = BundleCache::LoadFromCacheOrDownload(url, 1, 5);
    // The server holds back its answer, and waiting until the request has arrived makes sure that
    // Abort hits a download under way and not one that has yet to start.
    ASSERT_TRUE(server.WaitForRequestCount("/amy_1a2b.ab", 1));
    request->Abort();
    // Abort completes the request at once, while the server is still holding the answer.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    server.Release("/amy_1a2b.ab");
    // The answer is let go after the abort, and the requests, the loads and two frames are given
    // time to run. Without these waits an empty folder would say little, since a late answer might
    // still be stored.
    Web::WaitForRequests(10);
    AssetBundle::WaitForAsyncLoads();
    Frames(2);
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleCacheTest, ALoadedBundleOfTheSameNameMakesItADataErrorButTheCopyIsKept) {
    // This bundle occupies the name "Amy", so the downloaded one cannot be opened while it is
    // loaded.
    auto loaded = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    ASSERT_TRUE(loaded);
    auto request = BundleCache::LoadFromCacheOrDownload(url, 1, 5);
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::DataError);
    EXPECT_NE(request->error().find("loaded already"), std::string::npos);
    // The download itself was good, so the copy stays on disk, and once the name is free the next
    // load is a cache hit.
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
    // The two entries with climbing paths are not listed in the manifest, so they do not stop the
    // bundle from opening.
    ASSERT_EQ(request->result(), WebResult::Success) << request->error();
    // Lists the whole temporary tree, not just the cache folder: the only file in it is the stored
    // copy, named by digest and version.
    EXPECT_EQ(FilesBelow(temp.path()),
              std::vector<std::string>{"cache/bundles/" + Md5::Hex(server.Url("/evil.ab")) + "_1.ab"});
}

TEST_F(BundleCacheTest, PackagedFileUrlsGoThroughTheCacheToo) {
    WriteFile(packaged + "/AB/Android/amy_1a2b.ab", SampleBundle("Amy"));
    auto request =
        BundleCache::LoadFromCacheOrDownload("file://" + packaged + "/AB/Android/amy_1a2b.ab", 1, 2);
    // A file address is loaded by the same call as a web address and ends in the same result.
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::Success) << request->error();
    // The bundle is still loaded here, so this removes the stored file from under an open bundle.
    BundleCache::ClearCache();
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(request->assetBundle()->LoadAsset<TextAsset>("Amy")) << "an open bundle outlives its file";
}
