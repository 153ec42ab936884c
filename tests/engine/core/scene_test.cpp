/*
 * Checks how scenes are loaded, unloaded and searched. A scene is registered as a name with a
 * builder function that creates its objects; the tests then load it by name and compare the
 * recorders' journal and the list of loaded scenes. Loads called straight from a test body take
 * effect before the call returns, while requests made during an update or a build wait until that
 * work is done. The last test uses no fixture and checks which runtime counts as current when two
 * of them end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/scene.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/engine_test.h"

using namespace Engine;
using CoreTest::Journal;
using CoreTest::Recorder;

namespace {

class SceneTest : public CoreTest::RecorderTest {
  protected:
    SceneManager& scenes() { return runtime().scenes(); }
    // A scene holding one root named `root` with a recorder of the same name.
    void RegisterSimple(const std::string& scene, const std::string& root) {
        // The builder runs later, when the scene is loaded, so it keeps its own copy of the root's
        // name rather than a reference to the argument.
        scenes().Register(scene, [this, root](Scene&) {
            SceneObject::Create(root)->Add<Recorder>(&j, root);
            return true;
        });
    }
    std::string LoadedNames() {
        std::string s;
        for (auto& sc : scenes().scenes()) s += (s.empty() ? "" : ",") + sc->name();
        return s;
    }
};

TEST_F(SceneTest, SingleLoadReplacesTheLoadedScenes) {
    RegisterSimple("One", "R1");
    RegisterSimple("Two", "R2");
    scenes().LoadScene("One");
    EXPECT_EQ(scenes().activeScene()->name(), "One");
    // There is no R1.Start, because Start waits for a frame and none has run.
    EXPECT_EQ(j.Take(), "R1.Awake R1.OnEnable");
    scenes().LoadScene("Two");
    // The old scene is torn down completely before the builder of the new one runs.
    EXPECT_EQ(j.Take(), "R1.OnDisable R1.OnDestroy R2.Awake R2.OnEnable");
    EXPECT_EQ(LoadedNames(), "Two");
    EXPECT_EQ(scenes().activeScene()->name(), "Two");
    EXPECT_EQ(scenes().activeScene()->GetRootObjects().at(0)->name(), "R2");
    EXPECT_TRUE(log.Contains("Scene: loaded 'Two'"));
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveScene) {
    RegisterSimple("Extra", "E");
    Scene* before = scenes().activeScene();
    scenes().LoadScene("Extra", LoadSceneMode::Additive);
    EXPECT_EQ(scenes().activeScene(), before);
    Scene* extra = scenes().GetSceneByName("Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->isLoaded());
    EXPECT_EQ(extra->rootCount(), 1u);
    EXPECT_EQ(LoadedNames(), "Test,Extra");
    // New objects still go to the active scene.
    SceneObject* o = SceneObject::Create("Later");
    EXPECT_EQ(o->scene(), before);
    scenes().SetActiveScene(extra);
    EXPECT_EQ(SceneObject::Create("InExtra")->scene(), extra);
    // Unloading the active scene hands the role back to the scene that is still loaded.
    scenes().UnloadScene(extra);
    EXPECT_EQ(scenes().activeScene(), before);
    EXPECT_EQ(LoadedNames(), "Test");
}

TEST_F(SceneTest, LoadInsideAFrameWaitsForTheEndOfThatFrame) {
    RegisterSimple("Two", "R2");
    // Per-frame hooks are recorded here, so the journal can show that LateUpdate still ran after
    // the load was requested.
    auto* r = SceneObject::Create("Old")->Add<Recorder>(&j, "Old", true);
    Frames(1);
    // Drops the lines from the object's creation and first frame, leaving only the frame under
    // test.
    j.Take();
    std::string sceneSeenAfterRequest;
    r->onUpdate = [&](Recorder& self) {
        scenes().LoadScene("Two");
        sceneSeenAfterRequest = scenes().activeScene()->name();
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_EQ(sceneSeenAfterRequest, "Test");
    // The request was made in Update, but the swap comes after LateUpdate. The new scene gets
    // Awake and OnEnable at once and its Start in the following frame.
    EXPECT_EQ(j.Take(), "Old.Update Old.LateUpdate Old.OnDisable Old.OnDestroy R2.Awake R2.OnEnable");
    EXPECT_EQ(scenes().activeScene()->name(), "Two");
    Frames(1);
    EXPECT_EQ(j.Take(), "R2.Start");
}

TEST_F(SceneTest, FailingBuilderLeavesNothing) {
    scenes().Register("Broken", [this](Scene&) {
        SceneObject::Create("Half")->Add<Recorder>(&j, "Half");
        return false;
    });
    // The return type is needed because a body that only throws would be deduced to return void.
    scenes().Register("Throws", [this](Scene&) -> bool {
        SceneObject::Create("Half2")->Add<Recorder>(&j, "Half2");
        throw std::runtime_error("bad file");
    });
    scenes().LoadScene("Broken", LoadSceneMode::Additive);
    scenes().LoadScene("Throws", LoadSceneMode::Additive);
    // The objects had already been awakened when the builder failed, so they also get OnDisable
    // and OnDestroy. The exception does not leave LoadScene.
    EXPECT_EQ(j.Take(),
              "Half.Awake Half.OnEnable Half.OnDisable Half.OnDestroy "
              "Half2.Awake Half2.OnEnable Half2.OnDisable Half2.OnDestroy");
    EXPECT_EQ(LoadedNames(), "Test");
    EXPECT_EQ(scenes().activeScene()->name(), "Test");
    EXPECT_EQ(SceneObject::Find("Half"), nullptr);
    EXPECT_TRUE(log.Contains("scene 'Broken' failed to load"));
    EXPECT_TRUE(log.Contains("building scene 'Throws' threw: bad file"));
    Frames(1);
    EXPECT_EQ(j.Take(), "");
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
    SceneObject::Create("Kept");
    // Uses the default mode, which replaces the loaded scenes, so "Kept" surviving proves that the
    // name is checked before anything is unloaded.
    scenes().LoadScene("Nope");
    EXPECT_TRUE(log.Contains("no scene named 'Nope' is registered"));
    EXPECT_NE(SceneObject::Find("Kept"), nullptr);
    EXPECT_FALSE(scenes().IsRegistered("Nope"));
    EXPECT_TRUE(scenes().IsRegistered("Test"));
}

TEST_F(SceneTest, DontDestroyOnLoadSurvivesSingleLoads) {
    RegisterSimple("Two", "R2");
    auto* keeper = SceneObject::Create("Keeper");
    keeper->Add<Recorder>(&j, "Keeper");
    auto* child = SceneObject::Create("Child", keeper->transform());
    scenes().DontDestroyOnLoad(child);  // only roots can be kept
    EXPECT_TRUE(log.Contains("DontDestroyOnLoad"));
    scenes().DontDestroyOnLoad(keeper);
    EXPECT_EQ(keeper->scene(), &scenes().persistentScene());
    scenes().LoadScene("Two");
    EXPECT_NE(SceneObject::Find("Keeper"), nullptr);
    EXPECT_NE(SceneObject::Find("Keeper/Child"), nullptr);
    EXPECT_EQ(scenes().activeScene()->name(), "Two");
    // No Keeper.OnDisable or second Awake: the object was moved to the persistent scene and lived
    // through the load, not torn down and made again.
    EXPECT_EQ(j.Take(), "Keeper.Awake Keeper.OnEnable R2.Awake R2.OnEnable");
}

TEST_F(SceneTest, FindByNameAndPathSeesActiveObjectsOnly) {
    auto* a = SceneObject::Create("A");
    auto* b = SceneObject::Create("B", a->transform());
    auto* c = SceneObject::Create("C", a->transform());
    auto* d = SceneObject::Create("D", b->transform());
    auto* second = SceneObject::Create("C");  // a later root with a name already used below A
    b->SetActive(false);
    // A bare name matches at any depth, so "C" finds the child of A before the later root. An
    // inactive object hides everything below it: D is not switched off itself, yet neither "D" nor
    // "A/B/D" finds it. A leading slash makes no difference.
    struct Case {
        const char* query;
        SceneObject* expected;
    } cases[] = {
        {"A", a},         {"C", c},           {"B", nullptr}, {"D", nullptr},       {"A/C", c},
        {"A/B", nullptr}, {"A/B/D", nullptr}, {"/A/C", c},    {"Missing", nullptr}, {"A/Missing", nullptr},
        {"", nullptr},
    };
    for (auto& k : cases) EXPECT_EQ(SceneObject::Find(k.query), k.expected) << "query '" << k.query << "'";
    c->SetActive(false);
    // With the first match inactive, the search goes on to the later root of the same name.
    EXPECT_EQ(SceneObject::Find("C"), second);
    (void)d;
}

TEST_F(SceneTest, FindByPathIsNotHiddenByAnInactiveNamesake) {
    auto* a = SceneObject::Create("A");
    SceneObject::Create("B", a->transform())->SetActive(false);
    auto* b2 = SceneObject::Create("B", a->transform());
    auto* c = SceneObject::Create("C", b2->transform());
    // The first child named B is inactive, so the search has to move on to its namesake instead of
    // giving up at the first match of a path step.
    EXPECT_EQ(SceneObject::Find("A/B"), b2);
    EXPECT_EQ(SceneObject::Find("A/B/C"), c);
    // A slash at the end of the path is ignored.
    EXPECT_EQ(SceneObject::Find("A/B/"), b2);
}

TEST_F(SceneTest, FindLooksIntoEveryLoadedScene) {
    RegisterSimple("Extra", "OnlyInExtra");
    scenes().LoadScene("Extra", LoadSceneMode::Additive);
    EXPECT_NE(SceneObject::Find("OnlyInExtra"), nullptr);
}

TEST_F(SceneTest, UnloadFromInsideTheScenesOwnUpdateWaitsForTheEndOfTheFrame) {
    RegisterSimple("Extra", "E");
    scenes().LoadScene("Extra", LoadSceneMode::Additive);
    Scene* extra = scenes().GetSceneByName("Extra");
    auto* r = extra->GetRootObjects().at(0)->Get<Recorder>();
    Frames(1);
    j.Take();
    bool stillThere = false;
    r->onUpdate = [&](Recorder& self) {
        scenes().UnloadScene(extra);
        // Read after the unload request, so it shows that the object is still active for the rest
        // of its own update.
        stillThere = self.sceneObject()->activeInHierarchy();
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(j.Take(), "E.OnDisable E.OnDestroy");
    EXPECT_EQ(LoadedNames(), "Test");
}

TEST_F(SceneTest, LoadRequestedWhileBuildingRunsAfterTheBuild) {
    scenes().Register("First", [this](Scene&) {
        auto* r = SceneObject::Create("F")->Add<Recorder>(&j, "F");
        (void)r;
        scenes().LoadScene("Second", LoadSceneMode::Additive);
        j.Add("first-built");
        return true;
    });
    RegisterSimple("Second", "S");
    scenes().LoadScene("First", LoadSceneMode::Additive);
    // "first-built" comes before S.Awake, so the inner request waited for the builder to return.
    // Run at once, it would have put the second scene's lines in between.
    EXPECT_EQ(j.Take(), "F.Awake F.OnEnable first-built S.Awake S.OnEnable");
    EXPECT_EQ(LoadedNames(), "Test,First,Second");
}

TEST_F(SceneTest, SingleLoadRequestedFromAnAwakeDuringALoadIsSafe) {
    scenes().Register("First", [this](Scene&) {
        auto staged = CoreTest::Stage("F", &j);
        // Set while the object is still detached: Attach triggers Awake, so an action given
        // afterwards would come too late.
        staged.recorder->onAwake = [this](Recorder&) { scenes().LoadScene("Second"); };
        SceneObject::Attach(std::move(staged.object), nullptr);
        return true;
    });
    RegisterSimple("Second", "S");
    Frames(1);
    auto* trigger = SceneObject::Create("T")->Add<Recorder>(&j, "T");
    trigger->onUpdate = [this](Recorder& self) {
        // Starts a chain of two replacing loads: this request brings in "First", and its object's
        // Awake asks for "Second" while "First" is still being built. Only "Second" may remain at
        // the end.
        scenes().LoadScene("First");
        self.onUpdate = nullptr;
    };
    Frames(2);
    EXPECT_EQ(LoadedNames(), "Second");
    EXPECT_EQ(SceneObject::Find("F"), nullptr);
    EXPECT_NE(SceneObject::Find("S"), nullptr);
}

TEST_F(SceneTest, ObjectsMadeWithoutAnySceneLandInThePersistentScene) {
    runtime_.reset();
    // A bare runtime, without the "Test" scene the fixture provides, so there is no active scene
    // to put new objects in.
    runtime_ = std::make_unique<Runtime>();
    SceneObject* o = SceneObject::Create("Lost");
    EXPECT_EQ(o->scene(), &runtime().scenes().persistentScene());
    EXPECT_EQ(SceneObject::Find("Lost"), o);
    Transform* t = SceneObject::Create("Child", o->transform())->transform();
    // Becoming a root must not leave the object without a scene; it stays in the one its former
    // parent is in.
    t->SetParent(nullptr);
    EXPECT_EQ(t->sceneObject()->scene(), o->scene());
}

}  // namespace

TEST(RuntimeOrderTest, RuntimesMayEndInAnyOrder) {
    auto a = std::make_unique<Engine::Runtime>();
    auto b = std::make_unique<Engine::Runtime>();
    // The runtime created last is the current one.
    EXPECT_EQ(Engine::Runtime::TryCurrent(), b.get());
    a.reset();
    // Ending the older runtime must not clear or change the current one, which is still alive.
    EXPECT_EQ(Engine::Runtime::TryCurrent(), b.get());
    b.reset();
    EXPECT_EQ(Engine::Runtime::TryCurrent(), nullptr) << "never left pointing at a runtime that ended";
}
