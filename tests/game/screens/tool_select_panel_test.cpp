// The style strip on its real template (the packaged prefab, pictures left out): icon order
// and locks, pictures and holiday badges, the busy lock, picks and deselects with their task
// scores, the tool re-created before a late pick, and every rewarded-video outcome of a locked
// icon with the host scripted and time on the fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/audio_manager.h"
#include "game/core/config_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/host/scripted_host.h"
#include "engine/io/content_source.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/tool_select_panel.h"
#include "game/core/links/model_links.h"
#include "game/screens/single_btn_popup_ui.h"
#include "game/screens/task_data_model.h"
#include "game/services/ads_manager.h"
#include "tests/game/core/core_fixture.h"
#include "tests/game/makeover/scripted_test_tool.h"

using Engine::HostTarget;
using Engine::SceneObject;
using Json = nlohmann::json;
using TaskDataModel = VivoZa::Scripts::UI::TaskUI::TaskDataModel;

namespace {

// Erases the keys from this object first and then descends, so nothing inside a removed value is
// visited. Arrays are walked element by element, and plain values end the recursion.
void Strip(Json& node, const std::vector<std::string>& keys) {
    if (node.is_object()) {
        for (const std::string& k : keys) node.erase(k);
        for (auto& [_, v] : node.items()) Strip(v, keys);
    } else if (node.is_array()) {
        for (auto& v : node) Strip(v, keys);
    }
}

// The packaged strip template without its pictures and sound (no content build needed).
Json PackagedTemplate() {
    // The path is built from the source directory given at compile time. If the file can't be read
    // the text stays empty and Json::parse throws, which fails the test during setup.
    std::ifstream in(std::string(GD_SOURCE_DIR) + "/content/packaged/Prefabs/UI/ToolSelectPanel.json");
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str());
    Strip(j, {"sprite", "sound"});
    return j;
}

