// The photo booth (CaptureUI) from its packaged template: what opening clears and starts
// (tools and extras gone, the task's background, blinking, the host told), the shutter's
// blur-and-flash that opens the result after 2.4 s and then closes the booth (its closing
// step run once, blinking stopped), and the DIY background list (36 buttons, holiday order,
// folding). The result screen's own work is not looked at here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/config_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/host/host_activity_methods.h"
#include "engine/ui/text.h"
#include "game/makeover/bg_select_btn.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/role_bg_control.h"
#include "game/makeover/step_select_panel.h"
#include "game/makeover/steps_description_ui.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"
#include "game/makeover/wink_mgr.h"
#include "game/screens/capture_ui.h"
#include "game/screens/main_ui.h"
#include "game/screens/role_finish_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Core::Base::UI::UIArgs;
using Engine::SceneObject;
using VivoZa::Scripts::WinkMgr;
using VivoZa::Scripts::UI::BGSelectBtn;
using VivoZa::Scripts::UI::RoleBGControl;

namespace {

class CaptureUITest : public ScreensTesting::ScreensTest {
  protected:
    CaptureUITest() {
        MakeoverLinks::ResetForTests();
        MakeoverLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                       const MakeoverLinks::EventParams& p) {
            events.push_back(name);
            for (const auto& [key, value] : p)
                if (key == "pos") pos = std::get<std::string>(value);
        };
        Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 2;

        auto* stage = SceneObject::Create("Stage");
        levelBase = SceneObject::Create("LevelBase", stage->transform());
        character = SceneObject::Create("Ava", levelBase->transform());
        SceneObject::Create("Sticker", levelBase->transform());
        toolParent = SceneObject::Create("ToolParent");
        SceneObject::Create("KouHong", toolParent->transform());
        rayMask = SceneObject::Create("RayMask");
        rayMask->SetActive(false);
        auto* controllerObject = SceneObject::Create("CanvasController");
        controller = controllerObject->Add<CanvasController>();
        controller->curLevelBase = levelBase->transform();
        controller->toolParent = toolParent->transform();
        controller->RayMask = rayMask;
        controller->uiCanvas = canvasObject->transform();
        controller->curCharacterName = "Ava";
        // A character that can blink.
        controller->globalLayer->sbijmRight =
            SceneObject::Create("sbijmRight", character->transform())->Add<Engine::SpriteRenderer>();

        auto* bgCanvas = SceneObject::CreateWith<Engine::RectTransform>("StageBGCanvas");
        auto* bgImage = SceneObject::CreateWith<Engine::RectTransform>("RoleBG", bgCanvas->transform())
                            ->Add<Engine::Image>();
        stageBG = bgCanvas->Add<RoleBGControl>();
        stageBG->imgRoleBG = bgImage;
        stageBG->OnInit();
    }
    ~CaptureUITest() override {
        WinkMgr::Ins().StopWink();
        MakeoverLinks::ResetForTests();
        Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 0;
    }

    static bool Shown(Engine::Component* c) { return c && c->transform()->localScale().x > 0.5f; }
    CaptureUI* Booth() { return mgr->GetUI<CaptureUI>(); }
    CaptureUI* OpenAfterLastLevel() {
        auto* booth = mgr->OnOpen<CaptureUI>(UIArgs::Of([this] { ++finished; }));
        Frames(1);
        return booth;
    }
    CaptureUI* OpenDIY() {
        controller->isDIY = true;
        auto* booth = mgr->OnOpen<CaptureUI>();
        Engine::Resources::WaitForAsyncLoads();
        Frames(3);
        return booth;
    }

    SceneObject* levelBase = nullptr;
    SceneObject* character = nullptr;
    SceneObject* toolParent = nullptr;
    SceneObject* rayMask = nullptr;
    CanvasController* controller = nullptr;
    RoleBGControl* stageBG = nullptr;
    std::vector<std::string> events;
    std::string pos = "unset";
    int finished = 0;
};

