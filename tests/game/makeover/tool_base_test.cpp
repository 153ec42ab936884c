// The tool base: holiday style filters, drag margins and limits, stage focus with the dotted
// outline, and the eye states over the shared layer binding.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/anim/tween_manager.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/physics/colliders2d.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/links/screen_links.h"
#include "tests/game/makeover/tool_base_fixture.h"

namespace {

using namespace ToolBaseTesting;
using Engine::Vector3;
using EyeState = ToolBase::EyeState;

// Compares with a small tolerance because clamped and tweened positions are float results. Each
// axis is checked on its own, so one failure does not hide the others.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// ---- holiday styles ----

TEST_F(ToolBaseTest, HolidayFiltersByShowHoliday) {
    // The holiday mark "hd" appears once in the middle and once at the start of a name, so a
    // filter that looked only at one of the two places would fail.
    const std::vector<std::string> names = {"kouhong1", "kouhong_hd1", "kouhong2", "hd_kouhong2", "kouhong3"};
    struct Case {
        int showHoliday;
        std::vector<std::string> afterClose, sorted;
    };
    // Only two values have an effect. 0 removes the holiday names and leaves the order alone; 1
    // removes nothing but sorts holiday names to the front, with both groups keeping their own
    // order. Other values, 2 and -1 here, change nothing.
    const std::vector<Case> cases = {
        {0, {"kouhong1", "kouhong2", "kouhong3"}, names},
        {1, names, {"kouhong_hd1", "hd_kouhong2", "kouhong1", "kouhong2", "kouhong3"}},
        {2, names, names},
        {-1, names, names},
    };
    for (const Case& c : cases) {
        // HDClose edits the list it is given, so each case starts from a fresh copy; IconSort
        // returns a new list and can take the shared one.
        std::vector<std::string> list = names;
        ToolBase::HDClose(list, c.showHoliday);
        EXPECT_EQ(list, c.afterClose) << "showHoliday " << c.showHoliday;
        EXPECT_EQ(ToolBase::IconSort(names, c.showHoliday), c.sorted) << "showHoliday " << c.showHoliday;
    }
}

TEST_F(ToolBaseTest, HolidayFiltersOfAToolReadTheConfiguration) {
    BareTool* tool = Tool("KouHong");
    std::vector<std::string> list = {"a_hd", "b", "c_hd", "d", "e"};
    // The member versions take no setting and read it from the configuration at the time of the
    // call. The fixture resets the configuration around each test, so this value does not leak.
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 0;
    tool->HDClose(list);
    EXPECT_EQ(list, (std::vector<std::string>{"b", "d", "e"}));

    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 1;
    EXPECT_EQ(tool->IconSort({"a", "b_hd", "c", "d_hd"}),
              (std::vector<std::string>{"b_hd", "d_hd", "a", "c"}));
}

// ---- InitTool and drag limits ----

TEST_F(ToolBaseTest, InitToolBindsParksAndSetsTheDragMarginByName) {
    // The first six names have a margin of their own that overwrites the 1.5 set below. KouHong
    // has none and keeps 1.5, and so does "huamei", which shows that the match is case-sensitive.
    const std::vector<std::pair<std::string, float>> cases = {
        {"SaiHong", 7},    {"MeiTong", 6}, {"YanYing", 6},    {"YanXian", 5},
        {"JieMaoShua", 5}, {"HuaMei", 9},  {"KouHong", 1.5f}, {"huamei", 1.5f},
    };
    for (const auto& [name, expected] : cases) {
        BareTool* tool = Tool(name);
        tool->downDis = 1.5f;
        // InitTool parks the tool at startPos, so this has to be set before the call. The tool was
        // created elsewhere, which makes the move visible.
        tool->startPos = {21, 11, 0};
        tool->InitTool(nullptr);
        EXPECT_FLOAT_EQ(tool->downDis, expected) << name;
        EXPECT_EQ(tool->layer, controller->globalLayer) << name;
        ExpectNear(tool->transform()->position(), {21, 11, 0}, name);
        EXPECT_FALSE(tool->toolAnimation) << name;

        // Uses a value that is no tool's own margin, so a call that reapplied the margin by name
        // would be noticed.
        tool->downDis = 2;
        tool->changeDownSide(false);
        EXPECT_FLOAT_EQ(tool->downDis, 2) << name << ": false changes nothing";
    }
}

TEST_F(ToolBaseTest, DragAreaClampsByScreenAspect) {
    struct Case {
        const char* what;
        float aspect;
        Vector3 from, to;
    };
    // Orthographic size 10, downDis 6: y in [-4, 10].
    const std::vector<Case> cases = {
        {"narrow screen: x stops at half the size", 0.5f, {8, 0, 3}, {5, 0, 3}},
        {"narrow screen, left", 0.5f, {-8, 0, 0}, {-5, 0, 0}},
        {"wide screen: x may reach 8", 0.75f, {8, 0, 0}, {8, 0, 0}},
        {"wide screen: x stops at 10", 0.75f, {12, 0, 0}, {10, 0, 0}},
        {"exactly 0.6 counts as wide", 0.6f, {9, 0, 0}, {9, 0, 0}},
        {"below the lower margin", 0.75f, {0, -9, 0}, {0, -4, 0}},
        {"above the top", 0.75f, {0, 12, 0}, {0, 10, 0}},
    };
    // The lower limit is the bottom edge plus the margin: -10 + 6 = -4. Sideways the limit is half
    // the size, 5, below aspect 0.6 and the full size, 10, from 0.6 up. The first case also
    // carries z = 3 to show that depth passes through.
    for (const Case& c : cases) ExpectNear(ToolBase::ClampToDragArea(c.from, 6, 10, c.aspect), c.to, c.what);
    // A margin past the top leaves the tool at the top edge, never outside the screen.
    ExpectNear(ToolBase::ClampToDragArea({0, 0, 0}, 25, 10, 0.75f), {0, 10, 0});
}

TEST_F(ToolBaseTest, DragAreaControlUsesTheMainCameraAndTheScreen) {
    SceneObject* cameraObject = SceneObject::Create("Main Camera");
    // The tool finds the camera by this tag; without it the clamp would not run at all.
    cameraObject->SetTag("MainCamera");
    cameraObject->Add<Engine::Camera>()->SetOrthographicSize(10);
    BareTool* tool = Tool("KouHong");
    tool->downDis = 6;

    auto& device = Engine::GraphicsDevice::Instance();
    const int oldWidth = device.width(), oldHeight = device.height();
    // 500 by 1000 is aspect 0.5, so x = 8 is cut to 5 and y = -9 is raised to -10 + 6 = -4.
    device.Resize(500, 1000);
    tool->transform()->SetPosition({8, -9, 1});
    tool->DragAreaControl();
    ExpectNear(tool->transform()->position(), {5, -4, 1}, "aspect 0.5");

    // The same x = 8 is inside the limit at aspect 0.75, where the tool may go as far as 10.
    device.Resize(750, 1000);
    tool->transform()->SetPosition({8, 3, 0});
    tool->DragAreaControl();
    ExpectNear(tool->transform()->position(), {8, 3, 0}, "aspect 0.75");

    // Without a main camera there is no drag area: the tool stays where it is.
    cameraObject->SetActive(false);
    tool->transform()->SetPosition({30, 30, 0});
    tool->DragAreaControl();
    ExpectNear(tool->transform()->position(), {30, 30, 0}, "no camera");
    if (oldWidth > 0 && oldHeight > 0) device.Resize(oldWidth, oldHeight);
}

// ---- focus and the dotted outline ----

TEST_F(ToolBaseTest, FocusOnLayerAlreadyInPlaceCallsBackAndDrawsTheOutlineAtOnce) {
    BareTool* tool = Tool("KouHong");
    SceneObject* mouth = SceneObject::Create("mouth", character->transform());
    mouth->Add<Engine::BoxCollider2D>()->SetSize({2, 1});
    // Focusing brings the target to this offset. With the target already there, the stage has no
    // distance to travel and the whole call completes without a tween.
    mouth->transform()->SetPosition(tool->focusOnLayerOffset);  // the stage is there already

    int called = 0;
    // Starts as true so that the check further down also fails if the callback never runs.
    bool outlineAtCallback = true;
    tool->FocusOnLayer(
        mouth->transform(), 0.5f,
        [&] {
            ++called;
            outlineAtCallback = OutlineCount() > 0;
        },
        true, false);

    EXPECT_EQ(called, 1);
    EXPECT_FALSE(outlineAtCallback) << "the outline follows the callback";
    EXPECT_FALSE(Engine::Tweens::IsTweeningTarget(levelBase->transform()));
    ASSERT_EQ(OutlineCount(), 1);
    // This static handle is shared by all tools and points to the live copy; the controller's
    // member of the same name is the hidden template it was copied from.
    SceneObject* outline = ToolBase::dotLineRect.Get();
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->activeSelf());
    EXPECT_EQ(levelBase->children().back().get(), outline) << "the outline is the stage's last child";
    EXPECT_FALSE(outlineTemplate->activeSelf()) << "the template stays hidden";
    ExpectNear(levelBase->transform()->position(), {0, 0, 0});
}

