/*
 * Tests Web requests end to end against a loopback HTTP server and against files in the game's
 * folders. A transfer runs in the background and its outcome waits until a frame delivers it, so a
 * test starts a request, pumps it until done, then checks result, status code, error text and
 * body. Requests refused up front, made offline or aborted are done without a frame, and those
 * tests check isDone directly. Tests that depend on timing hold a reply on the server and release
 * it at a chosen moment instead of sleeping. The fixture ends the runtime before its server goes,
 * and some tests end or replace the runtime themselves.
 */
#include "engine/io/web.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_cache.h"
#include "engine/io/text_asset.h"
#include "tests/engine/io/io_test_support.h"
#include "tests/support/loopback_server.h"

using namespace Engine;
using namespace IoTestSupport;
namespace fs = std::filesystem;

namespace {

class WebTest : public IoTest {
  protected:
    // The runtime goes first: its connections close, so the server stops without waiting.
    ~WebTest() override { runtime_.reset(); }
    // Members are destroyed after the destructor's body has run, so the reset there comes before
    // this server stops.
    TestSupport::LoopbackServer server;
};

std::string FileUrl(const std::string& path) {
    return "file://" + path;
}

// Keeps the outcome in fields because the request itself is local to the routine and the test
// cannot reach it.
struct Fetcher : Behaviour {
    std::string got;
    WebResult result = WebResult::InProgress;
    int64_t resumedFrame = -1;
    Routine Fetch(std::string url) {
        auto request = Web::Get(url, 5);
        co_await request;
        got = request->text();
        result = request->result();
        resumedFrame = Time::frameCount();
    }
};

}  // namespace

TEST_F(WebTest, GetDeliversTheBodyOnTheMainThreadInALaterFrame) {
    server.SetFile("/Config/Main.json", "{\"showBanner\": 1}");
    auto request = Web::Get(server.Url("/Config/Main.json"), 5);
    std::thread::id handlerThread;
    int handled = 0;
    // The handler captures locals by reference, so the request has to finish within this test; the
    // Pump below sees to that. The count shows that it runs exactly once, on the thread that runs
    // the frames.
    request->OnCompleted([&](WebRequest& r) {
        ++handled;
        handlerThread = std::this_thread::get_id();
        EXPECT_TRUE(r.isDone());
    });
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::InProgress);
    Web::WaitForRequests();
    EXPECT_FALSE(request->isDone()) << "completions wait for the next frame";
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::Success);
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "{\"showBanner\": 1}");
    EXPECT_EQ(request->bytes().size(), 17u);
    EXPECT_EQ(request->error(), "");
    EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(server.RequestCount("/Config/Main.json"), 1);
}

TEST_F(WebTest, ARoutineAwaitsARequest) {
    server.SetFile("/hello.txt", "hello");
    auto* fetcher = SceneObject::Create("Fetcher")->Add<Fetcher>();
    fetcher->StartRoutine(fetcher->Fetch(server.Url("/hello.txt")));
    EXPECT_EQ(fetcher->result, WebResult::InProgress);
    // Pump needs the request, which only the routine has, so the same steps are done by hand: end
    // the transfers, end the background loads, run a frame. The limit of 20 rounds turns a request
    // that never ends into a failed check instead of a hang.
    for (int i = 0; i < 20 && fetcher->result == WebResult::InProgress; ++i) {
        Web::WaitForRequests();
        AssetBundle::WaitForAsyncLoads();
        Frames(1);
    }
    EXPECT_EQ(fetcher->result, WebResult::Success);
    EXPECT_EQ(fetcher->got, "hello");
}

