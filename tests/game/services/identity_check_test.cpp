// The real-name identity check and the age reminder: the signed request against a fixed test
// vector over a loopback HTTPS server with its own certificate, the reply table, the tries a
// day, the stored state, the settings outside the tree, and the panels from their templates.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/core/config_mgr.h"
#include "game/core/game_clock.h"
#include "game/core/util.h"
#include "game/services/anti_addiction_mgr.h"
#include "game/services/certifiction_panel.h"
#include "game/services/identity_request.h"
#include "game/services/service_scene.h"
#include "game/services/service_settings.h"
#include "game/services/warning_panel.h"
#include "tests/game/core/ui_render_fixture.h"
#include "tests/support/loopback_server.h"

namespace {

using Engine::HostTarget;
using TestSupport::LoopbackServer;

// The test vector: a test key (never a real one), a name outside ASCII, an ID ending in X.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kName = "\xE5\xBC\xA0\xE4\xB8\x89";  // 张三
// Eighteen characters, the length the form accepts; the length test uses this number with one
// character taken off, with one added, and an empty field.
constexpr const char* kCardNo = "11010119900307777X";
constexpr const char* kDistinctId = "distinct-7";
// Belongs to exactly this key, name, card number and distinct id. Change any of the four and this
// value must be worked out again, both here and inside kBody.
constexpr const char* kSign = "b7e4b057ca6ae85cfd11d60f7c6c7cc2";
constexpr const char* kBody =
    R"({"packageName":"com.skavelo.glimmerdeck.cn","name":"\u5f20\u4e09","cardNo":"11010119900307777X",)"
    R"("shushuDistinctId":"distinct-7","sign":"b7e4b057ca6ae85cfd11d60f7c6c7cc2"})";
// The birthday plays no part in passing. It is here so that the tests can check that it is neither
// stored nor logged.
constexpr const char* kAdultReply =
    R"({"code":"6000","msg":"ok","records":{"valid":1,"birthday":"19900307","adult":1}})";

// Checks the signature and the body separately, so a mismatch shows which step went wrong. The
// body is given kSign rather than a fresh signature and can fail on its own account only.
TEST(IdentityRequest, TheBodyAndTheSignatureMatchTheTestVector) {
    EXPECT_EQ(IdentityRequest::Sign(kKey, kName, kCardNo, kDistinctId), kSign);
    EXPECT_EQ(IdentityRequest::Body(kName, kCardNo, kDistinctId, kSign), kBody);
    EXPECT_EQ(IdentityRequest::Url("id.example.com", false), "https://id.example.com/anti/identity/check");
    // Text that is not UTF-8 still makes a body (with U+FFFD in its place).
    EXPECT_NE(IdentityRequest::Body("\xFF", kCardNo, "", "").find("\\ufffd"), std::string::npos);
}

// A pass needs the code as the string "6000", valid as the integer 1 and adult as the integer 0 or
// 1. JSON types count: the number 6000, the string "1", true and 1.0 are all refused even though
// they look equal.
TEST(IdentityRequest, OnlyValidOneWithAnIntegerAdultOfZeroOrOnePasses) {
    struct Case {
        const char* reply;
        // Empty means the reply does not pass at all, while 0 is a pass that identifies a minor.
        // The two must not be merged, as a minor's result is a valid answer.
        std::optional<int> adult;
    };
    // Most rows differ from a passing reply in one place, so a failing row names the rule that
    // broke. The last ones cover a missing or null records, a reply that is not an object, one
    // that is not JSON, and an empty one.
    const std::vector<Case> cases = {
        {kAdultReply, 1},
        {R"({"code":"6000","records":{"valid":1,"adult":0}})", 0},
        {R"({"code":"6000","records":{"valid":0,"adult":1}})", std::nullopt},
        {R"({"code":"6001","records":{"valid":1,"adult":1}})", std::nullopt},
        {R"({"code":6000,"records":{"valid":1,"adult":1}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":"1","adult":1}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":1.5,"adult":1}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":1}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":1,"adult":2}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":1,"adult":-1}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":1,"adult":true}})", std::nullopt},
        {R"({"code":"6000","records":{"valid":1,"adult":1.0}})", std::nullopt},
        {R"({"code":"6000","records":null})", std::nullopt},
        {R"({"code":"6000"})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {"<html>gateway</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IdentityRequest::PassingAdult(c.reply), c.adult) << c.reply;
}

