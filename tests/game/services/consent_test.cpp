// The privacy agreement and the GDPR dialog, from their built templates: shown at the first
// start until the player agrees, the phone-state permission asked once unless granted, refusal
// closing the game, the links asking the host for their addresses, and the GDPR choice passed
// to the ad SDK. Until the player agrees nothing goes to the ad SDK or the analytics services:
// what the start-up sends is held, sent once on agreeing and dropped on refusing.
#include <gtest/gtest.h>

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
#include "engine/io/text_asset.h"
#include "game/core/gp_localize_mgr.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/ad_mgr.h"
#include "game/services/ads_manager.h"
#include "game/services/consent_gate.h"
#include "game/services/gdpr_mgr.h"
#include "game/services/pravicy_panel.h"
#include "game/services/service_scene.h"
#include "tests/game/core/ui_render_fixture.h"

namespace {

using Engine::HostTarget;
using Engine::HostValue;

constexpr const char* kPhoneState = "android.permission.READ_PHONE_STATE";

class ConsentTest : public CoreTesting::UIRenderTest {
  protected:
    ConsentTest() : UIRenderTest("Common") {}
    void SetUp() override {
        UIRenderTest::SetUp();
        Engine::Prefs::DeleteKey("UserChooseAgree");  // a first start
        ConsentGate::ResetForTests();
        Core::Mgrs::AdMgr::ResetForTests();
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
    }
    // The panel as one start of the game makes it.
    PravicyPanel* StartPanel() {
        auto prefab = Engine::Resources::Load<Engine::Prefab>(ServiceScene::kPravicyPanelPrefab);
        EXPECT_TRUE(prefab);
        if (!prefab) return nullptr;
        Engine::SceneObject* o = Engine::Instantiate(*prefab, canvasObject->transform());
        Frames(2);
        return o->Get<PravicyPanel>();
    }
    void TearDown() override {
        ConsentGate::ResetForTests();
        Core::Mgrs::AdMgr::ResetForTests();
        UIRenderTest::TearDown();
    }
    Engine::ScriptedHost* host = nullptr;
};

TEST_F(ConsentTest, TheFirstStartShowsTheAgreementAndAgreeingAsksOnceAndIsRemembered) {
    PravicyPanel* panel = StartPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsShown());
    ASSERT_TRUE(panel->btnAgree);
    // The labels speak the player's language from the table (English here).
    auto* agreeLabel = panel->btnAgree->transform()->Find("Label")->sceneObject()->Get<Engine::Text>();
    EXPECT_EQ(agreeLabel->text(), "Agree");

    panel->btnAgree->Press();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(Engine::Prefs::GetInt("UserChooseAgree"), 1);
    std::vector<Engine::HostCall> asked = host->CallsTo("requestPermission");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, HostTarget::Utilities);
    EXPECT_EQ(asked[0].args.back(), HostValue{std::string(kPhoneState)});
    EXPECT_FALSE(runtime().quitRequested());

    // The next start shows no agreement.
    Engine::SceneObject::Destroy(panel->sceneObject());
    Frames(1);
    PravicyPanel* next = StartPanel();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->IsShown());
}

// A start whose language table is still being downloaded: the agreement waits unseen and comes
// up, in the player's language, the frame the table is in (never for a player who agreed).
TEST_F(ConsentTest, TheAgreementWaitsUnseenForTheLanguageTable) {
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    ASSERT_TRUE(lang);
    auto table = Engine::Resources::Load<Engine::TextAsset>("Local/MultiLanguage");
    ASSERT_TRUE(table);
    for (bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed on an earlier start" : "a first start");
        Engine::Prefs::SetInt("UserChooseAgree", agreed ? 1 : 0);
        lang->isReady = false;
        PravicyPanel* panel = StartPanel();
        ASSERT_TRUE(panel);
        Frames(3);
        EXPECT_FALSE(panel->IsShown());

        lang->OnInit(table->text());
        Frames(1);
        EXPECT_EQ(panel->IsShown(), !agreed);
        auto* agreeLabel = panel->btnAgree->transform()->Find("Label")->sceneObject()->Get<Engine::Text>();
        EXPECT_EQ(agreeLabel->text(), "Agree");
        ASSERT_TRUE(agreeLabel->font());
        EXPECT_EQ(agreeLabel->font(), lang->CurFont());
        Engine::SceneObject::Destroy(panel->sceneObject());
        Frames(1);
    }
}

