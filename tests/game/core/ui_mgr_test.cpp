// The screen manager and the screen base: made once on first open, kept or destroyed on close,
// found by exact type, and every fault (no template, a wrong template) logged and survived.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/base_ui.h"
#include "game/core/ui_mgr.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "game/core/template_atlases.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/game/core/core_fixture.h"

using Core::ScreenType;
using Core::Base::UI::BaseUI;
using Core::Base::UI::UIArgs;
using Core::Mgrs::UIMgr;
using Engine::SceneObject;

namespace {

// What the test screens saw, in order.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// A kept screen that notes each step in the journal and passes it on to BaseUI. Its kScreenType
// links a call such as OnOpen<TestTaskUI>() to the template set for ScreenType::TaskUI.
class TestTaskUI : public BaseUI {
  public:
    static constexpr ScreenType kScreenType = ScreenType::TaskUI;
    void OnInit() override {
        BaseUI::OnInit();
        Journal().push_back("init");
    }
    void OnOpen(const UIArgs& args) override {
        BaseUI::OnOpen(args);
        // With no arguments GetString(0) gives an empty string, so the entry is "open " with the
        // trailing space the tests expect.
        Journal().push_back("open " + args.GetString(0));
    }
    void OnClose() override {
        Journal().push_back("close");
        BaseUI::OnClose();
    }
    static void Describe(Engine::TypeBuilder<TestTaskUI>& t) { t.Base<BaseUI>(); }
};

// Registered under another type, but a TestTaskUI by class: GetUI<TestTaskUI> must not find it.
class TestTaskChildUI : public TestTaskUI {
  public:
    // Hides the base's constant. Without it, opening this class would ask for the TaskUI template
    // instead of its own.
    static constexpr ScreenType kScreenType = ScreenType::UnlockUI;
    static void Describe(Engine::TypeBuilder<TestTaskChildUI>& t) { t.Base<TestTaskUI>(); }
};

// A screen that asks not to be kept, so closing it destroys it and the next open builds another.
// The count of inits is static because it has to outlive the single screens; the fixture resets
// it.
class TestGalleryUI : public BaseUI {
  public:
    static constexpr ScreenType kScreenType = ScreenType::GalleryUI;
    static inline int inits = 0;
    void OnInit() override {
        BaseUI::OnInit();
        // Set in OnInit, so each fresh copy is marked before its first close.
        SetIsCache(false);
        ++inits;
    }
    static void Describe(Engine::TypeBuilder<TestGalleryUI>& t) { t.Base<BaseUI>(); }
};

// Screens of types whose templates are faulty (never made).
class HomeUI : public BaseUI {
  public:
    static constexpr ScreenType kScreenType = ScreenType::HomePageUI;
};
class SettingsUI : public BaseUI {
  public:
    static constexpr ScreenType kScreenType = ScreenType::SettingUI;
};

// Kept screens that show art of atlases on request.
class HolidayArtUI : public BaseUI {
  public:
    // Kept by default, so a close leaves the screen hidden and holding no pages, and a reopen
    // needs them back. What it shows comes from the template alone.
    static constexpr ScreenType kScreenType = ScreenType::HolidayUI;
    static void Describe(Engine::TypeBuilder<HolidayArtUI>& t) { t.Base<BaseUI>(); }
};
class ContactArtUI : public BaseUI {
  public:
    static constexpr ScreenType kScreenType = ScreenType::ContactWeUI;
    static void Describe(Engine::TypeBuilder<ContactArtUI>& t) { t.Base<BaseUI>(); }
};

class ThrowingUI : public BaseUI {
  public:
    static constexpr ScreenType kScreenType = ScreenType::UpdateUI;
    // Throws without calling BaseUI, so the manager has to catch it around the call.
    void OnOpen(const UIArgs&) override { throw std::runtime_error("boom"); }
    static void Describe(Engine::TypeBuilder<ThrowingUI>& t) { t.Base<BaseUI>(); }
};

}  // namespace

// Registration lets the "type" names in template JSON turn into these classes. HomeUI and
// SettingsUI are left out because opening them never gets as far as building a screen.
ENGINE_COMPONENT(TestTaskUI, "TestTaskUI")
ENGINE_COMPONENT(TestTaskChildUI, "TestTaskChildUI")
ENGINE_COMPONENT(TestGalleryUI, "TestGalleryUI")
ENGINE_COMPONENT(ThrowingUI, "ThrowingUI")
ENGINE_COMPONENT(HolidayArtUI, "HolidayArtUI")
ENGINE_COMPONENT(ContactArtUI, "ContactArtUI")

namespace {

// A root stretched over its parent (anchors 0 to 1, no extra size) that carries exactly two
// components, the RectTransform and the given screen. A test below counts on that number.
std::string ScreenJson(const std::string& name, const std::string& component) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": ")" +
           component + R"("}]})";
}

std::shared_ptr<Engine::Prefab> Template(const std::string& name, const std::string& component) {
    auto r = Engine::Prefab::FromJson(ScreenJson(name, component), name + ".json");
    // EXPECT, not ASSERT, because ASSERT returns without a value and this function has to return
    // one. A template that does not parse comes back as null and the test goes on to fail where it
    // is used.
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : nullptr;
}

