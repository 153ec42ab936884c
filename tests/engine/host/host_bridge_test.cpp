/*
 * Drives the traffic between the game and its host in both directions. Calls and queries go out
 * through Host(), and answers come back as messages that name an object and a method. Posting just
 * queues a message; a later frame delivers it if that pair was allowed, so the tests act, run
 * frames and then read what the Receiver got. Installing a host gives up its ownership, and a raw
 * pointer is kept where a test needs the concrete host's own controls. One host plays back
 * prepared answers, while the other imitates ads, reachability and the photo album.
 */
#include "engine/host/host_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/host/desktop_host.h"
#include "engine/host/scripted_host.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Keeps payloads in order of arrival. OnHost adds a prefix and Callback does not, so the stored
// text also shows which method was called.
struct Receiver : Behaviour {
    std::vector<std::string> got;
    void OnHost(const std::string& payload) { got.push_back("OnHost:" + payload); }
    void Callback(const std::string& payload) { got.push_back(payload); }
};

// Messages carry the method name as text, so both methods are registered under their names at
// load, before a test can post to them.
ENGINE_ON_LOAD {
    MessageTable::Register("OnHost", &Receiver::OnHost);
    MessageTable::Register("Callback", &Receiver::Callback);
}

class HostBridgeTest : public TestSupport::EngineTest {
  protected:
    // The pointer is read before the move, since h is empty afterwards. It stays usable as long as
    // this host is the installed one.
    ScriptedHost* Install() {
        auto h = std::make_unique<ScriptedHost>();
        ScriptedHost* raw = h.get();
        InstallHost(std::move(h));
        return raw;
    }
};

TEST_F(HostBridgeTest, DeliversOnlyAllowedPairsInOrderBetweenFrames) {
    ScriptedHost* host = Install();
    auto* r = SceneObject::Create("PluginMgr")->Add<Receiver>();
    host->AllowMessage("PluginMgr", "OnHost");

    EXPECT_TRUE(host->Post({"PluginMgr", "OnHost", "a"}));
    // True means the message was queued, not that it will arrive. Whether the pair is allowed is
    // decided at delivery, where this one is dropped and logged.
    EXPECT_TRUE(host->Post({"PluginMgr", "Callback", "not allowed"}));
    EXPECT_TRUE(host->Post({"Nobody", "OnHost", "no such object"}));
    EXPECT_TRUE(host->Post({"PluginMgr", "OnHost", "b"}));
    EXPECT_TRUE(r->got.empty()) << "nothing is delivered inside Post";

    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:a", "OnHost:b"}));
    EXPECT_TRUE(log.Contains("dropped a message nobody may receive: PluginMgr.Callback"));
    // Dropped messages leave the queue as well, so they are not tried again on the next frame.
    EXPECT_EQ(host->queuedCount(), 0u);
}

TEST_F(HostBridgeTest, RefusesOversizedPayloads) {
    ScriptedHost* host = Install();
    // The limit itself is allowed: a payload of kMaxPayload characters is queued, and one
    // character more is refused.
    EXPECT_FALSE(host->Post({"A", "B", std::string(HostBridge::kMaxPayload + 1, 'x')}));
    EXPECT_TRUE(host->Post({"A", "B", std::string(HostBridge::kMaxPayload, 'x')}));
}

TEST_F(HostBridgeTest, ScriptedHostRecordsCallsAndRepliesAfterFrames) {
    ScriptedHost* host = Install();
    auto* r = SceneObject::Create("Finish")->Add<Receiver>();
    host->AllowMessage("Finish", "OnHost");
    // The reply is set up before the call that triggers it. With a delay of 3 it is still held
    // back after three frames and arrives in the fourth.
    host->ReplyTo(HostTarget::Activity, "showScorePop", {"Finish", "OnHost", "done"}, 3);
    host->Call({HostTarget::Activity, "showScorePop", {std::vector<std::string>{"Lip", "100"}}});

    ASSERT_EQ(host->CountCalls("showScorePop"), 1);
    // std::get throws if the argument was recorded as another type, so this also checks that the
    // call kept its string array.
    auto arg = std::get<std::vector<std::string>>(host->CallsTo("showScorePop")[0].args.at(0));
    EXPECT_EQ(arg, (std::vector<std::string>{"Lip", "100"}));
    Frames(3);
    EXPECT_TRUE(r->got.empty());
    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:done"}));
}

