/*
 * Exercises two developer helpers inside real frames: a test button whose drawing is handed to a
 * replaceable callback, and an object that wipes the preference store. The button tests install a
 * counting callback, step frames, and compare the number of draws with the environment and the
 * enabled flag. The wipe test drives its object by message and then checks the store and the
 * active scene.
 */
#ifdef GD_DEV_TOOLS
#include <gtest/gtest.h>

#include "game/core/btn_delete_all_prefs.h"
#include "game/core/gui_test_mgr.h"
#include "tests/game/core/core_fixture.h"

using Core::Mgrs::GUITestMgr;
using Engine::SceneObject;

namespace {

class DevToolsTest : public CoreTesting::CoreTest {
  protected:
    // The drawers installed below capture locals of a test body by reference, so the process-wide
    // callback is emptied before another test can draw through it.
    ~DevToolsTest() override { GUITestMgr::SetButtonDrawer({}); }
};

TEST_F(DevToolsTest, TestButtonDrawsOnlyInDevAndAddsToTheEcpmTotal) {
    int draws = 0;
    GUITestMgr::Button seen;
    GUITestMgr::SetButtonDrawer([&](const GUITestMgr::Button& b) {
        ++draws;
        seen = b;
        return true;  // pressed on every pass
    });
    SceneObject::Create("GUITest")->Add<GUITestMgr>();
    Frames(3);
    EXPECT_EQ(draws, 0) << "Production draws nothing";
    EXPECT_FLOAT_EQ(VivoZa::Scripts::UserDataModel::Ins().TotalEcpm(), 0.0f);

    root->environment = GameRoot::Environment::Dev;
    Frames(2);
    // Two Dev frames give two draws, each counted as a press worth 100, so the total goes 0, 100,
    // 200.
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(seen.rect, (Engine::Rect{50, 50, 400, 100}));
    EXPECT_EQ(seen.label, "开始");
    EXPECT_EQ(GUITestMgr::Button::FontSize(1079), 53);
    EXPECT_FLOAT_EQ(VivoZa::Scripts::UserDataModel::Ins().TotalEcpm(), 200.0f);
    EXPECT_TRUE(log.Contains("GUITestMgr: 总Ecpm=100"));
    EXPECT_TRUE(log.Contains("GUITestMgr: 总Ecpm=200"));
}

TEST_F(DevToolsTest, TestButtonStopsDrawingWhenDisabled) {
    int draws = 0;
    // The comma expression counts the draw and then reports "not pressed".
    GUITestMgr::SetButtonDrawer([&](const GUITestMgr::Button&) { return ++draws, false; });
    root->environment = GameRoot::Environment::Dev;
    auto* button = SceneObject::Create("GUITest")->Add<GUITestMgr>();
    Frames(1);
    button->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(draws, 1);
}

TEST_F(DevToolsTest, DeleteAllPrefsWipesTheStoreAndReloadsTheScene) {
    // The scene's button reaches it by the registered message "Active".
    struct Presser : Engine::Behaviour {
        bool pressed = false;
        void Update() override {
            // Sent once, from inside a frame's update; the flag keeps a later update from asking
            // for a second wipe.
            if (!pressed) SendMessage("Active");
            pressed = true;
        }
    };
    Engine::Prefs::SetInt("KouHong", 1);
    Engine::Prefs::SetString("FirstLaunchDate", "12/17/2026 5:12:16 PM");
    auto* object = SceneObject::Create("BtnDeleteAllPrefs");
    object->Add<BtnDeleteAllPrefs>();
    object->Add<Presser>();
    // A tracked reference can be tested after the reload destroys the object, where the raw
    // pointer would dangle.
    Engine::Ref<SceneObject> before(object);
    Frames(1);
    EXPECT_FALSE(Engine::Prefs::HasKey("KouHong"));
    EXPECT_FALSE(Engine::Prefs::HasKey("FirstLaunchDate"));
    EXPECT_FALSE(before) << "the scene was loaded anew";
    ASSERT_NE(runtime().scenes().activeScene(), nullptr);
    EXPECT_EQ(runtime().scenes().activeScene()->name(), "Test");
}

}  // namespace
#endif