TEST_F(ToolBaseTest, FocusOnLayerMovesTheStageThenCallsBack) {
    BareTool* tool = Tool("KouHong");
    SceneObject* eye = SceneObject::Create("eye", character->transform());
    eye->Add<Engine::BoxCollider2D>();
    // The eye hangs below the stage through the character, so moving the stage moves the eye with
    // it. That is how the focus reaches its goal without touching the target itself.
    eye->transform()->SetPosition({2, 1, 0});

    int called = 0;
    tool->FocusOnLayer(
        eye->transform(), 0.5f, [&] { ++called; }, false, false);
    EXPECT_EQ(called, 0);
    // Runs a little past the 0.5 second tween so that its end, and with it the callback, is surely
    // reached.
    FramesFor(0.6);
    EXPECT_EQ(called, 1);
    ExpectNear(levelBase->transform()->position(), {-2, 3, 0});  // 0 - (2, 1) + (0, 4)
    ExpectNear(eye->transform()->position(), tool->focusOnLayerOffset);
    EXPECT_EQ(OutlineCount(), 0) << "showDot false draws none";
}

TEST_F(ToolBaseTest, TwoFocusesInARowLeaveOneOutline) {
    BareTool* first = Tool("HuaMei");
    BareTool* second = Tool("KouHong");
    SceneObject* brow = SceneObject::Create("brow", character->transform());
    brow->Add<Engine::BoxCollider2D>();
    brow->transform()->SetPosition({1, 2, 0});
    SceneObject* mouth = SceneObject::Create("mouth", character->transform());
    mouth->Add<Engine::BoxCollider2D>();
    mouth->transform()->SetPosition({0, -1, 0});

    // Both while the stage moves: both tweens end and both draw, the second replaces the first.
    first->FocusOnLayer(brow->transform(), 0.3f, {}, true, false);
    second->FocusOnLayer(mouth->transform(), 0.3f, {}, true, false);
    FramesFor(0.5);
    EXPECT_EQ(OutlineCount(), 1);

    // Then one at once while the other's outline stands.
    first->FocusOnLayer(brow->transform(), 0.0f, {}, true, false);
    FramesFor(0.1);
    EXPECT_EQ(OutlineCount(), 1);
}