TEST(ServiceSettingsForm, KeysAndHostsAreCheckedForTheirForm) {
    EXPECT_TRUE(ServiceSettings::IsSigningKeyForm(kKey));
    // In order: empty, upper-case hex digits, 31 characters, 33 characters, and 32 characters with
    // a "g". The form is therefore exactly 32 lower-case hex digits.
    for (const char* bad : {"", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcde",
                            "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"})
        EXPECT_FALSE(ServiceSettings::IsSigningKeyForm(bad)) << bad;
    for (const char* good : {"id.example.com", "127.0.0.1:8443", "[::1]:9000", "localhost"})
        EXPECT_TRUE(ServiceSettings::IsHostForm(good)) << good;
    // The host is put into an https URL, so a scheme, path, user part, query or space is refused
    // here. A port may be left out, but "host:" with nothing after the colon and 99999, above the
    // highest port 65535, are both refused.
    for (const char* bad : {"", "https://id.example.com", "id.example.com/path", "user@host",
                            "host:", "host:99999", "a b", "host?x=1"})
        EXPECT_FALSE(ServiceSettings::IsHostForm(bad)) << bad;
    EXPECT_TRUE(ServiceSettings::IsLoopbackHost("127.0.0.1:8443"));
    EXPECT_FALSE(ServiceSettings::IsLoopbackHost("10.0.0.1:8443"));
    // An ordinary DNS name may begin with the loopback address, so comparing only the start of the
    // text would wrongly accept this one.
    EXPECT_FALSE(ServiceSettings::IsLoopbackHost("127.0.0.1.example.com"));
}

// Both ends of the range are tested from the inside, and the upper end also from just outside:
// U+9FA5 counts and U+9FA6 does not.
TEST(CertifictionPanelText, ChineseCharactersAreThoseOfTheBasicIdeographBlock) {
    EXPECT_TRUE(CertifictionPanel::isChinese(U'\u4E00'));
    EXPECT_TRUE(CertifictionPanel::isChinese(U'\u9FA5'));
    EXPECT_FALSE(CertifictionPanel::isChinese(U'\u9FA6'));
    EXPECT_FALSE(CertifictionPanel::isChinese(U'A'));
    struct Case {
        const char* text;
        bool chinese;
    };
    // An empty text counts as Chinese, so a caller that needs a name has to test for emptiness
    // itself. One other character, a sequence cut short or Chinese punctuation makes the whole
    // text fail. The literal before "A" is split because A is a hex digit and would otherwise be
    // read as part of the \xA0 escape.
    for (const Case& c : {Case{kName, true}, Case{"", true},
                          Case{"\xE5\xBC\xA0"
                               "A",
                               false},
                          Case{"\xE5\xBC", false} /* cut short */, Case{"\xE3\x80\x82", false} /* 。 */})
        EXPECT_EQ(CertifictionPanel::checkString(c.text), c.chinese) << c.text;
}

