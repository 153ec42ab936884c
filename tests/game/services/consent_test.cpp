// The privacy agreement and the GDPR dialog, from their built templates: shown at the first
// start until the player agrees, the phone-state permission asked once unless granted, refusal
// closing the game, the links asking the host for their addresses, and the GDPR choice passed
// to the ad SDK.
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
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/ads_manager.h"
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

}  // namespace