TEST_F(ToolBaseTest, OutlineFitsTheColliderScaledByTheStage) {
    levelBase->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    BareTool* tool = Tool("KouHong");
    // The target is not a child of the stage, so the stage's scale does not reach it through its
    // transform. The outline code has to apply that scale itself.
    SceneObject* lips = SceneObject::Create("lips");
    auto* box = lips->Add<Engine::BoxCollider2D>();
    box->SetSize({4, 2});
    box->SetOffset({1, 0});
    lips->transform()->SetPosition({2, 3, 0});

    SceneObject* outline = tool->LoadDotLineRect(lips->transform(), true);  // offset (0, 4, 0)
    ASSERT_TRUE(outline);
    auto* line = outline->Get<Engine::LineRenderer>();
    // C = (3, 3), w = 4 * 0.5 * 0.5 = 1, h = 0.5; shifted up by 4.
    const std::vector<Vector3> expected = {
        {2, 7.5f, 4 * 0}, {4, 7.5f, 0}, {4, 6.5f, 0}, {2, 6.5f, 0}, {2, 7.5f, 0}};
    ASSERT_EQ(line->positionCount(), 5);
    for (int i = 0; i < 5; ++i) ExpectNear(line->GetPosition(i), expected[i], "point " + std::to_string(i));
}