TEST_F(HostBridgeTest, MissingTargetAnswersNothing) {
    ScriptedHost* host = Install();
    host->Answer(HostTarget::AdsManager, "hasRewardVideo", true);
    EXPECT_TRUE(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}));
    // An absent target wins over an answer already prepared for it. The last query has no prepared
    // answer and gives an empty string.
    host->SetTargetPresent(HostTarget::AdsManager, false);
    EXPECT_FALSE(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}));
    EXPECT_EQ(Host().QueryString({HostTarget::Utilities, "getVerName", {}}), "");
}

TEST_F(HostBridgeTest, DesktopRewardedVideoCompletesFailsOrIsUnavailable) {
    // Without a presenter the placeholder ends by itself after its countdown; a video that
    // fails to load fails at once, without opening.
    struct Case {
        DesktopHostSettings::RewardMode mode;
        bool available;
        // What the receiver holds before and after the countdown ends. It is not cleared in
        // between, so late repeats the messages in early.
        std::vector<std::string> early, late;
    };
    using M = DesktopHostSettings::RewardMode;
    for (const Case& c : {Case{M::Complete, true, {"REWARD_OPEN"}, {"REWARD_OPEN", "REWARD_COMPLETE"}},
                          Case{M::Fail, true, {"REWARD_FAILED"}, {"REWARD_FAILED"}},
                          Case{M::Interrupt, true, {"REWARD_OPEN"}, {"REWARD_OPEN", "REWARD_CLOSE"}},
                          Case{M::Unavailable, false, {}, {}}}) {
        DesktopHostSettings s;
        s.rewardMode = c.mode;
        s.rewardSeconds = 0.5;
        auto owned = std::make_unique<DesktopHost>(s);
        DesktopHost* host = owned.get();
        InstallHost(std::move(owned));
        auto* obj = SceneObject::Create("AdsManager");
        auto* r = obj->Add<Receiver>();
        host->AllowMessage("AdsManager", "Callback");

        // A video that will fail is still reported as available; the failure shows up once it is
        // asked to play.
        EXPECT_EQ(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}), c.available);
        if (c.available) {
            Host().Call({HostTarget::AdsManager,
                         "showRewardVideo",
                         {HostHandle{"activity"}, std::string("MainGame")}});
            // The query counts in Complete mode alone, where a video is now playing and no second
            // one may be offered. In the other modes this passes whatever the answer is.
            EXPECT_FALSE(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}) &&
                         c.mode == M::Complete)
                << "one video at a time";
            // The countdown is 0.5 seconds: 0.4 falls before its end, and the further 0.2 brings
            // the total to 0.6, after it.
            FramesFor(0.4);
            EXPECT_EQ(r->got, c.early);
            FramesFor(0.2);
            EXPECT_EQ(r->got, c.late);
        }
        // The next round creates an object of the same name, so this one must be gone for messages
        // to reach the new receiver.
        SceneObject::DestroyImmediate(obj);
    }
}

