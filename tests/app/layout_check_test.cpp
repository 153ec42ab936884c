// The layout check's picture rules on the real renderer and the built content: a picture drawn
// over a good share of a text's letters ("covered") and a text that hardly shows on the picture
// behind it ("faint"); then the character result's template, whose grade badge grows beside its
// sentence and whose labels stand out from their buttons, laid out as the DIY and the normal
// result show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/desktop_panels.h"
#include "app/layout_check.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/core/transform.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/makeover/role_bg_control.h"
#include "game/makeover/steps_description_ui.h"
#include "game/makeover/tool_select_panel.h"
#include "game/screens/grade_view.h"
#include "tests/game/screens/screens_render_fixture.h"

namespace {

using Engine::SceneObject;
using Engine::Vector2;

class LayoutCheckTest : public ScreensRenderTesting::ScreensRenderTest {
  protected:
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const auto& p : App::LayoutCheck::CheckCanvases()) lines.push_back(p.Line());
        return lines;
    }
    static int CountOf(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const std::string& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    SceneObject* Screen(const char* name) {
        auto* screen = SceneObject::CreateWith<Engine::RectTransform>(name, canvasObject->transform());
        auto* root = static_cast<Engine::RectTransform*>(screen->transform());
        root->SetAnchors({0, 0}, {1, 1});
        root->SetSizeDelta({0, 0});
        return screen;
    }
    static SceneObject* Box(SceneObject* parent, const char* name, Vector2 size, Vector2 pos) {
        auto* o = SceneObject::CreateWith<Engine::RectTransform>(name, parent->transform());
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return o;
    }
    static Engine::Text* Label(SceneObject* o, const std::string& words, Engine::Color colour,
                               int size = 40) {
        auto* t = o->Add<Engine::Text>();
        t->SetFont(GPLocalizeMgr::Ins()->CurFont());
        t->SetFontSize(size);
        t->SetColor(colour);
        t->SetText(words);
        return t;
    }
    static Engine::Image* Picture(SceneObject* o, const std::string& sprite) {
        auto* image = o->Add<Engine::Image>();
        auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Common");
        if (atlas && !sprite.empty()) image->SetSprite(atlas->GetSprite(sprite));
        return image;
    }
};