TEST_F(WebTest, FailuresGiveTheirOutcome) {
    server.SetFile("/exists.txt", "abcdefghijklmnopqrstuvwxyz");
    server.SetFile("/trunc.bin", std::string(100000, 'x'));
    // The reply announces 100000 bytes and stops after 1000, which the client must report as a cut
    // connection and not as a short success.
    server.SetTruncate("/trunc.bin", 1000);
    server.SetStatus("/broken", 500);
    server.SetDelay("/slow.txt", 5000);
    server.SetFile("/slow.txt", "late");
    server.SetRedirect("/loop1", "/loop2");
    server.SetRedirect("/loop2", "/loop1");
    // The target file really exists in the packaged folder, where a direct file URL may read it.
    // The refusal therefore comes from the redirect and not from a missing file.
    WriteFile(packaged + "/secret.txt", ToBytes("local"));
    server.SetRedirect("/to-file", FileUrl(packaged + "/secret.txt"));

    // code is 0 for each ConnectionError, even where a redirect status had arrived. An empty
    // errorHas matches any text, and "edirect" leaves out the first letter so that its case does
    // not matter.
    struct Case {
        const char* path;
        double timeout;
        WebResult result;
        long code;
        const char* errorHas;
    } cases[] = {
        {"/missing.txt", 5, WebResult::ProtocolError, 404, "HTTP 404"},
        {"/broken", 5, WebResult::ProtocolError, 500, "HTTP 500"},
        {"/trunc.bin", 5, WebResult::ConnectionError, 0, ""},
        {"/slow.txt", 0.2, WebResult::ConnectionError, 0, "timed out"},
        {"/loop1", 5, WebResult::ConnectionError, 0, "edirect"},
        {"/to-file", 5, WebResult::ConnectionError, 0, "only http and https"},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto request = Web::Get(server.Url(c.path), c.timeout);
        ASSERT_TRUE(Pump(request)) << c.path;
        EXPECT_EQ(request->result(), c.result) << c.path << ": " << request->error();
        EXPECT_EQ(request->responseCode(), c.code) << c.path;
        EXPECT_NE(request->error().find(c.errorHas), std::string::npos) << c.path << ": " << request->error();
        EXPECT_TRUE(log.Contains("Web: GET " + server.Url(c.path))) << c.path;
        // Only connection errors must drop the body; a protocol error such as a 404 keeps the page
        // the server sent.
        if (c.result == WebResult::ConnectionError) {
            EXPECT_TRUE(request->bytes().empty()) << c.path;
        }
    }
    // The redirect loop stopped after 5 hops.
    EXPECT_LE(server.RequestCount("/loop1") + server.RequestCount("/loop2"), 6);
    EXPECT_EQ(server.RequestCount("/to-file"), 1);
}

TEST_F(WebTest, ProtocolErrorsKeepTheBodyAndRedirectsToHttpAreFollowed) {
    server.SetRedirect("/old.txt", "/new.txt", 301);
    server.SetFile("/new.txt", "moved here");
    auto moved = Web::Get(server.Url("/old.txt"), 5);
    auto missing = Web::Get(server.Url("/none.txt"), 5);
    // Both requests are already under way, so pumping the first may finish the second as well; the
    // second Pump then has little or nothing left to do.
    ASSERT_TRUE(Pump(moved));
    ASSERT_TRUE(Pump(missing));
    EXPECT_EQ(moved->result(), WebResult::Success);
    EXPECT_EQ(moved->text(), "moved here");
    EXPECT_EQ(missing->text(), "not found");
}