TEST_F(CaptureUITest, OpeningClearsTheStageAndStartsBlinking) {
    CaptureUI* booth = OpenAfterLastLevel();
    ASSERT_TRUE(booth);
    EXPECT_FALSE(booth->IsCache());
    EXPECT_EQ(levelBase->transform()->childCount(), 1) << "only the character stays on stage";
    EXPECT_EQ(levelBase->transform()->GetChild(0)->sceneObject(), character);
    EXPECT_EQ(toolParent->transform()->childCount(), 0);
    EXPECT_TRUE(WinkMgr::Ins().IsWinking());
    ASSERT_EQ(host->CountCalls("showCaptureUI"), 1);
    std::string why;
    EXPECT_TRUE(Engine::HostActivityMethods::Matches(host->CallsTo("showCaptureUI")[0], &why)) << why;
    EXPECT_EQ(events, std::vector<std::string>{"opentool"});
    // Outside DIY the background is the task's and cannot be changed.
    EXPECT_FALSE(Shown(booth->btnBG.Get()));
    EXPECT_FALSE(Shown(booth->btnReturn.Get()));
    EXPECT_FALSE(Shown(booth->btnTransPanel.Get()));
    Engine::Resources::WaitForAsyncLoads();
    Frames(3);
    EXPECT_TRUE(stageBG->imgRoleBG->color().r > 0.99f && stageBG->imgRoleBG->color().a > 0.99f)
        << "the task's picture was asked for (none packaged here: plain white)";
    // The stage zooms back to its resting framing.
    FramesFor(0.6);
    EXPECT_NEAR(levelBase->transform()->localScale().x, 0.7f, 1e-3f);
}

TEST_F(CaptureUITest, ShutterRunsTheFlashThenOpensTheResultAndCloses) {
    CaptureUI* booth = OpenAfterLastLevel();
    ASSERT_TRUE(booth && booth->btnCapture);
    ASSERT_TRUE(WinkMgr::Ins().IsWinking());
    booth->btnCapture->Press();
    EXPECT_FALSE(WinkMgr::Ins().IsWinking()) << "no blink lands on the photo: her eyes stay open";
    EXPECT_FALSE(booth->btnCapture->interactable()) << "one press only";
    EXPECT_TRUE(booth->isPhotographing());
    EXPECT_TRUE(rayMask->activeSelf()) << "input is blocked during the animation";
    ASSERT_EQ(host->CountCalls("onClickBtnCapture"), 1);
    std::string why;
    EXPECT_TRUE(Engine::HostActivityMethods::Matches(host->CallsTo("onClickBtnCapture")[0], &why)) << why;
    booth->btnCapture->Press();  // ignored while non-interactable
    EXPECT_EQ(host->CountCalls("onClickBtnCapture"), 1);

    FramesFor(0.35);
    EXPECT_NEAR(booth->vagueMat->GetFloat("_Size"), 0.0f, 1e-4f) << "the blur starts 0.4 s after the shutter";
    FramesFor(0.55);  // 0.9 s
    EXPECT_NEAR(booth->vagueMat->GetFloat("_Size"), 5.0f, 0.3f);
    FramesFor(1.2);  // 2.1 s: flashing
    EXPECT_GT(booth->imgFlash->color().a, 0.2f);
    EXPECT_EQ(mgr->GetUI<VivoZa::Scripts::UI::RoleFinishUI>(), nullptr);
    EXPECT_EQ(finished, 0);

    FramesFor(0.4);  // 2.5 s
    EXPECT_NE(mgr->GetUI<VivoZa::Scripts::UI::RoleFinishUI>(), nullptr)
        << "the result (which takes the photo) is open";
    EXPECT_EQ(finished, 1) << "the opener's step runs once, when the booth closes";
    // (the result raises the input blocker again for its own count-up: not looked at here)
    FramesFor(0.5);
    EXPECT_EQ(Booth(), nullptr) << "the booth is destroyed on close";
    EXPECT_EQ(finished, 1);
    EXPECT_NE(std::find(events.begin(), events.end(), "overtool"), events.end());
}

TEST_F(CaptureUITest, ClosingStopsTheBlinkAndReportsTheShownBackground) {
    CaptureUI* booth = OpenAfterLastLevel();
    ASSERT_TRUE(booth);
    stageBG->CancelBGImage();  // the picture was dropped: "pos" is empty
    booth->OnClose();
    EXPECT_FALSE(WinkMgr::Ins().IsWinking());
    EXPECT_EQ(pos, "");
    EXPECT_EQ(finished, 1);
    Frames(1);
    EXPECT_EQ(Booth(), nullptr);
}

