/*
 * Checks small game helpers: colour and path text, day counts, shuffling, number tweens, tips, the
 * ray mask, reachability, object extensions and logging. Plain tests call static functions
 * directly, while fixture tests drive the engine frame by frame and read what was recorded. Random
 * tests seed a generator first so that their results repeat. Util keeps its presenter, mask
 * provider and probe as shared state, so the fixture takes them out again after a test. Tween
 * tests collect callbacks as text in one list, which makes the order of reports and the finish
 * call comparable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "game/core/fun.h"
#include "game/core/object_extension.h"
#include "game/core/util.h"
#include "game/core/zu_randomize.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/host/scripted_host.h"
#include "tests/game/core/core_fixture.h"

using Core::DateTime;
using Engine::SceneObject;

namespace {

// The hooks that tests install capture locals or scene objects of one test. Clearing them in the
// destructor keeps a later test from calling into something that no longer exists, also when an
// assertion ended the test early.
class UtilTest : public CoreTesting::CoreTest {
  protected:
    ~UtilTest() override {
        Util::SetTipsPresenter({});
        Util::SetRayMaskProvider({});
        Util::SetReachabilityProbe({});
    }
};

TEST(UtilColor, ToColorReadsTheLow24BitsOfHexText) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    // Short text is read as a plain number, not widened digit by digit: "fff" is 0x000fff, which
    // gives red 0, green 0x0f and blue 0xff.
    const Case cases[] = {
        {"dad098", 218, 208, 152},
        {"", 0, 0, 0},
        {"DAD098", 218, 208, 152},
        {"ffdad098", 218, 208, 152},             // leading digits beyond six are ignored
        {"123456789abcdef0", 0xbc, 0xde, 0xf0},  // even past 32 bits
        {"fff", 0, 0x0f, 0xff},
        {"000000", 0, 0, 0},
        {"ffffff", 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Engine::Color color = Util::ToColor(c.text);
        EXPECT_FLOAT_EQ(color.r, c.r / 255.0f);
        EXPECT_FLOAT_EQ(color.g, c.g / 255.0f);
        EXPECT_FLOAT_EQ(color.b, c.b / 255.0f);
        // Alpha stays 1 whatever stands above the low 24 bits, for example the 9a in
        // "123456789abcdef0".
        EXPECT_FLOAT_EQ(color.a, 1.0f);
    }
}

TEST(UtilColor, TextThatIsNotHexGivesBlackWithALogLine) {
    TestSupport::LogCapture log;
    // "12 34" begins with valid digits, so the text has to be judged as a whole; taking the
    // readable start would give a colour other than black.
    for (const char* text : {"#dad098", "red", "12 34"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Util::ToColor(text), Engine::Color::black());
    }
    EXPECT_EQ(log.Count("Util: ToColor"), 3);
}

TEST(UtilPath, ToAdaptPlatformPrefixesOnlyPathsWithoutFileScheme) {
    EXPECT_EQ(Util::ToAdaptPlatform("/data/app/gallery/1.jpg"), "file:///data/app/gallery/1.jpg");
    // The scheme is recognised inside the text too: this path begins with "jar:" and still gets no
    // second prefix.
    EXPECT_EQ(Util::ToAdaptPlatform("jar:file:///data/app/base.apk!/assets/a.json"),
              "jar:file:///data/app/base.apk!/assets/a.json");
    EXPECT_EQ(Util::ToAdaptPlatform("file:///x"), "file:///x");
    // An empty path contains no scheme, so it becomes the bare prefix rather than staying empty.
    EXPECT_EQ(Util::ToAdaptPlatform(""), "file://");
}

TEST(UtilDate, DaysFrom2000CutsTowardZero) {
    // Noon on 2 January is 1.5 days after the start and gives 1. The next cases are -0.5, which
    // gives 0 where rounding down would give -1, and further on -1.5, which gives -1.
    EXPECT_EQ(Util::DaysFrom2000(DateTime{2000, 1, 2, 12, 0, 0}), 1);
    EXPECT_EQ(Util::DaysFrom2000(DateTime{1999, 12, 31, 12, 0, 0}), 0);
    EXPECT_EQ(Util::DaysFrom2000(DateTime{2000, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(Util::DaysFrom2000(DateTime{1999, 12, 30, 12, 0, 0}), -1);
    EXPECT_EQ(Util::DaysFrom2000(DateTime{2001, 1, 1, 0, 0, 0}), 366);  // 2000 was a leap year
    // 26 years of 365 days plus 7 leap days make 9497, and 17 December is 350 days into its year:
    // 9847. The late hour does not add a day.
    EXPECT_EQ(Util::DaysFrom2000(DateTime{2026, 12, 17, 23, 59, 59}), 9847);
}

TEST(UtilRandom, ShuffleIsAPermutationAndRepeatsForASeed) {
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    ZuRandomize::Seed(7);
    std::vector<int> a = list;
    ZuRandomize::Shuffle(a);
    // A shuffle may in principle return the same order, but with a fixed seed the outcome repeats,
    // and for 50 elements an unchanged order is vanishingly unlikely.
    EXPECT_NE(a, list);
    EXPECT_TRUE(std::is_permutation(a.begin(), a.end(), list.begin()));
    // Shuffling advances the generator, so it has to be seeded again from the same number before
    // the second run can match the first.
    ZuRandomize::Seed(7);
    std::vector<int> b = list;
    ZuRandomize::Shuffle(b);
    EXPECT_EQ(a, b);

    // Lists with nothing to swap must pass through unharmed, the empty one above all, where "last
    // index" would lie before the first element.
    std::vector<std::string> empty, one{"x"};
    ZuRandomize::Shuffle(empty);
    ZuRandomize::Shuffle(one);
    EXPECT_EQ(one, (std::vector<std::string>{"x"}));
}

TEST(UtilRandom, ShuffleReachesEveryOrderOfThree) {
    ZuRandomize::Seed(1);
    std::vector<std::vector<int>> seen;
    // Three elements have 3! = 6 orders. A fair shuffle meets each about 100 times in 600 rounds,
    // so a missing order points to a biased index range, not to bad luck.
    for (int i = 0; i < 600; ++i) {
        std::vector<int> v{1, 2, 3};
        ZuRandomize::Shuffle(v);
        if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(UtilRandom, RandomGetPicksFromTheListAndEmptyGivesDefault) {
    // This seeds the engine's generator, a different one from the ZuRandomize generator the
    // shuffle tests seed.
    Engine::Random::InitState(3);
    std::vector<std::string> keys{"ID_20", "ID_21", "ID_22"};
    for (int i = 0; i < 50; ++i) {
        std::string k = Util::RandomGet(keys);
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end());
    }
    TestSupport::LogCapture log;
    // With nothing to pick, the result is the default value of the element type, 0 for int, and
    // the log tells it apart from a real 0.
    EXPECT_EQ(Util::RandomGet(std::vector<int>{}), 0);
    EXPECT_TRUE(log.Contains("Util: RandomGet of an empty list"));
}

// ---------------------------------------------------------------------------------------------

struct TweenRecord {
    std::vector<std::string> events;  // "3.5" for a report, "finish" for the finish call
    int Reports() const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [](auto& e) { return e != "finish"; }));
    }
};

class TweenNumberTest : public UtilTest {
  protected:
    // Both callbacks hold the record by reference, so it must outlive the tween. The returned id
    // is the timer's, which lets a test ask TimerMgr whether the tween still runs; a bound
    // component ties the tween to its object.
    int Start(TweenRecord& r, float from, float to, float duration, Engine::Component* bind = nullptr) {
        return Util::TweenNumber(
            from, to, duration, [&r](float v) { r.events.push_back(Engine::Log::Cat(v)); },
            [&r] { r.events.push_back("finish"); }, bind);
    }
};

TEST_F(TweenNumberTest, RisesInStepsFinishesThenReportsTheTarget) {
    TweenRecord r;
    int id = Start(r, 0, 80, 2);
    FramesFor(3);
    std::vector<std::string> expected;
    // 80 over 2 seconds moves 4 per step, which gives 19 reports from 4 to 76. The finish call
    // then comes before the report of 80, the 20th. At 50 ms a step, this fits well into the 3
    // seconds run above.
    for (int v = 4; v <= 76; v += 4) expected.push_back(std::to_string(v));
    expected.push_back("finish");
    expected.push_back("80");
    EXPECT_EQ(r.events, expected);
    EXPECT_EQ(r.Reports(), 20);
    EXPECT_FALSE(Core::Mgrs::TimerMgr::Ins().IsRunning(id));
}

TEST_F(TweenNumberTest, EdgeDurationsAndTargetsFinishOnTheFirstStep) {
    struct Case {
        float from, to, duration;
        const char* target;
    };
    const Case cases[] = {
        {5, 5, 1, "5"},     // no distance
        {10, 5, 1, "5"},    // a target below the start
        {0, 80, 0, "80"},   // zero duration: no division by zero
        {0, 80, -1, "80"},  // negative duration: would walk away from the target forever
        {5, 5, 0, "5"},     // 0 / 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::Log::Cat(c.from, " -> ", c.to, " over ", c.duration));
        TweenRecord r;
        int id = Start(r, c.from, c.to, c.duration);
        EXPECT_TRUE(r.events.empty()) << "the first step comes after the zero delay";
        Frames(1);
        EXPECT_EQ(r.events, (std::vector<std::string>{"finish", c.target}));
        // Further frames would reveal a tween that goes on stepping after its finish; the list
        // must stay at two entries.
        Frames(10);
        EXPECT_EQ(r.events.size(), 2u);
        EXPECT_FALSE(Core::Mgrs::TimerMgr::Ins().IsRunning(id));
    }
}

TEST_F(TweenNumberTest, StepsComeEveryFiftyMillisecondsOfFrameTime) {
    TweenRecord r;
    Start(r, 0, 100, 1);  // 10 per step
    // One frame of 0.05 seconds is exactly one step, and four more bring the count to five, so
    // steps follow the frame time handed in, not the wall clock.
    Frames(1, 0.05);
    EXPECT_EQ(r.Reports(), 1);
    Frames(4, 0.05);
    EXPECT_EQ(r.Reports(), 5);
}

TEST_F(TweenNumberTest, DisablingTheBoundObjectStopsItWithoutFinish) {
    auto* host = SceneObject::Create("Label");
    TweenRecord r;
    Start(r, 0, 80, 2, host->Add<Engine::Behaviour>());
    Frames(10);
    host->SetActive(false);
    // The count is taken after the object is switched off, so a report or finish in the following
    // frames would show as growth.
    size_t before = r.events.size();
    Frames(200);
    EXPECT_EQ(r.events.size(), before);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "finish"), 0);
}

// ---------------------------------------------------------------------------------------------

TEST_F(UtilTest, ShowTipsNeedsTheToastLayer) {
    Util::ShowTips("ID_56");  // no toast layer yet: nothing
    std::vector<std::string> shown;
    Util::SetTipsPresenter([&](const std::string& m) { shown.push_back(m); });
    Util::ShowTips("ID_56");
    EXPECT_EQ(shown, (std::vector<std::string>{"ID_56"}));
}

TEST_F(UtilTest, RayMaskFollowsOpenAndClose) {
    Util::OpenRayMask();  // no controller yet: nothing
    auto* mask = SceneObject::Create("RayMask");
    // The mask starts inactive so that opening it makes a visible difference.
    mask->SetActive(false);
    Util::SetRayMaskProvider([mask] { return mask; });
    Util::OpenRayMask();
    EXPECT_TRUE(mask->activeSelf());
    Util::CloseRayMask();
    EXPECT_FALSE(mask->activeSelf());
    Util::SetRayMaskProvider([] { return static_cast<SceneObject*>(nullptr); });
    Util::OpenRayMask();  // the controller has no mask: nothing
}

TEST_F(UtilTest, NetAvailableAsksTheHostUnlessAProbeIsInstalled) {
    auto owned = std::make_unique<Engine::ScriptedHost>();
    // InstallHost takes over ownership, so the plain pointer is taken before the move to keep
    // steering the host afterwards.
    Engine::ScriptedHost* host = owned.get();
    Engine::InstallHost(std::move(owned));
    EXPECT_TRUE(Util::NetAvailable());
    host->SetInternetReachable(false);
    EXPECT_FALSE(Util::NetAvailable()) << "the device is offline";
    Util::SetReachabilityProbe([] { return true; });
    EXPECT_TRUE(Util::NetAvailable());
    // The probe replaces the host's answer instead of being combined with it: true won over an
    // offline host above, and false wins over an online one here.
    Util::SetReachabilityProbe([] { return false; });
    host->SetInternetReachable(true);
    EXPECT_FALSE(Util::NetAvailable());
}

TEST_F(UtilTest, ClearChildDestroysEveryChildLastFirst) {
    auto* parent = SceneObject::Create("Grid");
    std::vector<std::string> destroyed;
    struct Probe : Engine::Behaviour {
        std::vector<std::string>* out = nullptr;
        void OnDestroy() override { out->push_back(objectName()); }
    };
    // The list is attached as soon as the component is added, because OnDestroy writes through the
    // pointer without checking it.
    for (const char* n : {"a", "b", "c"})
        SceneObject::Create(n, parent->transform())->Add<Probe>()->out = &destroyed;
    Util::ClearChild(parent->transform());
    Util::ClearChild(nullptr);
    // The frame gives the destruction time to take effect before the children are counted.
    Frames(1);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "b", "a"}));
}

// Hidden by scale, an object stays active: its routines keep running.
TEST_F(UtilTest, SetHideKeepsTheObjectActiveAndSetShowRestoresScale) {
    struct Ticker : Engine::Behaviour {
        int ticks = 0;
        Engine::Routine Tick() {
            for (;;) {
                // Counting comes before the wait, so starting the routine already gives 1 and
                // three frames bring it to 4.
                ++ticks;
                co_await Engine::Wait::Frame();
            }
        }
    };
    auto* panel = SceneObject::Create("Panel");
    auto* ticker = panel->Add<Ticker>();
    ticker->StartRoutine(ticker->Tick());
    ObjectExtension::SetHide(panel);
    EXPECT_EQ(panel->transform()->localScale(), (Engine::Vector3{0, 0, 0}));
    EXPECT_TRUE(panel->activeSelf());
    Frames(3);
    EXPECT_EQ(ticker->ticks, 4);
    ObjectExtension::SetShow(panel->transform());
    EXPECT_EQ(panel->transform()->localScale(), (Engine::Vector3{1, 1, 1}));
    // A bare nullptr would not say which pointer type is meant, so the casts choose the overload.
    // Null is accepted by both calls without effect.
    ObjectExtension::SetHide(static_cast<SceneObject*>(nullptr));
    ObjectExtension::SetShow(static_cast<Engine::Transform*>(nullptr));
}

TEST_F(UtilTest, GetComByPathNamesTheMissingComponent) {
    struct Marker : Engine::Behaviour {};
    auto* screen = SceneObject::Create("HomePageUI");
    auto* button =
        SceneObject::Create("BtnStart", SceneObject::Create("Bottom", screen->transform())->transform());
    Marker* own = screen->Add<Marker>();
    Marker* deep = button->Add<Marker>();
    EXPECT_EQ(ObjectExtension::GetCom<Marker>(screen), own);
    EXPECT_EQ(ObjectExtension::GetCom<Marker>(screen, "Bottom/BtnStart"), deep);
    EXPECT_EQ(ObjectExtension::GetCom<Engine::Transform>(screen, "Bottom"),
              screen->transform()->Find("Bottom"));
    // "Bottom" exists but has no Marker. The result is null, and the log line names the object the
    // search started from, not the child on the path.
    EXPECT_EQ(ObjectExtension::GetCom<Marker>(screen, "Bottom"), nullptr);
    EXPECT_TRUE(log.Contains("HomePageUI not Marker component!"));
    EXPECT_EQ(ObjectExtension::GetCom<Marker>(screen, "Nope"), nullptr);
    EXPECT_EQ(ObjectExtension::GetCom<Marker>(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST_F(UtilTest, FunLogWritesOnlyInTheDevEnvironmentOrTheEditor) {
    root->environment = GameRoot::Environment::Production;
    Fun::Log("quiet");
    EXPECT_FALSE(log.Contains("quiet"));

    root->environment = GameRoot::Environment::Dev;
    Fun::Log(Engine::Log::Cat("level ", 3), rootObject);
    EXPECT_TRUE(log.Contains("Fun: level 3 [GameRoot]"));

    // Back to production, so that the editor platform alone can explain the line that follows.
    root->environment = GameRoot::Environment::Production;
    Engine::Application::SetPlatform(Engine::Application::Platform::WindowsEditor);
    Fun::Log("editor");
    EXPECT_TRUE(log.Contains("Fun: editor"));

    // The platform leaves the editor first; otherwise the missing root would not be what silences
    // the log. LogError below is written even in this state.
    Engine::Application::SetPlatform(Engine::Application::Platform::Android);
    SceneObject::DestroyImmediate(rootObject);
    Fun::Log("no root");  // no GameRoot: production-like silence, no crash
    EXPECT_FALSE(log.Contains("no root"));
    Fun::LogError("always");
    EXPECT_TRUE(log.Contains("Fun: always"));
}

}  // namespace