// With no collider the sprite's pixel size is used. Both the position and the half size are
// divided by 100, so these coordinates are treated as pixels, unlike the collider case where they
// are taken as they are.
TEST_F(ToolBaseTest, OutlineFitsTheSpriteInPixels) {
    BareTool* tool = Tool("KouHong");
    SceneObject* cheek = SceneObject::Create("cheek");
    auto texture = std::make_shared<Engine::Texture2D>(200, 100);
    cheek->Add<Engine::SpriteRenderer>()->SetSprite(
        Engine::Sprite::Create(texture, Engine::Rect{0, 0, 200, 100}));
    cheek->transform()->SetPosition({50, 100, 0});

    SceneObject* outline = tool->LoadDotLineRect(cheek->transform(), false);
    ASSERT_TRUE(outline);
    auto* line = outline->Get<Engine::LineRenderer>();
    // Stage scale 1: w = 100, h = 50; the sum over 100: left (50 - 100) / 100 = -0.5 ...
    ExpectNear(line->GetPosition(0), {-0.5f, 1.5f, 0});
    ExpectNear(line->GetPosition(2), {1.5f, 0.5f, 0});
    ExpectNear(line->GetPosition(4), {-0.5f, 1.5f, 0});
}

TEST_F(ToolBaseTest, DestroyingAToolRemovesItsOutline) {
    BareTool* tool = Tool("KouHong");
    SceneObject* mouth = SceneObject::Create("mouth");
    mouth->Add<Engine::BoxCollider2D>();
    ASSERT_TRUE(tool->LoadDotLineRect(mouth->transform(), false));
    // Destruction is completed by the next frame, hence the single frame before the checks. The
    // outline hangs under the stage, not under the tool, so the tool has to remove it itself when
    // it goes.
    SceneObject::Destroy(tool->sceneObject());
    Frames(1);
    EXPECT_EQ(OutlineCount(), 0);
    EXPECT_FALSE(ToolBase::dotLineRect);
}

TEST_F(ToolBaseTest, FocusResizeTweensOnlyWhenTheScaleDiffers) {
    BareTool* tool = Tool("KouHong");
    int called = 0;
    // With nothing to scale, the callback runs inside the call. A caller must therefore be ready
    // for it before FocusResize has returned.
    tool->FocusResize(1.0f, 0.5f, [&] { ++called; });  // the stage is at 1 already
    EXPECT_EQ(called, 1);
    tool->FocusResize(1.4f, 0.5f, [&] { ++called; });
    // Still 1: this time the scale differs, so the callback waits for the end of the tween.
    EXPECT_EQ(called, 1);
    FramesFor(0.6);
    EXPECT_EQ(called, 2);
    ExpectNear(levelBase->transform()->localScale(), {1.4f, 1.4f, 1.4f});

    // Static, so the stage can be brought back to scale 1 without any tool at hand.
    ToolBase::FocusReset(0.3f, [&] { ++called; });
    FramesFor(0.4);
    EXPECT_EQ(called, 3);
    ExpectNear(levelBase->transform()->localScale(), {1, 1, 1});
}