class UIMgrTest : public CoreTesting::CoreTest {
  protected:
    // Builds a canvas and a manager, then sets templates from JSON in memory so that most tests
    // need no files. The screen size is fixed before the canvas is made.
    UIMgrTest() {
        Journal().clear();
        TestGalleryUI::inits = 0;
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        canvasObject = SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvasObject->Add<Engine::Canvas>();
        mgr = SceneObject::Create("UIMgr")->Add<UIMgr>();
        mgr->uiCanvas = canvasObject->transform();
        // Reads the manager's path fields. A test that changes a path calls it again to make the
        // new path count, and templates set by hand come after it.
        mgr->OnInit();
        mgr->SetTemplate(ScreenType::TaskUI, Template("TaskUI", "TestTaskUI"));
        mgr->SetTemplate(ScreenType::UnlockUI, Template("UnlockUI", "TestTaskChildUI"));
        mgr->SetTemplate(ScreenType::GalleryUI, Template("GalleryUI", "TestGalleryUI"));
        mgr->SetTemplate(ScreenType::UpdateUI, Template("UpdateUI", "ThrowingUI"));
    }
    // The ahead loads are static and outlive the manager, so they are let go here; otherwise one
    // test's holds would show in the next. The content source is global too and is removed for the
    // same reason.
    ~UIMgrTest() override {
        UIMgr::ReleaseAheadLoads();
        Engine::Resources::SetSource(nullptr);
    }
    SceneObject* canvasObject = nullptr;
    UIMgr* mgr = nullptr;
};

TEST_F(UIMgrTest, OpeningTwiceMakesOneScreenAndOpensItTwice) {
    TestTaskUI* first = mgr->OnOpen<TestTaskUI>(UIArgs::Of("a"));
    TestTaskUI* second = mgr->OnOpen<TestTaskUI>(UIArgs::Of("b"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // OnInit runs once per object while OnOpen runs per call, each time with that call's own
    // arguments.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"init", "open a", "open b"}));
    EXPECT_EQ(mgr->inMemoryUI.size(), 1u);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->sceneObject()->parent(), canvasObject) << "made under the UI canvas";
    EXPECT_EQ(first->screenType(), ScreenType::TaskUI);
}

TEST_F(UIMgrTest, AScreenThatIsNotKeptIsDestroyedOnCloseAndTheNextOpenMakesAFreshOne) {
    TestGalleryUI* first = mgr->OnOpen<TestGalleryUI>();
    ASSERT_NE(first, nullptr);
    // A Ref turns empty when its object is destroyed, so it can be tested after the raw pointer
    // has become unusable.
    Engine::Ref<TestGalleryUI> firstRef(first);
    mgr->OnClose<TestGalleryUI>();
    // Closing works in two steps: the screen leaves the list at once, and the object itself goes
    // at the end of the frame.
    EXPECT_EQ(mgr->GetUI<TestGalleryUI>(), nullptr) << "out of the list at once";
    EXPECT_TRUE(mgr->inMemoryUI.empty());
    Frames(1);
    EXPECT_FALSE(firstRef) << "destroyed at the end of the frame";
    TestGalleryUI* second = mgr->OnOpen<TestGalleryUI>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TestGalleryUI::inits, 2) << "OnInit runs again on the fresh screen";
}

// A null result means the screen is not in memory. A closed but kept screen is still returned, so
// a caller has to check activeSelf to know whether it is shown.
TEST_F(UIMgrTest, GetUIIsNoneBeforeTheFirstOpenAndTheHiddenScreenAfterAClose) {
    EXPECT_EQ(mgr->GetUI<TestTaskUI>(), nullptr);
    TestTaskUI* ui = mgr->OnOpen<TestTaskUI>();
    mgr->OnClose<TestTaskUI>();
    EXPECT_EQ(mgr->GetUI<TestTaskUI>(), ui);
    EXPECT_FALSE(ui->activeSelf());
}

TEST_F(UIMgrTest, ClosingAHiddenOrNeverOpenedScreenDoesNothing) {
    mgr->OnClose<TestTaskUI>();  // never opened
    TestTaskUI* ui = mgr->OnOpen<TestTaskUI>();
    int closes = 0;
    // Counts the closes that really happen. The call before the first open and the second one
    // after it run neither this callback nor OnClose, so the journal holds a single "close".
    ui->onUIClose = [&] { ++closes; };
    mgr->OnClose<TestTaskUI>();
    mgr->OnClose<TestTaskUI>();
    EXPECT_EQ(closes, 1) << "the second close finds it hidden";
    EXPECT_EQ(Journal(), (std::vector<std::string>{"init", "open ", "close"}));
}

// The callback can still use the screen: a kept one is active while it runs, and one about to be
// destroyed can still be found through GetUI.
TEST_F(UIMgrTest, OnUIClosedRunsBeforeTheScreenIsHiddenOrDestroyed) {
    TestTaskUI* kept = mgr->OnOpen<TestTaskUI>();
    bool shownDuring = false;
    kept->onUIClose = [&] { shownDuring = kept->activeSelf(); };
    mgr->OnClose<TestTaskUI>();
    EXPECT_TRUE(shownDuring);
    EXPECT_FALSE(kept->activeSelf());

    TestGalleryUI* gone = mgr->OnOpen<TestGalleryUI>();
    bool listedDuring = false;
    gone->onUIClose = [&] { listedDuring = mgr->GetUI<TestGalleryUI>() == gone; };
    mgr->OnClose<TestGalleryUI>();
    EXPECT_TRUE(listedDuring);
}

