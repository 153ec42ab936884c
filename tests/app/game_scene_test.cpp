// The assembled game scene: its root carries the scene values a player build starts with.
#include <gtest/gtest.h>

#include "app/game_scene.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/core/game_root.h"
#include "tests/game/core/core_fixture.h"

namespace {

// Adds nothing to the base fixture, which supplies runtime() and Frames().
class GameSceneTest : public CoreTesting::CoreTest {};

TEST_F(GameSceneTest, GameSceneBuildsTheRootWithItsSceneValues) {
    // LoadScene finds the scene by name, so registration has to come first.
    Core::RegisterGameScene();
    EXPECT_TRUE(runtime().scenes().IsRegistered("Game"));
    runtime().scenes().LoadScene("Game");
    // No frame has run since LoadScene, so the root and the values checked below must be in place
    // when it returns.
    GameRoot* gameRoot = GameRoot::Ins();
    ASSERT_NE(gameRoot, nullptr);
    EXPECT_EQ(gameRoot->sceneObject()->name(), "GameRoot");
    EXPECT_EQ(gameRoot->sceneObject()->scene()->name(), "Game");
    EXPECT_FALSE(gameRoot->DebugModel);
    EXPECT_FALSE(gameRoot->loadLocal);
    EXPECT_EQ(gameRoot->environment, GameRoot::Environment::Production);
    // Startup has to be finished after this single frame.
    Frames(1);
    EXPECT_TRUE(gameRoot->startupFinished());
}

}  // namespace