// Every hop is checked as it comes: plain http stays on this machine, whatever the first address.
TEST_F(WebTest, ARedirectToPlainHttpOnTheNetworkIsRefusedAtAnyHop) {
    const std::string port = std::to_string(server.port());
    server.SetFile("/ok.txt", "here");
    // Uses the name localhost, so the allowed case does not rest on the server's own form of
    // address.
    server.SetRedirect("/local", "http://localhost:" + port + "/ok.txt");
    // The .invalid domain is reserved and never resolves, so nothing could be reached by mistake.
    // The query must show up in the error only as "?...", which keeps the token out of the
    // message.
    server.SetRedirect("/out", "http://example.invalid/x.txt?token=secret");
    // Two hops: the first stays on this server and is followed, the second leaves the machine and
    // is refused. A check of the first address alone would miss it.
    server.SetRedirect("/hop", "/hop2", 301);
    server.SetRedirect("/hop2", "http://10.1.2.3/x.txt");
    // The host is this machine, so only the scheme can be the reason for the refusal.
    server.SetRedirect("/odd", "gopher://127.0.0.1/x");
    struct Case {
        const char* path;
        WebResult result;
        const char* errorHas;
    } cases[] = {
        {"/local", WebResult::Success, ""},
        {"/out", WebResult::ConnectionError,
         "the redirect to http://example.invalid/x.txt?... is refused (plain http is followed only to this "
         "machine)"},
        {"/hop", WebResult::ConnectionError, "the redirect to http://10.1.2.3/x.txt is refused"},
        {"/odd", WebResult::ConnectionError, "only http and https are followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Web::Get(server.Url(c.path), 5);
        ASSERT_TRUE(Pump(request));
        EXPECT_EQ(request->result(), c.result) << request->error();
        EXPECT_NE(request->error().find(c.errorHas), std::string::npos) << request->error();
        if (c.result == WebResult::Success) {
            EXPECT_EQ(request->text(), "here");
        }
    }
    EXPECT_EQ(server.RequestCount("/hop2"), 1) << "the first hop was followed";
}

TEST_F(WebTest, ARefusedConnectionIsAConnectionError) {
    // Started only to obtain an address and then stopped, so that nothing listens at the URL any
    // more.
    TestSupport::LoopbackServer gone;
    std::string url = gone.Url("/x.txt");
    gone.Stop();
    auto request = Web::Get(url, 5);
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
}

TEST_F(WebTest, HttpsRefusesACertificateNobodyVouchesFor) {
    TestSupport::LoopbackServer tls(TestSupport::LoopbackServer::Scheme::HttpsSelfSigned);
    tls.SetFile("/a.txt", "secret");
    // The failure comes in the handshake, before a request line is sent, which is why the server's
    // count stays at 0.
    auto request = Web::Get(tls.Url("/a.txt"), 5);
    ASSERT_TRUE(Pump(request));
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
    EXPECT_EQ(tls.RequestCount("/a.txt"), 0) << "no request may be sent over an unverified connection";
}

TEST_F(WebTest, BodiesDecodeThroughTheLoadersOfTheAskedType) {
    server.SetFile("/pics/cat.png", Png("whiskers"), "image/png");
    server.SetFile("/portal.png", Png("never seen"), "image/png");
    // The server now answers this path with an HTML page and status 200, as a login portal does.
    // The status looks fine, so only decoding can tell that the body is not a picture.
    server.SetHtml("/portal.png");
    // With no extension in the URL the picture must still be found and decoded.
    server.SetFile("/noext", Png("by content"), "image/png");

    auto cat = Web::GetAsset<Picture>(server.Url("/pics/cat.png?size=2"), 5);
    auto portal = Web::GetAsset<Picture>(server.Url("/portal.png"), 5);
    auto gone = Web::GetAsset<Picture>(server.Url("/gone.png"), 5);
    auto noext = Web::GetAsset<Picture>(server.Url("/noext"), 5);
    // The list holds copies of the shared pointers, so pumping r advances the same requests that
    // are checked below.
    for (auto& r : {cat, portal, gone, noext}) ASSERT_TRUE(Pump(r));

    EXPECT_EQ(cat->result(), WebResult::Success);
    ASSERT_TRUE(cat->asset<Picture>());
    // The name comes from the last part of the path, without its extension and without the query:
    // "/pics/cat.png?size=2" gives "cat".
    EXPECT_EQ(cat->asset<Picture>()->name(), "cat");
    EXPECT_TRUE(cat->asset<Picture>()->finishedOnMain);
    // The body was decoded as a Picture, so asking for another type gives null instead of a second
    // decode.
    EXPECT_EQ(cat->asset<TextAsset>(), nullptr);

    EXPECT_EQ(portal->result(), WebResult::DataError) << "an HTML page is not a picture";
    EXPECT_EQ(portal->responseCode(), 200);
    EXPECT_EQ(portal->asset<Picture>(), nullptr);
    // A DataError keeps the body, so a caller can still see what was sent in place of the asset.
    EXPECT_NE(portal->text().find("<html>"), std::string::npos);

    EXPECT_EQ(gone->result(), WebResult::ProtocolError);
    EXPECT_EQ(gone->asset<Picture>(), nullptr);
    EXPECT_EQ(noext->result(), WebResult::Success);
}

TEST_F(WebTest, FileUrlsReadOnlyInsideTheGamesFolders) {
    WriteFile(packaged + "/Local/MainConfig.json", ToBytes("packaged copy"));
    WriteFile(persistent + "/download/MainConfig.json", ToBytes("cached copy"));
    WriteFile(temp.File("elsewhere/secret.txt"), ToBytes("private"));
    // Makes a path that starts inside the packaged folder but leads outside it once the link is
    // followed.
    fs::create_symlink(temp.File("elsewhere"), packaged + "/escape");

    auto inPackage = Web::Get(FileUrl(packaged + "/Local/MainConfig.json"), 2);
    // Checks two spellings at once: the host localhost counts as local, and %43 decodes to C,
    // giving "MainConfig.json".
    auto inData = Web::Get("file://localhost" + persistent + "/download/Main%43onfig.json", 2);
    auto missing = Web::Get(FileUrl(packaged + "/Local/Nope.json"), 2);
    ASSERT_TRUE(Pump(inPackage));
    ASSERT_TRUE(Pump(inData));
    ASSERT_TRUE(Pump(missing));
    EXPECT_EQ(inPackage->result(), WebResult::Success);
    EXPECT_EQ(inPackage->text(), "packaged copy");
    // Reading a file involves no HTTP status, so the code stays 0 even on success.
    EXPECT_EQ(inPackage->responseCode(), 0);
    EXPECT_EQ(inData->text(), "cached copy");
    EXPECT_EQ(missing->result(), WebResult::ConnectionError);

    // In turn: a file outside, a climb with "..", the link made above, a system file, a scheme
    // that is not supported and a malformed percent escape. All end before a frame runs, whereas
    // the missing but permitted file above had to be pumped.
    for (const std::string& url :
         {FileUrl(temp.File("elsewhere/secret.txt")), FileUrl(packaged + "/../elsewhere/secret.txt"),
          FileUrl(packaged + "/escape/secret.txt"), std::string("file:///etc/passwd"),
          std::string("ftp://127.0.0.1/x"), std::string("file://") + packaged + "/%zz"}) {
        log.Clear();
        auto refused = Web::Get(url, 2);
        EXPECT_TRUE(refused->isDone()) << url << " is refused at once";
        EXPECT_EQ(refused->result(), WebResult::ConnectionError) << url;
        EXPECT_TRUE(refused->bytes().empty()) << url;
        EXPECT_TRUE(log.Contains("Web: refused")) << url;
        EXPECT_FALSE(Web::IsAllowedFileUrl(url)) << url;
    }
    EXPECT_TRUE(Web::IsAllowedFileUrl(FileUrl(packaged + "/Local/MainConfig.json")));
}

TEST_F(WebTest, OfflineRequestsFailAtOnceButLocalFilesStillLoad) {
    server.SetFile("/a.txt", "a");
    WriteFile(packaged + "/a.txt", ToBytes("local a"));
    EXPECT_TRUE(Web::isReachable());
    // Affects remote requests only; a file URL needs no network and still loads below.
    Web::SetReachable(false);
    EXPECT_FALSE(Web::isReachable());

    auto remote = Web::Get(server.Url("/a.txt"), 5);
    // No frame has run since the call, so the request failed inside Get. The server's total of 0
    // confirms that no connection carried a request.
    EXPECT_TRUE(remote->isDone());
    EXPECT_EQ(remote->result(), WebResult::ConnectionError);
    auto local = Web::Get(FileUrl(packaged + "/a.txt"), 2);
    ASSERT_TRUE(Pump(local));
    EXPECT_EQ(local->text(), "local a");
    EXPECT_EQ(server.TotalRequests(), 0);

    // The flag belongs to the runtime: a new one starts online.
    runtime_.reset();
    // Reachability was left off above, so reading true here shows that the flag went away with the
    // old runtime.
    runtime_ = std::make_unique<Runtime>();
    EXPECT_TRUE(Web::isReachable());
}

TEST_F(WebTest, AbortEndsTheRequestAtOnceAndNothingArrivesLater) {
    server.SetFile("/held.txt", "too late");
    server.Hold("/held.txt");
    auto request = Web::Get(server.Url("/held.txt"), 5);
    int handled = 0;
    request->OnCompleted([&](WebRequest&) { ++handled; });
    // Makes sure the request has reached the server and is truly in flight; without this wait the
    // abort might come before anything was sent.
    ASSERT_TRUE(server.WaitForRequestCount("/held.txt", 1));
    EXPECT_FLOAT_EQ(request->progress(), 0.0f);
    request->Abort();
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->aborted());
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_EQ(request->error(), "aborted");
    // The handler has run although no frame has passed, so Abort calls it directly. A caller must
    // be ready for its handler to run inside Abort.
    EXPECT_EQ(handled, 1);

    // Now the late reply is let go, and the wait and the two frames give it every chance to
    // arrive. The error, the empty body and the handler count must all stay as the abort left
    // them.
    server.Release("/held.txt");
    EXPECT_TRUE(Web::WaitForRequests(10));
    AssetBundle::WaitForAsyncLoads();
    Frames(2);
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_TRUE(request->bytes().empty());
    EXPECT_EQ(handled, 1);
    request->Abort();  // a second abort changes nothing
    EXPECT_EQ(handled, 1);
}

