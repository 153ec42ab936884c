#pragma once
// Fixture for the game's core tests: a fresh runtime (EngineTest) with a GameRoot object to
// host the process singletons' routines, fresh singletons and settings, a preference store and
// persistent folder inside the test's TempDir (the privacy agreement already agreed to), and a
// fixed calendar clock. The links' hook tables are given back as the test found them, and the
// pages prewarms hold are let go, so no test depends on what an earlier one left.
#include <gtest/gtest.h>

#include "game/core/app_const.h"
#include "game/core/event_mgr.h"
#include "game/core/game_clock.h"
#include "game/core/game_root.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"
#include "game/core/object_pool.h"
#include "game/core/startup_steps.h"
#include "game/core/timer_mgr.h"
#include "game/core/tween_settings.h"
#include "game/core/ui_mgr.h"
#include "game/core/user_data_model.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "tests/support/engine_test.h"

namespace CoreTesting {

inline void ResetProcessState() {
    Core::EventMgr::ResetForTests();
    Core::Mgrs::TimerMgr::ResetForTests();
    ObjectPool::ResetForTests();
    VivoZa::Scripts::UserDataModel::ResetForTests();
    Core::StartupSteps::ClearForTests();
    VivoZa::Scripts::AppConst::ResetForTests();
    Engine::Application::ResetForTests();
    Core::TweenSettings::SetSafeMode(true);
    Core::GameClock::SetSource({});
}

// A screen manager with every screen's packaged template, opening its screens under `canvas`.
inline Core::Mgrs::UIMgr* AddScreenMgr(Engine::Transform* canvas) {
    auto* mgr = Engine::SceneObject::Create("UIMgr")->Add<Core::Mgrs::UIMgr>();
    for (int i = 0; i < Core::kScreenTypeCount; ++i) {
        auto type = static_cast<Core::ScreenType>(i);
        mgr->TemplateField(type) = Core::DefaultScreenTemplatePath(type);
    }
    mgr->uiCanvas = canvas;
    mgr->OnInit();
    return mgr;
}

class CoreTest : public TestSupport::EngineTest {
  protected:
    static constexpr Core::DateTime kNow{2026, 12, 17, 17, 12, 16};

    CoreTest()
        : screenHooks_(ScreenLinks::hooks()),
          modelHooks_(ModelLinks::hooks()),
          makeoverHooks_(MakeoverLinks::hooks()) {
        ResetProcessState();
        now = kNow;
        Core::GameClock::SetSource([this] { return now; });
        Engine::Paths::SetPersistent(temp.path());
        Engine::Prefs::Open(temp.File("prefs.db"));
        AgreeToPrivacy();
        rootObject = Engine::SceneObject::Create("GameRoot");
        root = rootObject->Add<GameRoot>();
    }
    ~CoreTest() override {
        // A scene or a screen a test made leaves its hooks and the pages its prewarms hold in
        // process-wide tables: the next test finds them as this one did.
        Core::Mgrs::UIMgr::ReleaseAheadLoads();
        ScreenLinks::hooks() = screenHooks_;
        ModelLinks::hooks() = modelHooks_;
        MakeoverLinks::hooks() = makeoverHooks_;
        Engine::Prefs::Close();
        ResetProcessState();
    }

    // The player has agreed to the privacy agreement, as on every start after the first one:
    // the ad and analytics services hear what the game sends. Tests of a first start delete
    // the key again.
    static void AgreeToPrivacy() { Engine::Prefs::SetInt("UserChooseAgree", 1); }

    Core::DateTime now;
    Engine::SceneObject* rootObject = nullptr;
    GameRoot* root = nullptr;

  private:
    ScreenLinks::Hooks screenHooks_;
    ModelLinks::Hooks modelHooks_;
    MakeoverLinks::Hooks makeoverHooks_;
};

}  // namespace CoreTesting
