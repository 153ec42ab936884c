/*
 * Tests Resources against an in-memory source filled by each test's own code, with a Probe type
 * whose loader counts decodes and notes the thread it ran on. The fixture puts the source in place
 * before a test body starts, so a test adds files, loads them by path and compares pointers and
 * decode counts to tell a cached asset from a new one. The async tests that expect a result keep
 * one order: start the load, wait for the worker, then run a frame, because only the frame hands
 * the result over. One test swaps the memory source for real folders, and the last ones end or
 * replace the runtime itself.
 */
#include "engine/io/resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/io/paths.h"
#include "engine/io/text_asset.h"
#include "tests/support/engine_test.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A test asset type: its loader counts decodes, records the thread, and fails on request.
struct Probe : Object {
    std::string content;
    bool finishedOnMain = false;
};

// Atomic because the loader raises it on a worker in async loads. The thread ids beside it are
// plain, so a test may read probeDecodeThread only once WaitForAsyncLoads has returned.
std::atomic<int> probeDecodes{0};
std::thread::id probeDecodeThread;
std::thread::id mainThread;

// One extension is registered with its dot and one without. Both are tried with a dot, in this
// order, which is why a failed load of "Nope" logs "Nope.probe, Nope.alt".
ENGINE_ON_LOAD {
    Resources::RegisterLoader<Probe>(
        {".probe", "alt"},
        [](const Bytes& bytes, const std::string&) -> std::shared_ptr<Probe> {
            ++probeDecodes;
            probeDecodeThread = std::this_thread::get_id();
            std::string text(bytes.begin(), bytes.end());
            // The file's content picks the outcome: "throw" raises an exception, "null" yields no
            // asset, and other text becomes the probe's content.
            if (text == "throw") throw std::runtime_error("broken probe");
            if (text == "null") return nullptr;
            auto p = std::make_shared<Probe>();
            p->content = text;
            return p;
        },
        [](Probe& p) { p.finishedOnMain = std::this_thread::get_id() == mainThread; });
}

class ResourcesTest : public TestSupport::EngineTest {
  protected:
    // The count and the thread ids are globals that outlive a test, so the count is set back here;
    // without that, exact checks such as probeDecodes == 1 would depend on which tests ran before.
    ResourcesTest() : files(std::make_shared<MemoryContentSource>()) {
        mainThread = std::this_thread::get_id();
        probeDecodes = 0;
        Resources::SetSource(files);
    }
    std::shared_ptr<MemoryContentSource> files;
};

struct Loader : Behaviour {
    std::shared_ptr<Probe> got;
    bool resumed = false;
    // The path is taken by value so that the coroutine frame owns its copy, whenever the routine
    // runs. got is set before resumed, so a true flag means the result is already stored.
    Routine Load(std::string path) {
        auto request = Resources::LoadAsync<Probe>(path);
        co_await request;
        got = request->asset();
        resumed = true;
    }
};

}  // namespace