// Looks at direct children only and returns the first match, or nullptr. The pointer leads into
// the node's own array, so edits through it change the template, and it goes stale once that array
// is replaced or resized.
Json* Child(Json& node, const std::string& name) {
    for (auto& c : node["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}
// Walks Body, Viewport, Content, IconTemplate without null checks, so the template must have all
// four levels. The result is a reference into root, which lets a test alter the icon before
// UseTemplate.
Json& IconTemplateOf(Json& root) {
    return *Child(*Child(*Child(*Child(root, "Body"), "Viewport"), "Content"), "IconTemplate");
}

// A parse error is reported as a test failure, but the test carries on with a null prefab.
std::shared_ptr<Engine::Prefab> ToPrefab(const Json& j) {
    auto r = Engine::Prefab::FromJson(j.dump(), "ToolSelectPanel.json");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : nullptr;
}

// Runs the real strip against a scripted host and a small atlas. A test sets the task with Match,
// opens the strip with Open, drives it with Tap and Answer, and then reads the icons, picks and
// events. Pauses, fades and video timeouts pass with FramesFor.
class ToolSelectPanelTest : public CoreTesting::CoreTest {
  protected:
    ToolSelectPanelTest() {
        // The resets come before the InstallLinks calls, because the links live in static hooks
        // that a later reset would wipe out again.
        MakeoverLinks::ResetForTests();
        ModelLinks::ResetForTests();
        TaskDataModel::ResetForTests();
        TaskDataModel::InstallLinks();
        SingleBtnPopupUI::InstallLinks();
        Core::Mgrs::ConfigMgr::ResetForTests();
        ToolSelectPanel::mbzsNum = 0;

        auto scripted = std::make_unique<Engine::ScriptedHost>();
        // The raw pointer is taken before the move, since ownership passes to InstallHost and the
        // unique_ptr is empty afterwards.
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        host->Answer(HostTarget::AdsManager, "hasRewardVideo", true);
        // The probe reads the member on each call, so a test can go offline by changing online,
        // with nothing to install again.
        Util::SetReachabilityProbe([this] { return online; });

        templates = std::make_shared<Engine::MemoryContentSource>();
        // The prefab from which the strip can re-create the step's tool when a pick finds it
        // destroyed.
        templates->Add(
            "Tool/KouHong.prefab.json",
            R"({"name": "Tool", "components": [{"type": "Transform"}, {"type": "ScriptedTestTool"}]})");
        Engine::Resources::SetSource(templates);

        canvas = SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvas->Add<Engine::Canvas>();
        mgr = SceneObject::Create("UIMgr")->Add<Core::Mgrs::UIMgr>();
        mgr->uiCanvas = canvas->transform();
        UseTemplate(PackagedTemplate());
        auto popup = Engine::Prefab::FromJson(
            R"({"name": "SingleBtnPopupUI", "components": [{"type": "RectTransform"}, {"type": "SingleBtnPopupUI"}]})",
            "SingleBtnPopupUI.json");
        mgr->SetTemplate(Core::ScreenType::SingleBtnPopupUI, popup.value());

        toolParent = SceneObject::Create("ToolParent");
        SceneObject::Create("KouHong", toolParent->transform());  // the step's tool is running
        auto* levelBase = SceneObject::Create("LevelBase");
        controller = SceneObject::Create("CanvasController")->Add<CanvasController>();
        controller->toolParent = toolParent->transform();
        controller->curLevelBase = levelBase->transform();
        controller->curCharacterName = "Ava";
        controller->charDescModel->levels = {"KouHong,1"};
        controller->charDescModel->Init();
        // Matches Open's default step. Tests that open the strip for another step set this name
        // first.
        controller->SetLastToolName("KouHong");

        auto* audioObject = SceneObject::Create("AudioManager");
        auto* audio = audioObject->Add<AudioManager>();
        // The music source that is switched off while a video plays; tests read its enabled flag
        // to see whether the music came back.
        music = SceneObject::Create("Music")->Add<Engine::AudioSource>();
        audio->bgmSource = music;

        // The character's icon pictures.
        atlas = std::make_shared<Engine::SpriteAtlas>("icon_Ava");
        auto texture = std::make_shared<Engine::Texture2D>(4, 4);
        auto add = [&](const std::string& name) { atlas->Add(Engine::Sprite::Create(texture, name)); };
        // Picture names are the step in lower case plus a number. Eight of each is more than the
        // longest row here, which has six icons.
        for (int i = 0; i < 8; ++i) {
            add("kouhong" + std::to_string(i));
            add("toufa" + std::to_string(i));
            add("mianbuzhuangshi" + std::to_string(i));
        }
        for (int i = 0; i < 3; ++i) add("hd_kouhong" + std::to_string(i));
        ToolSelectPanel::SetIconAtlasSource([this] { return atlas; });

        ModelLinks::hooks().isDIY = [this] { return controller->isDIY; };
        ModelLinks::hooks().curToolName = [] { return std::string("KouHong"); };
        ModelLinks::hooks().lastToolName = [this] { return controller->lastToolName(); };
        // Flattens an event into one line that is easy to compare, such as "ad_show2 name=KouHong2
        // role=Ava". Parameters that are not strings are left out.
        MakeoverLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                       const MakeoverLinks::EventParams& p) {
            std::string line = name;
            for (auto& [key, value] : p)
                if (auto* s = std::get_if<std::string>(&value)) line += " " + key + "=" + *s;
            events.push_back(line);
        };
        // Replaces the random draw with its lower bound, so task results are the same on every
        // run.
        TaskDataModel::Ins().SetDraw([](int min, int) { return min; });
        // Starts with a task that matches nothing, so icons keep their given order unless a test
        // calls Match before opening the strip.
        Match({}, {}, {});
    }
    // The probe, the atlas source and the hooks hold lambdas that capture this fixture. They are
    // removed here so that none can be called after it is gone.
    ~ToolSelectPanelTest() override {
        ToolSelectPanel::SetIconAtlasSource({});
        Util::SetReachabilityProbe({});
        Engine::Resources::SetSource(nullptr);
        TaskDataModel::ResetForTests();
        MakeoverLinks::ResetForTests();
        ModelLinks::ResetForTests();
        ToolSelectPanel::mbzsNum = 0;
    }

    void UseTemplate(const Json& j) { mgr->SetTemplate(Core::ScreenType::ToolSelectPanel, ToPrefab(j)); }
    // Passes a single candidate, so the choice of task is forced. Items are named by step and
    // picture number: with plain names, "kouhong3" matches the fourth icon.
    void Match(std::vector<std::string> high, std::vector<std::string> moderate,
               std::vector<std::string> low) {
        VivoZa::Scripts::Model::TaskMatchItemConfigData match;
        match.taskIndex = 1;
        match.highMatchItems = std::move(high);
        match.moderateMatchItems = std::move(moderate);
        match.lowMatchItems = std::move(low);
        TaskDataModel::Ins().ChooseTask({match}, [](auto&&...) {});
    }

    ToolSelectPanel* Open(const std::vector<std::string>& names, const std::string& step = "KouHong",
                          bool zhuangShi = false) {
        // The callback notes the picked variant and, at that same moment, whether a tool was
        // alive. The two lists grow together, so entry i of one belongs to entry i of the other.
        strip = ToolSelectPanel::Open(names, step, zhuangShi, [this](int p) {
            picks.push_back(p);
            toolAtPick.push_back(LiveTool() != nullptr);
        });
        EXPECT_TRUE(strip);
        return strip;
    }
    // The icons of this opening in strip order.
    std::vector<IconMgrUI*> Icons() const {
        std::vector<IconMgrUI*> out;
        // Entries may be empty handles, so they are tested before use.
        for (auto& icon : strip->allIconObj)
            if (icon) out.push_back(icon.Get());
        return out;
    }
    // An icon is named after its index in the list given to Open, not its place in the strip. When
    // "kouhong3" is a high match, icon "3" stands first.
    IconMgrUI* Icon(const std::string& name) const {
        for (IconMgrUI* icon : Icons())
            if (icon->objectName() == name) return icon;
        return nullptr;
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (IconMgrUI* icon : Icons()) out.push_back(icon->objectName());
        return out;
    }
    // Lists the locked icons in strip order too, so the result can be compared directly with
    // Order().
    std::vector<std::string> Locked() const {
        std::vector<std::string> out;
        for (IconMgrUI* icon : Icons())
            if (icon->IsLocked()) out.push_back(icon->objectName());
        return out;
    }
    // Presses the button component directly, without pointer or raycast. A failed ASSERT leaves
    // only this helper; the test itself goes on.
    void Tap(const std::string& name) {
        IconMgrUI* icon = Icon(name);
        ASSERT_TRUE(icon && icon->imageBtn) << name;
        auto* button = icon->imageBtn->sceneObject()->Get<Engine::Button>();
        ASSERT_TRUE(button);
        button->Press();
    }
    void Answer(const std::string& message) {
        // Imitates the ad host's message to the AdsManager object. The two frames give it time to
        // arrive and its handlers time to run.
        host->SendAfterFrames(0, {ZorbSDK::AdsManager::kObjectName, "Callback", message});
        Frames(2);
    }
    SceneObject* LiveTool() const {
        // An object waiting to be destroyed can still be listed under its parent, so it is
        // skipped.
        for (auto& child : toolParent->children())
            if (!child->destroyRequested()) return child.get();
        return nullptr;
    }
    // Adds up the listeners for the three ways a video can end. After any outcome the sum must be
    // 0, or a later answer would reach an icon that is no longer waiting. Without a manager there
    // is nothing to count.
    size_t RewardHandlers() const {
        auto* ads = ZorbSDK::AdsManager::instance();
        if (!ads) return 0;
        return ads->onRewardComplete.Count() + ads->onRewardLoadFialed.Count() +
               ads->onRewardInterrupt.Count();
    }
    static float Y(IconMgrUI* icon) { return icon->curIconRt->anchoredPosition().y; }
    static bool FrameShown(IconMgrUI* icon) {
        // Relies on the frame being the icon's first child in the template.
        return icon->transform()->GetChild(0)->sceneObject()->activeSelf();
    }

    bool online = true;
    Engine::ScriptedHost* host = nullptr;
    std::shared_ptr<Engine::MemoryContentSource> templates;
    SceneObject* canvas = nullptr;
    SceneObject* toolParent = nullptr;
    Core::Mgrs::UIMgr* mgr = nullptr;
    CanvasController* controller = nullptr;
    Engine::AudioSource* music = nullptr;
    std::shared_ptr<Engine::SpriteAtlas> atlas;
    ToolSelectPanel* strip = nullptr;
    std::vector<int> picks;
    std::vector<bool> toolAtPick;
    std::vector<std::string> events;
};

// Plain names, without the "hd_" or "ty_" prefix that changes which picture is chosen.
const std::vector<std::string> kFive = {"rose", "coral", "berry", "plum", "peach"};
const std::vector<std::string> kSix = {"rose", "coral", "berry", "plum", "peach", "mauve"};

// Positions count from 0, so the first icon is free, the next four are locked and a sixth is free
// again. Locks are given after sorting: with "kouhong3" matching, icon 3 leads and is free, while
// icon 0 moves to position 1 and is locked.
TEST_F(ToolSelectPanelTest, LocksSitOnSortedPositionsOneToFour) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> high;
        std::vector<std::string> order, locked;
    };
    const Case cases[] = {
        {"five, none matching", kFive, {}, {"0", "1", "2", "3", "4"}, {"1", "2", "3", "4"}},
        {"six: the sixth is free", kSix, {}, {"0", "1", "2", "3", "4", "5"}, {"1", "2", "3", "4"}},
        {"a high match moves to the front, free",
         kFive,
         {"kouhong3"},
         {"3", "0", "1", "2", "4"},
         {"0", "1", "2", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Match(c.high, {}, {});
        Open(c.names);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Locked(), c.locked);
        // Closes the strip and lets a frame pass, so the next case builds its icons afresh with
        // its own task.
        mgr->OnClose<ToolSelectPanel>();
        Frames(1);
    }
}

TEST_F(ToolSelectPanelTest, TheSortByMatchLevelIsStableAndBadgesTheMatches) {
    Match({"kouhong4"}, {"kouhong1", "kouhong5"}, {"kouhong2"});
    Open(kSix);
    // Levels for icons 0 to 5 are 0, 2, 1, 0, 3, 2. Sorted downwards that gives 4, then 1 and 5,
    // then 2, then 0 and 3, with equal levels keeping their given order.
    EXPECT_EQ(Order(), (std::vector<std::string>{"4", "1", "5", "2", "0", "3"}));
    for (IconMgrUI* icon : Icons()) {
        const bool matched = icon->MatchLevel > 0;
        EXPECT_EQ(icon->objBestIcon->activeSelf(), matched) << icon->objectName();
    }
    EXPECT_EQ(Icon("4")->MatchLevel, 3);
    EXPECT_EQ(Icon("5")->MatchLevel, 2);
    EXPECT_EQ(Icon("2")->MatchLevel, 1);
    // The row is laid out left to right in that order.
    float lastX = -1;
    for (IconMgrUI* icon : Icons()) {
        EXPECT_GT(icon->curIconRt->anchoredPosition().x, lastX);
        lastX = icon->curIconRt->anchoredPosition().x;
    }
}

TEST_F(ToolSelectPanelTest, PicturesFollowTheHolidayAndUniversalRules) {
    // Opened just to have a strip whose PictureFor can be called; its own row plays no part in the
    // cases.
    Open({"rose"});
    struct Case {
        std::vector<std::string> names;
        bool zhuangShi, diy;
        int showHoliday;
        std::vector<std::string> sprites;
        std::vector<bool> common;
    };
    // Plain names are numbered after the special ones: in the first case "rose" has index 2 but
    // takes kouhong0, as two holiday names precede it. With showHoliday at 0, "hd_a" is treated as
    // plain and takes kouhong0 itself, so "rose" moves on to kouhong1.
    const Case cases[] = {
        {{"hd_a", "hd_b", "rose", "coral"},
         false,
         false,
         1,
         {"hd_kouhong0", "hd_kouhong1", "kouhong0", "kouhong1"},
         {false, false, false, false}},
        {{"hd_a", "rose", "coral"},
         false,
         false,
         0,
         {"kouhong0", "kouhong1", "kouhong2"},
         {false, false, false}},
        {{"ty_hat", "rose", "hd_cap"}, true, false, 2, {"ty_hat", "kouhong0", "hd_cap"}, {true, false, true}},
        {{"ty_hat", "rose"}, true, true, 1, {"hd_kouhong0", "kouhong0"}, {false, false}},
    };
    for (const Case& c : cases) {
        // tyCount carries over from one PictureFor call to the next, so it is cleared for each row
        // and the names are passed in order from index 0.
        strip->tyCount = 0;
        for (size_t i = 0; i < c.names.size(); ++i) {
            auto p = strip->PictureFor(c.names[i], static_cast<int>(i), "kouhong", c.zhuangShi, c.diy,
                                       c.showHoliday);
            EXPECT_EQ(p.sprite, c.sprites[i]) << c.names[i];
            EXPECT_EQ(p.common, c.common[i]) << c.names[i];
        }
    }
}

TEST_F(ToolSelectPanelTest, HolidayIconsFollowTheMatchesInTheirOwnOrderWithTheirBadge) {
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 1;
    // The third plain name, "berry", gets picture kouhong2, because numbering skips the two
    // holiday icons. Its index is 4, so icon "4" moves to the front and the rest keep their order
    // behind it.
    Match({"kouhong2"}, {}, {});
    // As the tool hands them over after IconSort: the holiday variants first.
    Open({"hd_a", "hd_b", "rose", "coral", "berry"});
    EXPECT_EQ(Order(), (std::vector<std::string>{"4", "0", "1", "2", "3"}));
    EXPECT_EQ(Locked(), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(Icon("0")->IconName(), "hd_kouhong0");
    EXPECT_TRUE(Icon("0")->hdImage->sceneObject()->activeSelf());
    EXPECT_TRUE(Icon("1")->hdImage->sceneObject()->activeSelf());
    EXPECT_FALSE(Icon("2")->hdImage->sceneObject()->activeSelf());
}

TEST_F(ToolSelectPanelTest, TappingTwiceQuicklyPicksOnce) {
    Open(kSix);
    // The first tap takes the busy lock; the repeat and the tap on another icon arrive while it is
    // held and are dropped, not queued.
    Tap("0");
    Tap("0");
    Tap("5");
    FramesFor(0.5);
    EXPECT_EQ(picks, std::vector<int>{0});
    Tap("5");  // still busy
    // 1.1 s after the first tap, enough for the busy lock to open. The tap at 0.5 s leaves no
    // trace: had it counted, picks would hold 5 twice.
    FramesFor(0.6);
    EXPECT_TRUE(strip->isCanChangeIcon);
    Tap("5");
    FramesFor(1.1);
    EXPECT_EQ(picks, (std::vector<int>{0, 5}));
    EXPECT_NEAR(Y(Icon("5")), ToolSelectPanel::kIconRaisedY, 0.01);
    EXPECT_NEAR(Y(Icon("0")), ToolSelectPanel::kIconLoweredY, 0.01);
    EXPECT_TRUE(FrameShown(Icon("5")));
    EXPECT_FALSE(FrameShown(Icon("0")));
    // One entry for the tool, although two styles were picked: the second pick's score takes the
    // place of the first.
    ASSERT_EQ(TaskDataModel::Ins().tempScoreList().size(), 1u);
    EXPECT_EQ(TaskDataModel::Ins().tempScoreList()[0].name, "KouHong");
}

TEST_F(ToolSelectPanelTest, TappingARaisedDecorationIconDeselectsItAndTakesBackItsScore) {
    // Has to agree with the step passed to Open, because the score is filed under the tool's name.
    controller->SetLastToolName("TouFa");
    Open(kSix, "TouFa", true);
    Tap("0");
    FramesFor(0.5);
    ASSERT_EQ(TaskDataModel::Ins().tempScoreList().size(), 1u);
    EXPECT_EQ(TaskDataModel::Ins().tempScoreList()[0].name, "TouFa");
    EXPECT_TRUE(FrameShown(Icon("0")));
    // Taken after just 0.5 s, when the style strip in the test above is still busy, so a
    // decoration icon can be tapped off again sooner.
    Tap("0");
    FramesFor(0.5);
    EXPECT_TRUE(TaskDataModel::Ins().tempScoreList().empty());
    EXPECT_NEAR(Y(Icon("0")), ToolSelectPanel::kIconLoweredY, 0.01);
    EXPECT_FALSE(FrameShown(Icon("0")));
    EXPECT_EQ(picks, (std::vector<int>{0, 0}));  // the tool shows the variant taken off
}

// A decoration row cannot be dragged (its icons take the press), so it fits the strip's width:
// five or six stickers all show whole; a style row keeps its icons' size and scrolls.
TEST_F(ToolSelectPanelTest, ADecorationRowFitsTheStripAndAStyleRowKeepsItsSize) {
    Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool decoration;
    };
    const Case cases[] = {
        {"five stickers", {"rose", "coral", "berry", "plum", "peach"}, true},
        {"six hairstyles", kSix, true},
        {"six lipsticks", kSix, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->SetLastToolName(c.decoration ? "MianBuZhuangShi" : "KouHong");
        Open(c.names, c.decoration ? "MianBuZhuangShi" : "KouHong", c.decoration);
        Frames(1);
        // The content's parent is the visible window of the strip; its width is the limit for a
        // row that cannot be dragged.
        auto* row = dynamic_cast<Engine::RectTransform*>(strip->content->parent());
        ASSERT_TRUE(row);
        const float width = row->rect().width;
        ASSERT_GT(width, 0);
        const float side = Icon("0")->curIconRt->sizeDelta().x;
        float right = 0;
        for (size_t i = 0; i < c.names.size(); ++i) {
            Engine::RectTransform* rt = Icon(std::to_string(i))->curIconRt.Get();
            // The icon's position is its centre, so half its width is added to reach the right
            // edge.
            right = std::max(right, rt->anchoredPosition().x + rt->sizeDelta().x / 2);
        }
        if (c.decoration) {
            EXPECT_LE(right, width) << "the last icon is whole";
            EXPECT_GE(side, ToolSelectPanel::kIconFitFloor);
        } else {
            // A style row keeps the full 200 a side even when the content becomes wider than the
            // window.
            EXPECT_EQ(side, 200);
            EXPECT_GT(strip->content->sizeDelta().x, width) << "the longer row scrolls";
        }
        mgr->OnClose<ToolSelectPanel>();
        Frames(1);
    }
    EXPECT_EQ(ToolSelectPanel::FittedIconSide(1080, 3, 200), 200);  // room to spare: never larger
    // Twelve icons in 1080 leave at most 90 each, so the fitted size gives way to the floor and
    // the row is allowed to be too wide.
    EXPECT_EQ(ToolSelectPanel::FittedIconSide(1080, 12, 200), ToolSelectPanel::kIconFitFloor);
    // Takes the fixed screen size away again, so it is not left set after this test.
    Engine::UISystem::Current().SetScreenSizeOverride({0, 0});
}

TEST_F(ToolSelectPanelTest, APickAfterTheToolWasDestroyedRecreatesItFirst) {
    SceneObject::Destroy(LiveTool());  // the level's last tool is gone, the strip still open
    Frames(1);
    ASSERT_EQ(LiveTool(), nullptr);
    Open(kFive);
    Tap("0");
    FramesFor(0.5);
    ASSERT_EQ(picks, std::vector<int>{0});
    // The tool was alive when the callback ran, so it was loaded again before the pick was
    // reported and not after.
    EXPECT_EQ(toolAtPick, std::vector<bool>{true});
}

// Each case taps the locked icon 2 and checks the request, the music, the lock, the pick and the
// offline popup. Only a completed video may unlock and pick; all the others must leave the strip
// ready for another try.
TEST_F(ToolSelectPanelTest, EveryOutcomeOfALockedIconsVideo) {
    struct Case {
        const char* what;
        bool online, available;
        const char* answer;  // nullptr: no answer at all
        bool picked;
    };
    const Case cases[] = {
        {"complete", true, true, "REWARD_COMPLETE", true},  {"failed", true, true, "REWARD_FAILED", false},
        {"interrupted", true, true, "REWARD_CLOSE", false}, {"unavailable", true, false, nullptr, false},
        {"offline", false, true, nullptr, false},           {"never answers", true, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so picks, events and host calls are cleared, or counts from
        // the last case would add to this one.
        picks.clear();
        events.clear();
        host->ClearCalls();
        online = c.online;
        host->Answer(HostTarget::AdsManager, "hasRewardVideo", c.available);
        Open(kFive);
        ASSERT_TRUE(Icon("2")->IsLocked());
        Tap("2");
        // A video is asked for only when the device is online and the host has one ready.
        // Otherwise no call is made and the music is not interrupted.
        const bool requested = c.online && c.available;
        EXPECT_EQ(host->CountCalls("showRewardVideo"), requested ? 1 : 0);
        EXPECT_EQ(music->enabled(), !requested);
        if (requested) {
            auto shows = host->CallsTo("showRewardVideo");
            EXPECT_EQ(std::get<std::string>(shows.back().args[1]), "MainGame");
            // Logged when the video is requested, before its outcome is known. The name joins the
            // step and the icon's index: KouHong and 2.
            EXPECT_EQ(events, std::vector<std::string>{"ad_triger2 name=KouHong2 role=Ava"});
        }
        if (c.answer)
            Answer(c.answer);
        else if (requested)
            FramesFor(ZorbSDK::AdsManager::kRewardGuardSeconds + 1);
        // Long enough for the pick to be reported and the busy lock to open after any outcome.
        FramesFor(1.1);

        EXPECT_TRUE(music->enabled());
        EXPECT_TRUE(strip->isCanChangeIcon);
        EXPECT_EQ(RewardHandlers(), 0u);
        EXPECT_EQ(picks, c.picked ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(Icon("2")->IsLocked(), !c.picked);
        if (c.picked) {
            EXPECT_EQ(events.back(), "ad_show2 name=KouHong2 role=Ava");
        }
        auto* popup = mgr->GetUI<SingleBtnPopupUI>();
        // The popup belongs to the offline case alone; when no video is available, none is shown.
        // The pointer is checked first because the popup may not have been created yet.
        EXPECT_EQ(popup && popup->activeSelf(), !c.online);
        if (popup) mgr->OnClose<SingleBtnPopupUI>();
        mgr->OnClose<ToolSelectPanel>();
        Frames(1);
    }
}

TEST_F(ToolSelectPanelTest, WithMusicOffAFailedVideoLeavesTheMusicSourceOnButSilent) {
    // Set before the video, since a failed video must bring back the source without overriding the
    // player's setting: enabled again, but muted.
    Engine::Prefs::SetInt("MusicOn", 0);
    Open(kFive);
    Tap("1");
    EXPECT_FALSE(music->enabled());
    Answer("REWARD_FAILED");
    EXPECT_TRUE(music->enabled());
    EXPECT_TRUE(music->mute());
}

TEST_F(ToolSelectPanelTest, AnInterruptedVideoNeverCompletesAnotherIcon) {
    Open(kFive);
    Tap("1");
    // Closing the video early has to remove icon 1's listeners. If they stayed, the completion
    // meant for icon 3 would unlock icon 1 as well.
    Answer("REWARD_CLOSE");
    Tap("3");
    Answer("REWARD_COMPLETE");
    FramesFor(1.1);
    EXPECT_EQ(picks, std::vector<int>{3});
    EXPECT_TRUE(Icon("1")->IsLocked());
    EXPECT_FALSE(Icon("3")->IsLocked());
    EXPECT_EQ(RewardHandlers(), 0u);
}

TEST_F(ToolSelectPanelTest, ClosingTheStripWhileAVideoPlaysDropsThatPick) {
    Open(kFive);
    Tap("1");
    ASSERT_FALSE(music->enabled());
    // Closing the strip has to do the clean-up that an answer would normally bring: turn the music
    // back on and drop the video's listeners.
    mgr->OnClose<ToolSelectPanel>();
    Frames(2);
    EXPECT_TRUE(music->enabled());
    EXPECT_EQ(RewardHandlers(), 0u);
    // A new strip is open when the old answer comes in. It must neither pick an icon there nor
    // leave the strip busy.
    Open(kFive);
    Answer("REWARD_COMPLETE");  // the old video's answer
    FramesFor(1.1);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(strip->isCanChangeIcon);
}

TEST_F(ToolSelectPanelTest, UnlockingAllStylesFadesEveryBadgeAway) {
    Open(kSix);
    ASSERT_EQ(Locked().size(), 4u);
    strip->UnLockAllTool();
    // The badges fade out over time, and an icon is checked as unlocked after the fade, so the
    // test waits before reading the locks.
    FramesFor(0.6);
    EXPECT_TRUE(Locked().empty());
    Tap("2");  // no video needed now
    FramesFor(0.5);
    EXPECT_EQ(picks, std::vector<int>{2});
    EXPECT_EQ(host->CountCalls("showRewardVideo"), 0);
}

TEST_F(ToolSelectPanelTest, IconsWithoutTheirPictureChildOrBadgesNeverCrash) {
    Json j = PackagedTemplate();
    Json& icon = IconTemplateOf(j);
    // The children are copied into a new array without IconMask, then put back whole, which avoids
    // erasing from the array during the loop.
    Json kept = Json::array();
    for (auto& c : icon["children"])
        if (c["name"] != "IconMask") kept.push_back(c);
    icon["children"] = kept;
    // Entry 1 is the component that holds the icon's own references; without imageBtn it has no
    // button to fall back on.
    icon["components"][1].erase("imageBtn");
    UseTemplate(j);
    Open(kFive);
    EXPECT_TRUE(strip->allIconObj.empty());
    // Icons without a picture are left out of the list, but AllCount still gives the number of
    // names passed in.
    EXPECT_EQ(strip->AllCount, 5);
    EXPECT_TRUE(log.Contains("has no IconMask/Image"));
}

// The reverse of the test above: only the picture child stays, while the frame, lock and badges
// are gone along with their references.
TEST_F(ToolSelectPanelTest, AnIconWithoutFrameOrLockStillPicks) {
    Json j = PackagedTemplate();
    Json& icon = IconTemplateOf(j);
    Json kept = Json::array();
    for (auto& c : icon["children"])
        if (c["name"] == "IconMask") kept.push_back(c);
    icon["children"] = kept;
    icon["components"][1].erase("unlockImg");
    icon["components"][1].erase("objBestIcon");
    icon["components"][1].erase("hdImage");
    UseTemplate(j);
    // A match makes the strip try to show the best badge on an icon that has none.
    Match({"kouhong1"}, {}, {});
    Open(kFive);
    ASSERT_EQ(Icons().size(), 5u);
    // Without a lock image an icon counts as unlocked, so the tap below picks at once and needs no
    // video.
    EXPECT_TRUE(Locked().empty());
    Tap("1");
    FramesFor(1.1);
    EXPECT_EQ(picks, std::vector<int>{1});
}

TEST_F(ToolSelectPanelTest, TheBusyLockLinkReachesTheStrip) {
    Open(kFive);
    // Sets the lock through the link, as code without a pointer to the strip would do.
    MakeoverLinks::SetToolSelectCanChangeIcon(false);
    EXPECT_FALSE(strip->isCanChangeIcon);
    Tap("0");
    // Longer than a normal pick takes, which shows that the tap was dropped and not kept until the
    // lock opens.
    FramesFor(1.1);
    EXPECT_TRUE(picks.empty());
    MakeoverLinks::SetToolSelectCanChangeIcon(true);
    Tap("0");
    FramesFor(0.5);
    EXPECT_EQ(picks, std::vector<int>{0});
}

}  // namespace