TEST_F(CaptureUITest, TheStudioIsHiddenFromTheBoothsOpenToItsClose) {
    auto* studioObject =
        SceneObject::CreateWith<Engine::RectTransform>("RoleStudio", stageBG->sceneObject()->transform());
    auto* studio = studioObject->Add<Engine::Image>();
    studio->SetSprite(Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "StageStudio"));
    stageBG->imgStudio = studio;
    stageBG->CancelBGImage();
    ASSERT_TRUE(studioObject->activeSelf());

    // DIY, the offered backdrop lowered (none): the photo shows the plain colour, as without
    // the studio.
    CaptureUI* booth = OpenDIY();
    ASSERT_TRUE(booth);
    EXPECT_FALSE(studioObject->activeSelf());
    EXPECT_EQ(studio->sprite(), nullptr) << "the booth's backdrop takes the studio's place";
    // The plain look is back: the studio is read again while the booth hides it (this test's
    // content has no studio picture, so the stage keeps its plain colour).
    TestSupport::LogCapture log;
    booth->allBGSelectBtn[0]->OnBodyClick();
    Engine::Resources::WaitForAsyncLoads();
    Frames(2);
    EXPECT_FALSE(studioObject->activeSelf());
    EXPECT_TRUE(log.Contains("no studio picture")) << "the studio was asked for again";
    studio->SetSprite(Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "StageStudio"));
    EXPECT_FALSE(studioObject->activeSelf()) << "the booth still hides it";
    // (Closed as its return button closes it: this stage has no plan whose steps it could start.)
    mgr->OnClose<CaptureUI>();
    Frames(1);
    EXPECT_EQ(Booth(), nullptr);
    EXPECT_TRUE(studioObject->activeSelf()) << "back at the steps, the studio is behind her again";
}

// After the last level nothing shows the studio until the next character's load: its picture
// goes as the booth opens. A DIY booth leads back to the steps: its picture goes with the booth's
// backdrop (the steps after it show that backdrop), and comes back only with the plain look.
TEST_F(CaptureUITest, TheStudioPictureGoesWithTheBoothThatEndsTheMakeover) {
    auto* studio =
        SceneObject::CreateWith<Engine::RectTransform>("RoleStudio", stageBG->sceneObject()->transform())
            ->Add<Engine::Image>();
    auto studioPicture = [] {
        return Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "StageStudio");
    };
    studio->SetSprite(studioPicture());
    stageBG->imgStudio = studio;

    CaptureUI* booth = OpenDIY();
    ASSERT_TRUE(booth);
    EXPECT_EQ(studio->sprite(), nullptr) << "the booth's backdrop takes its place";
    mgr->OnClose<CaptureUI>();  // as its return button closes it
    Frames(1);
    EXPECT_EQ(studio->sprite(), nullptr) << "the steps show the booth's backdrop";

    studio->SetSprite(studioPicture());
    booth = OpenDIY();
    ASSERT_TRUE(booth);
    booth->btnCapture->Press();
    EXPECT_EQ(studio->sprite(), nullptr) << "from the shutter on, only the result follows";

    mgr->OnClose<CaptureUI>();
    Frames(1);
    controller->isDIY = false;
    studio->SetSprite(studioPicture());
    ASSERT_TRUE(OpenAfterLastLevel());
    EXPECT_EQ(studio->sprite(), nullptr);
    EXPECT_FALSE(studio->sceneObject()->activeSelf());
}