TEST_F(UIMgrTest, TypesMatchExactlySoASubclassIsNotItsBase) {
    TestTaskChildUI* child = mgr->OnOpen<TestTaskChildUI>();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(mgr->GetUI<TestTaskUI>(), nullptr);
    EXPECT_EQ(mgr->GetUI<TestTaskChildUI>(), child);
    // The untyped lookup goes by screen type and finds the same object as the typed one.
    EXPECT_EQ(mgr->GetUI(ScreenType::UnlockUI), child);
}

// Draw order is the order of the canvas's children. The first screen stays at index 0 after being
// closed and reopened while the other is up.
TEST_F(UIMgrTest, ScreensDrawInTheOrderTheyWereFirstMade) {
    TestTaskUI* task = mgr->OnOpen<TestTaskUI>();
    TestGalleryUI* gallery = mgr->OnOpen<TestGalleryUI>();
    mgr->OnClose<TestTaskUI>();
    mgr->OnOpen<TestTaskUI>();
    const auto& children = canvasObject->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].get(), task->sceneObject()) << "reopening does not bring a screen forward";
    EXPECT_EQ(children[1].get(), gallery->sceneObject());
}

TEST_F(UIMgrTest, FaultsAreLoggedAndOpenGivesNone) {
    // No template at all (an unbuilt screen: the path is empty after OnInit).
    struct Case {
        const char* what;
        // The three opens have different template arguments, so each is wrapped in a function to
        // let one loop run them.
        std::function<BaseUI*()> open;
        const char* logged;
    };
    mgr->homePageUI = "";
    mgr->settingUI = "Prefabs/UI/Missing";
    // Run after the paths are changed so that they take effect, and before the next SetTemplate,
    // which puts a wrong screen under TaskUI.
    mgr->OnInit();
    mgr->SetTemplate(ScreenType::TaskUI,
                     Template("TaskUI", "TestGalleryUI"));  // the wrong screen on its root

    std::vector<Case> cases = {
        {"no template", [&] { return mgr->OnOpen<HomeUI>(); }, "HomePageUI has no template"},
        {"missing file", [&] { return mgr->OnOpen<SettingsUI>(); }, "could not be read"},
        {"wrong screen", [&] { return mgr->OnOpen<TestTaskUI>(); }, "carries no TaskUI screen"},
    };
    for (auto& c : cases) {
        // Cleared for each case so that a message from an earlier one cannot satisfy the check.
        log.Clear();
        EXPECT_EQ(c.open(), nullptr) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    }
    // The copy built from the wrong template is destroyed at the end of a frame, so the canvas is
    // checked after one has passed.
    Frames(1);
    EXPECT_TRUE(canvasObject->children().empty()) << "the wrong copy is not left behind";
    EXPECT_TRUE(mgr->inMemoryUI.empty());
}

// The screen is still returned after its OnOpen threw, so the caller gets a usable pointer and the
// exception does not reach it.
TEST_F(UIMgrTest, AScreenThatThrowsIsLoggedAndTheCallerGoesOn) {
    BaseUI* ui = mgr->OnOpen<ThrowingUI>();
    EXPECT_NE(ui, nullptr);
    EXPECT_TRUE(log.Contains("ThrowingUI") || log.Contains("UpdateUI.OnOpen threw"));
}

// A screen needs a parent to be made under. With none, the open gives null and a log line even
// though a valid template is set.
TEST_F(UIMgrTest, WithoutACanvasNothingIsMade) {
    mgr->uiCanvas = nullptr;
    EXPECT_EQ(mgr->OnOpen<TestTaskUI>(), nullptr);
    EXPECT_TRUE(log.Contains("no UI canvas"));
}

TEST_F(UIMgrTest, TemplatesAreReadFromPackagedFilesOnFirstOpen) {
    // Reading templates from files needs the Prefab loader to be registered; without it the opens
    // below would fail for another reason.
    ASSERT_TRUE(Engine::Resources::HasLoader(typeid(Engine::Prefab)));
    auto files = std::make_shared<Engine::MemoryContentSource>();
    files->Add("Prefabs/UI/TaskUI.json", ScreenJson("TaskUI", "TestTaskUI"));
    // Two files answer to the path "Prefabs/UI/Plain" with different screens on their roots, so
    // the component found below tells which was read.
    files->Add("Prefabs/UI/Plain.prefab.json", ScreenJson("Plain", "TestGalleryUI"));
    files->Add("Prefabs/UI/Plain.json", ScreenJson("Plain", "TestTaskUI"));
    Engine::Resources::SetSource(files);
    mgr->taskUI = "Prefabs/UI/TaskUI";
    mgr->OnInit();
    TestTaskUI* ui = mgr->OnOpen<TestTaskUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->objectName(), "TaskUI");
    auto plain = Engine::Resources::Load<Engine::Prefab>("Prefabs/UI/Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->root().components().size(), 2u);
    EXPECT_NE(plain->root().Get<TestGalleryUI>(), nullptr) << ".prefab.json is tried before .json";
}

// The component type "Nope" is not registered, so the prefab cannot be built. Since the open gives
// null, the path read by OnInit has taken the place of the template the fixture set.
TEST_F(UIMgrTest, APrefabFileThatIsNotValidIsLoggedNotFatal) {
    auto files = std::make_shared<Engine::MemoryContentSource>();
    files->Add("Prefabs/UI/TaskUI.json",
               std::string_view("{\"name\": \"TaskUI\", \"components\": [{\"type\": \"Nope\"}]}"));
    Engine::Resources::SetSource(files);
    mgr->taskUI = "Prefabs/UI/TaskUI";
    mgr->OnInit();
    EXPECT_EQ(mgr->OnOpen<TestTaskUI>(), nullptr);
    EXPECT_TRUE(log.Contains("could not be read"));
}