TEST_F(WebTest, CompletionsReachTheMainThreadInTheOrderTheTransfersEnded) {
    for (const char* p : {"/a", "/b", "/c"}) {
        // Each body equals its own path, so the collected texts spell out the order of delivery.
        server.SetFile(p, p);
        server.Hold(p);
    }
    std::vector<std::string> order;
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (const char* p : {"/a", "/b", "/c"}) {
        requests.push_back(Web::Get(server.Url(p), 10));
        requests.back()->OnCompleted([&order](WebRequest& r) { order.push_back(r.text()); });
    }
    // All three requests must be waiting at the server before the first release; from then on only
    // the releases decide the order.
    for (const char* p : {"/a", "/b", "/c"}) ASSERT_TRUE(server.WaitForRequestCount(p, 1));
    // Answer b, then c, then a; deliver all three in one frame.
    server.Release("/b");
    // The second argument is the number of transfers that may still be running: three less one
    // leaves 2, then 1, then 0. Waiting after each release keeps two transfers from ending in an
    // unknown order.
    ASSERT_TRUE(Web::WaitForRequests(10, 2));
    server.Release("/c");
    ASSERT_TRUE(Web::WaitForRequests(10, 1));
    server.Release("/a");
    ASSERT_TRUE(Web::WaitForRequests(10, 0));
    AssetBundle::WaitForAsyncLoads();
    // All transfers have ended but no frame has run, so no handler may have been called yet.
    EXPECT_TRUE(order.empty());
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"/b", "/c", "/a"}));
}