TEST_F(ConsentTest, AGrantedPermissionIsNotAskedForAgain) {
    host->Answer(HostTarget::Utilities, "checkPermission", true);
    PravicyPanel* panel = StartPanel();
    ASSERT_TRUE(panel);
    panel->OnClickAgree();
    EXPECT_EQ(host->CountCalls("checkPermission"), 1);
    EXPECT_EQ(host->CountCalls("requestPermission"), 0);
    // Every permission of the list has been handled: a later call asks nothing.
    panel->RequestPermission();
    EXPECT_EQ(host->CountCalls("requestPermission"), 0);
}

TEST_F(ConsentTest, RefusingClosesTheGameAndTheNextStartAsksAgain) {
    PravicyPanel* panel = StartPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->btnRefuse);
    panel->btnRefuse->Press();
    EXPECT_TRUE(runtime().quitRequested());
    EXPECT_EQ(runtime().exitCode(), 0);
    EXPECT_EQ(Engine::Prefs::GetInt("UserChooseAgree"), 0);
    EXPECT_EQ(host->CountCalls("requestPermission"), 0);
    EXPECT_TRUE(panel->IsShown());
}

TEST_F(ConsentTest, TheLinksOpenTheHostsAddressesAndNothingWithoutOne) {
    std::vector<std::string> opened;
    Engine::Application::SetUrlHandler([&](const std::string& url) { opened.push_back(url); });
    host->Answer(HostTarget::Activity, "retrieveUrlForPrivacyPolicy",
                 std::string("https://example.org/privacy"));
    PravicyPanel* panel = StartPanel();
    ASSERT_TRUE(panel);
    panel->btnPrivacyPolicy->Press();
    panel->btnServiceAgreement->Press();  // the host gives no terms address
    Engine::Application::SetUrlHandler(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_TRUE(log.Contains("the host gave no address for retrieveUrlForTermOfUse"));
    EXPECT_TRUE(panel->IsShown());
}

TEST_F(ConsentTest, TheGDPRChoiceReachesTheAdSDKAndTheDialogGoes) {
    ZorbSDK::AdsManager::Ensure();
    auto prefab = Engine::Resources::Load<Engine::Prefab>(ServiceScene::kGDPRDialogPrefab);
    ASSERT_TRUE(prefab);
    Engine::SceneObject* o = Engine::Instantiate(*prefab, canvasObject->transform());
    Frames(1);
    GDPRmgr* gdpr = o->Get<GDPRmgr>();
    ASSERT_TRUE(gdpr);
    EXPECT_EQ(GDPRmgr::instance, gdpr);
    ASSERT_TRUE(gdpr->GDPRDialog);
    EXPECT_EQ(gdpr->GDPRDialog->transform()->localScale().x, 0) << "nothing shows the dialog by itself";

    for (bool choice : {true, false}) {
        gdpr->ShowDialog();
        EXPECT_EQ(gdpr->topText->text(), "Your privacy matters to us");
        EXPECT_EQ(gdpr->btnText->text(), "Agree");
        EXPECT_EQ(gdpr->GDPRDialog->transform()->localScale().x, 1);
        host->ClearCalls();
        (choice ? gdpr->btnAgree : gdpr->btnDecline)->Press();
        std::vector<Engine::HostCall> sent = host->CallsTo("agreeGDPR");
        ASSERT_EQ(sent.size(), 1u) << choice;
        EXPECT_EQ(sent[0].target, HostTarget::AdsManager);
        EXPECT_EQ(sent[0].args, std::vector<HostValue>{choice});
        EXPECT_EQ(gdpr->GDPRDialog->transform()->localScale().x, 0);
    }
}

// What the start-up sends to the services before the player's answer, as the host hears it.
std::vector<std::string> ServiceCalls(const Engine::ScriptedHost& host) {
    std::vector<std::string> out;
    for (const auto& record : host.calls()) {
        const Engine::HostCall& c = record.call;
        const bool service = c.target == HostTarget::Analytics || c.target == HostTarget::AdsManager ||
                             (c.target == HostTarget::Activity && c.method == "logFirebaseEvent");
        if (!service || record.query) continue;
        std::string line = c.method;
        if (!c.args.empty()) line += " " + Engine::DescribeHostValue(c.args.front());
        out.push_back(line);
    }
    return out;
}

TEST_F(ConsentTest, NothingReachesTheServicesBeforeAgreeingAndTheHeldCallsGoOutOnce) {
    PravicyPanel* panel = StartPanel();
    ASSERT_TRUE(panel);
    ZorbSDK::AdsManager::Ensure().Init();
    Core::Mgrs::AdMgr::Ins().InitAds();
    Frames(2);  // the 5 s timer's first round, too
    EXPECT_TRUE(ServiceCalls(*host).empty()) << ::testing::PrintToString(ServiceCalls(*host));
    EXPECT_FALSE(Engine::Prefs::HasKey("FirstEnter")) << "marked before the property went out";
    EXPECT_FALSE(Engine::Prefs::HasKey("DaDianGrade1"));

    panel->btnAgree->Press();
    const std::vector<std::string> sent = ServiceCalls(*host);
    ASSERT_EQ(sent.size(), 6u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[0].rfind("initAds", 0), 0u);
    EXPECT_EQ(sent[1], R"(logThinkingDataEvent "app_open")");
    EXPECT_EQ(sent[2].rfind(R"(setThinkingDataUserProperty "{"in_date")", 0), 0u) << sent[2];
    EXPECT_EQ(sent[5], R"(logThinkingDataEvent "level")");
    EXPECT_EQ(Engine::Prefs::GetString("FirstEnter"), "true");
    EXPECT_EQ(Engine::Prefs::GetInt("DaDianGrade1"), 1);
    EXPECT_EQ(ConsentGate::heldCount(), 0u);

    // Agreed now: later events go straight out, and nothing held goes out a second time.
    host->ClearCalls();
    ConsentGate::Agreed();
    Core::Mgrs::AdMgr::Ins().GradeDaDian();
    ZorbSDK::AdsManager::Ensure().Init();
    EXPECT_EQ(ServiceCalls(*host).size(), 1u) << ::testing::PrintToString(ServiceCalls(*host));
}

TEST_F(ConsentTest, DecliningDropsEverythingHeldAndTheNextStartSendsTheFirstStartsEventsAgain) {
    PravicyPanel* panel = StartPanel();
    ASSERT_TRUE(panel);
    ZorbSDK::AdsManager::Ensure().Init();
    Core::Mgrs::AdMgr::Ins().InitAds();
    EXPECT_GT(ConsentGate::heldCount(), 0u);
    panel->btnRefuse->Press();
    Frames(1);
    EXPECT_TRUE(ServiceCalls(*host).empty()) << ::testing::PrintToString(ServiceCalls(*host));
    EXPECT_EQ(ConsentGate::heldCount(), 0u);
    EXPECT_FALSE(Engine::Prefs::HasKey("FirstEnter"));
    EXPECT_FALSE(Engine::Prefs::HasKey("DaDianGrade1"));

    // A later start where the player agrees: "in_date" and "level" are sent after all.
    Engine::Prefs::SetInt("UserChooseAgree", 1);
    ConsentGate::Agreed();
    Core::Mgrs::AdMgr::Ins().GradeDaDian();
    EXPECT_EQ(ServiceCalls(*host), std::vector<std::string>{R"(logThinkingDataEvent "level")"});
}

TEST_F(ConsentTest, TheGateHoldsAtMostItsLimit) {
    for (size_t i = 0; i < ConsentGate::kMaxHeld + 10; ++i)
        ConsentGate::Send(
            Engine::HostCall{HostTarget::Analytics, "logThinkingDataEvent", {std::string("e")}});
    EXPECT_EQ(ConsentGate::heldCount(), ConsentGate::kMaxHeld);
    EXPECT_TRUE(log.Contains("later calls are dropped"));
    Engine::Prefs::SetInt("UserChooseAgree", 1);
    ConsentGate::Agreed();
    EXPECT_EQ(host->CountCalls("logThinkingDataEvent"), static_cast<int>(ConsentGate::kMaxHeld));
}

}  // namespace