TEST_F(UIMgrTest, ClosingAScreenUnloadsAssetsNothingHolds) {
    auto files = std::make_shared<Engine::MemoryContentSource>();
    files->Add("Texts/Note.txt", std::string_view("hello"));
    Engine::Resources::SetSource(files);
    // The returned pointer is dropped at the end of this statement, so from here on just the cache
    // keeps the note.
    ASSERT_TRUE(Engine::Resources::Load<Engine::TextAsset>("Texts/Note"));
    const size_t before = Engine::Resources::cachedCount();
    mgr->OnOpen<TestTaskUI>();
    mgr->OnClose<TestTaskUI>();
    // The close itself unloads what nothing holds; the test makes no unload call.
    EXPECT_LT(Engine::Resources::cachedCount(), before);
}

// Items are stored with their type and read back by position. A literal and a std::string both
// read as strings, and a lambda as std::function<void()>. A wrong type or a position past the end,
// such as 9 of 4, gives null or the given fallback.
TEST(UIArgsTest, ItemsAreReadBackByPositionAndWrongShapesReadAsAbsent) {
    bool called = false;
    UIArgs args = UIArgs::Of("text", std::string("more"), 3, [&] { called = true; });
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args.GetString(0), "text");
    EXPECT_EQ(args.GetString(1), "more");
    ASSERT_NE(args.Get<int>(2), nullptr);
    EXPECT_EQ(*args.Get<int>(2), 3);
    ASSERT_NE(args.Get<std::function<void()>>(3), nullptr);
    (*args.Get<std::function<void()>>(3))();
    EXPECT_TRUE(called);
    EXPECT_EQ(args.Get<int>(0), nullptr);
    EXPECT_EQ(args.GetString(2, "fallback"), "fallback");
    EXPECT_EQ(args.Get<int>(9), nullptr);
    EXPECT_TRUE(UIArgs().empty());
}

}  // namespace

// The search looks at string values at any depth and under any key, keeps the order of first
// appearance and drops repeats: Home:bg, Grade:star, Home:btn gives Home, Grade. Text that does
// not parse gives an empty list instead of an error.
TEST(TemplateAtlasPathsTest, NamesEachPackagedAtlasARefPointsIntoOnce) {
    struct Case {
        const char* json;
        std::vector<std::string> atlases;
    };
    const std::vector<Case> cases = {
        {R"({"components": [{"type": "Image", "sprite": "SpriteAtlas/Home:bg"}],
             "children": [{"components": [{"sprite": "SpriteAtlas/Grade:star"}, {"sprite": "SpriteAtlas/Home:btn"}]}]})",
         {"SpriteAtlas/Home", "SpriteAtlas/Grade"}},
        {R"({"a": ["SpriteAtlas/Common:x", {"b": "SpriteAtlas/Common:y"}]})", {"SpriteAtlas/Common"}},
        // Not refs to an atlas of that folder: no sprite name, no atlas name, a deeper path,
        // another folder, words that only look alike.
        {R"({"a": "SpriteAtlas/Home", "b": "SpriteAtlas/:x", "c": "SpriteAtlas/Deep/Home:x",
             "d": "Textures:bg", "e": "Score: 5", "f": "spriteatlas/Home:x"})",
         {}},
        {"not json at all {", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Core::TemplateAtlasPaths(c.json), c.atlases) << c.json;
}

namespace {
// A screen template ("Gallery") whose root carries `screen` and whose one icon shows `sprite`.
std::string IconScreenJson(const std::string& screen, const std::string& sprite) {
    return R"({"name": "Gallery", "components": [{"type": "RectTransform"}, {"type": ")" + screen +
           R"("}], "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": ")" +
           sprite + R"("}]}]})";
}

// Packaged files of one-sprite ("star") atlases named `atlases`, read from memory.
std::shared_ptr<Engine::MemoryContentSource> AtlasFiles(const std::vector<std::string>& atlases,
                                                        const std::vector<std::string>& onRequest = {}) {
    auto files = std::make_shared<Engine::MemoryContentSource>();
    // Made the current source right away. Callers add their templates to the returned object
    // afterwards, and those are found too, since both share one source.
    Engine::Resources::SetSource(files);
    Engine::ImageCodec::Image pixel;
    pixel.width = pixel.height = 4;
    pixel.channels = 4;
    // A 4 x 4 picture with four channels takes 4 * 4 * 4 = 64 bytes. The one sprite covers the
    // whole page.
    pixel.pixels.assign(4 * 4 * 4, 200);
    for (const std::string& atlas : atlases) {
        files->Add("SpriteAtlas/" + atlas + "_0.png", Engine::ImageCodec::EncodePng(pixel));
        files->Add("SpriteAtlas/" + atlas + ".atlas.json",
                   R"({"pages": [")" + atlas +
                       R"(_0.png"], "sprites": [{"name": "star", "page": 0, "rect": [0, 0, 4, 4]}]})");
    }
    // The same files with pagesOnRequest set. The pages of such an atlas have pixels only while
    // something holds them, which the hold counts in later tests measure.
    for (const std::string& atlas : onRequest) {
        files->Add("SpriteAtlas/" + atlas + "_0.png", Engine::ImageCodec::EncodePng(pixel));
        files->Add(
            "SpriteAtlas/" + atlas + ".atlas.json",
            R"({"pages": [")" + atlas +
                R"(_0.png"], "pagesOnRequest": true, "sprites": [{"name": "star", "page": 0, "rect": [0, 0, 4, 4]}]})");
    }
    return files;
}

