/*
 * Tests the game's root object: choosing frame rate and quality from platform and memory, then
 * loading the configuration and running the registered start-up steps in a fixed order. The
 * start-up tests use their own fixture without a ready-made root, register recording callbacks
 * first, and step frames one by one to see when each callback runs. The remaining tests cover
 * scene and process singletons, folder creation under the persistent path, and copying the root's
 * scene values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/game_root.h"
#include "game/core/scene_markers.h"
#include "game/core/singleton.h"
#include "game/core/startup_steps.h"
#include "game/core/tween_settings.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/serial/instantiate.h"
#include "tests/game/core/core_fixture.h"

namespace App = Engine::Application;
using Core::StartupStep;
using Core::StartupSteps;
using Engine::SceneObject;

namespace {

class GameRootTest : public CoreTesting::CoreTest {};

// ---- QualityAdapt -----------------------------------------------------------------------------

TEST_F(GameRootTest, QualityAdaptByPlatformAndMemory) {
    struct Case {
        App::Platform platform;
        int memory;
        int fps;
        int quality;  // 5 is the untouched default
        bool safeMode;
    };
    // The limit is inclusive and applies to Android: 2100 MB lowers the game to 30 fps, quality 0
    // and safe mode off, while 2101 MB gives 60 fps with the quality left alone. A Linux player
    // with 512 MB is not lowered.
    const Case cases[] = {
        {App::Platform::Android, 2100, 30, 0, false},     {App::Platform::Android, 2101, 60, 5, true},
        {App::Platform::Android, 512, 30, 0, false},      {App::Platform::LinuxPlayer, 512, 60, 5, true},
        {App::Platform::LinuxPlayer, 64000, 60, 5, true}, {App::Platform::WindowsEditor, 1024, 60, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::Log::Cat(static_cast<int>(c.platform), " ", c.memory, " MB"));
        // Puts the quality level back to its default; otherwise the 0 set by a low-memory case
        // would carry over into the next one.
        App::ResetForTests();
        // Starts from the opposite of the expected value, so the check passes only if QualityAdapt
        // really writes the setting.
        Core::TweenSettings::SetSafeMode(!c.safeMode);
        App::SetPlatform(c.platform);
        App::SetSystemMemorySize(c.memory);
        App::SetGraphicsDeviceType("OpenGLES3");
        log.Clear();
        GameRoot::QualityAdapt();
        EXPECT_EQ(App::targetFrameRate(), c.fps);
        EXPECT_EQ(App::qualityLevel(), c.quality);
        EXPECT_EQ(Core::TweenSettings::safeMode(), c.safeMode);
        EXPECT_TRUE(log.Contains("GameRoot: Graphics API:OpenGLES3"));
        // The quality-lowered line must appear in the 30 fps cases and be absent in the others;
        // comparing two booleans checks both directions.
        EXPECT_EQ(log.Contains(Engine::Log::Cat("系统内存：", c.memory, "M，自动降低质量")), c.fps == 30);
    }
}

// ---- Start-up routine ------------------------------------------------------------------------

// A fresh runtime without the fixture's GameRoot: the start-up under test is the only one.
class StartupOrderTest : public TestSupport::EngineTest {
  protected:
    // Steps registered by a test capture the fixture's `this`, so the process-wide tables are
    // cleared on the way out as well as on the way in.
    StartupOrderTest() { CoreTesting::ResetProcessState(); }
    ~StartupOrderTest() override { CoreTesting::ResetProcessState(); }

    // Registers the steps in the order they are expected to run, each noting its name and the
    // frame it ran in.
    void RegisterAllRecording() {
        for (StartupStep s :
             {StartupStep::UIMgrInit, StartupStep::CanvasControllerInit, StartupStep::AntiAddictionCheck,
              StartupStep::RoleBGInit, StartupStep::VibrateInit}) {
            StartupSteps::Register(s, [this, s] {
                order.push_back(std::string(StartupSteps::Name(s)));
                frames.push_back(Engine::Time::frameCount());
            });
        }
    }
    // A configuration load that takes `framesToLoad` frames.
    static Engine::Routine FakeLoad(std::vector<std::string>* order, bool loadLocal, int framesToLoad) {
        // A coroutine's parameters are copied into its own frame, so they survive the waits. The
        // pointed-to vector is not copied and must outlive the load.
        order->push_back(loadLocal ? "config(local)" : "config");
        for (int i = 0; i < framesToLoad; ++i) co_await Engine::Wait::Frame();
        order->push_back("config done");
    }

    std::vector<std::string> order;
    std::vector<int64_t> frames;
};

TEST_F(StartupOrderTest, NoStepRunsBeforeTheConfigurationEndsThenAllInOneFrame) {
    RegisterAllRecording();
    StartupSteps::RegisterConfigInit([this](bool local) { return FakeLoad(&order, local, 5); });
    // Built detached so that loadLocal is set before the object enters the scene and its start-up
    // can read it.
    auto object = SceneObject::NewDetached("GameRoot");
    GameRoot* root = object->Add<GameRoot>();
    root->loadLocal = true;
    SceneObject::Attach(std::move(object), nullptr);

    Frames(1);  // Start: the configuration load begins
    EXPECT_EQ(order, (std::vector<std::string>{"config(local)"}));
    // The load begins in frame 1 and waits five frames, so frames 2 to 5 pass with nothing new
    // recorded and it ends in frame 6.
    Frames(4);
    EXPECT_EQ(order.size(), 1u) << "nothing may run while the configuration loads";
    EXPECT_FALSE(root->startupFinished());
    Frames(1);
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "config(local)", "config done", "UIMgr.OnInit", "CanvasController.InitController",
                  "AntiAddictionMgr.CheckCertification", "RoleBGControl.OnInit", "VibrateTest.OnInit"}));
    // The expected vector is five entries of the value 6, one for each step.
    EXPECT_EQ(frames, std::vector<int64_t>(5, 6)) << "the five steps run back to back in one frame";
    EXPECT_TRUE(root->startupFinished());
    Frames(5);
    // Seven is the two configuration entries plus the five steps.
    EXPECT_EQ(order.size(), 7u) << "the start-up runs once";
}

TEST_F(StartupOrderTest, QualityAdaptComesFirst) {
    App::SetPlatform(App::Platform::Android);
    App::SetSystemMemorySize(1024);
    int fpsSeenByConfig = 0;
    StartupSteps::RegisterConfigInit([&](bool local) {
        // Read at the moment the configuration load is requested: 1024 MB on Android gives 30, so
        // seeing 30 here proves the quality was set beforehand.
        fpsSeenByConfig = App::targetFrameRate();
        return FakeLoad(&order, local, 1);
    });
    SceneObject::Create("GameRoot")->Add<GameRoot>();
    Frames(1);
    EXPECT_EQ(fpsSeenByConfig, 30);
}

TEST_F(StartupOrderTest, UnregisteredStepsAreLoggedAndSkipped) {
    StartupSteps::Register(StartupStep::RoleBGInit, [this] { order.push_back("bg"); });
    // This step runs before the background step, so "bg" appearing in the order shows that a
    // throwing step does not stop those behind it.
    StartupSteps::Register(StartupStep::UIMgrInit, [] { throw std::runtime_error("no templates"); });
    auto* root = SceneObject::Create("GameRoot")->Add<GameRoot>();
    Frames(1);
    // With no configuration load registered there is nothing to wait for, and the start-up
    // finishes within its first frame.
    EXPECT_TRUE(root->startupFinished());
    EXPECT_EQ(order, (std::vector<std::string>{"bg"}));
    for (const char* name : {"ConfigMgr.OnInit", "CanvasController.InitController",
                             "AntiAddictionMgr.CheckCertification", "VibrateTest.OnInit"})
        EXPECT_EQ(log.Count(Engine::Log::Cat("GameRoot: ", name, " not available yet")), 1) << name;
    EXPECT_FALSE(log.Contains("RoleBGControl.OnInit not available yet"));
    EXPECT_TRUE(log.Contains("GameRoot: UIMgr.OnInit threw: no templates"));
}

// ---- Scene singletons ------------------------------------------------------------------------

TEST_F(GameRootTest, SceneSingletonIsTheLastToWakeAndAbsentOnceDestroyed) {
    EXPECT_EQ(GameRoot::Ins(), root);
    EXPECT_EQ(LoadRoot::Ins(), nullptr);
    auto* a = SceneObject::Create("A")->Add<LoadRoot>();
    auto* b = SceneObject::Create("B")->Add<LoadRoot>();
    EXPECT_EQ(LoadRoot::Ins(), b);
    // The older instance is still alive here; destroying the newest clears the pointer without
    // searching for another.
    SceneObject::Destroy(b->sceneObject());
    Frames(1);
    EXPECT_EQ(LoadRoot::Ins(), nullptr) << "no fallback to the older instance";
    auto* sleeping = SceneObject::Create("C");
    sleeping->SetActive(false);
    auto* c = sleeping->Add<LoadRoot>();
    EXPECT_EQ(LoadRoot::Ins(), nullptr) << "set when it wakes, not when it is added";
    sleeping->SetActive(true);
    EXPECT_EQ(LoadRoot::Ins(), c);
    (void)a;
}

// A process singleton that counts its constructions and can be told to fail. The count and the
// switch are static, so they outlast the instance and the test has to set them itself.
struct Counted : QN::Singleton<Counted> {
    static inline int made = 0;
    static inline bool fail = false;
    int value = 0;

  private:
    // The base class makes the instance, and the constructor is private, so the base needs
    // friendship.
    friend class QN::Singleton<Counted>;
    Counted() {
        // Throws before the count goes up, so a failed attempt leaves `made` unchanged.
        if (fail) throw std::runtime_error("ctor");
        ++made;
    }
};

TEST(ProcessSingleton, MadeOnceOnFirstUseAndNotKeptWhenItsConstructorThrows) {
    Counted::ResetForTests();
    Counted::made = 0;
    Counted::fail = true;
    EXPECT_THROW(Counted::Ins(), std::runtime_error);
    EXPECT_FALSE(Counted::Exists());
    Counted::fail = false;
    Counted& a = Counted::Ins();
    a.value = 7;
    EXPECT_EQ(&Counted::Ins(), &a);
    EXPECT_EQ(Counted::Ins().value, 7);
    // The failed first attempt was not counted, and the three later uses share one construction.
    EXPECT_EQ(Counted::made, 1);
    Counted::ResetForTests();
}

// ---- Persistent folders ----------------------------------------------------------------------

TEST_F(GameRootTest, GetFolderInPersistCreatesTheFolderOnceAndReportsFailures) {
    auto first = GameRoot::GetFolderInPersist("gallery");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, temp.path() + "/gallery");
    EXPECT_TRUE(std::filesystem::is_directory(*first));
    // Asking again for an existing folder succeeds with the same path, so callers need not check
    // for it first.
    auto second = GameRoot::GetFolderInPersist("gallery");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);

    // Failures are failures, never a path that later code would write to.
    std::ofstream(temp.File("blocked")) << "a file where the folder should be";
    EXPECT_FALSE(GameRoot::GetFolderInPersist("blocked").has_value());
    // A name must be a single plain folder: empty names, parent steps, separators and absolute
    // paths are refused, even "a/b", which would stay inside the persistent folder.
    for (const char* bad : {"", "..", "../outside", "a/b", "/etc"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GameRoot::GetFolderInPersist(bad).has_value());
    }
    // The refusal must come before anything is created, so "../outside" may not leave a folder
    // beside the persistent one.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(temp.path()).parent_path() / "outside"));
}

TEST_F(GameRootTest, SceneValuesAreDescribedSoCopiesAndSceneFilesKeepThem) {
    root->DebugModel = true;
    root->testCharIndex = 4;
    root->testLevelIndex = 2;
    root->environment = GameRoot::Environment::Dev;
    root->OpenDIY = true;
    root->loadLocal = true;
    // Instantiate copies the values the component describes, so a scene field missing from that
    // description would not reach the copy.
    SceneObject* copy = Engine::Instantiate(rootObject, nullptr);
    auto* copied = copy->Get<GameRoot>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->DebugModel);
    EXPECT_EQ(copied->testCharIndex, 4);
    EXPECT_EQ(copied->testLevelIndex, 2);
    EXPECT_EQ(copied->environment, GameRoot::Environment::Dev);
    EXPECT_TRUE(copied->OpenDIY);
    EXPECT_TRUE(copied->loadLocal);
    EXPECT_EQ(GameRoot::Ins(), copied) << "the copy woke last";
}

}  // namespace