// Gives each test a scripted host, a clock it can set, a settings file in the temporary folder and
// a list of the toasts shown. A test writes the settings first, then makes the panel, types,
// submits and waits for the reply.
class IdentityCheckTest : public CoreTesting::UIRenderTest {
  protected:
    IdentityCheckTest() : UIRenderTest("Common") {}
    void SetUp() override {
        UIRenderTest::SetUp();
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        // The raw pointer is taken before the move, since InstallHost takes over the object and
        // `scripted` is empty afterwards.
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        host->Answer(HostTarget::Analytics, "getThinkingDataDistinctId", std::string(kDistinctId));
        // The lambda reads `today` at each call, so a test moves the clock simply by assigning to
        // it.
        Core::GameClock::SetSource([this] { return today; });
        ServiceSettings::SetPath(temp.File("services.json"));
        Util::SetTipsPresenter([this](const std::string& msg) { toasts.push_back(msg); });
    }
    void TearDown() override {
        // The presenter captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        Util::SetTipsPresenter(nullptr);
        ServiceSettings::SetPath("");
        // The configuration is shared by the whole process. Without this reset, the
        // showAntiAddiction switch set by one test would carry over into the next.
        Core::Mgrs::ConfigMgr::Ins().channelConfig = {};
        UIRenderTest::TearDown();
    }
    // The settings file for the loopback server; `trust` hands over its certificate.
    void WriteSettings(const LoopbackServer& server, bool trust, const std::string& key = kKey) {
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete on disk before a panel is made. Without `trust` the certificate path is written
        // as an empty string, though the PEM file is still there.
        std::ofstream(temp.File("cert.pem")) << server.certificatePem();
        std::ofstream(temp.File("services.json"))
            << R"({"identity": {"host": "127.0.0.1:)" << server.port() << R"(", "signingKey": ")" << key
            << R"(",)"
            << R"( "loopbackCertificate": ")" << (trust ? temp.File("cert.pem") : "") << R"("}})";
    }
    // Stands for one start of the game: it reads the stored state again through Init and
    // ShowPanel. Tests call it repeatedly to act out a restart or a new day.
    CertifictionPanel* MakePanel() {
        auto prefab = Engine::Resources::Load<Engine::Prefab>(ServiceScene::kCertifictionPrefab);
        // EXPECT and a null return are used because ASSERT_TRUE can only be used in a function
        // returning void.
        EXPECT_TRUE(prefab);
        if (!prefab) return nullptr;
        auto* panel = Engine::Instantiate(*prefab, canvasObject->transform())->Get<CertifictionPanel>();
        panel->Init();
        panel->ShowPanel();
        Frames(2);
        return panel;
    }
    void Type(CertifictionPanel* panel, const std::string& name, const std::string& cardNo) {
        panel->nameInput->SetText(name);
        panel->idInput->SetText(cardNo);
    }
    // Frames until the panel's check has its answer.
    void AwaitReply(CertifictionPanel* panel) {
        // The wait is bounded to 600 rounds, so a reply that never comes fails the test instead of
        // hanging it. Each round also runs a frame, which gives the panel the chance to take the
        // answer.
        for (int i = 0; i < 600 && panel->isChecking(); ++i) {
            Engine::Web::WaitForRequests(0.05);
            Frames(1);
        }
        // A failure here leaves only this helper; the calling test carries on with its own checks.
        ASSERT_FALSE(panel->isChecking());
    }
    // The panels hide their parts by scaling them to 0, so the scale is what tells. A reference
    // that is empty or whose object is gone counts as not shown.
    static bool Shown(const Engine::Ref<Engine::SceneObject>& o) {
        return o && o->transform()->localScale().x != 0;
    }
    // Besides the values themselves, "cardNo" catches a logged request body and "19900307" a
    // logged reply.
    void ExpectNothingSecretLogged() {
        for (const std::string& line : log.Lines())
            for (const char* secret : {kName, kCardNo, kSign, kKey, "cardNo", "19900307"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    Engine::ScriptedHost* host = nullptr;
    Core::DateTime today{2026, 12, 19, 10, 0, 0};
    std::vector<std::string> toasts;
};

TEST_F(IdentityCheckTest, AnAdultPassesOverHttpsWithTheExactSignedBody) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    server.SetFile(IdentityRequest::kPath, kAdultReply, "application/json");
    WriteSettings(server, true);
    CertifictionPanel* panel = MakePanel();
    ASSERT_TRUE(panel);
    // This reference goes empty when the object is destroyed, which lets the end of the test check
    // that the panel is gone without touching a dead pointer.
    Engine::Ref<Engine::SceneObject> object(panel->sceneObject());
    EXPECT_TRUE(Shown(panel->CertifictionWindow));
    EXPECT_FALSE(Shown(panel->NonAdultTip));

    Type(panel, kName, kCardNo);
    panel->btnSubmit->Press();
    EXPECT_TRUE(Shown(panel->loading));
    AwaitReply(panel);

    EXPECT_EQ(server.RequestCount(IdentityRequest::kPath), 1);
    EXPECT_EQ(server.PostedBody(IdentityRequest::kPath), kBody);
    EXPECT_EQ(server.PostedHeader(IdentityRequest::kPath, "Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(Engine::Prefs::GetInt("Adult", -1), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("PassAntiAddiction", 0), 1);
    // The date is kept as month/day/year with a 12-hour clock. StoredStateReadsSafely shows what
    // happens to a date in another form.
    EXPECT_EQ(Engine::Prefs::GetString("verifyDate"), "12/19/2026 10:00:00 AM");
    // A passed check does not use up one of the day's tries.
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 0);
    EXPECT_FALSE(Shown(panel->loading));
    EXPECT_EQ(panel->nameInput->text(), "") << "the fields are emptied as the panel goes";
    EXPECT_EQ(panel->idInput->text(), "");
    const std::vector<Engine::HostCall> reyun = host->CallsTo("setTrackingEvent");
    ASSERT_EQ(reyun.size(), 1u);
    EXPECT_EQ(reyun[0].args.back(), Engine::HostValue{std::string("event_3")});
    EXPECT_EQ(host->CallsTo("logThinkingDataEvent").size(), 1u);
    FramesFor(0.6);
    EXPECT_FALSE(object) << "the panel slides out and goes";
    // Nothing of the form is kept: only the four keys of the check.
    for (const char* key : {"name", "cardNo", "sign", "birthday"})
        EXPECT_FALSE(Engine::Prefs::HasKey(key)) << key;
    ExpectNothingSecretLogged();
}

TEST_F(IdentityCheckTest, AnUntrustedCertificateIsAFailedTryWithTheNetworkToast) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    server.SetFile(IdentityRequest::kPath, kAdultReply, "application/json");
    WriteSettings(server, false);
    CertifictionPanel* panel = MakePanel();
    Type(panel, kName, kCardNo);
    panel->submit();
    AwaitReply(panel);
    // The TLS handshake fails before any HTTP is sent, so the server counts no request and the
    // personal data never leaves. The try is still counted, unlike with an unusable key.
    EXPECT_EQ(server.RequestCount(IdentityRequest::kPath), 0) << "no request passes an untrusted handshake";
    EXPECT_EQ(toasts, std::vector<std::string>{"No network connection. Please try again later."});
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 1);
    EXPECT_TRUE(Shown(panel->firstTip));
    EXPECT_EQ(Engine::Prefs::GetInt("Adult", -1), -1);
    ExpectNothingSecretLogged();
}