TEST_F(WebTest, BundlesArriveOpenedAndLoaded) {
    WriteFile(packaged + "/AB/Android/amy_1a2b.ab", SampleBundle("Amy"));
    server.SetFile("/portal.ab", "x");
    server.SetHtml("/portal.ab");
    auto local = Web::GetAssetBundle(FileUrl(packaged + "/AB/Android/amy_1a2b.ab"), 2);
    auto portal = Web::GetAssetBundle(server.Url("/portal.ab"), 2);
    ASSERT_TRUE(Pump(local));
    ASSERT_TRUE(Pump(portal));
    ASSERT_EQ(local->result(), WebResult::Success) << local->error();
    ASSERT_TRUE(local->assetBundle());
    // The bundle is found under the name stored in it, "Amy", and not under its file name
    // "amy_1a2b".
    EXPECT_EQ(AssetBundle::FindLoaded("Amy"), local->assetBundle());
    EXPECT_EQ(local->assetBundle()->LoadAsset<TextAsset>("Amy")->text(), "{\"hair\": 3}");
    EXPECT_EQ(portal->result(), WebResult::DataError);
    EXPECT_EQ(portal->assetBundle(), nullptr);
    EXPECT_TRUE(log.Contains("Bundle: cannot open the bundle from " + server.Url("/portal.ab")));

    // A second copy of a loaded bundle is refused until the first is unloaded.
    auto again = Web::GetAssetBundle(FileUrl(packaged + "/AB/Android/amy_1a2b.ab"), 2);
    // local still has the first copy loaded, so this request reads its file without trouble and
    // fails only when the bundle is opened.
    ASSERT_TRUE(Pump(again));
    EXPECT_EQ(again->result(), WebResult::DataError);
    EXPECT_NE(again->error().find("loaded already"), std::string::npos);
}

