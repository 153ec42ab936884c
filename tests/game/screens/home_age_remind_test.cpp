// The home screen's age reminder: offered (its badge shown) only where the channel record asks
// for the identity check; its button opens the age-reminder panel.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/config_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/screens/home_page_ui.h"
#include "game/services/anti_addiction_mgr.h"
#include "game/services/service_scene.h"
#include "game/services/warning_panel.h"
#include "tests/game/screens/home_chat_fixture.h"

namespace {

class HomeAgeRemindTest : public HomeChatTesting::HomeChatTest {
  protected:
    // The channel record lives in a singleton that outlasts the test, so the switch is put back
    // here; otherwise it would stay on for the tests that follow.
    ~HomeAgeRemindTest() override { Core::Mgrs::ConfigMgr::Ins().channelConfig = {}; }
    // A badge can be hidden by a scale of 0 or by being inactive, so it counts as shown only when
    // neither holds.
    static bool Shown(const Engine::Ref<Engine::SceneObject>& o) {
        return o && o->transform()->localScale().x != 0 && o->activeSelf();
    }
};

TEST_F(HomeAgeRemindTest, WithoutTheChannelsSwitchNoBadgeShows) {
    HomePageUI* home = mgr->OnOpen<HomePageUI>();
    Frames(2);
    ASSERT_TRUE(home->viewAgeRemind);
    EXPECT_FALSE(Shown(home->viewAgeRemind));
}

TEST_F(HomeAgeRemindTest, WithTheChannelsSwitchTheBadgeOpensTheAgeReminder) {
    // Set before the home opens, since the badge is checked right after the opening.
    Core::Mgrs::ConfigMgr::Ins().channelConfig.showAntiAddiction = 1;
    auto* mgrObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("AntiAddictionMgr");
    auto* anti = mgrObject->Add<AntiAddictionMgr>();
    // The manager is built by hand here, so it needs its warning prefab before the button can open
    // the panel.
    anti->warningPrefeb = Engine::Resources::Load<Engine::Prefab>(ServiceScene::kWarningPrefab);
    HomePageUI* home = mgr->OnOpen<HomePageUI>();
    Frames(2);
    EXPECT_TRUE(Shown(home->viewAgeRemind));
    EXPECT_EQ(home->ageRemindLift, 0) << "the home template keeps its buttons where they are";
    home->btnAgeRemind->Press();
    // The press runs the whole path at once, with no frame in between.
    ASSERT_TRUE(anti->warning);
    EXPECT_TRUE(anti->warning->Get<WarningPanel>());
}

}  // namespace