TEST_F(ResourcesTest, TextAssetsTryTheirExtensionsInOrder) {
    files->Add("Config/Main.json", std::string_view("{\"a\":1}"));
    files->Add("Notes/Both.txt", std::string_view("from txt"));
    files->Add("Notes/Both.json", std::string_view("from json"));
    // The three bytes EF BB BF are the UTF-8 byte order mark. text() drops them while bytes()
    // keeps them, hence 3 + 4 = 7 bytes below. The letter t is not a hex digit, so the last escape
    // ends at BF.
    files->Add("Bom.txt", std::string_view("\xEF\xBB\xBFtext"));

    auto main = Resources::Load<TextAsset>("Config/Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->text(), "{\"a\":1}");
    EXPECT_EQ(main->name(), "Main");
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Both")->text(), "from txt");
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Both.json")->text(), "from json");  // the extension given
    auto bom = Resources::Load<TextAsset>("Bom");
    EXPECT_EQ(bom->text(), "text");
    EXPECT_EQ(bom->bytes().size(), 7u);
}

TEST_F(ResourcesTest, LoadsAreCachedPerTypeAndPath) {
    files->Add("A.probe", std::string_view("a"));
    auto first = Resources::Load<Probe>("A");
    auto second = Resources::Load<Probe>("A");
    ASSERT_TRUE(first);
    // Compares pointers, not content: the second load must return the very same object.
    EXPECT_EQ(first, second);
    EXPECT_EQ(probeDecodes, 1);
    EXPECT_TRUE(first->finishedOnMain);
    EXPECT_EQ(Resources::Load<Probe>("A.probe")->content, "a");  // another path: its own entry
    // The cache key is the path as given, so "A" and "A.probe" name one file but hold two entries.
    EXPECT_EQ(Resources::cachedCount(), 2u);
}

TEST_F(ResourcesTest, MissingBrokenAndRefusedAssetsGiveNullAndALogLine) {
    files->Add("Throws.probe", std::string_view("throw"));
    files->Add("Null.probe", std::string_view("null"));
    files->Add("Alt.alt", std::string_view("dot added"));
    EXPECT_EQ(Resources::Load<Probe>("Alt")->content, "dot added");

    EXPECT_FALSE(Resources::Load<Probe>("Nope"));
    EXPECT_TRUE(log.Contains("Resources: no asset 'Nope'"));
    EXPECT_TRUE(log.Contains("Nope.probe, Nope.alt"));
    EXPECT_FALSE(Resources::Load<Probe>("Throws"));
    EXPECT_TRUE(log.Contains("broken probe"));
    EXPECT_FALSE(Resources::Load<Probe>("Null"));
    EXPECT_TRUE(log.Contains("Resources: could not decode 'Null.probe'"));

    // In turn: empty, absolute, climbing out, climbing out after a valid folder, a dot segment, an
    // empty segment, a backslash and a trailing slash. The log is cleared each time so that an
    // earlier refusal cannot satisfy the check for a later path.
    for (const char* bad : {"", "/etc/passwd", "../A", "a/../../A", "a/./b", "a//b", "a\\b", "a/"}) {
        log.Clear();
        EXPECT_FALSE(Resources::Load<Probe>(bad)) << bad;
        EXPECT_TRUE(log.Contains("Resources: refused the path")) << bad;
    }
    // Failures are not cached: the file can appear later.
    files->Add("Nope.probe", std::string_view("late"));
    EXPECT_EQ(Resources::Load<Probe>("Nope")->content, "late");
}

TEST_F(ResourcesTest, FolderSourceReadsThePackagedFolderAndRefusesEscapes) {
    const std::string root = temp.File("content");
    fs::create_directories(root + "/Config");
    fs::create_directories(temp.File("secret"));
    std::ofstream(root + "/Config/Main.json") << "packaged";
    std::ofstream(temp.File("secret/key.txt")) << "secret";
    // The path "Link/key" has no ".." in it, so the check on the path's text lets it through; only
    // following the link shows that it leaves the root.
    fs::create_directory_symlink(temp.File("secret"), root + "/Link");

    Paths::SetPackaged(root);
    Resources::SetSource(nullptr);  // back to the packaged folder
    EXPECT_EQ(Resources::Load<TextAsset>("Config/Main")->text(), "packaged");
    EXPECT_EQ(Resources::ReadPackaged("Config/Main.json").text(), "packaged");
    EXPECT_TRUE(Resources::ReadPackaged("Config/None.json").missing());

    log.Clear();
    EXPECT_FALSE(Resources::Load<TextAsset>("Link/key"));
    EXPECT_TRUE(log.Contains("outside"));

    // A fixture folder of a test's own.
    Resources::SetSource(std::make_shared<FolderContentSource>(temp.File("secret")));
    EXPECT_EQ(Resources::Load<TextAsset>("key")->text(), "secret");
}

TEST_F(ResourcesTest, AsyncLoadsDecodeOnAWorkerAndFinishOnTheMainThread) {
    files->Add("Big.probe", std::string_view("async"));
    auto request = Resources::LoadAsync<Probe>("Big");
    EXPECT_FALSE(request->isDone());
    // Once this returns the decode has ended, so the thread id can be read, yet the request stays
    // undone until a frame runs.
    Resources::WaitForAsyncLoads();
    EXPECT_FALSE(request->isDone());  // handed over by the frame, not by the worker
    EXPECT_NE(probeDecodeThread, mainThread);
    Frames(1);
    ASSERT_TRUE(request->isDone());
    ASSERT_TRUE(request->asset());
    EXPECT_EQ(request->asset()->content, "async");
    EXPECT_TRUE(request->asset()->finishedOnMain);
    EXPECT_EQ(request->path(), "Big");
    EXPECT_EQ(Resources::Load<Probe>("Big"), request->asset());  // cached like a synchronous load
    EXPECT_EQ(probeDecodes, 1);

    auto again = Resources::LoadAsync<Probe>("Big");
    EXPECT_TRUE(again->isDone());  // already loaded: no wait
    EXPECT_EQ(again->asset(), request->asset());
}

TEST_F(ResourcesTest, AsyncAndSyncLoadsOfOnePathShareOneAsset) {
    files->Add("P.probe", std::string_view("p"));
    auto request = Resources::LoadAsync<Probe>("P");
    Resources::WaitForAsyncLoads();
    // The worker has decoded the file but no frame has delivered it. Whichever result is kept,
    // both callers must end up with one object; the number of decodes is left open.
    auto sync = Resources::Load<Probe>("P");  // before the async result is handed over
    Frames(1);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), sync);
}