TEST_F(LayoutCheckTest, APictureOverALabelAndALabelLostOnItsPictureAreNamed) {
    const Engine::Color white{1, 1, 1, 1}, plum = {0.54f, 0.31f, 0.37f, 1};
    struct Case {
        const char* what;
        Vector2 badge;                   // where a round picture is drawn after the sentence
        const char* button;              // the button's sprite
        Engine::Color label;             // its label's colour
        std::vector<const char*> kinds;  // what the check says
    };
    const Case cases[] = {
        {"a badge grown over the sentence's end, white on pale yellow",
         {150, -20},
         "btn_butter",
         white,
         {"covered", "faint"}},
        {"the badge beside the sentence, a dark label on pale yellow", {300, 200}, "btn_butter", plum, {}},
        {"white on coral reads well", {300, 200}, "btn_coral", white, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* screen = Screen("Result");
        Label(Box(screen, "Sentence", {800, 80}, {0, 0}), "A perfect match! She loves this look.", plum);
        Picture(Box(screen, "Badge", {240, 240}, c.badge), "");
        SceneObject* button = Box(screen, "Button", {500, 150}, {0, -500});
        Picture(button, c.button);
        button->Add<Engine::Button>();
        Label(Box(button, "Label", {400, 90}, {0, 0}), "Play Again", c.label);
        FramesFor(0.1);
        const std::vector<std::string> lines = Lines();
        std::vector<std::string> expected;
        for (const char* kind : c.kinds) expected.push_back(kind);
        EXPECT_EQ(CountOf(lines, "Layout: Result: covered: Result/Sentence"),
                  std::count(expected.begin(), expected.end(), std::string("covered")))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(CountOf(lines, "Layout: Result: faint: Result/Button/Label"),
                  std::count(expected.begin(), expected.end(), std::string("faint")))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
        SceneObject::DestroyImmediate(screen);
    }
    EXPECT_NEAR(App::LayoutCheck::Contrast({1, 1, 1, 1}, {0, 0, 0, 1}), 21, 0.01);
    EXPECT_NEAR(App::LayoutCheck::Contrast({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}), 1, 1e-4);
}

// A label needs 3:1 on what it stands on, small letters 4.5:1: a button's label on its button,
// and a text on its own plate (a grade's title on its ribbon) as well; a free text is left alone.
TEST_F(LayoutCheckTest, ALabelUnderItsContrastIsNamedSmallLettersNeedMore) {
    const Engine::Color white{1, 1, 1, 1}, pink{1, 0.6f, 0.6f, 1};
    struct Case {
        const char* what;
        const char* sprite;
        bool button;  // a button, or a plate holding the text
        int size;
        Engine::Color label;
        bool faint;
    };
    const Case cases[] = {
        {"a large white label on coral", "btn_coral", true, 48, white, false},
        {"small white letters on coral", "btn_coral", true, 30, white, true},
        {"a white title on its ribbon", "title_plate", false, 40, white, false},
        {"small white letters on the ribbon", "title_plate", false, 30, white, false},
        {"pale pink on the ribbon", "title_plate", false, 44, pink, true},
        {"white on pale yellow, a plate", "btn_butter", false, 48, white, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* screen = Screen("Result");
        SceneObject* plate = Box(screen, "Plate", {560, 140}, {0, 0});
        Picture(plate, c.sprite);
        if (c.button) plate->Add<Engine::Button>();
        Label(Box(plate, "Label", {480, 90}, {0, 0}), "Stylist", c.label, c.size);
        // A free text on a picture it does not stand on is the art's business.
        SceneObject* art = Box(screen, "Art", {560, 140}, {0, 400});
        Picture(art, "btn_butter");
        Label(Box(screen, "Free", {480, 90}, {0, 400}), "Free", white);
        FramesFor(0.1);
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(CountOf(lines, "Layout: Result: faint: Result/Plate/Label"), c.faint ? 1 : 0)
            << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.size(), c.faint ? 1u : 0u) << ::testing::PrintToString(lines);
        SceneObject::DestroyImmediate(screen);
    }
}

// Toasts: two on screen at once are named, and so is one lying over a button of a screen below;
// one toast clear of the buttons passes.
TEST_F(LayoutCheckTest, TwoToastsAtOnceAndAToastOverAButtonAreNamed) {
    struct Case {
        const char* what;
        int toasts;
        Vector2 toastAt;
        const char* kind;  // what is named, or nothing
    };
    const Case cases[] = {
        {"one toast above the button", 1, {0, 300}, nullptr},
        {"one toast over the button",
         1,
         {0, -380},
         "Layout: TipsMgrUI: covers: TipsMgrUI/Tip0 covers a control <-> "
         "Home: Home/Button"},
        {"two toasts", 2, {0, 300}, "Layout: TipsMgrUI: toasts: two toasts at once: TipsMgrUI/Tip0/Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* home = Screen("Home");
        SceneObject* button = Box(home, "Button", {500, 150}, {0, -400});
        Picture(button, "btn_coral");
        button->Add<Engine::Button>();
        Label(Box(button, "Label", {400, 90}, {0, 0}), "Start", {1, 1, 1, 1}, 48);
        SceneObject* layer = Screen("TipsMgrUI");
        for (int i = 0; i < c.toasts; ++i) {
            SceneObject* toast = Box(layer, ("Tip" + std::to_string(i)).c_str(), {800, 124},
                                     {c.toastAt.x, c.toastAt.y + 160.0f * static_cast<float>(i)});
            Picture(toast, "toast_bg");
            Label(Box(toast, "Text", {700, 80}, {0, 0}), "Saved to your album!", {1, 1, 1, 1});
        }
        FramesFor(0.1);
        const std::vector<std::string> lines = Lines();
        if (c.kind) {
            EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            EXPECT_EQ(CountOf(lines, c.kind), 1) << ::testing::PrintToString(lines);
        } else {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        }
        SceneObject::DestroyImmediate(layer);
        SceneObject::DestroyImmediate(home);
    }
}

// A chat's column under its frame, which nothing scrolls: a bubble the frame's top edge cuts
// (half under the header) is named; one wholly inside, or wholly above and out of view, is not.
TEST_F(LayoutCheckTest, ABubbleHalfUnderItsListsEdgeIsNamed) {
    const struct {
        const char* what;
        float bubbleY;
        bool cut;
    } cases[] = {
        {"inside", 0, false}, {"half under the top edge", 330, true}, {"out of view above", 600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* chat = Screen("Chat");
        SceneObject* body = Box(chat, "Body", {900, 700}, {0, 0});
        body->Add<Engine::RectMask2D>();
        SceneObject* bubble = Box(body, "Bubble", {560, 120}, {0, c.bubbleY});
        Picture(bubble, "row_bg");
        Label(Box(bubble, "Text", {480, 70}, {0, 0}), "New message", {0.36f, 0.2f, 0.27f, 1});
        FramesFor(0.1);
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(CountOf(lines,
                          "Layout: Chat: cut: Chat/Body/Bubble is cut by its list's edge and cannot be "
                          "scrolled in"),
                  c.cut ? 1 : 0)
            << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.size(), c.cut ? 1u : 0u) << ::testing::PrintToString(lines);
        SceneObject::DestroyImmediate(chat);
    }
}

// What the player must see of her: a panel or a button over the area is named; a full-screen
// dim or flash, a passing toast and the screens let through are not. A tool resting over her
// eye is named; one resting beside her face is not.
TEST_F(LayoutCheckTest, WhatCoversHerIsNamed) {
    SceneObject* screen = Screen("Booth");
    Picture(Box(screen, "Flash", {1080, 1920}, {0, 0}), "");
    Picture(Box(screen, "Shutter", {240, 240}, {0, -700}), "btn_coral");
    Label(Box(screen, "Hint", {600, 80}, {0, 800}), "Take her photo!", {0.3f, 0.2f, 0.2f, 1});
    FramesFor(0.1);
    // Screen pixels of a 540 x 960 screen: the outfit low in the middle, the eyes high up.
    const Engine::Rect outfit{170, 60, 200, 200}, eyes{170, 860, 200, 40}, aside{0, 400, 40, 40};
    auto lines = [](const std::vector<App::LayoutCheck::Problem>& problems) {
        std::vector<std::string> out;
        for (const auto& p : problems) out.push_back(p.Line());
        return out;
    };
    EXPECT_EQ(lines(App::LayoutCheck::CheckClearOf(outfit, "outfit")),
              std::vector<std::string>{"Layout: Booth: hides: Booth/Shutter hides her outfit"});
    EXPECT_EQ(lines(App::LayoutCheck::CheckClearOf(eyes, "step's area")),
              std::vector<std::string>{"Layout: Booth: hides: Booth/Hint hides her step's area"});
    EXPECT_TRUE(App::LayoutCheck::CheckClearOf(aside, "outfit").empty());
    EXPECT_TRUE(App::LayoutCheck::CheckClearOf(outfit, "outfit", {"Booth"}).empty());
    // Over a see-through corner of her outfit's picture only.
    EXPECT_TRUE(App::LayoutCheck::CheckClearOf(outfit, "outfit", {}, [](const Engine::Rect&) {
                    return false;
                }).empty());

    auto* tool = SceneObject::Create("Tool");
    auto* sprite = tool->Add<Engine::SpriteRenderer>();
    auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Common");
    ASSERT_TRUE(atlas);
    sprite->SetSprite(atlas->GetSprite("btn_coral"));
    const Engine::Camera* camera = Engine::Camera::main();
    ASSERT_TRUE(camera);
    const Engine::Vector3 at = camera->WorldToScreenPoint(tool->transform()->position());
    const Engine::Rect eye{at.x - 10, at.y - 10, 20, 20};
    EXPECT_EQ(lines(App::LayoutCheck::CheckRestsClear(tool, camera, {{"right eye", eye}})),
              std::vector<std::string>{"Layout: stage: rests on: Tool rests on her right eye"});
    EXPECT_TRUE(App::LayoutCheck::CheckRestsClear(tool, camera, {{"mouth", {0, 0, 10, 10}}}).empty());
}

// A tool waiting for the player (a round sprite on stage) with a HUD's button drawn over it: named
// where the button hides what the tool draws, not where only their see-through corners meet,
// nor under a dim over the whole screen.
TEST_F(LayoutCheckTest, AToolAtRestUnderAButtonIsNamedByWhatItDraws) {
    auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Common");
    ASSERT_TRUE(atlas);
    const Engine::Camera* camera = Engine::Camera::main();
    ASSERT_TRUE(camera);
    const Engine::Canvas* canvas = canvasObject->Get<Engine::Canvas>();
    struct Case {
        const char* what;
        float shift;  // the button's centre from the tool's, in the tool's screen sizes
        bool dim;     // a dim over the whole screen drawn above both
        bool named;
    };
    const Case cases[] = {
        {"the button over the tool's middle", 0.3f, false, true},
        {"the button beside the tool", 1.2f, false, false},
        {"only the see-through corners of both meet", 0.9f, false, false},
        {"a dim over the whole screen", 0.3f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tool = SceneObject::Create("Tool");
        tool->transform()->SetLocalScale({4, 4, 1});
        SceneObject* sprite = SceneObject::Create("Dot", tool->transform());
        auto* renderer = sprite->Add<Engine::SpriteRenderer>();
        renderer->SetSprite(atlas->GetSprite("dot_white"));
        const Engine::Rect b = renderer->bounds();
        const Engine::Vector3 lo = camera->WorldToScreenPoint({b.xMin(), b.yMin(), 0});
        const Engine::Vector3 hi = camera->WorldToScreenPoint({b.xMax(), b.yMax(), 0});
        const Vector2 size{hi.x - lo.x, hi.y - lo.y};
        ASSERT_GT(size.x, 100);
        SceneObject* screen = Screen("MainUI");
        SceneObject* button = Box(screen, "BackBtn", {1, 1}, {0, 0});
        Picture(button, "dot_white");
        button->Add<Engine::Button>();
        // The button as large on screen as the tool, its centre moved up and right of the tool's.
        Engine::Vector3 at;
        ASSERT_TRUE(canvas->ScreenToWorldPoint(
            {(lo.x + hi.x) / 2 + c.shift * size.x, (lo.y + hi.y) / 2 + c.shift * size.y}, at));
        button->transform()->SetPosition(at);
        const Vector2 one = canvas->WorldToScreenPoint(button->transform()->TransformPoint({1, 1, 0}));
        const Vector2 zero = canvas->WorldToScreenPoint(button->transform()->TransformPoint({0, 0, 0}));
        static_cast<Engine::RectTransform*>(button->transform())
            ->SetSizeDelta({size.x / (one.x - zero.x), size.y / (one.y - zero.y)});
        SceneObject* dim = c.dim ? Screen("Dim") : nullptr;
        if (dim) Picture(Box(dim, "Shade", {4000, 4000}, {0, 0}), "")->SetColor({0, 0, 0, 0.6f});
        FramesFor(0.1);
        std::vector<std::string> named;
        for (const auto& p : App::LayoutCheck::CheckRestsInSight(tool, camera)) named.push_back(p.Line());
        if (c.named)
            EXPECT_EQ(named, std::vector<std::string>{"Layout: MainUI: rests under: Tool/Dot rests under "
                                                      "MainUI/BackBtn"});
        else
            EXPECT_TRUE(named.empty()) << ::testing::PrintToString(named);
        SceneObject::DestroyImmediate(tool);
        SceneObject::DestroyImmediate(screen);
        if (dim) SceneObject::DestroyImmediate(dim);
    }
}

// The result's template with its badge at the largest it grows (an upgrade) and the longest
// sentence: in both layouts nothing covers the sentence and every label shows on its button.
TEST_F(LayoutCheckTest, TheResultsBadgeGrowsBesideItsSentenceAndItsLabelsShow) {
    auto prefab = Engine::Resources::Load<Engine::Prefab>("Prefabs/UI/RoleFinishUI");
    ASSERT_TRUE(prefab);
    for (bool diy : {false, true}) {
        SCOPED_TRACE(diy ? "DIY" : "a client");
        SceneObject* result = Engine::Instantiate(*prefab, canvasObject->transform());
        ASSERT_TRUE(result);
        result->SetName("RoleFinishUI");
        Engine::Transform* panel = result->transform()->Find("Panel");
        ASSERT_TRUE(panel);
        auto* badge = VivoZa::Scripts::UI::GradeView::GradeView::Create(panel->Find("GradeSlot"));
        ASSERT_TRUE(badge && badge->bodyRectTransform);
        badge->bodyRectTransform->SetLocalScale({1.5f, 1.5f, 1});
        if (Engine::Transform* upgrade = badge->transform()->Find("UpgradeAnim"))
            upgrade->sceneObject()->SetActive(false);
        auto shown = [&](const char* name, bool on) {
            if (Engine::Transform* t = panel->Find(name)) t->sceneObject()->SetActive(on);
        };
        shown("TxtInfo", !diy);
        shown("MatchSlot", !diy);
        shown("BtnNextV2", !diy);
        shown("BtnRestart", diy);
        shown("BtnNext", diy);
        panel->Find("TxtInfo")->sceneObject()->Get<Engine::Text>()->SetText(
            GPLocalizeMgr::Ins()->GetLocalizedValue("ID_167"));
        FramesFor(0.1);
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(CountOf(lines, ": covered: "), 0) << ::testing::PrintToString(lines);
        EXPECT_EQ(CountOf(lines, ": faint: "), 0) << ::testing::PrintToString(lines);
        SceneObject::DestroyImmediate(result);
    }
}

// The style strip's template with a row of icons: a row laid out to fit shows every icon whole;
// the sticker row as it was laid out before it fitted (five icons at their full side, the
// fifth cut by the screen edge with nothing after it) is named, as is a row that cannot
// scroll; a long row whose cut icon has more beyond it scrolls and passes.
TEST_F(LayoutCheckTest, AnIconCutByItsStripsEdgeIsNamedUnlessTheStripScrollsToMore) {
    struct Case {
        const char* what;
        int icons;
        const char* step;
        bool decoration;
        bool unfitted;    // laid out at the template's side, as before the row fitted
        bool scrolls;     // the strip's scroll view moves sideways
        const char* cut;  // the icon named, or nothing
    };
    const Case cases[] = {
        {"five stickers fitted to the strip", 5, "MianBuZhuangShi", true, false, true, nullptr},
        {"five stickers at full side, the fifth at the screen edge", 5, "MianBuZhuangShi", true, true, true,
         "ToolSelectPanel/Body/Viewport/Content/4/IconMask/Image is cut by its list's edge at the list's "
         "end"},
        {"eight lipsticks: the cut one has more beyond it", 8, "KouHong", false, false, true, nullptr},
        {"eight lipsticks in a strip that does not scroll", 8, "KouHong", false, false, false,
         "ToolSelectPanel/Body/Viewport/Content/4/IconMask/Image is cut by its list's edge and cannot be "
         "scrolled "
         "in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (int i = 0; i < c.icons; ++i) names.push_back("icon" + std::to_string(i));
        auto* strip = mgr->OnOpen<ToolSelectPanel>(
            Core::Base::UI::UIArgs::Of(names, std::string(c.step), c.decoration));
        ASSERT_TRUE(strip && strip->content);
        FramesFor(1.2);
        ASSERT_EQ(strip->allIconObj.size(), static_cast<size_t>(c.icons));
        if (c.unfitted) {
            float x = ToolSelectPanel::kRowPadding;
            for (auto& icon : strip->allIconObj) {
                Engine::RectTransform* rt = icon->curIconRt.Get();
                rt->SetSizeDelta({200, 200});
                rt->SetAnchoredPosition({x + 100, rt->anchoredPosition().y});
                x += 200 + ToolSelectPanel::kIconSpacing;
            }
            strip->content->SetSizeDelta({x - ToolSelectPanel::kIconSpacing + ToolSelectPanel::kRowPadding,
                                          strip->content->sizeDelta().y});
        }
        auto* scroll = strip->content->parent()->sceneObject()->Get<Engine::ScrollRect>();
        ASSERT_TRUE(scroll);
        scroll->horizontal = c.scrolls;
        FramesFor(0.1);
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(CountOf(lines, ": cut: "), c.cut ? 1 : 0) << ::testing::PrintToString(lines);
        if (c.cut) {
            EXPECT_EQ(CountOf(lines, std::string("Layout: ToolSelectPanel: cut: ") + c.cut), 1);
        }
        scroll->horizontal = true;
        mgr->OnClose<ToolSelectPanel>();
        FramesFor(0.6);
    }
}

// A level's score card sits low on the screen, where the style strip is: a strip left open under
// it shows its icons around the card (named), a closed one leaves nothing under it.
TEST_F(LayoutCheckTest, AStripLeftUnderTheScoreCardIsNamed) {
    App::DesktopPanels::Instance().Reset();
    Engine::InstallHost(std::make_unique<Engine::DesktopHost>(Engine::DesktopHostSettings{}));
    App::DesktopPanels::Install(Engine::Host());
    for (bool stripClosed : {false, true}) {
        SCOPED_TRACE(stripClosed ? "the strip closed with the level" : "the strip left open");
        auto* strip = mgr->OnOpen<ToolSelectPanel>(Core::Base::UI::UIArgs::Of(
            std::vector<std::string>{"icon0", "icon1", "icon2", "icon3"}, std::string("KouHong"), false));
        ASSERT_TRUE(strip);
        FramesFor(1.2);
        if (stripClosed) mgr->OnClose<ToolSelectPanel>();
        Engine::Host().Call({Engine::HostTarget::Activity, "showNoScorePop", {std::vector<std::string>{}}});
        FramesFor(0.6);
        const std::vector<std::string> lines = Lines();
        if (stripClosed) {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        } else {
            EXPECT_GE(
                CountOf(lines, "Layout: ToolSelectPanel: under: ToolSelectPanel/Body/Viewport/Content/"), 1)
                << ::testing::PrintToString(lines);
            EXPECT_EQ(CountOf(lines, ": under: "), static_cast<int>(lines.size()))
                << ::testing::PrintToString(lines);
        }
        App::DesktopPanels::Instance().Reset();
        mgr->OnClose<ToolSelectPanel>();
        FramesFor(0.6);
    }
    App::DesktopPanels::Instance().Reset();
    Engine::InstallHost(std::make_unique<Engine::NullHost>());
}

// The stage's backdrop: its plain colour under the studio's walls passes; in the booth, where
// the studio is hidden, the plain colour alone (the booth opened on no backdrop) is named and
// a booth backdrop passes.
TEST_F(LayoutCheckTest, ABoothOnThePlainStageColourIsNamed) {
    startPage->SetActive(false);  // in a level only the stage is behind the screens
    VivoZa::Scripts::UI::AddStageBackground();
    auto* stage = VivoZa::Scripts::UI::RoleBGControl::Ins();
    ASSERT_TRUE(stage);
    stage->OnInit();
    Engine::Resources::WaitForAsyncLoads();
    FramesFor(0.1);
    auto flat = [&] { return CountOf(Lines(), ": flat: "); };
    ASSERT_TRUE(stage->StudioShown());
    EXPECT_EQ(flat(), 0) << ::testing::PrintToString(Lines());
    stage->SetPhotoBoothOpen(true);
    FramesFor(0.1);
    EXPECT_EQ(CountOf(Lines(), "Layout: RoleBG: flat: StageBGCanvas/RoleBG shows one flat colour"), 1)
        << ::testing::PrintToString(Lines());
    stage->ChangeBGByIndex(0);
    Engine::Resources::WaitForAsyncLoads();
    FramesFor(0.1);
    ASSERT_TRUE(stage->currentSprite());
    EXPECT_EQ(flat(), 0) << ::testing::PrintToString(Lines());
}

// The step hint's template slid in at the top of the screen: a zoomed step whose eyes reach up
// under it is named, with the eyes a little lower it is clear.
TEST_F(LayoutCheckTest, TheStepHintOverHerEyesIsNamed) {
    StepsDescriptionUI::Open("ID_143");
    FramesFor(StepsDescriptionUI::kSlideSeconds + 0.2);
    auto* hint = mgr->GetUI<StepsDescriptionUI>();
    ASSERT_TRUE(hint && hint->activeSelf());
    auto* panel = dynamic_cast<Engine::RectTransform*>(hint->transform()->Find("Panel"));
    ASSERT_TRUE(panel);
    const Engine::Canvas* canvas = canvasObject->Get<Engine::Canvas>();
    const Engine::Rect r = panel->rect();
    const Vector2 lo = canvas->WorldToScreenPoint(panel->TransformPoint(Engine::Vector3(r.min())));
    const Vector2 hi = canvas->WorldToScreenPoint(panel->TransformPoint(Engine::Vector3(r.max())));
    // Eyes as wide as the panel, their top 10 pixels under its lower edge, or 20 pixels below it.
    const float width = hi.x - lo.x;
    const Engine::Rect under{lo.x, lo.y - 30, width, 40}, below{lo.x, lo.y - 60, width, 40};
    std::vector<std::string> named;
    for (const auto& p : App::LayoutCheck::CheckClearOf(under, "step's area")) named.push_back(p.Line());
    EXPECT_EQ(
        CountOf(named, "Layout: StepsDescriptionUI: hides: StepsDescriptionUI/Panel hides her step's area"),
        1)
        << ::testing::PrintToString(named);
    EXPECT_TRUE(App::LayoutCheck::CheckClearOf(below, "step's area").empty());
}

}  // namespace