TEST_F(CaptureUITest, DiyOffersThirtySixBackgroundsAndAWayBack) {
    CaptureUI* booth = OpenDIY();
    ASSERT_TRUE(booth);
    EXPECT_TRUE(booth->InitFinish);
    EXPECT_EQ(booth->allBGSelectBtn.size(), 36u);
    EXPECT_TRUE(Shown(booth->btnBG.Get()));
    EXPECT_TRUE(Shown(booth->btnReturn.Get()));
    auto* ret = static_cast<Engine::RectTransform*>(booth->btnReturn->transform());
    // Level with the shutter on the other side, clear of her outfit.
    EXPECT_EQ(ret->anchoredPosition(), (Engine::Vector2{107, 800}));
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(booth->allBGSelectBtn[i]->BGIndex, i) << "showHoliday 2: number order";
    // It opens on the row's first backdrop, not on the stage's plain colour.
    BGSelectBtn* first = booth->allBGSelectBtn[0].Get();
    EXPECT_TRUE(first->isSelected);
    EXPECT_EQ(booth->curSelectedBGBtn.Get(), first);

    // The list opens and closes; a tap outside closes it.
    booth->btnBG->Press();
    FramesFor(0.4);
    EXPECT_FALSE(booth->isFoldScrollView);
    EXPECT_TRUE(Shown(booth->btnTransPanel.Get()));
    EXPECT_EQ(ret->anchoredPosition(), (Engine::Vector2{107, 935}));
    EXPECT_NEAR(booth->scrollViewBGTrans->anchoredPosition().y, booth->scrollViewBGTrans->rect().height,
                0.5f);
    booth->btnTransPanel->Press();
    FramesFor(0.4);
    EXPECT_TRUE(booth->isFoldScrollView);
    EXPECT_FALSE(Shown(booth->btnTransPanel.Get()));
    EXPECT_NEAR(booth->scrollViewBGTrans->anchoredPosition().y, -100, 0.5f);

    // Picking a background makes it the booth's selection; closing lowers it again.
    BGSelectBtn* third = booth->allBGSelectBtn[3].Get();
    third->btnBody->Press();
    EXPECT_EQ(booth->curSelectedBGBtn.Get(), third);
    EXPECT_FALSE(first->isSelected) << "the first falls when another is raised";
    booth->OnClose();
    EXPECT_EQ(finished, 0) << "opened without a closing step";
    EXPECT_FALSE(third->isSelected);
}

TEST_F(CaptureUITest, TheDiyBoothOpensOnTheBackdropPickedOnAnEarlierVisit) {
    auto raised = [](CaptureUI* booth) {
        std::vector<int> up;
        for (const auto& b : booth->allBGSelectBtn)
            if (b->isSelected) up.push_back(b->BGIndex);
        return up;
    };
    auto leave = [&](CaptureUI* booth) {
        booth->OnClickBtnReturn();
        Frames(1);
        ASSERT_EQ(Booth(), nullptr);
    };
    CaptureUI* booth = OpenDIY();
    ASSERT_TRUE(booth);
    booth->allBGSelectBtn[3]->btnBody->Press();
    leave(booth);
    EXPECT_EQ(stageBG->BoothPick(), 3) << "behind her while she is styled";

    // Back in the booth: her pick is raised and stays on stage for the photo.
    booth = OpenDIY();
    ASSERT_TRUE(booth);
    EXPECT_EQ(raised(booth), std::vector<int>{3});
    EXPECT_EQ(booth->curSelectedBGBtn->BGIndex, 3);
    EXPECT_EQ(stageBG->BoothPick(), 3) << "the photo is taken on it";

    // Lowered for none: the next visit opens on none.
    booth->allBGSelectBtn[3]->btnBody->Press();
    Frames(1);
    leave(booth);
    booth = OpenDIY();
    ASSERT_TRUE(booth);
    EXPECT_TRUE(raised(booth).empty());
    EXPECT_EQ(stageBG->BoothPick(), RoleBGControl::kNoBackdrop);
    EXPECT_EQ(stageBG->currentSprite(), nullptr);
    leave(booth);

    // A cleared stage (a new character, the home screen) opens on the first again.
    stageBG->CancelBGImage();
    booth = OpenDIY();
    ASSERT_TRUE(booth);
    EXPECT_EQ(raised(booth), std::vector<int>{0});
}

TEST_F(CaptureUITest, TheBoothsHintIsTheStepHintUntilTheShutter) {
    CaptureUI* booth = OpenAfterLastLevel();
    ASSERT_TRUE(booth);
    FramesFor(StepsDescriptionUI::kSlideSeconds + 0.1);
    auto* hint = mgr->GetUI<StepsDescriptionUI>();
    ASSERT_TRUE(hint && hint->activeSelf());
    EXPECT_EQ(hint->descriptionText->text(), lang->GetLocalizedValue(CaptureUI::kHintKey));
    booth->btnCapture->Press();
    FramesFor(StepsDescriptionUI::kSlideSeconds + 0.1);
    EXPECT_FALSE(hint->activeSelf()) << "the hint goes with the shutter, before the photo";
}