TEST_F(IdentityCheckTest, WithoutAUsableKeyNothingIsSentAndNoTryIsSpent) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    server.SetFile(IdentityRequest::kPath, kAdultReply, "application/json");
    // A missing key and a malformed one must behave alike. The toasts are cleared each round so
    // that the comparison sees one round's message only.
    for (const std::string& key : {std::string(), std::string("NOT-A-KEY")}) {
        toasts.clear();
        WriteSettings(server, true, key);
        CertifictionPanel* panel = MakePanel();
        Type(panel, kName, kCardNo);
        panel->submit();
        Frames(2);
        EXPECT_FALSE(panel->isChecking());
        EXPECT_EQ(toasts, std::vector<std::string>{"No network connection. Please try again later."});
        Engine::SceneObject::Destroy(panel->sceneObject());
        Frames(1);
    }
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 0);
    EXPECT_FALSE(Engine::Prefs::HasKey("verifyDate"));
    // The rejected value must not turn up in the log, even as part of an error message.
    EXPECT_FALSE(log.Contains("NOT-A-KEY"));
}

TEST_F(IdentityCheckTest, AnIdOfAnotherLengthCostsNoTry) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    WriteSettings(server, true);
    CertifictionPanel* panel = MakePanel();
    // 17, 19 and 0 characters around the accepted 18. This check comes before any request, so
    // neither the network nor the day's count is touched.
    for (const char* id : {"11010119900307777", "11010119900307777XX", ""}) {
        Type(panel, kName, id);
        panel->submit();
    }
    // This message goes through the host's own toast and not through the Util presenter, so
    // `toasts` would not show it.
    EXPECT_EQ(host->CountCalls("showToast"), 3);
    EXPECT_EQ(host->CallsTo("showToast")[0].args.back(),
              Engine::HostValue{std::string("Please enter a valid ID number.")});
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_FALSE(panel->isChecking());
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 0);
}