// The atlases "Pics" and "Extra", and a gallery template whose icon shows a Pics sprite.
std::shared_ptr<Engine::MemoryContentSource> GalleryShowingPics(UIMgr& mgr) {
    // Extra is not named by the template, so it is loaded only when a test asks for it.
    auto files = AtlasFiles({"Pics", "Extra"});
    files->Add("Prefabs/UI/Gallery.json", IconScreenJson("TestGalleryUI", "SpriteAtlas/Pics:star"));
    mgr.galleryUI = "Prefabs/UI/Gallery";
    mgr.OnInit();
    return files;
}
}  // namespace

TEST_F(UIMgrTest, PrewarmLoadsATemplatesAtlasesAheadAndTheScreenLetsThemGo) {
    auto files = GalleryShowingPics(*mgr);

    mgr->Prewarm(ScreenType::GalleryUI, {"SpriteAtlas/Extra"});
    mgr->Prewarm(ScreenType::GalleryUI);  // asked twice: loaded once
    // One request for Pics, found in the template, and one for Extra, passed in. The second
    // prewarm adds nothing.
    ASSERT_EQ(mgr->prewarmed[ScreenType::GalleryUI].size(), 2u);
    // Waits for the background part of the loads; the frame after it lets finished requests be
    // completed. Later tests use the same pair of steps.
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    for (const auto& request : mgr->prewarmed[ScreenType::GalleryUI]) {
        ASSERT_TRUE(request->isDone());
        ASSERT_TRUE(request->asset()) << request->path();
        EXPECT_EQ(Engine::Resources::Load<Engine::SpriteAtlas>(request->path()), request->asset())
            << "a later load finds it loaded";
    }

    // A screen that will not show after all lets its prewarm go; asked again, it loads again.
    std::weak_ptr<Engine::SpriteAtlas> extra =
        Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Extra");
    // The atlas is watched through a weak pointer, so after the drop nothing in the test keeps it
    // and the unload can free it.
    mgr->DropPrewarm(ScreenType::GalleryUI);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::GalleryUI), 0u);
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(extra.expired()) << "nothing holds a dropped prewarm's atlas";
    mgr->Prewarm(ScreenType::GalleryUI);
    // Just Pics this time, as no extra atlas is passed.
    EXPECT_EQ(mgr->prewarmed[ScreenType::GalleryUI].size(), 1u);

    ASSERT_NE(mgr->OnOpen<TestGalleryUI>(), nullptr);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::GalleryUI), 0u) << "the screen holds what it shows";
    mgr->Prewarm(ScreenType::GalleryUI);
    // count is used because the index operator would add an empty entry and hide the difference
    // between no entry and an empty one.
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::GalleryUI), 0u) << "nothing to do for a screen already made";
}

// The screen a prewarm is for is not made yet: its template is read and built in the background
// too, so the frame that makes it reads no file (here gone since), neither to build it nor to find
// the atlases it holds; a dropped prewarm lets the template go.
TEST_F(UIMgrTest, PrewarmReadsTheTemplateOfAScreenNotMadeAheadAndMakingItReadsNoFile) {
    auto files = AtlasFiles({}, {"Lazy"});
    files->Add("Prefabs/UI/Gallery.json", IconScreenJson("TestGalleryUI", "SpriteAtlas/Lazy:star"));
    mgr->galleryUI = "Prefabs/UI/Gallery";
    mgr->OnInit();
    mgr->Prewarm(ScreenType::GalleryUI);
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    // Kept as a weak pointer: the unload after it would free the template if the prewarm did not
    // hold it.
    std::weak_ptr<Engine::Prefab> built = Engine::Resources::Load<Engine::Prefab>("Prefabs/UI/Gallery");
    Engine::Resources::UnloadUnusedAssets();
    ASSERT_FALSE(built.expired()) << "held until the screen is made";
    mgr->DropPrewarm(ScreenType::GalleryUI);
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(built.expired()) << "a dropped prewarm holds no template";

    mgr->Prewarm(ScreenType::GalleryUI);
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    // With the file gone, an open that read it again would fail, so a screen that appears must
    // come from the template in memory.
    files->Remove("Prefabs/UI/Gallery.json");
    TestGalleryUI* ui = mgr->OnOpen<TestGalleryUI>();
    ASSERT_NE(ui, nullptr) << "made from the template read ahead";
    EXPECT_EQ(ui->sceneObject()->name(), "Gallery");
    auto* hold = ui->sceneObject()->Get<Engine::AtlasPagesHold>();
    ASSERT_NE(hold, nullptr) << "the atlas its template names holds its pages while it shows";
    // The hold lists the single atlas the template names, found without reading the file a second
    // time.
    EXPECT_EQ(hold->atlases().size(), 1u);
}