TEST_F(HostBridgeTest, DesktopPresenterEndsTheVideoAndTheInterstitialAndTheSdkAnswersTheSplash) {
    auto owned = std::make_unique<DesktopHost>(DesktopHostSettings{});
    DesktopHost* host = owned.get();
    InstallHost(std::move(owned));
    std::vector<std::string> presented;
    // Returning true tells the host that the panel is being presented. The video then has no
    // countdown and waits for EndRewardVideo.
    host->SetPanelPresenter([&](const HostCall& call) {
        presented.push_back(call.method);
        return true;
    });
    auto* r = SceneObject::Create("AdsManager")->Add<Receiver>();
    host->AllowMessage("AdsManager", "Callback");

    // These three are answered without the presenter, which is why they are missing from the list
    // checked at the end. One frame delivers the answers in the order of the calls.
    for (const char* m : {"initAds", "loadSplash", "showSplash"})
        Host().Call({HostTarget::AdsManager, m, {HostHandle{"activity"}}});
    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"INIT_SUCCEED", "SPLASH_LOADED", "SPLASH_IMPRESSION"}));
    r->got.clear();

    // The presented video waits for the player however long it takes.
    Host().Call(
        {HostTarget::AdsManager, "showRewardVideo", {HostHandle{"activity"}, std::string("open_diy")}});
    FramesFor(10);
    EXPECT_EQ(r->got, (std::vector<std::string>{"REWARD_OPEN"}));
    EXPECT_TRUE(host->rewardPlaying());
    // False ends the video without the reward, giving REWARD_CLOSE. If the second call were not
    // ignored, a REWARD_COMPLETE would follow and the player would be paid for a closed video.
    host->EndRewardVideo(false);
    host->EndRewardVideo(true);  // nothing is playing any more
    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"REWARD_OPEN", "REWARD_CLOSE"}));
    r->got.clear();

    EXPECT_TRUE(Host().QueryBool({HostTarget::AdsManager, "hasInterstitial", {HostHandle{"activity"}}}));
    Host().Call({HostTarget::AdsManager, "showInterstitial", {HostHandle{"activity"}, std::string("x")}});
    // The interstitial stops being available as soon as it is shown, before a frame has delivered
    // its open message.
    EXPECT_FALSE(Host().QueryBool({HostTarget::AdsManager, "hasInterstitial", {HostHandle{"activity"}}}));
    Frames(1);
    host->EndInterstitial();
    // Ending it twice must give a single INTERSTITIAL_CLOSE.
    host->EndInterstitial();
    Host().Call({HostTarget::AdsManager, "showBanner", {HostHandle{"activity"}, false}});
    // Hiding a banner reaches the presenter but sends no message back, so got ends with
    // BANNER_IMPRESSION.
    Host().Call({HostTarget::AdsManager, "hideBanner", {}});
    Frames(1);
    EXPECT_EQ(r->got,
              (std::vector<std::string>{"INTERSTITIAL_OPEN", "INTERSTITIAL_CLOSE", "BANNER_IMPRESSION"}));
    EXPECT_EQ(presented,
              (std::vector<std::string>{"showRewardVideo", "showInterstitial", "showBanner", "hideBanner"}));
}