TEST_F(CaptureUITest, TheDiyBoothSetsTheStickersSoNoFrameIsInThePhoto) {
    ToolBase::SetMianBuZhuangShiFinished(false);
    ASSERT_TRUE(OpenDIY());
    EXPECT_TRUE(ToolBase::MianBuZhuangShiFinished());
}

TEST_F(CaptureUITest, BackFromTheDiyBoothTheStepStripAndTheHudAreThere) {
    mgr->OnOpen<StepSelectPanel>();
    mgr->OnOpen<VivoZa::Scripts::UI::MainUI>();
    Frames(1);
    mgr->OnClose<StepSelectPanel>();  // the HUD's photo button closes both
    mgr->OnClose<VivoZa::Scripts::UI::MainUI>();
    CaptureUI* booth = OpenDIY();
    ASSERT_TRUE(booth);
    booth->OnClickBtnReturn();
    Frames(1);
    EXPECT_EQ(Booth(), nullptr);
    auto* strip = mgr->GetUI<StepSelectPanel>();
    EXPECT_TRUE(strip && strip->activeSelf()) << "another step can be picked";
    auto* hud = mgr->GetUI<VivoZa::Scripts::UI::MainUI>();
    EXPECT_TRUE(hud && hud->activeSelf());
}

TEST_F(CaptureUITest, ShutterWithTheListOpenFoldsItFirst) {
    CaptureUI* booth = OpenDIY();
    ASSERT_TRUE(booth);
    booth->btnBG->Press();
    FramesFor(0.4);
    ASSERT_FALSE(booth->isFoldScrollView);
    booth->btnCapture->Press();
    EXPECT_TRUE(booth->isFoldScrollView);
    EXPECT_FALSE(Shown(booth->btnTransPanel.Get()));
    EXPECT_TRUE(booth->isPhotographing());
}

TEST_F(CaptureUITest, ListButtonBeforeTheIconsArriveOnlyStopsTheLayout) {
    controller->isDIY = true;
    CaptureUI* booth = mgr->OnOpen<CaptureUI>();
    ASSERT_TRUE(booth);
    ASSERT_FALSE(booth->InitFinish);
    booth->btnBG->Press();
    EXPECT_TRUE(booth->isFoldScrollView);
    EXPECT_FALSE(booth->horizontalLayoutGroup->enabled());
    Engine::Resources::WaitForAsyncLoads();
    Frames(3);
    EXPECT_TRUE(booth->InitFinish);
    EXPECT_TRUE(booth->horizontalLayoutGroup->enabled());
}

TEST_F(CaptureUITest, HolidayBackgroundsFollowShowHoliday) {
    struct Case {
        int showHoliday;
        int firstIndex;
        bool holidayActive;
    };
    for (Case c : {Case{0, 0, false}, Case{1, 35, true}, Case{2, 0, true}}) {
        SCOPED_TRACE(c.showHoliday);
        Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = c.showHoliday;
        CaptureUI* booth = OpenDIY();
        ASSERT_TRUE(booth);
        ASSERT_EQ(booth->allBGSelectBtn.size(), 36u);
        EXPECT_EQ(booth->allBGSelectBtn.front()->BGIndex, c.firstIndex);
        BGSelectBtn* holiday = nullptr;
        int visible = 0;
        for (auto& b : booth->allBGSelectBtn) {
            if (b->BGIndex == 35) holiday = b.Get();
            visible += b->sceneObject()->activeSelf() ? 1 : 0;
        }
        ASSERT_TRUE(holiday);
        EXPECT_EQ(holiday->sceneObject()->activeSelf(), c.holidayActive);
        EXPECT_EQ(visible, c.holidayActive ? 36 : 35);
        EXPECT_EQ(holiday->imgSubscript->activeSelf(), c.showHoliday == 1);
        if (c.showHoliday == 1) {
            EXPECT_EQ(booth->allBGSelectBtn[1]->BGIndex, 0);
        }
        booth->OnClose();
        Frames(1);
    }
}

}  // namespace
