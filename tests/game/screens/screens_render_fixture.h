#pragma once
// The screens drawn by the real renderer from the built content (tests/game/core/ui_render_fixture.h)
// under the start page, with the screen manager holding every screen template and the toast
// layer open. Shared by the screens' render tests and the popups' layout test.
#include <gtest/gtest.h>

#include "engine/io/resources.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/ui_mgr.h"
#include "game/screens/tips_mgr_ui.h"
#include "tests/game/core/ui_render_fixture.h"

namespace ScreensRenderTesting {

using Engine::Color32;
using Engine::SceneObject;

class ScreensRenderTest : public CoreTesting::UIRenderTest {
  protected:
    ScreensRenderTest() : UIRenderTest("Common") {}
    void SetUp() override {
        UIRenderTest::SetUp();
        if (HasFatalFailure()) return;
        auto start = Engine::Resources::Load<Engine::Prefab>("Prefabs/UI/StartPage");
        ASSERT_TRUE(start);
        startPage = Engine::Instantiate(*start, canvasObject->transform());

        mgr = CoreTesting::AddScreenMgr(canvasObject->transform());
        mgr->OnOpen<TipsMgrUI>();
        Frames(2);
    }
    static bool Coral(Color32 c) { return c.r > 220 && c.g < 170 && c.b < 160; }

    SceneObject* startPage = nullptr;
    Core::Mgrs::UIMgr* mgr = nullptr;
};

}  // namespace ScreensRenderTesting