// A screen made before shows a picture besides its template's (a guide's): let go since, it is
// loaded ahead again when the screen is prewarmed.
TEST_F(UIMgrTest, PrewarmOfAScreenMadeBeforeLoadsItsExtraPicturesAhead) {
    auto files = GalleryShowingPics(*mgr);
    ASSERT_NE(mgr->OnOpen<TestGalleryUI>(), nullptr);
    mgr->OnClose<TestGalleryUI>();
    Frames(1);
    Engine::Resources::UnloadUnusedAssets();
    // Loaded and unloaded once to show that Extra is really out of memory before the prewarm; a
    // copy left over would make the later check pass by itself.
    std::weak_ptr<Engine::SpriteAtlas> gone =
        Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Extra");
    Engine::Resources::UnloadUnusedAssets();
    ASSERT_TRUE(gone.expired());

    mgr->Prewarm(ScreenType::GalleryUI, {"SpriteAtlas/Extra"});
    // One request, not two: the template's own Pics is not asked for again once the screen has
    // been made before.
    ASSERT_EQ(mgr->prewarmed[ScreenType::GalleryUI].size(), 1u);
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    const auto& request = mgr->prewarmed[ScreenType::GalleryUI][0];
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->path(), "SpriteAtlas/Extra");
    EXPECT_EQ(Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Extra"), request->asset())
        << "the screen's own load finds it loaded";
}

// Before any manager exists (the splash): the default template's atlases load and stay held, a
// manager's own prewarm does not ask for them again, and making the screen lets them go.
TEST_F(UIMgrTest, PrewarmAheadHoldsTheDefaultTemplatesAtlasesUntilTheScreenIsMade) {
    auto files = AtlasFiles({"Pics"});
    files->Add("Prefabs/UI/GalleryUI.json", IconScreenJson("TestGalleryUI", "SpriteAtlas/Pics:star"));

    // A static call that needs no manager. It goes to the default path, Prefabs/UI/GalleryUI, so
    // the file has to carry that name.
    UIMgr::PrewarmAhead(ScreenType::GalleryUI);
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    std::weak_ptr<Engine::SpriteAtlas> loaded =
        Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Pics");
    Engine::Resources::UnloadUnusedAssets();
    ASSERT_FALSE(loaded.expired()) << "held until the screen is made";

    mgr->galleryUI = "Prefabs/UI/GalleryUI";
    mgr->OnInit();
    mgr->Prewarm(ScreenType::GalleryUI);
    // The manager sees that the ahead load already covers Pics and asks for nothing more.
    EXPECT_TRUE(mgr->prewarmed[ScreenType::GalleryUI].empty()) << "asked for already";
    TestGalleryUI* ui = mgr->OnOpen<TestGalleryUI>();
    ASSERT_NE(ui, nullptr);
    // Destroyed within this statement, not at the end of the frame, so the unload that follows
    // finds the screen's hold gone.
    Engine::SceneObject::DestroyImmediate(ui->sceneObject());
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(loaded.expired()) << "the screen held it, and nothing else once it is gone";
}

// A screen's atlases kept on request hold pixels only while the screen is shown; a prewarm (also
// the one before any manager) starts their decode and lets go once the screen is open.
TEST_F(UIMgrTest, AScreensAtlasesOnRequestHoldPixelsOnlyWhileItIsShown) {
    // Pics is an ordinary atlas next to the two on request. The holiday screen shows both kinds,
    // and the checks follow the pages kept on request.
    auto files = AtlasFiles({"Pics"}, {"Home", "Chat"});
    files->Add("Prefabs/UI/HolidayUI.json",
               R"({"name": "Gallery", "components": [{"type": "RectTransform"}, {"type": "HolidayArtUI"}],
                   "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "SpriteAtlas/Home:star"}]},
                                {"name": "Dot", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "SpriteAtlas/Pics:star"}]}]})");
    files->Add("Prefabs/UI/ContactWeUI.json",
               R"({"name": "Settings", "components": [{"type": "RectTransform"}, {"type": "ContactArtUI"},
                   {"type": "Image", "sprite": "SpriteAtlas/Chat:star"}]})");
    // Looks the atlas up through the resource cache on each call and gives its one page, so the
    // counts read are those of the shared atlas.
    auto page = [](const char* atlas) {
        return Engine::Resources::Load<Engine::SpriteAtlas>(std::string("SpriteAtlas/") + atlas)->pages()[0];
    };

    UIMgr::PrewarmAhead(ScreenType::HolidayUI);
    // The hold is taken at the call itself, before the decode is done, so the count is already 1
    // here.
    EXPECT_EQ(page("Home")->holdCount(), 1) << "the splash's prewarm holds the pages";
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(page("Home")->isResident()) << "decoded in the background before the screen is made";

    mgr->holidayUI = "Prefabs/UI/HolidayUI";
    mgr->contactWeUI = "Prefabs/UI/ContactWeUI";
    mgr->OnInit();
    HolidayArtUI* gallery = mgr->OnOpen<HolidayArtUI>();
    ASSERT_NE(gallery, nullptr);
    // Two would mean the prewarm kept its hold after the open, and the pages would then survive
    // the close below.
    EXPECT_EQ(page("Home")->holdCount(), 1) << "the screen's own hold, the prewarm's let go";
    mgr->OnClose<HolidayArtUI>();
    EXPECT_FALSE(page("Home")->isResident()) << "hidden: no pixels";
    mgr->OnOpen<HolidayArtUI>();
    // No frame runs between the open and this check, so the pixels have to be back before the
    // screen is first drawn.
    EXPECT_TRUE(page("Home")->isResident()) << "shown again: there in the same frame";

    mgr->Prewarm(ScreenType::ContactWeUI);
    EXPECT_EQ(page("Chat")->holdCount(), 1);
    // Opened without waiting for the decode, so the open itself has to see to it that the page is
    // there.
    ASSERT_NE(mgr->OnOpen<ContactArtUI>(), nullptr);
    EXPECT_TRUE(page("Chat")->isResident());
    EXPECT_EQ(page("Chat")->holdCount(), 1);
    mgr->OnClose<ContactArtUI>();
    EXPECT_EQ(page("Chat")->holdCount(), 0);
    EXPECT_FALSE(page("Chat")->isResident());

    // The screen is shown at this point, so its hold has to be let go by the destruction and not
    // by a close.
    Engine::SceneObject::DestroyImmediate(gallery->sceneObject());
    EXPECT_EQ(page("Home")->holdCount(), 0) << "a screen that is gone holds nothing";
}