TEST_F(ToolBaseTest, MissingPiecesNeverCrash) {
    BareTool* tool = Tool("KouHong");
    int called = 0;
    // Callers chain their next step on the callback, so it has to run even when there is nothing
    // to focus on; otherwise the sequence would stop here.
    tool->FocusOnLayer(
        nullptr, 0.5f, [&] { ++called; }, true, true);
    EXPECT_EQ(called, 1) << "no target: the callback still runs";
    EXPECT_EQ(tool->LoadDotLineRect(nullptr, false), nullptr);

    // A target with neither collider nor sprite: an outline, left as the template has it.
    SceneObject* bare = SceneObject::Create("bare");
    EXPECT_TRUE(tool->LoadDotLineRect(bare->transform(), false));

    // A callback that throws is logged, not raised.
    EXPECT_NO_THROW(tool->FocusResize(1.0f, 0, [] { throw std::runtime_error("boom"); }));

    // Without a template there is nothing to copy, and the loader answers with null instead of an
    // empty outline.
    controller->dotLineRect.Reset();
    EXPECT_EQ(tool->LoadDotLineRect(bare->transform(), false), nullptr);

    // Without a controller: no stage, no binding; everything is a quiet no-op.
    SceneObject::DestroyImmediate(controller->sceneObject());
    ASSERT_EQ(CanvasController::Ins(), nullptr);
    tool->FocusOnLayer(
        bare->transform(), 0.5f, [&] { ++called; }, true, false);
    ToolBase::FocusReset(0.5f, [&] { ++called; });
    // One call each from the focus without a target, the focus without a stage and the reset
    // without a stage. The throwing callback does not count.
    EXPECT_EQ(called, 3);
    BareTool* lone = Tool("KouHong");
    lone->InitTool(nullptr);
    EXPECT_FALSE(lone->layer);
    lone->CloseEye();
    lone->OpenUpEye();
    ToolBase::ResetAll();
}

// ---- eye states ----

// What a state does to a row: H hide, S show, F = flag, s show if flag, h hide if flag.
struct EyeRow {
    std::vector<const char*> slots;
    // One rule letter for each of the three eye states. Lower-case s and h act only when the flag
    // is set and otherwise leave the slot as it was, while F always writes the flag's value.
    char open, half, closed;
    // Used directly as an index into the test's flag array, so this numbering and the order of
    // that array must change together.
    int flag;  // 0 none, 1 ShuangYanPi, 2 YanXian, 3 YanYing, 4 JiaJieMao
};

// Right and left share a row because every state treats both sides alike. A new eye slot that a
// state switches needs a row here to be checked.
const std::vector<EyeRow>& EyeTable() {
    static const std::vector<EyeRow> rows = {
        {{"biyanRight", "biyanLeft"}, 'H', 'H', 'S', 0},
        {{"yanpiRight", "yanpiLeft"}, 'H', 'S', 'H', 0},
        {{"shuangyanpiRight", "shuangyanpiLeft"}, 'F', 's', 'H', 1},
        {{"banzhengyanxianRight", "banzhengyanxianLeft"}, 'H', 'F', 'H', 2},
        {{"zhengdayanxianRight", "zhengdayanxianLeft"}, 's', 'H', 'H', 2},
        {{"biyanyingRight", "biyanyingLeft"}, 'H', 'H', 'F', 3},
        {{"banzhengyanyingRight", "banzhengyanyingLeft"}, 'H', 's', 'H', 3},
        {{"zhengdayanyingRight", "zhengdayanyingLeft"}, 's', 'H', 'H', 3},
        {{"shangbanzhengjmRight", "shangbanzhengjmLeft"}, 'H', 's', 'H', 4},
        {{"shangzhengdajmRight", "shangzhengdajmLeft"}, 'F', 'h', 'H', 4},
        {{"xiajmRight", "xiajmLeft"}, 'F', 's', 'F', 4},
        // Never switched.
        {{"biyanxianRight", "biyanxianleft", "sbijmRight", "sbijmLeft"}, 'u', 'u', 'u', 0},
    };
    return rows;
}