TEST_F(IdentityCheckTest, TwoFailedTriesADayThenTheNextDayAgain) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    // A well-formed reply with valid 0: the exchange itself succeeds, and it is the refused
    // identity that costs the try.
    server.SetFile(IdentityRequest::kPath, R"({"code":"6000","records":{"valid":0,"adult":1}})",
                   "application/json");
    WriteSettings(server, true);
    CertifictionPanel* panel = MakePanel();
    Type(panel, kName, kCardNo);
    panel->submit();
    AwaitReply(panel);
    EXPECT_TRUE(Shown(panel->firstTip));
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 1);
    panel->btnFirstConfirm->Press();
    EXPECT_FALSE(Shown(panel->firstTip));
    panel->submit();
    AwaitReply(panel);
    EXPECT_TRUE(Shown(panel->SecondTip));
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 2);
    panel->SecondConfirm();
    // The count of 2 blocks this submit before a request is made, so the server's count below
    // stays at 2.
    panel->submit();  // a third try the same day: the note at once, nothing sent
    EXPECT_FALSE(panel->isChecking());
    EXPECT_TRUE(Shown(panel->SecondTip));
    EXPECT_EQ(server.RequestCount(IdentityRequest::kPath), 2);
    EXPECT_EQ(Engine::Prefs::GetInt("Adult", -1), -1) << "a failed try writes no identity";

    // A restart the same day keeps the count; the next day starts afresh.
    Engine::SceneObject::Destroy(panel->sceneObject());
    Frames(1);
    MakePanel();
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 2);
    // Only 14 hours and 5 minutes after the first tries, so the reset follows the calendar date
    // and not 24 elapsed hours.
    today = {2026, 12, 20, 0, 5, 0};
    CertifictionPanel* next = MakePanel();
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 0);
    Type(next, kName, kCardNo);
    next->submit();
    EXPECT_TRUE(next->isChecking());
}

TEST_F(IdentityCheckTest, SubmitWaitsForTheCheckUnderWayAndAStoppedCheckAnswersNothing) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    server.SetFile(IdentityRequest::kPath, kAdultReply, "application/json");
    // The server keeps the reply back, so the check is certain to be still under way for the
    // second submit and for the destruction of the panel.
    server.Hold(IdentityRequest::kPath);
    WriteSettings(server, true);
    CertifictionPanel* panel = MakePanel();
    Type(panel, kName, kCardNo);
    panel->submit();
    panel->submit();
    EXPECT_TRUE(log.Contains("a check is under way"));
    // Waits until the request has really arrived; otherwise the panel might be destroyed before
    // anything was sent and the late reply would go untested.
    ASSERT_TRUE(server.WaitForRequestCount(IdentityRequest::kPath, 1));
    Engine::SceneObject::Destroy(panel->sceneObject());
    Frames(1);
    server.Release(IdentityRequest::kPath);
    // The late reply gets time to arrive and frames to be handled in. Had it still reached the
    // panel's handler, Adult would now be 1 and verifyDate would exist.
    Engine::Web::WaitForRequests(5);
    Frames(3);
    EXPECT_EQ(server.RequestCount(IdentityRequest::kPath), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("Adult", -1), -1);
    EXPECT_FALSE(Engine::Prefs::HasKey("verifyDate"));
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 0);
}