TEST_F(WebTest, ARuntimeThatEndsWithRequestsInFlightShutsDownCleanly) {
    server.SetFile("/held.txt", "never delivered");
    server.Hold("/held.txt");
    WriteFile(packaged + "/a.txt", ToBytes("local"));
    // The long timeout matters: the held request must still be running when the runtime ends, so
    // that the reset is what stops it and not a timeout.
    auto remote = Web::Get(server.Url("/held.txt"), 30);
    auto local = Web::Get("file://" + packaged + "/a.txt", 2);
    ASSERT_TRUE(server.WaitForRequestCount("/held.txt", 1));
    runtime_.reset();  // joins the transfer thread and the worker; nothing reaches a dead runtime
    EXPECT_FALSE(remote->isDone());
    runtime_ = std::make_unique<Runtime>();
    // Frames of the new runtime must not complete a request that belonged to the old one, nor
    // count it as pending.
    Frames(2);
    EXPECT_FALSE(remote->isDone());
    EXPECT_EQ(Web::pendingCount(), 0);
}

// Every kind of request takes at most the reply size its caller names: a reply that announces
// more is refused before its body is read (the truncated reply announces its whole size but
// sends little: read, it would end as a cut connection), and a reply within the limit is taken.
TEST_F(WebTest, AReplyOverItsRequestsLimitIsRefused) {
    const std::string big(64 << 10, 'x');
    server.SetFile("/big.txt", big);
    // Announces 8388608 bytes but sends 1000, fewer than the limit of 4096. Counting received
    // bytes would never trip the limit, so only the announced size can cause the DataError.
    server.SetFile("/announced.txt", std::string(8 << 20, 'y'));
    server.SetTruncate("/announced.txt", 1000);
    constexpr size_t kLimit = 4096;
    using Make = std::function<std::shared_ptr<WebRequest>(const std::string& url, size_t limit)>;
    // Gives the different calls one signature, so the same checks run over each kind. A new kind
    // of request needs only another entry here.
    const std::pair<const char*, Make> kinds[] = {
        {"Get", [](const std::string& url, size_t limit) { return Web::Get(url, 5, limit); }},
        {"GetAsset",
         [](const std::string& url, size_t limit) { return Web::GetAsset<TextAsset>(url, 5, limit); }},
        {"GetAssetBundle",
         [](const std::string& url, size_t limit) { return Web::GetAssetBundle(url, 5, limit); }},
        {"BundleCache",
         [](const std::string& url, size_t limit) -> std::shared_ptr<WebRequest> {
             return BundleCache::LoadFromCacheOrDownload(url, 1, 5, {}, limit);
         }},
        {"Post",
         [](const std::string& url, size_t limit) {
             WebPostOptions options;
             // Post takes its limit through the options and not as an argument of its own.
             options.maxBodyBytes = limit;
             return Web::Post(url, "{}", 5, options);
         }},
    };
    for (const auto& [kind, make] : kinds) {
        for (const char* path : {"/big.txt", "/announced.txt"}) {
            SCOPED_TRACE(std::string(kind) + " " + path);
            auto request = make(server.Url(path), kLimit);
            ASSERT_TRUE(Pump(request));
            EXPECT_EQ(request->result(), WebResult::DataError) << request->error();
            EXPECT_NE(request->error().find("larger than 4096 bytes"), std::string::npos) << request->error();
            EXPECT_TRUE(request->bytes().empty());
        }
        SCOPED_TRACE(kind);
        // The limit equals the body's size, 65536 bytes, so this also checks that a reply of
        // exactly the limit is accepted.
        auto within = make(server.Url("/big.txt"), big.size());
        ASSERT_TRUE(Pump(within));
        // Only the size error is ruled out. A run of x characters is not a bundle, so the bundle
        // kinds may still fail for that reason.
        EXPECT_EQ(within->error().find("larger than"), std::string::npos) << within->error();
    }
    // A file URL keeps to the limit too.
    WriteFile(packaged + "/big.txt", ToBytes(big));
    // The file has 65536 bytes against a limit of 4096, and the outcome is a DataError as it is
    // for a remote reply.
    auto file = Web::Get(FileUrl(packaged + "/big.txt"), 5, kLimit);
    ASSERT_TRUE(Pump(file));
    EXPECT_EQ(file->result(), WebResult::DataError);
    // Without a limit of its own a request takes up to the engine's.
    auto unbounded = Web::Get(server.Url("/big.txt"), 5);
    // Can be read before the request is done, since the limit is settled when the request is made.
    EXPECT_EQ(unbounded->maxBodyBytes(), Web::kMaxBodyBytes);
    ASSERT_TRUE(Pump(unbounded));
    EXPECT_EQ(unbounded->result(), WebResult::Success);
}