// Predicts visibility from the rule, the slot's state before the call and the flag. For a slot
// shown before with its flag off, F gives hidden but s keeps it shown; with the flag on, h hides
// it.
bool Outcome(char rule, bool before, bool flag) {
    switch (rule) {
        case 'H':
            return false;
        case 'S':
            return true;
        case 'F':
            return flag;
        case 's':
            return flag || before;
        case 'h':
            return !flag && before;
        default:
            return before;
    }
}

TEST_F(ToolBaseTest, EyeStatesFollowTheTableForEveryFlagAndStart) {
    BareTool* tool = Tool("YanXian");
    tool->InitTool(nullptr);
    const std::vector<std::pair<EyeState, const char*>> states = {
        {EyeState::Open, "Open"}, {EyeState::HalfOpen, "HalfOpen"}, {EyeState::Closed, "Closed"}};
    // Each bit is one finish flag, so 16 rounds cover all combinations; 5, for example, sets
    // ShuangYanPi and YanYing. Entry 0 of the array is a filler for rows without a flag, whose
    // rules never read it.
    for (int flags = 0; flags < 16; ++flags) {
        const bool f[5] = {false, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
        ToolBase::SetShuangYanPiFinished(f[1]);
        ToolBase::SetYanXianFinished(f[2]);
        ToolBase::SetYanYingFinished(f[3]);
        ToolBase::SetJiaJieMaoFinished(f[4]);
        // Both starting points are needed: s looks the same as S when the flag is on, and differs
        // from F only for a slot that was already shown.
        for (bool before : {false, true}) {
            for (auto [state, stateName] : states) {
                // Reset before every state, because the previous state has just changed many of
                // the slots the next one is judged on.
                ShowAll(before);
                if (state == EyeState::Open) tool->OpenUpEye();
                if (state == EyeState::HalfOpen) tool->HalfOpenUpEye();
                if (state == EyeState::Closed) tool->CloseEye();
                for (const EyeRow& row : EyeTable()) {
                    const char rule = state == EyeState::Open       ? row.open
                                      : state == EyeState::HalfOpen ? row.half
                                                                    : row.closed;
                    for (const char* slot : row.slots)
                        EXPECT_EQ(Shown(slot), Outcome(rule, before, f[row.flag]))
                            << slot << " " << stateName << " flags " << flags << " before " << before;
                }
            }
        }
    }
}

TEST_F(ToolBaseTest, CloseEyeWithNoFlagsShowsOnlyTheClosedLids) {
    BareTool* tool = Tool("KouHong");
    // Everything starts visible so that the slots CloseEye has to hide really change.
    ShowAll(true);
    // These six are not switched by closing the eye, so they would stay in the list of shown
    // slots. Hiding them first leaves only what CloseEye itself decides.
    for (const char* untouched :
         {"biyanxianRight", "biyanxianleft", "sbijmRight", "sbijmLeft", "yanQiuRight", "yanQiuLeft"})
        Part(untouched)->SetActive(false);
    tool->CloseEye();
    EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"biyanRight", "biyanLeft"}));
}