TEST_F(IdentityCheckTest, StoredStateReadsSafely) {
    // A verified minor sees the form and the minor note at once.
    Engine::Prefs::SetInt("Adult", 0);
    CertifictionPanel* minor = MakePanel();
    EXPECT_TRUE(Shown(minor->CertifictionWindow));
    EXPECT_TRUE(Shown(minor->NonAdultTip));
    EXPECT_FALSE(Shown(minor->NonFinishTip));
    minor->btnChildQuit->Press();
    EXPECT_TRUE(runtime().quitRequested());

    // A value outside {-1, 0, 1} is not verified.
    Engine::Prefs::SetInt("Adult", 7);
    EXPECT_EQ(addictionData::Adult(), -1);
    CertifictionPanel* unknown = MakePanel();
    EXPECT_TRUE(Shown(unknown->CertifictionWindow));
    EXPECT_FALSE(Shown(unknown->NonAdultTip));
    // Closing the form without a verified identity brings up the unfinished note.
    unknown->Hide();
    EXPECT_TRUE(Shown(unknown->NonFinishTip));

    // A date that does not parse is an earlier day.
    Engine::Prefs::SetInt("verifyTime", 2);
    // The text names the same day as the clock, so if it were understood the count would stay at
    // 2. The reset to 0 shows that it was not parsed.
    Engine::Prefs::SetString("verifyDate", "19.12.2026 10:00");
    MakePanel();
    EXPECT_EQ(Engine::Prefs::GetInt("verifyTime", 0), 0);

    // An adult is never asked again.
    Engine::Prefs::SetInt("Adult", 1);
    CertifictionPanel* adult = MakePanel();
    // MakePanel has called ShowPanel, yet the panel stays at scale 0 for a verified adult.
    EXPECT_EQ(adult->transform()->localScale().x, 0);
}

TEST_F(IdentityCheckTest, TheManagerMakesTheCheckOnlyWhereTheChannelAsksForIt) {
    auto* mgrObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("AntiAddictionMgr");
    mgrObject->transform()->SetParent(canvasObject->transform());
    auto* mgr = mgrObject->Add<AntiAddictionMgr>();
    // The manager is built by hand here, so both templates have to be set before
    // CheckCertification and ShowWarning can make anything from them.
    mgr->cetifictionPrefeb = Engine::Resources::Load<Engine::Prefab>(ServiceScene::kCertifictionPrefab);
    mgr->warningPrefeb = Engine::Resources::Load<Engine::Prefab>(ServiceScene::kWarningPrefab);
    ASSERT_EQ(AntiAddictionMgr::Ins(), mgr);

    // With the channel's switch at its default no panel is made; the same call after the switch is
    // set to 1 makes one.
    mgr->CheckCertification();
    EXPECT_FALSE(mgr->certifiction);
    EXPECT_FALSE(AntiAddictionMgr::IsShowAntiAddiction());
    Core::Mgrs::ConfigMgr::Ins().channelConfig.showAntiAddiction = 1;
    EXPECT_TRUE(AntiAddictionMgr::IsShowAntiAddiction());
    mgr->CheckCertification();
    ASSERT_TRUE(mgr->certifiction);
    EXPECT_TRUE(mgr->certifiction->Get<CertifictionPanel>());
    mgr->SetSystemSwitch(3);
    EXPECT_TRUE(log.Contains("_systemSwitch: 3"));

    // The age reminder slides in and, closed, slides out and goes.
    mgr->ShowWarning();
    ASSERT_TRUE(mgr->warning);
    // A reference of the test's own, so the last check follows the object itself, whatever the
    // manager does with its field.
    Engine::Ref<Engine::SceneObject> warning = mgr->warning;
    auto* panel = warning->Get<WarningPanel>();
    Frames(1);
    EXPECT_GT(panel->movePanel->localPosition().y, 2000) << "it starts above the screen";
    FramesFor(0.6);
    EXPECT_NEAR(panel->movePanel->localPosition().y, 0, 0.5);
    panel->btnClose->Press();
    FramesFor(0.5);
    EXPECT_FALSE(warning);
}

}  // namespace