TEST_F(HostBridgeTest, DesktopReachabilityIsTheMachinesDefaultRouteUnlessASettingFixesIt) {
    // The texts have the layout of the Linux kernel's route tables, passed in as strings so that
    // the result does not depend on the machine running the test.
    const std::string v4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\n";
    struct Case {
        std::string v4, v6;
        bool reachable;
    };
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
    // This row also has an all-zero destination, but it belongs to the loopback device and carries
    // other flags. Looking at the destination alone would wrongly report a connection.
    const std::string v6LoopbackReject =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
    for (const Case& c : {
             // The first row has a zero destination and mask and counts as a default route. The
             // second names a particular network, so it does not. The third differs from the first
             // just in its flags, 0002 for 0003, and is refused for the missing low bit. A default
             // route in either table is enough, and text that cannot be parsed counts as none.
             Case{v4Header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\n", "", true},
             Case{v4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\n", "", false},
             Case{v4Header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\n", "", false},
             Case{v4Header, v6Default, true},
             Case{v4Header, v6LoopbackReject, false},
             Case{"", "", false},
             Case{"garbage", "more garbage\n\n", false},
         })
        EXPECT_EQ(DesktopHost::HasDefaultRoute(c.v4, c.v6), c.reachable) << c.v4 << c.v6;

    // A fixed setting overrides the machine's real routes, so both outcomes can be checked on a
    // machine with or without a network.
    DesktopHostSettings s;
    s.network = DesktopHostSettings::Network::Offline;
    DesktopHost offline(s);
    EXPECT_FALSE(offline.InternetReachable());
    s.network = DesktopHostSettings::Network::Online;
    DesktopHost online(s);
    EXPECT_TRUE(online.InternetReachable());
    ScriptedHost scripted;
    EXPECT_TRUE(scripted.InternetReachable());
    scripted.SetInternetReachable(false);
    EXPECT_FALSE(scripted.InternetReachable());
}

TEST_F(HostBridgeTest, DesktopSaveToAlbumCopiesAndAnswers) {
    DesktopHostSettings s;
    s.picturesDir = temp.File("Pictures");
    InstallHost(std::make_unique<DesktopHost>(s));
    auto* r = SceneObject::Create("PluginMgr")->Add<Receiver>();
    Host().AllowMessage("PluginMgr", "OnHost");
    std::string photo = temp.File("photo_1.jpg");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // it is saved.
    std::ofstream(photo) << "jpeg";

    // Runs one frame after the call because the answer comes back as a message. The payload is 0
    // for a finished copy and 1 for a failed one.
    auto save = [&](const std::string& path) {
        Host().Call(
            {HostTarget::Activity,
             "saveToAlbum",
             {std::string("PluginMgr"), std::string("OnHost"), HostHandle{"context"}, path, int32_t{0}}});
        Frames(1);
    };
    save(photo);
    save(temp.File("missing.jpg"));
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:0", "OnHost:1"}));
    EXPECT_TRUE(std::filesystem::exists(temp.File("Pictures/photo_1.jpg")));

    // A picture of that name in the album stays as it is: later copies take the next free names.
    std::ofstream(temp.File("Pictures/photo_1.jpg"), std::ios::trunc) << "the player's own";
    std::ofstream(photo, std::ios::trunc) << "jpeg 2";
    save(photo);
    std::ofstream(photo, std::ios::trunc) << "jpeg 3";
    save(photo);
    auto text = [&](const std::string& name) {
        std::ifstream in(temp.File("Pictures/" + name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text("photo_1.jpg"), "the player's own");
    EXPECT_EQ(text("photo_1-2.jpg"), "jpeg 2");
    EXPECT_EQ(text("photo_1-3.jpg"), "jpeg 3");
    EXPECT_EQ(r->got.back(), "OnHost:0");

    // A copy cut short by a kill lies under a hidden temporary name, never as a photo, and the
    // next save clears it away.
    std::ofstream(temp.File("Pictures/.photo_1.jpg.album-part")) << "jp";
    // A leftover of another photo must be cleared too, not just one that shares the name being
    // saved.
    std::ofstream(temp.File("Pictures/.other.jpg.album-part")) << "j";
    std::ofstream(photo, std::ios::trunc) << "jpeg 4";
    save(photo);
    std::vector<std::string> album;
    for (const auto& e : std::filesystem::directory_iterator(temp.File("Pictures")))
        album.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing. A hyphen sorts
    // before a dot, which puts photo_1.jpg last.
    std::sort(album.begin(), album.end());
    EXPECT_EQ(album,
              (std::vector<std::string>{"photo_1-2.jpg", "photo_1-3.jpg", "photo_1-4.jpg", "photo_1.jpg"}));
    EXPECT_EQ(text("photo_1-4.jpg"), "jpeg 4");
}

TEST_F(HostBridgeTest, DesktopAlbumCopyTakesOnlyRegularFilesFromTheGalleryFolder) {
    namespace fs = std::filesystem;
    DesktopHostSettings s;
    s.picturesDir = temp.File("Pictures");
    // Limits what may be copied to this folder. The files below test ways in which a path can name
    // something else.
    s.albumSourceDir = temp.File("gallery");
    fs::create_directories(s.albumSourceDir);
    InstallHost(std::make_unique<DesktopHost>(s));
    auto* r = SceneObject::Create("PluginMgr")->Add<Receiver>();
    Host().AllowMessage("PluginMgr", "OnHost");
    std::ofstream(temp.File("gallery/photo_2.jpg")) << "jpeg";
    std::ofstream(temp.File("secret.txt")) << "not a photo";
    // The link lies in the gallery and is named like a photo, but its target is outside, so
    // checking the path's text alone would let it through.
    fs::create_symlink(temp.File("secret.txt"), temp.File("gallery/link.jpg"));
    fs::create_directories(temp.File("gallery/folder.jpg"));

    // After the one real photo come a file outside the folder, a path that climbs out with "..",
    // the link, a folder named like a photo, and an empty path.
    for (const std::string& path :
         {temp.File("gallery/photo_2.jpg"), temp.File("secret.txt"), temp.File("gallery/../secret.txt"),
          temp.File("gallery/link.jpg"), temp.File("gallery/folder.jpg"), std::string("")}) {
        Host().Call(
            {HostTarget::Activity,
             "saveToAlbum",
             {std::string("PluginMgr"), std::string("OnHost"), HostHandle{"context"}, path, int32_t{0}}});
        Frames(1);
    }
    // Each refusal is still answered, with 1, so a caller waiting for the result is not left
    // hanging.
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:0", "OnHost:1", "OnHost:1", "OnHost:1", "OnHost:1",
                                                "OnHost:1"}));
    std::vector<std::string> album;
    for (const auto& e : fs::directory_iterator(s.picturesDir)) album.push_back(e.path().filename().string());
    // The refused paths must leave nothing behind, not even a partial copy. With one name
    // expected, no sorting is needed.
    EXPECT_EQ(album, (std::vector<std::string>{"photo_2.jpg"}));
}

}  // namespace