TEST_F(ToolBaseTest, FinishFlagsArePerCharacterAndResetAllClearsThem) {
    ToolBase::SetYanXianFinished(true);
    ToolBase::SetMianBuZhuangShiFinished(true);
    // Reads the raw key to fix its form, the character's name followed by the suffix. Changing
    // that form would lose the progress already stored for players.
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_yanxianfinish_", 0), 1);
    // The flags are looked up under the controller's current character on every call, so switching
    // the name is enough to switch the set of flags.
    controller->curCharacterName = "Zoe";
    EXPECT_FALSE(ToolBase::YanXianFinished()) << "another character reads its own key";
    controller->curCharacterName = "Amy";
    EXPECT_TRUE(ToolBase::YanXianFinished());

    // The screens reach ResetAll through their link.
    ScreenLinks::ResetForTests();
    ToolBase::InstallLinks();
    ASSERT_TRUE(ScreenLinks::hooks().resetToolFinish);
    ScreenLinks::hooks().resetToolFinish();
    EXPECT_FALSE(ToolBase::YanXianFinished());
    EXPECT_FALSE(ToolBase::MianBuZhuangShiFinished());
    ScreenLinks::ResetForTests();
}

TEST_F(ToolBaseTest, EyeStatesSkipUnboundSlots) {
    BareTool* tool = Tool("KouHong");
    tool->InitTool(nullptr);
    ShowAll(true);
    // Covers the first of two ways a slot can be empty: its handle is reset while the object still
    // exists.
    layer().biyanLeft.Reset();
    // The second way: the handle stays but its object is gone. Part() looks objects up by name, so
    // ShowAll() and Shown("yanpiRight") must not be called after this.
    SceneObject::DestroyImmediate(Part("yanpiRight"));  // the slot reads absent now
    tool->CloseEye();
    EXPECT_TRUE(Shown("biyanRight"));
    EXPECT_TRUE(Shown("biyanLeft")) << "an unbound slot is left alone";
    // The other side of the destroyed lid is still hidden, so one empty slot does not stop the
    // rest of the state from being applied.
    EXPECT_FALSE(Shown("yanpiLeft"));
}

// ---- the packaged outline template ----

TEST_F(ToolBaseTest, PackagedOutlineTemplateIsAFivePointDashedLine) {
    const std::string content = std::string(GD_BINARY_DIR) + "/content";
    // The test depends on built content and, below, on a graphics context. Where either is missing
    // it is skipped, not failed.
    if (!std::filesystem::exists(content + "/Prefabs/DotLineRect.json"))
        GTEST_SKIP() << "the content is not built";
    if (!Engine::GraphicsDevice::Instance().InitHeadless(64, 64)) GTEST_SKIP() << "no headless GL";
    Engine::Paths::SetPackaged(content);
    Engine::Resources::SetSource(nullptr);
    // The resolver has to be in place before the prefab is loaded and instantiated, since the dash
    // texture is reached through an asset reference.
    Engine::InstallDefaultAssetResolver();

    auto prefab = Engine::Resources::Load<Engine::Prefab>("Prefabs/DotLineRect");
    ASSERT_TRUE(prefab && prefab->isValid());
    SceneObject* pattern = Engine::Instantiate(*prefab, nullptr);
    ASSERT_TRUE(pattern);
    // The prefab itself is stored hidden, as the fixture's handmade template is; only copies of it
    // are shown.
    EXPECT_FALSE(pattern->activeSelf());
    auto* line = pattern->Get<Engine::LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->positionCount(), 5);
    auto* dot = pattern->Get<DotLine>();
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->dashTexture) << "the dash art resolves";

    // Replaces the fixture's template, so the outline drawn below is a copy of the packaged one.
    controller->dotLineRect = pattern;
    SceneObject* mouth = SceneObject::Create("mouth");
    mouth->Add<Engine::BoxCollider2D>();
    SceneObject* outline = Tool("KouHong")->LoadDotLineRect(mouth->transform(), false);
    ASSERT_TRUE(outline);
    auto material = outline->Get<Engine::LineRenderer>()->material();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->mainTexture(), dot->dashTexture) << "the copy draws the dashes";
    // The resolver is global. Removing it keeps later tests from resolving assets against this
    // content directory.
    Engine::AssetResolver::Set(nullptr);
}

}  // namespace