TEST_F(ResourcesTest, MissingAsyncLoadFinishesWithNull) {
    auto request = Resources::LoadAsync<Probe>("Missing");
    Resources::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->asset());
    EXPECT_TRUE(log.Contains("Resources: no asset 'Missing'"));
    // A refused path needs no worker and no frame, unlike the missing file above: the request
    // comes back already done, with a null asset.
    auto refused = Resources::LoadAsync<Probe>("../x");
    EXPECT_TRUE(refused->isDone());
    EXPECT_FALSE(refused->asset());
}

TEST_F(ResourcesTest, ARoutineAwaitsAnAsyncLoad) {
    files->Add("R.probe", std::string_view("routine"));
    auto* loader = SceneObject::Create("Loader")->Add<Loader>();
    // The routine runs as far as its co_await and stops there. The single frame below both
    // delivers the asset and resumes it.
    loader->StartRoutine(loader->Load("R"));
    EXPECT_FALSE(loader->resumed);
    Resources::WaitForAsyncLoads();
    Frames(1);
    ASSERT_TRUE(loader->resumed);
    ASSERT_TRUE(loader->got);
    EXPECT_EQ(loader->got->content, "routine");
}

TEST_F(ResourcesTest, UnloadUnusedAssetsFreesOnlyWhatNobodyHolds) {
    files->Add("Held.probe", std::string_view("h"));
    files->Add("Loose.probe", std::string_view("l"));
    auto held = Resources::Load<Probe>("Held");
    // The temporary shared_ptr dies at the end of this statement, leaving the cache as the only
    // owner, while the Ref watches without owning.
    Ref<Probe> looseRef = Resources::Load<Probe>("Loose").get();
    ASSERT_TRUE(looseRef);
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
    EXPECT_FALSE(looseRef);  // a weak handle does not keep an asset
    EXPECT_EQ(Resources::Load<Probe>("Held"), held);
    EXPECT_EQ(probeDecodes, 2);
    EXPECT_TRUE(Resources::Load<Probe>("Loose"));  // loaded afresh
    // Held and Loose made two decodes; Held then came from the cache and Loose was decoded again,
    // giving three. That new Loose is held by nobody either, so the next unload frees one and the
    // one after finds nothing.
    EXPECT_EQ(probeDecodes, 3);
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0);
}

TEST_F(ResourcesTest, AForcedUnloadMakesHandlesReadAbsent) {
    files->Add("F.probe", std::string_view("f"));
    auto asset = Resources::Load<Probe>("F");
    Ref<Probe> ref = asset.get();
    // Unload acts although the test has an owning pointer of its own, where UnloadUnusedAssets
    // would have left the asset alone.
    Resources::Unload(asset);
    EXPECT_FALSE(ref);
    auto fresh = Resources::Load<Probe>("F");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, asset);
}

TEST_F(ResourcesTest, ChangingTheSourceEmptiesTheCache) {
    files->Add("S.probe", std::string_view("one"));
    EXPECT_EQ(Resources::Load<Probe>("S")->content, "one");
    auto other = std::make_shared<MemoryContentSource>();
    other->Add("S.probe", std::string_view("two"));
    // Both sources have the same path with different content, so reading "two" proves that the
    // entry made from the first source is gone.
    Resources::SetSource(other);
    EXPECT_EQ(Resources::Load<Probe>("S")->content, "two");
}

TEST_F(ResourcesTest, EndingTheRuntimeWithALoadInFlightIsSafe) {
    files->Add("Late.probe", std::string_view("late"));
    auto request = Resources::LoadAsync<Probe>("Late");
    runtime_.reset();  // joins the worker; the result is never handed to a dead runtime
    EXPECT_FALSE(request->isDone());
}

TEST_F(ResourcesTest, EachRuntimeHasItsOwnCache) {
    files->Add("C.probe", std::string_view("c"));
    auto first = Resources::Load<Probe>("C");
    runtime_ = std::make_unique<Runtime>();
    // The new runtime gets the same source, so a different pointer can only come from a separate
    // cache, not from different files. first keeps the old object alive, so its address cannot be
    // reused.
    Resources::SetSource(files);
    EXPECT_NE(Resources::Load<Probe>("C"), first);
}