// The holds a prewarm keeps for what the screen does not show itself (the start page, the story's
// levels) are the last on their pages: they go after the opening frame, one atlas a frame, and
// the pages are let go all the same; a page held again meanwhile stays.
TEST_F(UIMgrTest, PrewarmHoldsTheOpenedScreenDoesNotShareGoOneAtlasAFrame) {
    // The screen shows Home. Start and Level are named just by StartPage, which is passed to the
    // prewarm as a further template, so their holds have no other owner once the screen is open.
    auto files = AtlasFiles({}, {"Home", "Start", "Level"});
    files->Add("Prefabs/UI/HolidayUI.json",
               R"({"name": "Holiday", "components": [{"type": "RectTransform"}, {"type": "HolidayArtUI"},
                   {"type": "Image", "sprite": "SpriteAtlas/Home:star"}]})");
    files->Add(
        "Prefabs/UI/StartPage.json",
        R"({"name": "Start", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "SpriteAtlas/Start:star"}],
                   "children": [{"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "SpriteAtlas/Level:star"}]}]})");
    auto page = [](const char* atlas) {
        return Engine::Resources::Load<Engine::SpriteAtlas>(std::string("SpriteAtlas/") + atlas)->pages()[0];
    };
    mgr->holidayUI = "Prefabs/UI/HolidayUI";
    mgr->OnInit();

    // The screen is kept, so the second round opens a hidden one instead of making it, and the
    // prewarm has to hold the same pages once more.
    for (bool levelOpensMeanwhile : {false, true}) {
        SCOPED_TRACE(levelOpensMeanwhile ? "a level holds its page meanwhile" : "nothing else holds them");
        UIMgr::PrewarmAhead(ScreenType::HolidayUI, {"Prefabs/UI/StartPage"});
        Engine::AssetBundle::WaitForAsyncLoads();
        Frames(1);
        for (const char* atlas : {"Home", "Start", "Level"}) ASSERT_TRUE(page(atlas)->isResident()) << atlas;

        ASSERT_NE(mgr->OnOpen<HolidayArtUI>(), nullptr);
        EXPECT_EQ(page("Home")->holdCount(), 1) << "the screen's own hold, the prewarm's let go at once";
        EXPECT_TRUE(page("Start")->isResident()) << "not freed in the opening frame";
        EXPECT_TRUE(page("Level")->isResident());
        // Start and Level wait to be let go. Home is not among them because the screen has a hold
        // on it, so dropping the prewarm's one frees no pixels.
        EXPECT_EQ(UIMgr::HoldsLettingGo(), 2u);
        if (levelOpensMeanwhile)
            Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Level")->HoldPages();

        // The first frame lets Start go and the second Level. In the round with the extra hold,
        // Level's count falls from 2 to 1 and its pixels stay.
        Frames(1);
        EXPECT_EQ(UIMgr::HoldsLettingGo(), 1u) << "one atlas a frame";
        EXPECT_FALSE(page("Start")->isResident());
        Frames(1);
        EXPECT_EQ(UIMgr::HoldsLettingGo(), 0u);
        EXPECT_EQ(page("Start")->holdCount(), 0);
        EXPECT_EQ(page("Level")->holdCount(), levelOpensMeanwhile ? 1 : 0);
        EXPECT_EQ(page("Level")->isResident(), levelOpensMeanwhile);
        EXPECT_TRUE(page("Home")->isResident()) << "still shown";
        if (levelOpensMeanwhile)
            Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Level")->ReleasePages();
        // Hides the screen so that Home is released and the next round starts with none of the
        // pages held.
        mgr->OnClose<HolidayArtUI>();
    }

    // Letting go of everything the prewarms hold does not wait for later frames.
    UIMgr::PrewarmAhead(ScreenType::HolidayUI, {"Prefabs/UI/StartPage"});
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(1);
    mgr->OnOpen<HolidayArtUI>();
    ASSERT_EQ(UIMgr::HoldsLettingGo(), 2u);
    // Empties the waiting list in one go, with no frame between the call and the checks. The
    // fixture relies on this when it cleans up after a test.
    UIMgr::ReleaseAheadLoads();
    EXPECT_EQ(UIMgr::HoldsLettingGo(), 0u);
    EXPECT_FALSE(page("Start")->isResident());
    EXPECT_FALSE(page("Level")->isResident());
}

// A screen made before and hidden holds no pages; a prewarm of it holds them again and has them
// decoded in the background even where held pages are otherwise decoded in the frame (a headless
// run), so the frame that asks does not decode them and the screen finds them there.
TEST_F(UIMgrTest, APrewarmOfAHiddenScreenDecodesItsPagesOnRequestAhead) {
    auto files = AtlasFiles({}, {"Home"});
    files->Add("Prefabs/UI/HolidayUI.json", IconScreenJson("HolidayArtUI", "SpriteAtlas/Home:star"));
    mgr->holidayUI = "Prefabs/UI/HolidayUI";
    mgr->OnInit();
    ASSERT_NE(mgr->OnOpen<HolidayArtUI>(), nullptr);
    mgr->OnClose<HolidayArtUI>();
    auto home = Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Home")->pages()[0];
    // The starting point: the atlas is loaded but its page has no pixels, so what is decoded below
    // comes from the prewarm.
    ASSERT_FALSE(home->isResident());

    // Switches decoding in place on for this scope and off again in the destructor, so the setting
    // does not reach later tests even when an ASSERT leaves early.
    struct InPlace {
        InPlace() { Engine::Texture2D::SetDecodeInPlace(true); }
        ~InPlace() { Engine::Texture2D::SetDecodeInPlace(false); }
    } headless;
    mgr->Prewarm(ScreenType::HolidayUI);
    EXPECT_EQ(home->holdCount(), 1);
    // The page is held but still on its way. Had the in-place setting applied to the prewarm, it
    // would be resident by now.
    EXPECT_TRUE(home->isLoading()) << "not decoded in the frame that asks";
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(home->isResident());
    mgr->OnOpen<HolidayArtUI>();
    EXPECT_EQ(home->holdCount(), 1) << "the screen's own hold, the prewarm's let go";
    mgr->OnClose<HolidayArtUI>();
    EXPECT_FALSE(home->isResident());
}

// The templates made on the way to the screen (the start page, a scene file) load their atlases
// with it; the splash waits for all of them to be done.
TEST_F(UIMgrTest, PrewarmAheadAlsoLoadsTheTemplatesOnTheWayAndSaysWhenAllAreDone) {
    auto files = AtlasFiles({"Pics", "Start"});
    files->Add("Prefabs/UI/GalleryUI.json", IconScreenJson("TestGalleryUI", "SpriteAtlas/Pics:star"));
    files->Add(
        "Prefabs/UI/StartPage.json",
        R"({"name": "Start", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "SpriteAtlas/Start:star"}]})");
    // True when there is nothing to wait for, so a splash that asked for no loads is not kept
    // waiting.
    EXPECT_TRUE(UIMgr::AheadLoadsDone()) << "none started";

    // The second path has no file. It must not leave the loads unfinished forever, since the
    // splash waits for them all.
    UIMgr::PrewarmAhead(ScreenType::GalleryUI, {"Prefabs/UI/StartPage", "Prefabs/UI/Missing"});
    EXPECT_FALSE(UIMgr::AheadLoadsDone());
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(UIMgr::AheadLoadsDone());
    // A weak pointer, so just the ahead load can keep Start alive through the unload. After the
    // release nothing does.
    std::weak_ptr<Engine::SpriteAtlas> start =
        Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Start");
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_FALSE(start.expired()) << "held with the screen's own atlases";
    UIMgr::ReleaseAheadLoads();
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(start.expired());
}

namespace {

// Before any manager exists (the splash): the templates of the first frame's screens are read and
// built in the background, so the screen made from one does not read its file (here gone since);
// a template read in code (a badge) is held until the screen they came with is made.
TEST_F(UIMgrTest, TemplatesReadAheadAreBuiltInALaterFrameAndTheScreenMadeFromOneReadsNoFile) {
    auto files = std::make_shared<Engine::MemoryContentSource>();
    Engine::Resources::SetSource(files);
    files->Add("Prefabs/UI/GalleryUI.json", ScreenJson("Gallery", "TestGalleryUI"));
    files->Add("Prefabs/UI/Badge.json", R"({"name": "Badge", "components": [{"type": "RectTransform"}]})");
    EXPECT_TRUE(UIMgr::AheadLoadsDone()) << "none started";

    // The first argument is the screen whose making ends the holds; the list names the templates
    // to read, here that screen's own and a badge that no screen is made from.
    UIMgr::ReadTemplatesAhead(ScreenType::GalleryUI, {"Prefabs/UI/GalleryUI", "Prefabs/UI/Badge"});
    EXPECT_FALSE(UIMgr::AheadLoadsDone()) << "read in the background";
    Engine::Resources::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(UIMgr::AheadLoadsDone());
    // Both files go away after the build, so the load of the badge and the opening of the screen
    // below can use only what is in memory.
    files->Remove("Prefabs/UI/GalleryUI.json");
    files->Remove("Prefabs/UI/Badge.json");
    Engine::Resources::UnloadUnusedAssets();
    std::weak_ptr<Engine::Prefab> badge = Engine::Resources::Load<Engine::Prefab>("Prefabs/UI/Badge");
    ASSERT_FALSE(badge.expired()) << "held, and a later load finds it built";

    mgr->galleryUI = "Prefabs/UI/GalleryUI";
    mgr->OnInit();
    TestGalleryUI* ui = mgr->OnOpen<TestGalleryUI>();
    ASSERT_NE(ui, nullptr) << "made from the template read ahead";
    EXPECT_EQ(ui->sceneObject()->name(), "Gallery");
    // Making the gallery ended the hold on the badge as well. The test has just a weak pointer to
    // it, so this unload frees it.
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(badge.expired()) << "the screen is made: nothing holds the badge's template any more";
}

}  // namespace
